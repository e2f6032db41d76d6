/*
 * Lists interfaces from getifaddrs(), translating the system's IFF_ flags into InterfaceFlag
 * values. interfaceAddresses() keeps only the IPv4 entries, while interfaceLinks() keeps each
 * interface name once.
 */
#include "discovery/sockets/interfacelisting.h"

#include <algorithm>
#include <ifaddrs.h>
#include <net/if.h>
#include <utility>

namespace netlocus {

namespace {

// Each system bit that has a meaning here is mapped, and all others are dropped. Example: IFF_UP |
// IFF_LOOPBACK gives interfaceUp | interfaceLoopback, which is 1 | 8 = 9.
unsigned interfaceFlags(unsigned systemFlags) {
    constexpr std::pair<unsigned, InterfaceFlag> meanings[] = {
        {IFF_UP, interfaceUp},
        {IFF_RUNNING, interfaceRunning},
        {IFF_BROADCAST, interfaceBroadcast},
        {IFF_LOOPBACK, interfaceLoopback},
        {IFF_POINTOPOINT, interfacePointToPoint},
        {IFF_MULTICAST, interfaceMulticast},
    };
    unsigned flags = 0;
    for (const auto& [system, meaning] : meanings)
        if ((systemFlags & system) != 0)
            flags |= meaning;
    return flags;
}

} // namespace

int InterfaceListing::interfaceAddresses(std::vector<NetworkInterface>& addresses) {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return -1;
    addresses.clear();
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        // Entries without an address, or with an address that is not IPv4, are skipped.
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET)
            continue;
        NetworkInterface address;
        address.name = entry->ifa_name;
        // if_nametoindex() gives 0 when the name has no interface.
        address.index = ::if_nametoindex(entry->ifa_name);
        address.flags = interfaceFlags(entry->ifa_flags);
        address.address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr;
        // There is one NetworkInterface per IPv4 address, so an interface with two addresses
        // appears twice.
        addresses.push_back(std::move(address));
    }
    ::freeifaddrs(list);
    return 0;
}

int InterfaceListing::interfaceLinks(std::vector<InterfaceLink>& links) {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return -1;
    links.clear();
    // An interface comes once per address it has (Linux lists every interface with its link-layer
    // entry, address or not); its flags are the same each time.
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next)
        if (std::none_of(links.begin(), links.end(),
                         [&](const InterfaceLink& link) { return link.name == entry->ifa_name; }))
            links.push_back({entry->ifa_name, interfaceFlags(entry->ifa_flags)});
    ::freeifaddrs(list);
    return 0;
}

} // namespace netlocus
