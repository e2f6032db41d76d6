// Searching in the dual-homed topology: one device LAN reached over two host interfaces, as by
// Wi-Fi and cable.
#include "discovery/protocol/probes.h"
#include "tests/endpoint/networksearch.h"

#include <gtest/gtest.h>
#include <map>

namespace netlocus::test {
namespace {

// The device hears the search on both interfaces and answers each probe where it came from:
// every answer is a reply of its own and is delivered, the second as well as the first.
TEST_F(NetworksTest, ADeviceThatAnswersOnBothInterfacesIsDeliveredTwice) {
    const std::string cable = "192.0.2.1", wifi = "192.0.2.11";
    TestSocket device = TestSocket::inDeviceNamespace("0.0.0.0", discoveryPort);
    EndpointHarness harness;
    ASSERT_TRUE(harness.search());
    markEnd(harness);
    const auto probes = probesFrom(device, {cable, wifi});
    EXPECT_EQ(probes, (std::map<std::string, std::vector<std::string>>{
                          {cable, bothProbesFrom(cable)}, {wifi, bothProbesFrom(wifi)}}));

    device.sendTo(cable, discoveryPort, knxReply);
    device.sendTo(wifi, discoveryPort, knxReply);
    EXPECT_TRUE(harness.loop().runUntil([&] {
        return readsOf(harness, u"192.0.2.2", knxReply) >= 2;
    })) << readsOf(harness, u"192.0.2.2", knxReply)
        << " of the device's two answers delivered";
}

} // namespace
} // namespace netlocus::test
