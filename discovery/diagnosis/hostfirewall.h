// Whether a firewall of this host is active that would drop the devices' replies, as far as an
// unprivileged program can tell without guessing. A device answers a broadcast with a unicast
// datagram that matches no connection the host's packet filter knows, so a filter that drops
// unsolicited incoming traffic drops every reply unless port 2198 is allowed.
//
// Linux: ufw when its configuration says ENABLED=yes; firewalld when a process of that name runs
// in this network namespace (or in one we may not look at). Windows: Windows Defender Firewall
// when its policy keeps the replies out in an active profile (windowsfirewall.h).
#pragma once

#include "discovery/diagnosis/windowsfirewall.h"

#include <string_view>

namespace netlocus {

enum class HostFirewall { none, ufw, firewalld, windowsDefender };

struct HostFirewallState {
    HostFirewall firewall = HostFirewall::none;
    WindowsFirewallBlock windows{}; // with windowsDefender: where, and by which rule
};

// The firewall found on this host; ufw wins when both are.
HostFirewallState activeHostFirewall();

#ifdef _WIN32
// Where activeHostFirewall() reads Windows Defender Firewall's policy: readWindowsFirewall(), or
// a test's own answer.
using WindowsFirewallReader = std::optional<WindowsFirewallReading> (*)();
void setWindowsFirewallReaderForTesting(WindowsFirewallReader reader);
#endif

// True when ufw's configuration text (/etc/ufw/ufw.conf) enables it: its last ENABLED= line
// says yes, with or without quotes.
bool ufwEnabledIn(std::string_view configuration);

} // namespace netlocus
