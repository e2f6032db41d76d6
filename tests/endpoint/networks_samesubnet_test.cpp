// Searching in the same-subnet topology: two separate links that carry one subnet, as two
// adapters each cabled to a factory-new device at the same default address.
#include "discovery/protocol/probes.h"
#include "tests/endpoint/networksearch.h"

#include <gtest/gtest.h>

namespace netlocus::test {
namespace {

TEST_F(NetworksTest, EachLinkHearsBothProbesFromTheHostsAddressOnItAndItsDeviceIsHeard) {
    expectEveryLinkSearchedAndHeard();
}

// Two devices, one on each link, that both have 192.0.2.2 and give the same answer: two devices,
// so two replies, though sender and bytes are the same.
TEST_F(NetworksTest, TwinDevicesWithOneAddressOnTwoLinksAreBothDelivered) {
    const std::string twin = "192.0.2.2";
    const std::string onSecondLink = "-n " + secondDeviceNamespace() + " addr ";
    const std::string twinAddress = twin + "/24 dev nlveth1";
    ASSERT_TRUE(ip(onSecondLink + "add " + twinAddress));
    {
        TestSocket first = TestSocket::inDeviceNamespace(twin, discoveryPort);
        TestSocket second =
            TestSocket::inNamespaceNamed(secondDeviceNamespace(), twin, discoveryPort);
        EndpointHarness harness;
        ASSERT_TRUE(harness.search());
        first.sendTo("192.0.2.1", discoveryPort, knxReply);
        second.sendTo("192.0.2.101", discoveryPort, knxReply);
        EXPECT_TRUE(harness.loop().runUntil([&] {
            return readsOf(harness, u"192.0.2.2", knxReply) >= 2;
        })) << readsOf(harness, u"192.0.2.2", knxReply)
            << " of the twins' two replies delivered";
    }
    EXPECT_TRUE(ip(onSecondLink + "delete " + twinAddress));
}

} // namespace
} // namespace netlocus::test
