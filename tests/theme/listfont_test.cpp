// The list's font draws the marks of a label and a notice whole: each of "[", "]", "(" and ")"
// leaves ink over all of its outline. On Windows this runs on the system's own font database and
// font engine (under Wine on an X server of the test's own): the prefix's stand-in for the message
// font must draw them, as Wine's own Tahoma, with the embedded bitmaps that DirectWrite takes at
// this size, did not.
#include "tests/support/pixels.h"
#include "ui/theme/listboxitemlook.h"

#include <QFontInfo>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <gtest/gtest.h>

namespace netlocus::test {
namespace {

constexpr QRgb white = 0xFFFFFFFF;

std::string describe(const QRectF& box) {
    return std::to_string(box.left()) + "," + std::to_string(box.top()) + " to " +
           std::to_string(box.right()) + "," + std::to_string(box.bottom());
}

TEST(ListFont, DrawsBracketsAndParenthesesWhole) {
    const QFont font = ListBoxItemLook::font();
    const QRawFont raw = QRawFont::fromFont(font);
    ASSERT_TRUE(raw.isValid());
    SCOPED_TRACE(QFontInfo(font).family().toStdString());
    const QPointF origin(16, 32);
    for (const QChar mark : QStringLiteral("[]()H")) {
        SCOPED_TRACE(std::string(1, mark.toLatin1()));
        const QList<quint32> glyphs = raw.glyphIndexesForString(QString(mark));
        ASSERT_EQ(glyphs.size(), 1);
        ASSERT_NE(glyphs[0], 0u) << "the font has no glyph for it";
        // Where the outline lies, less a pixel on each side that antialiasing may leave faint.
        const QRectF outline = raw.pathForGlyph(glyphs[0]).boundingRect().translated(origin);
        const QRectF core = outline.adjusted(1, 1, -1, -1);

        QImage image = canvas(QSize(64, 64), white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(origin, QString(mark));
        painter.end();
        const QRect ink = inkBox(image, image.rect(), white);
        ASSERT_FALSE(ink.isEmpty()) << "no ink at all";
        EXPECT_LE(ink.left(), core.left()) << describe(ink) << " within " << describe(outline);
        EXPECT_LE(ink.top(), core.top()) << describe(ink) << " within " << describe(outline);
        EXPECT_GE(ink.right() + 1, core.right())
            << describe(ink) << " within " << describe(outline);
        EXPECT_GE(ink.bottom() + 1, core.bottom())
            << describe(ink) << " within " << describe(outline);
    }
}

} // namespace
} // namespace netlocus::test
