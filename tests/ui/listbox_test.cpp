// The device list's own behaviour: where its rows are, when it scrolls, the click rule, keyboard
// selection, text settings, plain-text labels, assistive technology, and a very long list.
#define QTEST_QPA_MOUSE_HANDLING
#include "tests/support/qtprinters.h"
#include "tests/support/qtwaits.h"
#include "tests/support/standalonelist.h"
#include "tests/ui/jumpingclock.h"
#include "ui/controls/listboxaccessible.h"
#include "ui/controls/tlistbox.h"
#include "ui/theme/listboxitemlook.h"

#include <QAccessible>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace netlocus {
namespace {

// Each test gets a fresh fixture: a shown list with accessibility installed and a slot that
// records the row of every entry the list reports as clicked.
class ListBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Done first, before the list is shown or any of its accessible interfaces is queried.
        installListBoxAccessibility();
        // A 250 by 223 list leaves an entry area 248 wide and 221 high inside its 1-pixel frame, x
        // 1..248 and y 1..221. The row and scroll bar numbers in the tests below come from this
        // area.
        list.resize(250, 223);
        list.show();
        // A fatal failure here ends SetUp, and the test body does not run against a list that
        // never showed.
        ASSERT_TRUE(test::waitForWindowExposed(&list));
        // The list is the context object, so the connection ends with the list. The clicked entry
        // is turned back into its row, or -1 if it is no longer in the list.
        QObject::connect(&list, &TListBox::OnItemClick, &list,
                         [this](QObject*, TListBoxItem* item) { clicked.push_back(rowOf(item)); });
    }

    void add(int count) {
        for (int i = 0; i < count; ++i) {
            TListBoxItem* item = list.AddObject(std::make_unique<TListBoxItem>());
            // Count already includes the new entry, so labels are numbered from 1: the first entry
            // reads 192.0.2.1.
            item->SetText(QStringLiteral("192.0.2.%1 [KNX Hubline Server]").arg(list.Count()));
        }
    }

    // The row of one of the list's entries.
    int rowOf(const TListBoxItem* item) const {
        // The row is found by comparing entry pointers one by one, which is linear in the list's
        // length.
        for (int row = 0; row < list.Count(); ++row)
            if (list.ItemByIndex(row) == item)
                return row;
        return -1;
    }

    // The middle of a row's visible part, in list coordinates.
    QPoint rowCentre(int row) const { return list.rowRect(row).center(); }

    // The clock from jumpingClock is handed to the list when it is built.
    test::StandaloneList list{test::jumpingClock()};
    // Rows in the order OnItemClick reported them; a tap that clicks twice appears twice.
    std::vector<int> clicked;
};

// Maps a point in list coordinates to a row. It returns -1 both when ItemByPoint finds no entry
// and when the entry found is not in the list; the loop's item check covers the null case.
int indexAt(const TListBox& list, float x, float y) {
    const TListBoxItem* item = list.ItemByPoint(x, y);
    for (int row = 0; item && row < list.Count(); ++row)
        if (list.ItemByIndex(row) == item)
            return row;
    return -1;
}

TEST_F(ListBoxTest, ItemByPointFindsTheRowByArithmeticAndNothingOffTheRows) {
    add(3);
    struct Case {
        float x, y;
        int row;
    };
    // Rows lie inside the 1-pixel frame, 19 pixels each: row 0 is y 1..19, row 2 is y 39..57.
    const Case cases[] = {
        {10, 1, 0},      {10, 19.9f, 0},   {10, 20, 1},   {10, 57.9f, 2}, {1, 30, 1},
        {248.9f, 30, 1}, {10, 58, -1},     {10, 200, -1}, {0, 10, -1},    {249, 10, -1},
        {10, 0.5f, -1},  {10, 222.5f, -1}, {-5, 10, -1},  {10, -5, -1},
    };
    // Both edges of each row are probed. A point on the frame is on no entry: x 0 or 249, y 0.5,
    // or y 222.5. So is a point below the last row (y 58 with three rows) or a negative one.
    for (const Case& c : cases)
        EXPECT_EQ(indexAt(list, c.x, c.y), c.row) << "at " << c.x << ", " << c.y;
}

TEST_F(ListBoxTest, ScrollBarShowsOnlyWhileTheRowsDoNotFitAndNarrowsThem) {
    // 11 rows of 19 pixels take 209 pixels, which fits in 221, so the rows keep the full width of
    // 248.
    add(11); // 209 pixels in an entry area 221 high
    EXPECT_TRUE(list.verticalScrollBar()->isHidden());
    EXPECT_EQ(list.rowRect(0).width(), 248);

    // A twelfth row makes 12 × 19 = 228, which exceeds 221.
    add(1); // 228 pixels
    EXPECT_FALSE(list.verticalScrollBar()->isHidden());
    // The bar is 16 pixels wide at the right of the entry area: x 233..248, y 1..221.
    EXPECT_EQ(list.verticalScrollBar()->geometry(), QRect(233, 1, 16, 221));
    // The rows narrow to 248 - 16 = 232.
    EXPECT_EQ(list.rowRect(0).width(), 232);
    // x 240 lies inside the bar's 233..248.
    EXPECT_EQ(indexAt(list, 240, 10), -1) << "a point on the scroll bar is on no entry";

    // Clearing removes every entry, so the rows fit again and the bar hides.
    list.Clear();
    EXPECT_TRUE(list.verticalScrollBar()->isHidden());
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(ListBoxTest, ScrolledRowsAreFoundWhereTheyShow) {
    add(30);
    list.verticalScrollBar()->setValue(5 * ListBoxItemLook::kRowHeight + 7);
    // Worked case: the scroll value is 5 × 19 + 7 = 102. Point y 1 is content offset 102, and 102
    // / 19 gives row 5 (7 pixels into it).
    EXPECT_EQ(indexAt(list, 10, 1), 5);
    // Point y 13 is content offset 102 + 12 = 114 = 6 × 19, so it falls on the first pixel of row
    // 6.
    EXPECT_EQ(indexAt(list, 10, 13), 6);
    // 30 rows are 570 pixels; minus the 221 in view, the maximum is 349.
    EXPECT_EQ(list.verticalScrollBar()->maximum(), 30 * 19 - 221);
}

TEST_F(ListBoxTest, OnlyALeftPressAndReleaseOnTheSameEntryClicksIt) {
    add(30);
    QTest::mouseClick(&list, Qt::LeftButton, {}, rowCentre(1));
    EXPECT_EQ(clicked, std::vector<int>{1});

    clicked.clear();
    QTest::mouseDClick(&list, Qt::LeftButton, {}, rowCentre(2));
    // The double click on row 2 is expected to report row 2 twice.
    EXPECT_EQ(clicked, (std::vector<int>{2, 2})) << "each press of a double click counts";

    clicked.clear();
    QTest::mouseClick(&list, Qt::RightButton, {}, rowCentre(3));
    QTest::mouseClick(&list, Qt::MiddleButton, {}, rowCentre(3));
    QTest::mouseDClick(&list, Qt::RightButton, {}, rowCentre(3));
    EXPECT_TRUE(clicked.empty()) << "right and middle buttons never click";

    QTest::mousePress(&list, Qt::LeftButton, {}, rowCentre(3));
    QTest::mouseMove(&list, rowCentre(4));
    QTest::mouseRelease(&list, Qt::LeftButton, {}, rowCentre(4));
    // Press and release must land on the same entry; here they fall on rows 3 and 4.
    EXPECT_TRUE(clicked.empty()) << "press on one entry and release on another";

    QTest::mousePress(&list, Qt::LeftButton, {}, rowCentre(5));
    // Unscrolled, y 215 is (215 - 1) / 19, which gives row 11, not the pressed row 5.
    QTest::mouseRelease(&list, Qt::LeftButton, {}, {10, 215});
    EXPECT_TRUE(clicked.empty()) << "release below on another row";

    const QPoint onSix = rowCentre(6);
    QTest::mousePress(&list, Qt::LeftButton, {}, onSix);
    list.verticalScrollBar()->setValue(ListBoxItemLook::kRowHeight);
    // The release point is moved up by the scroll, so it lands on the same entry. The click is
    // still refused because the list scrolled in between.
    QTest::mouseRelease(&list, Qt::LeftButton, {}, onSix - QPoint(0, ListBoxItemLook::kRowHeight));
    EXPECT_TRUE(clicked.empty()) << "the list scrolled between press and release";

    QTest::mousePress(&list, Qt::LeftButton, {}, {10, 210});
    list.Clear();
    add(12);
    QTest::mouseRelease(&list, Qt::LeftButton, {}, {10, 210});
    // After Clear and refill, an entry sits under the release point again, but it is not the entry
    // that was pressed.
    EXPECT_TRUE(clicked.empty()) << "the pressed entry was cleared away";
}

TEST_F(ListBoxTest, KeysMoveTheSelectionAndOnlyReturnOrEnterClicksTheSelectedEntry) {
    add(30);
    list.setFocus();
    // With nothing selected yet, the first Down selects row 0.
    QTest::keyClick(&list, Qt::Key_Down);
    EXPECT_EQ(list.ItemIndex(), 0);
    QTest::keyClick(&list, Qt::Key_Down);
    EXPECT_EQ(list.ItemIndex(), 1);
    QTest::keyClick(&list, Qt::Key_End);
    EXPECT_EQ(list.ItemIndex(), 29);
    // Moving to the last row scrolls the list to its maximum.
    EXPECT_EQ(list.verticalScrollBar()->value(), list.verticalScrollBar()->maximum())
        << "the selected entry scrolls into view";
    QTest::keyClick(&list, Qt::Key_Home);
    EXPECT_EQ(list.ItemIndex(), 0);
    EXPECT_EQ(list.verticalScrollBar()->value(), 0);
    QTest::keyClick(&list, Qt::Key_PageDown);
    // PageDown from row 0 lands on row 11, the number of whole 19-pixel rows in the 221-pixel
    // area.
    EXPECT_EQ(list.ItemIndex(), 11);
    QTest::keyClick(&list, Qt::Key_Space);
    EXPECT_TRUE(clicked.empty()) << "moving the selection and Space never click";
    EXPECT_EQ(list.ItemIndex(), 11) << "the entry at row 11 is selected, the one at row 0 not";
    QTest::keyClick(&list, Qt::Key_Return);
    // Keypad Enter arrives with KeypadModifier, and it clicks just as Return does.
    QTest::keyClick(&list, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(clicked, (std::vector<int>{11, 11}));
    EXPECT_EQ(list.ItemIndex(), 11);
}

TEST_F(ListBoxTest, ALeftPressSelectsTheEntryAndFocusesTheList) {
    add(3);
    QTest::mouseClick(&list, Qt::LeftButton, {}, rowCentre(2));
    EXPECT_EQ(list.ItemIndex(), 2);
    EXPECT_TRUE(list.hasFocus());
    // With three rows, the last row ends at y 57, so y 200 is on no entry.
    QTest::mouseClick(&list, Qt::LeftButton, {}, {10, 200});
    EXPECT_EQ(list.ItemIndex(), 2) << "a press below the entries keeps the selection";
}

TEST_F(ListBoxTest, TextSettingsShowGroupByGroupAndAnUpdateAppliesOnceAtItsEnd) {
    add(1);
    TListBoxItem& item = *list.ItemByIndex(0);
    const QColor look = QColor::fromRgba(0xFF828282); // the entry look's grey at rest
    const QColor own = QColor::fromRgba(0xFF00008B);
    EXPECT_EQ(item.StyledSettings(), allStyledSettings);
    EXPECT_EQ(item.ShownColor(), look);

    // While the styled settings still hold FontColor and Style, the entry's own colour and style
    // are stored but not shown.
    item.SetFontColor(own);
    item.SetFontStyle(TFontStyle::fsUnderline);
    EXPECT_EQ(item.ShownColor(), look) << "the look still supplies the colour";
    EXPECT_EQ(item.ShownStyle(), TFontStyles{});

    // Inside BeginUpdate and EndUpdate, clearing a styled setting only takes effect at EndUpdate.
    item.BeginUpdate();
    item.SetStyledSettings(item.StyledSettings() & ~TStyledSettings(TStyledSetting::FontColor));
    EXPECT_EQ(item.ShownColor(), look) << "nothing applies inside an update";
    item.SetStyledSettings(item.StyledSettings() & ~TStyledSettings(TStyledSetting::Style));
    // Both cleared settings apply here at once, so the stored colour and underline show.
    item.EndUpdate();
    EXPECT_EQ(item.ShownColor(), own);
    EXPECT_EQ(item.ShownStyle(), TFontStyle::fsUnderline);

    // Whatever writes the shown colour last wins: a look's run, then the entry's own colour.
    item.SetShownColor(Qt::white);
    EXPECT_EQ(item.ShownColor(), QColor(Qt::white));
    // Now that FontColor is no longer styled, SetFontColor overwrites the shown colour at once.
    item.SetFontColor(Qt::black);
    EXPECT_EQ(item.ShownColor(), QColor(Qt::black));
}

// Renders one row of the list as it shows on the screen.
QImage rowImage(TListBox& list, int row) {
    // Only the row's rectangle is grabbed, so two rows' images can be compared pixel for pixel.
    return list.grab(list.rowRect(row)).toImage();
}

TEST_F(ListBoxTest, LabelsArePlainTextAndControlCharactersDrawNothing) {
    const QString markup = QStringLiteral("<b>192.0.2.1</b> [KNX Hubline Server]");
    const QString controls =
        QStringLiteral("192.0.2.1 [\x01KNX\r\x1b Hubline\x7f Server]") + QChar(0) + QChar(0xFFFD);
    // This label has the same visible characters as the one with controls, keeping U+FFFD in both.
    // Row 2 is then the reference drawing for row 1.
    const QString clean = QStringLiteral("192.0.2.1 [KNX Hubline Server]") + QChar(0xFFFD);
    // The labels go in as rows 0, 1 and 2, in that order.
    for (const QString& text : {markup, controls, clean})
        list.AddObject(std::make_unique<TListBoxItem>())->SetText(text);
    EXPECT_EQ(list.ItemByIndex(1)->Text(), controls) << "the label keeps its characters";

    // The markup shows as typed: ink (grey on white) reaches as far as the typed text's own width.
    const QImage marked = rowImage(list, 0);
    // Finds the rightmost column holding any pixel darker than gray 200.
    int rightmostInk = 0;
    for (int x = 0; x < marked.width(); ++x)
        for (int y = 0; y < marked.height(); ++y)
            if (qGray(marked.pixel(x, y)) < 200)
                rightmostInk = std::max(rightmostInk, x);
    // If the tags were read as markup, the drawn text would be narrower than the typed string. The
    // 10-pixel allowance absorbs small differences in where the text starts.
    EXPECT_GE(rightmostInk, QFontMetrics(ListBoxItemLook::font()).horizontalAdvance(markup) - 10);

    EXPECT_EQ(rowImage(list, 1), rowImage(list, 2))
        << "control characters and NUL leave no mark of their own";
}

TEST_F(ListBoxTest, AssistiveTechnologySeesAListOfEntriesNamedByTheirLabels) {
    add(3);
    QAccessibleInterface* listInterface = QAccessible::queryAccessibleInterface(&list);
    ASSERT_NE(listInterface, nullptr);
    EXPECT_EQ(listInterface->role(), QAccessible::List);
    ASSERT_EQ(listInterface->childCount(), 3);
    for (int i = 0; i < 3; ++i) {
        QAccessibleInterface* entry = listInterface->child(i);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->role(), QAccessible::ListItem);
        EXPECT_EQ(entry->text(QAccessible::Name), list.ItemByIndex(i)->Text());
        EXPECT_EQ(entry->parent(), listInterface);
        EXPECT_EQ(listInterface->indexOfChild(entry), i);
        // A second child(i) call must give back the same pointer, not a new interface.
        EXPECT_EQ(listInterface->child(i), entry) << "one interface per entry";
    }
    // childAt takes screen coordinates, so the row centre is mapped to global.
    EXPECT_EQ(listInterface->childAt(list.mapToGlobal(rowCentre(1)).x(),
                                     list.mapToGlobal(rowCentre(1)).y()),
              listInterface->child(1));
    // With three rows there is no scroll bar, so row 1 spans the full 248 pixels at y 20..38.
    EXPECT_EQ(listInterface->child(1)->rect(),
              QRect(list.mapToGlobal(QPoint(1, 20)), QSize(248, 19)));

    // Selection and focus are reported apart: an entry is focused only while the list itself has
    // focus.
    list.clearFocus();
    list.SetItemIndex(2);
    EXPECT_TRUE(listInterface->child(2)->state().selected);
    EXPECT_FALSE(listInterface->child(0)->state().selected);
    EXPECT_FALSE(listInterface->child(2)->state().focused) << "the list has no focus yet";
    EXPECT_EQ(listInterface->focusChild(), nullptr);
    list.setFocus();
    ASSERT_TRUE(list.hasFocus());
    EXPECT_TRUE(listInterface->child(2)->state().focused);
    EXPECT_FALSE(listInterface->child(1)->state().focused);
    EXPECT_EQ(listInterface->focusChild(), listInterface->child(2));

    // Each entry's press action selects and clicks it, as a left click does.
    QAccessibleActionInterface* press = listInterface->child(0)->actionInterface();
    ASSERT_NE(press, nullptr);
    EXPECT_EQ(press->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    press->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(clicked, std::vector<int>{0});
    EXPECT_EQ(list.ItemIndex(), 0);
    // The entry offers only the press action, so toggle is ignored.
    press->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(clicked, std::vector<int>{0}) << "an action the entry does not offer does nothing";

    list.Clear();
    EXPECT_EQ(listInterface->childCount(), 0);
    // After Clear, child(0) returns null rather than an interface for a missing entry.
    EXPECT_EQ(listInterface->child(0), nullptr);
}

TEST_F(ListBoxTest, AHundredThousandEntriesStayAddressableAtBothEnds) {
    constexpr int count = 100'000;
    // Every entry carries the same label; only its row tells them apart.
    for (int i = 0; i < count; ++i)
        list.AddObject(std::make_unique<TListBoxItem>())->SetText(QStringLiteral("entry"));
    ASSERT_EQ(list.Count(), count);
    QScrollBar& bar = *list.verticalScrollBar();
    // 100000 × 19 - 221 = 1,899,779.
    EXPECT_EQ(bar.maximum(), count * ListBoxItemLook::kRowHeight - 221);
    bar.setValue(bar.maximum());
    // At the maximum scroll, y 221.5 is content offset 1,899,999.5, which is row 99,999.
    EXPECT_EQ(indexAt(list, 10, 221.5f), count - 1);
    // y 1 is offset 1,899,779. Divided by 19 that gives row 99,988, which is 99,999 - 221 / 19.
    EXPECT_EQ(indexAt(list, 10, 1), count - 1 - 221 / ListBoxItemLook::kRowHeight);
    EXPECT_FALSE(list.grab().isNull());
    // y 215 is offset 1,899,993, inside the last row, so the click reports row 99,999.
    QTest::mouseClick(&list, Qt::LeftButton, {}, {10, 215});
    EXPECT_EQ(clicked, std::vector<int>{count - 1});
}

} // namespace
} // namespace netlocus
