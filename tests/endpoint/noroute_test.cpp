// Sending the probes on a LAN without a default gateway: Linux has no route to 255.255.255.255,
// and the probes go out of the interface all the same.
#include "discovery/protocol/probes.h"
#include "discovery/search/search.h"
#include "tests/endpoint/routesfixture.h"
#include "tests/support/endpointharness.h"
#include "tests/support/testsocket.h"

#include <gtest/gtest.h>

namespace netlocus::test {
namespace {

TEST_F(RoutesTest, WithoutADefaultRouteBothProbesLeaveThroughTheInterfaces) {
    TestSocket device = TestSocket::inDeviceNamespace("0.0.0.0", discoveryPort);
    EndpointHarness harness;
    ASSERT_TRUE(harness.search());
    harness.endpoint().BroadcastThrough(u"end", discoveryPort,
                                        searchInterfaces(harness.endpoint().Sockets()));

    std::vector<TestSocket::Datagram> received;
    while (auto datagram = device.receive()) {
        received.push_back(*datagram);
        if (datagram->text() == "end")
            break;
    }
    ASSERT_EQ(received.size(), 3u) << "one datagram per probe on the one interface";
    EXPECT_EQ(received[0].text(), "Searching olts\n");
    EXPECT_EQ(received[1].text(), "Searching osls\n");
    for (const TestSocket::Datagram& datagram : received) {
        EXPECT_EQ(datagram.sender, "192.0.2.1:2198");
        EXPECT_EQ(datagram.destination, "255.255.255.255");
    }
    EXPECT_TRUE(harness.waitForEvents(3)) << "the endpoint hears its probes too";
}

} // namespace
} // namespace netlocus::test
