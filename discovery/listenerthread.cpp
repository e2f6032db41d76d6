#include "listenerthread.h"

#include "handover.h"
#include "senderaddress.h"
#include "socketapi.h"
#include "systemerror.h"
#include "udpserver.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <exception>
#include <memory>
#include <poll.h>
#include <span>
#include <sys/eventfd.h>
#include <typeinfo>
#include <unistd.h>

namespace netlocus {

namespace {

// The longest single wait; a stop request also wakes the wait at once through the wake event.
constexpr int waitSliceMilliseconds = 1000;

// The name of the type of the exception being handled, as the source spells it.
std::string currentExceptionClass() {
    const std::type_info* type = abi::__cxa_current_exception_type();
    if (type == nullptr)
        return "unknown";
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(type->name(), nullptr, nullptr, &status), &std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type->name());
}

} // namespace

TIdListenerThread::TIdListenerThread(TIdUDPServer& server, TIdSocketHandle& binding,
                                     HandOver& handOver, SocketApi& sockets, std::size_t bufferSize)
    : m_server(server)
    , m_binding(binding)
    , m_handOver(handOver)
    , m_sockets(sockets)
    , m_buffer(bufferSize) {}

TIdListenerThread::~TIdListenerThread() {
    Join();
    if (m_wakeEvent >= 0)
        ::close(m_wakeEvent);
}

bool TIdListenerThread::Start() {
    m_wakeEvent = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wakeEvent < 0)
        return false;
    try {
        m_thread = m_sockets.startThread([this] { run(); });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void TIdListenerThread::Stop() {
    m_stopRequested.store(true, std::memory_order_release);
    if (m_wakeEvent >= 0) {
        const std::uint64_t one = 1;
        // Cannot fail short of a counter overflow; the wait slice still ends the wait in time.
        [[maybe_unused]] const ssize_t written = ::write(m_wakeEvent, &one, sizeof one);
    }
}

void TIdListenerThread::Join() {
    if (m_thread.joinable())
        m_thread.join();
}

void TIdListenerThread::run() {
    std::array<pollfd, 2> waitSet{};
    waitSet[0] = {m_binding.Handle, POLLIN, 0};
    waitSet[1] = {m_wakeEvent, POLLIN, 0};
    // After a datagram the socket is tried again before waiting: in a burst the next one is
    // already there, and the wait would only return at once.
    bool tryAgain = false;
    while (!m_stopRequested.load(std::memory_order_acquire)) {
        try {
            if (!tryAgain) {
                waitSet[0].revents = waitSet[1].revents = 0;
                const int ready = m_sockets.wait(waitSet, waitSliceMilliseconds);
                const int waitError = errno;
                if (m_stopRequested.load(std::memory_order_acquire))
                    break;
                if (ready < 0 && waitError != EINTR)
                    handOverFailure(describeFailure("cannot wait for datagrams", waitError),
                                    "netlocus::EIdSocketError");
                if (ready <= 0 || waitSet[0].revents == 0)
                    continue;
            }
            tryAgain = receiveOne();
        } catch (...) {
            // Only building a message can get here (out of memory); drop it and go on receiving.
            tryAgain = false;
        }
    }
    m_finished.store(true, std::memory_order_release);
    m_handOver.interruptService();
}

// Reads and hands over one datagram, or its failure; false when none was waiting.
bool TIdListenerThread::receiveOne() {
    sockaddr_storage sender{};
    const ssize_t length = m_sockets.receive(m_binding.Handle, m_buffer, sender);
    if (length < 0) {
        const int error = errno;
        if (error == EAGAIN || error == EWOULDBLOCK || error == EINTR)
            return false;
        handOverFailure(describeFailure("cannot receive a datagram", error),
                        "netlocus::EIdSocketError");
        return false;
    }
    const auto size = static_cast<std::size_t>(length);
    if (size > m_buffer.size()) {
        handOverFailure(describeFailure("cannot receive a datagram of " + std::to_string(size) +
                                            " bytes into a buffer of " +
                                            std::to_string(m_buffer.size()),
                                        EMSGSIZE),
                        "netlocus::EIdSocketError");
        return true;
    }
    recordSender(sender);
    handOverRead(size);
    return true;
}

void TIdListenerThread::recordSender(const sockaddr_storage& sender) {
    if (sender.ss_family == AF_INET6) {
        sockaddr_in6 address;
        std::memcpy(&address, &sender, sizeof address);
        m_binding.PeerIP = senderAddressText(address.sin6_addr);
        m_binding.PeerPort = ntohs(address.sin6_port);
        m_binding.IPVersion = TIdIPVersion::Id_IPv6;
    } else {
        sockaddr_in address;
        std::memcpy(&address, &sender, sizeof address);
        m_binding.PeerIP = senderAddressText(address.sin_addr);
        m_binding.PeerPort = ntohs(address.sin_port);
        m_binding.IPVersion = TIdIPVersion::Id_IPv4;
    }
}

void TIdListenerThread::handOverRead(std::size_t length) {
    try {
        m_handOver.call([this, length] {
            m_server.DoUDPRead(this, std::span<const std::uint8_t>(m_buffer.data(), length),
                               m_binding);
        });
    } catch (...) {
        handOverCurrentException();
    }
}

void TIdListenerThread::handOverCurrentException() {
    std::string message;
    try {
        throw;
    } catch (const std::exception& failure) {
        message = failure.what();
    } catch (...) {
    }
    handOverFailure(message, currentExceptionClass());
}

void TIdListenerThread::handOverFailure(const std::string& message,
                                        const std::string& exceptionClass) {
    try {
        m_handOver.call([&] { m_server.DoUDPException(this, m_binding, message, exceptionClass); });
    } catch (...) {
        // A failing error handler has nowhere left to report to; receiving goes on.
    }
}

} // namespace netlocus
