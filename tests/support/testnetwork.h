// Guards for tests that send real datagrams: they run only inside the private network that
// tests/netns/netns-run.sh builds, so no probe can leave the machine's own namespace.
#pragma once

#include <string>

namespace netlocus::test {

// True when this process runs in the harness's host namespace: the harness variables are set and
// the namespace holds no interface but the harness's own ("lo" and "nlveth0"). On false, `why`
// says what is wrong.
bool insideTestNetwork(std::string& why);

// Runs `body` inside the named namespace on a short-lived thread, so that sockets it creates
// belong to that namespace while the calling thread stays where it is. Throws std::system_error
// when the namespace cannot be entered.
template <typename Body> void inNamespace(const std::string& name, Body&& body);

// The device namespace's name, from the harness; empty when the topology has none.
std::string deviceNamespace();

} // namespace netlocus::test

#include "testnetwork_impl.h"
