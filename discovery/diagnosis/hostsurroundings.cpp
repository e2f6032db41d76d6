/*
 * Gathers the host state that a search's notice needs, asking the system only for what the outcome
 * can use.
 */
#include "discovery/diagnosis/hostsurroundings.h"

#include "discovery/diagnosis/unaddressedlinks.h"
#include "discovery/protocol/probes.h"

namespace netlocus {

SearchSurroundings readSearchSurroundings(const SearchOutcome& outcome, SocketApi& sockets) {
    SearchSurroundings surroundings;
    // With a held port only its holders matter, so links and firewalls are not read; a possible
    // reservation is noted only when no holder is visible.
    if (outcome.portHeld) {
        surroundings.portHolders = udpPortHolders(discoveryPort);
        surroundings.portMayBeReserved = surroundings.portHolders.empty() && systemReservesPorts();
        return surroundings;
    }
    surroundings.unaddressedLinks = systemUnaddressedLinks(sockets);
    surroundings.linkLocalByItself = systemTakesLinkLocalAddresses;
    // The firewall is read only for a search that ran; with no network it stays none.
    if (outcome.ran()) {
        const HostFirewallState firewall = activeHostFirewall();
        surroundings.firewall = firewall.firewall;
        surroundings.windowsFirewall = firewall.windows;
    }
    return surroundings;
}

} // namespace netlocus
