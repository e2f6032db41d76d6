/*
 * Builds and reads the msghdr of one datagram for sendmsg() and recvmsg(). datagramMessage() sets
 * up the single buffer, the address and the optional control room. setPacketInfo() then writes one
 * IP_PKTINFO or IPV6_PKTINFO message into a PacketInfoRoom for sending. packetInfoOf() scans a
 * received message's control data for the first such message and turns it into a PacketInfo.
 */
#include "discovery/sockets/datagrammessage_posix.h"

#include <cstring>

namespace netlocus {

namespace {

template <typename Info>
void attachControlMessage(msghdr& message, PacketInfoRoom& control, int level, int type,
                          const Info& info) {
    // The whole room is offered first, because CMSG_FIRSTHDR() finds no header when msg_controllen
    // is smaller than one. Afterwards the length shrinks to exactly one message, replacing any
    // control data the message had.
    message.msg_control = control.bytes.data();
    message.msg_controllen = control.bytes.size();
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = level;
    header->cmsg_type = type;
    header->cmsg_len = CMSG_LEN(sizeof info);
    std::memcpy(CMSG_DATA(header), &info, sizeof info);
    message.msg_controllen = CMSG_SPACE(sizeof info);
}

template <typename Info> Info controlData(const cmsghdr& header) {
    Info info;
    // The info is copied out rather than read through a cast, so the read does not depend on how
    // the control data is aligned.
    std::memcpy(&info, CMSG_DATA(&header), sizeof info);
    return info;
}

} // namespace

msghdr datagramMessage(iovec& payload, void* address, socklen_t addressLength,
                       PacketInfoRoom* control) {
    msghdr message{};
    message.msg_name = address;
    message.msg_namelen = addressLength;
    message.msg_iov = &payload;
    message.msg_iovlen = 1;
    if (control != nullptr) {
        message.msg_control = control->bytes.data();
        message.msg_controllen = control->bytes.size();
    }
    return message;
}

iovec outgoingPayload(std::span<const std::uint8_t> datagram) {
    return {const_cast<std::uint8_t*>(datagram.data()), datagram.size()};
}

void setPacketInfo(msghdr& message, PacketInfoRoom& control, const in_addr& source,
                   unsigned interfaceIndex) {
    in_pktinfo info{};
    info.ipi_ifindex = static_cast<int>(interfaceIndex);
    // ipi_spec_dst is the source address the datagram is sent from; with ipi_ifindex 0 the routing
    // table picks the interface.
    info.ipi_spec_dst = source;
    attachControlMessage(message, control, IPPROTO_IP, IP_PKTINFO, info);
}

void setPacketInfo(msghdr& message, PacketInfoRoom& control, const in6_addr& source,
                   unsigned interfaceIndex) {
    in6_pktinfo info{};
    info.ipi6_ifindex = interfaceIndex;
    info.ipi6_addr = source;
    attachControlMessage(message, control, IPPROTO_IPV6, IPV6_PKTINFO, info);
}

PacketInfo packetInfoOf(msghdr& message) {
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr;
         header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level == IPPROTO_IP && header->cmsg_type == IP_PKTINFO) {
            const auto info = controlData<in_pktinfo>(*header);
            return packetInfo(static_cast<unsigned>(info.ipi_ifindex), info.ipi_addr);
        }
        if (header->cmsg_level == IPPROTO_IPV6 && header->cmsg_type == IPV6_PKTINFO) {
            const auto info = controlData<in6_pktinfo>(*header);
            return packetInfo(info.ipi6_ifindex, info.ipi6_addr);
        }
    }
    return {};
}

} // namespace netlocus
