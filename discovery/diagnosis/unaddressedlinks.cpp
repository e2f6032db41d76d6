/*
 * Picks out the host's links that are plugged in yet hold no IPv4 address, matching addresses to
 * links by interface name. The system variant reads both lists through SocketApi and hands them to
 * the pure filter.
 */
#include "discovery/diagnosis/unaddressedlinks.h"

#include <algorithm>

namespace netlocus {

std::vector<std::string> unaddressedLinks(std::span<const InterfaceLink> links,
                                          std::span<const NetworkInterface> addresses) {
    // All three flags must be set, so a link that is up but has no carrier is skipped.
    constexpr unsigned pluggedIn = interfaceUp | interfaceRunning | interfaceBroadcast;
    std::vector<std::string> names;
    for (const InterfaceLink& link : links) {
        if ((link.flags & pluggedIn) != pluggedIn || (link.flags & interfaceLoopback) != 0)
            continue;
        const bool addressed =
            std::any_of(addresses.begin(), addresses.end(),
                        [&](const NetworkInterface& address) { return address.name == link.name; });
        if (!addressed)
            names.push_back(link.name);
    }
    return names;
}

std::vector<std::string> systemUnaddressedLinks(SocketApi& sockets) {
    std::vector<NetworkInterface> addresses;
    std::vector<InterfaceLink> links;
    // A failure of either listing gives an empty result, the same answer as when no link is in
    // that state.
    if (sockets.interfaceAddresses(addresses) != 0 || sockets.interfaceLinks(links) != 0)
        return {};
    return unaddressedLinks(links, addresses);
}

} // namespace netlocus
