#include "ui/theme/shapes.h"

#include "ui/theme/devicegrid.h"
#include "ui/theme/painterstate.h"

#include <QLinearGradient>
#include <QPen>
#include <algorithm>
#include <vector>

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

// A square outline as four strips of the line's device width, so its corners are as solid as its
// sides.
void outlineSquare(QPainter& painter, const DeviceGrid& grid, const QRect& pixels,
                   const QColor& colour) {
    const QMargins line = grid.lineWidths();
    const QRect inner = pixels - line;
    const auto strip = [&](int left, int top, int width, int height) {
        painter.fillRect(grid.toLogical(QRect(left, top, width, height)), colour);
    };
    strip(pixels.left(), pixels.top(), pixels.width(), line.top());
    strip(pixels.left(), inner.bottom() + 1, pixels.width(), line.bottom());
    strip(pixels.left(), inner.top(), line.left(), inner.height());
    strip(inner.right() + 1, inner.top(), line.right(), inner.height());
}

// Where the cells of a dotted outline begin along one side of `length` device pixels, and where
// the last one ends: cells of the line's width from the start, the one before the far corner cut
// short so that the corner's own cell lies on the outermost pixels.
std::vector<int> dotCells(int length, int cell) {
    std::vector<int> edges{0};
    while (edges.back() + cell < length)
        edges.push_back(std::min(edges.back() + cell, length - cell));
    edges.push_back(length);
    return edges;
}

// Dots of the line's width on alternate cells along the edge, the classic focus rectangle: at a
// ratio of 1 every other pixel, a checkerboard from the top-left corner.
void outlineDotted(QPainter& painter, const DeviceGrid& grid, const QRect& pixels,
                   const QColor& colour) {
    const QMargins line = grid.lineWidths();
    const std::vector<int> columns = dotCells(pixels.width(), line.left());
    const std::vector<int> rows = dotCells(pixels.height(), line.top());
    const std::size_t lastColumn = columns.size() - 2;
    const std::size_t lastRow = rows.size() - 2;
    for (std::size_t row = 0; row <= lastRow; ++row) {
        const bool alongTopOrBottom = row == 0 || row == lastRow;
        for (std::size_t column = 0; column <= lastColumn; ++column) {
            if ((row + column) % 2 == 0)
                continue;
            if (!alongTopOrBottom && column != 0 && column != lastColumn)
                continue;
            painter.fillRect(grid.toLogical(QRect(
                                 pixels.left() + columns[column], pixels.top() + rows[row],
                                 columns[column + 1] - columns[column], rows[row + 1] - rows[row])),
                             colour);
        }
    }
}

void outlineShape(QPainter& painter, const DeviceGrid& grid, const QRectF& rect,
                  const Shape& shape) {
    switch (shape.outlineStyle) {
    case OutlineStyle::None:
        return;
    case OutlineStyle::Dotted:
        outlineDotted(painter, grid, grid.toDevice(rect), shape.outline);
        return;
    case OutlineStyle::Solid:
        break;
    }
    if (shape.cornerRadius <= 0) {
        outlineSquare(painter, grid, grid.toDevice(rect), shape.outline);
        return;
    }
    // A pen of the line's device width, centred that far inside the edge, keeps the straight
    // parts on whole device pixels.
    PainterState state(painter);
    const qreal width = grid.penWidth();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(shape.outline, width));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(rect.adjusted(width / 2, width / 2, -width / 2, -width / 2),
                            shape.cornerRadius, shape.cornerRadius);
}

} // namespace

void paintShape(QPainter& painter, const QRectF& rect, const Shape& shape) {
    const DeviceGrid grid(painter);
    const QRectF snapped = grid.snapped(rect);
    if (snapped.isEmpty())
        return;
    fillShape(painter, snapped, shape);
    outlineShape(painter, grid, snapped, shape);
}

QBrush horizontalGradient(const QRectF& rect, QRgb left, QRgb right) {
    QLinearGradient gradient(rect.topLeft(), rect.topRight());
    gradient.setColorAt(0, QColor::fromRgba(left));
    gradient.setColorAt(1, QColor::fromRgba(right));
    return QBrush(gradient);
}

} // namespace netlocus
