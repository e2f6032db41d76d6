// The search: the endpoint opened if it is not open yet, then both probes on every network that
// the computer is on. The window's Searchxxters, the tools and the tests all search through here.
//
// Linux sends a datagram to 255.255.255.255 out of the one interface that its routing table
// picks, so a laptop on two networks, or one whose default route goes into a VPN tunnel, would
// reach one network or none. The search therefore lists the interfaces afresh each time
// (selectBroadcastInterfaces) and sends each probe out of each of them, the KNX server probe on
// all before the voice-control probe. Where no interface qualifies, each probe goes once by the
// routing table, as a plain broadcast would.
#pragma once

#include "discovery/sockets/socketapi.h"

#include <span>
#include <string>
#include <vector>

namespace netlocus {

class TIdUDPServer;

// The interfaces that a search restricted to `only` (every interface when empty) would send
// through, in the system's order. Throws EIdSocketError when the system cannot list them.
std::vector<NetworkInterface> searchInterfaces(SocketApi& sockets,
                                               std::span<const std::string> only = {});

// Opens `endpoint` if it is closed (throws EIdCouldNotBindSocket when the port cannot be bound,
// EIdSocketError on any other failure to open) and sends both probes out of
// searchInterfaces(only); with no such interface and no restriction, by the routing table. A
// restriction that no interface meets fails with EIdSocketError. A probe that cannot be sent at all
// throws EIdSocketError, and the second probe is then not sent.
void searchEveryNetwork(TIdUDPServer& endpoint, std::span<const std::string> only = {});

} // namespace netlocus
