/*
 * Opens the endpoint and picks interfaces through its socket layer. It fails when a named
 * restriction matches none, then broadcasts each probe through the chosen interfaces.
 */
#include "discovery/search/search.h"

#include "discovery/endpoint/udpserver.h"
#include "discovery/protocol/probes.h"
#include "discovery/search/broadcastinterfaces.h"
#include "discovery/sockets/socketexceptions.h"
#include "discovery/text/joinedtext.h"

namespace netlocus {

std::vector<NetworkInterface> searchInterfaces(SocketApi& sockets,
                                               std::span<const std::string> only) {
    std::vector<NetworkInterface> addresses;
    if (sockets.interfaceAddresses(addresses) != 0) {
        // The error is fetched immediately, so the listing failure's own error reaches
        // EIdSocketError.
        const int error = lastSocketError();
        throw EIdSocketError(error, "cannot list the network interfaces");
    }
    return selectBroadcastInterfaces(addresses, only);
}

void searchEveryNetwork(TIdUDPServer& endpoint, std::span<const std::string> only) {
    endpoint.SetActive(true);
    const std::vector<NetworkInterface> interfaces = searchInterfaces(endpoint.Sockets(), only);
    // Only a restriction makes an empty list fatal; without one, the empty list still goes to
    // BroadcastThrough.
    if (interfaces.empty() && !only.empty())
        throw EIdSocketError(socketerror::noSuchDevice,
                             "cannot search on " + joinedWithCommas(only) +
                                 ": no such interface is up and can broadcast");
    // Each probe goes out on every chosen interface before the next probe starts.
    for (const std::u16string_view probe : searchProbes)
        endpoint.BroadcastThrough(probe, discoveryPort, interfaces);
}

} // namespace netlocus
