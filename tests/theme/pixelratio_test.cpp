// The device list with a selected entry and its scroll bar, painted at the device pixel ratios of
// fractional and double scaling and at two places, one of which falls between device pixels, and
// read back device pixel by device pixel: every 1 px line is one run of the same thickness on all
// sides, the selection bar meets the frame and the scroll bar, its dotted outline lies on the
// bar's outermost pixels, and the arrowheads are mirror-symmetric.
#include "tests/support/pixels.h"
#include "tests/support/qtwaits.h"
#include "tests/support/standalonelist.h"
#include "ui/controls/tlistbox.h"
#include "ui/theme/listboxlook.h"
#include "ui/theme/scrollbarlook.h"

#include <QPainter>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>

namespace netlocus {
namespace {

using test::colourBox;
using test::hex;

constexpr QRgb kBackground = 0xFF00FF00; // no colour of the theme
constexpr QRgb kSelection = ListBoxLook::kSelectionFill;
constexpr QRgb kDot = ListBoxLook::kSelectionFocusOutline;

struct Case {
    qreal ratio;
    QPoint origin; // where the list lies, in logical pixels
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << "ratio " << c.ratio << " at " << c.origin.x() << "," << c.origin.y();
}

// Thirteen rows of 19 px do not fit the 221 px entry area: the scroll bar shows. The first is
// selected, and the list has the focus, so the bar has its dotted outline.
class PixelRatio : public testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        list.resize(250, 223);
        for (int i = 0; i < 13; ++i)
            list.AddObject(std::make_unique<TListBoxItem>());
        list.SetItemIndex(0);
        list.show();
        list.activateWindow();
        ASSERT_TRUE(test::waitForWindowActive(&list));
        list.setFocus();
        ASSERT_TRUE(list.hasFocus()) << "the dotted outline shows only with focus";

        const qreal ratio = GetParam().ratio;
        const QPoint farCorner = GetParam().origin + QPoint(258, 231);
        image = test::canvas((QSizeF(farCorner.x(), farCorner.y()) * ratio).toSize(), kBackground);
        image.setDevicePixelRatio(ratio);
        {
            QPainter painter(&image);
            list.render(&painter, GetParam().origin);
        }
        line = std::max(1, qRound(ratio));
        frame = colourBox(image, image.rect(), ListBoxLook::kFrameOutline);
        bar = colourBox(image, frame, ScrollBarLook::kOutline);
        // The arrowheads are of the selection's cyan too.
        const QRect rows(frame.topLeft(), QPoint(bar.left() - 1, frame.bottom()));
        selection = colourBox(image, rows, kSelection) | colourBox(image, rows, kDot);
        ASSERT_FALSE(frame.isEmpty() || bar.isEmpty() || selection.isEmpty());
    }

    // How many pixels of `colour` follow one another from `from` on in steps of `step`.
    int run(QPoint from, QPoint step, QRgb colour) const {
        int length = 0;
        for (QPoint p = from; image.rect().contains(p) && image.pixel(p) == colour; p += step)
            ++length;
        return length;
    }

    // The first place along the sides of `box` where the line of `colour` inside its edge is not
    // `line` pixels thick, the corners left out.
    std::optional<QPoint> unevenOutline(const QRect& box, QRgb colour) const {
        for (int x = box.left() + line; x <= box.right() - line; ++x) {
            if (run({x, box.top()}, {0, 1}, colour) != line)
                return QPoint(x, box.top());
            if (run({x, box.bottom()}, {0, -1}, colour) != line)
                return QPoint(x, box.bottom());
        }
        for (int y = box.top() + line; y <= box.bottom() - line; ++y) {
            if (run({box.left(), y}, {1, 0}, colour) != line)
                return QPoint(box.left(), y);
            if (run({box.right(), y}, {-1, 0}, colour) != line)
                return QPoint(box.right(), y);
        }
        return std::nullopt;
    }

    bool isDot(int x, int y) const { return image.pixel(x, y) == kDot; }

    // The box of the arrowhead's pixels, the only ones of the scroll bar with a tint of blue.
    QRect arrowhead(const QRect& area) const {
        QRect box;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (qBlue(image.pixel(x, y)) > qRed(image.pixel(x, y)))
                    box |= QRect(x, y, 1, 1);
        return box;
    }

    test::StandaloneList list;
    QImage image;
    int line = 1;    // a 1 px line's thickness in device pixels
    QRect frame;     // the list's outline, in device pixels
    QRect bar;       // the scroll bar's outline
    QRect selection; // the selection bar with its dotted outline
};

TEST_P(PixelRatio, EveryOutlineIsOneRunOfTheSameThicknessOnAllSides) {
    const std::optional<QPoint> frameFault = unevenOutline(frame, ListBoxLook::kFrameOutline);
    EXPECT_FALSE(frameFault) << "the frame's outline is not " << line << " px at "
                             << frameFault->x() << "," << frameFault->y();
    const std::optional<QPoint> barFault = unevenOutline(bar, ScrollBarLook::kOutline);
    EXPECT_FALSE(barFault) << "the scroll bar's outline is not " << line << " px at "
                           << barFault->x() << "," << barFault->y();
    // The bar lies on the frame's inner edge, neither on the outline nor a pixel away from it.
    EXPECT_EQ(bar.top(), frame.top() + line);
    EXPECT_EQ(bar.right(), frame.right() - line);
    EXPECT_EQ(bar.bottom(), frame.bottom() - line);
}

TEST_P(PixelRatio, TheSelectionBarMeetsTheFrameAndTheScrollBar) {
    EXPECT_EQ(selection.left(), frame.left() + line);
    EXPECT_EQ(selection.top(), frame.top() + line);
    EXPECT_EQ(selection.right() + 1, bar.left());
    for (int y = selection.top(); y <= selection.bottom(); ++y)
        for (int x = selection.left(); x <= selection.right(); ++x)
            ASSERT_TRUE(image.pixel(x, y) == kSelection || isDot(x, y))
                << hex(image.pixel(x, y)) << " in the bar at " << x << "," << y;
}

TEST_P(PixelRatio, TheDottedOutlineLiesOnTheBarsOutermostPixels) {
    const QRect inside = selection.adjusted(line, line, -line, -line);
    for (int y = selection.top(); y <= selection.bottom(); ++y)
        for (int x = selection.left(); x <= selection.right(); ++x)
            ASSERT_FALSE(isDot(x, y) && inside.contains(x, y))
                << "a dot inside at " << x << "," << y;

    // Dots on every side's outermost pixels, as thick as the line.
    int top = 0, bottom = 0, left = 0, right = 0;
    for (int x = selection.left(); x <= selection.right(); ++x) {
        top += isDot(x, selection.top());
        bottom += isDot(x, selection.bottom());
        ASSERT_EQ(isDot(x, selection.top()), isDot(x, inside.top() - 1)) << x;
        ASSERT_EQ(isDot(x, selection.bottom()), isDot(x, inside.bottom() + 1)) << x;
    }
    for (int y = selection.top(); y <= selection.bottom(); ++y) {
        left += isDot(selection.left(), y);
        right += isDot(selection.right(), y);
        ASSERT_EQ(isDot(selection.left(), y), isDot(inside.left() - 1, y)) << y;
        ASSERT_EQ(isDot(selection.right(), y), isDot(inside.right() + 1, y)) << y;
    }
    // Alternate cells of the line's width: about half of each side.
    const int across = selection.width() / (4 * line);
    const int down = selection.height() / (4 * line);
    EXPECT_GT(top, across);
    EXPECT_GT(bottom, across);
    EXPECT_GT(left, down);
    EXPECT_GT(right, down);
}

TEST_P(PixelRatio, TheArrowheadsAreMirrorSymmetricAndCentredInTheirBoxes) {
    const QRect upper(bar.left(), bar.top(), bar.width(), bar.height() / 2);
    const QRect up = arrowhead(upper);
    const QRect down = arrowhead(upper.translated(0, upper.height()));
    ASSERT_FALSE(up.isEmpty() || down.isEmpty());
    ASSERT_EQ(up.size(), down.size());
    for (int dy = 0; dy < up.height(); ++dy) {
        for (int dx = 0; dx < up.width(); ++dx) {
            // Antialiasing may round a covered fraction and its complement apart by one.
            const QRgb pixel = image.pixel(up.left() + dx, up.top() + dy);
            const QRgb mirrored = image.pixel(up.right() - dx, up.top() + dy);
            const QRgb turned = image.pixel(down.left() + dx, down.bottom() - dy);
            ASSERT_TRUE(test::closeTo(pixel, mirrored, 1))
                << "the up arrow is lopsided at " << up.left() + dx << "," << up.top() + dy << ": "
                << hex(pixel) << " and " << hex(mirrored);
            ASSERT_TRUE(test::closeTo(pixel, turned, 1))
                << "the down arrow is not the up arrow turned over, at " << down.left() + dx << ","
                << down.bottom() - dy << ": " << hex(turned) << " for " << hex(pixel);
        }
    }
    // Along the base, as far from the box's outline on the left as on the right.
    const int base = up.bottom();
    const int boxLeft = up.left() - run({up.left() - 1, base}, {-1, 0}, 0xFFFFFFFF);
    const int boxRight = up.right() + run({up.right() + 1, base}, {1, 0}, 0xFFFFFFFF);
    EXPECT_EQ(up.left() - boxLeft, boxRight - up.right()) << "at row " << base;
}

INSTANTIATE_TEST_SUITE_P(Ratios, PixelRatio,
                         testing::Values(Case{1, {0, 0}}, Case{1, {3, 33}}, Case{1.25, {0, 0}},
                                         Case{1.25, {3, 33}}, Case{1.5, {0, 0}}, Case{1.5, {3, 33}},
                                         Case{2, {0, 0}}, Case{2, {3, 33}}));

} // namespace
} // namespace netlocus
