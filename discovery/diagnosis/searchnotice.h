// When an empty result needs explaining, and why it is empty: pure functions of what the search
// met, of how long ago its probes went out and of what was read of the host (hostsurroundings.h),
// so that they are tested without a clock or a host.
//
// A search that could not run (the port is held, there is no network to send on) is explained
// at once. One that ran is explained once its devices have had answerWait to reply and none has,
// if something on this host is likely to blame: a host firewall, or a link that is plugged in
// but has no IPv4 address. Once anything is listed there is nothing to explain.
#pragma once

#include "discovery/diagnosis/hostfirewall.h"
#include "discovery/diagnosis/portholder.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace netlocus {

// How long devices have to answer before silence counts: every device answers within a second.
inline constexpr std::chrono::seconds answerWait{3};

// What became of a search's attempt to run.
struct SearchOutcome {
    bool portHeld = false;  // the discovery port could not be bound: another program holds it
    bool noNetwork = false; // no interface with an IPv4 address to send through
    bool ran() const { return !portHeld && !noNetwork; }
};

// How long from `sinceProbes` until the search's result needs explaining: zero when it does now,
// nothing when it never will (something was found).
std::optional<std::chrono::steady_clock::duration>
untilExplaining(const SearchOutcome& outcome, bool anythingFound,
                std::chrono::steady_clock::duration sinceProbes);

// What this host's state looks like, read only when a result needs explaining (hostsurroundings.h).
struct SearchSurroundings {
    std::vector<PortHolder> portHolders;        // with a held port
    std::vector<std::string> unaddressedLinks;  // plugged in without an IPv4 address
    HostFirewall firewall = HostFirewall::none; // with a search that ran
    WindowsFirewallBlock windowsFirewall{};     // with windowsDefender
    bool portMayBeReserved = false; // held by none we see, on a system that reserves ports
    bool linkLocalByItself = false; // the system takes a link-local address by itself (Windows)
};

enum class NoticeReason { portHeld, noNetwork, firewall, unaddressedLink };

// The likely reasons for an empty result, most likely first; empty when nothing on this host is
// to blame (there may simply be no device).
std::vector<NoticeReason> noticeReasons(const SearchOutcome& outcome,
                                        const SearchSurroundings& surroundings);

} // namespace netlocus
