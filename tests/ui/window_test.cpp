// The main window: its shape and focus, the highlight under the pointer, opening a device's page,
// Search, real replies from the device side of the test network, and what assistive technology
// sees.
#include "tests/support/qtwaits.h"
#include "tests/support/testsocket.h"
#include "tests/support/waits.h"
#include "tests/support/windowfixture.h"
#include "tests/ui/jumpingclock.h"
#include "tests/ui/urlrecorder.h"

#include <QAccessible>
#include <QApplication>
#include <QScrollBar>
#include <QSignalSpy>
#include <QWheelEvent>

namespace netlocus::test {
namespace {

// 0xFF prefixes mark these as opaque ARGB colours, compared as QColor::fromRgba values.
constexpr QRgb darkBlue = 0xFF00008B;
constexpr QRgb black = 0xFF000000;
constexpr QRgb restingGrey = 0xFF828282; // an entry's text at rest, from its look

// A highlight is the dark-blue colour together with underline as its only font style.
bool highlighted(const TListBoxItem& item) {
    return item.ShownColor() == QColor::fromRgba(darkBlue) &&
           item.ShownStyle() == TFontStyles(TFontStyle::fsUnderline);
}

// This is what an entry shows once the pointer has left it. It never returns to its resting grey.
bool leftBlackAndPlain(const TListBoxItem& item) {
    return item.ShownColor() == QColor::fromRgba(black) && item.ShownStyle() == TFontStyles{};
}

// An entry the pointer has never touched still takes every setting from its look and shows the
// look's grey.
bool neverHighlighted(const TListBoxItem& item) {
    return item.StyledSettings() == allStyledSettings &&
           item.ShownColor() == QColor::fromRgba(restingGrey);
}

class WindowTest : public WindowFixture {
protected:
    // The fixture is handed jumpingClock() as its clock.
    WindowTest()
        : WindowFixture(jumpingClock()) {}
};

TEST_F(WindowTest, HasItsFixedSizeTitleAndNoTitleBarButtons) {
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Netlocus"));
    // The three heights add up to the window's height: 33 + 223 + 33 = 289. The minimum and
    // maximum sizes are both set to that size, so the resize to 400 × 500 has no effect.
    EXPECT_EQ(window->size(), QSize(250, 289));
    EXPECT_EQ(window->minimumSize(), QSize(250, 289));
    EXPECT_EQ(window->maximumSize(), QSize(250, 289));
    window->resize(400, 500);
    EXPECT_EQ(window->size(), QSize(250, 289));

    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
    // The title bar keeps its title but none of these buttons.
    for (const Qt::WindowType button : {Qt::WindowSystemMenuHint, Qt::WindowMinimizeButtonHint,
                                        Qt::WindowMaximizeButtonHint, Qt::WindowCloseButtonHint})
        EXPECT_FALSE(flags.testFlag(button)) << "title bar button " << button;
    EXPECT_TRUE(window->windowIcon().isNull());

    EXPECT_EQ(window->Button1->geometry(), QRect(0, 0, 250, 33));
    EXPECT_EQ(list->geometry(), QRect(0, 33, 250, 223));
    EXPECT_EQ(window->Button2->geometry(), QRect(0, 256, 250, 33));
    EXPECT_EQ(window->Button1->font().family(), QStringLiteral("Arial"));
    EXPECT_EQ(window->Button1->font().pixelSize(), 14);
    // Button1 takes only its font colour from the look, so the Arial 14-pixel font checked above
    // is its own. Button2 takes both style and font colour from the look.
    EXPECT_EQ(window->Button1->StyledSettings(), TStyledSettings(TStyledSetting::FontColor));
    EXPECT_EQ(window->Button2->StyledSettings(), TStyledSetting::Style | TStyledSetting::FontColor);
    EXPECT_TRUE(window->isVisible()) << "shown as soon as it is built";
}

TEST_F(WindowTest, NoControlHasFocusAtOpenThenTabGoesSearchExitListAndRound) {
    window->activateWindow();
    ASSERT_TRUE(test::waitForWindowActive(window.get()));
    for (QWidget* control : {static_cast<QWidget*>(window->Button1),
                             static_cast<QWidget*>(window->Button2), static_cast<QWidget*>(list)})
        EXPECT_FALSE(control->hasFocus()) << control->objectName().toStdString();

    // When nothing has focus, Tab goes to the window itself. Each call returns the widget that
    // holds focus afterwards.
    const auto tab = [this] {
        QWidget* focused = QApplication::focusWidget();
        QTest::keyClick(focused ? focused : window.get(), Qt::Key_Tab);
        return QApplication::focusWidget();
    };
    EXPECT_EQ(tab(), window->Button1);
    EXPECT_EQ(tab(), window->Button2);
    EXPECT_EQ(tab(), list);
    // A fourth Tab wraps from the list back to Button1.
    EXPECT_EQ(tab(), window->Button1);
}

TEST_F(WindowTest, ExitAndADesktopCloseRequestBothEndTheProgramAndLeaveTheWindowStanding) {
    // Each accepted close, whether from Exit or from the desktop, emits closeAccepted once. The
    // window stays visible because close() returns false.
    QSignalSpy ending(window.get(), &TForm::closeAccepted);
    QTest::mouseClick(window->Button2, Qt::LeftButton);
    EXPECT_EQ(ending.count(), 1);
    EXPECT_FALSE(window->close()) << "the window is not hidden: teardown destroys it";
    EXPECT_EQ(ending.count(), 2);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(WindowTest, HighlightFollowsThePointerFromEntryToEntryAndOffTheEntries) {
    addEntries(3);
    TListBoxItem& a = entry(0);
    TListBoxItem& b = entry(1);

    moveTo(rowCentre(0));
    EXPECT_TRUE(highlighted(a));
    // A highlighted entry stops taking style and font colour from its look, so its own dark blue
    // and underline are what show.
    EXPECT_FALSE(a.StyledSettings() & (TStyledSetting::Style | TStyledSetting::FontColor));
    EXPECT_EQ(a.StyledSettings(),
              TStyledSetting::Family | TStyledSetting::Size | TStyledSetting::Other)
        << "family, size and the rest still come from the look";

    moveTo(rowCentre(1));
    // Moving from a to b turns a black and plain, highlights b, and leaves the untouched third
    // entry at rest.
    EXPECT_TRUE(leftBlackAndPlain(a));
    EXPECT_TRUE(highlighted(b));
    EXPECT_TRUE(neverHighlighted(entry(2)));

    // The three entries end 60 pixels down, so y 150 is over the list's empty part.
    moveTo({20, 150}); // the empty space below the last entry
    EXPECT_TRUE(leftBlackAndPlain(b));

    moveTo(rowCentre(1));
    EXPECT_TRUE(highlighted(b)) << "an entry left once is highlighted again";
    // Returning to b does not restore a's grey. Once an entry is left, it stays black and plain.
    EXPECT_TRUE(leftBlackAndPlain(a)) << "and the first stays black: the change is for good";
}

TEST_F(WindowTest, LeavingTheListRemovesTheHighlightAndComingBackRestoresIt) {
    addEntries(2);
    moveTo(rowCentre(0));
    ASSERT_TRUE(highlighted(entry(0)));
    // Moving onto either button means leaving the list, which clears the highlight. Moving back
    // over the entry highlights it again.
    QTest::mouseMove(window->Button1, window->Button1->rect().center());
    EXPECT_TRUE(leftBlackAndPlain(entry(0)));
    moveTo(rowCentre(0));
    EXPECT_TRUE(highlighted(entry(0)));
    QTest::mouseMove(window->Button2, window->Button2->rect().center());
    EXPECT_TRUE(leftBlackAndPlain(entry(0)));
}

TEST_F(WindowTest, MovingWithinOneEntryChangesNothing) {
    addEntries(1);
    // Both points, (10, 3) and (200, 17), lie in row 0, which covers y 1 to 20 inside the frame.
    moveTo({10, 3});
    ASSERT_TRUE(highlighted(entry(0)));
    // A look's colour run writes the shown colour; a move within the entry must not overwrite it.
    entry(0).SetShownColor(Qt::white);
    moveTo({200, 17});
    EXPECT_EQ(entry(0).ShownColor(), QColor(Qt::white));
}

TEST_F(WindowTest, SearchEmptiesTheListAndNewEntriesHighlightNormally) {
    addEntries(3);
    moveTo(rowCentre(1));
    ASSERT_TRUE(highlighted(entry(1)));
    QTest::mouseClick(window->Button1, Qt::LeftButton);
    // Search drops every entry along with its highlight.
    EXPECT_EQ(list->Count(), 0);

    addEntries(3);
    // The new entry at row 1 is not highlighted, even though the old row-1 entry was. Highlight is
    // not kept by row number.
    EXPECT_TRUE(neverHighlighted(entry(1)));
    moveTo(rowCentre(2));
    EXPECT_TRUE(highlighted(entry(2)));
    EXPECT_TRUE(neverHighlighted(entry(1))) << "the old highlight went with its entry";
}

TEST_F(WindowTest, WheelScrollingLeavesTheHighlightUntilThePointerMoves) {
    addEntries(30);
    const QPoint resting = rowCentre(2);
    moveTo(resting);
    ASSERT_TRUE(highlighted(entry(2)));

    // The arguments are: position, global position, no pixel delta, an angle delta of −120 (one
    // notch towards the end of the list), no buttons, no modifiers, no scroll phase, not inverted.
    QWheelEvent wheel(resting, list->mapToGlobal(resting), {}, {0, -120}, Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(list, &wheel);
    ASSERT_GT(list->verticalScrollBar()->value(), 0);
    // The row that is under the resting pointer after scrolling must be a real row and a different
    // one.
    const int under =
        list->IndexByPoint(static_cast<float>(resting.x()), static_cast<float>(resting.y()));
    ASSERT_GE(under, 0);
    ASSERT_NE(under, 2);
    // Scrolling alone does not move the highlight. Row 2 keeps it even though it is no longer
    // under the pointer.
    EXPECT_TRUE(highlighted(entry(2)));
    EXPECT_TRUE(neverHighlighted(entry(under)));

    // A one-pixel move is enough to shift the highlight to the row now under the pointer.
    moveTo(resting + QPoint(1, 0));
    EXPECT_TRUE(highlighted(entry(under)));
    EXPECT_TRUE(leftBlackAndPlain(entry(2)));
}

TEST_F(WindowTest, AnEntryAddedUnderTheRestingPointerWaitsForTheNextMove) {
    addEntries(2);
    // The pointer rests on row 2 before any entry is there.
    const QPoint resting = rowCentre(2);
    moveTo(resting);
    addEntries(1);
    // The entry that appears under the pointer stays at rest until the pointer moves.
    EXPECT_TRUE(neverHighlighted(entry(2)));
    moveTo(resting + QPoint(1, 0));
    EXPECT_TRUE(highlighted(entry(2)));
}

TEST_F(WindowTest, AClickOpensTheDevicesPageWithTheAddressFromTheLabel) {
    UrlRecorder browser;
    struct Case {
        QString sender;
        QByteArray datagram;
        QString label;
        QString page;
    };
    const Case cases[] = {
        {"192.0.2.15", "Here I am\nKNX 2.1", "192.0.2.15 [KNX Hubline Server 2.1]",
         QStringLiteral("http://192.0.2.15/")},
        {"192.0.2.16", "Here I am\nSL ", "192.0.2.16 [Orvel-Speakline]",
         QStringLiteral("http://192.0.2.16/")},
        // An IPv6 literal needs brackets to make a web address; the label keeps its own form.
        {"FE80:0:0:0:0:0:0:1", "Here I am\nSL 1.4", "FE80:0:0:0:0:0:0:1 [Orvel-Speakline 1.4]",
         QStringLiteral("http://[FE80:0:0:0:0:0:0:1]/")},
        {"192.0.2.15", "Here I am # 7-1.0\nKNX [x] y", "192.0.2.15 [KNX Hubline Server [x] y]",
         QStringLiteral("http://192.0.2.15/")},
    };
    for (const Case& c : cases)
        reply(c.sender, c.datagram);
    ASSERT_EQ(list->Count(), 4);
    for (int row = 0; row < 4; ++row) {
        const Case& c = cases[row];
        EXPECT_EQ(entry(row).Text(), c.label);
        browser.opened.clear();
        QTest::mouseClick(list, Qt::LeftButton, {}, rowCentre(row));
        ASSERT_EQ(browser.opened.size(), 1u) << c.label.toStdString();
        EXPECT_EQ(browser.opened[0], c.page);
    }
    // Only the first two entries' tags are checked: 0 for the KNX reply and 1 for the SL reply.
    EXPECT_EQ(entry(0).Tag(), 0);
    EXPECT_EQ(entry(1).Tag(), 1);

    browser.opened.clear();
    QTest::mouseDClick(list, Qt::LeftButton, {}, rowCentre(1));
    // A double click opens the page twice, once for each of its clicks.
    EXPECT_EQ(browser.opened, (std::vector<QString>{cases[1].page, cases[1].page}));

    browser.opened.clear();
    // A right click moves the current entry but opens nothing. Moving the selection with Down and
    // pressing Space do not open anything either.
    QTest::mouseClick(list, Qt::RightButton, {}, rowCentre(0));
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_TRUE(browser.opened.empty())
        << "right button, keyboard selection and Space open nothing";
}

// Sends one datagram to the window's port from an address of the device namespace.
void sendFromDevice(const char* from, const char* to, const QByteArray& datagram) {
    // Port 0 lets the socket take any free source port. Only the source address matters to the
    // window's label.
    TestSocket::inDeviceNamespace(from, 0).sendTo(to, discoveryPort, datagram.toStdString());
}

TEST_F(WindowTest, RealRepliesBecomeEntriesAndALateReplyLandsInTheNewList) {
    UrlRecorder browser;
    sendFromDevice("192.0.2.3", "192.0.2.1", "Here I am\nKNX 2.1");
    // A real datagram arrives only through the event loop, so events are served until the entry
    // appears.
    ASSERT_TRUE(serveEventsUntil([this] { return list->Count() == 1; }));
    EXPECT_EQ(entry(0).Text(), QStringLiteral("192.0.2.3 [KNX Hubline Server 2.1]"));

    // Search empties the list and sends new probes. A reply that arrives after it lands in the new
    // list.
    QTest::mouseClick(window->Button1, Qt::LeftButton);
    EXPECT_EQ(list->Count(), 0);
    sendFromDevice("2001:db8::2", "2001:db8::1", "Here I am\nSL 1.4");
    ASSERT_TRUE(serveEventsUntil([this] { return list->Count() == 1; }));
    // The label writes an IPv6 sender in full, upper-case groups. The page puts that form inside
    // brackets.
    EXPECT_EQ(entry(0).Text(), QStringLiteral("2001:DB8:0:0:0:0:0:2 [Orvel-Speakline 1.4]"));
    EXPECT_EQ(entry(0).Tag(), 1);

    QTest::mouseClick(list, Qt::LeftButton, {}, rowCentre(0));
    ASSERT_EQ(browser.opened.size(), 1u);
    EXPECT_EQ(browser.opened[0], QStringLiteral("http://[2001:DB8:0:0:0:0:0:2]/"));
    // The probes this Search sent also reached the window's own port. They did not add an entry,
    // so the count stays at 1.
    EXPECT_EQ(list->Count(), 1) << "the window's own probes came back and left no entry";
}

TEST_F(WindowTest, AssistiveTechnologySeesTheWindowItsButtonsAndTheEntries) {
    addEntries(2);
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(window.get());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->role(), QAccessible::Window);
    EXPECT_EQ(root->text(QAccessible::Name), QStringLiteral("Netlocus"));
    QStringList buttons;
    QAccessibleInterface* listInterface = nullptr;
    // Children are sorted by role: each Button adds its name, in order, and the List child is kept
    // for the checks below.
    for (int i = 0; i < root->childCount(); ++i) {
        QAccessibleInterface* child = root->child(i);
        if (child->role() == QAccessible::Button)
            buttons << child->text(QAccessible::Name);
        if (child->role() == QAccessible::List)
            listInterface = child;
    }
    EXPECT_EQ(buttons, QStringList({window->Button1->text(), window->Button2->text()}));
    ASSERT_NE(listInterface, nullptr);
    ASSERT_EQ(listInterface->childCount(), 2);
    // The second entry's accessible name is the label it shows in the list.
    EXPECT_EQ(listInterface->child(1)->text(QAccessible::Name),
              QStringLiteral("192.0.2.11 [KNX Hubline Server 2.1]"));
}

} // namespace
} // namespace netlocus::test
