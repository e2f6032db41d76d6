// The simulator's command line and the bytes it sends, checked without running it.
#include "discovery/protocol/reply.h"
#include "discovery/sockets/socketplatform.h"
#include "tests/support/testvalues.h"
#include "tools/devsim/devicereply.h"
#include "tools/devsim/escapes.h"
#include "tools/devsim/options.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace netlocus::devsim {
namespace {

using ::testing::HasSubstr;

// Builds argc and argv as main would get them. The vector starts filled with the program name and
// the arguments overwrite every slot after the first, so {"--port", "0"} becomes argc 3, argv
// {"netlocus-devsim", "--port", "0"}.
Options parse(const std::vector<const char*>& arguments) {
    std::vector<const char*> argv(arguments.size() + 1, "netlocus-devsim");
    std::copy(arguments.begin(), arguments.end(), argv.begin() + 1);
    return parseOptions(static_cast<int>(argv.size()), argv.data());
}

using test::bytes;

// What the program itself makes of a reply: the simulator must speak the real grammar.
TEST(DevsimReplyTest, DeviceRepliesGiveTheFourLabelForms) {
    // Each case runs the simulator's reply for one kind and detail through the program's reply
    // handling. An empty detail leaves no trailing space in the label and gives an empty parsed
    // detail.
    struct Case {
        DeviceKind kind;
        const char* detail;
        std::u16string label;
        std::u16string parsedDetail;
    };
    const Case cases[] = {
        {DeviceKind::KnxServer, "", u"192.0.2.3 [KNX Hubline Server]", u""},
        {DeviceKind::KnxServer, "2.1 beta", u"192.0.2.3 [KNX Hubline Server 2.1 beta]",
         u"2.1 beta"},
        {DeviceKind::VoiceControl, "", u"192.0.2.3 [Orvel-Speakline]", u""},
        {DeviceKind::VoiceControl, "1.4", u"192.0.2.3 [Orvel-Speakline 1.4]", u"1.4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.detail);
        EXPECT_EQ(netlocus::handleReply(deviceReply(c.kind, c.detail), u"192.0.2.3"),
                  netlocus::ReplyResult(netlocus::DeviceEntry{c.label, c.kind, c.parsedDetail}));
    }
}

TEST(DevsimBytesTest, EscapesRoundTripAndCoverEveryByte) {
    const std::pair<const char*, std::vector<std::uint8_t>> cases[] = {
        {"Here I am\\r\\nSL 1.4", bytes("Here I am\r\nSL 1.4")},
        {"\\0\\x00\\xff\\xFE\\t\\\\\\\"", {0, 0, 0xFF, 0xFE, '\t', '\\', '"'}},
        {"", {}},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(unescape(text), expected);
    }
    // Escaping all 256 byte values must leave no raw newline, carriage return or tab, so any
    // datagram fits on one report line, and unescaping must give the bytes back.
    std::vector<std::uint8_t> every(256);
    for (std::size_t i = 0; i < every.size(); ++i)
        every[i] = static_cast<std::uint8_t>(i);
    const std::string escaped = escape(every);
    EXPECT_EQ(escaped.find_first_of("\n\r\t", 0), std::string::npos);
    EXPECT_EQ(unescape(escaped), every);
    EXPECT_EQ(escape(bytes("Searching olts\n")), "Searching olts\\n");
}

TEST(DevsimBytesTest, BadEscapesAreUsageErrors) {
    // A lone trailing backslash, an unknown escape letter, and \x followed by no digits, one digit
    // or a non-hex digit are each refused.
    for (const char* text : {"abc\\", "\\q", "\\x", "\\x4", "\\xg0"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(unescape(text), UsageError);
    }
}

TEST(DevsimOptionsTest, ReadsAnAnsweringSetUp) {
    // Both the "--name value" and "--name=value" forms are read.
    const Options options =
        parse({"--bind", "192.0.2.3", "--bind=2001:db8::5", "--kind", "voice", "--detail",
               "1.4 beta", "--count=3", "--interval", "2.5", "--delay", "10", "--report",
               "--reply-to", "[2001:db8::1]:4000", "--exit-after", "2", "--answer", "any"});
    ASSERT_EQ(options.sources.size(), 2u);
    // A bind address given without a port gets port 0.
    EXPECT_EQ(options.sources[0].text(), "192.0.2.3:0");
    EXPECT_EQ(options.sources[1].family(), AF_INET6);
    EXPECT_EQ(options.kind, DeviceKind::VoiceControl);
    EXPECT_EQ(options.detail, "1.4 beta");
    EXPECT_EQ(options.count, 3u);
    EXPECT_DOUBLE_EQ(options.intervalMilliseconds, 2.5);
    EXPECT_DOUBLE_EQ(options.delayMilliseconds, 10);
    EXPECT_TRUE(options.report);
    ASSERT_TRUE(options.replyTo);
    // A bracketed IPv6 address with a port keeps that port.
    EXPECT_EQ(options.replyTo->text(), "[2001:db8::1]:4000");
    EXPECT_EQ(options.exitAfter, 2u);
    EXPECT_EQ(options.answerTo, AnswerTo::Anything);
    // An answering set-up leaves the flood target unset.
    EXPECT_FALSE(options.floodTo);
}

TEST(DevsimOptionsTest, ReadsAFlood) {
    const Options options = parse({"--flood", "192.0.2.1", "--count", "1000", "--random",
                                   "--max-size", "9000", "--seed", "7", "--reply-text", "x\\n"});
    ASSERT_TRUE(options.floodTo);
    // A flood target given without a port is sent to 2198.
    EXPECT_EQ(options.floodTo->text(), "192.0.2.1:2198");
    EXPECT_EQ(options.count, 1000u);
    EXPECT_TRUE(options.random);
    EXPECT_EQ(options.maxSize, 9000u);
    EXPECT_EQ(options.seed, 7u);
    // The reply text is unescaped into raw bytes, so "x\\n" becomes x and a newline.
    EXPECT_EQ(options.rawReply, bytes("x\n"));
}

TEST(DevsimOptionsTest, RejectsBadCommandLinesSayingWhy) {
    // Each reason must be a substring of the error message. Ports must lie in 1 to 65535. 65507 is
    // the largest UDP payload over IPv4: 65535 less 20 bytes of IP header and 8 of UDP header.
    const std::pair<std::vector<const char*>, const char*> cases[] = {
        {{"--frobnicate"}, "unknown option '--frobnicate'"},
        {{"--port"}, "--port needs a value"},
        {{"--port", "0"}, "not a port"},
        {{"--port", "65536"}, "not a port"},
        {{"--count", "-1"}, "not a number"},
        {{"--count", "3x"}, "not a number"},
        {{"--delay", "nan"}, "--delay"},
        {{"--kind", "toaster"}, "not knx or voice"},
        {{"--bind", "192.0.2.300"}, "not a numeric IPv4 or IPv6 address"},
        {{"--bind", "example.org"}, "not a numeric"},
        {{"--flood", "[2001:db8::1"}, "not a numeric"},
        {{"--reply-text", "a", "--reply-file", "/dev/null"}, "only one of"},
        {{"--reply-text", "a", "--kind", "voice"}, "do not go with"},
        {{"--reply-file", "/nonexistent/reply"}, "cannot read"},
        {{"--answer", "all"}, "not knx, voice, probes or any"},
        {{"--random"}, "are for --flood"},
        {{"--flood", "192.0.2.1", "--report"}, "not for --flood"},
        {{"--flood", "192.0.2.1", "--bind", "2001:db8::2"}, "not of the family"},
        {{"--flood", "192.0.2.1", "--size", "70000"}, "65507"},
        {{"--report=yes"}, "takes no value"},
    };
    for (const auto& [arguments, reason] : cases) {
        SCOPED_TRACE(arguments.front());
        try {
            parse(arguments);
            // Reached only when parseOptions returned instead of throwing UsageError.
            ADD_FAILURE() << "accepted";
        } catch (const UsageError& error) {
            EXPECT_THAT(error.what(), HasSubstr(reason));
        }
    }
}

} // namespace
} // namespace netlocus::devsim
