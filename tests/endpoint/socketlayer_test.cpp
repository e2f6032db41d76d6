// The endpoint on this system's own socket layer (POSIX, or Winsock under Wine), with every peer
// a socket of this program on the host's own addresses: a Windows program under Wine cannot
// reach into the device namespace. The rare faults are injected through the seam around the
// real calls.
#include "discovery/endpoint/waitslice.h"
#include "discovery/protocol/probes.h"
#include "discovery/search/search.h"
#include "tests/support/endpointharness.h"
#include "tests/support/networkguard.h"
#include "tests/support/testnetwork.h"
#include "tests/support/testsocket.h"

#include <algorithm>
#include <atomic>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <mutex>
#include <utility>

namespace netlocus::test {
namespace {

using ::testing::AllOf;
using ::testing::Each;
using ::testing::Ge;
using ::testing::Le;
using ::testing::StartsWith;
using ::testing::UnorderedElementsAreArray;
using Kind = EndpointEvent::Kind;
using namespace std::chrono_literals;

#ifdef _WIN32
constexpr int connectionReset = WSAECONNRESET;
#else
constexpr int connectionReset = ECONNRESET;
#endif

// The text after "action: " reads as a sentence part: something there, no line break, no period.
void expectReadableText(const std::string& message, const std::string& action) {
    ASSERT_THAT(message, StartsWith(action + ": "));
    const std::string text = message.substr(action.size() + 2);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
    EXPECT_NE(text.back(), '.') << text;
}

class SocketLayerTest : public InsideTestNetwork {
protected:
    void SetUp() override {
        InsideTestNetwork::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_FALSE(hostIPv4.empty()) << "this test needs a topology with a LAN";
    }

    const std::string hostIPv4 = environment("NETLOCUS_TEST_HOST_IPV4");
    const std::string hostIPv6 = environment("NETLOCUS_TEST_HOST_IPV6");
};

TEST_F(SocketLayerTest, AHeldPortFailsTheOpenWithTheSystemsTextAndLeavesNothingBound) {
    struct Case {
        int heldFamily;
        const char* socket;
    };
    for (const Case& c : {Case{AF_INET, "0.0.0.0:2198"}, Case{AF_INET6, "[::]:2198"}}) {
        SCOPED_TRACE(c.socket);
        EndpointHarness harness;
        {
            TestSocket rival = TestSocket::holding(c.heldFamily);
            try {
                harness.endpoint().SetActive(true);
                ADD_FAILURE() << "the open did not fail";
            } catch (const EIdCouldNotBindSocket& failure) {
                EXPECT_EQ(failure.LastError(), socketerror::addressInUse);
                expectReadableText(failure.what(), std::string("cannot bind ") + c.socket);
            }
            EXPECT_FALSE(harness.endpoint().Active());
            for (const auto& binding : harness.endpoint().Bindings())
                EXPECT_EQ(binding->Handle, invalidSocket);
            // Neither family is left bound by the endpoint.
            EXPECT_NO_THROW(TestSocket::holding(c.heldFamily == AF_INET ? AF_INET6 : AF_INET));
        }
        harness.endpoint().SetActive(true);
        EXPECT_TRUE(harness.endpoint().Active());
    }
}

// The endpoint's own refusals carry this system's error numbers, so that they read as its texts.
TEST_F(SocketLayerTest, RefusedSendsNameTheSystemsErrors) {
    EndpointHarness harness;
    try {
        harness.endpoint().Broadcast(knxServerProbe, discoveryPort);
        ADD_FAILURE() << "the closed endpoint sent";
    } catch (const EIdSocketError& failure) {
        EXPECT_EQ(failure.LastError(), socketerror::notConnected);
        expectReadableText(failure.what(), "cannot send from the closed discovery endpoint");
    }
    harness.endpoint().SetActive(true);
    try {
        harness.endpoint().Broadcast(knxServerProbe, discoveryPort, "host.example");
        ADD_FAILURE() << "sent to a name";
    } catch (const EIdSocketError& failure) {
        EXPECT_EQ(failure.LastError(), socketerror::invalidArgument);
        expectReadableText(failure.what(),
                           "cannot send to host.example, which is not an IPv4 address");
    }
}

// Not even a socket that asks for address reuse can bind the port while the endpoint has it.
TEST_F(SocketLayerTest, AnotherProgramCannotTakeTheOpenPortAway) {
    EndpointHarness harness;
    harness.endpoint().SetActive(true);
    for (const int family : {AF_INET, AF_INET6}) {
        SCOPED_TRACE(family);
        devsim::UdpSocket thief(family);
        thief.setOption(SOL_SOCKET, SO_REUSEADDR, 1, "cannot ask for address reuse");
        try {
            thief.bind(devsim::NetAddress::any(family, discoveryPort));
            ADD_FAILURE() << "the port was taken";
        } catch (const std::system_error& failure) {
            EXPECT_TRUE(socketerror::isPortTaken(failure.code().value())) << failure.what();
        }
    }
    const TestSocket device(hostIPv4, 40005);
    device.sendTo(hostIPv4, discoveryPort, "still here");
    ASSERT_TRUE(harness.waitForEvents(1));
    EXPECT_EQ(harness.events().front().kind, Kind::Read);
}

// The real socket layer with faults on request.
class InjectingSocketApi : public SocketApi {
public:
    // Receives that fail with `receiveError` before the real ones run again.
    std::atomic<int> failingReceives = 0;
    int receiveError = connectionReset;
    // Datagrams whose text begins with this come back as Winsock gives one that did not fit.
    std::string cutPrefix;
    // An option whose setting fails with `optionError`.
    std::pair<int, int> failingOption{-1, -1};
    int optionError = socketerror::invalidArgument;

    int setOption(SocketHandle socket, int level, int name, int value) override {
        if (std::pair(level, name) == failingOption) {
            setLastSocketError(optionError);
            return -1;
        }
        return SocketApi::setOption(socket, level, name, value);
    }

    // With this set, a wait on a socket and its wake signal sees the socket alone, as though the
    // signal had got lost, and a slice of it passes in a few milliseconds.
    std::atomic<bool> loseWakeSignals = false;

    int receiveBatch(SocketHandle socket, std::span<ReceivedDatagram> datagrams) override {
        return injected([&] { return SocketApi::receiveBatch(socket, datagrams); }, datagrams);
    }
#ifndef _WIN32
    // Linux's thread waits in its read. It waits for a datagram first, so that a fault strikes a
    // read that has one.
    int receiveBatchWaiting(SocketHandle socket, std::span<ReceivedDatagram> datagrams) override {
        awaitReadable(*this, socket);
        return injected([&] { return SocketApi::receiveBatchWaiting(socket, datagrams); },
                        datagrams);
    }
#endif

    int wait(std::span<WaitEntry> entries, int timeoutMilliseconds) override {
        {
            const std::lock_guard lock(m_mutex);
            m_waitTimeouts.push_back(timeoutMilliseconds);
        }
        if (!loseWakeSignals || entries.size() < 2)
            return SocketApi::wait(entries, timeoutMilliseconds);
        for (WaitEntry& entry : entries.subspan(1))
            entry.revents = 0;
        return SocketApi::wait(entries.first(1), 10);
    }
    // The timeout of every wait so far, in milliseconds.
    std::vector<int> waitTimeouts() const {
        const std::lock_guard lock(m_mutex);
        return m_waitTimeouts;
    }

private:
    template <typename Read> int injected(Read read, std::span<ReceivedDatagram> datagrams) {
        if (failingReceives.load() > 0) {
            --failingReceives;
            setLastSocketError(receiveError);
            return -1;
        }
        const int count = read();
        for (int i = 0; !cutPrefix.empty() && i < count; ++i) {
            ReceivedDatagram& datagram = datagrams[static_cast<std::size_t>(i)];
            const std::string_view text(reinterpret_cast<const char*>(datagram.buffer.data()),
                                        std::min(datagram.length, datagram.buffer.size()));
            if (text.starts_with(cutPrefix)) {
                datagram.truncated = true;
                datagram.length = datagram.buffer.size();
            }
        }
        return count;
    }

    mutable std::mutex m_mutex;
    std::vector<int> m_waitTimeouts;
};

// Windows' thread waits on its socket and its wake signal in slices of at most the wait slice
// between looks at the stop request (Linux's waits in its read, which the shut-down ends): a stop
// whose wake signal got lost still ends the thread, and the slices lose no datagram.
TEST_F(SocketLayerTest, AStopWhoseWakeSignalGotLostEndsTheThreadAndTheSlicesLoseNoDatagram) {
    InjectingSocketApi sockets;
    sockets.loseWakeSignals = true;
    {
        EndpointHarness harness(sockets);
        harness.endpoint().SetActive(true);
        const TestSocket device(hostIPv4, 40006);
        constexpr std::size_t count = 20;
        for (std::size_t i = 0; i < count; ++i)
            device.sendTo(hostIPv4, discoveryPort, "reply " + std::to_string(i));
        ASSERT_TRUE(harness.waitForEvents(count));
        for (std::size_t i = 0; i < count; ++i) {
            const std::string text = "reply " + std::to_string(i);
            EXPECT_EQ(harness.events()[i].data,
                      std::vector<std::uint8_t>(text.begin(), text.end()));
        }
        // Returns once every receiving thread has ended.
        harness.endpoint().SetActive(false);
    }
    EXPECT_THAT(sockets.waitTimeouts(), Each(AllOf(Ge(0), Le(waitSliceMilliseconds))));
}

// Windows reports an ICMP port-unreachable as WSAECONNRESET on the next receive unless that is
// switched off; should one still come, it is one error event and receiving goes on.
TEST_F(SocketLayerTest, AFailedReceiveIsAnErrorEventAndRepliesFlowAfterIt) {
    InjectingSocketApi sockets;
    EndpointHarness harness(sockets);
    harness.endpoint().SetActive(true);
    sockets.failingReceives = 3;
    const TestSocket device(hostIPv4, 40003);
    device.sendTo(hostIPv4, discoveryPort, "first");
    ASSERT_TRUE(harness.waitForEvents(4));
    device.sendTo(hostIPv4, discoveryPort, "second");
    ASSERT_TRUE(harness.waitForEvents(5));
    const std::string expected =
        "cannot receive a datagram: " + socketErrorCategory().message(connectionReset);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(harness.events()[i].kind, Kind::Error);
        EXPECT_EQ(harness.events()[i].message, expected);
        EXPECT_EQ(harness.events()[i].exceptionClass, "netlocus::EIdSocketError");
    }
    EXPECT_EQ(harness.events()[3].data, std::vector<std::uint8_t>({'f', 'i', 'r', 's', 't'}));
    EXPECT_EQ(harness.events()[4].data, std::vector<std::uint8_t>({'s', 'e', 'c', 'o', 'n', 'd'}));
}

// Winsock says only that a datagram did not fit, not how large it was.
TEST_F(SocketLayerTest, ADatagramWithoutItsSizeIsAnErrorEventAndTheBatchGoesOn) {
    InjectingSocketApi sockets;
    sockets.cutPrefix = "cut";
    EndpointHarness harness(sockets);
    harness.endpoint().SetActive(true);
    const TestSocket device(hostIPv4, 40004);
    for (const char* text : {"before", "cut me", "after"})
        device.sendTo(hostIPv4, discoveryPort, text);
    ASSERT_TRUE(harness.waitForEvents(3));
    EXPECT_EQ(harness.events()[0].kind, Kind::Read);
    EXPECT_EQ(harness.events()[1].kind, Kind::Error);
    EXPECT_EQ(harness.events()[1].message,
              "cannot receive a datagram larger than its buffer of 8192 bytes: " +
                  socketErrorCategory().message(socketerror::messageTooLong));
    EXPECT_EQ(harness.events()[2].kind, Kind::Read);
}

TEST_F(SocketLayerTest, AFailingOptionFailsTheOpenWithTheSystemsTextAndLeavesItClosed) {
    struct Case {
        std::pair<int, int> option;
        std::string action;
    };
    const Case cases[] = {
        {{IPPROTO_IP, IP_PKTINFO}, "cannot ask 0.0.0.0:2198 for the arrival interface"},
        {{IPPROTO_IPV6, IPV6_V6ONLY}, "cannot restrict [::]:2198 to IPv6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        InjectingSocketApi sockets;
        sockets.failingOption = c.option;
        EndpointHarness harness(sockets);
        try {
            harness.endpoint().SetActive(true);
            ADD_FAILURE() << "the open did not fail";
        } catch (const EIdCouldNotBindSocket&) {
            ADD_FAILURE() << "reported as a bind failure";
        } catch (const EIdSocketError& failure) {
            EXPECT_EQ(failure.LastError(), socketerror::invalidArgument);
            EXPECT_EQ(std::string(failure.what()),
                      c.action + ": " +
                          socketErrorCategory().message(socketerror::invalidArgument));
        }
        EXPECT_FALSE(harness.endpoint().Active());
        EXPECT_NO_THROW(TestSocket::holding(AF_INET));
        EXPECT_NO_THROW(TestSocket::holding(AF_INET6));
    }
}

// The endpoint hears its own broadcasts, each on the interface it left by.
TEST_F(SocketLayerTest, EachProbeLeavesByEveryInterfaceThatCanBroadcast) {
    const std::string first = environment("NETLOCUS_TEST_HOST_INTERFACE");
    const std::string second = environment("NETLOCUS_TEST_HOST2_INTERFACE");
    ASSERT_FALSE(second.empty()) << "registered for a topology with two host interfaces";
    std::vector<NetworkInterface> addresses;
    ASSERT_EQ(systemSocketApi().interfaceAddresses(addresses), 0);
    const auto indexOf = [&](const std::string& name) {
        const auto found =
            std::find_if(addresses.begin(), addresses.end(),
                         [&](const NetworkInterface& address) { return address.name == name; });
        return found != addresses.end() ? found->index : 0U;
    };
    ASSERT_NE(indexOf(first), 0U);
    ASSERT_NE(indexOf(second), 0U);

    ArrivalLog sockets;
    EndpointHarness harness(sockets);
    ASSERT_TRUE(harness.search());
    ASSERT_TRUE(harness.loop().runUntil([&] { return sockets.arrivals().size() >= 4; }));
    const std::vector<ArrivalLog::Arrival> expected = {
        {"Searching olts\n", indexOf(first)},
        {"Searching olts\n", indexOf(second)},
        {"Searching osls\n", indexOf(first)},
        {"Searching osls\n", indexOf(second)},
    };
    EXPECT_THAT(sockets.arrivals(), UnorderedElementsAreArray(expected));
}

} // namespace
} // namespace netlocus::test
