// The network links that are plugged in but have no IPv4 address: up, with a carrier, able to
// broadcast, not loopback, and without an address of their own. A laptop cabled straight into a
// factory-new device is in that state on Linux, whose network managers take no link-local
// 169.254.x.y address by default, while the device waits at one.
#pragma once

#include "discovery/sockets/socketapi.h"

#include <span>
#include <string>
#include <vector>

namespace netlocus {

// The names of the `links` in that state, given every IPv4 address of the host.
std::vector<std::string> unaddressedLinks(std::span<const InterfaceLink> links,
                                          std::span<const NetworkInterface> addresses);

// The same, read from the system now; empty when the system cannot list its interfaces.
std::vector<std::string> systemUnaddressedLinks(SocketApi& sockets);

// Whether the system takes a link-local address by itself on a link where no DHCP server answers:
// Windows does, so there a link without an address is only waiting for one; Linux network
// managers take none unless told to.
#ifdef _WIN32
inline constexpr bool systemTakesLinkLocalAddresses = true;
#else
inline constexpr bool systemTakesLinkLocalAddresses = false;
#endif

} // namespace netlocus
