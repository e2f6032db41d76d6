// The sendmsg() and recvmsg() message of one datagram with room for one packet-information control
// message, which the socket calls and the addressed datagrams share on POSIX: how it is set up,
// how packet information goes in and how it is read out; and the batch receive that fills
// ReceivedDatagrams, which the read that waits shares with the one that does not.
#pragma once

#include "discovery/sockets/packetinfo.h"
#include "discovery/sockets/receiveddatagram.h"
#include "discovery/sockets/socketplatform.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace netlocus {

// Room for one packet-information control message of either family.
struct alignas(cmsghdr) PacketInfoRoom {
    std::array<unsigned char, CMSG_SPACE(std::max(sizeof(in_pktinfo), sizeof(in6_pktinfo)))>
        bytes{};
};

// A message of the one buffer `payload`, to `address` when sent, the sender's room when received;
// with `control` as room for packet information, or none when it is null.
msghdr datagramMessage(iovec& payload, void* address, socklen_t addressLength,
                       PacketInfoRoom* control);

// `datagram` as sendmsg() takes it, which does not write through the pointer it wants.
iovec outgoingPayload(std::span<const std::uint8_t> datagram);

// Makes the packet information that sends from `source`, out of the interface `interfaceIndex`
// (0: the one the routing table picks), the one control message of `message`, in `control`.
void setPacketInfo(msghdr& message, PacketInfoRoom& control, const in_addr& source,
                   unsigned interfaceIndex);
void setPacketInfo(msghdr& message, PacketInfoRoom& control, const in6_addr& source,
                   unsigned interfaceIndex);

// What the packet information of a received `message` says; nothing where it has none.
PacketInfo packetInfoOf(msghdr& message);

// recvmmsg() with `flags`: reads at most `datagrams.size()` and at most receiveBatchLimit datagrams
// into their buffers, each with its real length, its sender and its arrival interface, and
// returns how many, or -1.
int receiveDatagramBatch(SocketHandle socket, std::span<ReceivedDatagram> datagrams, int flags);

} // namespace netlocus
