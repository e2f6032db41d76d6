// Reads this host's state for the notice of an empty result: who holds the port, which links lack
// an address, which firewall is active. It asks the system, so it runs only once a result needs
// explaining (searchnotice.h decides when, and from what it reads here, why).
#pragma once

#include "discovery/diagnosis/searchnotice.h"
#include "discovery/sockets/socketapi.h"

namespace netlocus {

// Reads what noticeReasons() needs of this host for `outcome`.
SearchSurroundings readSearchSurroundings(const SearchOutcome& outcome, SocketApi& sockets);

} // namespace netlocus
