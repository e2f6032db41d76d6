// The network interfaces as the system lists them (getifaddrs() or GetAdaptersAddresses()), in the
// same terms on every system: each IPv4 address with its interface, and each interface once. It
// lists; choosing the interfaces a search sends on is searchInterfaces()'s.
#pragma once

#include "discovery/sockets/socketplatform.h"

#include <string>
#include <vector>

namespace netlocus {

// What the system says of an interface.
enum InterfaceFlag : unsigned {
    interfaceUp = 1U << 0,
    interfaceRunning = 1U << 1, // it has a carrier
    interfaceBroadcast = 1U << 2,
    interfaceLoopback = 1U << 3,
    interfacePointToPoint = 1U << 4,
    interfaceMulticast = 1U << 5,
};

// One IPv4 address of a network interface, as the system lists it; also names the interface and
// source address that a broadcast leaves by.
struct NetworkInterface {
    std::string name;
    unsigned index = 0;
    unsigned flags = 0; // InterfaceFlag values
    in_addr address{};
};

// One interface as the system lists it, whether it has an address or not.
struct InterfaceLink {
    std::string name;
    unsigned flags = 0; // InterfaceFlag values
};

class InterfaceListing {
public:
    // Every IPv4 address of every interface, in the system's order; -1 on failure.
    virtual int interfaceAddresses(std::vector<NetworkInterface>& addresses);
    // Every interface once, with or without an address, in the system's order; -1 on failure.
    // Windows lists none: it gives a link without a DHCP server a link-local address by itself,
    // so there every plugged-in link has an address.
    virtual int interfaceLinks(std::vector<InterfaceLink>& links);

protected:
    // Only as a part of SocketApi.
    ~InterfaceListing() = default;
};

} // namespace netlocus
