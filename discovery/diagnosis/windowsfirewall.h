// Whether Windows Defender Firewall keeps the devices' replies out, decided from what its policy
// (INetFwPolicy2) says, and the command that lets them in. The decision is pure, so that it is
// tested on every system; only the reading is Windows' own (hostfirewall_win32.cpp).
//
// A device answers a broadcast with a unicast datagram. In a profile where the firewall is on and
// inbound traffic is blocked by default, such a reply gets in only through an inbound rule that
// allows this program or UDP port 2198, and never past a rule that blocks this program: block
// rules win over allow rules. Dismissing the firewall's first-run prompt leaves such a block
// rule, and the installer's allow rule is for the private profile only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace netlocus {

// The firewall's profiles as NET_FW_PROFILE_TYPE2 numbers them, as bits of a set.
inline constexpr unsigned firewallDomainProfile = 0x1;
inline constexpr unsigned firewallPrivateProfile = 0x2;
inline constexpr unsigned firewallPublicProfile = 0x4;

// NET_FW_IP_PROTOCOL's numbers: the IANA protocol number, or 256 for any protocol.
inline constexpr int firewallAnyProtocol = 256;
inline constexpr int firewallUdp = 17;

// One of the firewall's rules, as far as the decision needs it.
struct WindowsFirewallRule {
    std::string name;    // UTF-8
    std::string program; // its full path, environment variables expanded; empty for any program
    bool enabled = false;
    bool inbound = false;
    bool allows = false; // the rule allows what it matches; otherwise it blocks it
    int protocol = firewallAnyProtocol;
    std::string localPorts; // with UDP, as the rule gives them: "*", "2198", "2190-2200,5353"
    unsigned profiles = 0;  // the profiles it applies in
};

// What the reading returns: this program's path and the policy's state.
struct WindowsFirewallReading {
    std::string program;                 // this program's full path, UTF-8
    unsigned activeProfiles = 0;         // the profiles of the networks connected now
    unsigned enabledProfiles = 0;        // the profiles in which the firewall is on
    unsigned inboundAllowedProfiles = 0; // those whose default for inbound traffic is to allow
    std::vector<WindowsFirewallRule> rules;
};

// Where and how the replies are kept out.
struct WindowsFirewallBlock {
    unsigned profiles = 0;    // the active profiles that keep them out; none when nothing does
    std::string blockingRule; // a rule for this program that blocks them there; empty for none
    bool any() const { return profiles != 0; }
};

// True when a rule's local ports ("*", numbers and ranges joined by commas) take in `port`.
bool firewallPortsInclude(std::string_view ports, std::uint16_t port);

// The active profiles in which the firewall keeps UDP datagrams to `port` of this program out.
WindowsFirewallBlock windowsFirewallBlock(const WindowsFirewallReading& reading,
                                          std::uint16_t port);

// The command that lets the replies in, to be run as administrator. With a blocking rule of
// this program: that rule made to allow, since no new rule gets past it. Otherwise a rule for
// UDP `port` in the profiles that keep them out, the same one the installer adds for the private
// profile; for the port rather than the program's path, so that it holds wherever the program
// lies (the zip unpacks anywhere) and for netlocus-scan too. With netsh, which runs in both the
// command prompt and PowerShell.
std::string windowsFirewallCommand(const WindowsFirewallBlock& block, std::uint16_t port);

#ifdef _WIN32
// Reads the firewall's policy through COM; nothing when it cannot be read.
std::optional<WindowsFirewallReading> readWindowsFirewall();
#endif

} // namespace netlocus
