#include "discovery/sockets/socketapi.h"
#include "tools/scan/interfaces.h"

#include <algorithm>

namespace netlocus::scan {

// Windows has no single short name per interface that both its tools and if_nametoindex()
// know, so a name counts when the socket layer lists it: the very names that --interface
// matches when the search picks its interfaces.
bool interfaceExists(const std::string& name) {
    std::vector<NetworkInterface> addresses;
    if (systemSocketApi().interfaceAddresses(addresses) != 0)
        return true; // unknown: let the search itself tell
    return std::any_of(addresses.begin(), addresses.end(),
                       [&](const NetworkInterface& address) { return address.name == name; });
}

} // namespace netlocus::scan
