// What a received datagram's packet information (IP_PKTINFO, IPV6_PKTINFO) says of where it
// arrived, in the same terms on every system. Only the record; each system's socket layer reads it
// out of its own message form (datagrammessage_posix.h, datagrammessage_win32.h).
#pragma once

#include "discovery/sockets/socketplatform.h"

namespace netlocus {

struct PacketInfo {
    unsigned interfaceIndex = 0;    // 0 when the system did not say
    sockaddr_storage destination{}; // AF_UNSPEC when the system did not say
};

// What an IPv4 or an IPv6 datagram's packet information says: it arrived on `interfaceIndex`,
// sent to `destination`.
PacketInfo packetInfo(unsigned interfaceIndex, const in_addr& destination);
PacketInfo packetInfo(unsigned interfaceIndex, const in6_addr& destination);

} // namespace netlocus
