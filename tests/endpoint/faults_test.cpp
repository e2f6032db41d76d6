// The rare socket-layer faults, injected through the seam around the real POSIX calls: everything
// that is not injected runs for real between the harness's namespaces.
#include "endpointharness.h"
#include "probes.h"
#include "testnetwork.h"
#include "testsocket.h"
#include "udpstate.h"

#include <algorithm>
#include <cerrno>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <net/if.h>
#include <netinet/in.h>
#include <set>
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
    // Only creates of this family fail, so with the default the IPv4 socket is made and bound
    // before the IPv6 one fails.
    int createErrorFamily = AF_INET6;
    // -1 matches no option name, so by default no option fails.
    int faultOption = -1;
    int faultOptionValue = 1;
    // -1 leaves sends alone; zero or more returns that count without sending anything.
    long shortSend = -1;                   // send only this many bytes
    // Only sends with interface index 0 fail, so the per-interface sends the endpoint falls back
    // to still go out.
    int routeError = 0;                    // make a send by the routing table fail with this
    std::vector<unsigned> extraInterfaces; // listed after the real broadcast interfaces
    // Counted down on each refusal, so only the first this many starts fail.
    int threadFailures = 0;                // refuse to start this many threads

    // An injected failure returns before the real call, so no descriptor is recorded and none is
    // expected to close.
    int create(int family) override {
        if (createError != 0 && family == createErrorFamily) {
            errno = createError;
            return -1;
        }
        // Creates are counted per descriptor number because numbers are reused: a number created
        // twice must be closed twice.
        const int socket = SocketApi::create(family);
        const std::lock_guard lock(m_mutex);
        if (socket >= 0) {
            m_families[socket] = family;
            ++m_creates[socket];
        }
        return socket;
    }

    int setOption(int socket, int level, int name, int value) override {
        // SO_RCVBUF stays out of the log, so the expected sequences do not depend on it.
        if (name != SO_RCVBUF)
            record(socket, optionName(level, name) + "=" + std::to_string(value));
        // Recorded before the fault is applied, so a refused attempt still shows in the log.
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
                   unsigned interfaceIndex) override {
        record(socket, interfaceIndex == 0 ? "send" : "send via " + std::to_string(interfaceIndex));
        if (routeError != 0 && interfaceIndex == 0) {
            errno = routeError;
            return -1;
        }
        // A short send returns before the real call, so nothing leaves the socket.
        if (shortSend >= 0)
            return shortSend;
        return SocketApi::sendTo(socket, datagram, to, interfaceIndex);
    }

    int wait(std::span<pollfd> sockets, int timeoutMilliseconds) override {
        // Keeps the largest timeout any thread asked for.
        longestWait = std::max(longestWait.load(), timeoutMilliseconds);
        // Counts, per descriptor in the first entry, the threads inside the real wait, which
        // close() and awaitThreadsWaiting() read.
        adjustWaiting(sockets[0].fd, +1);
        const int ready = SocketApi::wait(sockets, timeoutMilliseconds);
        adjustWaiting(sockets[0].fd, -1);
        // A ready second entry means the wait ended on the stop request, not on a datagram or a
        // timeout.
        if (ready > 0 && sockets.size() > 1 && sockets[1].revents != 0)
            ++wokenWaits;
        return ready;
    }

    int close(int socket) override {
        {
            const std::lock_guard lock(m_mutex);
            // Only descriptors made through create() are counted; closing one while a thread waits
            // on it sets closedWhileWaitedOn.
            if (m_families.contains(socket)) {
                ++m_closes[socket];
                if (m_waiting[socket] > 0)
                    closedWhileWaitedOn = true;
            }
        }
        return SocketApi::close(socket);
    }

    int broadcastInterfaces(std::vector<unsigned>& indexes) override {
        const int result = SocketApi::broadcastInterfaces(indexes);
        // The extra indexes follow the real ones and the real call's result is returned unchanged.
        indexes.insert(indexes.end(), extraInterfaces.begin(), extraInterfaces.end());
        return result;
    }

    std::thread startThread(std::function<void()> body) override {
        // Thrown as std::thread reports a refused start, before any real thread exists.
        if (threadFailures > 0) {
            --threadFailures;
            throw std::system_error(EAGAIN, std::generic_category(), "cannot start a thread");
        }
        return SocketApi::startThread(std::move(body));
    }

    // Waits, a bounded time, until `count` threads are inside wait().
    bool awaitThreadsWaiting(int count) const {
        // About one second in all, 500 rounds of 2 ms; the total must equal count exactly, not
        // just reach it.
        for (int i = 0; i < 500; ++i) {
            {
                const std::lock_guard lock(m_mutex);
                int waiting = 0;
                for (const auto& [socket, threads] : m_waiting)
                    waiting += threads;
                if (waiting == count)
                    return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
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
        // Two passes: each create needs an equal close count, and each close an equal create
        // count. Example: descriptor 7 made twice and closed once fails the first pass.
        for (const auto& [socket, count] : m_creates)
            if (m_closes.count(socket) == 0 || m_closes.at(socket) != count)
                return false;
        for (const auto& [socket, count] : m_closes)
            if (m_creates.count(socket) == 0 || m_creates.at(socket) != count)
                return false;
        return true;
    }
    std::atomic<bool> closedWhileWaitedOn = false;
    std::atomic<int> longestWait = 0; // milliseconds
    std::atomic<int> wokenWaits = 0;  // waits that ended because the thread was told to stop

private:
    static std::string optionName(int level, int name) {
        if (level == SOL_SOCKET && name == SO_REUSEADDR)
            return "SO_REUSEADDR";
        if (level == SOL_SOCKET && name == SO_BROADCAST)
            return "SO_BROADCAST";
        if (level == IPPROTO_IPV6 && name == IPV6_V6ONLY)
            return "IPV6_V6ONLY";
        return std::to_string(level) + "/" + std::to_string(name);
    }

    void record(int socket, const std::string& what) {
        const std::lock_guard lock(m_mutex);
        const auto family = m_families.find(socket);
        // "?" names a descriptor this object did not create.
        const char* name = family == m_families.end()  ? "?"
                           : family->second == AF_INET ? "v4"
                                                       : "v6";
        m_log.push_back(std::string(name) + " " + what);
    }

    void adjustWaiting(int socket, int change) {
        const std::lock_guard lock(m_mutex);
        m_waiting[socket] += change;
    }

    mutable std::mutex m_mutex;
    std::map<int, int> m_families; // a descriptor number can be reused: last family wins
    // m_waiting holds, per descriptor, how many threads are inside wait() right now.
    std::map<int, int> m_creates, m_closes, m_waiting;
    std::vector<std::string> m_log;
};

class EndpointFaultsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(insideTestNetwork(why)) << why;
        ASSERT_FALSE(deviceNamespace().empty()) << "this test needs the harness's lan topology";
    }

    // A reply from the device namespace to the host over `family`, and whether it was delivered.
    static bool replyArrives(EndpointHarness& harness, int family) {
        // The count taken first keeps an earlier read from passing for this reply.
        const std::size_t before = harness.readCount();
        TestSocket device = TestSocket::inDeviceNamespace(
            family == AF_INET ? "192.0.2.7" : "2001:db8::7", discoveryPort);
        device.sendTo(family == AF_INET ? "192.0.2.1" : "2001:db8::1", discoveryPort,
                      "Here I am\nKNX");
        return harness.loop().runUntil([&] { return harness.readCount() > before; });
    }

    FaultySocketApi sockets;
};

TEST_F(EndpointFaultsTest, OptionsAreSetBeforeBindingAndBroadcastIsSetAroundEachSend) {
    {
        // The harness is scoped so its destructor has run before the closes are checked below.
        EndpointHarness harness(sockets);
        ASSERT_TRUE(harness.search());
        // IPV6_V6ONLY appears only on the IPv6 socket, before its bind; each probe sets
        // SO_BROADCAST before and after its send.
        EXPECT_THAT(sockets.log(),
                    ElementsAre(
                        // opening
                        "v4 SO_REUSEADDR=0", "v4 bind", "v6 SO_REUSEADDR=0", "v6 IPV6_V6ONLY=1",
                        "v6 bind", "v4 SO_BROADCAST=1", "v6 SO_BROADCAST=1",
                        // two probes from the IPv4 socket
                        "v4 SO_BROADCAST=1", "v4 send", "v4 SO_BROADCAST=1", "v4 SO_BROADCAST=1",
                        "v4 send", "v4 SO_BROADCAST=1"));
    }
    EXPECT_TRUE(sockets.everySocketClosedOnce());
    EXPECT_FALSE(sockets.closedWhileWaitedOn);
}

TEST_F(EndpointFaultsTest, ThreadsWaitInSlicesOfASecondAndClosingWakesEachAtOnce) {
    {
        EndpointHarness harness(sockets);
        harness.endpoint().SetActive(true);
        // Both receiving threads must be inside wait before the harness is destroyed, so the
        // destructor's stop request lands mid-wait.
        ASSERT_TRUE(sockets.awaitThreadsWaiting(2));
        EXPECT_EQ(sockets.wokenWaits, 0);
    }
    // Each of the two threads counts one wait woken by the stop request when the harness closes.
    EXPECT_EQ(sockets.wokenWaits, 2) << "a thread's last wait did not end by the stop request";
    // A positive bound no larger than 1000 ms means the threads wait in slices, not indefinitely.
    EXPECT_LE(sockets.longestWait, 1000);
    EXPECT_GT(sockets.longestWait, 0);
    EXPECT_FALSE(sockets.closedWhileWaitedOn);
}

TEST_F(EndpointFaultsTest, ASocketThatCannotBeCreatedFailsTheOpenAndClosesTheOthers) {
    const std::size_t threadsBefore = threadCount();
    EndpointHarness harness(sockets);
    // Set after the harness is built but before the open, so only the search's IPv6 create fails.
    sockets.createError = EMFILE; // the IPv6 socket, after the IPv4 one was bound
    // The bind-failure catch comes first, so a creation failure reported as a bind failure lands
    // there and fails the test.
    try {
        harness.search();
        FAIL() << "the open succeeded without its IPv6 socket";
    } catch (const EIdCouldNotBindSocket&) {
        FAIL() << "a creation failure must not pass for a bind failure";
    } catch (const EIdSocketError& error) {
        EXPECT_EQ(error.LastError(), EMFILE);
        EXPECT_THAT(error.what(), HasSubstr("Too many open files"));
    }
    // After the failed open nothing remains: no active endpoint, no open socket, no bound IPv4
    // port, no extra thread.
    EXPECT_FALSE(harness.endpoint().Active());
    EXPECT_TRUE(sockets.everySocketClosedOnce());
    EXPECT_TRUE(portIsFree(AF_INET, discoveryPort));
    EXPECT_EQ(threadCount(), threadsBefore);

    // A second open with the fault cleared gets both bindings, so the failed one left nothing that
    // blocks it.
    sockets.createError = 0;
    EXPECT_TRUE(harness.search());
    EXPECT_EQ(harness.endpoint().Bindings().size(), 2u);
}

TEST_F(EndpointFaultsTest, WithoutTheIPv6FamilyTheEndpointHasOneSocketAndOneThread) {
    const std::size_t threadsBefore = threadCount();
    // With the default createErrorFamily only the IPv6 socket fails to be made.
    sockets.createError = EAFNOSUPPORT;
    EndpointHarness harness(sockets);
    harness.endpoint().SetActive(true);
    EXPECT_EQ(threadCount(), threadsBefore + 1);
    EXPECT_TRUE(replyArrives(harness, AF_INET));
    // The receiving thread writes the record before each hand-over; with no other datagram on the
    // way, it rests once that one has run.
    ASSERT_EQ(harness.endpoint().Bindings().size(), 1u);
    EXPECT_EQ(harness.endpoint().Bindings()[0]->IPVersion, TIdIPVersion::Id_IPv4);
    // No IPv6 socket was bound, so its port is still free.
    EXPECT_TRUE(portIsFree(AF_INET6, discoveryPort));
}

TEST_F(EndpointFaultsTest, ABroadcastPermissionFailureAtOpenLeavesTheEndpointOpenAndReceiving) {
    const std::size_t threadsBefore = threadCount();
    // Setting SO_BROADCAST to 1 is refused on every socket; other options are set as usual.
    sockets.faultOption = SO_BROADCAST;
    EndpointHarness harness(sockets);
    // The open throws yet stays active with both threads and both sockets receiving.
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
    // The probe is 15 bytes, so returning 14 makes the send short.
    sockets.shortSend = 14;
    try {
        harness.endpoint().Broadcast(knxServerProbe, discoveryPort);
        FAIL() << "a short send passed";
    } catch (const EIdSocketError& error) {
        EXPECT_THAT(error.what(), HasSubstr("only 14 of 15 bytes"));
    }
    // Broadcast permission is set again after the failed send, before the error leaves Broadcast.
    EXPECT_THAT(sockets.log(), ElementsAre("v4 SO_BROADCAST=1", "v4 send", "v4 SO_BROADCAST=1"));
    EXPECT_TRUE(harness.endpoint().Active());
}

TEST_F(EndpointFaultsTest, AThreadThatCannotStartIsLeftOutAndItsSocketStillClosesOnce) {
    const std::size_t threadsBefore = threadCount();
    // The first thread start is refused, which the test takes to be the IPv4 socket's.
    sockets.threadFailures = 1; // the IPv4 socket's thread
    {
        EndpointHarness harness(sockets);
        EXPECT_TRUE(harness.search());
        EXPECT_TRUE(harness.endpoint().Active());
        // Only the IPv6 thread runs, yet the IPv4 socket is still closed once and its port freed.
        EXPECT_EQ(threadCount(), threadsBefore + 1);
        EXPECT_TRUE(replyArrives(harness, AF_INET6));
    }
    EXPECT_TRUE(sockets.everySocketClosedOnce());
    EXPECT_TRUE(portIsFree(AF_INET, discoveryPort));
    EXPECT_TRUE(portIsFree(AF_INET6, discoveryPort));
}

TEST_F(EndpointFaultsTest, WithoutARouteTheProbeGoesOutOfEachInterfaceAndOneSuccessIsEnough) {
    // Bound before the endpoint broadcasts, so the device is listening when the probe arrives.
    TestSocket device = TestSocket::inDeviceNamespace("0.0.0.0", discoveryPort);
    EndpointHarness harness(sockets);
    harness.endpoint().SetActive(true);
    sockets.clearLog();
    sockets.routeError = ENETUNREACH;
    // 0x7fff is taken as an index with no interface, so the send through it fails.
    sockets.extraInterfaces = {0x7fff}; // no such interface: its send fails
    // Does not throw although the route send and the 0x7fff send fail: one successful interface
    // send is enough.
    harness.endpoint().Broadcast(knxServerProbe, discoveryPort);

    const unsigned veth = ::if_nametoindex("nlveth0");
    // The failed route send comes first, then each interface in listing order, then the permission
    // reset.
    EXPECT_THAT(sockets.log(),
                ElementsAre("v4 SO_BROADCAST=1", "v4 send", "v4 send via " + std::to_string(veth),
                            "v4 send via " + std::to_string(0x7fff), "v4 SO_BROADCAST=1"));
    const auto probe = device.receive();
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->text(), "Searching olts\n");
    EXPECT_EQ(probe->sender, "192.0.2.1:2198");
    EXPECT_EQ(probe->destination, "255.255.255.255");
}

TEST_F(EndpointFaultsTest, OnlyAMissingRouteTriesTheInterfaces) {
    EndpointHarness harness(sockets);
    harness.endpoint().SetActive(true);
    sockets.clearLog();
    // EPERM rather than ENETUNREACH, so Broadcast makes no per-interface sends.
    sockets.routeError = EPERM;
    try {
        harness.endpoint().Broadcast(knxServerProbe, discoveryPort);
        FAIL() << "the send passed";
    } catch (const EIdSocketError& error) {
        EXPECT_EQ(error.LastError(), EPERM);
    }
    // No "send via" entries: the route failure ends the broadcast after permission is set again.
    EXPECT_THAT(sockets.log(), ElementsAre("v4 SO_BROADCAST=1", "v4 send", "v4 SO_BROADCAST=1"));
}

} // namespace
} // namespace netlocus::test
