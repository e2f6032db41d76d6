// The WSARecvMsg() and WSASendMsg() message of one datagram with room for one packet-information
// control message, which the socket calls and the addressed datagrams share on Windows: how it is
// set up, how packet information goes in and is read out, and the one receive that fills a
// ReceivedDatagram. WSARecvMsg itself Winsock offers only as a pointer that the socket's provider
// hands out.
#pragma once

#include "discovery/sockets/packetinfo.h"
#include "discovery/sockets/receiveddatagram.h"
#include "discovery/sockets/socketplatform.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <mswsock.h>
#include <span>

namespace netlocus {

// Null, with lastSocketError() set, when the provider of `socket` has none.
LPFN_WSARECVMSG receiveMessageFunction(SocketHandle socket);

// Room for one packet-information control message of either family.
struct alignas(WSACMSGHDR) PacketInfoRoom {
    std::array<char, WSA_CMSG_SPACE(std::max(sizeof(IN_PKTINFO), sizeof(IN6_PKTINFO)))> bytes{};
};

// A message of the one buffer `payload`, to `address` when sent, the sender's room when received;
// with `control` as room for packet information, or none when it is null.
WSAMSG datagramMessage(WSABUF& payload, void* address, int addressLength, PacketInfoRoom* control);

// Makes the packet information that sends from `source` the one control message of `message`, in
// `control`.
void setPacketInfo(WSAMSG& message, PacketInfoRoom& control, const in_addr& source);
void setPacketInfo(WSAMSG& message, PacketInfoRoom& control, const in6_addr& source);

// What the packet information of a received `message` says; nothing where it has none.
PacketInfo packetInfoOf(WSAMSG& message);

enum class ReceiveOutcome { Read, Truncated, Failed };

// Reads one datagram into `datagram`, waiting for it, and the address it was sent to into
// `destination`. Winsock keeps only what fitted of a longer one and does not tell its length.
ReceiveOutcome receiveOne(LPFN_WSARECVMSG receiveMessage, SocketHandle socket,
                          ReceivedDatagram& datagram, sockaddr_storage& destination);

} // namespace netlocus
