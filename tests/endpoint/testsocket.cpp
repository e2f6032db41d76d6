/*
 * Creates UDP sockets bound to a numeric IPv4 or IPv6 address, either in the calling thread's
 * network namespace or inside a callback passed to inNamespace. It also sends datagrams and waits
 * a bounded time for the next one. socketAddress turns the text address into a socket address,
 * which both open and sendTo use. open creates the socket, asks for packet info and binds. receive
 * polls, then uses recvmsg, formats the sender as text and reads the destination address from the
 * packet-info control messages. Every failure is thrown as std::system_error carrying errno.
 */
#include "testsocket.h"

#include "testnetwork.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <system_error>
#include <unistd.h>

namespace netlocus::test {

namespace {

// The errno at the moment of the throw is the error code, so callers whose failure came from no
// system call set errno first, as at EINVAL and EMSGSIZE.
[[noreturn]] void fail(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

struct SocketAddress {
    sockaddr_storage storage{};
    socklen_t length = 0;
};

SocketAddress socketAddress(const std::string& address, std::uint16_t port) {
    SocketAddress result;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&result.storage);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&result.storage);
    if (::inet_pton(AF_INET, address.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        result.length = sizeof *v4;
    } else if (::inet_pton(AF_INET6, address.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        result.length = sizeof *v6;
    } else {
        errno = EINVAL;
        fail("not a numeric address: " + address);
    }
    return result;
}

// INET6_ADDRSTRLEN is large enough for both IPv4 and IPv6 text forms.
std::string addressText(int family, const void* address) {
    char text[INET6_ADDRSTRLEN] = {};
    ::inet_ntop(family, address, text, sizeof text);
    return text;
}

} // namespace

TestSocket TestSocket::inDeviceNamespace(const std::string& address, std::uint16_t port) {
    return inNamespaceNamed(deviceNamespace(), address, port);
}

TestSocket TestSocket::inNamespaceNamed(const std::string& networkNamespace,
                                        const std::string& address, std::uint16_t port) {
    TestSocket socket;
    // The socket is created inside the callback, so it belongs to the named namespace, and it
    // keeps that namespace after inNamespace returns.
    inNamespace(networkNamespace, [&] { socket.open(address, port); });
    return socket;
}

TestSocket::TestSocket(const std::string& address, std::uint16_t port) {
    open(address, port);
}

// Setting the source to -1 keeps its destructor from closing the descriptor that this object now
// owns. Move assignment is deleted, so this is the only transfer.
TestSocket::TestSocket(TestSocket&& other) noexcept
    : m_family(other.m_family)
    , m_socket(other.m_socket) {
    other.m_socket = -1;
}

TestSocket::~TestSocket() {
    if (m_socket >= 0)
        ::close(m_socket);
}

void TestSocket::open(const std::string& address, std::uint16_t port) {
    const SocketAddress local = socketAddress(address, port);
    m_family = local.storage.ss_family;
    // SOCK_CLOEXEC keeps the descriptor out of any program the test process executes.
    m_socket = ::socket(m_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (m_socket < 0)
        fail("cannot create a socket");
    const int one = 1;
    // V6ONLY stops an IPv6 socket from also taking IPv4-mapped traffic. The pktinfo options make
    // the kernel attach each datagram's destination address, which receive reads. Their return
    // values are not checked.
    if (m_family == AF_INET6) {
        ::setsockopt(m_socket, IPPROTO_IPV6, IPV6_V6ONLY, &one, sizeof one);
        ::setsockopt(m_socket, IPPROTO_IPV6, IPV6_RECVPKTINFO, &one, sizeof one);
    } else {
        ::setsockopt(m_socket, IPPROTO_IP, IP_PKTINFO, &one, sizeof one);
    }
    if (::bind(m_socket, reinterpret_cast<const sockaddr*>(&local.storage), local.length) != 0)
        fail("cannot bind " + address + " port " + std::to_string(port));
}

void TestSocket::sendTo(const std::string& address, std::uint16_t port,
                        std::span<const std::uint8_t> datagram) const {
    const SocketAddress to = socketAddress(address, port);
    const ssize_t sent = ::sendto(m_socket, datagram.data(), datagram.size(), 0,
                                  reinterpret_cast<const sockaddr*>(&to.storage), to.length);
    if (sent < 0)
        fail("cannot send to " + address);
    // A partial send is reported as EMSGSIZE, because sendto set no errno for it.
    if (static_cast<std::size_t>(sent) != datagram.size()) {
        errno = EMSGSIZE;
        fail("short send to " + address);
    }
}

// The text's bytes are sent as they are, with no terminator added.
void TestSocket::sendTo(const std::string& address, std::uint16_t port,
                        std::string_view text) const {
    sendTo(address, port,
           std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// A timeout (0) and a poll error (negative) both give nullopt. Only a readable socket goes on to
// recvmsg, so recvmsg does not block here.
std::optional<TestSocket::Datagram> TestSocket::receive(std::chrono::milliseconds limit) const {
    pollfd wait{m_socket, POLLIN, 0};
    if (::poll(&wait, 1, static_cast<int>(limit.count())) <= 0)
        return std::nullopt;
    Datagram datagram;
    // The buffer holds any ordinary UDP payload and is then shrunk to the received length.
    datagram.data.resize(65536);
    sockaddr_storage sender{};
    iovec payload{datagram.data.data(), datagram.data.size()};
    // The buffer is aligned for cmsghdr so the CMSG macros can walk it, and it is large enough for
    // one pktinfo message.
    alignas(cmsghdr) unsigned char control[256] = {};
    msghdr message{};
    message.msg_name = &sender;
    message.msg_namelen = sizeof sender;
    message.msg_iov = &payload;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t length = ::recvmsg(m_socket, &message, 0);
    if (length < 0)
        fail("cannot receive");
    datagram.data.resize(static_cast<std::size_t>(length));

    if (sender.ss_family == AF_INET6) {
        const auto* from = reinterpret_cast<const sockaddr_in6*>(&sender);
        datagram.sender = "[" + addressText(AF_INET6, &from->sin6_addr) +
                          "]:" + std::to_string(ntohs(from->sin6_port));
    } else {
        const auto* from = reinterpret_cast<const sockaddr_in*>(&sender);
        datagram.sender =
            addressText(AF_INET, &from->sin_addr) + ":" + std::to_string(ntohs(from->sin_port));
    }
    // destination stays empty when no pktinfo message arrives. memcpy copies the payload out so it
    // is never read through a possibly unaligned pointer.
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr;
         header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level == IPPROTO_IP && header->cmsg_type == IP_PKTINFO) {
            in_pktinfo info;
            std::memcpy(&info, CMSG_DATA(header), sizeof info);
            datagram.destination = addressText(AF_INET, &info.ipi_addr);
        } else if (header->cmsg_level == IPPROTO_IPV6 && header->cmsg_type == IPV6_PKTINFO) {
            in6_pktinfo info;
            std::memcpy(&info, CMSG_DATA(header), sizeof info);
            datagram.destination = addressText(AF_INET6, &info.ipi6_addr);
        }
    }
    return datagram;
}

} // namespace netlocus::test
