// Who holds a UDP port on this host, as far as /proc shows it: the sockets bound to the port in
// this network namespace (/proc/net/udp and udp6) and the processes whose open files include one
// of them. Processes of other users stay hidden unless we may read their file descriptors.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace netlocus::scan {

struct PortHolder {
    int pid = 0;
    std::string name; // the process's command name, without control characters
};

// Every process that holds a UDP socket bound to `port`, lowest pid first; empty when /proc
// shows none.
std::vector<PortHolder> udpPortHolders(std::uint16_t port, const std::string& procRoot = "/proc");

// "netlocus (pid 1234)", several joined by ", ", or "another program" when none is known.
std::string holderText(const std::vector<PortHolder>& holders);

} // namespace netlocus::scan
