// The pure parts of explaining an empty result: when it needs explaining, which reasons apply,
// whether ufw's configuration enables it, and which links are plugged in without an address.
#include "hostfirewall.h"
#include "searchnotice.h"
#include "unaddressedlinks.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace netlocus {
namespace {

using namespace std::chrono_literals;
using Duration = std::chrono::steady_clock::duration;

struct TimingCase {
    const char* name;
    SearchOutcome outcome;
    bool anythingFound;
    Duration sinceProbes;
    std::optional<Duration> expected;
};

TEST(UntilExplaining, WaitsForTheAnswersOnlyWhenTheSearchRan) {
    const SearchOutcome ran;
    const TimingCase cases[] = {
        {"ran, just now", ran, false, 0s, answerWait},
        {"ran, a moment ago", ran, false, 1200ms, answerWait - 1200ms},
        {"ran, one tick before the wait is over", ran, false, answerWait - 1ns, 1ns},
        {"ran, the wait is over", ran, false, answerWait, Duration::zero()},
        {"ran, long ago", ran, false, 1h, Duration::zero()},
        {"ran, something found", ran, true, 1h, std::nullopt},
        {"port held, at once", {.portHeld = true}, false, 0s, Duration::zero()},
        {"no network, at once", {.noNetwork = true}, false, 0s, Duration::zero()},
        {"no network, something found since", {.noNetwork = true}, true, 0s, std::nullopt},
    };
    for (const TimingCase& c : cases)
        EXPECT_EQ(untilExplaining(c.outcome, c.anythingFound, c.sinceProbes), c.expected) << c.name;
}

struct ReasonCase {
    const char* name;
    SearchOutcome outcome;
    SearchSurroundings surroundings;
    std::vector<NoticeReason> expected;
};

TEST(NoticeReasons, NameWhatOnThisHostIsLikelyToBlame) {
    using enum NoticeReason;
    const SearchOutcome ran;
    const SearchOutcome held{.portHeld = true};
    const SearchOutcome unreachable{.noNetwork = true};
    const std::vector<std::string> cable{"eth1"};
    const ReasonCase cases[] = {
        {"silence with nothing to blame", ran, {{}, {}, HostFirewall::none}, {}},
        {"ufw", ran, {{}, {}, HostFirewall::ufw}, {firewall}},
        {"firewalld and a cable",
         ran,
         {{}, cable, HostFirewall::firewalld},
         {firewall, unaddressedLink}},
        {"a cable beside a LAN", ran, {{}, cable, HostFirewall::none}, {unaddressedLink}},
        {"held port, the holder unknown", held, {{}, {}, HostFirewall::none}, {portHeld}},
        {"held port, whatever else",
         held,
         {{{7, "netlocus"}}, cable, HostFirewall::ufw},
         {portHeld}},
        {"no network", unreachable, {{}, {}, HostFirewall::none}, {noNetwork}},
        {"no network but a cable; a firewall cannot matter",
         unreachable,
         {{}, cable, HostFirewall::ufw},
         {noNetwork, unaddressedLink}},
    };
    for (const ReasonCase& c : cases)
        EXPECT_EQ(noticeReasons(c.outcome, c.surroundings), c.expected) << c.name;
}

TEST(HostFirewall, UfwIsEnabledByTheLastEnabledLineOfItsConfiguration) {
    const std::pair<const char*, bool> cases[] = {
        {"ENABLED=yes\n", true},
        {"# /etc/ufw/ufw.conf\nENABLED=no\nLOGLEVEL=low\n", false},
        {"ENABLED=\"yes\"\n", true},
        {"  ENABLED=yes  \r\n", true},
        {"ENABLED=no\nENABLED=yes", true},
        {"ENABLED=yes\nENABLED=no\n", false},
        {"#ENABLED=yes\n", false},
        {"ENABLED=yesterday\n", false},
        {"IPV6=yes\n", false},
        {"", false},
    };
    for (const auto& [configuration, enabled] : cases)
        EXPECT_EQ(ufwEnabledIn(configuration), enabled) << '"' << configuration << '"';
}

TEST(UnaddressedLinks, ArePluggedInBroadcastLinksWithoutAnIpv4Address) {
    constexpr unsigned pluggedIn = interfaceUp | interfaceRunning | interfaceBroadcast;
    const std::vector<InterfaceLink> links = {
        {"lo", interfaceUp | interfaceRunning | interfaceLoopback},
        {"eth0", pluggedIn},                             // has an address
        {"eth1", pluggedIn | interfaceMulticast},        // the cable
        {"eth2", interfaceUp | interfaceBroadcast},      // no carrier
        {"eth3", interfaceBroadcast | interfaceRunning}, // down
        {"wg0", interfaceUp | interfaceRunning | interfacePointToPoint},
        {"eth4", pluggedIn},
    };
    NetworkInterface eth0;
    eth0.name = "eth0";
    NetworkInterface loopback;
    loopback.name = "lo";
    EXPECT_EQ(unaddressedLinks(links, std::vector{eth0, loopback}),
              (std::vector<std::string>{"eth1", "eth4"}));
    EXPECT_EQ(unaddressedLinks(links, std::vector<NetworkInterface>{}),
              (std::vector<std::string>{"eth0", "eth1", "eth4"}));
}

} // namespace
} // namespace netlocus
