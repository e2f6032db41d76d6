// One receiving thread of the endpoint. It waits for datagrams on one socket, in slices of at most
// the wait slice (waitslice.h), reads every datagram already waiting (a bounded batch), copies the
// batch out of its buffers and posts it to the UI thread, and reads on at once. The batches not
// yet run on the UI thread form a bounded queue; while it is full the thread waits for room and
// reads nothing, so what a flood loses is lost in the socket's own buffer, never in the program.
// A failure to wait or to receive is posted the same way, and when it repeats, the thread pauses
// between tries (retrydelay.h). Stop() ends either wait at once. What becomes of a batch or a
// failure is the business of whoever made the thread; the thread only waits, reads and posts, and
// nothing escapes it.
//
// The thread never closes its socket: the endpoint does, once the thread has ended, so the socket
// is closed exactly once and never while the thread still waits on it.
#pragma once

#include "datagrambatch.h"
#include "handover.h"
#include "socketapi.h"
#include "wakesignal.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace netlocus {

// The most a receiving thread keeps posted and not yet run: datagrams (each failure counts as
// one) and their bytes. Every datagram also takes a record of some 160 bytes, so a full queue
// holds at most some 5.3 MiB; far below the device list's own bound, and reached only when a
// flood outruns the UI thread.
inline constexpr std::size_t readAheadDatagrams = 8192;
inline constexpr std::size_t readAheadBytes = 4 * 1024 * 1024;

class TIdListenerThread {
public:
    // Both run on the UI thread and are told which thread posted; neither may throw. A batch holds
    // the datagrams of one read in arrival order.
    using BatchHandler = std::function<void(TIdListenerThread& from, const DatagramBatch& batch)>;
    using FailureHandler =
        std::function<void(TIdListenerThread& from, const std::exception_ptr& failure)>;

    TIdListenerThread(SocketHandle socket, HandOver& handOver, SocketApi& sockets,
                      std::size_t bufferSize, BatchHandler onBatch, FailureHandler onFailure);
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
    bool hasRoom() const;
    int readBatch();
    void pauseAfterFailure(unsigned failuresInARow);
    int waitTimeout() const;
    void askForUiIfDue();
    void postBatch(std::size_t count, bool full);
    void postFailure(int error, const char* context);
    void post(std::function<void()> call, std::size_t datagrams, std::size_t bytes,
              HandOver::Pace pace);
    void release(std::size_t datagrams, std::size_t bytes);

    SocketHandle m_socket;
    HandOver& m_handOver;
    SocketApi& m_sockets;
    std::size_t m_bufferSize;
    BatchHandler m_onBatch;
    FailureHandler m_onFailure;
    std::vector<std::uint8_t> m_storage;   // receiveBatchLimit buffers of the buffer size
    std::vector<ReceivedDatagram> m_batch; // each pointing at its own buffer in m_storage
    // Raised by Stop(), and by the UI thread when it has made room for a thread that waits for it.
    std::optional<WakeSignal> m_wake;
    std::atomic<bool> m_stopRequested{false};
    std::atomic<bool> m_finished{false};
    // When the UI thread's owed wake-up falls due; the thread's own.
    std::optional<HandOver::Clock::time_point> m_wakeDue;

    mutable std::mutex m_queueMutex; // guards the three below
    std::size_t m_queuedDatagrams = 0;
    std::size_t m_queuedBytes = 0;
    bool m_waitingForRoom = false;
    std::thread m_thread;
};

} // namespace netlocus
