// The endpoint as the window drives it, with the test's own thread as the UI thread: a HandOver
// whose waker wakes a plain loop, an endpoint on a socket layer of the test's choice, and a log
// of every event the endpoint delivered, in order.
#pragma once

#include "discovery/endpoint/udpserver.h"
#include "discovery/sockets/socketapi.h"
#include "tests/support/uiloop.h"
#include "tests/support/waits.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace netlocus::test {

class TestSocket;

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
    explicit EndpointHarness(SocketApi& sockets = systemSocketApi());
    ~EndpointHarness();

    TIdUDPServer& endpoint() { return *m_endpoint; }
    UiLoop& loop() { return m_loop; }
    const std::vector<EndpointEvent>& events() const { return m_events; }
    std::size_t readCount() const;

    // What the window's search does: open (a bind failure ends it quietly, returning false),
    // then both probes. Any other failure propagates.
    bool search();

    // Runs the loop until at least `count` events have arrived.
    bool waitForEvents(std::size_t count, std::chrono::milliseconds ceiling = waitCeiling());

    // Called at the start of every read event, before it is logged; may throw.
    std::function<void(std::span<const std::uint8_t>, TIdSocketHandle&)> onRead;

private:
    UiLoop m_loop;
    std::vector<EndpointEvent> m_events;
    std::unique_ptr<TIdUDPServer> m_endpoint;
};

// A rejected reply, as a test's read handler throws it in the way the window's handler does.
class RejectedReply : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The system's socket layer, noting each datagram as the receiving threads read it: its bytes and
// the interface it arrived on, whatever the endpoint then does with it.
class ArrivalLog : public SocketApi {
public:
    struct Arrival {
        std::string text;
        unsigned interfaceIndex = 0;
        friend bool operator==(const Arrival&, const Arrival&) = default;
    };

    int receiveBatch(SocketHandle socket, std::span<ReceivedDatagram> datagrams) override;
#ifndef _WIN32
    // Where the receiving thread waits in its read (the seam's WaitingReceive).
    int receiveBatchWaiting(SocketHandle socket, std::span<ReceivedDatagram> datagrams) override;
#endif
    // What has arrived so far, in the order read.
    std::vector<Arrival> arrivals() const;

private:
    int logged(int count, std::span<const ReceivedDatagram> datagrams);

    mutable std::mutex m_mutex;
    std::vector<Arrival> m_arrivals;
};

// Waits on `sockets`' own wait, as long as it takes, until `socket` has a datagram to read or its
// receiving side is shut down. A wrapper whose receive that waits injects a fault waits for this
// first, so that the fault strikes a read that has something to read, as the system's does.
void awaitReadable(SocketApi& sockets, SocketHandle socket);

// Sends one datagram of each of `sizes` from `device` to the discovery port of `to`, each filled
// with a byte pattern of its own, and returns them in the order sent.
std::vector<std::vector<std::uint8_t>> sendDatagramsOfSizes(const TestSocket& device,
                                                            const std::string& to,
                                                            std::span<const std::size_t> sizes);

#ifndef _WIN32
// The threads of this process right now (from /proc/self/task).
std::size_t threadCount();
// The open file descriptors of this process right now (from /proc/self/fd).
std::size_t descriptorCount();
#endif

} // namespace netlocus::test
