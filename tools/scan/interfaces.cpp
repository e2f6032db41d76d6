/*
 * Decides from the socket layer's list of interface addresses whether a search has any network to
 * use.
 */
#include "tools/scan/interfaces.h"

#include "discovery/sockets/socketapi.h"

#include <algorithm>

namespace netlocus::scan {

bool hasNetworkToSearch(const std::vector<std::string>& names) {
    std::vector<NetworkInterface> addresses;
    if (systemSocketApi().interfaceAddresses(addresses) != 0)
        return true; // unknown: let the search itself tell
    // An entry counts when it is up, is not loopback and, when names are given, carries one of
    // them; an empty list gives false.
    return std::any_of(addresses.begin(), addresses.end(), [&](const NetworkInterface& address) {
        return (address.flags & interfaceUp) != 0 && (address.flags & interfaceLoopback) == 0 &&
               (names.empty() ||
                std::find(names.begin(), names.end(), address.name) != names.end());
    });
}

} // namespace netlocus::scan
