// What the endpoint needs to know about this host to judge a datagram's sender: the host's own
// addresses and which of its interfaces are loopback interfaces. Filled by the socket layer.
#pragma once

#include "discovery/sockets/socketplatform.h"

#include <vector>

namespace netlocus {

struct HostAddresses {
    std::vector<in_addr> ipv4;
    std::vector<in6_addr> ipv6;
    std::vector<unsigned> loopbackInterfaces; // interface indexes

    // Keeps an IPv4 or IPv6 address; an address of any other family is none of the host's.
    void addAddress(const sockaddr& address);
    // Keeps a loopback interface's index once; 0, no interface, is not kept.
    void addLoopbackInterface(unsigned index);
};

} // namespace netlocus
