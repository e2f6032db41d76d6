// The rare socket-layer faults, injected through the seam around the real POSIX calls: everything
// that is not injected runs for real between the harness's namespaces.
#include "discovery/protocol/probes.h"
#include "tests/support/endpointharness.h"
#include "tests/support/networkguard.h"
#include "tests/support/testnetwork.h"
#include "tests/support/testsocket.h"
#include "tests/support/udpstate.h"
#include "tests/support/waits.h"

#include <algorithm>
#include <cerrno>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <net/if.h>
#include <netinet/in.h>
#include <set>
#include <stdexcept>
#include <system_error>

namespace netlocus::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The real socket layer with faults on request, and a log of what the endpoint asked of it.
class FaultySocketApi : public SocketApi {
public:
    // Faults to inject. An option fault applies to setting `faultOption` to `faultOptionValue`.
    int createError = 0;
    int createErrorFamily = AF_INET6;
    int faultOption = -1;
    int faultOptionValue = 1;
    long shortSend = -1;                          // send only this many bytes
    std::map<std::string, int> sendErrors;        // make a send out of the named interface fail so
    std::vector<NetworkInterface> extraAddresses; // listed after the real ones
    bool hideInterfaces = false;                  // list no address at all
    int threadFailures = 0;                       // refuse to start this many threads
    std::size_t batchOf = 0;                      // make every batch of exactly this many datagrams
    std::atomic<int> batchesRead = 0;

    int create(int family) override {
        if (createError != 0 && family == createErrorFamily) {
            errno = createError;
            return -1;
        }
        const int socket = SocketApi::create(family);
        const std::lock_guard lock(m_mutex);
        if (socket >= 0) {
            m_families[socket] = family;
            ++m_creates[socket];
        }
        return socket;
    }

    int setOption(int socket, int level, int name, int value) override {
        if (level != SOL_SOCKET || name != SO_RCVBUF)
            record(socket, optionName(level, name) + "=" + std::to_string(value));
        if (name == faultOption && value == faultOptionValue) {
            errno = EACCES;
            return -1;
        }
        return SocketApi::setOption(socket, level, name, value);
    }

    int bind(int socket, const sockaddr* address, socklen_t length) override {
        record(socket, "bind");
        return SocketApi::bind(socket, address, length);
    }

    ssize_t sendTo(int socket, std::span<const std::uint8_t> datagram, const sockaddr_in& to,
                   const NetworkInterface* through) override {
        record(socket, through == nullptr ? "send" : "send on " + through->name);
        if (through != nullptr && sendErrors.contains(through->name)) {
            errno = sendErrors.at(through->name);
            return -1;
        }
        if (shortSend >= 0)
            return shortSend;
        return SocketApi::sendTo(socket, datagram, to, through);
    }

    int wait(std::span<pollfd> sockets, int timeoutMilliseconds) override {
        longestWait = std::max(longestWait.load(), timeoutMilliseconds);
        adjustWaiting(sockets[0].fd, +1);
        const int ready = SocketApi::wait(sockets, timeoutMilliseconds);
        adjustWaiting(sockets[0].fd, -1);
        if (ready > 0 && sockets.size() > 1 && sockets[1].revents != 0)
            ++wokenWaits;
        return ready;
    }

    // With batchOf set, reads on (a bounded time) until the batch is full: a test then knows what
    // one batch holds.
    int receiveBatch(int socket, std::span<ReceivedDatagram> datagrams) override {
        if (batchOf == 0)
            return SocketApi::receiveBatch(socket, datagrams);
        return fullBatch(socket, datagrams);
    }

    // A thread blocked here waits on its socket as one in wait() does; a return with nothing read
    // is the shut-down of the socket's receiving side ending it.
    int receiveBatchWaiting(int socket, std::span<ReceivedDatagram> datagrams) override {
        adjustWaiting(socket, +1);
        const int count = batchOf == 0 ? SocketApi::receiveBatchWaiting(socket, datagrams)
                                       : fullBatch(socket, datagrams);
        adjustWaiting(socket, -1);
        if (count == 0)
            ++wokenReceives;
        return count;
    }

    int close(int socket) override {
        {
            const std::lock_guard lock(m_mutex);
            if (m_families.contains(socket)) {
                ++m_closes[socket];
                if (m_waiting[socket] > 0)
                    closedWhileWaitedOn = true;
            }
        }
        return SocketApi::close(socket);
    }

    int interfaceAddresses(std::vector<NetworkInterface>& addresses) override {
        const int result = SocketApi::interfaceAddresses(addresses);
        if (hideInterfaces)
            addresses.clear();
        addresses.insert(addresses.end(), extraAddresses.begin(), extraAddresses.end());
        return result;
    }

    std::thread startThread(std::function<void()> body) override {
        if (threadFailures > 0) {
            --threadFailures;
            throw std::system_error(EAGAIN, std::generic_category(), "cannot start a thread");
        }
        return SocketApi::startThread(std::move(body));
    }

    // Waits, a bounded time, until `count` threads are inside wait().
    bool awaitThreadsWaiting(int count) const {
        return waitUntil([&] {
            const std::lock_guard lock(m_mutex);
            int waiting = 0;
            for (const auto& [socket, threads] : m_waiting)
                waiting += threads;
            return waiting == count;
        });
    }

    // The log, each socket named by its family ("v4" or "v6").
    std::vector<std::string> log() const {
        const std::lock_guard lock(m_mutex);
        return m_log;
    }
    void clearLog() {
        const std::lock_guard lock(m_mutex);
        m_log.clear();
    }
    // True when every socket made so far was closed exactly once.
    bool everySocketClosedOnce() const {
        const std::lock_guard lock(m_mutex);
        for (const auto& [socket, count] : m_creates)
            if (m_closes.count(socket) == 0 || m_closes.at(socket) != count)
                return false;
        for (const auto& [socket, count] : m_closes)
            if (m_creates.count(socket) == 0 || m_creates.at(socket) != count)
                return false;
        return true;
    }
    std::atomic<bool> closedWhileWaitedOn = false;
    std::atomic<int> longestWait = 0;   // milliseconds
    std::atomic<int> wokenWaits = 0;    // waits that ended because the thread was told to stop
    std::atomic<int> wokenReceives = 0; // waiting receives that the same ended

private:
    static std::string optionName(int level, int name) {
        if (level == SOL_SOCKET && name == SO_REUSEADDR)
            return "SO_REUSEADDR";
        if (level == SOL_SOCKET && name == SO_BROADCAST)
            return "SO_BROADCAST";
        if (level == IPPROTO_IPV6 && name == IPV6_V6ONLY)
            return "IPV6_V6ONLY";
        if (level == IPPROTO_IP && name == IP_PKTINFO)
            return "IP_PKTINFO";
        if (level == IPPROTO_IPV6 && name == IPV6_RECVPKTINFO)
            return "IPV6_RECVPKTINFO";
        return std::to_string(level) + "/" + std::to_string(name);
    }

    void record(int socket, const std::string& what) {
        const std::lock_guard lock(m_mutex);
        const auto family = m_families.find(socket);
        const char* name = family == m_families.end()  ? "?"
                           : family->second == AF_INET ? "v4"
                                                       : "v6";
        m_log.push_back(std::string(name) + " " + what);
    }

    // Reads until the batch holds batchOf datagrams, or the time is up, or the socket's receiving
    // side is shut down.
    int fullBatch(int socket, std::span<ReceivedDatagram> datagrams) {
        std::size_t got = 0;
        const auto end = std::chrono::steady_clock::now() + waitCeiling();
        while (got < batchOf && std::chrono::steady_clock::now() < end) {
            const int read = SocketApi::receiveBatch(socket, datagrams.subspan(got, batchOf - got));
            if (read > 0) {
                got += static_cast<std::size_t>(read);
                continue;
            }
            pollfd readable{socket, POLLIN | POLLRDHUP, 0};
            ::poll(&readable, 1, 10);
            if ((readable.revents & POLLRDHUP) != 0)
                break;
        }
        ++batchesRead;
        return static_cast<int>(got);
    }

    void adjustWaiting(int socket, int change) {
        const std::lock_guard lock(m_mutex);
        m_waiting[socket] += change;
    }

    mutable std::mutex m_mutex;
    std::map<int, int> m_families; // a descriptor number can be reused: last family wins
    std::map<int, int> m_creates, m_closes, m_waiting;
    std::vector<std::string> m_log;
};

class EndpointFaultsTest : public InsideTestLan {
protected:
    // A reply from the device namespace to the host over `family`, and whether it was delivered.
    static bool replyArrives(EndpointHarness& harness, int family) {
        const std::size_t before = harness.readCount();
        TestSocket device = TestSocket::inDeviceNamespace(
            family == AF_INET ? "192.0.2.7" : "2001:db8::7", discoveryPort);
        device.sendTo(family == AF_INET ? "192.0.2.1" : "2001:db8::1", discoveryPort,
                      "Here I am\nKNX");
        return harness.loop().runUntil([&] { return harness.readCount() > before; });
    }

    FaultySocketApi sockets;
};

// Every option that a socket gets before its bind: address reuse off, and on the IPv6 socket
// IPv6 alone.
TEST_F(EndpointFaultsTest, EachSocketGetsItsOptionsBeforeItsBind) {
    {
        EndpointHarness harness(sockets);
        harness.endpoint().SetActive(true);
    }
    const std::vector<std::string> log = sockets.log();
    for (const std::string socket : {"v4", "v6"}) {
        SCOPED_TRACE(socket);
        const auto bind = std::find(log.begin(), log.end(), socket + " bind");
        ASSERT_NE(bind, log.end());
        const auto before = [&](const std::string& option) {
            return std::find(log.begin(), bind, socket + " " + option) != bind;
        };
        EXPECT_TRUE(before("SO_REUSEADDR=0"));
        EXPECT_EQ(before("IPV6_V6ONLY=1"), socket == "v6");
        EXPECT_TRUE(before(socket == "v4" ? "IP_PKTINFO=1" : "IPV6_RECVPKTINFO=1"))
            << "the sender check needs each datagram's arrival interface";
        EXPECT_FALSE(before("SO_BROADCAST=1")) << "broadcast permission comes once all are bound";
        EXPECT_EQ(std::count(bind, log.end(), socket + " SO_BROADCAST=1"), 1);
    }
    EXPECT_TRUE(sockets.everySocketClosedOnce());
    EXPECT_FALSE(sockets.closedWhileWaitedOn);
}

// Broadcast permission is set just before the sends of each probe and back just after them, also
// when a send fails; every send leaves the IPv4 socket.
TEST_F(EndpointFaultsTest, BroadcastPermissionIsSetAroundEachProbesSends) {
    EndpointHarness harness(sockets);
    harness.endpoint().SetActive(true);
    sockets.clearLog();
    ASSERT_TRUE(harness.search());
    sockets.sendErrors = {{"nlveth0", ENETDOWN}};
    EXPECT_THROW(harness.search(), EIdSocketError);

    const std::vector<std::string> log = sockets.log();
    const auto isSend = [](const std::string& entry) {
        return entry.starts_with("v4 send");
    };
    EXPECT_EQ(std::count_if(log.begin(), log.end(), isSend), 3) << "two probes, then one failed";
    std::size_t i = 0;
    while (i < log.size()) {
        SCOPED_TRACE("entry " + std::to_string(i));
        ASSERT_EQ(log[i], "v4 SO_BROADCAST=1");
        std::size_t sends = 0;
        for (++i; i < log.size() && isSend(log[i]); ++i)
            ++sends;
        EXPECT_EQ(sends, 1u) << "the probe's sends, one interface";
        ASSERT_LT(i, log.size());
        EXPECT_EQ(log[i++], "v4 SO_BROADCAST=1");
    }
}

// A failed IPv6 socket leaves no IPv4 socket behind: the port is free again.
TEST_F(EndpointFaultsTest, TheIPv4SocketIsClosedWhenTheIPv6OneFails) {
    sockets.faultOption = IPV6_V6ONLY;
    EndpointHarness harness(sockets);
    EXPECT_THROW(harness.endpoint().SetActive(true), EIdSocketError);
    EXPECT_THAT(sockets.log(), ::testing::Contains("v4 bind")) << "the IPv4 socket came first";
    EXPECT_FALSE(harness.endpoint().Active());
    EXPECT_TRUE(sockets.everySocketClosedOnce());
    EXPECT_TRUE(portIsFree(AF_INET, discoveryPort));
}

// One batch, closed before the UI thread has run any of it: every datagram already read is still
// handled, in arrival order, each with its own sender; an oversized one and a failing handler go to
// the error event in their places.
TEST_F(EndpointFaultsTest, ABatchReadBeforeTheCloseIsHandledWholeInArrivalOrder) {
    sockets.createError = EAFNOSUPPORT; // one socket, one batch
    sockets.batchOf = 5;
    EndpointHarness harness(sockets);
    std::u16string failedFrom;
    harness.onRead = [&](std::span<const std::uint8_t> data, TIdSocketHandle& binding) {
        if (std::string_view(reinterpret_cast<const char*>(data.data()), data.size()) == "fail") {
            failedFrom = binding.PeerIP;
            throw std::runtime_error("handler failed");
        }
    };
    harness.endpoint().SetActive(true);
    TestSocket first = TestSocket::inDeviceNamespace("192.0.2.8", 40010);
    TestSocket second = TestSocket::inDeviceNamespace("192.0.2.9", 40011);
    first.sendTo("192.0.2.1", discoveryPort, "one");
    second.sendTo("192.0.2.1", discoveryPort, "fail");
    first.sendTo("192.0.2.1", discoveryPort, std::vector<std::uint8_t>(8193, 'x'));
    second.sendTo("192.0.2.1", discoveryPort, "four");
    first.sendTo("192.0.2.1", discoveryPort, "five");
    ASSERT_TRUE(waitUntil([&] { return sockets.batchesRead > 0; }));
    ASSERT_EQ(sockets.batchesRead, 1);
    ASSERT_TRUE(harness.events().empty()) << "the batch ran before the UI loop was served";

    harness.endpoint().SetActive(false);
    const auto& events = harness.events();
    // The failing read event logs nothing (it throws before the harness logs), so its error event
    // follows the first read at once.
    ASSERT_EQ(events.size(), 5u);
    using Kind = EndpointEvent::Kind;
    const std::pair<Kind, std::u16string> expected[] = {{Kind::Read, u"192.0.2.8"},
                                                        {Kind::Error, u""},
                                                        {Kind::Error, u""},
                                                        {Kind::Read, u"192.0.2.9"},
                                                        {Kind::Read, u"192.0.2.8"}};
    for (std::size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i].kind, expected[i].first);
        EXPECT_EQ(events[i].peerIP, expected[i].second);
        EXPECT_EQ(events[i].thread, std::this_thread::get_id());
    }
    EXPECT_EQ(failedFrom, u"192.0.2.9");
    EXPECT_EQ(events[1].message, "handler failed");
    EXPECT_EQ(events[1].exceptionClass, "std::runtime_error");
    EXPECT_THAT(events[2].message, HasSubstr("8193 bytes"));
    EXPECT_EQ(events[2].exceptionClass, "netlocus::EIdSocketError");
    EXPECT_EQ(events[4].data, (std::vector<std::uint8_t>{'f', 'i', 'v', 'e'}));
}

// Each thread waits in its one receive call, which reads what comes as it ends, and no wait beside
// it; closing shuts the sockets' receiving sides, which ends each receive at once.
TEST_F(EndpointFaultsTest, ThreadsBlockInOneReceiveAndClosingWakesEachAtOnce) {
    {
        EndpointHarness harness(sockets);
        harness.endpoint().SetActive(true);
        ASSERT_TRUE(sockets.awaitThreadsWaiting(2));
        EXPECT_EQ(sockets.wokenReceives, 0);
    }
    EXPECT_EQ(sockets.wokenReceives, 2) << "a thread's receive did not end by the stop request";
    EXPECT_EQ(sockets.longestWait, 0) << "a thread waited apart from its receive";
    EXPECT_FALSE(sockets.closedWhileWaitedOn);
}

TEST_F(EndpointFaultsTest, ASocketThatCannotBeCreatedFailsTheOpenAndClosesTheOthers) {
    const std::size_t threadsBefore = threadCount();
    EndpointHarness harness(sockets);
    sockets.createError = EMFILE; // the IPv6 socket, after the IPv4 one was bound
    try {
        harness.search();
        FAIL() << "the open succeeded without its IPv6 socket";
    } catch (const EIdCouldNotBindSocket&) {
        FAIL() << "a creation failure must not pass for a bind failure";
    } catch (const EIdSocketError& error) {
        EXPECT_EQ(error.LastError(), EMFILE);
        EXPECT_THAT(error.what(), HasSubstr("Too many open files"));
    }
    EXPECT_FALSE(harness.endpoint().Active());
    EXPECT_TRUE(sockets.everySocketClosedOnce());
    EXPECT_TRUE(portIsFree(AF_INET, discoveryPort));
    EXPECT_EQ(threadCount(), threadsBefore);

    sockets.createError = 0;
    EXPECT_TRUE(harness.search());
    EXPECT_EQ(harness.endpoint().Bindings().size(), 2u);
}

TEST_F(EndpointFaultsTest, WithoutTheIPv6FamilyTheEndpointHasOneSocketAndOneThread) {
    const std::size_t threadsBefore = threadCount();
    sockets.createError = EAFNOSUPPORT;
    EndpointHarness harness(sockets);
    harness.endpoint().SetActive(true);
    EXPECT_EQ(threadCount(), threadsBefore + 1);
    EXPECT_TRUE(replyArrives(harness, AF_INET));
    // The UI thread writes the sender into the record just before each read event; with no other
    // datagram on the way, it rests once that one has run.
    ASSERT_EQ(harness.endpoint().Bindings().size(), 1u);
    EXPECT_EQ(harness.endpoint().Bindings()[0]->IPVersion, TIdIPVersion::Id_IPv4);
    EXPECT_TRUE(portIsFree(AF_INET6, discoveryPort));
}

TEST_F(EndpointFaultsTest, ABroadcastPermissionFailureAtOpenLeavesTheEndpointOpenAndReceiving) {
    const std::size_t threadsBefore = threadCount();
    sockets.faultOption = SO_BROADCAST;
    EndpointHarness harness(sockets);
    EXPECT_THROW(harness.endpoint().SetActive(true), EIdSocketError);
    EXPECT_TRUE(harness.endpoint().Active());
    EXPECT_EQ(threadCount(), threadsBefore + 2);
    EXPECT_TRUE(replyArrives(harness, AF_INET));
    EXPECT_TRUE(replyArrives(harness, AF_INET6));
    // The endpoint is open, so the next open does nothing and does not fail.
    EXPECT_NO_THROW(harness.endpoint().SetActive(true));
}

TEST_F(EndpointFaultsTest, AShortSendFailsTheBroadcastAndRestoresBroadcastPermission) {
    EndpointHarness harness(sockets);
    harness.endpoint().SetActive(true);
    sockets.clearLog();
    sockets.shortSend = 14;
    try {
        harness.endpoint().Broadcast(knxServerProbe, discoveryPort);
        FAIL() << "a short send passed";
    } catch (const EIdSocketError& error) {
        EXPECT_THAT(error.what(), HasSubstr("only 14 of 15 bytes"));
    }
    EXPECT_THAT(sockets.log(), ElementsAre("v4 SO_BROADCAST=1", "v4 send", "v4 SO_BROADCAST=1"));
    EXPECT_TRUE(harness.endpoint().Active());
}

TEST_F(EndpointFaultsTest, AThreadThatCannotStartIsLeftOutAndItsSocketStillClosesOnce) {
    const std::size_t threadsBefore = threadCount();
    sockets.threadFailures = 1; // the IPv4 socket's thread
    {
        EndpointHarness harness(sockets);
        EXPECT_TRUE(harness.search());
        EXPECT_TRUE(harness.endpoint().Active());
        EXPECT_EQ(threadCount(), threadsBefore + 1);
        EXPECT_TRUE(replyArrives(harness, AF_INET6));
    }
    EXPECT_TRUE(sockets.everySocketClosedOnce());
    EXPECT_TRUE(portIsFree(AF_INET, discoveryPort));
    EXPECT_TRUE(portIsFree(AF_INET6, discoveryPort));
}

// An interface that the listing reports but that is gone by the time of the send.
NetworkInterface vanishedInterface(const std::string& name) {
    NetworkInterface gone;
    gone.name = name;
    gone.index = 0x7fff; // no such interface: its send fails for real
    gone.flags = interfaceUp | interfaceRunning | interfaceBroadcast;
    gone.address.s_addr = htonl(0xC0000264); // 192.0.2.100
    return gone;
}

TEST_F(EndpointFaultsTest, EachProbeGoesOutOfEveryInterfaceKnxFirstAndAFailingOneIsSkipped) {
    TestSocket device = TestSocket::inDeviceNamespace("0.0.0.0", discoveryPort);
    sockets.extraAddresses = {vanishedInterface("nlgone0")};
    EndpointHarness harness(sockets);
    harness.endpoint().SetActive(true);
    sockets.clearLog();
    ASSERT_TRUE(harness.search());

    EXPECT_THAT(sockets.log(),
                ElementsAre("v4 SO_BROADCAST=1", "v4 send on nlveth0", "v4 send on nlgone0",
                            "v4 SO_BROADCAST=1", "v4 SO_BROADCAST=1", "v4 send on nlveth0",
                            "v4 send on nlgone0", "v4 SO_BROADCAST=1"));
    for (const char* expected : {"Searching olts\n", "Searching osls\n"}) {
        const auto probe = device.receive();
        ASSERT_TRUE(probe);
        EXPECT_EQ(probe->text(), expected);
        EXPECT_EQ(probe->sender, "192.0.2.1:2198");
        EXPECT_EQ(probe->destination, "255.255.255.255");
    }
}

TEST_F(EndpointFaultsTest, AProbeFailsOnlyWhenEveryInterfaceFailsWithTheFirstFailure) {
    sockets.extraAddresses = {vanishedInterface("nlgone0")};
    sockets.sendErrors = {{"nlveth0", ENETDOWN}};
    EndpointHarness harness(sockets);
    harness.endpoint().SetActive(true);
    sockets.clearLog();
    try {
        harness.search();
        FAIL() << "the search passed with no interface to send on";
    } catch (const EIdSocketError& error) {
        EXPECT_EQ(error.LastError(), ENETDOWN);
        EXPECT_STREQ(error.what(),
                     "cannot send to 255.255.255.255:2198 on nlveth0: Network is down");
    }
    EXPECT_THAT(sockets.log(), ElementsAre("v4 SO_BROADCAST=1", "v4 send on nlveth0",
                                           "v4 send on nlgone0", "v4 SO_BROADCAST=1"))
        << "the voice-control probe must not follow a failed KNX server probe";
    EXPECT_TRUE(harness.endpoint().Active());
}

TEST_F(EndpointFaultsTest, AShortSendOnEveryInterfaceFailsTheProbe) {
    EndpointHarness harness(sockets);
    harness.endpoint().SetActive(true);
    sockets.shortSend = 9;
    try {
        harness.search();
        FAIL() << "a short send passed";
    } catch (const EIdSocketError& error) {
        EXPECT_EQ(error.LastError(), EMSGSIZE);
        EXPECT_THAT(error.what(), HasSubstr("on nlveth0: only 9 of 15 bytes"));
    }
}

TEST_F(EndpointFaultsTest, WithNoInterfaceToBroadcastOnEachProbeGoesOnceByTheRoute) {
    TestSocket device = TestSocket::inDeviceNamespace("0.0.0.0", discoveryPort);
    sockets.hideInterfaces = true;
    EndpointHarness harness(sockets);
    harness.endpoint().SetActive(true);
    sockets.clearLog();
    ASSERT_TRUE(harness.search());
    EXPECT_THAT(sockets.log(), ElementsAre("v4 SO_BROADCAST=1", "v4 send", "v4 SO_BROADCAST=1",
                                           "v4 SO_BROADCAST=1", "v4 send", "v4 SO_BROADCAST=1"));
    const auto probe = device.receive();
    ASSERT_TRUE(probe) << "the lan topology's default route leads out of nlveth0";
    EXPECT_EQ(probe->text(), "Searching olts\n");
}

} // namespace
} // namespace netlocus::test
