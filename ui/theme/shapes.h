// The vector shapes the looks are built from. A shape is painted on whole device pixels
// (DeviceGrid), and its outline is a 1 px line along the inside of its edge: at every device pixel
// ratio one run of the same device pixels on all sides.
#pragma once

#include <QBrush>
#include <QColor>
#include <QPainter>
#include <QRectF>

namespace netlocus {

enum class OutlineStyle { None, Solid, Dotted };

// Built up as Shape().filled(...).outlined(...).rounded(...).
struct Shape {
    QBrush fill = Qt::NoBrush;
    QColor outline;
    OutlineStyle outlineStyle = OutlineStyle::None;
    qreal cornerRadius = 0;

    Shape filled(const QBrush& brush) const {
        Shape shape = *this;
        shape.fill = brush;
        return shape;
    }
    Shape filled(QRgb colour) const { return filled(QBrush(QColor::fromRgba(colour))); }
    Shape outlined(QRgb colour, OutlineStyle style = OutlineStyle::Solid) const {
        Shape shape = *this;
        shape.outline = QColor::fromRgba(colour);
        shape.outlineStyle = style;
        return shape;
    }
    Shape rounded(qreal radius) const {
        Shape shape = *this;
        shape.cornerRadius = radius;
        return shape;
    }
};

void paintShape(QPainter& painter, const QRectF& rect, const Shape& shape);

// A horizontal two-colour gradient from `left` at the rect's left edge to `right` at its right.
QBrush horizontalGradient(const QRectF& rect, QRgb left, QRgb right);

} // namespace netlocus
