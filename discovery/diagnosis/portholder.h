// Who else holds a UDP port on this host, for the message that the port is in use. On Linux as far
// as /proc shows it: the sockets bound to the port in this network namespace (/proc/net/udp and
// udp6) and the processes whose open files include one of them; processes of other users stay
// hidden unless we may read their file descriptors. On Windows from the system's UDP tables
// (IPv4 and IPv6) with each socket's owning process, named by its program file.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace netlocus {

struct PortHolder {
    int pid = 0;
    std::string name; // the process's command name, without control characters
};

// Every process but this one that holds a UDP socket bound to `port`, lowest pid first; empty
// when the system shows none.
std::vector<PortHolder> udpPortHolders(std::uint16_t port);

// This process's id, as the system's process tables give it.
int thisProcessId();

// True where the system keeps ports from every program without any program holding them:
// Windows' excluded port ranges (Hyper-V, WSL 2, WinNAT), where a bind fails with WSAEACCES as
// for a port that another program holds exclusively. Linux's reserved ports bind explicitly.
bool systemReservesPorts();

// The command name of a running process ("python3"; on Windows its program file, "python.exe"),
// without control characters; empty when the system does not tell.
std::string processName(int pid);

// One socket of a system table of UDP sockets: its local port and its owner; pid 0 where the
// system does not tell.
struct UdpTableRow {
    std::uint16_t port = 0;
    int pid = 0;
};

// The holders of `port` among `rows`: each owner once, lowest pid first, without `self` and
// without unknown owners, named by `nameOf`.
std::vector<PortHolder> holdersInTable(std::uint16_t port, std::span<const UdpTableRow> rows,
                                       int self, const std::function<std::string(int)>& nameOf);

// "netlocus (pid 1234)", several joined by ", ", or "another program" when none is known.
std::string holderText(const std::vector<PortHolder>& holders);

} // namespace netlocus
