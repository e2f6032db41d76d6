/*
 * Stands in for the window's UI thread so tests can drive the endpoint without a real event loop.
 * UiLoop sleeps on a condition variable that the HandOver's waker signals, then runs the pending
 * hand-overs on the caller's thread. EndpointHarness points the endpoint's read and exception
 * handlers at m_events, and waitForEvents serves the loop until enough entries exist. The free
 * helpers count this process's threads and descriptors from /proc and test whether a port can be
 * bound.
 */
#include "endpointharness.h"

#include "search.h"

#include <filesystem>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace netlocus::test {

UiLoop::UiLoop()
    : m_handOver([this] {
        // The waker can be called from any thread, so the flag is set under the mutex; a request
        // made before runUntil starts waiting is kept in m_wakeRequested, not lost.
        const std::lock_guard lock(m_mutex);
        m_wakeRequested = true;
        m_woken.notify_one();
    }) {}

bool UiLoop::runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        std::unique_lock lock(m_mutex);
        // Returns false only when the deadline passes with no wake request; done() is then checked
        // once more, so a condition met by the last runPending() still counts as success.
        if (!m_woken.wait_until(lock, end, [this] { return m_wakeRequested; }))
            return done();
        // Cleared before unlocking, so a wake asked for while runPending() runs sets it again and
        // the next round runs at once instead of sleeping.
        m_wakeRequested = false;
        lock.unlock();
        m_handOver.runPending();
    }
    return true;
}

EndpointHarness::EndpointHarness(SocketApi& sockets)
    : m_endpoint(std::make_unique<TIdUDPServer>(m_loop.handOver(), sockets)) {
    TIdUDPServer& endpoint = *m_endpoint;
    endpoint.BroadcastEnabled = true;
    endpoint.OnUDPRead = [this](TIdListenerThread*, std::span<const std::uint8_t> data,
                                TIdSocketHandle& binding) {
        // Runs before the event is built, so if onRead throws, this read is never logged.
        if (onRead)
            onRead(data, binding);
        EndpointEvent event;
        event.data.assign(data.begin(), data.end());
        event.peerIP = binding.PeerIP;
        event.peerPort = binding.PeerPort;
        event.ipVersion = binding.IPVersion;
        event.thread = std::this_thread::get_id();
        m_events.push_back(std::move(event));
    };
    endpoint.OnUDPException = [this](TIdListenerThread*, TIdSocketHandle&,
                                     const std::string& message,
                                     const std::string& exceptionClass) {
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

std::size_t EndpointHarness::readCount() const {
    std::size_t count = 0;
    for (const EndpointEvent& event : m_events)
        count += event.kind == EndpointEvent::Kind::Read ? 1 : 0;
    return count;
}

bool EndpointHarness::search() {
    try {
        searchEveryNetwork(*m_endpoint);
    } catch (const EIdCouldNotBindSocket&) {
        return false;
    }
    return true;
}

bool EndpointHarness::waitForEvents(std::size_t count, std::chrono::milliseconds limit) {
    // Reads and errors count alike: waitForEvents(2) returns after one read and one error.
    return m_loop.runUntil([&] { return m_events.size() >= count; }, limit);
}

namespace {

std::size_t entriesIn(const char* directory) {
    std::size_t count = 0;
    // Each entry is one thread or one descriptor; compare two counts taken the same way rather
    // than trusting an absolute number.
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

bool portIsFree(int family, std::uint16_t port) {
    const int probe = ::socket(family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    // A family that cannot make a socket reports the port as not free.
    if (probe < 0)
        return false;
    int bound = -1;
    if (family == AF_INET6) {
        // Without IPV6_V6ONLY a dual-stack bind also claims the IPv4 port, so an IPv4 socket
        // already on that port would make the IPv6 probe fail.
        const int one = 1;
        ::setsockopt(probe, IPPROTO_IPV6, IPV6_V6ONLY, &one, sizeof one);
        sockaddr_in6 address{};
        address.sin6_family = AF_INET6;
        address.sin6_port = htons(port);
        address.sin6_addr = in6addr_any;
        bound = ::bind(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    } else {
        // Zero-initialised, so sin_addr stays the any-address.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        bound = ::bind(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    }
    ::close(probe);
    // The probe is closed before returning, so the port is released; without SO_REUSEADDR any
    // existing binding on it makes bind fail.
    return bound == 0;
}

} // namespace netlocus::test
