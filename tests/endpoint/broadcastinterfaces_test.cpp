// Which interfaces a search sends through, chosen from lists of addresses as the system reports
// them.
#include "discovery/search/broadcastinterfaces.h"

#include <gtest/gtest.h>

namespace netlocus {
namespace {

// The four flags the first test shows an interface needs to be chosen; loopback excludes it even
// with all four.
constexpr unsigned usable =
    interfaceUp | interfaceRunning | interfaceBroadcast | interfaceMulticast;
// All usable flags but one, for an interface lacking just that condition.
constexpr unsigned without(unsigned flag) {
    return usable & ~flag;
}

// One address entry as the system reports it; the IPv4 text is parsed into entry.address, and
// flags default to usable.
NetworkInterface address(const char* name, unsigned index, const char* ipv4,
                         unsigned flags = usable) {
    NetworkInterface entry;
    entry.name = name;
    entry.index = index;
    entry.flags = flags;
    ::inet_pton(AF_INET, ipv4, &entry.address);
    return entry;
}

// "name address" for each chosen interface.
std::vector<std::string> chosen(std::vector<NetworkInterface> addresses,
                                std::vector<std::string> only = {}) {
    // Formats each chosen entry back to dotted text, keeping the order selectBroadcastInterfaces
    // returns.
    std::vector<std::string> result;
    for (const NetworkInterface& entry : selectBroadcastInterfaces(addresses, only)) {
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &entry.address, text, sizeof text);
        result.push_back(entry.name + " " + text);
    }
    return result;
}

using Names = std::vector<std::string>;

TEST(BroadcastInterfaces, OnlyInterfacesThatAreUpRunningAndCanBroadcastAreChosen) {
    // Of eight entries only eth0 and wlan0 qualify: lo and tun0 lack broadcast, eth1 and eth2 each
    // miss one flag, odd carries loopback, and gone has index 0.
    EXPECT_EQ(
        chosen(
            {address("lo", 1, "127.0.0.1", interfaceUp | interfaceRunning | interfaceLoopback),
             address("eth0", 2, "192.168.1.5"),
             address("eth1", 3, "10.0.0.5", without(interfaceRunning)), // no carrier
             address("eth2", 4, "10.0.1.5", without(interfaceUp)),      // switched off
             address("tun0", 5, "10.8.0.2", interfaceUp | interfaceRunning | interfacePointToPoint),
             address("odd", 6, "10.0.2.5", usable | interfaceLoopback), // loopback anyway
             address("gone", 0, "10.0.3.5"), // vanished before its index was read
             address("wlan0", 7, "172.16.0.9")}),
        (Names{"eth0 192.168.1.5", "wlan0 172.16.0.9"}));
}

TEST(BroadcastInterfaces, AnInterfaceWithSeveralAddressesIsChosenOnceWithItsFirst) {
    EXPECT_EQ(chosen({address("eth0", 2, "192.168.1.5"), address("eth0", 2, "192.168.1.6"),
                      address("eth0", 2, "10.1.1.1"), address("eth1", 3, "10.0.0.5")}),
              (Names{"eth0 192.168.1.5", "eth1 10.0.0.5"}));
}

TEST(BroadcastInterfaces, TwoInterfacesOnOneSubnetAreBothChosen) {
    // Sharing a subnet does not let one interface stand for the other.
    EXPECT_EQ(chosen({address("eth0", 2, "192.168.1.5"), address("usb0", 9, "192.168.1.77")}),
              (Names{"eth0 192.168.1.5", "usb0 192.168.1.77"}));
}

TEST(BroadcastInterfaces, ARestrictionKeepsOnlyTheNamedInterfaces) {
    const std::vector<NetworkInterface> addresses = {
        address("eth0", 2, "192.168.1.5"), address("eth1", 3, "10.0.0.5"),
        address("eth2", 4, "10.0.1.5", without(interfaceRunning))};
    EXPECT_EQ(chosen(addresses, {"eth1"}), (Names{"eth1 10.0.0.5"}));
    // The restriction filters by name only: its order, and names with no entry, change nothing
    // else.
    EXPECT_EQ(chosen(addresses, {"eth1", "eth0"}), (Names{"eth0 192.168.1.5", "eth1 10.0.0.5"}))
        << "in the system's order, not the restriction's";
    EXPECT_EQ(chosen(addresses, {"eth2"}), Names{}) << "a named interface must still qualify";
    EXPECT_EQ(chosen(addresses, {"eth9"}), Names{});
}

// An empty list yields an empty result.
TEST(BroadcastInterfaces, NoAddressesChooseNothing) {
    EXPECT_EQ(chosen({}), Names{});
}

} // namespace
} // namespace netlocus
