/*
 * Winsock counterpart of the POSIX message helpers. It builds the WSAMSG of one datagram, writes
 * one packet-information control message into a PacketInfoRoom for WSASendMsg(), and reads the
 * first such message back out of a received WSAMSG. receiveOne() ties these together for a single
 * WSARecvMsg() call, made through the pointer that receiveMessageFunction() fetches from the
 * socket's provider, and sorts the result into read, truncated or failed.
 */
#include "discovery/sockets/datagrammessage_win32.h"

#include <cstring>

namespace netlocus {

namespace {

template <typename Info>
void attachControlMessage(WSAMSG& message, PacketInfoRoom& control, int level, int type,
                          const Info& info) {
    // The one header goes at the very start of the room. Control is then pointed at it, with the
    // length of exactly one message.
    auto* header = reinterpret_cast<WSACMSGHDR*>(control.bytes.data());
    header->cmsg_level = level;
    header->cmsg_type = type;
    header->cmsg_len = WSA_CMSG_LEN(sizeof info);
    std::memcpy(WSA_CMSG_DATA(header), &info, sizeof info);
    message.Control = {static_cast<ULONG>(WSA_CMSG_SPACE(sizeof info)), control.bytes.data()};
}

template <typename Info> Info controlData(WSACMSGHDR& header) {
    Info info;
    std::memcpy(&info, WSA_CMSG_DATA(&header), sizeof info);
    return info;
}

} // namespace

LPFN_WSARECVMSG receiveMessageFunction(SocketHandle socket) {
    GUID id = WSAID_WSARECVMSG;
    LPFN_WSARECVMSG function = nullptr;
    DWORD returned = 0;
    // The function is asked for by its GUID on this very socket, so the pointer returned is that
    // socket's provider's own WSARecvMsg.
    if (::WSAIoctl(socket, SIO_GET_EXTENSION_FUNCTION_POINTER, &id, sizeof id, &function,
                   sizeof function, &returned, nullptr, nullptr) != 0)
        return nullptr;
    return function;
}

WSAMSG datagramMessage(WSABUF& payload, void* address, int addressLength, PacketInfoRoom* control) {
    WSAMSG message{};
    message.name = static_cast<sockaddr*>(address);
    message.namelen = addressLength;
    message.lpBuffers = &payload;
    message.dwBufferCount = 1;
    if (control != nullptr)
        message.Control = {static_cast<ULONG>(control->bytes.size()), control->bytes.data()};
    return message;
}

void setPacketInfo(WSAMSG& message, PacketInfoRoom& control, const in_addr& source) {
    IN_PKTINFO info{};
    info.ipi_addr = source;
    attachControlMessage(message, control, IPPROTO_IP, IP_PKTINFO, info);
}

void setPacketInfo(WSAMSG& message, PacketInfoRoom& control, const in6_addr& source) {
    IN6_PKTINFO info{};
    info.ipi6_addr = source;
    attachControlMessage(message, control, IPPROTO_IPV6, IPV6_PKTINFO, info);
}

PacketInfo packetInfoOf(WSAMSG& message) {
    for (WSACMSGHDR* header = WSA_CMSG_FIRSTHDR(&message); header != nullptr;
         header = WSA_CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level == IPPROTO_IP && header->cmsg_type == IP_PKTINFO) {
            const auto info = controlData<IN_PKTINFO>(*header);
            return packetInfo(info.ipi_ifindex, info.ipi_addr);
        }
        if (header->cmsg_level == IPPROTO_IPV6 && header->cmsg_type == IPV6_PKTINFO) {
            const auto info = controlData<IN6_PKTINFO>(*header);
            return packetInfo(info.ipi6_ifindex, info.ipi6_addr);
        }
    }
    return {};
}

ReceiveOutcome receiveOne(LPFN_WSARECVMSG receiveMessage, SocketHandle socket,
                          ReceivedDatagram& datagram, sockaddr_storage& destination) {
    WSABUF payload{static_cast<ULONG>(datagram.buffer.size()),
                   reinterpret_cast<char*>(datagram.buffer.data())};
    PacketInfoRoom control;
    WSAMSG message = datagramMessage(payload, &datagram.sender, sizeof datagram.sender, &control);
    DWORD received = 0;
    const bool read = receiveMessage(socket, &message, &received, nullptr, nullptr) == 0;
    // WSAEMSGSIZE means the datagram was longer than the buffer; it is still kept, as truncated.
    // Any other error fails.
    if (!read && lastSocketError() != WSAEMSGSIZE)
        return ReceiveOutcome::Failed;
    // Winsock keeps only what fitted and does not tell the real length.
    datagram.length = read ? received : datagram.buffer.size();
    datagram.truncated = !read;
    // Packet information is read for a truncated datagram too. Where the message has none, the
    // result is index 0 and AF_UNSPEC.
    const PacketInfo info = packetInfoOf(message);
    datagram.interfaceIndex = info.interfaceIndex;
    destination = info.destination;
    return read ? ReceiveOutcome::Read : ReceiveOutcome::Truncated;
}

} // namespace netlocus
