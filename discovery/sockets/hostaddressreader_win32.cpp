#include "discovery/sockets/adapterlist_win32.h"
#include "discovery/sockets/hostaddressreader.h"

namespace netlocus {

int HostAddressReader::hostAddresses(HostAddresses& host) {
    const std::optional<std::vector<unsigned char>> list = adapterList(AF_UNSPEC);
    if (!list)
        return -1;
    host = {};
    for (const IP_ADAPTER_ADDRESSES* adapter = firstAdapter(*list); adapter != nullptr;
         adapter = adapter->Next) {
        if (adapter->IfType == IF_TYPE_SOFTWARE_LOOPBACK) {
            // The IPv4 and the IPv6 index of one interface may differ; a datagram reports the
            // one of its own family.
            host.addLoopbackInterface(adapter->IfIndex);
            host.addLoopbackInterface(adapter->Ipv6IfIndex);
        }
        for (const IP_ADAPTER_UNICAST_ADDRESS* unicast = adapter->FirstUnicastAddress;
             unicast != nullptr; unicast = unicast->Next)
            host.addAddress(*unicast->Address.lpSockaddr);
    }
    return 0;
}

} // namespace netlocus
