/*
 * Wraps one UDP socket of the simulator over the discovery core's socket layer: creating, binding,
 * setting options, sending from a chosen local address and receiving with the destination address.
 * Every failed call throws std::system_error built from lastSocketError() and a text naming what
 * was tried.
 */
#include "tools/devsim/udpsocket.h"

#include "discovery/sockets/socketapi.h"

#include <system_error>

namespace netlocus::devsim {

namespace {

// Reads lastSocketError(), so it must come straight after the failed call, before any other socket
// call can change the error.
[[noreturn]] void fail(const std::string& what) {
    throw std::system_error(lastSocketError(), socketErrorCategory(), what);
}

} // namespace

// Every call goes through the discovery core's socket layer, so that the socket is made as the
// program's are (not inherited by child processes, and on Windows not failed by an ICMP
// port-unreachable) and each system's packet information is written in one place.
std::optional<UdpSocket> UdpSocket::tryCreate(int family) {
    const SocketHandle descriptor = systemSocketApi().create(family);
    // Only a missing address family yields nothing; any other failure to create the socket throws.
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
    if (m_descriptor.get() == invalidSocket)
        fail("cannot create a UDP socket");
}

UdpSocket::UdpSocket(int family, SocketHandle descriptor)
    : m_family(family)
    , m_descriptor(descriptor) {}

void UdpSocket::bind(const NetAddress& address) {
    // IPV6_V6ONLY must be set before the bind, so that the IPv6 socket takes only IPv6 and an IPv4
    // socket can bind the same port beside it.
    if (m_family == AF_INET6)
        setOption(IPPROTO_IPV6, IPV6_V6ONLY, 1, "cannot restrict a socket to IPv6");
    if (systemSocketApi().bind(m_descriptor.get(), address.get(), address.length()) != 0)
        fail("cannot bind " + address.text());
}

void UdpSocket::setOption(int level, int name, int value, const char* what) {
    if (systemSocketApi().setOption(m_descriptor.get(), level, name, value) != 0)
        fail(what);
}

// Each family has its own option for reporting where a datagram was sent, and receive() reads the
// address back only after this call.
void UdpSocket::enableDestinationReport() {
    if (m_family == AF_INET6)
        setOption(IPPROTO_IPV6, ipv6ArrivalInterfaceOption, 1,
                  "cannot ask for destination addresses");
    else
        setOption(IPPROTO_IP, IP_PKTINFO, 1, "cannot ask for destination addresses");
}

long UdpSocket::sendFrom(std::span<const std::uint8_t> datagram, const NetAddress& to,
                         const NetAddress* source) const {
    // A null source leaves the choice of local address to the system.
    return static_cast<long>(systemSocketApi().sendFrom(
        m_descriptor.get(), datagram, to.storage, source != nullptr ? &source->storage : nullptr));
}

UdpSocket::Received UdpSocket::receive(std::span<std::uint8_t> buffer) const {
    ReceivedDatagram datagram;
    datagram.buffer = buffer;
    NetAddress destination;
    if (systemSocketApi().receiveWithDestination(m_descriptor.get(), datagram,
                                                 destination.storage) != 0)
        fail("cannot receive");
    Received received;
    received.length = datagram.length;
    received.from.storage = datagram.sender;
    // AF_UNSPEC means the system reported no destination, and then `to` stays empty.
    if (destination.family() != AF_UNSPEC)
        received.to = destination;
    return received;
}

} // namespace netlocus::devsim
