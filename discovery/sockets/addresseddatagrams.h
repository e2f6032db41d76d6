// Datagrams whose own-side address is chosen or told, for a socket that stands for several hosts,
// as the device simulator's does: sent from a chosen address of this host, received with the
// address they were sent to (IP_PKTINFO, IPV6_PKTINFO). The endpoint uses neither; its calls are
// SocketCalls'.
#pragma once

#include "discovery/sockets/receiveddatagram.h"
#include "discovery/sockets/socketplatform.h"

#include <cstdint>
#include <span>

namespace netlocus {

class AddressedDatagrams {
public:
    // Sends one datagram to `to` (IPv4 or IPv6) from `source`, an address of this host, whatever
    // address the socket is bound to; from the address that the routing table picks when `source`
    // is null.
    virtual ssize_t sendFrom(SocketHandle socket, std::span<const std::uint8_t> datagram,
                             const sockaddr_storage& to, const sockaddr_storage* source);
    // Reads one datagram as SocketCalls::receiveBatch() reads each, waiting for it, and the
    // address it was sent to into `destination` (AF_UNSPEC unless the socket's IP_PKTINFO or
    // IPV6_RECVPKTINFO is switched on); 0, or -1 on failure.
    virtual int receiveWithDestination(SocketHandle socket, ReceivedDatagram& datagram,
                                       sockaddr_storage& destination);

protected:
    // Only as a part of SocketApi.
    ~AddressedDatagrams() = default;
};

} // namespace netlocus
