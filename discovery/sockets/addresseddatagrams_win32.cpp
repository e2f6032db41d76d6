/*
 * Winsock side of the addressed datagrams. Sending builds a one-buffer WSAMSG and, when a source
 * is given, attaches its packet information before WSASendMsg(). Receiving looks up WSARecvMsg and
 * hands the work to receiveOne(), which fills the datagram and its destination.
 */
#include "discovery/sockets/addresseddatagrams.h"
#include "discovery/sockets/datagrammessage_win32.h"

namespace netlocus {

ssize_t AddressedDatagrams::sendFrom(SocketHandle socket, std::span<const std::uint8_t> datagram,
                                     const sockaddr_storage& to, const sockaddr_storage* source) {
    // WSABUF wants a non-const pointer, but the payload is only read when sending.
    WSABUF payload{static_cast<ULONG>(datagram.size()),
                   const_cast<char*>(reinterpret_cast<const char*>(datagram.data()))};
    sockaddr_storage destination = to;
    // The address length follows the family of `to`; anything that is not AF_INET6 is sent as
    // IPv4.
    WSAMSG message = datagramMessage(
        payload, &destination,
        to.ss_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in), nullptr);
    // The source travels as packet information, as on POSIX.
    PacketInfoRoom control;
    if (source != nullptr && source->ss_family == AF_INET6)
        setPacketInfo(message, control, reinterpret_cast<const sockaddr_in6*>(source)->sin6_addr);
    else if (source != nullptr)
        setPacketInfo(message, control, reinterpret_cast<const sockaddr_in*>(source)->sin_addr);
    DWORD sent = 0;
    // On failure the byte count is dropped and -1 returned, with Winsock's error left for
    // lastSocketError().
    if (::WSASendMsg(socket, &message, 0, &sent, nullptr, nullptr) != 0)
        return -1;
    return static_cast<ssize_t>(sent);
}

int AddressedDatagrams::receiveWithDestination(SocketHandle socket, ReceivedDatagram& datagram,
                                               sockaddr_storage& destination) {
    const LPFN_WSARECVMSG receiveMessage = receiveMessageFunction(socket);
    if (receiveMessage == nullptr)
        return -1;
    return receiveOne(receiveMessage, socket, datagram, destination) == ReceiveOutcome::Failed ? -1
                                                                                               : 0;
}

} // namespace netlocus
