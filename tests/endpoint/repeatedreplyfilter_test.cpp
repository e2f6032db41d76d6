// Telling a device's answer to our probe on a second interface from a new reply.
#include "repeatedreplyfilter.h"

#include <gtest/gtest.h>
#include <string>

namespace netlocus {
namespace {

// Views the text's characters as bytes without copying, so the span is valid only while the string
// it came from lives; each call below passes it straight into one admit call.
std::span<const std::uint8_t> bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// One datagram as the filter sees it, with the verdict admit must give it at its place in the
// case's sequence.
struct Arrival {
    std::u16string sender;
    std::uint16_t port;
    std::string datagram;
    unsigned interfaceIndex;
    bool admitted;
};

// The name becomes the test's name through the generator at the end of the instantiation, so it
// must stay unique and made of letters only.
struct Case {
    const char* name;
    std::vector<Arrival> arrivals;
};

class RepeatedReplyFilterTest : public ::testing::TestWithParam<Case> {};

// One filter serves every arrival of a case in turn, so each verdict depends on those before it;
// the index in the message tells which arrival failed.
TEST_P(RepeatedReplyFilterTest, AdmitsWhatIsNoRepeatFromAnotherInterface) {
    RepeatedReplyFilter filter;
    for (std::size_t i = 0; i < GetParam().arrivals.size(); ++i) {
        const Arrival& arrival = GetParam().arrivals[i];
        EXPECT_EQ(filter.admit(arrival.sender, arrival.port, bytes(arrival.datagram),
                               arrival.interfaceIndex),
                  arrival.admitted)
            << "arrival " << i;
    }
}

// Static storage, so spans made from it stay valid for the whole run.
const std::string knx = "Here I am\nKNX 2.1";

// The fourth arrival in the second case shows that a dropped repeat on interface 3 does not
// displace interface 2. Interface 0 is admitted each time and not remembered, so the later one on
// 4 is no repeat. In the last case, "192.0.2." with "3" + knx would equal the first arrival if
// sender and bytes were simply joined.
INSTANTIATE_TEST_SUITE_P(
    Cases, RepeatedReplyFilterTest,
    ::testing::Values(
        Case{"RepeatOnAnotherInterfaceIsDropped",
             {{u"192.0.2.3", 2198, knx, 2, true}, {u"192.0.2.3", 2198, knx, 3, false}}},
        Case{"RepeatOnTheSameInterfaceIsKept",
             {{u"192.0.2.3", 2198, knx, 2, true},
              {u"192.0.2.3", 2198, knx, 2, true},
              {u"192.0.2.3", 2198, knx, 3, false},
              {u"192.0.2.3", 2198, knx, 2, true}}},
        Case{"OtherBytesAreNoRepeat",
             {{u"192.0.2.3", 2198, knx, 2, true},
              {u"192.0.2.3", 2198, knx + " ", 3, true},
              {u"192.0.2.3", 2198, std::string("Here I am\0", 10), 3, true},
              {u"192.0.2.3", 2198, std::string("Here I am\0", 10), 2, false}}},
        Case{"AnotherSenderAddressOrPortIsNoRepeat",
             {{u"192.0.2.3", 2198, knx, 2, true},
              {u"192.0.2.4", 2198, knx, 3, true},
              {u"192.0.2.3", 2199, knx, 3, true}}},
        Case{"AnEmptyDatagramIsComparedLikeAnyOther",
             {{u"192.0.2.3", 2198, "", 2, true}, {u"192.0.2.3", 2198, "", 3, false}}},
        Case{"AnUnknownInterfaceIsNeverDroppedNorRemembered",
             {{u"2001:DB8:0:0:0:0:0:3", 2198, knx, 0, true},
              {u"2001:DB8:0:0:0:0:0:3", 2198, knx, 0, true},
              {u"2001:DB8:0:0:0:0:0:3", 2198, knx, 4, true}}},
        Case{"SenderAndBytesDoNotRunIntoEachOther",
             {{u"192.0.2.3", 2198, knx, 2, true}, {u"192.0.2.", 2198, "3" + knx, 3, true}}}),
    [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

// After clear, the arrival on 3 is remembered afresh, so the one on 2 becomes the repeat.
TEST(RepeatedReplyFilter, ClearingForgetsTheEarlierSearch) {
    RepeatedReplyFilter filter;
    ASSERT_TRUE(filter.admit(u"192.0.2.3", 2198, bytes(knx), 2));
    filter.clear();
    EXPECT_EQ(filter.rememberedCount(), 0u);
    EXPECT_TRUE(filter.admit(u"192.0.2.3", 2198, bytes(knx), 3));
    EXPECT_FALSE(filter.admit(u"192.0.2.3", 2198, bytes(knx), 2));
}

// Twice the bound in distinct datagrams on interface 2, all admitted; only the first
// maximumRemembered stay, so "flood 0" on 3 is dropped and "flood 8000", taken to lie past the
// bound, passes.
TEST(RepeatedReplyFilter, AFloodFillsItOnlyUpToTheBoundAndThenPassesEverything) {
    RepeatedReplyFilter filter;
    for (std::size_t i = 0; i < 2 * RepeatedReplyFilter::maximumRemembered; ++i)
        ASSERT_TRUE(filter.admit(u"192.0.2.3", 2198, bytes("flood " + std::to_string(i)), 2));
    EXPECT_EQ(filter.rememberedCount(), RepeatedReplyFilter::maximumRemembered);
    EXPECT_FALSE(filter.admit(u"192.0.2.3", 2198, bytes("flood 0"), 3)) << "remembered";
    EXPECT_TRUE(filter.admit(u"192.0.2.3", 2198, bytes("flood 8000"), 3)) << "beyond the bound";
}

// Ports 1000 to 1999 make each large datagram new; what stays must fit the byte budget divided by
// 8192, yet be more than none.
TEST(RepeatedReplyFilter, LargeDatagramsAreBoundedByTheirBytes) {
    RepeatedReplyFilter filter;
    const std::string large(8192, 'x');
    for (int i = 0; i < 1000; ++i)
        ASSERT_TRUE(
            filter.admit(u"192.0.2.3", static_cast<std::uint16_t>(1000 + i), bytes(large), 2));
    EXPECT_LE(filter.rememberedCount(), RepeatedReplyFilter::maximumRememberedBytes / large.size());
    EXPECT_GT(filter.rememberedCount(), 0u);
}

} // namespace
} // namespace netlocus
