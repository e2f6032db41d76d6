/*
 * Implements the sender checks declared in sendercheck.h. The sockaddr_storage form of checkSender
 * copies the address into its family's own structure and hands it to the IPv4 or IPv6 test. Each
 * test drops addresses that name no host and, for datagrams from the network, the host's own
 * addresses. arrivalOf chooses the Arrival those tests take, from the arrival interface and, for
 * IPv4 only, from the sender being one of the host's addresses.
 */
#include "discovery/endpoint/sendercheck.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace netlocus {

namespace {

// The first `bits` bits of `address` equal those of `prefix`.
bool inPrefix(const in6_addr& address, const std::uint8_t (&prefix)[16], unsigned bits) {
    const unsigned wholeBytes = bits / 8;
    if (std::memcmp(address.s6_addr, prefix, wholeBytes) != 0)
        return false;
    const unsigned restBits = bits % 8;
    if (restBits == 0)
        return true;
    // For bits 20, wholeBytes is 2 and restBits is 4, so the mask is 0xF0 and only the top four
    // bits of the third byte are compared; whole-byte prefixes return before this point.
    const auto mask = static_cast<std::uint8_t>(0xFFu << (8 - restBits));
    return (address.s6_addr[wholeBytes] & mask) == (prefix[wholeBytes] & mask);
}

constexpr std::uint8_t zeros[16] = {};
constexpr std::uint8_t ipv4Mapped[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
// Only the first byte is set, so with 8 bits this is ff00::/8; ipv4Mapped with 96 bits is ten zero
// bytes then FF FF.
constexpr std::uint8_t multicast6[16] = {0xFF};

bool isOwn(const in_addr& sender, const HostAddresses& host) {
    return std::any_of(host.ipv4.begin(), host.ipv4.end(),
                       [&](const in_addr& own) { return own.s_addr == sender.s_addr; });
}

bool isOwn(const in6_addr& sender, const HostAddresses& host) {
    return std::any_of(host.ipv6.begin(), host.ipv6.end(), [&](const in6_addr& own) {
        return std::memcmp(own.s6_addr, sender.s6_addr, sizeof own.s6_addr) == 0;
    });
}

} // namespace

SenderVerdict checkSender(const in_addr& sender, Arrival arrival, const HostAddresses& host) {
    const std::uint32_t address = ntohl(sender.s_addr);
    const auto topBits = [address](unsigned bits) {
        return address >> (32 - bits);
    };
    const bool noHost = topBits(8) == 0           // 0.0.0.0/8, "this network"
                        || topBits(8) == 127      // 127.0.0.0/8, loopback
                        || topBits(4) == 0xE      // 224.0.0.0/4, multicast
                        || address == 0xFFFFFFFF; // the limited broadcast address
    // Loopback and the other noHost addresses drop even over loopback; only the own-address test
    // depends on arrival.
    if (noHost || (arrival == Arrival::FromNetwork && isOwn(sender, host)))
        return SenderVerdict::Drop;
    return SenderVerdict::Keep;
}

SenderVerdict checkSender(const in6_addr& sender, Arrival arrival, const HostAddresses& host) {
    // ::/96 (IPv4-compatible) holds :: and ::1 as well. The IPv6 socket takes IPv6 only, so an
    // IPv4-mapped sender on it is forged.
    const bool noHost = inPrefix(sender, zeros, 96) || inPrefix(sender, ipv4Mapped, 96) ||
                        inPrefix(sender, multicast6, 8);
    if (noHost || (arrival == Arrival::FromNetwork && isOwn(sender, host)))
        return SenderVerdict::Drop;
    return SenderVerdict::Keep;
}

SenderVerdict checkSender(const sockaddr_storage& sender, Arrival arrival,
                          const HostAddresses& host) {
    if (sender.ss_family == AF_INET) {
        sockaddr_in address;
        std::memcpy(&address, &sender, sizeof address);
        return checkSender(address.sin_addr, arrival, host);
    }
    if (sender.ss_family == AF_INET6) {
        sockaddr_in6 address;
        std::memcpy(&address, &sender, sizeof address);
        return checkSender(address.sin6_addr, arrival, host);
    }
    return SenderVerdict::Drop;
}

Arrival arrivalOf(const sockaddr_storage& sender, unsigned arrivalInterface,
                  const HostAddresses& host) {
    const auto& loopback = host.loopbackInterfaces;
    // A loopback interface decides first, for either family.
    if (std::find(loopback.begin(), loopback.end(), arrivalInterface) != loopback.end())
        return Arrival::OverLoopback;
    if (sender.ss_family == AF_INET) {
        sockaddr_in address;
        std::memcpy(&address, &sender, sizeof address);
        if (isOwn(address.sin_addr, host))
            return Arrival::OverLoopback;
    }
    return Arrival::FromNetwork;
}

} // namespace netlocus
