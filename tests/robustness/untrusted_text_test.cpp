// A label is whatever text a device sent. The window shows it as plain text, however much it looks
// like markup, and control characters, NUL and U+FFFD in it break neither the list nor the
// accessibility tree.
#include "tests/support/devicelink.h"
#include "tests/support/networkguard.h"
#include "tests/support/qtwaits.h"
#include "tests/support/standalonelist.h"
#include "tests/support/testnetwork.h"
#include "tests/support/waits.h"
#include "tests/ui/jumpingclock.h"
#include "ui/mainunit.h"
#include "ui/theme/listboxitemlook.h"

#include <QAccessible>
#include <QFontMetrics>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace netlocus {
namespace {

struct UntrustedDetail {
    const char* name;
    std::string bytes; // line 1 after "KNX ", as it goes on the wire
    QString detail;    // as the label carries it
    QString readOut;   // as a screen reader is told it: without control characters
};

const std::vector<UntrustedDetail> untrustedDetails = {
    {"markup", "<b>WWWW</b>", "<b>WWWW</b>", "<b>WWWW</b>"},
    {"entities", "&lt;&lt;&lt;&lt;", "&lt;&lt;&lt;&lt;", "&lt;&lt;&lt;&lt;"},
    {"image", "<img src=\"file:///etc/hostname\">", "<img src=\"file:///etc/hostname\">",
     "<img src=\"file:///etc/hostname\">"},
    {"link", "<a href=\"http://192.0.2.9/\">here</a>", "<a href=\"http://192.0.2.9/\">here</a>",
     "<a href=\"http://192.0.2.9/\">here</a>"},
    {"nul", std::string("A\0B", 3), QString::fromUtf16(u"A\u0000B", 3), "AB"},
    {"controls", "\x01\x02\x1b[31m\t\r\x7fZ", QString::fromLatin1("\x01\x02\x1b[31m\t\r\x7fZ"),
     "[31mZ"},
    {"replacement", "\xef\xbf\xbd\xff\x80", QString(5, QChar::ReplacementCharacter),
     QString(5, QChar::ReplacementCharacter)},
};

QString labelFor(const UntrustedDetail& detail) {
    return "192.0.2.3 [KNX Hubline Server " + detail.detail + "]";
}

// Entries arrive through the real path (socket, hand-over, reply handler, list) with their exact
// labels, and a screen reader sees each of them whole, in list order, named by its label as the
// list shows it.
using UntrustedText = test::InsideTestNetwork;

TEST_F(UntrustedText, LabelsReachListAndAccessibilityTreeWhole) {
    test::DeviceLink device;
    const auto window = createForm<TOrvelLumoraNetlocus>(test::jumpingClock());
    for (const UntrustedDetail& detail : untrustedDetails)
        device.sendReply("192.0.2.3", "Here I am\nKNX " + detail.bytes);
    const int count = static_cast<int>(untrustedDetails.size());
    ASSERT_TRUE(test::serveEventsUntil([&] { return window->ListBox1->Count() == count; }));
    const auto label = [](int index) {
        return labelFor(untrustedDetails[static_cast<std::size_t>(index)]);
    };
    const auto readOut = [](int index) {
        return "192.0.2.3 [KNX Hubline Server " +
               untrustedDetails[static_cast<std::size_t>(index)].readOut + "]";
    };

    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(window->ListBox1);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->childCount(), count);
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(label(i).toStdString());
        EXPECT_EQ(window->ListBox1->ItemByIndex(i)->Text(), label(i));
        QAccessibleInterface* entry = list->child(i);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->text(QAccessible::Name), readOut(i));
        EXPECT_EQ(entry->role(), QAccessible::ListItem);
        EXPECT_EQ(list->indexOfChild(entry), i);
        EXPECT_EQ(entry->parent(), list);
    }
    // The window still paints with all of them in view.
    EXPECT_FALSE(window->grab().isNull());
}

// A list wide enough that no label is cut, painted into an image.
class PaintedList {
public:
    explicit PaintedList(const QStringList& labels) {
        for (const QString& label : labels) {
            auto item = std::make_unique<TListBoxItem>();
            item->SetText(label);
            m_list.AddObject(std::move(item));
        }
        m_list.resize(4000, ListBoxItemLook::kRowHeight * static_cast<int>(labels.size()) +
                                2 * TListBox::FrameWidth);
        m_image = m_list.grab().toImage();
    }

    const TListBox& list() const { return m_list; }

    // The image of row `index`.
    QImage row(int index) const { return m_image.copy(m_list.rowRect(index)); }

    // How far right the ink of row `index` reaches, from the row's left edge; 0 for none.
    int inkExtent(int index) const {
        const QImage image = row(index);
        const QRgb background = image.pixel(image.width() - 1, image.height() / 2);
        int extent = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = extent; x < image.width(); ++x)
                if (image.pixel(x, y) != background)
                    extent = x + 1;
        return extent;
    }

private:
    test::StandaloneList m_list{test::jumpingClock()};
    QImage m_image;
};

// Markup is drawn character by character: the row is as wide as the text with its tags and
// entities, not as the rich text they would make.
TEST_F(UntrustedText, MarkupIsDrawnAsPlainText) {
    struct Case {
        QString label;
        QString asRichText; // what rich-text interpretation would show
    };
    const std::vector<Case> cases = {{"<b>WWWW</b>", "WWWW"},
                                     {"&lt;&lt;&lt;&lt;", "<<<<"},
                                     {"<font size=\"1\">WWWW</font>", "WWWW"}};
    QStringList labels;
    for (const Case& c : cases)
        labels << c.label;
    const PaintedList painted(labels);
    const QFontMetrics metrics(painted.list().font());
    for (int row = 0; const Case& c : cases) {
        SCOPED_TRACE(c.label.toStdString());
        const int plain = metrics.horizontalAdvance(c.label);
        ASSERT_GT(plain - metrics.horizontalAdvance(c.asRichText), 10)
            << "the case cannot tell plain from rich text";
        // The ink starts a few pixels into the row and ends within a glyph's bearing of the
        // text's advance.
        EXPECT_NEAR(painted.inkExtent(row++), plain, 8);
    }
}

// Rows holding control characters, NUL or U+FFFD keep to their own row: a reference row after
// each of them looks exactly like the reference row that comes first.
TEST_F(UntrustedText, ControlCharactersStayInTheirRow) {
    const QString reference = "192.0.2.9 [KNX Hubline Server WWWW]";
    QStringList labels = {reference};
    for (const UntrustedDetail& detail : untrustedDetails)
        labels << labelFor(detail) << reference;
    const PaintedList painted(labels);
    const QImage first = painted.row(0);
    for (int i = 1; i < labels.size(); i += 2) {
        SCOPED_TRACE(untrustedDetails[static_cast<std::size_t>(i / 2)].name);
        EXPECT_GT(painted.inkExtent(i), 0) << "the row shows nothing";
        EXPECT_TRUE(painted.row(i + 1) == first) << "the next row changed";
    }
}

} // namespace
} // namespace netlocus
