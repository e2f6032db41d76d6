/*
 * Collects the host's addresses by family, together with the indexes of its loopback interfaces,
 * one call per system entry.
 */
#include "discovery/sockets/hostaddresses.h"

#include <algorithm>
#include <cstring>

namespace netlocus {

void HostAddresses::addAddress(const sockaddr& address) {
    // Addresses are appended as they come, with no check for duplicates.
    if (address.sa_family == AF_INET) {
        sockaddr_in ipv4Address;
        std::memcpy(&ipv4Address, &address, sizeof ipv4Address);
        ipv4.push_back(ipv4Address.sin_addr);
    } else if (address.sa_family == AF_INET6) {
        sockaddr_in6 ipv6Address;
        std::memcpy(&ipv6Address, &address, sizeof ipv6Address);
        ipv6.push_back(ipv6Address.sin6_addr);
    }
}

void HostAddresses::addLoopbackInterface(unsigned index) {
    // A linear search keeps each index only once.
    if (index != 0 && std::find(loopbackInterfaces.begin(), loopbackInterfaces.end(), index) ==
                          loopbackInterfaces.end())
        loopbackInterfaces.push_back(index);
}

} // namespace netlocus
