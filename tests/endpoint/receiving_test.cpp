// The receiving side through the socket seam: senders the kernel never delivers but a receive
// could still return, and a lasting receive fault, injected around the real POSIX calls while
// real datagrams travel between the harness's namespaces.
#include "discovery/protocol/probes.h"
#include "tests/support/endpointharness.h"
#include "tests/support/networkguard.h"
#include "tests/support/testnetwork.h"
#include "tests/support/testsocket.h"
#include "tests/support/testvalues.h"
#include "tests/support/waits.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace netlocus::test {
namespace {

using ::testing::Each;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using Kind = EndpointEvent::Kind;

// The real socket layer, with two faults on request: the next datagram received shows a sender
// (and arrival interface) of the test's choice, and the next receives fail with ENOBUFS. It logs
// every receive and every pause, a wait on the wake event alone.
class ReceivingSocketApi : public SocketApi {
public:
    struct Pause {
        int milliseconds;
        bool woken; // ended by the stop request rather than by its time
    };

    void forgeNextSender(const std::string& sender, std::optional<unsigned> arrival = {}) {
        const std::lock_guard lock(m_mutex);
        m_forgedSender = socketAddress(sender, discoveryPort);
        m_forgedArrival = arrival;
    }
    void failReceives(int count) {
        const std::lock_guard lock(m_mutex);
        m_failures = count;
    }
    std::vector<Pause> pauses() const {
        const std::lock_guard lock(m_mutex);
        return m_pauses;
    }
    int receives() const {
        const std::lock_guard lock(m_mutex);
        return m_receives;
    }

    // Reads one datagram at a time, so that a forged sender is exactly the next datagram's.
    int receiveBatch(int socket, std::span<ReceivedDatagram> datagrams) override {
        return receiveOne(socket, datagrams, false);
    }
    int receiveBatchWaiting(int socket, std::span<ReceivedDatagram> datagrams) override {
        return receiveOne(socket, datagrams, true);
    }

    // A pause is logged as it begins, so that a test can close the endpoint in the middle of it.
    int wait(std::span<pollfd> sockets, int timeoutMilliseconds) override {
        if (sockets.size() != 1)
            return SocketApi::wait(sockets, timeoutMilliseconds);
        std::size_t index = 0;
        {
            const std::lock_guard lock(m_mutex);
            index = m_pauses.size();
            m_pauses.push_back({timeoutMilliseconds, false});
        }
        const int ready = SocketApi::wait(sockets, timeoutMilliseconds);
        const std::lock_guard lock(m_mutex);
        m_pauses[index].woken = ready > 0;
        return ready;
    }

private:
    int receiveOne(int socket, std::span<ReceivedDatagram> datagrams, bool waiting) {
        if (waiting)
            awaitReadable(*this, socket);
        {
            const std::lock_guard lock(m_mutex);
            ++m_receives;
            if (m_failures > 0) {
                --m_failures;
                errno = ENOBUFS;
                return -1;
            }
        }
        const int count = waiting ? SocketApi::receiveBatchWaiting(socket, datagrams.first(1))
                                  : SocketApi::receiveBatch(socket, datagrams.first(1));
        const std::lock_guard lock(m_mutex);
        if (count > 0 && m_forgedSender) {
            datagrams[0].sender = *std::exchange(m_forgedSender, std::nullopt);
            if (m_forgedArrival)
                datagrams[0].interfaceIndex = *m_forgedArrival;
        }
        return count;
    }

    mutable std::mutex m_mutex;
    std::optional<sockaddr_storage> m_forgedSender;
    std::optional<unsigned> m_forgedArrival;
    int m_failures = 0;
    int m_receives = 0;
    std::vector<Pause> m_pauses;
};

class ReceivingTest : public InsideTestLan {
protected:
    ReceivingSocketApi sockets;
};

std::string ipv4Or6(const std::string& address, const char* v4, const char* v6) {
    return address.find(':') == std::string::npos ? v4 : v6;
}

struct ForgedCase {
    const char* sender;
    std::optional<unsigned> arrival; // as the system reports it; unset: the real one
    bool kept;
};

void PrintTo(const ForgedCase& c, std::ostream* out) {
    *out << c.sender;
    if (c.arrival)
        *out << " on interface " << *c.arrival;
}

class ForgedSender : public ReceivingTest, public ::testing::WithParamInterface<ForgedCase> {};

// A receive that returns the sender; a genuine reply right behind it shows when it was handled.
TEST_P(ForgedSender, IsDroppedBeforeAnyEventOrKept) {
    const ForgedCase& c = GetParam();
    EndpointHarness harness(sockets);
    harness.endpoint().SetActive(true);
    const std::string sender = c.sender;
    TestSocket device =
        TestSocket::inDeviceNamespace(ipv4Or6(sender, "192.0.2.7", "2001:db8::7"), discoveryPort);
    const std::string host = ipv4Or6(sender, "192.0.2.1", "2001:db8::1");

    sockets.forgeNextSender(sender, c.arrival);
    device.sendTo(host, discoveryPort, "Here I am\nKNX forged");
    device.sendTo(host, discoveryPort, "Here I am\nKNX genuine");
    const std::string genuine = "Here I am\nKNX genuine";
    const auto genuineArrived = [&] {
        const auto& events = harness.events();
        return !events.empty() &&
               events.back().data == std::vector<std::uint8_t>(genuine.begin(), genuine.end());
    };
    ASSERT_TRUE(harness.loop().runUntil(genuineArrived));

    const std::size_t expected = c.kept ? 2 : 1;
    ASSERT_EQ(harness.events().size(), expected) << "an error event, or the forged one kept";
    EXPECT_THAT(harness.events(), Each(::testing::Field(&EndpointEvent::kind, Kind::Read)));
}

// What the kernel itself never delivers from the link; the seam shows the endpoint drops them
// too, wherever they seem to come from. Interface 1 is the namespace's loopback.
INSTANTIATE_TEST_SUITE_P(
    KernelRefuses, ForgedSender,
    ::testing::Values(ForgedCase{"127.0.0.1", {}, false}, ForgedCase{"127.0.0.1", 1u, false},
                      ForgedCase{"224.0.0.1", {}, false}, ForgedCase{"255.255.255.255", {}, false},
                      ForgedCase{"0.0.0.0", {}, false}, ForgedCase{"::1", {}, false},
                      ForgedCase{"::1", 1u, false}, ForgedCase{"ff02::1", {}, false}));

// The host's own addresses: kept from the host itself, an own IPv6 sender on the link dropped.
INSTANTIATE_TEST_SUITE_P(OwnAddresses, ForgedSender,
                         ::testing::Values(ForgedCase{"192.0.2.1", {}, true},
                                           ForgedCase{"2001:db8::1", 1u, true},
                                           ForgedCase{"2001:db8::1", {}, false},
                                           ForgedCase{"192.0.2.9", {}, true},
                                           ForgedCase{"2001:db8::9", {}, true}));

TEST_F(ReceivingTest, ALastingReceiveFaultIsRetriedOnTheScheduleAndRepliesFlowAfterIt) {
    constexpr std::size_t failures = 14;
    EndpointHarness harness(sockets);
    sockets.failReceives(static_cast<int>(failures));
    harness.endpoint().SetActive(true);
    TestSocket device = TestSocket::inDeviceNamespace("192.0.2.7", discoveryPort);
    device.sendTo("192.0.2.1", discoveryPort, "Here I am\nKNX after the fault");

    ASSERT_TRUE(harness.loop().runUntil([&] { return harness.readCount() == 1; }));
    // Each failed try is one error event; the datagram stayed queued and came with try 15, after
    // which the thread waits for the socket instead of trying once more.
    ASSERT_EQ(harness.events().size(), failures + 1u);
    for (std::size_t i = 0; i < failures; ++i) {
        EXPECT_EQ(harness.events()[i].kind, Kind::Error);
        EXPECT_THAT(harness.events()[i].message, HasSubstr("No buffer space available"));
    }
    EXPECT_EQ(harness.events().back().kind, Kind::Read);
    EXPECT_EQ(sockets.receives(), static_cast<int>(failures) + 1);
    // The first failure is retried at once, then the pause doubles up to the wait slice.
    std::vector<int> pauses;
    for (const auto& pause : sockets.pauses())
        pauses.push_back(pause.milliseconds);
    EXPECT_THAT(pauses,
                ElementsAreArray({1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1000, 1000, 1000}));

    // Full speed again after the first success: the next replies come with no pause at all.
    device.sendTo("192.0.2.1", discoveryPort, "Here I am\nKNX again");
    device.sendTo("192.0.2.1", discoveryPort, "Here I am\nKNX and again");
    ASSERT_TRUE(harness.loop().runUntil([&] { return harness.readCount() == 3; }));
    EXPECT_EQ(sockets.pauses().size(), pauses.size());
}

TEST_F(ReceivingTest, ClosingEndsAPauseAtOnce) {
    {
        EndpointHarness harness(sockets);
        sockets.failReceives(1'000'000);
        harness.endpoint().SetActive(true);
        TestSocket device = TestSocket::inDeviceNamespace("192.0.2.7", discoveryPort);
        device.sendTo("192.0.2.1", discoveryPort, "Here I am");
        // Serve the error events until the thread has begun to pause for a whole wait slice.
        ASSERT_TRUE(harness.loop().runUntil([&] {
            const auto pauses = sockets.pauses();
            return !pauses.empty() && pauses.back().milliseconds == 1000;
        }));
    }
    ASSERT_FALSE(sockets.pauses().empty());
    EXPECT_TRUE(sockets.pauses().back().woken) << "the last pause ran out instead of ending";
}

} // namespace
} // namespace netlocus::test
