// The window wearing its theme, grabbed offscreen: what the user sees at open, when a button gains
// focus or is pressed, when the window is deactivated, as entries fade in and are selected or
// highlighted, and when the list needs its scroll bar. The runs are stepped with a hand-set clock.
// The window broadcasts when it is created, so this runs inside the private test network.
#include "tests/support/pixels.h"
#include "tests/support/qtwaits.h"
#include "tests/support/windowfixture.h"
#include "ui/theme/buttonlook.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace netlocus {
namespace {

using namespace std::chrono_literals;
using test::hex;
using test::pixelAt;

// The clock the fixture's RunClock reads. It moves only through advance() and is never reset, so
// each test reads times relative to wherever it starts, after any earlier test's runs are long
// over.
RunTime manualNow = RunTime{} + 1h;

// Window coordinates: Search (0, 0, 250, 33), the list (0, 33, 250, 223), Exit (0, 256, 250, 33).
constexpr int kListTop = 33;
// The Search caption's area inside its 250 x 33 button. Moved down 256 px, it covers the Exit
// caption.
constexpr QRect kSearchCaption{5, 2, 240, 29};

class WindowLook : public test::WindowFixture {
protected:
    // The lambda captures nothing and reads the global clock, so the runs advance only when a test
    // calls advance().
    WindowLook()
        : WindowFixture(RunClock([] { return manualNow; })) {}

    void SetUp() override {
        WindowFixture::SetUp();
        // After a fatal failure in the base setup, the window may not be usable, so activation is
        // skipped.
        if (HasFatalFailure())
            return;
        // The window is made active first, because focus, the halo and the dotted outline are
        // checked as an active window shows them.
        window->activateWindow();
        ASSERT_TRUE(test::waitForWindowActive(window.get()));
    }

    static void advance(std::chrono::milliseconds step) { manualNow += step; }

    // Each grab paints the window afresh, so it reflects the current value of manualNow.
    QImage grab() const { return window->grab().toImage(); }

    // An entry's row in window coordinates.
    QRect row(int index) const { return list->rowRect(index).translated(0, kListTop); }

    // The colour of the most covered pixel of a row's text, over the row's background.
    static QRgb textColour(const QImage& image, const QRect& row, QRgb background) {
        // The row is shrunk by 1 px on each side, so its edges and any outline on them are not
        // counted as text.
        return test::strongestInk(image, row.adjusted(1, 1, -1, -1), background);
    }

    // The tolerance allows for antialiased text and for rounding in the runs.
    static void expectNear(QRgb actual, QRgb expected, int tolerance, const char* what) {
        EXPECT_TRUE(test::closeTo(actual, expected, tolerance))
            << what << ": " << hex(actual) << ", expected about " << hex(expected);
    }
};

// 0xFF00ACEC is the button fill, so an edge pixel of that colour means the outline is invisible. y
// 256 and y 288 are Exit's top and bottom rows, and y 33 and y 255 are the list's outline rows.
TEST_F(WindowLook, OpensFlatBlueWithWhiteCaptionsAndAnEmptyFramedList) {
    const QImage image = grab();
    for (const QPoint p : {QPoint(125, 0), QPoint(0, 16), QPoint(249, 16), QPoint(125, 32),
                           QPoint(3, 16), QPoint(125, 256), QPoint(125, 288)})
        EXPECT_EQ(pixelAt(image, p.x(), p.y()), "FF00ACEC")
            << "no outline at " << p.x() << "," << p.y();
    expectNear(test::strongestInk(image, kSearchCaption, ButtonLook::kFill), 0xFFFFFFFF, 24,
               "Search caption");
    expectNear(test::strongestInk(image, kSearchCaption.translated(0, 256), ButtonLook::kFill),
               0xFFFFFFFF, 24, "Exit caption");

    for (const QPoint p : {QPoint(0, 100), QPoint(249, 100), QPoint(125, 33), QPoint(125, 255)})
        EXPECT_EQ(pixelAt(image, p.x(), p.y()), "FFD2D2D2") << "list outline";
    // An empty box means no pixel other than white inside the list's frame.
    EXPECT_EQ(test::inkBox(image, QRect(1, 34, 248, 221), 0xFFFFFFFF), QRect())
        << "an empty white list with no halo on it";
}

TEST_F(WindowLook, FocusFadesTheOutlineInRunsTheCaptionAndLightsTheHalo) {
    // The first Tab moves focus to Search (Button1).
    QTest::keyClick(window.get(), Qt::Key_Tab);
    ASSERT_TRUE(window->Button1->hasFocus());

    QImage image = grab();
    EXPECT_EQ(pixelAt(image, 125, 0), "FF00ACEC") << "the outline starts invisible";
    expectNear(test::strongestInk(image, kSearchCaption, ButtonLook::kFill), 0xFF828282, 24,
               "caption grey at once");
    // Row 34 is the list's second row, just below the button, so any tint there comes from the
    // halo.
    EXPECT_LT(qRed(image.pixel(125, 34)), 250) << "the halo is on at once";

    advance(100ms);
    image = grab();
    // The tolerance of 1 allows for the truncation in each channel half-way through the run.
    expectNear(image.pixel(125, 0), 0xFF00B3EA, 1, "outline half-way");

    advance(100ms);
    image = grab();
    EXPECT_EQ(pixelAt(image, 125, 0), "FF01BAE9") << "outline after the run";
    EXPECT_EQ(pixelAt(image, 125, 32), "FF01BAE9");
    expectNear(test::strongestInk(image, kSearchCaption, ButtonLook::kFill), 0xFFFFFFFF, 24,
               "caption white after the run");
    const QRgb halo = image.pixel(125, 34);
    EXPECT_LT(qRed(halo), 250) << hex(halo);
    EXPECT_GT(qBlue(halo), qRed(halo)) << "a faint cyan halo on the list: " << hex(halo);
    // Row 42 lies beyond the 8 px the halo reaches below the button.
    EXPECT_EQ(pixelAt(image, 125, 42), "FFFFFFFF") << "within 8 px of the button";
    EXPECT_EQ(pixelAt(image, 125, 255), "FFD2D2D2") << "Exit has no halo";
}

// Tab focuses Search, and the 1 s wait lets its runs finish before the window loses activation.
TEST_F(WindowLook, DeactivatingTheWindowRunsFocusBackAndReactivatingRunsItForward) {
    QTest::keyClick(window.get(), Qt::Key_Tab);
    advance(1s);

    QWidget other;
    other.resize(50, 50);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(test::waitForWindowActive(&other));
    QImage image = grab();
    // Deactivation starts the backward run from the focused outline, while the halo goes off with
    // no run.
    EXPECT_EQ(pixelAt(image, 125, 0), "FF01BAE9") << "the backward run starts at its first value";
    EXPECT_EQ(pixelAt(image, 125, 34), "FFFFFFFF") << "the halo goes at once";
    advance(200ms);
    image = grab();
    EXPECT_EQ(pixelAt(image, 125, 0), "FF00ACEC");
    // As in the button's own runs, losing focus leaves the caption grey.
    expectNear(test::strongestInk(image, kSearchCaption, ButtonLook::kFill), 0xFF828282, 24,
               "caption stays grey");

    window->activateWindow();
    ASSERT_TRUE(test::waitForWindowActive(window.get()));
    ASSERT_TRUE(window->Button1->hasFocus()) << "focus comes back with the window";
    advance(200ms);
    image = grab();
    EXPECT_EQ(pixelAt(image, 125, 0), "FF01BAE9");
    EXPECT_LT(qRed(image.pixel(125, 34)), 250);
}

// The inner glow is judged by the green channel of a pixel one row inside Exit's top edge. It must
// be more than 15 darker than at rest.
TEST_F(WindowLook, PressingShowsTheInnerGlowOnlyWhileTheButtonIsDown) {
    // One pixel inside Exit's top edge, and the same place on Search.
    const QPoint exitEdge(125, 257);
    const QPoint searchEdge(125, 1);
    const QRgb before = grab().pixel(exitEdge);
    ASSERT_EQ(hex(before), "FF00ACEC");
    // The press position is in Button2's own coordinates, the middle of the button.
    QTest::mousePress(window->Button2, Qt::LeftButton, {}, QPoint(125, 16));
    const QImage pressed = grab();
    EXPECT_LT(qGreen(pressed.pixel(exitEdge)), qGreen(before) - 15)
        << "darker along the edge: " << hex(pressed.pixel(exitEdge));
    EXPECT_EQ(pixelAt(pressed, searchEdge.x(), searchEdge.y()), hex(before))
        << "Search is not pressed";

    // Dragged off the button with the mouse button held, it counts as not pressed.
    QTest::mouseMove(window->Button2, QPoint(125, -100));
    EXPECT_EQ(hex(grab().pixel(exitEdge)), hex(before));
    QTest::mouseMove(window->Button2, QPoint(125, 16));
    EXPECT_NE(hex(grab().pixel(exitEdge)), hex(before));
    // The release happens off the button, so the press ends without a click.
    QTest::mouseRelease(window->Button2, Qt::LeftButton, {}, QPoint(125, -100));
}

TEST_F(WindowLook, EntriesFadeInAndRunToWhiteOnTheSelectionBar) {
    // New entries fade in from white, so at first their text is invisible on the white rows. At
    // 100 ms it is 255 - 62 = 0xC1, and at 200 ms it rests at 0x82.
    addEntries(3);
    QImage image = grab();
    EXPECT_EQ(test::inkBox(image, row(0), 0xFFFFFFFF), QRect()) << "white on white at first";
    advance(100ms);
    expectNear(textColour(grab(), row(0), 0xFFFFFFFF), 0xFFC1C1C1, 24, "half-way");
    advance(100ms);
    expectNear(textColour(grab(), row(0), 0xFFFFFFFF), 0xFF828282, 24, "at rest");

    // Select the second entry from the keyboard: Tab to the list, then Down twice.
    list->setFocus(Qt::TabFocusReason);
    // The first Down selects entry 0 and the second moves the selection to entry 1.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    ASSERT_EQ(list->ItemIndex(), 1);
    image = grab();
    const QRect bar = row(1);
    // The probe sits 100 px right of the row's centre, clear of the text, so it reads the bar's
    // fill.
    EXPECT_EQ(pixelAt(image, bar.center().x() + 100, bar.center().y()), "FF3DC9ED");
    expectNear(textColour(image, bar, 0xFF3DC9ED), 0xFF828282, 24, "selection run starts grey");
    // Black pixels along the bar's top row are the dots; more than a third of the width means the
    // outline is shown.
    int dots = 0;
    for (int x = bar.left(); x <= bar.right(); ++x)
        dots += image.pixel(x, bar.top()) == 0xFF000000;
    EXPECT_GT(dots, bar.width() / 3) << "dotted outline while the list has focus";

    advance(200ms);
    image = grab();
    expectNear(textColour(image, bar, 0xFF3DC9ED), 0xFFFFFFFF, 24, "white on the cyan bar");
    // Entry 0 was selected by the first Down and deselected by the second, so its text ran back
    // from white to grey.
    expectNear(textColour(image, row(0), 0xFFFFFFFF), 0xFF828282, 24, "entry 0 ran back");

    // Focus elsewhere: the bar keeps its fill and loses its outline.
    window->Button1->setFocus(Qt::TabFocusReason);
    image = grab();
    EXPECT_EQ(pixelAt(image, bar.center().x(), bar.top()), "FF3DC9ED");
    // An empty box means the top row holds only the cyan fill, with no dots left.
    EXPECT_EQ(test::inkBox(image, QRect(bar.left(), bar.top(), bar.width(), 1), 0xFF3DC9ED),
              QRect());
}

TEST_F(WindowLook, TheSelectionBarLosesItsOutlineWhileAnotherWindowIsInFront) {
    addEntries(2);
    list->setFocus(Qt::TabFocusReason);
    QTest::keyClick(list, Qt::Key_Down);
    ASSERT_EQ(list->ItemIndex(), 0);
    const QRect bar = row(0);
    // The dots alternate pixel by pixel, so one of two neighbouring pixels is black when the
    // outline shows. Each call grabs afresh.
    const auto dottedTop = [&] {
        return grab().pixel(bar.left() + 20, bar.top()) == 0xFF000000 ||
               grab().pixel(bar.left() + 21, bar.top()) == 0xFF000000;
    };
    ASSERT_TRUE(dottedTop());

    QWidget browser;
    browser.resize(50, 50);
    browser.show();
    browser.activateWindow();
    ASSERT_TRUE(test::waitForWindowActive(&browser));
    EXPECT_FALSE(dottedTop());
    EXPECT_EQ(pixelAt(grab(), bar.left() + 20, bar.top()), "FF3DC9ED");

    window->activateWindow();
    ASSERT_TRUE(test::waitForWindowActive(window.get()));
    EXPECT_TRUE(dottedTop());
}

TEST_F(WindowLook, HighlightedEntriesShowDarkBlueThenBlackAndSelectionWinsOverBoth) {
    addEntries(2);
    // The wait lets the fade-in finish, so the colours that follow come only from the highlight.
    advance(1s);
    QTest::mouseMove(list, list->rowRect(0).center());
    expectNear(textColour(grab(), row(0), 0xFFFFFFFF), 0xFF00008B, 24, "highlighted");
    QTest::mouseMove(list, list->rowRect(1).center());
    expectNear(textColour(grab(), row(0), 0xFFFFFFFF), 0xFF000000, 24, "left: black");
    advance(1s);
    expectNear(textColour(grab(), row(0), 0xFFFFFFFF), 0xFF000000, 24, "and it stays black");

    // Selecting and deselecting it runs its colour, whatever it showed.
    list->SetItemIndex(0);
    // Selecting entry 0 and then entry 1 deselects entry 0, so after 200 ms its text is grey
    // rather than the black it showed.
    list->SetItemIndex(1);
    advance(200ms);
    expectNear(textColour(grab(), row(0), 0xFFFFFFFF), 0xFF828282, 24, "grey after deselection");
}

// At 19 px a row, eleven rows take 209 px and fit the 221 px area, while twelve take 228 px and
// need the scroll bar. The bar takes 16 px, so the rows shrink from 248 px to 232 px.
TEST_F(WindowLook, TwelveEntriesBringTheScrollBarAndElevenDoNot) {
    addEntries(11);
    advance(1s);
    QImage image = grab();
    EXPECT_FALSE(list->verticalScrollBar()->isVisible());
    EXPECT_EQ(pixelAt(image, 233, 150), "FFFFFFFF");

    addEntries(1);
    advance(1s);
    image = grab();
    ASSERT_TRUE(list->verticalScrollBar()->isVisible());
    EXPECT_EQ(list->rowRect(0).width(), 232) << "entries 16 px narrower";
    EXPECT_EQ(pixelAt(image, 233, 150), "FFD9D9D9") << "bar outline";
    EXPECT_EQ(pixelAt(image, 240, kListTop + 3), "FFC0C0C0") << "top arrow box";
    int cyan = 0;
    for (int x = 236; x < 246; ++x)
        cyan += test::closeTo(image.pixel(x, kListTop + 9), 0xFF3DC9ED, 1);
    // Six pixels of x 236 to 245, on the row 9 px below the list's top, match the arrowhead's
    // cyan.
    EXPECT_EQ(cyan, 6) << "the up arrowhead's base";
    EXPECT_EQ(pixelAt(image, 240, kListTop + 20), "FFC0C0C0") << "thumb at the top of the track";
}

} // namespace
} // namespace netlocus
