// The sender of a datagram as the socket record shows it, and its address text, which begins every
// label: IPv4 as dotted decimal without leading zeros; IPv6 as eight upper-case hexadecimal groups
// without leading zeros, never shortened, without brackets or zone ("2001:DB8:0:0:0:0:0:2").
#pragma once

#include "discovery/endpoint/sockethandle.h"
#include "discovery/sockets/socketplatform.h"

#include <cstdint>
#include <string>

namespace netlocus {

// What the socket record's PeerIP, PeerPort and IPVersion say of one datagram's sender.
struct SenderRecord {
    std::u16string ip;
    std::uint16_t port = 0;
    TIdIPVersion version = TIdIPVersion::Id_IPv4;
};

// The record of the sender `address`, an IPv4 or IPv6 socket address.
SenderRecord senderRecord(const sockaddr_storage& address);

std::u16string senderAddressText(const in_addr& address);
std::u16string senderAddressText(const in6_addr& address);

} // namespace netlocus
