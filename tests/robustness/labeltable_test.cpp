// The labels that the window lists for the replies of tests/support/reply_labels.tsv, sent over
// the test network. netlocus-scan's test reads the same table, so the terminal prints what the
// window lists.
#include "tests/support/devicelink.h"
#include "tests/support/networkguard.h"
#include "tests/support/qtwaits.h"
#include "tests/support/testnetwork.h"
#include "tests/support/windowfixture.h"
#include "tests/ui/jumpingclock.h"
#include "tools/devsim/escapes.h"
#include "ui/mainunit.h"

#include <QTest>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace netlocus {
namespace {

// One table row with four tab-separated fields: name, sender address, escaped datagram, and the
// escaped expected label, or - for none.
struct ReplyCase {
    std::string name;
    std::string sender;
    std::string datagram;
    std::optional<QString> label; // nothing: the window lists nothing for it
};

// devsim::unescape yields raw bytes that may include NUL or high bytes; the std::string keeps them
// all.
std::string unescaped(const std::string& text) {
    const std::vector<std::uint8_t> bytes = devsim::unescape(text);
    return std::string(bytes.begin(), bytes.end());
}

std::vector<ReplyCase> readReplyTable() {
    std::ifstream file(NETLOCUS_REPLY_TABLE);
    if (!file)
        throw std::runtime_error("cannot read " NETLOCUS_REPLY_TABLE);
    std::vector<ReplyCase> cases;
    std::string line;
    while (std::getline(file, line)) {
        // Blank lines and lines starting with # are skipped.
        if (line.empty() || line.starts_with('#'))
            continue;
        std::vector<std::string> fields;
        std::istringstream split(line);
        for (std::string field; std::getline(split, field, '\t');)
            fields.push_back(field);
        // getline yields no field after a trailing tab, so an empty last field is added back to
        // keep a row such as name, sender, datagram and empty label at four fields.
        if (line.ends_with('\t'))
            fields.emplace_back();
        if (fields.size() != 4)
            throw std::runtime_error("not four fields: " + line);
        // The label starts empty and is set only when the fourth field is not "-".
        ReplyCase c{fields[0], fields[1], unescaped(fields[2]), std::nullopt};
        if (fields[3] != "-") {
            const std::string label = unescaped(fields[3]);
            c.label = QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size()));
        }
        cases.push_back(std::move(c));
    }
    return cases;
}

// The IPv4 and IPv6 sockets hand over in no fixed order between them, each in arrival order.
QStringList ofFamily(const QStringList& labels, bool ipv6) {
    QStringList kept;
    for (const QString& label : labels)
        if (label.left(label.indexOf(" [")).contains(':') == ipv6)
            kept << label;
    return kept;
}

using LabelTable = test::InsideTestNetwork;

TEST_F(LabelTable, WindowListsTheTableLabels) {
    const std::vector<ReplyCase> cases = readReplyTable();
    QStringList expected;
    for (const ReplyCase& c : cases)
        if (c.label)
            expected << *c.label;
    // Guards against an empty or misread table passing with nothing checked.
    ASSERT_GT(expected.size(), 10);

    test::DeviceLink device;
    const auto window = createForm<TOrvelLumoraNetlocus>(test::jumpingClock());
    for (const ReplyCase& c : cases)
        device.sendReply(c.sender, c.datagram);
    const int count = static_cast<int>(expected.size());
    // Waits with >= so the wait ends once enough entries have arrived; any extra entries then show
    // up in the comparison below.
    ASSERT_TRUE(test::serveEventsUntil([&] { return window->ListBox1->Count() >= count; }))
        << window->ListBox1->Count() << " of " << count << " entries";

    const QStringList listed = test::labelsOf(*window->ListBox1);
    // Each family's labels are compared in arrival order, but the two families are compared
    // separately because they interleave in no fixed order.
    for (const bool ipv6 : {false, true}) {
        SCOPED_TRACE(ipv6 ? "IPv6" : "IPv4");
        EXPECT_EQ(ofFamily(listed, ipv6), ofFamily(expected, ipv6));
    }
}

} // namespace
} // namespace netlocus
