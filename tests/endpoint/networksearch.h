// Searching every network the host is on, seen from the device side of a topology with more than
// one way out: which probes each device heard, from which address and port, and which replies the
// endpoint delivered. Each topology has its own test program (networks_*_test.cpp).
#pragma once

#include "tests/support/endpointharness.h"
#include "tests/support/networkguard.h"
#include "tests/support/testsocket.h"

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace netlocus::test {

inline const std::string knxReply = "Here I am\nKNX 2.1";

// "TEXT from HOST:2198 to 255.255.255.255": one probe as a device sees it.
std::string probe(const std::string& text, const std::string& host);
// Both probes from `host`, in the order a search sends them.
std::vector<std::string> bothProbesFrom(const std::string& host);

// What `device` received from each of `hosts`, in order, until the search's end mark from each
// (NetworksTest::markEnd).
std::map<std::string, std::vector<std::string>> probesFrom(const TestSocket& device,
                                                           const std::vector<std::string>& hosts);
std::vector<std::string> probesFrom(const TestSocket& device, const std::string& host);

// The interfaces a search would send through now.
std::vector<std::string> interfaceNames();
// Waits until a search would send on `name`: a link that comes up gets its carrier a moment later.
bool awaitSearchedOn(const std::string& name);
// Runs `ip ARGUMENTS` in the host namespace, where the test runs; true when it succeeded.
bool ip(const std::string& arguments);

// One host interface and the device namespace behind it.
struct Link {
    std::string deviceNamespace;
    std::string hostAddress;
    std::u16string deviceAddress; // the device side's first address, from which it answers
};
// The first link, and the second where the topology has a second device namespace.
std::vector<Link> linksOfTopology();

class NetworksTest : public InsideTestNetwork {
protected:
    // Sends an end mark out of every interface the way the probes went, so that a device knows
    // when it has seen all of a search.
    static void markEnd(EndpointHarness& harness);
    // How many read events carried `text` from `sender`.
    static std::size_t readsOf(const EndpointHarness& harness, const std::u16string& sender,
                               const std::string& text);
    static bool waitForRead(EndpointHarness& harness, const std::u16string& sender,
                            const std::string& text);
    // Every link hears both probes from the host's address on it, and a reply from its device
    // is delivered.
    static void expectEveryLinkSearchedAndHeard();
};

} // namespace netlocus::test
