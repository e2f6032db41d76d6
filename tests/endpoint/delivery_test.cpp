// What the endpoint delivers of a device's datagrams, the same cases on Linux and under Wine: the
// device is a DevicePeer, which each system places where its tests can reach.
#include "discovery/protocol/probes.h"
#include "discovery/protocol/reply.h"
#include "tests/endpoint/devicepeer.h"
#include "tests/support/endpointharness.h"
#include "tests/support/networkguard.h"
#include "tests/support/testvalues.h"

#include <atomic>
#include <chrono>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <variant>
#include <vector>

namespace netlocus::test {
namespace {

using ::testing::HasSubstr;
using Kind = EndpointEvent::Kind;

using DeliveryTest = InsideTestNetwork;

TEST_F(DeliveryTest, AReplyReachesTheHandlerOnTheUiThreadWithItsSender) {
    EndpointHarness harness;
    harness.endpoint().SetActive(true);
    const DevicePeer device = devicePeer(40000);
    device.socket.sendTo(device.hostAddress, discoveryPort, "Here I am\nSL 1.4");
    ASSERT_TRUE(harness.waitForEvents(1));
    const EndpointEvent& event = harness.events().front();
    ASSERT_EQ(event.kind, Kind::Read);
    EXPECT_EQ(event.thread, std::this_thread::get_id());
    EXPECT_EQ(event.peerIP, wide(device.address));
    EXPECT_EQ(event.peerPort, 40000);
    EXPECT_EQ(event.ipVersion, TIdIPVersion::Id_IPv4);
    EXPECT_EQ(std::get<DeviceEntry>(handleReply(event.data, event.peerIP)),
              (DeviceEntry{wide(device.address) + u" [Orvel-Speakline 1.4]",
                           DeviceKind::VoiceControl, u"1.4"}));
}

// Every datagram gives one read event with exactly its bytes, or (larger than 8192 bytes) one
// error event and no read; either way the next datagram is delivered as usual.
TEST_F(DeliveryTest, DatagramsUpTo8192BytesAreDeliveredWholeAndLargerOnesAreErrors) {
    const std::size_t sizes[] = {0, 8193, 8192, 65507, 1, 9000, 15};
    EndpointHarness harness;
    harness.endpoint().SetActive(true);
    const DevicePeer device = devicePeer(40001);
    const std::vector<std::vector<std::uint8_t>> sent =
        sendDatagramsOfSizes(device.socket, device.hostAddress, sizes);
    ASSERT_TRUE(harness.waitForEvents(std::size(sizes)));
    ASSERT_EQ(harness.events().size(), std::size(sizes));
    for (std::size_t i = 0; i < std::size(sizes); ++i) {
        SCOPED_TRACE(sizes[i]);
        const EndpointEvent& event = harness.events()[i];
        if (sizes[i] <= 8192) {
            ASSERT_EQ(event.kind, Kind::Read);
            EXPECT_EQ(event.data, sent[i]);
            EXPECT_EQ(event.peerIP, wide(device.address));
        } else {
            ASSERT_EQ(event.kind, Kind::Error);
            EXPECT_EQ(event.exceptionClass, "netlocus::EIdSocketError");
            EXPECT_THAT(event.message, HasSubstr("buffer of 8192"));
            // POSIX tells the datagram's size, Winsock only that it did not fit.
            if (event.message.find("a datagram of ") != std::string::npos) {
                EXPECT_THAT(event.message, HasSubstr(std::to_string(sizes[i]) + " bytes"));
            }
        }
        EXPECT_EQ(event.thread, std::this_thread::get_id());
    }
}

// The receiving thread is busy handing over when the endpoint closes: every hand-over still runs,
// nothing comes after, and the port is free again.
TEST_F(DeliveryTest, ClosingWhileFloodedEndsWithEveryHandOverRunAndNothingAfter) {
    auto harness = std::make_unique<EndpointHarness>();
    harness->endpoint().SetActive(true);
    std::atomic<bool> flooding = true;
    const DevicePeer device = devicePeer(40002);
    std::thread flood([&] {
        while (flooding.load()) {
            try {
                device.socket.sendTo(device.hostAddress, discoveryPort, "Here I am\nKNX flood");
            } catch (const std::system_error&) {
                // A full queue on the way; the flood goes on.
            }
        }
    });
    EXPECT_TRUE(harness->waitForEvents(200));

    harness->endpoint().SetActive(false);
    EXPECT_FALSE(harness->endpoint().Active());
    const std::size_t handled = harness->events().size();
    // Nothing is left pending: no further event arrives, whatever the loop does.
    harness->loop().runUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(harness->events().size(), handled);
    EXPECT_NO_THROW(TestSocket::holding(AF_INET)) << "the port was not let go";

    harness.reset();
    flooding = false;
    flood.join();
}

} // namespace
} // namespace netlocus::test
