/*
 * Finds, on Linux, which processes hold a UDP port by joining two views of /proc: the socket
 * tables give the inodes of the sockets bound to the port, and each process's fd links name the
 * sockets it has open as "socket:[inode]". udpPortHolders takes the inodes from both the IPv4 and
 * IPv6 tables, scans processes only when it has found at least one, and sorts the holders by pid.
 * Names come from each process's comm file.
 */
#include "discovery/diagnosis/portholder.h"
#include "discovery/text/utf8text.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>
#include <unistd.h>

namespace netlocus {

namespace {

// The inodes of the sockets in one /proc/net/udp* table whose local port is `port`. A line reads
// "sl local_address rem_address st tx_queue:rx_queue tr:tm->when retrnsmt uid timeout inode ...",
// with the local address as hexadecimal "ADDRESS:PORT".
void collectSocketInodes(const std::string& table, std::uint16_t port,
                         std::set<std::string>& inodes) {
    std::ifstream file(table);
    std::string line;
    // A table that cannot be opened fails here and in the loop, leaving the inodes untouched.
    std::getline(file, line); // the heading
    while (std::getline(file, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
        // A line with fewer than ten fields is skipped.
        if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >>
              timeout >> inode))
            continue;
        // The port is the hexadecimal part after the last colon: "0100007F:0896" gives 0x896,
        // which is 2198.
        const std::size_t colon = local.rfind(':');
        unsigned localPort = 0;
        if (colon == std::string::npos ||
            std::from_chars(local.data() + colon + 1, local.data() + local.size(), localPort, 16)
                    .ec != std::errc())
            continue;
        if (localPort == port && inode != "0")
            inodes.insert(inode);
    }
}

bool holdsOneOf(const std::filesystem::path& fdDirectory, const std::set<std::string>& inodes) {
    std::error_code error;
    // A process whose fd directory we may not read yields an empty iteration and counts as holding
    // nothing.
    for (const auto& fd : std::filesystem::directory_iterator(fdDirectory, error)) {
        std::error_code readError;
        const std::string target = std::filesystem::read_symlink(fd.path(), readError).string();
        // In "socket:[12345]" (14 characters), substr(8, 5) is the inode "12345", found between
        // the eight-character prefix and the closing bracket.
        if (!readError && target.starts_with("socket:[") && target.ends_with("]") &&
            inodes.contains(target.substr(8, target.size() - 9)))
            return true;
    }
    return false;
}

std::string commandName(const std::filesystem::path& processDirectory) {
    std::ifstream file(processDirectory / "comm");
    std::string name;
    // getline drops comm's trailing newline; a vanished process gives an empty name.
    std::getline(file, name);
    // Each byte is widened on its own, so a UTF-8 "é" becomes two characters, and both then turn
    // into '?'.
    std::u16string wide(name.begin(), name.end());
    // The kernel keeps any bytes a process names itself with; show them as harmless text.
    for (char16_t& c : wide)
        if (c >= 0x80)
            c = u'?';
    return terminalSafeText(wide);
}

} // namespace

bool systemReservesPorts() {
    return false;
}

int thisProcessId() {
    return static_cast<int>(::getpid());
}

std::string processName(int pid) {
    return commandName(std::filesystem::path("/proc") / std::to_string(pid));
}

std::vector<PortHolder> udpPortHolders(std::uint16_t port) {
    const std::string procRoot = "/proc";
    const int self = thisProcessId();
    std::set<std::string> inodes;
    collectSocketInodes(procRoot + "/net/udp", port, inodes);
    collectSocketInodes(procRoot + "/net/udp6", port, inodes);
    std::vector<PortHolder> holders;
    if (inodes.empty())
        return holders;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(procRoot, error)) {
        const std::string name = entry.path().filename().string();
        int pid = 0;
        // Entries of /proc that are not wholly a number, such as "self", are skipped, along with
        // this process itself.
        if (std::from_chars(name.data(), name.data() + name.size(), pid).ptr !=
                name.data() + name.size() ||
            pid <= 0 || pid == self)
            continue;
        if (holdsOneOf(entry.path() / "fd", inodes))
            holders.push_back({pid, commandName(entry.path())});
    }
    // Directory order says nothing about pid order, so the holders are sorted here.
    std::sort(holders.begin(), holders.end(),
              [](const PortHolder& a, const PortHolder& b) { return a.pid < b.pid; });
    return holders;
}

} // namespace netlocus
