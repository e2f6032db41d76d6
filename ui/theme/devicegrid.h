// The device pixels under a painter. At a fractional device pixel ratio a logical rectangle's
// edges fall between device pixels, and the raster engine rounds each edge of a fill on its own:
// a 1 px line comes out one device pixel thick on one side and two on the other, and a dotted
// outline drawn with a pen lands beside the fill it outlines. The looks lay their lines and parts
// on whole device pixels through this grid instead, so that every line is a run of the same
// thickness on all sides. At a ratio of 1 a rectangle on whole pixels stays where it is.
#pragma once

#include <QMargins>
#include <QMarginsF>
#include <QPainter>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QSizeF>

namespace netlocus {

class DeviceGrid {
public:
    // The grid of `painter`'s device under the painter's present transform. Under a transform
    // that rotates, shears or mirrors, logical pixels serve as the grid.
    explicit DeviceGrid(const QPainter& painter);

    // The device pixels that `rect` covers: each edge rounded to the nearest pixel boundary, as
    // the raster engine rounds the edges of a filled rectangle.
    QRect toDevice(const QRectF& rect) const;
    // Each margin, or each side of a size, in whole device pixels: rounded, and at least one
    // where it is positive.
    QMargins toDevice(const QMarginsF& margins) const;
    QSize toDevice(const QSizeF& size) const;
    // The logical rectangle that the device maps onto `pixels` exactly; `pixels` may lie on
    // fractions of a device pixel.
    QRectF toLogical(const QRectF& pixels) const;

    // `rect` with its edges on device pixel boundaries.
    QRectF snapped(const QRectF& rect) const { return toLogical(toDevice(rect)); }
    // `rect`, on the grid, moved in by `insets` in whole device pixels.
    QRectF inset(const QRectF& rect, const QMarginsF& insets) const {
        return toLogical(toDevice(rect) - toDevice(insets));
    }
    // Where `part`, laid out inside `area`, is painted when `area` is painted at `paintedArea`:
    // each edge of the part on an edge of the area takes the painted area's edge, so that rows
    // and bars laid out from a frame's inner edge meet that edge; every other edge is snapped.
    QRectF placed(const QRectF& part, const QRectF& area, const QRectF& paintedArea) const;

    // How thick a 1 px line is, in device pixels on each side: the ratio rounded, at least one.
    QMargins lineWidths() const { return toDevice(QMarginsF(1, 1, 1, 1)); }
    // The logical width of a pen that draws a 1 px line as lineWidths() device pixels.
    qreal penWidth() const { return lineWidths().left() / m_scaleX; }

private:
    qreal m_scaleX = 1;
    qreal m_scaleY = 1;
    qreal m_dx = 0;
    qreal m_dy = 0;
};

} // namespace netlocus
