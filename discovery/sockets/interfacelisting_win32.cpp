/*
 * Lists adapters from GetAdaptersAddresses() in the same terms as on POSIX. Each adapter gets its
 * friendly name, its index, and flags derived from its operating status, type and multicast
 * setting. There is one NetworkInterface per IPv4 unicast address, and no links are listed.
 */
#include "discovery/sockets/adapterlist_win32.h"
#include "discovery/sockets/interfacelisting.h"

#include <cstring>
#include <utility>

namespace netlocus {

namespace {

// The name that Windows shows for the adapter ("Ethernet", "Wi-Fi"), as a user types it.
std::string friendlyName(const IP_ADAPTER_ADDRESSES& adapter) {
    const wchar_t* name = adapter.FriendlyName;
    // This first call asks only for the size, which counts the terminating null: "Wi-Fi" gives 6.
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, name, -1, nullptr, 0, nullptr, nullptr);
    // A size of 0 is a failed conversion and 1 is an empty name; both fall back to the adapter's
    // own name.
    if (size <= 1)
        return adapter.AdapterName;
    std::string text(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, name, -1, text.data(), size, nullptr, nullptr);
    // Drops the null that the conversion wrote, leaving "Wi-Fi" at 5 characters.
    text.resize(static_cast<std::size_t>(size - 1));
    return text;
}

bool isBroadcastLink(IFTYPE type) {
    return type == IF_TYPE_ETHERNET_CSMACD || type == IF_TYPE_IEEE80211 ||
           type == IF_TYPE_ISO88025_TOKENRING || type == IF_TYPE_FDDI;
}

// PPP, tunnels and the virtual adapters of VPN clients.
bool isPointToPointLink(IFTYPE type) {
    return type == IF_TYPE_PPP || type == IF_TYPE_TUNNEL || type == IF_TYPE_PROP_VIRTUAL ||
           type == IF_TYPE_SLIP;
}

unsigned interfaceFlags(const IP_ADAPTER_ADDRESSES& adapter) {
    unsigned flags = 0;
    // Only an operational adapter counts as running. Dormant or testing ones are up without a
    // carrier, and any other status is neither.
    if (adapter.OperStatus == IfOperStatusUp)
        flags |= interfaceUp | interfaceRunning;
    else if (adapter.OperStatus == IfOperStatusDormant || adapter.OperStatus == IfOperStatusTesting)
        flags |= interfaceUp;
    if (adapter.IfType == IF_TYPE_SOFTWARE_LOOPBACK)
        flags |= interfaceLoopback;
    if (isBroadcastLink(adapter.IfType))
        flags |= interfaceBroadcast;
    if (isPointToPointLink(adapter.IfType))
        flags |= interfacePointToPoint;
    // Multicast is assumed unless the adapter says it has none.
    if ((adapter.Flags & IP_ADAPTER_NO_MULTICAST) == 0)
        flags |= interfaceMulticast;
    return flags;
}

} // namespace

int InterfaceListing::interfaceAddresses(std::vector<NetworkInterface>& addresses) {
    // Asking for AF_INET limits the list to IPv4 addresses, but each address's family is still
    // checked below.
    const std::optional<std::vector<unsigned char>> list = adapterList(AF_INET);
    if (!list)
        return -1;
    addresses.clear();
    for (const IP_ADAPTER_ADDRESSES* adapter = firstAdapter(*list); adapter != nullptr;
         adapter = adapter->Next) {
        for (const IP_ADAPTER_UNICAST_ADDRESS* unicast = adapter->FirstUnicastAddress;
             unicast != nullptr; unicast = unicast->Next) {
            if (unicast->Address.lpSockaddr->sa_family != AF_INET)
                continue;
            NetworkInterface address;
            address.name = friendlyName(*adapter);
            address.index = adapter->IfIndex;
            address.flags = interfaceFlags(*adapter);
            sockaddr_in system;
            // The address is copied into a sockaddr_in rather than read through a cast of the
            // pointer.
            std::memcpy(&system, unicast->Address.lpSockaddr, sizeof system);
            address.address = system.sin_addr;
            addresses.push_back(std::move(address));
        }
    }
    return 0;
}

int InterfaceListing::interfaceLinks(std::vector<InterfaceLink>& links) {
    links.clear();
    return 0;
}

} // namespace netlocus
