// One receiving thread of the endpoint. It waits for datagrams on one socket, in slices of at most
// 1000 ms, reads every datagram already waiting (a bounded batch) and hands the batch to the UI
// thread in one call, waiting until the UI thread has run it; only then does it read on.
//
// On the UI thread the batch runs one datagram at a time, in arrival order: a datagram whose
// sender cannot be a device is dropped with neither event; then the endpoint's admission check,
// the sender written into the socket record and the read event. A datagram too large for the
// buffer goes to the error event in its place, and a read handler that fails is caught there and
// followed at once by the error event. A failure to wait or to receive goes to the error event
// too, and when it repeats, the thread pauses between tries (retrydelay.h), still woken at once by
// Stop(). Nothing escapes the thread.
//
// The thread never closes its socket: the endpoint does, once the thread has ended, so the socket
// is closed exactly once and never while the thread still waits on it.
#pragma once

#include "socketapi.h"
#include "wakesignal.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace netlocus {

class HandOver;
class TIdUDPServer;
struct TIdSocketHandle;

class TIdListenerThread {
public:
    TIdListenerThread(TIdUDPServer& server, TIdSocketHandle& binding, HandOver& handOver,
                      SocketApi& sockets, std::size_t bufferSize);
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

    TIdSocketHandle& Binding() const { return m_binding; }

private:
    void run();
    int readBatch();
    void pauseAfterFailure(unsigned failuresInARow);
    void handOverBatch(std::size_t count, bool burst);
    void handOverFailure(const std::exception_ptr& failure);

    // On the UI thread.
    void runBatch(std::size_t count);
    void runDatagram(const ReceivedDatagram& datagram);
    void recordSender(const sockaddr_storage& sender);
    void raiseError(const std::exception_ptr& failure);

    TIdUDPServer& m_server;
    TIdSocketHandle& m_binding;
    HandOver& m_handOver;
    SocketApi& m_sockets;
    std::size_t m_bufferSize;
    std::vector<std::uint8_t> m_storage;   // receiveBatchLimit buffers of m_bufferSize bytes
    std::vector<ReceivedDatagram> m_batch; // each pointing at its own buffer in m_storage
    std::optional<WakeSignal> m_wake;      // in the same wait as the socket
    std::atomic<bool> m_stopRequested{false};
    std::atomic<bool> m_finished{false};
    std::thread m_thread;
};

} // namespace netlocus
