#include "discovery/sockets/addresseddatagrams.h"
#include "discovery/sockets/datagrammessage_posix.h"

namespace netlocus {

ssize_t AddressedDatagrams::sendFrom(SocketHandle socket, std::span<const std::uint8_t> datagram,
                                     const sockaddr_storage& to, const sockaddr_storage* source) {
    iovec payload = outgoingPayload(datagram);
    sockaddr_storage destination = to;
    msghdr message = datagramMessage(
        payload, &destination,
        to.ss_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in), nullptr);
    // The source travels as packet information: the socket stays bound to the any-address,
    // where broadcasts arrive, and still answers from the address it stands for.
    PacketInfoRoom control;
    if (source != nullptr && source->ss_family == AF_INET6)
        setPacketInfo(message, control, reinterpret_cast<const sockaddr_in6*>(source)->sin6_addr,
                      0);
    else if (source != nullptr)
        setPacketInfo(message, control, reinterpret_cast<const sockaddr_in*>(source)->sin_addr, 0);
    return ::sendmsg(socket, &message, MSG_NOSIGNAL);
}

int AddressedDatagrams::receiveWithDestination(SocketHandle socket, ReceivedDatagram& datagram,
                                               sockaddr_storage& destination) {
    iovec payload{datagram.buffer.data(), datagram.buffer.size()};
    PacketInfoRoom control;
    msghdr message = datagramMessage(payload, &datagram.sender, sizeof datagram.sender, &control);
    // MSG_TRUNC makes the length the datagram's real one, even when it did not fit.
    const ssize_t length = ::recvmsg(socket, &message, MSG_TRUNC);
    if (length < 0)
        return -1;
    datagram.length = static_cast<std::size_t>(length);
    datagram.truncated = datagram.length > datagram.buffer.size();
    const PacketInfo info = packetInfoOf(message);
    datagram.interfaceIndex = info.interfaceIndex;
    destination = info.destination;
    return 0;
}

} // namespace netlocus
