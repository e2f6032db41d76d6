/*
 * Runs a search. It opens the endpoint, calls ForgetEarlierReplies, and lists the interfaces that
 * can broadcast, limited to those named in `only` when it is given. It then sends each probe
 * through all of them, in searchProbes order.
 */
#include "search.h"

#include "broadcastinterfaces.h"
#include "probes.h"
#include "udpserver.h"

namespace netlocus {

namespace {

std::string listOf(std::span<const std::string> names) {
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

} // namespace

std::vector<NetworkInterface> searchInterfaces(SocketApi& sockets,
                                               std::span<const std::string> only) {
    std::vector<NetworkInterface> addresses;
    if (sockets.interfaceAddresses(addresses) != 0) {
        // The error is taken at once, while it is still the failed listing's error.
        const int error = lastSocketError();
        throw EIdSocketError(error, "cannot list the network interfaces");
    }
    return selectBroadcastInterfaces(addresses, only);
}

void searchEveryNetwork(TIdUDPServer& endpoint, std::span<const std::string> only) {
    endpoint.SetActive(true);
    endpoint.ForgetEarlierReplies();
    const std::vector<NetworkInterface> interfaces = searchInterfaces(endpoint.Sockets(), only);
    // Without a restriction, an empty list is not an error and is still passed to
    // BroadcastThrough.
    if (interfaces.empty() && !only.empty())
        throw EIdSocketError(socketerror::noSuchDevice,
                             "cannot search on " + listOf(only) +
                                 ": no such interface is up and can broadcast");
    for (const std::u16string_view probe : searchProbes)
        endpoint.BroadcastThrough(probe, discoveryPort, interfaces);
}

} // namespace netlocus
