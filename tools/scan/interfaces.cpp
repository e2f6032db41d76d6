#include "interfaces.h"

#include <algorithm>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace netlocus::scan {

bool interfaceExists(const std::string& name) {
    return ::if_nametoindex(name.c_str()) != 0;
}

bool hasNetworkToSearch(const std::vector<std::string>& names) {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return true; // unknown: let the search itself tell
    bool found = false;
    for (const ifaddrs* entry = list; entry != nullptr && !found; entry = entry->ifa_next) {
        const unsigned flags = entry->ifa_flags;
        found = entry->ifa_addr != nullptr && entry->ifa_addr->sa_family == AF_INET &&
                (flags & IFF_UP) != 0 && (flags & IFF_LOOPBACK) == 0 &&
                (names.empty() ||
                 std::find(names.begin(), names.end(), entry->ifa_name) != names.end());
    }
    ::freeifaddrs(list);
    return found;
}

} // namespace netlocus::scan
