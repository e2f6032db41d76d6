// The endpoint as the window drives it, with the test's own thread as the UI thread: a HandOver
// whose waker wakes a plain loop, an endpoint on a socket layer of the test's choice, and a log
// of every event the endpoint delivered, in order.
#pragma once

#include "handover.h"
#include "socketapi.h"
#include "udpserver.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace netlocus::test {

// Runs HandOver::runPending() on the calling thread whenever the waker has asked for it.
class UiLoop {
public:
    UiLoop();
    HandOver& handOver() { return m_handOver; }

    // Serves hand-overs until `done()` holds or `limit` has passed; returns `done()`.
    bool runUntil(const std::function<bool()>& done,
                  std::chrono::milliseconds limit = std::chrono::seconds(10));

private:
    std::mutex m_mutex;
    std::condition_variable m_woken;
    bool m_wakeRequested = false;
    HandOver m_handOver;
};

struct EndpointEvent {
    enum class Kind { Read, Error } kind = Kind::Read;
    std::vector<std::uint8_t> data;
    std::u16string peerIP;
    std::uint16_t peerPort = 0;
    TIdIPVersion ipVersion = TIdIPVersion::Id_IPv4;
    std::string message;
    std::string exceptionClass;
    std::thread::id thread; // where the handler ran
};

class EndpointHarness {
public:
    explicit EndpointHarness(SocketApi& sockets = posixSocketApi());
    ~EndpointHarness();

    TIdUDPServer& endpoint() { return *m_endpoint; }
    UiLoop& loop() { return m_loop; }
    const std::vector<EndpointEvent>& events() const { return m_events; }
    std::size_t readCount() const;

    // What the window's search does: open (a bind failure ends it quietly, returning false),
    // then both probes. Any other failure propagates.
    bool search();

    // Runs the loop until at least `count` events have arrived.
    bool waitForEvents(std::size_t count,
                       std::chrono::milliseconds limit = std::chrono::seconds(10));

    // Called at the start of every read event, before it is logged; may throw.
    std::function<void(std::span<const std::uint8_t>, TIdSocketHandle&)> onRead;

private:
    UiLoop m_loop;
    std::vector<EndpointEvent> m_events;
    std::unique_ptr<TIdUDPServer> m_endpoint;
};

// The threads of this process right now (from /proc/self/task).
std::size_t threadCount();
// The open file descriptors of this process right now (from /proc/self/fd).
std::size_t descriptorCount();
// True when a fresh socket of `family` can bind the any-address on `port` in this namespace.
bool portIsFree(int family, std::uint16_t port);

} // namespace netlocus::test
