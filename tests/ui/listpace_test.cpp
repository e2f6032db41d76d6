// How often the device list paints, counted from outside it: a change to a list at rest is painted
// on the event loop's next pass, entries appended in many hand-overs within one frame are painted
// by one paint, the layout and the scroll bar follow them before that frame comes, and an entry
// appended during another's fade-in keeps the frames coming until its own run has ended. The runs'
// clock is held here, so a frame comes only when the test moves it on.
#include "tests/support/paintcounter.h"
#include "tests/support/qtprinters.h"
#include "tests/support/qtwaits.h"
#include "tests/support/standalonelist.h"
#include "ui/controls/frameclock.h"
#include "ui/controls/tlistbox.h"
#include "ui/theme/listboxitemlook.h"
#include "ui/theme/runs.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace netlocus {
namespace {

using namespace std::chrono_literals;

RunTime heldNow = RunTime{} + 1h;

class ListPaceTest : public testing::Test {
protected:
    void SetUp() override {
        list.resize(250, 223);
        list.show();
        ASSERT_TRUE(test::waitForWindowExposed(&list));
        ASSERT_TRUE(test::serveEventsUntil([&] { return paints.count > 0; }));
        QCoreApplication::processEvents();
        paints.count = 0;
    }

    // Appends `count` entries as the window does for one handed-over batch of replies, then lets
    // Qt serve what that asked for.
    void handOver(int count) {
        for (int i = 0; i < count; ++i) {
            TListBoxItem* item = list.AddObject(std::make_unique<TListBoxItem>());
            item->SetText(QStringLiteral("192.0.2.%1 [KNX Hubline Server]").arg(list.Count()));
        }
        QCoreApplication::processEvents();
    }

    // Moves the clock on by one frame and waits for the list to paint.
    [[nodiscard]] bool nextFrame() {
        const int before = paints.count;
        heldNow += FrameClock::kFrameInterval;
        return test::serveEventsUntil([&] { return paints.count > before; });
    }

    // The paints that `change` brings about within one pass of the event loop after it.
    int paintsWithinOnePass(const std::function<void()>& change) {
        const int before = paints.count;
        change();
        QCoreApplication::processEvents();
        return paints.count - before;
    }

    // Lets the runs under way end and has a frame paint their last values, together with all that
    // is owed, such as the paint Qt gives a scroll bar that has just been shown: after it, the list
    // paints only for frames to come.
    void endTheRuns() {
        heldNow += 1s;
        const int before = paints.count;
        list.updateRow(0);
        ASSERT_TRUE(test::serveEventsUntil([&] { return paints.count > before; }));
        QCoreApplication::processEvents();
    }

    // Then lets a frame pass without a paint: the list is at rest.
    void comeToRest() {
        endTheRuns();
        heldNow += FrameClock::kFrameInterval;
    }

    // Delivers a move of the pointer to the list at once, as the event loop does, without a pass.
    void movePointerTo(QPoint point) {
        QMouseEvent move(QEvent::MouseMove, point, list.mapToGlobal(point), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&list, &move);
    }

    // Highlights the entry under the pointer as the window does: its own colour and style, and
    // the entry left behind black and plain.
    void highlightUnderThePointer() {
        QObject::connect(&list, &TListBox::OnMouseMove, &list,
                         [this](QObject*, Qt::KeyboardModifiers, float x, float y) {
                             TListBoxItem* item = list.ItemByPoint(x, y);
                             if (item == hover)
                                 return;
                             if (hover) {
                                 hover->SetFontColor(Qt::black);
                                 hover->SetFontStyle({});
                             }
                             if (item) {
                                 item->BeginUpdate();
                                 item->SetFontColor(QColor(0xFF00008B));
                                 item->SetFontStyle(TFontStyle::fsUnderline);
                                 item->SetStyledSettings(
                                     item->StyledSettings() &
                                     ~(TStyledSetting::Style | TStyledSetting::FontColor));
                                 item->EndUpdate();
                                 item->Repaint();
                             }
                             hover = item;
                         });
    }

    test::StandaloneList list{RunClock([] { return heldNow; })};
    test::PaintCounter paints{list};
    TListBoxItem* hover = nullptr;
};

// Each change here touches two rows, the one it leaves and the one it goes to: both are painted by
// the one paint, however the change is made up of several repaints of its own.
TEST_F(ListPaceTest, AtRestAHoverASelectionByKeyAndAClickArePaintedOnTheNextPass) {
    highlightUnderThePointer();
    handOver(4);
    list.setFocus();
    list.SetItemIndex(0);
    movePointerTo(list.rowRect(0).center());
    comeToRest();

    const QRect row1 = list.rowRect(1), row2 = list.rowRect(2), row3 = list.rowRect(3);
    const struct {
        const char* change;
        std::function<void()> make;
        QRect left, reached;
    } changes[] = {
        {"the pointer moving onto an entry", [&] { movePointerTo(row1.center()); }, list.rowRect(0),
         row1},
        {"Down", [&] { QTest::keyClick(&list, Qt::Key_Down); }, list.rowRect(0), row1},
        {"a click", [&] { QTest::mouseClick(&list, Qt::LeftButton, {}, row3.center()); }, row1,
         row3},
        {"the pointer moving on", [&] { movePointerTo(row2.center()); }, row1, row2},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.change);
        EXPECT_EQ(paintsWithinOnePass(change.make), 1) << "with the clock where it was";
        EXPECT_TRUE(paints.lastRegion.contains(change.left));
        EXPECT_TRUE(paints.lastRegion.contains(change.reached));
        comeToRest();
    }
}

// Beyond the paint at once, a burst from rest and a steady stream after it paint once a frame.
TEST_F(ListPaceTest, ABurstFromRestPaintsAtOnceThenOnceAFrame) {
    EXPECT_EQ(paintsWithinOnePass([&] { handOver(1); }), 1);
    EXPECT_EQ(paintsWithinOnePass([&] {
                  for (int batch = 0; batch < 8; ++batch)
                      handOver(20);
              }),
              0)
        << "the rest of the burst, within the frame of that paint";
    ASSERT_TRUE(nextFrame());

    // Four hand-overs a frame: the frame is made when its time comes, by a hand-over or the timer.
    for (int frame = 0; frame < 10; ++frame) {
        SCOPED_TRACE(frame);
        const int before = paints.count;
        for (int quarter = 0; quarter < 4; ++quarter) {
            heldNow += FrameClock::kFrameInterval / 4;
            handOver(1);
        }
        ASSERT_TRUE(test::serveEventsUntil([&] { return paints.count > before; }));
        QCoreApplication::processEvents();
        EXPECT_EQ(paints.count, before + 1);
    }
}

// From a list that already shows its scroll bar: Qt gives a scroll bar that has just been shown a
// paint of its own, once a search.
TEST_F(ListPaceTest, AThousandEntriesHandedOverWithinAFrameArePaintedOnce) {
    handOver(12);
    endTheRuns();
    paints.count = 0;

    for (int batch = 0; batch < 16; ++batch)
        handOver(63);
    EXPECT_EQ(paints.count, 0) << "nothing is painted before the frame";

    ASSERT_TRUE(nextFrame());
    QCoreApplication::processEvents();
    EXPECT_EQ(paints.count, 1);
    // The scroll bar follows the new entries; the rows in view, which did not change, and the new
    // entries' fade-in runs out of view cost no repaint of a row.
    EXPECT_TRUE(paints.lastRegion.contains(list.verticalScrollBar()->geometry()));
    EXPECT_FALSE(paints.lastRegion.intersects(list.rowArea()));
}

// A paint for another reason before the frame brings the scroll bar up to date for itself, and
// leaves the rest to the frame rather than asking for more paints of its own.
TEST_F(ListPaceTest, APaintBeforeTheFrameLeavesTheScrollBarsAreaToTheFrame) {
    handOver(12);
    endTheRuns();

    handOver(5);
    list.repaint(list.rowRect(0));
    const int painted = paints.count;
    for (int round = 0; round < 3; ++round)
        QCoreApplication::processEvents();
    EXPECT_EQ(paints.count, painted);

    ASSERT_TRUE(nextFrame());
    EXPECT_TRUE(paints.lastRegion.contains(list.verticalScrollBar()->geometry()));
}

TEST_F(ListPaceTest, BeforeTheFrameTheLayoutScrollingAndSelectionFollowTheEntries) {
    handOver(1); // painted at once, so that what follows within the frame waits for the next
    paints.count = 0;
    handOver(29);
    ASSERT_EQ(paints.count, 0);
    EXPECT_EQ(list.rowRect(0).width(), 232) << "rows narrowed for the scroll bar";
    EXPECT_EQ(list.ItemByPoint(240, 10), nullptr) << "a point on the scroll bar is on no entry";
    EXPECT_EQ(list.ItemByPoint(10, 221.5f), list.ItemByIndex(11));

    list.setFocus();
    QTest::keyClick(&list, Qt::Key_End);
    EXPECT_EQ(list.ItemIndex(), 29);
    QScrollBar& bar = *list.verticalScrollBar();
    EXPECT_FALSE(bar.isHidden());
    EXPECT_EQ(bar.maximum(), 30 * ListBoxItemLook::kRowHeight - 221);
    EXPECT_EQ(bar.value(), bar.maximum()) << "the selected entry scrolls into view";
    EXPECT_EQ(list.ItemByPoint(10, 221.5f), list.ItemByIndex(29));

    handOver(10);
    EXPECT_EQ(list.verticalScrollBar()->maximum(), 40 * ListBoxItemLook::kRowHeight - 221);
    EXPECT_EQ(list.ItemByPoint(10, 221.5f), list.ItemByIndex(29)) << "appending does not scroll";
}

TEST_F(ListPaceTest, AnEntryAppendedDuringAnothersFadeInGetsItsOwnRun) {
    const RunTime firstAppended = heldNow;
    handOver(1);
    for (int frame = 0; frame < 6; ++frame)
        ASSERT_TRUE(nextFrame());
    handOver(1);
    TListBoxItem& first = *list.ItemByIndex(0);
    TListBoxItem& second = *list.ItemByIndex(1);
    EXPECT_EQ(second.ShownColor(), QColor(Qt::white)) << "its run starts when it is appended";

    // Past the first entry's run the frames go on, and paint the second's row, until its end.
    const RunTime secondEnds = heldNow + kRunDuration;
    while (heldNow < secondEnds) {
        ASSERT_TRUE(nextFrame()) << "no frame at +" << (heldNow - firstAppended) / 1ms << " ms";
        EXPECT_TRUE(paints.lastRegion.contains(list.rowRect(1)));
        if (heldNow >= firstAppended + kRunDuration && heldNow < secondEnds) {
            EXPECT_EQ(first.ShownColor().rgba(), ListBoxItemLook::kTextAtRest);
            EXPECT_NE(second.ShownColor().rgba(), ListBoxItemLook::kTextAtRest);
        }
    }
    EXPECT_EQ(second.ShownColor().rgba(), ListBoxItemLook::kTextAtRest);
}

} // namespace
} // namespace netlocus
