// The pure parts of netlocus-scan: its command line, the record it makes of a reply, its two
// output forms, the bounded memory of --unique and the holders of a port from a system's table of
// sockets.
#include "discovery/diagnosis/portholder.h"
#include "discovery/protocol/reply.h"
#include "discovery/sockets/socketapi.h"
#include "tools/common/polltimeout.h"
#include "tools/scan/recentlabels.h"
#include "tools/scan/scanoptions.h"
#include "tools/scan/scanoutput.h"
#include "tools/scan/scanrecord.h"
#include "tools/scan/scanrun.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <variant>
#include <vector>

namespace netlocus::scan {
namespace {

// Puts the program name in front as argv[0] would be, and accepts only eth0 and lo as interface
// names, so the interface check does not depend on the interfaces of the machine running the test.
ScanOptions parse(const std::vector<const char*>& options) {
    std::vector<const char*> arguments(options.size() + 1, "netlocus-scan");
    std::copy(options.begin(), options.end(), arguments.begin() + 1);
    return parseScanOptions(static_cast<int>(arguments.size()), arguments.data(),
                            [](const std::string& name) { return name == "eth0" || name == "lo"; });
}

TEST(ScanOptions, ValuesInBothForms) {
    const ScanOptions defaults = parse({});
    EXPECT_EQ(defaults.timeoutSeconds, 3);
    EXPECT_FALSE(defaults.count || defaults.unique || defaults.json || defaults.verbose);
    const ScanOptions options = parse({"--timeout=0.25", "--count", "4", "--unique", "--json",
                                       "--verbose", "--interface", "eth0", "--interface=lo"});
    // 0.25 is exact in binary, so comparing the parsed double with EXPECT_EQ is sound.
    EXPECT_EQ(options.timeoutSeconds, 0.25);
    EXPECT_EQ(options.count, 4u);
    EXPECT_TRUE(options.unique && options.json && options.verbose);
    // The interface option given twice, once in the separate form and once in the '=' form,
    // collects both names in the order given.
    EXPECT_EQ(options.interfaces, (std::vector<std::string>{"eth0", "lo"}));
    // A timeout of zero does not mean no waiting: it means waiting until the run is interrupted.
    EXPECT_TRUE(parse({"--timeout", "0"}).waitsUntilInterrupted());
}

TEST(ScanOptions, UsageErrorsSayWhy) {
    // Each reason is matched as a substring of the error message, so a short entry pins only the
    // start of it; the last case shows that after '--' an option is taken as a plain argument.
    const std::vector<std::pair<std::vector<const char*>, std::string>> cases = {
        {{"--timeout", "-1"}, "--timeout: '-1' is not a number of seconds"},
        {{"--timeout", "nan"}, "--timeout: 'nan' is not a number"},
        {{"--timeout", "1e3"}, "--timeout: '1e3' is not"},
        {{"--timeout", "99999999999"}, "--timeout: '99999999999' is not"},
        {{"--timeout="}, "--timeout: '' is not"},
        {{"--count", "0"}, "--count: '0' is not a whole number above 0"},
        {{"--count", "-3"}, "--count: '-3'"},
        {{"--count", "99999999999"}, "--count: '99999999999'"},
        {{"--count"}, "--count needs a value"},
        {{"--unique=1"}, "--unique takes no value"},
        {{"--interface", "wlan9"}, "no network interface named 'wlan9'"},
        {{"-x"}, "unknown option '-x'"},
        {{"now"}, "unexpected argument 'now'"},
        {{"--", "--json"}, "unexpected argument '--json'"},
    };
    for (const auto& [arguments, reason] : cases) {
        SCOPED_TRACE(reason);
        // parse must throw UsageError for every case; returning normally adds a failure, and any
        // other exception leaves the loop and fails the test.
        try {
            parse(arguments);
            ADD_FAILURE() << "accepted";
        } catch (const UsageError& error) {
            EXPECT_NE(std::string(error.what()).find(reason), std::string::npos) << error.what();
        }
    }
}

// Runs the datagram through the reply handler as the scanner does and turns an accepted entry into
// a record; a reply that is not an entry adds a failure and yields an empty record, so the
// caller's own check fails as well.
ScanRecord recordFor(const std::string& datagram, std::u16string_view sender) {
    const auto bytes =
        std::span(reinterpret_cast<const std::uint8_t*>(datagram.data()), datagram.size());
    ReplyResult result = handleReply(bytes, sender);
    EXPECT_TRUE(std::holds_alternative<DeviceEntry>(result)) << datagram;
    return std::holds_alternative<DeviceEntry>(result)
               ? scanRecordOf(std::get<DeviceEntry>(std::move(result)), sender, {})
               : ScanRecord{};
}

TEST(ScanRecord, CarriesTheDetailOfTheLabel) {
    struct Case {
        std::string datagram;
        std::u16string detail;
    };
    // The detail is what follows the kind word and one space, kept exactly: a second space,
    // trailing spaces and brackets survive, and a reply with no second line, or nothing after the
    // space, gives an empty detail.
    for (const Case& c : std::vector<Case>{{"Here I am\nSL 3.2.1", u"3.2.1"},
                                           {"Here I am\nSL ", u""},
                                           {"Here I am", u""},
                                           {"Here I am\nKNX  a]b ", u" a]b "},
                                           {"Here I am\nKNX ]", u"]"}}) {
        SCOPED_TRACE(c.datagram);
        EXPECT_EQ(recordFor(c.datagram, u"192.0.2.3").detail, c.detail);
    }
}

TEST(ScanRecord, IgnoredAndRejectedReplies) {
    const auto outcomeOf = [](std::string_view datagram) {
        return handleReply(
            std::span(reinterpret_cast<const std::uint8_t*>(datagram.data()), datagram.size()),
            u"192.0.2.3");
    };
    EXPECT_TRUE(std::holds_alternative<ReplyIgnored>(outcomeOf("Hello")));
    const ReplyResult rejected = outcomeOf("Here I am # x");
    ASSERT_TRUE(std::holds_alternative<ReplyRejection>(rejected));
    EXPECT_EQ(std::get<ReplyRejection>(rejected).reason,
              "the number of the reply is not an integer");
}

TEST(ScanOutput, JsonLineEscapesEveryControlCharacter) {
    // The explicit length of 23 keeps the NUL and the eight bytes after it, which a C string would
    // cut off.
    ScanRecord record = recordFor(std::string("Here I am\nKNX \"\\\0\x01\t\r\x1b\x7f\xff", 23),
                                  u"2001:DB8:0:0:0:0:0:3");
    // A fixed receive time makes the received field known, including its .007 milliseconds.
    record.received =
        std::chrono::system_clock::time_point(std::chrono::milliseconds(1'781'618'405'007));
    EXPECT_EQ(jsonLine(record),
              "{\"address\":\"2001:DB8:0:0:0:0:0:3\",\"kind\":\"knx\","
              "\"detail\":\"\\\"\\\\\\u0000\\u0001\\t\\r\\u001B\\u007F\xEF\xBF\xBD\","
              "\"url\":\"http://[2001:DB8:0:0:0:0:0:3]/\","
              "\"label\":\"2001:DB8:0:0:0:0:0:3 [KNX Hubline Server "
              "\\\"\\\\\\u0000\\u0001\\t\\r\\u001B\\u007F\xEF\xBF\xBD]\","
              "\"received\":\"2026-06-16T14:00:05.007Z\"}\n");
}

TEST(ScanOutput, PlainTextLeavesOutC0DelAndC1AndIsValidUtf8) {
    using namespace std::string_literals;
    // C0 controls (NUL, 0x1F), DEL and C1 controls (0x80, 0x9F) are dropped, the no-break space
    // stays as UTF-8 C2 A0, and the lone surrogate D800 becomes U+FFFD just as a real U+FFFD stays
    // one.
    const std::u16string text = u"a\u0000b\u001Fc\u007Fd\u0080e\u009Ff\u00A0g\uFFFDh\xD800i"s;
    EXPECT_EQ(terminalSafeText(text), "abcdef\xC2\xA0g\xEF\xBF\xBDh\xEF\xBF\xBDi");
    // A surrogate pair is joined into a single four-byte UTF-8 sequence.
    EXPECT_EQ(terminalSafeText(u"\U0001F600"), "\xF0\x9F\x98\x80");
    // JSON escapes the C1 control U+0085 instead of dropping it as plain text does.
    EXPECT_EQ(jsonString(u"\u0085\U0001F600"), "\"\\u0085\xF0\x9F\x98\x80\"");
}

TEST(ScanOutput, Rfc3339TimesInUtcWithMilliseconds) {
    using std::chrono::milliseconds;
    using std::chrono::system_clock;
    EXPECT_EQ(rfc3339UtcText(system_clock::time_point{}), "1970-01-01T00:00:00.000Z");
    EXPECT_EQ(rfc3339UtcText(system_clock::time_point(milliseconds(951'782'399'999))),
              "2000-02-28T23:59:59.999Z");
    // A time before the epoch must fall back into the previous second and day, giving .999 rather
    // than rounding toward zero.
    EXPECT_EQ(rfc3339UtcText(system_clock::time_point(milliseconds(-1))),
              "1969-12-31T23:59:59.999Z");
}

TEST(RecentLabels, RemembersWithinItsBoundsAndForgetsTheOldestFirst) {
    // The first bound is the number of labels kept, the second their total bytes.
    RecentLabels recent(3, 1000);
    EXPECT_TRUE(recent.firstSighting(u"a"));
    EXPECT_FALSE(recent.firstSighting(u"a"));
    EXPECT_TRUE(recent.firstSighting(u"b"));
    EXPECT_TRUE(recent.firstSighting(u"c"));
    EXPECT_TRUE(recent.firstSighting(u"d")); // "a" is forgotten
    EXPECT_EQ(recent.size(), 3u);
    // "a" was forgotten, so it is new again and pushes out "b", now the oldest; "d" is still
    // remembered.
    EXPECT_TRUE(recent.firstSighting(u"a"));
    EXPECT_FALSE(recent.firstSighting(u"d"));

    RecentLabels small(100, 20); // bytes: ten UTF-16 units
    EXPECT_TRUE(small.firstSighting(u"12345"));
    EXPECT_TRUE(small.firstSighting(u"67890"));
    // Each five-unit label takes 10 bytes, so the two fill the 20-byte bound and the 2 bytes of
    // "x" force out the oldest.
    EXPECT_TRUE(small.firstSighting(u"x")); // forgets "12345"
    EXPECT_LE(small.bytes(), 20u);
    // "12345" was forgotten, so it counts as first seen again, and older labels go to keep the
    // total within 20 bytes.
    EXPECT_TRUE(small.firstSighting(u"12345"));
    // Eleven units are 22 bytes, more than the whole bound, so the label is never stored and every
    // sighting of it counts as first.
    EXPECT_TRUE(small.firstSighting(std::u16string(11, u'z'))); // too large to remember
    EXPECT_TRUE(small.firstSighting(std::u16string(11, u'z')));
    EXPECT_LE(small.bytes(), 20u);
}

// The holders that a table of sockets with owners (Windows' UDP tables) shows: every owner once,
// not this process, and no owner that the system left unknown (pid 0, as Wine reports them all).
TEST(PortHolder, HoldersInATableOfSocketsWithOwners) {
    // Port 2198 shows pid 4120 twice, the unknown pid 0, pid 990, and pid 31, which the call below
    // gives as this process; ports 5353 and 68 are other ports, one of them also held by 990.
    const std::vector<UdpTableRow> rows = {{2198, 4120}, {5353, 77}, {2198, 0}, {2198, 990},
                                           {2198, 4120}, {2198, 31}, {68, 990}};
    std::vector<int> asked;
    const auto nameOf = [&asked](int pid) {
        asked.push_back(pid);
        return pid == 4120 ? std::string("python.exe") : std::string();
    };
    const std::vector<PortHolder> holders = holdersInTable(2198, rows, 31, nameOf);
    // Names are asked once for each distinct remaining pid, 990 before 4120 rather than in table
    // order, and never for 0 or 31.
    EXPECT_EQ(asked, (std::vector<int>{990, 4120}));
    // An empty name falls back to "a program" with the pid; a found name is shown instead.
    EXPECT_EQ(holderText(holders), "a program (pid 990), python.exe (pid 4120)");
    // With only the unknown and own rows, no holder is left and the text is the generic phrase.
    EXPECT_EQ(holderText(holdersInTable(2198, std::vector<UdpTableRow>{{2198, 0}, {2198, 31}}, 31,
                                        nameOf)),
              "another program");
}

// The system's own tables, asked about this very process: its name, and its socket left out of
// the holders of the socket's port.
TEST(PortHolder, ThisProcessInTheSystemsTables) {
    EXPECT_EQ(processName(thisProcessId()), NETLOCUS_TEST_PROCESS_NAME);
    SocketApi& sockets = systemSocketApi();
    const SocketHandle socket = sockets.create(AF_INET);
    ASSERT_NE(socket, invalidSocket);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // Binding to loopback with port 0 lets the system choose a free port, which getsockname then
    // reads back.
    ASSERT_EQ(sockets.bind(socket, reinterpret_cast<const sockaddr*>(&address), length), 0);
    ASSERT_EQ(::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length), 0);
    // This process is left out of the holders of its own port, so the text is the generic phrase.
    EXPECT_EQ(holderText(udpPortHolders(ntohs(address.sin_port))), "another program");
    sockets.close(socket);
}

TEST(PollTimeout, RoundsUpAndNeverGoesNegative) {
    const std::chrono::steady_clock::time_point start{};
    using std::chrono::microseconds;
    using tools::pollTimeoutUntil;
    // One microsecond rounds up to a whole millisecond instead of down to zero.
    EXPECT_EQ(pollTimeoutUntil(start, start + microseconds(1)), 1);
    EXPECT_EQ(pollTimeoutUntil(start, start + microseconds(1'500'000)), 1500);
    // A deadline already passed gives 0, never a negative timeout.
    EXPECT_EQ(pollTimeoutUntil(start + microseconds(5), start), 0);
    EXPECT_EQ(pollTimeoutUntil(start, start), 0);
    // A day away is capped at 1,000,000 milliseconds.
    EXPECT_EQ(pollTimeoutUntil(start, start + std::chrono::hours(24)), 1'000'000);
}

} // namespace
} // namespace netlocus::scan
