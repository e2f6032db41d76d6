/*
 * Paints glows as one-pixel rings, one per whole pixel of reach, each in the glow's colour with
 * its alpha scaled by opacity and a quadratic falloff. Outer rings are antialiased rounded
 * rectangles stepping outward; inner rings are square-cornered rectangles stepping inward under a
 * clip to the rectangle.
 */
#include "ui/theme/glow.h"

#include "ui/theme/painterstate.h"

#include <QPen>
#include <cmath>

namespace netlocus {

namespace {

QColor ringColour(const Glow& glow, int distance) {
    QColor colour = QColor::fromRgba(glow.colour);
    colour.setAlphaF(
        static_cast<float>(colour.alphaF() * glow.opacity * glowStrength(distance, glow.reach)));
    return colour;
}

int ringCount(qreal reach) {
    // A fractional reach gets one more ring: reach 2.5 gives three rings.
    return static_cast<int>(std::ceil(reach));
}

} // namespace

qreal glowStrength(int distance, qreal reach) {
    if (reach <= 0 || distance < 0 || distance >= reach)
        return 0;
    // Sampled at the ring's centre: with reach 4, ring 0 gives (1 - 0.125)² ≈ 0.77 and ring 3
    // gives 0.125² ≈ 0.016.
    const qreal remaining = 1.0 - (distance + 0.5) / reach;
    return remaining * remaining;
}

void paintOuterGlow(QPainter& painter, const QRectF& rect, const Glow& glow) {
    PainterState state(painter);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    for (int distance = 0; distance < ringCount(glow.reach); ++distance) {
        // Ring `distance` covers the pixels just outside the previous one; its corners are rounded
        // as a blurred rectangle's would be.
        const qreal out = distance + 0.5;
        painter.setPen(QPen(ringColour(glow, distance), 1.0));
        painter.drawRoundedRect(rect.adjusted(-out, -out, out, out), out, out);
    }
}

void paintInnerGlow(QPainter& painter, const QRectF& rect, const Glow& glow) {
    PainterState state(painter);
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.setBrush(Qt::NoBrush);
    for (int distance = 0; distance < ringCount(glow.reach); ++distance) {
        const qreal in = distance + 0.5;
        const QRectF ring = rect.adjusted(in, in, -in, -in);
        // Stops once the rings meet in the middle, so a small rectangle gets fewer rings than its
        // reach.
        if (ring.width() < 0 || ring.height() < 0)
            break;
        painter.setPen(
            QPen(ringColour(glow, distance), 1.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter.drawRect(ring);
    }
}

} // namespace netlocus
