// Helpers for reading painted pixels in tests: colours as AARRGGBB text, so a failure shows the
// colour, and the places where text left ink on a plain background.
#pragma once

#include "tests/support/colourtext.h"

#include <QImage>
#include <QRect>
#include <QRgb>
#include <string>

namespace netlocus::test {

// The pixel at (x, y) as AARRGGBB text.
std::string pixelAt(const QImage& image, int x, int y);

// Whether two colours differ by at most `tolerance` in every channel. (Not "near": the Windows
// headers define that away.)
bool closeTo(QRgb a, QRgb b, int tolerance);

// The bounding box of every pixel in `area` that differs from `background`; empty when none does.
QRect inkBox(const QImage& image, const QRect& area, QRgb background);

// The bounding box of every pixel in `area` of exactly `colour`; empty when none is.
QRect colourBox(const QImage& image, const QRect& area, QRgb colour);

// Of the pixels in `area`, the one that differs most from `background`: where text is drawn in a
// single colour, the most covered pixel, which carries that colour.
QRgb strongestInk(const QImage& image, const QRect& area, QRgb background);

// A transparent-free ARGB image filled with `background`.
QImage canvas(QSize size, QRgb background);

} // namespace netlocus::test
