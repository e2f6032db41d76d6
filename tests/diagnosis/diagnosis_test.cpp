// The pure parts of explaining an empty result: when it needs explaining, which reasons apply,
// whether ufw's configuration enables it, where Windows Defender Firewall keeps the replies out
// and with what command to let them in, and which links are plugged in without an address.
#include "discovery/diagnosis/hostfirewall.h"
#include "discovery/diagnosis/searchnotice.h"
#include "discovery/diagnosis/unaddressedlinks.h"
#include "discovery/diagnosis/windowsfirewall.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace netlocus {
namespace {

using namespace std::chrono_literals;
using Duration = std::chrono::steady_clock::duration;

// One case for untilExplaining: the time since the probes went out, and the wait left before an
// empty result is explained, or nothing when no explanation is due.
struct TimingCase {
    const char* name;
    SearchOutcome outcome;
    bool anythingFound;
    Duration sinceProbes;
    std::optional<Duration> expected;
};

// A default SearchOutcome, with neither flag set, stands for a search that ran.
TEST(UntilExplaining, WaitsForTheAnswersOnlyWhenTheSearchRan) {
    const SearchOutcome ran;
    // After a search that ran, the wait is answerWait less the time since the probes, held at zero
    // once it is over, so 1200ms gives answerWait - 1200ms. A held port or no network needs no
    // wait, and anything found leaves nothing to explain.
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

// One case for noticeReasons: the search's outcome, what surrounds it, and the reasons expected in
// order.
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
    // The surroundings are the port's holders, the unaddressed links, the firewall in use and, for
    // Windows Defender Firewall, its block. When the search ran, a firewall and a cable are both
    // listed, firewall first. A held port is the only reason given, whatever else is found. With
    // no network a firewall is left out but a cable is still named.
    const ReasonCase cases[] = {
        {"silence with nothing to blame", ran, {{}, {}, HostFirewall::none}, {}},
        {"ufw", ran, {{}, {}, HostFirewall::ufw}, {firewall}},
        {"Windows Defender Firewall",
         ran,
         {{}, {}, HostFirewall::windowsDefender, {firewallPublicProfile, {}}},
         {firewall}},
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
    // The last ENABLED line decides. Quotes, surrounding spaces and a carriage return are allowed
    // and commented lines are skipped. The value must be exactly yes, and an empty configuration
    // counts as disabled.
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

TEST(WindowsFirewall, RuleLocalPortsTakeInThePortByNumberRangeOrWildcard) {
    // Ports are a wildcard or a comma-separated list of numbers and inclusive ranges, with
    // optional spaces. A range missing an end matches nothing. A reversed range does not stop a
    // later 2198 in the list from matching.
    const std::pair<const char*, bool> cases[] = {
        {"*", true},           {"2198", true},       {"80,2198", true}, {"2190-2200", true},
        {"5353, 2198", true},  {"2199-2300", false}, {"21980", false},  {"2197", false},
        {"RPC", false},        {"", false},          {"2198-", false},  {"-2198", false},
        {"100-50,2198", true},
    };
    for (const auto& [ports, included] : cases)
        EXPECT_EQ(firewallPortsInclude(ports, 2198), included) << '"' << ports << '"';
}

// NET_FW_PROFILE2_ALL
constexpr unsigned everyFirewallProfile = 0x7FFFFFFF;

struct WindowsFirewallCase {
    const char* name;
    WindowsFirewallReading reading;
    WindowsFirewallBlock expected;
    const char* command;
};

TEST(WindowsFirewall, KeepsTheRepliesOutWhereNoRuleLetsThemInOrThisProgramsRuleBlocks) {
    const std::string self = R"(C:\Program Files\Netlocus\netlocus.exe)";
    constexpr unsigned domain = firewallDomainProfile, privat = firewallPrivateProfile,
                       pub = firewallPublicProfile;
    // Builds an enabled inbound rule with the given allow flag, profiles and program, using UDP
    // and port 2198 unless told otherwise. An empty program means the rule covers every program.
    const auto rule = [&](const char* name, bool allows, unsigned profiles, std::string program,
                          int protocol = firewallUdp, const char* ports = "2198") {
        return WindowsFirewallRule{name,   std::move(program), true,  true,
                                   allows, protocol,           ports, profiles};
    };
    const WindowsFirewallRule installers = rule("Netlocus", true, privat, self);
    // What dismissing the first-run prompt on a public network leaves: a block for the program.
    const WindowsFirewallRule dismissed = rule("netlocus.exe", false, pub, self, firewallUdp, "*");
    WindowsFirewallRule disabled = rule("Netlocus", true, pub, self);
    disabled.enabled = false;
    WindowsFirewallRule outbound = rule("Netlocus", true, pub, self);
    outbound.inbound = false;
    // Builds a reading with the firewall on for every profile and no profile allowing inbound
    // traffic by default, unless the case says otherwise.
    const auto reading = [&](unsigned active, std::vector<WindowsFirewallRule> rules,
                             unsigned enabled = everyFirewallProfile, unsigned inboundAllowed = 0) {
        return WindowsFirewallReading{self, active, enabled, inboundAllowed, std::move(rules)};
    };
    const char* const addPublic = "netsh advfirewall firewall add rule name=Netlocus dir=in "
                                  "action=allow protocol=UDP localport=2198 profile=public";
    // A profile is blocked when it is active, its firewall is on, inbound is not allowed by
    // default, and no enabled inbound allow rule matches UDP or any protocol, port 2198, and this
    // program or every program. The program path is compared without regard to letter case. A
    // program's own block rule on an active profile is named and the command turns it to allow,
    // while a port block for every program is not reported.
    const WindowsFirewallCase cases[] = {
        {"the installer's rule, on a private network", reading(privat, {installers}), {}, ""},
        {"the installer's rule, on a public network",
         reading(pub, {installers}),
         {pub, {}},
         addPublic},
        {"no rule, on a domain and a public network",
         reading(domain | pub, {}),
         {domain | pub, {}},
         "netsh advfirewall firewall add rule name=Netlocus dir=in action=allow protocol=UDP "
         "localport=2198 profile=domain,public"},
        {"the firewall off for the public profile", reading(pub, {}, privat), {}, ""},
        {"inbound allowed by default", reading(pub, {}, everyFirewallProfile, pub), {}, ""},
        {"no network", reading(0, {}), {}, ""},
        {"a port rule for every program",
         reading(pub, {rule("UDP 2198", true, everyFirewallProfile, "")}),
         {},
         ""},
        {"a rule for every protocol, with the path in other letter case",
         reading(pub, {rule("Netlocus", true, pub, R"(c:\program files\netlocus\NETLOCUS.EXE)",
                            firewallAnyProtocol, "")}),
         {},
         ""},
        {"a rule for TCP",
         reading(pub, {rule("Netlocus", true, pub, self, 6)}),
         {pub, {}},
         addPublic},
        {"a rule for another port",
         reading(pub, {rule("Netlocus", true, pub, self, 17, "2199")}),
         {pub, {}},
         addPublic},
        {"a rule for another program",
         reading(pub, {rule("Other", true, pub, R"(C:\Other\other.exe)")}),
         {pub, {}},
         addPublic},
        {"a disabled rule and an outbound one",
         reading(pub, {disabled, outbound}),
         {pub, {}},
         addPublic},
        {"the dismissed prompt's block wins over an allow rule",
         reading(pub, {rule("UDP 2198", true, everyFirewallProfile, ""), dismissed}),
         {pub, "netlocus.exe"},
         "netsh advfirewall firewall set rule name=\"netlocus.exe\" dir=in new action=allow"},
        {"the dismissed prompt's block on a private network",
         reading(privat, {installers, dismissed}),
         {},
         ""},
        {"an administrator's block of the port for every program",
         reading(pub, {rule("Block 2198", false, everyFirewallProfile, "")}),
         {},
         ""},
    };
    for (const WindowsFirewallCase& c : cases) {
        const WindowsFirewallBlock block = windowsFirewallBlock(c.reading, 2198);
        EXPECT_EQ(block.profiles, c.expected.profiles) << c.name;
        EXPECT_EQ(block.blockingRule, c.expected.blockingRule) << c.name;
        // The command is checked only when a block exists. It either adds a rule for the blocked
        // profiles, listed as domain,public, or sets the named blocking rule to allow.
        if (block.any()) {
            EXPECT_EQ(windowsFirewallCommand(block, 2198), c.command) << c.name;
        }
    }
}

TEST(UnaddressedLinks, ArePluggedInBroadcastLinksWithoutAnIpv4Address) {
    // A link counts as plugged in when it is up, running and broadcast-capable. So eth2, without
    // carrier, and eth3, which is down, are left out, as are loopback and point-to-point links.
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
    // Links named in the interface list have an address and drop out. With an empty list eth0 is
    // named too, and the order follows the links.
    EXPECT_EQ(unaddressedLinks(links, std::vector{eth0, loopback}),
              (std::vector<std::string>{"eth1", "eth4"}));
    EXPECT_EQ(unaddressedLinks(links, std::vector<NetworkInterface>{}),
              (std::vector<std::string>{"eth0", "eth1", "eth4"}));
}

} // namespace
} // namespace netlocus
