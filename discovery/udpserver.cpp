#include "udpserver.h"

#include "handover.h"
#include "listenerthread.h"
#include "socketapi.h"
#include "systemerror.h"

#include <arpa/inet.h>
#include <cerrno>

namespace netlocus {

namespace {

// What each socket asks for as its receive buffer. The kernel grants at most net.core.rmem_max
// (and doubles it for its own bookkeeping); the default would hold only some 250 small datagrams,
// while a burst of replies from a large installation must wait there while the UI thread handles
// them one at a time.
constexpr int receiveBufferRequest = 16 * 1024 * 1024;

// A socket's family follows from its local address. Its IPVersion will not do: the receiving
// thread rewrites that to the sender's before every hand-over.
int familyOf(const TIdSocketHandle& binding) {
    return binding.IP.find(':') == std::string::npos ? AF_INET : AF_INET6;
}

std::string socketName(const TIdSocketHandle& binding) {
    return familyOf(binding) == AF_INET ? binding.IP + ":" + std::to_string(binding.Port)
                                        : "[" + binding.IP + "]:" + std::to_string(binding.Port);
}

// The platform's default text encoding: 7-bit ASCII, "?" for every character above U+007F (a
// surrogate pair is one character).
std::vector<std::uint8_t> asciiBytes(std::u16string_view text) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (unit <= 0x7F) {
            bytes.push_back(static_cast<std::uint8_t>(unit));
            continue;
        }
        bytes.push_back('?');
        const bool pair = unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() &&
                          text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
        if (pair)
            ++i;
    }
    return bytes;
}

[[noreturn]] void throwSocketError(int error, std::string_view action) {
    throw EIdSocketError(error, describeFailure(action, error));
}

} // namespace

EIdSocketError::EIdSocketError(int error, const std::string& what)
    : std::runtime_error(what)
    , m_error(error) {}

TIdUDPServer::TIdUDPServer(HandOver& handOver, SocketApi& sockets)
    : m_handOver(handOver)
    , m_sockets(sockets) {}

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
    const auto list = [this](TIdIPVersion version, const char* anyAddress) {
        auto binding = std::make_unique<TIdSocketHandle>();
        binding->IPVersion = version;
        binding->IP = anyAddress;
        binding->Port = DefaultPort;
        m_bindings.push_back(std::move(binding));
    };
    list(TIdIPVersion::Id_IPv4, "0.0.0.0");
    // The system offers IPv6 when it can make an IPv6 socket. Any failure other than a missing
    // family is left for the open itself to report.
    const int probe = m_sockets.create(AF_INET6);
    const bool offered = probe >= 0 || errno != EAFNOSUPPORT;
    if (probe >= 0)
        m_sockets.close(probe);
    if (offered)
        list(TIdIPVersion::Id_IPv6, "::");
}

void TIdUDPServer::open() {
    listSockets();
    try {
        for (const auto& binding : m_bindings) {
            const int family = familyOf(*binding);
            const int socket = m_sockets.create(family);
            if (socket < 0)
                throwSocketError(errno, "cannot create a UDP socket for " + socketName(*binding));
            binding->Handle = socket;
            if (m_sockets.setOption(socket, SOL_SOCKET, SO_REUSEADDR, 0) != 0)
                throwSocketError(errno,
                                 "cannot switch address reuse off on " + socketName(*binding));
            if (family == AF_INET6 &&
                m_sockets.setOption(socket, IPPROTO_IPV6, IPV6_V6ONLY, 1) != 0)
                throwSocketError(errno, "cannot restrict " + socketName(*binding) + " to IPv6");
            // The system grants what it can; a smaller buffer changes nothing but how many replies
            // of a burst can wait.
            m_sockets.setOption(socket, SOL_SOCKET, SO_RCVBUF, receiveBufferRequest);

            int bound = -1;
            if (family == AF_INET) {
                sockaddr_in address{};
                address.sin_family = AF_INET;
                address.sin_port = htons(binding->Port);
                address.sin_addr.s_addr = htonl(INADDR_ANY);
                bound = m_sockets.bind(socket, reinterpret_cast<const sockaddr*>(&address),
                                       sizeof address);
            } else {
                sockaddr_in6 address{};
                address.sin6_family = AF_INET6;
                address.sin6_port = htons(binding->Port);
                address.sin6_addr = in6addr_any;
                bound = m_sockets.bind(socket, reinterpret_cast<const sockaddr*>(&address),
                                       sizeof address);
            }
            if (bound != 0) {
                const int error = errno;
                throw EIdCouldNotBindSocket(
                    error, describeFailure("cannot bind " + socketName(*binding), error));
            }
        }
    } catch (...) {
        closeSockets();
        throw;
    }
    m_sendingSocket = m_bindings.front().get();

    // A thread that cannot start is left out; its socket stays bound until the endpoint closes.
    for (const auto& binding : m_bindings) {
        auto thread =
            std::make_unique<TIdListenerThread>(*this, *binding, m_handOver, m_sockets, BufferSize);
        if (thread->Start())
            m_threads.push_back(std::move(thread));
    }

    // A failure here leaves the endpoint open: its sockets are bound and its threads receive.
    for (const auto& binding : m_bindings) {
        if (m_sockets.setOption(binding->Handle, SOL_SOCKET, SO_BROADCAST, BroadcastEnabled) != 0)
            throwSocketError(errno, "cannot set broadcast permission on " + socketName(*binding));
        binding->BroadcastEnabled = BroadcastEnabled;
    }
}

void TIdUDPServer::close() {
    for (const auto& thread : m_threads) {
        thread->Stop();
        // The thread may be waiting in a hand-over right now: keep serving it until it has left.
        m_handOver.serviceUntil([&thread] { return thread->Finished(); });
        thread->Join();
        TIdSocketHandle& binding = thread->Binding();
        m_sockets.close(binding.Handle);
        binding.Handle = -1;
    }
    m_threads.clear();
    closeSockets();
    m_sendingSocket = nullptr;
}

void TIdUDPServer::closeSockets() {
    for (const auto& binding : m_bindings) {
        if (binding->Handle >= 0) {
            m_sockets.close(binding->Handle);
            binding->Handle = -1;
        }
        binding->BroadcastEnabled = false;
    }
}

void TIdUDPServer::Broadcast(std::u16string_view text, std::uint16_t port,
                             std::string_view address) {
    if (m_sendingSocket == nullptr)
        throw EIdSocketError(ENOTCONN, "cannot send: the discovery endpoint is not open");
    const std::vector<std::uint8_t> datagram = asciiBytes(text);

    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    const std::string host = address.empty() ? "255.255.255.255" : std::string(address);
    if (::inet_pton(AF_INET, host.c_str(), &to.sin_addr) != 1)
        throw EIdSocketError(EINVAL, "cannot send to " + host + ": not an IPv4 address");
    const std::string destination = host + ":" + std::to_string(port);

    const int socket = m_sendingSocket->Handle;
    if (m_sockets.setOption(socket, SOL_SOCKET, SO_BROADCAST, 1) != 0)
        throwSocketError(errno, "cannot set broadcast permission for sending to " + destination);
    const auto restoreBroadcast = [&] {
        return m_sockets.setOption(socket, SOL_SOCKET, SO_BROADCAST,
                                   m_sendingSocket->BroadcastEnabled) == 0;
    };
    try {
        const ssize_t sent = m_sockets.sendTo(socket, datagram, to, 0);
        if (sent < 0) {
            const int error = errno;
            if (error == ENETUNREACH && to.sin_addr.s_addr == htonl(INADDR_BROADCAST))
                sendBroadcastByInterfaces(datagram, to, error);
            else
                throwSocketError(error, "cannot send to " + destination);
        } else if (static_cast<std::size_t>(sent) != datagram.size()) {
            throw EIdSocketError(EMSGSIZE, "cannot send to " + destination + ": only " +
                                               std::to_string(sent) + " of " +
                                               std::to_string(datagram.size()) + " bytes sent");
        }
    } catch (...) {
        restoreBroadcast();
        throw;
    }
    if (!restoreBroadcast())
        throwSocketError(errno,
                         "cannot restore broadcast permission after sending to " + destination);
}

// Linux routes even the limited broadcast address by its routing table, so on a LAN without a
// default gateway the plain send finds no route. The datagram then leaves the same socket (source
// port 2198) through each IPv4 interface that can broadcast.
void TIdUDPServer::sendBroadcastByInterfaces(std::span<const std::uint8_t> datagram,
                                             const sockaddr_in& to, int routeError) {
    std::vector<unsigned> interfaces;
    if (m_sockets.broadcastInterfaces(interfaces) != 0)
        interfaces.clear();
    bool sentOnce = false;
    for (const unsigned index : interfaces) {
        const ssize_t sent = m_sockets.sendTo(m_sendingSocket->Handle, datagram, to, index);
        sentOnce = sentOnce || (sent >= 0 && static_cast<std::size_t>(sent) == datagram.size());
    }
    if (!sentOnce)
        throwSocketError(routeError,
                         "cannot send to 255.255.255.255:" + std::to_string(ntohs(to.sin_port)));
}

void TIdUDPServer::DoUDPRead(TIdListenerThread* AThread, std::span<const std::uint8_t> AData,
                             TIdSocketHandle& ABinding) {
    ++m_delivered.reads;
    if (OnUDPRead)
        OnUDPRead(AThread, AData, ABinding);
}

void TIdUDPServer::DoUDPException(TIdListenerThread* AThread, TIdSocketHandle& ABinding,
                                  const std::string& AMessage, const std::string& AExceptionClass) {
    ++m_delivered.errors[AExceptionClass];
    if (OnUDPException)
        OnUDPException(AThread, ABinding, AMessage, AExceptionClass);
}

} // namespace netlocus
