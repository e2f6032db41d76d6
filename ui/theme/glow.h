// Glow effects painted in rings of whole pixels around or inside a rectangle. Each ring's strength
// falls off with the square of its distance, reaching nothing at `reach`: a soft edge that needs
// no blur pass and looks the same at every size.
#pragma once

#include <QPainter>
#include <QRectF>
#include <QRgb>

namespace netlocus {

struct Glow {
    QRgb colour;
    qreal opacity = 1.0;
    qreal reach = 0; // how far the glow reaches from the edge, in pixels
};

// Strength of the ring `distance` pixels from the edge: 1 at the edge, falling to 0 at the reach.
qreal glowStrength(int distance, qreal reach);

// Paints only outside `rect`, within `glow.reach` beyond its edges.
void paintOuterGlow(QPainter& painter, const QRectF& rect, const Glow& glow);

// Paints only inside `rect`, along its edges.
void paintInnerGlow(QPainter& painter, const QRectF& rect, const Glow& glow);

} // namespace netlocus
