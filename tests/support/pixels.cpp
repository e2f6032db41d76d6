/*
 * Scans pixels within an area first clipped to the image. The box helpers grow a QRect one pixel
 * at a time, and the colour helpers compare QRgb values by exact match, a per-channel tolerance,
 * or a summed distance.
 */
#include "tests/support/pixels.h"

#include <cstdlib>

namespace netlocus::test {

namespace {

int distance(QRgb a, QRgb b) {
    // Sum of absolute channel differences, alpha included, from 0 to 1020; 0xFF000000 against
    // 0xFF102030 gives 16 + 32 + 48 = 96.
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
           std::abs(qBlue(a) - qBlue(b)) + std::abs(qAlpha(a) - qAlpha(b));
}

} // namespace

std::string pixelAt(const QImage& image, int x, int y) {
    return hex(image.pixel(x, y));
}

bool closeTo(QRgb a, QRgb b, int tolerance) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance &&
           std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance &&
           std::abs(qAlpha(a) - qAlpha(b)) <= tolerance;
}

QRect inkBox(const QImage& image, const QRect& area, QRgb background) {
    QRect box;
    const QRect bounded = area & image.rect();
    for (int y = bounded.top(); y <= bounded.bottom(); ++y)
        for (int x = bounded.left(); x <= bounded.right(); ++x)
            if (image.pixel(x, y) != background)
                box |= QRect(x, y, 1, 1);
    return box;
}

QRect colourBox(const QImage& image, const QRect& area, QRgb colour) {
    QRect box;
    const QRect bounded = area & image.rect();
    for (int y = bounded.top(); y <= bounded.bottom(); ++y)
        for (int x = bounded.left(); x <= bounded.right(); ++x)
            if (image.pixel(x, y) == colour)
                box |= QRect(x, y, 1, 1);
    return box;
}

QRgb strongestInk(const QImage& image, const QRect& area, QRgb background) {
    QRgb strongest = background;
    const QRect bounded = area & image.rect();
    for (int y = bounded.top(); y <= bounded.bottom(); ++y)
        for (int x = bounded.left(); x <= bounded.right(); ++x)
            if (distance(image.pixel(x, y), background) > distance(strongest, background))
                strongest = image.pixel(x, y);
    return strongest;
}

QImage canvas(QSize size, QRgb background) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor::fromRgba(background));
    return image;
}

} // namespace netlocus::test
