// One receiving thread of the endpoint. It waits for datagrams on one socket, in slices of at most
// 1000 ms, reads each into its buffer, records the sender in the socket record and hands the read
// event to the UI thread; a failure to receive, a datagram too large for the buffer and a failure
// of the read handler go to the error event instead. Nothing escapes the thread. A datagram whose
// sender cannot be a device gets neither event. When waiting or receiving fails again and again,
// the thread pauses between tries (retrydelay.h), still woken at once by Stop().
//
// The thread never closes its socket: the endpoint does, once the thread has ended, so the socket
// is closed exactly once and never while the thread still waits on it.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <vector>

namespace netlocus {

class HandOver;
class SocketApi;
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
    // Tells the thread to stop and wakes its wait at once. It stops before it reads again.
    void Stop();
    // True once the thread has left its loop; it no longer hands anything over.
    bool Finished() const { return m_finished.load(std::memory_order_acquire); }
    void Join();

    TIdSocketHandle& Binding() const { return m_binding; }

private:
    enum class Attempt { Datagram, NoneWaiting, Failed };

    void run();
    Attempt receiveOne();
    void pauseAfterFailure(unsigned failuresInARow);
    void recordSender(const sockaddr_storage& sender);
    void handOverRead(std::size_t length, const sockaddr_storage& sender,
                      unsigned arrivalInterface);
    // The sender of the datagram that an event is about, checked before the event; none for a
    // failure of the socket itself.
    struct Admission {
        const sockaddr_storage* sender;
        unsigned arrivalInterface;
    };
    void handOverFailure(const std::string& message, const std::string& exceptionClass,
                         Admission admission = {nullptr, 0});
    void handOverCurrentException();

    TIdUDPServer& m_server;
    TIdSocketHandle& m_binding;
    HandOver& m_handOver;
    SocketApi& m_sockets;
    std::vector<std::uint8_t> m_buffer;
    int m_wakeEvent = -1; // an eventfd in the same wait as the socket
    std::atomic<bool> m_stopRequested{false};
    std::atomic<bool> m_finished{false};
    std::thread m_thread;
};

} // namespace netlocus
