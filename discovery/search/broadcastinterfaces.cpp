/*
 * Keeps the system's IPv4 addresses whose interface can broadcast and, when `only` is given, is
 * named in it. For each interface index, the first listed address is taken.
 */
#include "discovery/search/broadcastinterfaces.h"

#include <algorithm>

namespace netlocus {

namespace {

constexpr unsigned requiredFlags = interfaceUp | interfaceRunning | interfaceBroadcast;

bool canBroadcast(const NetworkInterface& address) {
    // Refuses index 0, loopback, and any interface missing the up, running or broadcast flag.
    return address.index != 0 && (address.flags & requiredFlags) == requiredFlags &&
           (address.flags & interfaceLoopback) == 0;
}

} // namespace

std::vector<NetworkInterface> selectBroadcastInterfaces(std::span<const NetworkInterface> addresses,
                                                        std::span<const std::string> only) {
    std::vector<NetworkInterface> chosen;
    for (const NetworkInterface& address : addresses) {
        if (!canBroadcast(address))
            continue;
        if (!only.empty() && std::find(only.begin(), only.end(), address.name) == only.end())
            continue;
        // Matching by index drops a second address of an interface that is already chosen.
        const bool listedAlready =
            std::any_of(chosen.begin(), chosen.end(), [&](const NetworkInterface& known) {
                return known.index == address.index;
            });
        if (!listedAlready)
            chosen.push_back(address);
    }
    return chosen;
}

} // namespace netlocus
