// Searching in the vpn topology: the default route goes into a tunnel that cannot broadcast.
#include "discovery/protocol/probes.h"
#include "tests/endpoint/networksearch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace netlocus::test {
namespace {

using ::testing::ElementsAre;

TEST_F(NetworksTest, TheLanHearsBothProbesFromTheHostsAddressOnItAndItsDeviceIsHeard) {
    expectEveryLinkSearchedAndHeard();
}

TEST_F(NetworksTest, ThePlainBroadcastGoesIntoTheTunnelAndTheSearchStillReachesTheLan) {
    EXPECT_THAT(interfaceNames(), ElementsAre("nlveth0")) << "the tunnel cannot broadcast";
    // What a plain broadcast does there: it goes into the tunnel, and the device hears nothing.
    TestSocket device = TestSocket::inDeviceNamespace("0.0.0.0", discoveryPort);
    EndpointHarness harness;
    harness.endpoint().SetActive(true);
    harness.endpoint().Broadcast(u"by the route", discoveryPort);
    ASSERT_TRUE(harness.search());
    markEnd(harness);
    EXPECT_EQ(probesFrom(device, "192.0.2.1"), bothProbesFrom("192.0.2.1"))
        << "the send by the route must not have reached the LAN";
}

} // namespace
} // namespace netlocus::test
