/*
 * Decides, profile by profile, whether inbound UDP datagrams to a port of this program are kept
 * out, and turns that decision into a netsh command. windowsFirewallBlock checks each rule through
 * matches(), which uses firewallPortsInclude() and samePath(). windowsFirewallCommand reads only
 * the block that windowsFirewallBlock produced, and walks the profiles in the same order.
 */
#include "discovery/diagnosis/windowsfirewall.h"

#include <algorithm>
#include <charconv>
#include <ranges>

namespace netlocus {

namespace {

// This is the order in which profiles are checked and in which they are named in the command.
constexpr unsigned everyProfile[] = {firewallDomainProfile, firewallPrivateProfile,
                                     firewallPublicProfile};

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::optional<unsigned> number(std::string_view text) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Rejects trailing text and values outside unsigned, so "2198x" or an empty item gives
    // nothing.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Windows compares program paths without regard to case.
bool samePath(std::string_view a, std::string_view b) {
    const auto folded = [](char c) {
        // Folds ASCII capitals only; every other byte, UTF-8 sequences included, compares exactly.
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
    };
    return std::ranges::equal(a, b, {}, folded, folded);
}

// The rule applies to a UDP datagram to `port` of `program`, in `profile`.
bool matches(const WindowsFirewallRule& rule, unsigned profile, std::string_view program,
             std::uint16_t port) {
    return rule.enabled && rule.inbound && (rule.profiles & profile) != 0 &&
           // A rule for every protocol has no ports: it takes in every port.
           (rule.protocol == firewallAnyProtocol ||
            (rule.protocol == firewallUdp && firewallPortsInclude(rule.localPorts, port))) &&
           (rule.program.empty() || samePath(rule.program, program));
}

const char* profileKeyword(unsigned profile) {
    switch (profile) {
    case firewallDomainProfile:
        return "domain";
    case firewallPrivateProfile:
        return "private";
    default:
        return "public";
    }
}

} // namespace

bool firewallPortsInclude(std::string_view ports, std::uint16_t port) {
    for (const auto part : ports | std::views::split(',')) {
        const std::string_view item = trimmed(std::string_view(part.begin(), part.end()));
        if (item == "*")
            return true;
        const auto dash = item.find('-');
        // For "2190-2200" low is 2190 and high is 2200. Without a dash, high equals low, so "2198"
        // is a range of one. A malformed item is skipped rather than treated as an error.
        const auto low = number(item.substr(0, dash));
        const auto high = dash == std::string_view::npos ? low : number(item.substr(dash + 1));
        if (low && high && *low <= port && port <= *high)
            return true;
    }
    return false;
}

WindowsFirewallBlock windowsFirewallBlock(const WindowsFirewallReading& reading,
                                          std::uint16_t port) {
    WindowsFirewallBlock block;
    // Takes the profiles that are active, have the firewall on and block inbound traffic by
    // default. For example, active 0x6, enabled 0x7 and inbound-allowed 0x2 leave 0x4, the public
    // profile alone.
    const unsigned filtered =
        reading.activeProfiles & reading.enabledProfiles & ~reading.inboundAllowedProfiles;
    for (const unsigned profile : everyProfile) {
        if ((filtered & profile) == 0)
            continue;
        const auto applying = [&](const WindowsFirewallRule& rule) {
            return matches(rule, profile, reading.program, port);
        };
        // A block rule naming a program that matches this one keeps the replies out whatever allow
        // rules say. The first such rule found, across all profiles, is the one reported.
        const auto ours = std::ranges::find_if(reading.rules, [&](const auto& rule) {
            return !rule.allows && !rule.program.empty() && applying(rule);
        });
        if (ours != reading.rules.end()) {
            if (block.blockingRule.empty())
                block.blockingRule = ours->name;
        } else if (std::ranges::any_of(reading.rules, applying)) {
            // Let in by an allow rule, or blocked for every program: the latter is an
            // administrator's deliberate choice, which the notice does not argue with.
            continue;
        }
        // Reached when a program's block rule applies, or when no rule applies and the default
        // blocks.
        block.profiles |= profile;
    }
    return block;
}

std::string windowsFirewallCommand(const WindowsFirewallBlock& block, std::uint16_t port) {
    // Only the rule's name enters this command; the block's profiles do not.
    if (!block.blockingRule.empty())
        return "netsh advfirewall firewall set rule name=\"" + block.blockingRule +
               "\" dir=in new action=allow";
    std::string profiles;
    for (const unsigned profile : everyProfile) {
        if ((block.profiles & profile) == 0)
            continue;
        // The keywords are joined by commas, so profiles 0x5 give "domain,public".
        if (!profiles.empty())
            profiles += ',';
        profiles += profileKeyword(profile);
    }
    return "netsh advfirewall firewall add rule name=Netlocus dir=in action=allow protocol=UDP "
           "localport=" +
           std::to_string(port) + " profile=" + profiles;
}

} // namespace netlocus
