#include "discovery/diagnosis/hostfirewall.h"
#include "discovery/diagnosis/portholder.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

namespace netlocus {

namespace {

bool ufwEnabled() {
    std::ifstream file("/etc/ufw/ufw.conf");
    if (!file)
        return false;
    std::ostringstream text;
    text << file.rdbuf();
    return ufwEnabledIn(text.str());
}

// A firewalld filters only the network namespace it runs in. Another user's process hides its
// namespace from us: it then counts, as on an ordinary desktop, where firewalld runs as root in
// the one namespace there is.
bool sharesOurNetwork(const std::filesystem::path& process) {
    std::error_code error;
    const auto theirs = std::filesystem::read_symlink(process / "ns/net", error);
    if (error)
        return true;
    const auto ours = std::filesystem::read_symlink("/proc/self/ns/net", error);
    return error || theirs == ours;
}

bool firewalldRunning() {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        int pid = 0;
        if (std::from_chars(name.data(), name.data() + name.size(), pid).ptr !=
            name.data() + name.size())
            continue;
        if (processName(pid) == "firewalld" && sharesOurNetwork(entry.path()))
            return true;
    }
    return false;
}

} // namespace

HostFirewallState activeHostFirewall() {
    if (ufwEnabled())
        return {HostFirewall::ufw};
    if (firewalldRunning())
        return {HostFirewall::firewalld};
    return {};
}

} // namespace netlocus
