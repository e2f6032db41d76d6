// Sending the probes where the routing table has no route to 255.255.255.255: a LAN without a
// default gateway (the probes go out of the interface all the same), and a host with loopback
// alone (no interface to name, so the probe goes by the route, and the search fails).
#include "endpointharness.h"
#include "probes.h"
#include "search.h"
#include "testnetwork.h"
#include "testsocket.h"
#include "udpstate.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <system_error>

namespace netlocus::test {
namespace {

// The errno of a plain send to 255.255.255.255 from a fresh socket, or 0 when it succeeds.
int plainBroadcastError() {
    TestSocket probe("0.0.0.0", 0);
    probe.enableBroadcast();
    try {
        probe.sendTo("255.255.255.255", 9, "x"); // discard
        return 0;
    } catch (const std::system_error& error) {
        return error.code().value();
    }
}

class RoutesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(insideTestNetwork(why)) << why;
        // What makes the fallback necessary: Linux routes the limited broadcast address too.
        ASSERT_EQ(plainBroadcastError(), ENETUNREACH) << "this namespace has a route after all";
    }
};

TEST_F(RoutesTest, WithoutADefaultRouteBothProbesLeaveThroughTheInterfaces) {
    if (deviceNamespace().empty())
        GTEST_SKIP() << "needs the no-route topology";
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

TEST_F(RoutesTest, WithLoopbackAloneTheSearchFailsAndTheEndpointStaysOpen) {
    if (!deviceNamespace().empty())
        GTEST_SKIP() << "needs the loopback topology";
    EndpointHarness harness;
    try {
        harness.search();
        FAIL() << "the search sent its probes with no interface to send them through";
    } catch (const EIdCouldNotBindSocket&) {
        FAIL() << "a send failure came out as a bind failure";
    } catch (const EIdSocketError& error) {
        EXPECT_EQ(error.LastError(), ENETUNREACH);
        EXPECT_STREQ(error.what(), "cannot send to 255.255.255.255:2198: Network is unreachable");
    }
    EXPECT_TRUE(harness.endpoint().Active());
    EXPECT_FALSE(portIsFree(AF_INET, discoveryPort));
}

} // namespace
} // namespace netlocus::test
