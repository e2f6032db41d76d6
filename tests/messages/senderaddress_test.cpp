#include "discovery/endpoint/senderaddress.h"
#include "discovery/sockets/socketplatform.h"

#include <gtest/gtest.h>
#include <string>

namespace netlocus {
namespace {

struct AddressCase {
    const char* written; // as inet_pton reads it
    std::u16string text;
};

void PrintTo(const AddressCase& c, std::ostream* out) {
    *out << c.written;
}

class Ipv4SenderAddress : public testing::TestWithParam<AddressCase> {};

TEST_P(Ipv4SenderAddress, IsDottedDecimalWithoutLeadingZeros) {
    in_addr address{};
    // ASSERT stops a mistyped case before senderAddressText reads the zero-initialized address.
    ASSERT_EQ(inet_pton(AF_INET, GetParam().written, &address), 1);
    EXPECT_EQ(senderAddressText(address), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Addresses, Ipv4SenderAddress,
                         testing::Values(AddressCase{"192.0.2.15", u"192.0.2.15"},
                                         AddressCase{"0.0.0.0", u"0.0.0.0"},
                                         AddressCase{"255.255.255.255", u"255.255.255.255"},
                                         AddressCase{"10.100.1.9", u"10.100.1.9"},
                                         AddressCase{"1.20.100.200", u"1.20.100.200"}));

class Ipv6SenderAddress : public testing::TestWithParam<AddressCase> {};

TEST_P(Ipv6SenderAddress, IsEightUpperCaseGroupsNeverShortened) {
    in6_addr address{};
    ASSERT_EQ(inet_pton(AF_INET6, GetParam().written, &address), 1);
    EXPECT_EQ(senderAddressText(address), GetParam().text);
}

// fe80::abcd:ef shows leading zeros dropped within a group, so 00EF becomes EF. 1:0:0:2::3 shows
// that zero runs stay written out in full.
INSTANTIATE_TEST_SUITE_P(
    Addresses, Ipv6SenderAddress,
    testing::Values(AddressCase{"2001:db8::2", u"2001:DB8:0:0:0:0:0:2"},
                    AddressCase{"::", u"0:0:0:0:0:0:0:0"}, AddressCase{"::1", u"0:0:0:0:0:0:0:1"},
                    AddressCase{"fe80::abcd:ef", u"FE80:0:0:0:0:0:ABCD:EF"},
                    AddressCase{"::ffff:192.0.2.1", u"0:0:0:0:0:FFFF:C000:201"},
                    AddressCase{"1:0:0:2::3", u"1:0:0:2:0:0:0:3"},
                    AddressCase{"ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff",
                                u"FFFF:FFFF:FFFF:FFFF:FFFF:FFFF:FFFF:FFFF"},
                    AddressCase{"2001:db8:0:1000:f00:a0:b:c", u"2001:DB8:0:1000:F00:A0:B:C"}));

} // namespace
} // namespace netlocus
