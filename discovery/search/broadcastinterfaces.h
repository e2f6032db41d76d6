// Which interfaces a search sends its probes out of, chosen from the system's list of IPv4
// addresses. Pure: the list comes in, the choice goes out.
//
// An interface is chosen when it is up, running (it has a carrier), can broadcast, is not the
// loopback interface and has an IPv4 address. It is chosen once, with its primary address: the
// first one the system lists for it (Linux lists an interface's primary addresses before their
// secondaries). Two interfaces on the same subnet are both chosen: they may be separate links.
#pragma once

#include "discovery/sockets/socketapi.h"

#include <span>
#include <string>
#include <vector>

namespace netlocus {

// The chosen interfaces in the system's order. A non-empty `only` keeps the ones named in it.
std::vector<NetworkInterface> selectBroadcastInterfaces(std::span<const NetworkInterface> addresses,
                                                        std::span<const std::string> only = {});

} // namespace netlocus
