// One receiving thread of the endpoint. It only waits, reads and posts: it waits for datagrams on
// one socket, as each system allows (listenerthread_posix.cpp: in the read itself, one call;
// listenerthread_win32.cpp: in slices of at most the wait slice, waitslice.h), reads every
// datagram already waiting (a bounded batch), keeps those whose sender can be a device
// (senderfilter.h), copies them out of its buffers and posts them to the UI thread through its lane
// of the hand-over, and reads on at once. While the lane is full it waits for room and reads
// nothing, so what a flood loses is lost in the socket's own buffer, never in the program. A
// failure to wait or to receive is posted the same way, and when it repeats, the thread pauses
// between tries (retrydelay.h). Stop() ends either wait at once. Both go to the recipient
// (datagramrecipient.h), and nothing escapes the thread.
//
// The thread never closes its socket: the endpoint does, once the thread has ended, so the socket
// is closed exactly once and never while the thread still waits on it.
#pragma once

#include "discovery/endpoint/handover.h"
#include "discovery/sockets/socketapi.h"
#include "discovery/sockets/wakesignal.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <thread>
#include <vector>

namespace netlocus {

class DatagramRecipient;
class SenderFilter;
struct TIdSocketHandle;

class TIdListenerThread {
public:
    // Receives on `binding`'s socket into buffers of `bufferSize` bytes and posts to `recipient`.
    TIdListenerThread(TIdSocketHandle& binding, HandOver& handOver, SocketApi& sockets,
                      SenderFilter& senders, std::size_t bufferSize, DatagramRecipient& recipient);
    // Joins the thread if it still runs; call Stop() first.
    ~TIdListenerThread();
    TIdListenerThread(const TIdListenerThread&) = delete;
    TIdListenerThread& operator=(const TIdListenerThread&) = delete;

    // Starts the thread; false when the system cannot start it.
    bool Start();
    // Tells the thread to stop and wakes its wait at once. It stops before it reads again; what
    // it has posted still runs on the UI thread.
    void Stop();
    // True once the thread has left its loop; it posts nothing more.
    bool Finished() const { return m_finished.load(std::memory_order_acquire); }
    void Join();

private:
    void run();
    bool awaitRoom();
    // The system's part (listenerthread_posix.cpp, listenerthread_win32.cpp). awaitBatch() waits
    // for datagrams, unless a full batch came last, and reads them into m_batch: how many, as
    // readCount() says; wakeEveryWait() ends any wait of the thread at once.
    int awaitBatch(bool afterFullBatch);
    void wakeEveryWait();
    int readCount(int received);
    std::size_t keepDeviceSenders(std::size_t count);
    void pauseAfterFailure(unsigned failuresInARow);
    void postBatch(std::size_t count, bool full);
    void postFailure(int error, const char* context);

    TIdSocketHandle& m_binding;
    SocketHandle m_socket;
    HandOver& m_handOver;
    SocketApi& m_sockets;
    SenderFilter& m_senders;
    std::size_t m_bufferSize;
    DatagramRecipient& m_recipient;
    std::vector<std::uint8_t> m_storage;   // receiveBatchLimit buffers of the buffer size
    std::vector<ReceivedDatagram> m_batch; // each pointing at its own buffer in m_storage
    // Raised by Stop(), and by the hand-over when it has made room for a thread that waits for it.
    std::optional<WakeSignal> m_wake;
    std::optional<HandOver::Lane> m_lane;
    std::atomic<bool> m_stopRequested{false};
    std::atomic<bool> m_finished{false};
    std::thread m_thread;
};

} // namespace netlocus
