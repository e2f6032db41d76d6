#include "udpsocket.h"

#include "socketapi.h"

#include <cstring>
#include <system_error>

#ifdef _WIN32
#include "winsockmessage.h"
#endif

namespace netlocus::devsim {

namespace {

[[noreturn]] void fail(const std::string& what) {
    throw std::system_error(lastSocketError(), socketErrorCategory(), what);
}

} // namespace

// The discovery core's socket layer makes and closes the socket, so that it is made as the
// program's are: not inherited by child processes, and on Windows not failed by an ICMP
// port-unreachable.
std::optional<UdpSocket> UdpSocket::tryCreate(int family) {
    const SocketHandle descriptor = systemSocketApi().create(family);
    if (descriptor == invalidSocket) {
        if (lastSocketError() == socketerror::familyNotSupported)
            return std::nullopt;
        fail("cannot create a UDP socket");
    }
    return UdpSocket(family, descriptor);
}

UdpSocket::UdpSocket(int family)
    : m_family(family)
    , m_descriptor(systemSocketApi().create(family)) {
    if (m_descriptor == invalidSocket)
        fail("cannot create a UDP socket");
}

UdpSocket::UdpSocket(int family, SocketHandle descriptor)
    : m_family(family)
    , m_descriptor(descriptor) {}

UdpSocket::UdpSocket(UdpSocket&& other) noexcept
    : m_family(other.m_family)
    , m_descriptor(other.m_descriptor) {
    other.m_descriptor = invalidSocket;
}

UdpSocket::~UdpSocket() {
    if (m_descriptor != invalidSocket)
        systemSocketApi().close(m_descriptor);
}

void UdpSocket::bind(const NetAddress& address) {
    if (m_family == AF_INET6)
        setOption(IPPROTO_IPV6, IPV6_V6ONLY, 1, "cannot restrict a socket to IPv6");
    if (::bind(m_descriptor, address.get(), address.length()) != 0)
        fail("cannot bind " + address.text());
}

void UdpSocket::setOption(int level, int name, int value, const char* what) {
    if (systemSocketApi().setOption(m_descriptor, level, name, value) != 0)
        fail(what);
}

void UdpSocket::enableDestinationReport() {
    if (m_family == AF_INET6)
        setOption(IPPROTO_IPV6, ipv6ArrivalInterfaceOption, 1,
                  "cannot ask for destination addresses");
    else
        setOption(IPPROTO_IP, IP_PKTINFO, 1, "cannot ask for destination addresses");
}

#ifdef _WIN32

namespace {

// The destination address that a datagram's packet information names.
std::optional<NetAddress> destinationOf(WSAMSG& message) {
    for (WSACMSGHDR* header = WSA_CMSG_FIRSTHDR(&message); header != nullptr;
         header = WSA_CMSG_NXTHDR(&message, header)) {
        NetAddress to;
        if (header->cmsg_level == IPPROTO_IP && header->cmsg_type == IP_PKTINFO) {
            IN_PKTINFO info;
            std::memcpy(&info, WSA_CMSG_DATA(header), sizeof info);
            auto* v4 = reinterpret_cast<sockaddr_in*>(&to.storage);
            v4->sin_family = AF_INET;
            v4->sin_addr = info.ipi_addr;
            return to;
        }
        if (header->cmsg_level == IPPROTO_IPV6 && header->cmsg_type == IPV6_PKTINFO) {
            IN6_PKTINFO info;
            std::memcpy(&info, WSA_CMSG_DATA(header), sizeof info);
            auto* v6 = reinterpret_cast<sockaddr_in6*>(&to.storage);
            v6->sin6_family = AF_INET6;
            v6->sin6_addr = info.ipi6_addr;
            return to;
        }
    }
    return std::nullopt;
}

} // namespace

long UdpSocket::sendFrom(std::span<const std::uint8_t> datagram, const NetAddress& to,
                         const NetAddress* source) const {
    WSABUF payload{static_cast<ULONG>(datagram.size()),
                   const_cast<char*>(reinterpret_cast<const char*>(datagram.data()))};
    NetAddress destination = to;
    WSAMSG message{};
    message.name = destination.get();
    message.namelen = destination.length();
    message.lpBuffers = &payload;
    message.dwBufferCount = 1;

    // The source address travels as packet information, as on POSIX.
    alignas(WSACMSGHDR) char control[WSA_CMSG_SPACE(sizeof(IN6_PKTINFO))] = {};
    if (source != nullptr) {
        auto* header = reinterpret_cast<WSACMSGHDR*>(control);
        if (m_family == AF_INET6) {
            IN6_PKTINFO info{};
            info.ipi6_addr = reinterpret_cast<const sockaddr_in6*>(&source->storage)->sin6_addr;
            header->cmsg_level = IPPROTO_IPV6;
            header->cmsg_type = IPV6_PKTINFO;
            header->cmsg_len = WSA_CMSG_LEN(sizeof info);
            std::memcpy(WSA_CMSG_DATA(header), &info, sizeof info);
            message.Control = {static_cast<ULONG>(WSA_CMSG_SPACE(sizeof info)), control};
        } else {
            IN_PKTINFO info{};
            info.ipi_addr = reinterpret_cast<const sockaddr_in*>(&source->storage)->sin_addr;
            header->cmsg_level = IPPROTO_IP;
            header->cmsg_type = IP_PKTINFO;
            header->cmsg_len = WSA_CMSG_LEN(sizeof info);
            std::memcpy(WSA_CMSG_DATA(header), &info, sizeof info);
            message.Control = {static_cast<ULONG>(WSA_CMSG_SPACE(sizeof info)), control};
        }
    }
    DWORD sent = 0;
    if (::WSASendMsg(m_descriptor, &message, 0, &sent, nullptr, nullptr) != 0)
        return -1;
    return static_cast<long>(sent);
}

UdpSocket::Received UdpSocket::receive(std::span<std::uint8_t> buffer) const {
    const LPFN_WSARECVMSG receiveMessage = receiveMessageFunction(m_descriptor);
    if (receiveMessage == nullptr)
        fail("cannot receive");

    Received received;
    WSABUF payload{static_cast<ULONG>(buffer.size()), reinterpret_cast<char*>(buffer.data())};
    alignas(WSACMSGHDR) char
        control[WSA_CMSG_SPACE(sizeof(IN6_PKTINFO)) + WSA_CMSG_SPACE(sizeof(IN_PKTINFO))] = {};
    WSAMSG message{};
    message.name = received.from.get();
    message.namelen = sizeof received.from.storage;
    message.lpBuffers = &payload;
    message.dwBufferCount = 1;
    message.Control = {sizeof control, control};
    DWORD length = 0;
    if (receiveMessage(m_descriptor, &message, &length, nullptr, nullptr) != 0) {
        if (lastSocketError() != WSAEMSGSIZE)
            fail("cannot receive");
        length = static_cast<DWORD>(buffer.size());
    }
    received.length = length;
    received.to = destinationOf(message);
    return received;
}

#else

long UdpSocket::sendFrom(std::span<const std::uint8_t> datagram, const NetAddress& to,
                         const NetAddress* source) const {
    iovec payload{const_cast<std::uint8_t*>(datagram.data()), datagram.size()};
    NetAddress destination = to;
    msghdr message{};
    message.msg_name = destination.get();
    message.msg_namelen = destination.length();
    message.msg_iov = &payload;
    message.msg_iovlen = 1;

    // The source address travels as packet information: the socket stays bound to the
    // any-address, where broadcasts arrive, and still answers from the address it simulates.
    alignas(cmsghdr) unsigned char control[CMSG_SPACE(sizeof(in6_pktinfo))] = {};
    if (source != nullptr) {
        message.msg_control = control;
        cmsghdr* header = reinterpret_cast<cmsghdr*>(control);
        if (m_family == AF_INET6) {
            in6_pktinfo info{};
            info.ipi6_addr = reinterpret_cast<const sockaddr_in6*>(&source->storage)->sin6_addr;
            header->cmsg_level = IPPROTO_IPV6;
            header->cmsg_type = IPV6_PKTINFO;
            header->cmsg_len = CMSG_LEN(sizeof info);
            std::memcpy(CMSG_DATA(header), &info, sizeof info);
            message.msg_controllen = CMSG_SPACE(sizeof info);
        } else {
            in_pktinfo info{};
            info.ipi_spec_dst = reinterpret_cast<const sockaddr_in*>(&source->storage)->sin_addr;
            header->cmsg_level = IPPROTO_IP;
            header->cmsg_type = IP_PKTINFO;
            header->cmsg_len = CMSG_LEN(sizeof info);
            std::memcpy(CMSG_DATA(header), &info, sizeof info);
            message.msg_controllen = CMSG_SPACE(sizeof info);
        }
    }
    return ::sendmsg(m_descriptor, &message, MSG_NOSIGNAL);
}

UdpSocket::Received UdpSocket::receive(std::span<std::uint8_t> buffer) const {
    Received received;
    iovec payload{buffer.data(), buffer.size()};
    alignas(cmsghdr) unsigned char
        control[CMSG_SPACE(sizeof(in6_pktinfo)) + CMSG_SPACE(sizeof(in_pktinfo))] = {};
    msghdr message{};
    message.msg_name = received.from.get();
    message.msg_namelen = sizeof received.from.storage;
    message.msg_iov = &payload;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t length = ::recvmsg(m_descriptor, &message, MSG_TRUNC);
    if (length < 0)
        fail("cannot receive");
    received.length = static_cast<std::size_t>(length);

    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr;
         header = CMSG_NXTHDR(&message, header)) {
        NetAddress to;
        if (header->cmsg_level == IPPROTO_IP && header->cmsg_type == IP_PKTINFO) {
            in_pktinfo info;
            std::memcpy(&info, CMSG_DATA(header), sizeof info);
            auto* v4 = reinterpret_cast<sockaddr_in*>(&to.storage);
            v4->sin_family = AF_INET;
            v4->sin_addr = info.ipi_addr;
            received.to = to;
        } else if (header->cmsg_level == IPPROTO_IPV6 && header->cmsg_type == IPV6_PKTINFO) {
            in6_pktinfo info;
            std::memcpy(&info, CMSG_DATA(header), sizeof info);
            auto* v6 = reinterpret_cast<sockaddr_in6*>(&to.storage);
            v6->sin6_family = AF_INET6;
            v6->sin6_addr = info.ipi6_addr;
            received.to = to;
        }
    }
    return received;
}

#endif

} // namespace netlocus::devsim
