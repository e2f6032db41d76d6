#include "discovery/endpoint/udpserver.h"

#include "discovery/endpoint/datagrambatch.h"
#include "discovery/endpoint/handover.h"
#include "discovery/endpoint/listenerthread.h"
#include "discovery/protocol/wiretext.h"
#include "discovery/sockets/socketapi.h"
#include "discovery/text/exceptionclass.h"

#include <optional>

namespace netlocus {

namespace {

// What each socket asks for as its receive buffer. The kernel grants at most net.core.rmem_max
// (and doubles it for its own bookkeeping); the default would hold only some 250 small datagrams,
// while a burst of replies from a large installation must wait there while the UI thread handles
// them one at a time.
constexpr int receiveBufferRequest = 16 * 1024 * 1024;

std::string socketName(const TIdSocketHandle& binding) {
    return binding.Family == AF_INET ? binding.IP + ":" + std::to_string(binding.Port)
                                     : "[" + binding.IP + "]:" + std::to_string(binding.Port);
}

std::string shortSendText(const std::string& destination, ssize_t sent, std::size_t size) {
    return "cannot send to " + destination + ": only " + std::to_string(sent) + " of " +
           std::to_string(size) + " bytes sent";
}

sockaddr_in limitedBroadcast(std::uint16_t port) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_BROADCAST);
    return to;
}

[[noreturn]] void throwSocketError(int error, const std::string& action) {
    throw EIdSocketError(error, action);
}

// Names the datagram's real size where the system told it (POSIX does; Winsock only says that it
// did not fit).
std::string oversizeText(const DatagramBatch::Datagram& datagram, std::size_t bufferSize) {
    const std::string buffer = std::to_string(bufferSize);
    return datagram.length > bufferSize
               ? "cannot receive a datagram of " + std::to_string(datagram.length) +
                     " bytes into a buffer of " + buffer
               : "cannot receive a datagram larger than its buffer of " + buffer + " bytes";
}

// Writes the sender of the datagram whose read event runs next into its socket record.
void recordSender(TIdSocketHandle& binding, const SenderRecord& sender) {
    binding.PeerIP = sender.ip;
    binding.PeerPort = sender.port;
    binding.IPVersion = sender.version;
}

} // namespace

TIdUDPServer::TIdUDPServer(HandOver& handOver, SocketApi& sockets)
    : m_handOver(handOver)
    , m_sockets(sockets)
    , m_senders(sockets) {}

TIdUDPServer::~TIdUDPServer() {
    close();
}

bool TIdUDPServer::Active() const {
    return m_sendingSocket != nullptr;
}

void TIdUDPServer::SetActive(bool active) {
    if (active == Active())
        return;
    if (active)
        open();
    else
        close();
}

const std::vector<std::unique_ptr<TIdSocketHandle>>& TIdUDPServer::Bindings() const {
    return m_bindings;
}

void TIdUDPServer::listSockets() {
    if (!m_bindings.empty())
        return;
    const auto list = [this](int family, TIdIPVersion version, const char* anyAddress) {
        auto binding = std::make_unique<TIdSocketHandle>();
        binding->Family = family;
        binding->IPVersion = version;
        binding->IP = anyAddress;
        binding->Port = DefaultPort;
        m_bindings.push_back(std::move(binding));
    };
    list(AF_INET, TIdIPVersion::Id_IPv4, "0.0.0.0");
    // The system offers IPv6 when it can make an IPv6 socket. Any failure other than a missing
    // family is left for the open itself to report.
    const SocketHandle probe = m_sockets.create(AF_INET6);
    const bool offered =
        probe != invalidSocket || lastSocketError() != socketerror::familyNotSupported;
    if (probe != invalidSocket)
        m_sockets.close(probe);
    if (offered)
        list(AF_INET6, TIdIPVersion::Id_IPv6, "::");
}

// Opening, in the order that binds: every socket is bound before any thread starts, and a failed
// attempt leaves no socket open.
void TIdUDPServer::open() {
    listSockets();
    try {
        for (const auto& binding : m_bindings)
            openSocket(*binding);
    } catch (...) {
        closeSockets();
        throw;
    }
    m_sendingSocket = m_bindings.front().get();
    m_senders.refresh();
    startThreads();
    enableBroadcast();
}

void TIdUDPServer::openSocket(TIdSocketHandle& binding) {
    const int family = binding.Family;
    const std::string name = socketName(binding);
    binding.Handle = m_sockets.create(family);
    if (binding.Handle == invalidSocket)
        throwSocketError(lastSocketError(), "cannot create a UDP socket for " + name);
    const SocketHandle socket = binding.Handle;
    if (m_sockets.claimPortAlone(socket) != 0)
        throwSocketError(lastSocketError(), "cannot keep other programs off the port of " + name);
    if (family == AF_INET6 && m_sockets.setOption(socket, IPPROTO_IPV6, IPV6_V6ONLY, 1) != 0)
        throwSocketError(lastSocketError(), "cannot restrict " + name + " to IPv6");
    // Each datagram comes with the interface it arrived on.
    const bool arrivalInterfaceOn =
        family == AF_INET
            ? m_sockets.setOption(socket, IPPROTO_IP, IP_PKTINFO, 1) == 0
            : m_sockets.setOption(socket, IPPROTO_IPV6, ipv6ArrivalInterfaceOption, 1) == 0;
    if (!arrivalInterfaceOn)
        throwSocketError(lastSocketError(), "cannot ask " + name + " for the arrival interface");
    // The system grants what it can; a smaller buffer changes nothing but how many replies of a
    // burst can wait.
    m_sockets.setOption(socket, SOL_SOCKET, SO_RCVBUF, receiveBufferRequest);
    bindToAnyAddress(binding);
}

void TIdUDPServer::bindToAnyAddress(const TIdSocketHandle& binding) {
    int bound = -1;
    if (binding.Family == AF_INET) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(binding.Port);
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        bound = m_sockets.bind(binding.Handle, reinterpret_cast<const sockaddr*>(&address),
                               sizeof address);
    } else {
        sockaddr_in6 address{};
        address.sin6_family = AF_INET6;
        address.sin6_port = htons(binding.Port);
        address.sin6_addr = in6addr_any;
        bound = m_sockets.bind(binding.Handle, reinterpret_cast<const sockaddr*>(&address),
                               sizeof address);
    }
    if (bound != 0)
        throw EIdCouldNotBindSocket(lastSocketError(), "cannot bind " + socketName(binding));
}

// A thread that cannot start is left out; its socket stays bound until the endpoint closes.
void TIdUDPServer::startThreads() {
    for (const auto& binding : m_bindings) {
        auto thread =
            std::make_unique<TIdListenerThread>(*binding, m_handOver, m_sockets, m_senders,
                                                BufferSize, static_cast<DatagramRecipient&>(*this));
        if (thread->Start())
            m_threads.push_back(std::move(thread));
    }
}

// A failure here leaves the endpoint open: its sockets are bound and its threads receive.
void TIdUDPServer::enableBroadcast() {
    for (const auto& binding : m_bindings) {
        if (m_sockets.setOption(binding->Handle, SOL_SOCKET, SO_BROADCAST, BroadcastEnabled) != 0)
            throwSocketError(lastSocketError(),
                             "cannot set broadcast permission on " + socketName(*binding));
        binding->BroadcastEnabled = BroadcastEnabled;
    }
}

// Each thread in turn is stopped and joined; its socket closes with the others once no thread is
// left that could wait on it.
void TIdUDPServer::close() {
    for (const auto& thread : m_threads) {
        thread->Stop();
        // What the thread has posted, and posts until it has left, still runs, here.
        m_handOver.serviceUntil([&thread] { return thread->Finished(); });
        thread->Join();
    }
    m_threads.clear();
    closeSockets();
    m_sendingSocket = nullptr;
}

// The one place where the endpoint's sockets are closed.
void TIdUDPServer::closeSockets() {
    for (const auto& binding : m_bindings) {
        if (binding->Handle != invalidSocket) {
            m_sockets.close(binding->Handle);
            binding->Handle = invalidSocket;
        }
        binding->BroadcastEnabled = false;
    }
}

void TIdUDPServer::Broadcast(std::u16string_view text, std::uint16_t port,
                             std::string_view address) {
    if (m_sendingSocket == nullptr)
        throw EIdSocketError(socketerror::notConnected,
                             "cannot send from the closed discovery endpoint");
    const std::vector<std::uint8_t> datagram = encodeWireText(text);

    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    const std::string host = address.empty() ? "255.255.255.255" : std::string(address);
    if (::inet_pton(AF_INET, host.c_str(), &to.sin_addr) != 1)
        throw EIdSocketError(socketerror::invalidArgument,
                             "cannot send to " + host + ", which is not an IPv4 address");
    const std::string destination = host + ":" + std::to_string(port);

    withBroadcastPermission(destination, [&] {
        const ssize_t sent = m_sockets.sendTo(m_sendingSocket->Handle, datagram, to, nullptr);
        if (sent < 0)
            throwSocketError(lastSocketError(), "cannot send to " + destination);
        if (static_cast<std::size_t>(sent) != datagram.size())
            throw EIdSocketError(socketerror::messageTooLong,
                                 shortSendText(destination, sent, datagram.size()));
    });
}

// Linux sends a limited broadcast out of the one interface that its routing table picks (the
// default route's, or none at all), so a search names each interface itself.
void TIdUDPServer::BroadcastThrough(std::u16string_view text, std::uint16_t port,
                                    std::span<const NetworkInterface> interfaces) {
    if (interfaces.empty()) {
        Broadcast(text, port);
        return;
    }
    if (m_sendingSocket == nullptr)
        throw EIdSocketError(socketerror::notConnected,
                             "cannot send from the closed discovery endpoint");
    const std::vector<std::uint8_t> datagram = encodeWireText(text);
    const sockaddr_in to = limitedBroadcast(port);
    const std::string destination = "255.255.255.255:" + std::to_string(port);

    withBroadcastPermission(destination, [&] {
        // An interface may go down between the listing and the send: skip it, keep the first
        // failure for when every interface fails.
        std::optional<EIdSocketError> firstFailure;
        bool sentOnce = false;
        for (const NetworkInterface& through : interfaces) {
            const ssize_t sent = m_sockets.sendTo(m_sendingSocket->Handle, datagram, to, &through);
            const int error = lastSocketError();
            if (sent >= 0 && static_cast<std::size_t>(sent) == datagram.size())
                sentOnce = true;
            else if (!firstFailure && sent < 0)
                firstFailure.emplace(error,
                                     "cannot send to " + destination + " on " + through.name);
            else if (!firstFailure)
                firstFailure.emplace(
                    socketerror::messageTooLong,
                    shortSendText(destination + " on " + through.name, sent, datagram.size()));
        }
        if (!sentOnce)
            throw *firstFailure;
    });
}

// Broadcast permission is set before a send and put back to the endpoint's setting after it,
// also when the send fails.
void TIdUDPServer::withBroadcastPermission(const std::string& destination,
                                           const std::function<void()>& send) {
    const SocketHandle socket = m_sendingSocket->Handle;
    if (m_sockets.setOption(socket, SOL_SOCKET, SO_BROADCAST, 1) != 0)
        throwSocketError(lastSocketError(),
                         "cannot set broadcast permission for sending to " + destination);
    const auto restoreBroadcast = [&] {
        return m_sockets.setOption(socket, SOL_SOCKET, SO_BROADCAST,
                                   m_sendingSocket->BroadcastEnabled) == 0;
    };
    try {
        send();
    } catch (...) {
        restoreBroadcast();
        throw;
    }
    if (!restoreBroadcast())
        throwSocketError(lastSocketError(),
                         "cannot restore broadcast permission after sending to " + destination);
}

// Every datagram of a batch passes here, in arrival order: the sender's record, the read event;
// whatever fails on the way is the error event. Nothing escapes: the hand-over runs this where no
// exception may pass.
void TIdUDPServer::deliver(TIdListenerThread& thread, TIdSocketHandle& binding,
                           const DatagramBatch& batch) noexcept {
    for (const DatagramBatch::Datagram& datagram : batch.datagrams()) {
        try {
            if (datagram.truncated)
                throw EIdSocketError(socketerror::messageTooLong,
                                     oversizeText(datagram, batch.bufferSize()));
            recordSender(binding, datagram.sender);
            if (OnUDPRead)
                OnUDPRead(&thread, datagram.bytes, binding);
        } catch (...) {
            raiseError(thread, binding, std::current_exception());
        }
    }
}

// The exception is made here, on the UI thread, from the plain values that the thread posted.
void TIdUDPServer::failedToReceive(TIdListenerThread& thread, TIdSocketHandle& binding, int error,
                                   const std::string& context) noexcept {
    std::exception_ptr failure;
    try {
        failure = std::make_exception_ptr(EIdSocketError(error, context));
    } catch (...) {
        failure = std::current_exception();
    }
    raiseError(thread, binding, failure);
}

// The error event for `failure`.
void TIdUDPServer::raiseError(TIdListenerThread& thread, TIdSocketHandle& binding,
                              const std::exception_ptr& failure) {
    try {
        std::string message;
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& error) {
            message = error.what();
        } catch (...) {
        }
        const std::string exceptionClassName = exceptionClass(failure, ClassNameForm::Qualified);
        if (OnUDPException)
            OnUDPException(&thread, binding, message, exceptionClassName);
    } catch (...) {
        // A failing error handler has nowhere left to report to; receiving goes on.
    }
}

} // namespace netlocus
