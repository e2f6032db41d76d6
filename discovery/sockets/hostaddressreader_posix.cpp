/*
 * Walks the getifaddrs() list once, filling HostAddresses from every entry.
 */
#include "discovery/sockets/hostaddressreader.h"

#include <ifaddrs.h>
#include <net/if.h>

namespace netlocus {

int HostAddressReader::hostAddresses(HostAddresses& host) {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return -1;
    // The result is cleared only after getifaddrs() succeeds, so a failure leaves the caller's
    // earlier contents.
    host = {};
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        // A loopback interface appears once per address it has; addLoopbackInterface() keeps its
        // index only once.
        if ((entry->ifa_flags & IFF_LOOPBACK) != 0)
            host.addLoopbackInterface(::if_nametoindex(entry->ifa_name));
        if (entry->ifa_addr != nullptr)
            host.addAddress(*entry->ifa_addr);
    }
    ::freeifaddrs(list);
    return 0;
}

} // namespace netlocus
