/*
 * Maps logical rectangles, margins and sizes to the painter's device pixels and back, using the
 * scale and offset of its device transform. Sizes and margins round each extent, while rectangles
 * round each edge, so adjacent rectangles share pixel edges. placed() lets a part that touches an
 * edge of its area reach the painted area's edge.
 */
#include "ui/theme/devicegrid.h"

#include <QTransform>
#include <algorithm>

namespace netlocus {

namespace {

int wholePixels(qreal logical, qreal scale) {
    const int pixels = qRound(logical * scale);
    // A positive length never vanishes: 0.3 at scale 1 rounds to 0 but gives 1.
    return logical > 0 ? std::max(pixels, 1) : pixels;
}

} // namespace

DeviceGrid::DeviceGrid(const QPainter& painter) {
    const QTransform transform = painter.deviceTransform();
    // Rotations, shears, projections or mirrored axes leave the members as initialised.
    if (transform.type() > QTransform::TxScale || transform.m11() <= 0 || transform.m22() <= 0)
        return;
    m_scaleX = transform.m11();
    m_scaleY = transform.m22();
    m_dx = transform.dx();
    m_dy = transform.dy();
}

QRect DeviceGrid::toDevice(const QRectF& rect) const {
    const int left = qRound(rect.left() * m_scaleX + m_dx);
    const int top = qRound(rect.top() * m_scaleY + m_dy);
    const int right = qRound(rect.right() * m_scaleX + m_dx);
    const int bottom = qRound(rect.bottom() * m_scaleY + m_dy);
    // Width and height come from the rounded edges, so 0.4 to 1.6 at scale 1 gives edges 0 and 2,
    // width 2.
    return {left, top, right - left, bottom - top};
}

QMargins DeviceGrid::toDevice(const QMarginsF& margins) const {
    return {wholePixels(margins.left(), m_scaleX), wholePixels(margins.top(), m_scaleY),
            wholePixels(margins.right(), m_scaleX), wholePixels(margins.bottom(), m_scaleY)};
}

QSize DeviceGrid::toDevice(const QSizeF& size) const {
    return {wholePixels(size.width(), m_scaleX), wholePixels(size.height(), m_scaleY)};
}

QRectF DeviceGrid::toLogical(const QRectF& pixels) const {
    return {(pixels.left() - m_dx) / m_scaleX, (pixels.top() - m_dy) / m_scaleY,
            pixels.width() / m_scaleX, pixels.height() / m_scaleY};
}

QRectF DeviceGrid::placed(const QRectF& part, const QRectF& area, const QRectF& paintedArea) const {
    QRectF placed = snapped(part);
    if (part.left() == area.left())
        placed.setLeft(paintedArea.left());
    if (part.top() == area.top())
        placed.setTop(paintedArea.top());
    if (part.right() == area.right())
        placed.setRight(paintedArea.right());
    if (part.bottom() == area.bottom())
        placed.setBottom(paintedArea.bottom());
    return placed;
}

} // namespace netlocus
