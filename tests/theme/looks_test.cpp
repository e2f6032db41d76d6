// The looks painted into images and read back at the points their geometry fixes.
#include "tests/support/pixels.h"
#include "ui/theme/backgroundlook.h"
#include "ui/theme/buttonlook.h"
#include "ui/theme/glow.h"
#include "ui/theme/listboxitemlook.h"
#include "ui/theme/listboxlook.h"
#include "ui/theme/runs.h"
#include "ui/theme/scrollbarlook.h"
#include "ui/theme/stylebook.h"

#include <QFont>
#include <QPainter>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

namespace netlocus {
namespace {

using test::canvas;
using test::hex;
using test::pixelAt;

// The canvas colour most tests paint on and read ink against.
constexpr QRgb kWhite = 0xFFFFFFFF;

// The button's state at rest with one field changed.
template <typename T> ButtonLookState with(T ButtonLookState::*field, T value) {
    // Default-constructed, so every field except the one set keeps its at-rest value.
    ButtonLookState state;
    state.*field = value;
    return state;
}

class Looks : public testing::Test {
protected:
    // The theme's look of this name and kind. A missing one fails the test that asks for it,
    // by name (GoogleTest reports the exception), and no other.
    template <typename L> const L& look(const char* name) {
        // dynamic_cast also turns a look of another kind into null, so it fails with the same
        // message.
        const auto* found = dynamic_cast<const L*>(m_book.find(name));
        if (!found)
            throw std::runtime_error(std::string("the theme holds no look \"") + name +
                                     "\" of the kind asked for");
        return *found;
    }

    TStyleBook m_book;
};

// A button 250 x 33 placed 8 px inside a white canvas, so the focus glow has room around it.
class ButtonLookPixels : public Looks {
protected:
    static constexpr QRect kButton{8, 8, 250, 33};

    QImage paint(const ButtonLookState& state, const QString& caption = QString()) {
        // Canvas 266 x 49 leaves 8 px around the button: 8 + 250 + 8 = 266 and 8 + 33 + 8 = 49.
        // The right edge is x 257 and the bottom is y 40.
        QImage image = canvas({266, 49}, kWhite);
        QPainter painter(&image);
        // A fixed Arial at 14 px makes the caption's size independent of the default font.
        QFont font("Arial");
        font.setPixelSize(14);
        look<ButtonLook>("Button1Style1").paint(painter, kButton, state, caption, font);
        return image;
    }
};

TEST_F(ButtonLookPixels, AtRestIsFlatBlueWithAWhiteCaption) {
    const QImage image = paint({}, "Search . . .");
    // The focus layer's opacity 0.001 leaves no trace: the edges are the fill's blue.
    for (const QPoint p : {QPoint(8, 8), QPoint(133, 8), QPoint(257, 40), QPoint(10, 24)})
        EXPECT_EQ(pixelAt(image, p.x(), p.y()), "FF00ACEC") << p.x() << "," << p.y();
    // x 7 is one pixel left of the button's left edge at x 8.
    EXPECT_EQ(pixelAt(image, 7, 24), "FFFFFFFF") << "nothing is painted outside the button";

    const QRect captionBox = ButtonLook::captionRect(kButton).toRect();
    // Inside the button, anything that differs from the fill is the caption's ink.
    const QRect ink = test::inkBox(image, kButton, ButtonLook::kFill);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_TRUE(captionBox.contains(ink)) << "caption ink must stay in its 240 x 29 box";
    EXPECT_NEAR(ink.center().x(), kButton.center().x(), 2) << "caption centred horizontally";
    EXPECT_NEAR(ink.center().y(), kButton.center().y(), 3) << "caption centred vertically";
    // Antialiased edges are lighter than the glyph cores, so only the strongest ink is compared
    // with white, within 24.
    EXPECT_TRUE(test::closeTo(test::strongestInk(image, captionBox, ButtonLook::kFill), kWhite, 24))
        << hex(test::strongestInk(image, captionBox, ButtonLook::kFill));
}

TEST_F(ButtonLookPixels, CaptionTakesTheColourOfTheRun) {
    const QImage image = paint(with(&ButtonLookState::captionColour, QRgb{0xFF828282}), "Exit");
    const QRgb ink = test::strongestInk(image, kButton, ButtonLook::kFill);
    EXPECT_TRUE(test::closeTo(ink, 0xFF828282, 24)) << hex(ink);
}

TEST_F(ButtonLookPixels, FocusLayerShowsItsLighterOutlineWhenOpaque) {
    // At full opacity the outline colour replaces the fill along all four edges.
    const QImage image = paint(with(&ButtonLookState::focusLayerOpacity, 1.0));
    for (const QPoint p : {QPoint(133, 8), QPoint(133, 40), QPoint(8, 24), QPoint(257, 24)})
        EXPECT_EQ(pixelAt(image, p.x(), p.y()), "FF01BAE9") << p.x() << "," << p.y();
    // y 9 is one pixel inside the top edge, where the fill shows again.
    EXPECT_EQ(pixelAt(image, 133, 9), "FF00ACEC") << "the outline is 1 px wide";
    // Corner radius 2: the corner pixel is only partly covered by the rounded outline.
    EXPECT_NE(pixelAt(image, 8, 8), "FF01BAE9");

    const QImage halfway = paint(with(&ButtonLookState::focusLayerOpacity, 0.5));
    // Half opacity blends outline and fill: (0xAC + 0xBA) / 2 = 0xB3 for green, and (0xEC + 0xE9)
    // / 2 = 234.5 for blue, hence the tolerance of 1.
    EXPECT_TRUE(test::closeTo(halfway.pixel(133, 8), 0xFF00B3EA, 1)) << pixelAt(halfway, 133, 8);
}

TEST_F(ButtonLookPixels, PressedGlowDarkensTheEdgesInside) {
    const QImage image = paint(with(&ButtonLookState::pressedGlow, true));
    // At the edge: FF4F4848 at 0.3 x the ring's strength over the blue fill.
    const qreal a = 0.3 * glowStrength(0, ButtonLook::kPressedGlow.reach);
    // Each channel moves from the fill towards 4F4848 by a. Red starts at 0, so it is 79 * a. Were
    // a 0.3, green would be 172 - 30 = 142.
    const QRgb expected =
        qRgb(qRound(79 * a), qRound(172 + (72 - 172) * a), qRound(236 + (72 - 236) * a));
    for (const QPoint p : {QPoint(133, 8), QPoint(133, 40), QPoint(8, 24)})
        EXPECT_TRUE(test::closeTo(image.pixel(p), expected, 2)) << pixelAt(image, p.x(), p.y());
    // y 24 is 16 px from both y 8 and y 40, the middle of the 33 px button.
    EXPECT_EQ(pixelAt(image, 133, 24), "FF00ACEC") << "16 px from every edge the glow is gone";
    EXPECT_EQ(pixelAt(image, 7, 24), "FFFFFFFF") << "an inner glow stays inside";
    EXPECT_EQ(pixelAt(paint({}), 133, 8), "FF00ACEC") << "no glow when not pressed";
}

TEST_F(ButtonLookPixels, FocusGlowIsAFaintHaloWithinEightPixelsOutside) {
    // Room for more than the glow's reach around the button.
    QImage image = canvas({274, 57}, kWhite);
    // Moving the button 4 px puts it 12 px in on a 274 x 57 canvas (12 + 250 + 12 = 274, 12 + 33 +
    // 12 = 57), beyond the glow's 8 px.
    const QRect button = kButton.translated(4, 4);
    {
        // The painter is scoped so that it has ended before the image is read.
        QPainter painter(&image);
        look<ButtonLook>("Button1Style1").paintFocusGlow(painter, button);
    }
    // An empty box means no pixel inside the button differs from white.
    EXPECT_EQ(test::inkBox(image, button, kWhite), QRect()) << "nothing inside the button";
    const QRect ink = test::inkBox(image, image.rect(), kWhite);
    EXPECT_TRUE(button.adjusted(-8, -8, 8, 8).contains(ink));
    EXPECT_TRUE(ink.contains(button.adjusted(-4, -4, 4, 4))) << "it surrounds the whole button";

    // The pixel right under the bottom edge at the button's centre.
    const QRgb below = image.pixel(button.center().x(), button.bottom() + 1);
    EXPECT_LT(qRed(below), 235) << hex(below);
    // Red between 215 and 235 keeps the tint faint, and blue above green above red makes it bluish
    // on white.
    EXPECT_GT(qRed(below), 215) << "a faint halo, alpha 22 at most: " << hex(below);
    EXPECT_GT(qBlue(below), qGreen(below));
    EXPECT_GT(qGreen(below), qRed(below));
    // 4 px further out red is higher, so the halo is paler there.
    EXPECT_LT(qRed(below), qRed(image.pixel(button.center().x(), button.bottom() + 4)))
        << "strongest at the edge";
}

TEST_F(Looks, BackgroundIsSolidLightGrey) {
    QImage image = canvas({250, 289}, kWhite);
    QPainter painter(&image);
    look<BackgroundLook>("backgroundstyle").paint(painter, image.rect());
    painter.end();
    // No pixel differs from F0F0F0, so the whole canvas is that grey.
    EXPECT_EQ(test::inkBox(image, image.rect(), 0xFFF0F0F0), QRect());
}

// The list 250 x 223 with its entry area 1 px inside.
class ListLookPixels : public Looks {
protected:
    static constexpr QRect kList{0, 0, 250, 223};
    // A 19 px row at y 20 to 38, inset 1 px like the entry area.
    const QRectF kRow{1, 20, 248, 19};

    QImage paintList(bool withSelection, bool listFocused) {
        // The green ground exposes any pixel the frame leaves unpainted.
        QImage image = canvas(kList.size(), 0xFF00FF00);
        QPainter painter(&image);
        const auto& list = look<ListBoxLook>("listboxstyle");
        list.paintFrame(painter, kList);
        if (withSelection)
            list.paintSelectionBar(painter, kRow, listFocused);
        return image;
    }
};

TEST_F(ListLookPixels, FrameIsWhiteWithALightGreyOutline) {
    const QImage image = paintList(false, false);
    // The midpoints of the four 1 px edges and two opposite corners.
    for (const QPoint p : {QPoint(0, 100), QPoint(249, 100), QPoint(125, 0), QPoint(125, 222),
                           QPoint(0, 0), QPoint(249, 222)})
        EXPECT_EQ(pixelAt(image, p.x(), p.y()), "FFD2D2D2") << p.x() << "," << p.y();
    // The 248 x 221 area inside the outline is all white.
    EXPECT_EQ(test::inkBox(image, QRect(1, 1, 248, 221), kWhite), QRect());
    EXPECT_EQ(ListBoxLook::entryArea(kList), QRectF(1, 1, 248, 221));
}

TEST_F(ListLookPixels, SelectionBarIsCyanAndDottedBlackOnlyWithFocus) {
    const QImage plain = paintList(true, false);
    // Unfocused, every pixel of the row is the bar's cyan.
    EXPECT_EQ(test::inkBox(plain, kRow.toRect(), 0xFF3DC9ED), QRect()) << "no outline unfocused";
    // y 19 and y 39 lie just above and just below the bar.
    EXPECT_EQ(pixelAt(plain, 125, 19), "FFFFFFFF") << "the bar covers its row only";
    EXPECT_EQ(pixelAt(plain, 125, 39), "FFFFFFFF");

    const QImage focused = paintList(true, true);
    int black = 0;
    int cyan = 0;
    // Along the top row of the bar, x 1 to 248, each pixel must be black or cyan, and each colour
    // must take more than 100 of them.
    for (int x = 1; x < 249; ++x) {
        black += focused.pixel(x, 20) == 0xFF000000;
        cyan += focused.pixel(x, 20) == 0xFF3DC9ED;
    }
    EXPECT_GT(black, 100) << "the top edge is dotted";
    EXPECT_GT(cyan, 100) << "with gaps between the dots";
    EXPECT_EQ(black + cyan, 248);
    for (const int y : {20, 38})
        EXPECT_TRUE(focused.pixel(1, y) == 0xFF000000 || focused.pixel(2, y) == 0xFF000000);
    // On the right edge, x 248, one of two adjacent rows must hold a dot.
    EXPECT_TRUE(focused.pixel(248, 30) == 0xFF000000 || focused.pixel(248, 31) == 0xFF000000);
    // One pixel in from every edge only cyan remains.
    EXPECT_EQ(test::inkBox(focused, kRow.toRect().adjusted(1, 1, -1, -1), 0xFF3DC9ED), QRect())
        << "the outline is 1 px along the bar's edge";
}

TEST_F(Looks, EntryTextIsLeftInsetOneLineAndNotEllipsised) {
    const auto& item = look<ListBoxItemLook>("listboxitemstyle");
    const QFont font = ListBoxItemLook::font();
    EXPECT_EQ(font.pixelSize(), 12);
    EXPECT_FALSE(font.bold() || font.italic() || font.underline());

    // One row's size.
    QImage image = canvas({248, 19}, kWhite);
    QPainter painter(&image);
    item.paint(painter, image.rect(), "192.0.2.15 [KNX Hubline Server 2.1]", font, 0xFF828282);
    painter.end();
    const QRect ink = test::inkBox(image, image.rect(), kWhite);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GE(ink.left(), 3);
    // 3 to 5 allows for the glyph's side bearing after the 3 px inset.
    EXPECT_LE(ink.left(), 5) << "left-aligned at the 3 px inset";
    EXPECT_GE(ink.top(), 1);
    // The ink stays inside the 19 px row with a pixel spare at top and bottom.
    EXPECT_LE(ink.bottom(), 17);
    EXPECT_TRUE(test::closeTo(test::strongestInk(image, image.rect(), kWhite), 0xFF828282, 24))
        << hex(test::strongestInk(image, image.rect(), kWhite));

    // A label too long for the row runs to the row's edge on one line, not into an ellipsis in
    // the text box.
    QImage longLabel = canvas({248, 19}, kWhite);
    QPainter longPainter(&longLabel);
    // 80 W's are far wider than 248 px.
    item.paint(longPainter, longLabel.rect(), QString(80, 'W'), font, 0xFF000000);
    longPainter.end();
    const QRect longInk = test::inkBox(longLabel, longLabel.rect(), kWhite);
    // 247 is the image's last column, so the text runs to the edge.
    EXPECT_EQ(longInk.right(), 247);
    // At most 17 px tall, so the text stays on one line.
    EXPECT_LE(longInk.height(), 17);
}

// The scroll bar at the right of the entry area of a 250 x 223 list.
class ScrollBarPixels : public Looks {
protected:
    const QRectF kBar = ScrollBarLook::barRect(QRectF(1, 1, 248, 221));

    QImage paintBar(ScrollRange range) {
        QImage image = canvas({250, 223}, 0xFF00FF00);
        QPainter painter(&image);
        look<ScrollBarLook>("scrollbarstyle").paint(painter, kBar, range);
        return image;
    }
};

TEST_F(ScrollBarPixels, BarButtonsAndThumbSitWhereTheirInsetsPutThem) {
    // The bar is 16 px wide at the right of the entry area (1 + 248 - 16 = 233) and takes the full
    // 221 px height.
    EXPECT_EQ(kBar, QRectF(233, 1, 16, 221));
    // A thumb of 183 * 221 / 1900 px at the top of the 183 px track, which starts at y 20.
    const QImage image = paintBar({1900, 221, 0});

    EXPECT_EQ(pixelAt(image, 233, 150), "FFD9D9D9") << "bar outline";
    EXPECT_EQ(pixelAt(image, 248, 150), "FFD9D9D9");
    EXPECT_EQ(pixelAt(image, 240, 1), "FFD9D9D9");
    // Column 234 is white, the gradient runs from 235 to 246, and 247 is white again.
    EXPECT_EQ(pixelAt(image, 234, 150), "FFFFFFFF") << "white between outline and gradient";
    EXPECT_TRUE(test::closeTo(image.pixel(235, 150), 0xFFDADADA, 1)) << pixelAt(image, 235, 150);
    EXPECT_TRUE(test::closeTo(image.pixel(246, 150), 0xFFE8E8E8, 1)) << pixelAt(image, 246, 150);
    EXPECT_EQ(pixelAt(image, 247, 150), "FFFFFFFF");

    // Top button box (236, 3, 10, 10) and bottom button box (236, 210, 10, 10).
    EXPECT_EQ(pixelAt(image, 240, 3), "FFC0C0C0");
    // The last row of the top box: 3 + 10 - 1.
    EXPECT_EQ(pixelAt(image, 240, 12), "FFC0C0C0");
    // Inside the top box, where the box is white.
    EXPECT_EQ(pixelAt(image, 237, 5), "FFFFFFFF");
    // The bottom box's first and last rows, 210 and 219.
    EXPECT_EQ(pixelAt(image, 240, 210), "FFC0C0C0");
    EXPECT_EQ(pixelAt(image, 240, 219), "FFC0C0C0");
    // Below the top box the bar's own gradient shows.
    EXPECT_EQ(pixelAt(image, 240, 14), pixelAt(image, 240, 150)) << "gradient below the box";

    // Thumb: 10 px wide from x 236, outlined, white at its left running to FFE2E0E1.
    EXPECT_EQ(pixelAt(image, 240, 20), "FFC0C0C0");
    // The thumb's side outlines at x 236 and 236 + 10 - 1.
    EXPECT_EQ(pixelAt(image, 236, 30), "FFC0C0C0");
    EXPECT_EQ(pixelAt(image, 245, 30), "FFC0C0C0");
    // Pixel centres 237.5 and 244.5 lie at 0.15 and 0.85 of the gradient.
    const QRgb left = interpolateColour(kWhite, 0xFFE2E0E1, 0.15);
    const QRgb right = interpolateColour(kWhite, 0xFFE2E0E1, 0.85);
    EXPECT_TRUE(test::closeTo(image.pixel(237, 30), left, 1)) << pixelAt(image, 237, 30);
    EXPECT_TRUE(test::closeTo(image.pixel(244, 30), right, 1)) << pixelAt(image, 244, 30);
    // 183 * 221 / 1900 is about 21.3 px from y 20, so the thumb ends near y 41.
    EXPECT_NE(pixelAt(image, 240, 45), "FFC0C0C0") << "thumb ends after about 21 px";
}

TEST_F(ScrollBarPixels, ArrowheadsAreCyanAndPointOutwards) {
    // 228 is 12 rows of 19 px, just over the 221 px view.
    const QImage image = paintBar({228, 221, 0});
    // Counts over the 10 columns of a button box, x 236 to 245.
    auto cyanInRow = [&](int y) {
        int count = 0;
        for (int x = 236; x < 246; ++x)
            count += test::closeTo(image.pixel(x, y), 0xFF3DC9ED, 1);
        return count;
    };
    // Up arrow (238, 6, 6, 4): the base at the bottom; down arrow (238, 213, 6, 4): at the top.
    EXPECT_EQ(cyanInRow(9), 6);
    // y 213 is the down arrow's base row, its full 6 px.
    EXPECT_EQ(cyanInRow(213), 6);
    // The arrows' tips, at y 6 and y 216, are under 2 px wide.
    EXPECT_LT(cyanInRow(6), 2);
    EXPECT_LT(cyanInRow(216), 2);
    EXPECT_EQ(pixelAt(image, 240, 5), "FFFFFFFF") << "nothing above the up arrow's point";
    EXPECT_EQ(pixelAt(image, 240, 10), "FFFFFFFF") << "nothing below its base";
}

TEST_F(ScrollBarPixels, ThumbFollowsTheOffsetAcrossTheTrack) {
    // The track is the bar less 1 px at each side and 19 px at each end: x 234, width 14, from y 1
    // + 19 = 20, and 221 - 2 * 19 = 183 tall.
    const QRectF track = ScrollBarLook::trackRect(kBar);
    EXPECT_EQ(track, QRectF(234, 20, 14, 183));
    const ScrollRange twelve{228, 221, 0};
    // 183 * 221 / 228 is about 177.4.
    EXPECT_EQ(ScrollTrackLook::thumbRect(track, twelve).height(), 177) << "183 * 221 / 228";
    EXPECT_EQ(ScrollTrackLook::thumbRect(track, twelve).top(), 20);
    // An offset of 228 - 221 = 7 is the furthest scroll, so the thumb meets the track's bottom.
    const ScrollRange bottom{228, 221, 7};
    EXPECT_DOUBLE_EQ(ScrollTrackLook::thumbRect(track, bottom).bottom(), track.bottom());
    const ScrollRange huge{1.9e6, 221, 1e6};
    // 183 * 221 / 1.9e6 is far below a pixel, so the minimum length applies.
    EXPECT_EQ(ScrollTrackLook::thumbRect(track, huge).height(), ScrollTrackLook::kMinThumbLength);

    // 12 * 19 = 228 overflows the 221 px view, while 11 * 19 = 209 fits.
    EXPECT_TRUE(ScrollBarLook::isNeeded({12 * 19, 221, 0}));
    EXPECT_FALSE(ScrollBarLook::isNeeded({11 * 19, 221, 0}));
}

} // namespace
} // namespace netlocus
