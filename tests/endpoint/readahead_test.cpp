// The receiving thread's read-ahead: while the UI thread runs nothing, a flood fills the queue of
// batches up to its bound and no further; the thread then waits and the socket's own buffer holds
// the rest, and once the UI thread runs, every datagram comes, in the order sent. Closing ends the
// wait for room at once.
#include "discovery/endpoint/listenerthread.h"
#include "discovery/protocol/probes.h"
#include "tests/support/endpointharness.h"
#include "tests/support/networkguard.h"
#include "tests/support/testsocket.h"
#include "tests/support/udpstate.h"
#include "tests/support/waits.h"

#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <sys/socket.h>
#include <system_error>
#include <thread>
#include <vector>

namespace netlocus::test {
namespace {

// The real socket layer, counting what the receiving threads read and noting each wait on the
// wake signal alone: with no receive failing, that is the wait for room in the queue.
class ReadAheadSocketApi : public SocketApi {
public:
    int receiveBatch(SocketHandle socket, std::span<ReceivedDatagram> datagrams) override {
        return counted(SocketApi::receiveBatch(socket, datagrams), datagrams);
    }
    int receiveBatchWaiting(SocketHandle socket, std::span<ReceivedDatagram> datagrams) override {
        return counted(SocketApi::receiveBatchWaiting(socket, datagrams), datagrams);
    }
    int counted(int count, std::span<const ReceivedDatagram> datagrams) {
        for (int i = 0; i < count; ++i) {
            const ReceivedDatagram& datagram = datagrams[static_cast<std::size_t>(i)];
            bytesRead += datagram.truncated ? 0 : datagram.length;
        }
        if (count > 0)
            datagramsRead += static_cast<std::size_t>(count);
        return count;
    }

    int wait(std::span<WaitEntry> sockets, int timeoutMilliseconds) override {
        if (sockets.size() != 1)
            return SocketApi::wait(sockets, timeoutMilliseconds);
        readAtRoomWait = datagramsRead.load();
        ++roomWaits;
        const int ready = SocketApi::wait(sockets, timeoutMilliseconds);
        if (ready > 0)
            ++roomWaitsWoken;
        return ready;
    }

    std::atomic<std::size_t> datagramsRead = 0, bytesRead = 0, readAtRoomWait = 0;
    std::atomic<int> roomWaits = 0, roomWaitsWoken = 0;
};

// Datagrams of `size` bytes, each opening with its number, sent from a device as fast as the
// host's socket buffer takes them: the sender holds back while it is half full, so the kernel
// never drops one.
class Flood {
public:
    Flood(std::size_t count, std::size_t size, int hostBuffer)
        : m_thread([this, count, size, hostBuffer] { send(count, size, hostBuffer); }) {}
    ~Flood() {
        m_stop = true;
        m_thread.join();
    }

    static std::size_t numberOf(const std::vector<std::uint8_t>& datagram) {
        return std::stoul(std::string(datagram.begin(), datagram.begin() + 8));
    }

private:
    void send(std::size_t count, std::size_t size, int hostBuffer) {
        const TestSocket device = TestSocket::inDeviceNamespace("192.0.2.7", 40020);
        std::vector<std::uint8_t> datagram(size, 'x');
        // Small ones are looked at in groups: the look reads /proc.
        const std::size_t group = size > 1000 ? 1 : 16;
        for (std::size_t i = 0; i < count && !m_stop; ++i) {
            while (i % group == 0 && queuedBytes() > hostBuffer / 2 && !m_stop)
                std::this_thread::yield();
            std::string number = std::to_string(i);
            number.insert(0, 8 - number.size(), '0');
            std::copy(number.begin(), number.end(), datagram.begin());
            try {
                device.sendTo("192.0.2.1", discoveryPort, datagram);
            } catch (const std::system_error&) {
                --i; // a full queue on the way: send it again
            }
        }
    }

    std::atomic<bool> m_stop = false;
    std::thread m_thread;
};

struct FloodCase {
    const char* name;
    std::size_t size;  // of each datagram
    std::size_t count; // beyond what the queue may hold
};

void PrintTo(const FloodCase& c, std::ostream* out) {
    *out << c.name;
}

class ReadAheadTest : public InsideTestLan, public ::testing::WithParamInterface<FloodCase> {
protected:
    // What the kernel granted the endpoint's IPv4 socket.
    int hostBuffer(EndpointHarness& harness) const {
        int size = 0;
        socklen_t length = sizeof size;
        ::getsockopt(harness.endpoint().Bindings().front()->Handle, SOL_SOCKET, SO_RCVBUF, &size,
                     &length);
        return size;
    }

    ReadAheadSocketApi sockets;
};

TEST_P(ReadAheadTest, TheQueueStopsAtItsBoundAndNothingIsLostOnceTheUiThreadRuns) {
    const FloodCase& c = GetParam();
    EndpointHarness harness(sockets);
    harness.endpoint().SetActive(true);
    const long droppedBefore = receiveBufferErrors();
    const Flood flood(c.count, c.size, hostBuffer(harness));

    // The UI thread runs nothing until the thread has filled the queue and waits for room.
    ASSERT_TRUE(waitUntil([&] { return sockets.roomWaits > 0; }));
    const std::size_t held = sockets.datagramsRead, heldBytes = sockets.bytesRead;
    EXPECT_LE(held, readAheadDatagrams);
    EXPECT_LE(heldBytes, readAheadBytes);
    EXPECT_TRUE(held + receiveBatchLimit > readAheadDatagrams ||
                heldBytes + receiveBatchLimit * harness.endpoint().BufferSize > readAheadBytes)
        << "the thread waited with room for another batch: " << held << " datagrams, " << heldBytes
        << " bytes";
    // More waits in the socket, and the thread leaves it there.
    ASSERT_TRUE(waitUntil([&] { return queuedBytes() > 0; }));
    EXPECT_EQ(sockets.datagramsRead, held);
    EXPECT_TRUE(harness.events().empty());

    ASSERT_TRUE(harness.loop().runUntil([&] { return harness.events().size() >= c.count; }));
    ASSERT_EQ(harness.events().size(), c.count);
    for (std::size_t i = 0; i < c.count; ++i)
        ASSERT_EQ(Flood::numberOf(harness.events()[i].data), i) << "out of order";
    EXPECT_EQ(receiveBufferErrors(), droppedBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Floods, ReadAheadTest,
    ::testing::Values(FloodCase{"SmallRepliesFillItsCount", 40, readAheadDatagrams + 2000},
                      FloodCase{"LargeDatagramsFillItsBytes", 8000, readAheadBytes / 8000 + 300}),
    [](const ::testing::TestParamInfo<FloodCase>& floodCase) {
        return std::string(floodCase.param.name);
    });

TEST_F(ReadAheadTest, ClosingEndsTheWaitForRoomAtOnceAndRunsWhatWasRead) {
    std::size_t read = 0;
    {
        EndpointHarness harness(sockets);
        harness.endpoint().SetActive(true);
        const Flood flood(readAheadDatagrams + 2000, 40, hostBuffer(harness));
        ASSERT_TRUE(waitUntil([&] { return sockets.roomWaits > 0; }));
        harness.endpoint().SetActive(false);
        read = sockets.datagramsRead;
        ASSERT_EQ(harness.events().size(), read) << "a datagram read was not handled";
        for (std::size_t i = 0; i < read; ++i)
            ASSERT_EQ(Flood::numberOf(harness.events()[i].data), i) << "out of order";
    }
    EXPECT_EQ(sockets.roomWaitsWoken, sockets.roomWaits) << "a wait for room ran out its slice";
}

} // namespace
} // namespace netlocus::test
