// What the endpoint needs to know about this host to judge a datagram's sender: the host's own
// addresses and which of its interfaces are loopback interfaces. Filled by the socket layer.
#pragma once

#include "socketplatform.h"

#include <vector>

namespace netlocus {

struct HostAddresses {
    std::vector<in_addr> ipv4;
    std::vector<in6_addr> ipv6;
    std::vector<unsigned> loopbackInterfaces; // interface indexes
};

} // namespace netlocus
