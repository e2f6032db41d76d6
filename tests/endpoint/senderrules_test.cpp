// The pure rules of the receiving side: which senders can be a device, and how a datagram arrived.
#include "discovery/endpoint/sendercheck.h"
#include "tests/support/testvalues.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace netlocus {
namespace {

using test::socketAddress;

constexpr unsigned loopbackIndex = 1;
constexpr unsigned linkIndex = 2;

// A host like the test network's: 192.0.2.1 and 2001:db8::1 on its link, loopback as usual.
HostAddresses testHost() {
    HostAddresses host;
    host.loopbackInterfaces = {loopbackIndex};
    for (const char* text : {"127.0.0.1", "192.0.2.1"}) {
        in_addr address{};
        ::inet_pton(AF_INET, text, &address);
        host.ipv4.push_back(address);
    }
    for (const char* text : {"::1", "2001:db8::1", "fe80::1"}) {
        in6_addr address{};
        ::inet_pton(AF_INET6, text, &address);
        host.ipv6.push_back(address);
    }
    return host;
}

struct SenderCase {
    const char* sender;
    Arrival arrival;
    SenderVerdict verdict;
};

void PrintTo(const SenderCase& c, std::ostream* out) {
    *out << c.sender << (c.arrival == Arrival::OverLoopback ? " over loopback" : " from network");
}

class SenderRule : public ::testing::TestWithParam<SenderCase> {};

TEST_P(SenderRule, KeepsOnlySendersThatCanBeADevice) {
    const SenderCase& c = GetParam();
    EXPECT_EQ(checkSender(socketAddress(c.sender), c.arrival, testHost()), c.verdict);
}

constexpr Arrival network = Arrival::FromNetwork;
constexpr Arrival loopback = Arrival::OverLoopback;
constexpr SenderVerdict keep = SenderVerdict::Keep;
constexpr SenderVerdict drop = SenderVerdict::Drop;

INSTANTIATE_TEST_SUITE_P(
    IPv4, SenderRule,
    ::testing::Values(
        // devices
        SenderCase{"192.0.2.15", network, keep}, SenderCase{"10.0.0.1", network, keep},
        SenderCase{"1.0.0.0", network, keep}, SenderCase{"126.255.255.255", network, keep},
        SenderCase{"128.0.0.0", network, keep}, SenderCase{"223.255.255.255", network, keep},
        SenderCase{"240.0.0.1", network, keep}, SenderCase{"255.255.255.254", network, keep},
        SenderCase{"169.254.1.1", network, keep},
        // 0.0.0.0/8, 127.0.0.0/8, 224.0.0.0/4 and 255.255.255.255, however they arrived
        SenderCase{"0.0.0.0", network, drop}, SenderCase{"0.255.255.255", network, drop},
        SenderCase{"0.1.2.3", loopback, drop}, SenderCase{"127.0.0.1", network, drop},
        SenderCase{"127.0.0.1", loopback, drop}, SenderCase{"127.255.255.254", loopback, drop},
        SenderCase{"224.0.0.1", network, drop}, SenderCase{"239.255.255.255", network, drop},
        SenderCase{"255.255.255.255", network, drop}, SenderCase{"255.255.255.255", loopback, drop},
        // this host: only what came from it
        SenderCase{"192.0.2.1", loopback, keep}, SenderCase{"192.0.2.1", network, drop}));

INSTANTIATE_TEST_SUITE_P(
    IPv6, SenderRule,
    ::testing::Values(
        SenderCase{"2001:db8::2", network, keep}, SenderCase{"fe80::2", network, keep},
        SenderCase{"::1:0:0:0", network, keep}, SenderCase{"::fffe:7f00:1", network, keep},
        SenderCase{"feff:ffff::1", network, keep}, SenderCase{"64:ff9b::7f00:1", network, keep},
        // ::, ::1 and the rest of ::/96 (IPv4-compatible)
        SenderCase{"::", network, drop}, SenderCase{"::1", network, drop},
        SenderCase{"::1", loopback, drop}, SenderCase{"::7f00:1", network, drop},
        SenderCase{"::ffff:ffff", network, drop},
        // ::ffff:0:0/96 (IPv4-mapped), ff00::/8 (multicast)
        SenderCase{"::ffff:127.0.0.1", network, drop},
        SenderCase{"::ffff:192.0.2.9", loopback, drop}, SenderCase{"::ffff:0:0", network, drop},
        SenderCase{"ff02::1", network, drop}, SenderCase{"ff00::", loopback, drop},
        // this host
        SenderCase{"2001:db8::1", loopback, keep}, SenderCase{"2001:db8::1", network, drop},
        SenderCase{"fe80::1", network, drop}));

TEST(SenderRule, AnyOtherFamilyIsDropped) {
    sockaddr_storage unix{};
    unix.ss_family = AF_UNIX;
    EXPECT_EQ(checkSender(unix, Arrival::OverLoopback, testHost()), SenderVerdict::Drop);
}

TEST(SenderRule, WithoutTheHostsAddressesOnlyTheRangesDrop) {
    EXPECT_EQ(checkSender(socketAddress("192.0.2.1"), Arrival::FromNetwork, {}), keep);
    EXPECT_EQ(checkSender(socketAddress("127.0.0.1"), Arrival::OverLoopback, {}), drop);
}

// Linux reports the interface that holds the address for host-to-host traffic, never loopback.
TEST(ArrivalRule, LoopbackInterfaceOrAnOwnIPv4SourceCountAsFromThisHost) {
    const HostAddresses host = testHost();
    EXPECT_EQ(arrivalOf(socketAddress("127.0.0.1"), loopbackIndex, host), loopback);
    EXPECT_EQ(arrivalOf(socketAddress("2001:db8::1"), loopbackIndex, host), loopback);
    // Linux refuses an own IPv4 source from anywhere else, so this one came from the host.
    EXPECT_EQ(arrivalOf(socketAddress("192.0.2.1"), linkIndex, host), loopback);
    // IPv6 has no such refusal: an own IPv6 source on the link may be forged.
    EXPECT_EQ(arrivalOf(socketAddress("2001:db8::1"), linkIndex, host), network);
    EXPECT_EQ(arrivalOf(socketAddress("192.0.2.7"), linkIndex, host), network);
    EXPECT_EQ(arrivalOf(socketAddress("192.0.2.7"), 0, host), network) << "interface unknown";
}

} // namespace
} // namespace netlocus
