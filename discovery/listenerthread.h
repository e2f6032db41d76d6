// One receiving thread of the endpoint. It waits for datagrams on one socket, in slices of at most
// the wait slice (waitslice.h), reads every datagram already waiting (a bounded batch) and hands
// the batch over to the UI thread in one call, waiting until the UI thread has run it; only then
// does it read on. A failure to wait or to receive is handed over the same way, and when it
// repeats, the thread pauses between tries (retrydelay.h), still woken at once by Stop(). What
// becomes of a batch or a failure is the business of whoever made the thread; the thread only
// waits, reads and hands over, and nothing escapes it.
//
// The thread never closes its socket: the endpoint does, once the thread has ended, so the socket
// is closed exactly once and never while the thread still waits on it.
#pragma once

#include "socketapi.h"
#include "wakesignal.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <span>
#include <thread>
#include <vector>

namespace netlocus {

class HandOver;

class TIdListenerThread {
public:
    // Both run on the UI thread, inside the hand-over, while the thread waits for them, and are
    // told which thread handed over; neither may throw. A batch holds the datagrams in arrival
    // order; their buffers are the thread's own and are read into again once the call returned.
    using BatchHandler =
        std::function<void(TIdListenerThread& from, std::span<const ReceivedDatagram> batch)>;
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
    // Tells the thread to stop and wakes its wait at once. It stops before it reads again; a batch
    // already read is still handed over whole.
    void Stop();
    // True once the thread has left its loop; it no longer hands anything over.
    bool Finished() const { return m_finished.load(std::memory_order_acquire); }
    void Join();

private:
    void run();
    int readBatch();
    void pauseAfterFailure(unsigned failuresInARow);
    void handOverBatch(std::size_t count, bool burst);
    void handOverFailure(const std::exception_ptr& failure);

    SocketHandle m_socket;
    HandOver& m_handOver;
    SocketApi& m_sockets;
    BatchHandler m_onBatch;
    FailureHandler m_onFailure;
    std::vector<std::uint8_t> m_storage;   // receiveBatchLimit buffers of the buffer size
    std::vector<ReceivedDatagram> m_batch; // each pointing at its own buffer in m_storage
    std::optional<WakeSignal> m_wake;      // in the same wait as the socket
    std::atomic<bool> m_stopRequested{false};
    std::atomic<bool> m_finished{false};
    std::thread m_thread;
};

} // namespace netlocus
