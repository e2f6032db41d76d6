// The system's network interfaces, as far as the command line and the check for a network to
// search need them.
#pragma once

#include <string>
#include <vector>

namespace netlocus::scan {

bool interfaceExists(const std::string& name);

// True when an interface other than loopback is up and has an IPv4 address; with `names`, only
// those interfaces count.
bool hasNetworkToSearch(const std::vector<std::string>& names);

} // namespace netlocus::scan
