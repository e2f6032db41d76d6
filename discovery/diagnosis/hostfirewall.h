// Whether a firewall of this host is active that would drop the devices' replies, as far as an
// unprivileged program can tell without guessing. A device answers a broadcast with a unicast
// datagram that matches no connection the host's packet filter knows, so a filter that drops
// unsolicited incoming traffic drops every reply unless port 2198 is allowed.
//
// Linux: ufw when its configuration says ENABLED=yes; firewalld when a process of that name runs
// in this network namespace (or in one we may not look at). Windows: not read (none).
#pragma once

#include <string_view>

namespace netlocus {

enum class HostFirewall { none, ufw, firewalld };

// The firewall found on this host; ufw wins when both are.
HostFirewall activeHostFirewall();

// True when ufw's configuration text (/etc/ufw/ufw.conf) enables it: its last ENABLED= line
// says yes, with or without quotes.
bool ufwEnabledIn(std::string_view configuration);

} // namespace netlocus
