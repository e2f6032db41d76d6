/*
 * Builds the English messages that netlocus-scan writes to standard error when there is no network
 * to search or a search found nothing. noNetworkText() and silenceTexts() are the entry points.
 * They share two pieces: advice about link-local addressing for links that are plugged in without
 * an IPv4 address, and a firewall text chosen by the host firewall that was found.
 */
#include "tools/scan/scannotice.h"

#include "discovery/protocol/probes.h"
#include "discovery/text/joinedtext.h"

#include <algorithm>
#include <utility>

namespace netlocus::scan {

namespace {

// The verbs agree with the count: {"eth0"} gives "eth0 is plugged in but has", and two links give
// "a, b are plugged in but have".
std::string linkLocalAdvice(const std::vector<std::string>& links) {
    return joinedWithCommas(links) +
           (links.size() == 1 ? " is plugged in but has" : " are plugged in but have") +
           " no IPv4 address; a factory-new device uses a link-local address "
           "(169.254.x.y): turn on link-local addressing for it (NetworkManager: "
           "ipv4.link-local enabled; systemd-networkd: LinkLocalAddressing=ipv4)";
}

std::string windowsFirewallText(const WindowsFirewallBlock& block) {
    std::vector<std::string> networks;
    // Each profile bit set in block.profiles adds its network name in the fixed order domain,
    // private, public; the private and public bits together give "private, public networks".
    for (const auto& [profile, network] :
         {std::pair{firewallDomainProfile, "domain"}, std::pair{firewallPrivateProfile, "private"},
          std::pair{firewallPublicProfile, "public"}})
        if ((block.profiles & profile) != 0)
            networks.emplace_back(network);
    return "no device answered, and Windows Defender Firewall keeps the devices' replies out on "
           "the " +
           joinedWithCommas(networks) + " network" + (networks.size() == 1 ? "" : "s") +
           "; let them in, as administrator, with: " + windowsFirewallCommand(block, discoveryPort);
}

// Any firewall value other than windowsDefender and ufw gets the firewalld text.
std::string firewallText(const SearchSurroundings& surroundings) {
    const HostFirewall firewall = surroundings.firewall;
    if (firewall == HostFirewall::windowsDefender)
        return windowsFirewallText(surroundings.windowsFirewall);
    const std::string port = "UDP port " + std::to_string(discoveryPort);
    if (firewall == HostFirewall::ufw)
        return "no device answered, and the firewall ufw is active: it drops the devices' replies "
               "unless " +
               port + " is open; open it with: sudo ufw allow Netlocus";
    return "no device answered, and the firewall firewalld is running: it drops the devices' "
           "replies unless " +
           port +
           " is open; open it with: sudo firewall-cmd --permanent "
           "--add-service=netlocus && sudo firewall-cmd --reload";
}

} // namespace

std::string noNetworkText(const std::vector<std::string>& named,
                          const std::vector<std::string>& unaddressedLinks) {
    // Only the unaddressed links the user named get advice; with no names given, every unaddressed
    // link does.
    std::vector<std::string> advised;
    for (const std::string& link : unaddressedLinks)
        if (named.empty() || std::find(named.begin(), named.end(), link) != named.end())
            advised.push_back(link);
    // The wording depends on whether the user named interfaces, and the closing advice depends on
    // whether any link lacks an address.
    if (named.empty())
        return "no network to search: no network interface besides loopback is up with an IPv4 "
               "address; " +
               (advised.empty() ? std::string("connect to a network and try again")
                                : linkLocalAdvice(advised));
    return "no network to search on " + joinedWithCommas(named) +
           (named.size() == 1 ? ": it is not" : ": none of them is") +
           " up with an IPv4 address; " +
           (advised.empty() ? std::string("bring it up or name another interface")
                            : linkLocalAdvice(advised));
}

std::vector<std::string> silenceTexts(const std::vector<NoticeReason>& reasons,
                                      const SearchSurroundings& surroundings) {
    std::vector<std::string> texts;
    // The texts follow the order of `reasons`, and any reason other than these two adds none, so
    // the result can be shorter than `reasons`.
    for (const NoticeReason reason : reasons) {
        if (reason == NoticeReason::firewall)
            texts.push_back(firewallText(surroundings));
        else if (reason == NoticeReason::unaddressedLink)
            texts.push_back("no device answered; " +
                            linkLocalAdvice(surroundings.unaddressedLinks));
    }
    return texts;
}

} // namespace netlocus::scan
