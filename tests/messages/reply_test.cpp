/*
 * Tests handleReply, which turns a datagram's bytes and the sender's address text into a
 * ReplyResult: a DeviceEntry, ReplyIgnored or a ReplyRejection. A table of ReplyCase rows drives
 * one parameterized test, and each row gives a datagram and the exact result it must produce.
 * Separate tests check four more things: the program's own search probes are ignored, the sender
 * text is copied into the label unchanged, only the bytes inside the given span are read, and a
 * large datagram still yields its full label. A last test pins the probe bytes and their order.
 * The PrintTo overloads make gtest print results readably when a comparison fails.
 */
#include "discovery/protocol/probes.h"
#include "discovery/protocol/reply.h"
#include "tests/support/testvalues.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace netlocus {

// Found by argument-dependent lookup, so it has to live beside DeviceEntry.
void PrintTo(const DeviceEntry& entry, std::ostream* out) {
    *out << "entry " << testing::PrintToString(entry.label) << " of kind "
         << static_cast<int>(entry.kind) << " with detail " << testing::PrintToString(entry.detail);
}

// With the DeviceEntry overload, these let gtest print whichever alternative of ReplyResult came
// back when an EXPECT_EQ fails, instead of dumping raw bytes.
void PrintTo(ReplyIgnored, std::ostream* out) {
    *out << "ignored";
}
void PrintTo(const ReplyRejection& rejection, std::ostream* out) {
    *out << "rejected: " << rejection.reason;
}

namespace {

using namespace std::string_literals;

using test::bytes;

// Expected outcomes shared by many rows; the rejection reason text is part of each expected value
// the rows are compared against.
const ReplyResult Ignored = ReplyIgnored{};
const ReplyResult NoLine = ReplyRejection{"the reply holds no line"};
const ReplyResult BadNumber = ReplyRejection{"the number of the reply is not an integer"};

constexpr std::u16string_view sender = u"192.0.2.15";

ReplyResult knx(std::u16string label, std::u16string detail = {}) {
    return DeviceEntry{std::move(label), DeviceKind::KnxServer, std::move(detail)};
}
ReplyResult voice(std::u16string label, std::u16string detail = {}) {
    return DeviceEntry{std::move(label), DeviceKind::VoiceControl, std::move(detail)};
}

// The name becomes the instance's suffix through the lambda in INSTANTIATE_TEST_SUITE_P, so it
// must be a valid gtest name of letters and digits.
struct ReplyCase {
    const char* name;
    std::string datagram;
    ReplyResult outcome;
};

// Prints only the name, so a failure message does not dump the datagram bytes.
void PrintTo(const ReplyCase& c, std::ostream* out) {
    *out << c.name;
}

class ReplyGrammar : public testing::TestWithParam<ReplyCase> {};

// With the s-suffixed literals, embedded NULs survive into the bytes, so "Here\0I am"s reaches
// handleReply as all 9 bytes.
TEST_P(ReplyGrammar, GivesTheEntryNothingOrTheRejectionItsBytesCallFor) {
    EXPECT_EQ(handleReply(bytes(GetParam().datagram), sender), GetParam().outcome);
}

const ReplyCase replyCases[] = {
    // No line 0 at all.
    {"Empty", "", NoLine},
    {"LineFeedsOnly", "\n\n\n", NoLine},

    // Line 0 decides whether the datagram is a reply.
    {"GreetingAlone", "Here I am", knx(u"192.0.2.15 [KNX Hubline Server]")},
    {"LeadingLineFeeds", "\n\nHere I am", knx(u"192.0.2.15 [KNX Hubline Server]")},
    {"GreetingRunOn", "Here I amazed", knx(u"192.0.2.15 [KNX Hubline Server]")},
    {"DashForm", "Here I am - anything # x", knx(u"192.0.2.15 [KNX Hubline Server]")},
    {"HighBytesAfterGreeting", "Here I am\xFF\x80", knx(u"192.0.2.15 [KNX Hubline Server]")},
    {"CRLFLine0", "Here I am\r\n", knx(u"192.0.2.15 [KNX Hubline Server]")},
    {"LowerCaseGreeting", "here I am", Ignored},
    {"BlankBeforeGreeting", " Here I am", Ignored},
    {"ShortGreeting", "Here I a", Ignored},
    {"NulInGreeting", "Here\0I am"s, Ignored},
    {"CRBeforeGreeting", "\r\nHere I am", Ignored},
    {"GreetingOnLine1", "Hello\nHere I am", Ignored},

    // The number of the "Here I am # " form.
    {"NumberThenDash", "Here I am # 7-1.0", knx(u"192.0.2.15 [KNX Hubline Server]")},
    {"NumberAlone", "Here I am # 7", knx(u"192.0.2.15 [KNX Hubline Server]")},
    {"HexNumber", "Here I am # $1F-x\nSL 2", voice(u"192.0.2.15 [Orvel-Speakline 2]", u"2")},
    {"BlanksBeforeNumber", "Here I am #   12", knx(u"192.0.2.15 [KNX Hubline Server]")},
    {"NulAfterNumber", "Here I am # 7\0junk"s, knx(u"192.0.2.15 [KNX Hubline Server]")},
    {"NoBlankAfterSign", "Here I am #5", knx(u"192.0.2.15 [KNX Hubline Server]")},
    {"NotANumber", "Here I am # abc-1.0", BadNumber},
    {"NoNumber", "Here I am # ", BadNumber},
    {"DashFirst", "Here I am # -5", BadNumber},
    {"NumberThenCR", "Here I am # 7\r\nSL 1", BadNumber},
    {"NumberTooLarge", "Here I am # 2147483648", BadNumber},
    {"HighByteNumber", "Here I am # \xB7", BadNumber},
    {"NumberOnLine1Only", "Here I am\n# abc", knx(u"192.0.2.15 [KNX Hubline Server abc]", u"abc")},

    // Line 1 gives the kind and the detail.
    {"VoiceControl", "Here I am\nSL 1.4", voice(u"192.0.2.15 [Orvel-Speakline 1.4]", u"1.4")},
    {"CRLFLines", "Here I am\r\nSL 1.4\r\n",
     voice(u"192.0.2.15 [Orvel-Speakline 1.4\r]", u"1.4\r")},
    {"MarkAlone", "Here I am\nSL ", voice(u"192.0.2.15 [Orvel-Speakline]")},
    {"MarkWithoutBlank", "Here I am\nSL", knx(u"192.0.2.15 [KNX Hubline Server]")},
    {"MarkInLowerCase", "Here I am\nsl 1", knx(u"192.0.2.15 [KNX Hubline Server 1]", u"1")},
    {"MarkRunOn", "Here I am\nSLX 1", knx(u"192.0.2.15 [KNX Hubline Server 1]", u"1")},
    {"KnxDetail", "Here I am\nKNX 2.1 beta",
     knx(u"192.0.2.15 [KNX Hubline Server 2.1 beta]", u"2.1 beta")},
    {"Line1WithoutBlank", "Here I am\nKNX2.1", knx(u"192.0.2.15 [KNX Hubline Server]")},
    {"LeadingBlanksOnLine1", "Here I am\n  two",
     knx(u"192.0.2.15 [KNX Hubline Server  two]", u" two")},
    {"TrailingBlankOnLine1", "Here I am\nKNX ", knx(u"192.0.2.15 [KNX Hubline Server]")},
    {"EmptyLinesBeforeLine1", "Here I am\n\n\nSL 1",
     voice(u"192.0.2.15 [Orvel-Speakline 1]", u"1")},
    {"LaterLinesIgnored", "Here I am\nSL 1\nKNX 2\n\nHere I am # x",
     voice(u"192.0.2.15 [Orvel-Speakline 1]", u"1")},
    {"HighBytesInDetail", "Here I am\nSL \xE2\x82\xAC \xFF",
     voice(u"192.0.2.15 [Orvel-Speakline \uFFFD\uFFFD\uFFFD \uFFFD]",
           u"\uFFFD\uFFFD\uFFFD \uFFFD")},
    {"NulInDetail", "Here I am\nSL a\0b"s, voice(u"192.0.2.15 [Orvel-Speakline a\0b]"s, u"a\0b"s)},
    {"TabIsNoBlank", "Here I am\nSL\tx", knx(u"192.0.2.15 [KNX Hubline Server]")},
};

// Each instance is named after ReplyCase::name, so a failing row shows as
// Datagrams/ReplyGrammar.GivesThe…/Empty.
INSTANTIATE_TEST_SUITE_P(Datagrams, ReplyGrammar, testing::ValuesIn(replyCases),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// Narrowing each char16_t to char keeps the probe bytes exact, because the Probes test below pins
// every probe byte to a value under 0x80.
TEST(ReplyHandling, IgnoresTheProgramsOwnProbes) {
    for (const std::u16string_view probe : searchProbes) {
        const std::string datagram(probe.begin(), probe.end());
        EXPECT_EQ(handleReply(bytes(datagram), sender), Ignored);
    }
}

// The label takes the sender text character for character, here the eight-group form that
// senderAddressText produces.
TEST(ReplyHandling, LabelBeginsWithTheSenderAddressAsGiven) {
    const std::string datagram = "Here I am\nSL 1";
    EXPECT_EQ(handleReply(bytes(datagram), u"2001:DB8:0:0:0:0:0:2"),
              voice(u"2001:DB8:0:0:0:0:0:2 [Orvel-Speakline 1]", u"1"));
}

TEST(ReplyHandling, ReadsNothingBeyondTheDatagram) {
    // The buffer goes on past the datagram's end; none of that may reach the entry.
    const std::vector<std::uint8_t> buffer = bytes("Here I am\nSL 1.4 and more");
    // first() keeps 14 bytes, ending right after "SL 1", so the detail is 1 even though the buffer
    // goes on with .4 and more.
    const auto datagram = std::span(buffer).first(std::string_view("Here I am\nSL 1").size());
    EXPECT_EQ(handleReply(datagram, sender), voice(u"192.0.2.15 [Orvel-Speakline 1]", u"1"));
    EXPECT_EQ(handleReply(std::span(buffer).first(9), sender),
              knx(u"192.0.2.15 [KNX Hubline Server]"));
}

// The 13-byte prefix is padded with x up to 8192 bytes, so the detail is 8179 x characters and the
// label must hold all of them.
TEST(ReplyHandling, HandlesTheLargestDatagram) {
    std::string datagram = "Here I am\nSL ";
    datagram.resize(8192, 'x');
    const auto outcome = handleReply(bytes(datagram), sender);
    ASSERT_TRUE(std::holds_alternative<DeviceEntry>(outcome));
    EXPECT_EQ(std::get<DeviceEntry>(outcome).label,
              u"192.0.2.15 [Orvel-Speakline " + std::u16string(8192 - 13, u'x') + u"]");
}

// The bytes are compared in a fixed order, so reordering the probes or changing any probe's length
// also fails.
TEST(Probes, AreFifteenAsciiBytesInSendingOrder) {
    const std::vector<std::vector<std::uint8_t>> expected = {
        {0x53, 0x65, 0x61, 0x72, 0x63, 0x68, 0x69, 0x6E, 0x67, 0x20, 'o', 'l', 't', 's', 0x0A},
        {0x53, 0x65, 0x61, 0x72, 0x63, 0x68, 0x69, 0x6E, 0x67, 0x20, 'o', 's', 'l', 's', 0x0A},
    };
    ASSERT_EQ(searchProbes.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Widening the expected bytes, not narrowing the probe, so no character can hide.
        EXPECT_EQ(searchProbes[i], std::u16string(expected[i].begin(), expected[i].end()))
            << "probe " << i;
    }
}

} // namespace
} // namespace netlocus
