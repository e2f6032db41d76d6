// Guards for tests that send real datagrams: they run only inside the private network that
// tests/netns/netns-run.sh builds, so no probe can leave the machine's own namespace.
#pragma once

#include <string>

namespace netlocus::test {

// True when this process runs in the harness's host namespace: the harness variables are set,
// this is the namespace they name, and it holds no interface but the ones the harness made for
// the topology (NETLOCUS_TEST_INTERFACES). On false, `why` says what is wrong.
//
// A Windows program under Wine checks the variables and the interfaces it sees, by the names
// Windows gives them (Wine gives the Linux names); which namespace its sockets live in is the
// Wine server's, and the Wine runner checks that before the program starts.
bool insideTestNetwork(std::string& why);

#ifndef _WIN32
// Runs `body` inside the named namespace on a short-lived thread, so that sockets it creates
// belong to that namespace while the calling thread stays where it is. Throws std::system_error
// when the namespace cannot be entered.
template <typename Body> void inNamespace(const std::string& name, Body&& body);
#endif

// The environment variable `name` (the harness sets NETLOCUS_TEST_...), or `fallback` when it is
// unset.
std::string environment(const char* name, const char* fallback = "");

// The harness's topology ("lan", "two-lans" ...; see tests/netns/netns-run.sh).
std::string topology();
// The device namespace's name, from the harness; empty when the topology has none.
std::string deviceNamespace();
// The second device namespace's name; empty when the topology has none.
std::string secondDeviceNamespace();

} // namespace netlocus::test

#ifndef _WIN32
#include "tests/support/testnetwork_impl.h"
#endif
