/*
 * Turns a system's UDP socket rows into the list of other processes holding a port, and turns that
 * list into text for a message.
 */
#include "discovery/diagnosis/portholder.h"

#include <algorithm>
#include <set>

namespace netlocus {

std::vector<PortHolder> holdersInTable(std::uint16_t port, std::span<const UdpTableRow> rows,
                                       int self, const std::function<std::string(int)>& nameOf) {
    // The set keeps each owner once and in pid order, so a process holding both an IPv4 and an
    // IPv6 socket is listed once; pid 0 and this process are left out.
    std::set<int> owners;
    for (const UdpTableRow& row : rows)
        if (row.port == port && row.pid != 0 && row.pid != self)
            owners.insert(row.pid);
    std::vector<PortHolder> holders;
    for (const int pid : owners)
        holders.push_back({pid, nameOf(pid)});
    return holders;
}

std::string holderText(const std::vector<PortHolder>& holders) {
    if (holders.empty())
        return "another program";
    std::string text;
    for (const PortHolder& holder : holders) {
        if (!text.empty())
            text += ", ";
        // For example, {90, ""} and {412, "dnsmasq"} read "a program (pid 90), dnsmasq (pid 412)".
        text += (holder.name.empty() ? std::string("a program") : holder.name) + " (pid " +
                std::to_string(holder.pid) + ")";
    }
    return text;
}

} // namespace netlocus
