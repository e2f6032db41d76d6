/*
 * Builds the endpoint on the loop's hand-over and logs each read or exception it reports into one
 * ordered list, which waitForEvents checks while the loop runs. ArrivalLog sits under the endpoint
 * as a SocketApi and copies each batch the receiving threads read before handing the count back.
 * It uses its own mutex because those threads write while the test reads. The other helpers send
 * patterned datagrams from a device socket, block until a socket is readable, and count the
 * process's threads and descriptors on Linux.
 */
#include "tests/support/endpointharness.h"

#include "discovery/search/search.h"
#include "tests/support/testsocket.h"

#include <algorithm>

#ifndef _WIN32
#include <filesystem>
#include <utility>
#endif

namespace netlocus::test {

EndpointHarness::EndpointHarness(SocketApi& sockets)
    : m_endpoint(std::make_unique<TIdUDPServer>(m_loop.handOver(), sockets)) {
    TIdUDPServer& endpoint = *m_endpoint;
    endpoint.BroadcastEnabled = true;
    // onRead runs before the event is built, so a handler that throws leaves that datagram out of
    // m_events.
    endpoint.OnUDPRead = [this](TIdListenerThread*, std::span<const std::uint8_t> data,
                                TIdSocketHandle& binding) {
        if (onRead)
            onRead(data, binding);
        EndpointEvent event;
        event.data.assign(data.begin(), data.end());
        event.peerIP = binding.PeerIP;
        event.peerPort = binding.PeerPort;
        event.ipVersion = binding.IPVersion;
        // Recorded so a test can compare where the handler ran with its own thread's id.
        event.thread = std::this_thread::get_id();
        m_events.push_back(std::move(event));
    };
    endpoint.OnUDPException = [this](TIdListenerThread*, TIdSocketHandle&,
                                     const std::string& message,
                                     const std::string& exceptionClass) {
        // An error event fills only kind, message, exception class and thread; data and peer
        // fields keep their defaults.
        EndpointEvent event;
        event.kind = EndpointEvent::Kind::Error;
        event.message = message;
        event.exceptionClass = exceptionClass;
        event.thread = std::this_thread::get_id();
        m_events.push_back(std::move(event));
    };
}

// The endpoint goes first: closing it still runs hand-overs, which log into m_events.
EndpointHarness::~EndpointHarness() {
    m_endpoint.reset();
}

// Counts Read events only, so a log of Read, Error, Read gives 2.
std::size_t EndpointHarness::readCount() const {
    std::size_t count = 0;
    for (const EndpointEvent& event : m_events)
        count += event.kind == EndpointEvent::Kind::Read ? 1 : 0;
    return count;
}

int ArrivalLog::receiveBatch(SocketHandle socket, std::span<ReceivedDatagram> datagrams) {
    return logged(SocketApi::receiveBatch(socket, datagrams), datagrams);
}

#ifndef _WIN32
int ArrivalLog::receiveBatchWaiting(SocketHandle socket, std::span<ReceivedDatagram> datagrams) {
    return logged(SocketApi::receiveBatchWaiting(socket, datagrams), datagrams);
}
#endif

// The socket error is saved before the locking and copying and set back afterwards, so the caller
// sees the receive's own error.
int ArrivalLog::logged(int count, std::span<const ReceivedDatagram> datagrams) {
    const int error = lastSocketError();
    {
        const std::lock_guard lock(m_mutex);
        for (const ReceivedDatagram& datagram :
             datagrams.first(static_cast<std::size_t>(count > 0 ? count : 0))) {
            // Each datagram is cut to the smaller of its reported length and its buffer size, so a
            // reported 70000 into a 65536-byte buffer logs 65536 bytes.
            const auto bytes =
                datagram.buffer.first(std::min(datagram.length, datagram.buffer.size()));
            m_arrivals.push_back(
                {std::string(bytes.begin(), bytes.end()), datagram.interfaceIndex});
        }
    }
    setLastSocketError(error);
    return count;
}

void awaitReadable(SocketApi& sockets, SocketHandle socket) {
    WaitEntry readable{socket, POLLIN, 0};
    // Calls the base SocketApi::wait by name, bypassing a wrapper's override, with timeout -1, and
    // retries only on a negative return.
    while (sockets.SocketApi::wait(std::span(&readable, 1), -1) < 0) {
    }
}

std::vector<ArrivalLog::Arrival> ArrivalLog::arrivals() const {
    const std::lock_guard lock(m_mutex);
    return m_arrivals;
}

bool EndpointHarness::search() {
    try {
        searchEveryNetwork(*m_endpoint);
    } catch (const EIdCouldNotBindSocket&) {
        return false;
    }
    return true;
}

bool EndpointHarness::waitForEvents(std::size_t count, std::chrono::milliseconds ceiling) {
    // The count is of the whole log, not of events since the last call, so waiting for a second
    // event passes 2.
    return m_loop.runUntil([&] { return m_events.size() >= count; }, ceiling);
}

std::vector<std::vector<std::uint8_t>> sendDatagramsOfSizes(const TestSocket& device,
                                                            const std::string& to,
                                                            std::span<const std::size_t> sizes) {
    std::vector<std::vector<std::uint8_t>> sent;
    for (const std::size_t size : sizes) {
        std::vector<std::uint8_t> datagram(size);
        for (std::size_t i = 0; i < size; ++i)
            datagram[i] = static_cast<std::uint8_t>(i * 7 + size);
        device.sendTo(to, discoveryPort, datagram);
        sent.push_back(std::move(datagram));
    }
    return sent;
}

#ifndef _WIN32
namespace {

std::size_t entriesIn(const char* directory) {
    std::size_t count = 0;
    // directory_iterator skips . and .. and throws filesystem_error when the directory cannot be
    // opened.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(directory))
        ++count;
    return count;
}

} // namespace

std::size_t threadCount() {
    return entriesIn("/proc/self/task");
}

std::size_t descriptorCount() {
    return entriesIn("/proc/self/fd");
}
#endif

} // namespace netlocus::test
