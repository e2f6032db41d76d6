/*
 * Turns a raw IPv4 or IPv6 destination address into the family-tagged sockaddr_storage that
 * PacketInfo carries.
 */
#include "discovery/sockets/packetinfo.h"

#include <cstring>

namespace netlocus {

namespace {

template <typename Address> sockaddr_storage storageOf(const Address& address) {
    // The storage is zero-filled first, so the port and every byte past the copied address are 0.
    sockaddr_storage storage{};
    std::memcpy(&storage, &address, sizeof address);
    return storage;
}

} // namespace

PacketInfo packetInfo(unsigned interfaceIndex, const in_addr& destination) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr = destination;
    return {interfaceIndex, storageOf(to)};
}

PacketInfo packetInfo(unsigned interfaceIndex, const in6_addr& destination) {
    sockaddr_in6 to{};
    to.sin6_family = AF_INET6;
    to.sin6_addr = destination;
    return {interfaceIndex, storageOf(to)};
}

} // namespace netlocus
