// Searching in the two-lans topology: two host interfaces, each into a LAN of its own, and links
// that come and go between searches.
#include "discovery/protocol/probes.h"
#include "tests/endpoint/networksearch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace netlocus::test {
namespace {

using ::testing::ElementsAre;

// The shared check covers each link linksOfTopology returns: the first, and the second where the
// topology has a second device namespace.
TEST_F(NetworksTest, EachLanHearsBothProbesFromTheHostsAddressOnItAndItsDeviceIsHeard) {
    expectEveryLinkSearchedAndHeard();
}

TEST_F(NetworksTest, AnInterfaceThatComesUpIsSearchedAtTheNextSearch) {
    // The second LAN's device listens before the link goes down, so it is bound when the later
    // search's probes arrive.
    TestSocket second =
        TestSocket::inNamespaceNamed(secondDeviceNamespace(), "0.0.0.0", discoveryPort);
    ASSERT_TRUE(ip("link set dev nlveth1 down"));
    EXPECT_THAT(interfaceNames(), ElementsAre("nlveth0"));
    EndpointHarness harness;
    // Made while nlveth1 is down, this search sends nothing into the second LAN, so any probe the
    // device hears there comes from the second search.
    ASSERT_TRUE(harness.search());

    ASSERT_TRUE(ip("link set dev nlveth1 up"));
    // A search made before the carrier is back would leave nlveth1 out.
    ASSERT_TRUE(awaitSearchedOn("nlveth1")) << "nlveth1 did not get its carrier back";
    ASSERT_TRUE(harness.search());
    // The end mark follows the second search's probes, so probesFrom stops once it has seen them.
    markEnd(harness);
    EXPECT_EQ(probesFrom(second, "198.51.100.1"), bothProbesFrom("198.51.100.1"))
        << "only the second search's probes can have reached the second LAN";
    second.sendTo("198.51.100.1", discoveryPort, knxReply);
    EXPECT_TRUE(waitForRead(harness, u"198.51.100.2", knxReply));
}

// Last: the second LAN is gone afterwards.
TEST_F(NetworksTest, AnInterfaceThatGoesAwayLeavesTheNextSearchToTheOthers) {
    TestSocket first = TestSocket::inDeviceNamespace("0.0.0.0", discoveryPort);
    EndpointHarness harness;
    ASSERT_TRUE(harness.search());
    markEnd(harness);
    ASSERT_EQ(probesFrom(first, "192.0.2.1"), bothProbesFrom("192.0.2.1"));

    // The link is deleted, not downed, and nothing here creates it again; the next search must
    // still reach the first LAN.
    ASSERT_TRUE(ip("link delete dev nlveth1"));
    EXPECT_NO_THROW(harness.search());
    markEnd(harness);
    EXPECT_EQ(probesFrom(first, "192.0.2.1"), bothProbesFrom("192.0.2.1"));
}

} // namespace
} // namespace netlocus::test
