#include "shapes.h"

#include "painterstate.h"

#include <QLinearGradient>
#include <QPen>

namespace netlocus {

namespace {

void fillShape(QPainter& painter, const QRectF& rect, const Shape& shape) {
    if (shape.fill.style() == Qt::NoBrush)
        return;
    if (shape.cornerRadius <= 0) {
        painter.fillRect(rect, shape.fill);
        return;
    }
    PainterState state(painter);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(shape.fill);
    painter.drawRoundedRect(rect, shape.cornerRadius, shape.cornerRadius);
}

// A square outline as four 1 px strips, so its corners are as solid as its sides.
void outlineSquare(QPainter& painter, const QRectF& rect, const QColor& colour) {
    painter.fillRect(QRectF(rect.left(), rect.top(), rect.width(), 1), colour);
    painter.fillRect(QRectF(rect.left(), rect.bottom() - 1, rect.width(), 1), colour);
    painter.fillRect(QRectF(rect.left(), rect.top() + 1, 1, rect.height() - 2), colour);
    painter.fillRect(QRectF(rect.right() - 1, rect.top() + 1, 1, rect.height() - 2), colour);
}

void outlineShape(QPainter& painter, const QRectF& rect, const Shape& shape) {
    if (shape.outlineStyle == OutlineStyle::None)
        return;
    if (shape.outlineStyle == OutlineStyle::Solid && shape.cornerRadius <= 0) {
        outlineSquare(painter, rect, shape.outline);
        return;
    }
    PainterState state(painter);
    QPen pen(shape.outline, 1.0);
    if (shape.outlineStyle == OutlineStyle::Dotted) {
        // Alternate pixels, the classic focus rectangle; antialiasing would smear the dots.
        pen.setCapStyle(Qt::FlatCap);
        pen.setDashPattern({1.0, 1.0});
        painter.setRenderHint(QPainter::Antialiasing, false);
    } else {
        painter.setRenderHint(QPainter::Antialiasing);
    }
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    if (shape.outlineStyle == OutlineStyle::Dotted)
        // Without antialiasing a 1 px line lies on the pixels right of and below its coordinates.
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
    else
        painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), shape.cornerRadius,
                                shape.cornerRadius);
}

} // namespace

void paintShape(QPainter& painter, const QRectF& rect, const Shape& shape) {
    if (rect.isEmpty())
        return;
    fillShape(painter, rect, shape);
    outlineShape(painter, rect, shape);
}

QBrush horizontalGradient(const QRectF& rect, QRgb left, QRgb right) {
    QLinearGradient gradient(rect.topLeft(), rect.topRight());
    gradient.setColorAt(0, QColor::fromRgba(left));
    gradient.setColorAt(1, QColor::fromRgba(right));
    return QBrush(gradient);
}

} // namespace netlocus
