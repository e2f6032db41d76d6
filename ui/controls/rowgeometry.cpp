/*
 * Maps between row indexes and viewport pixels using only count, row height and offset.
 */
#include "ui/controls/rowgeometry.h"

#include <algorithm>
#include <cmath>

namespace netlocus {

QRect RowGeometry::rowRect(int index) const {
    return {viewport.left(), viewport.top() + index * rowHeight - offset, viewport.width(),
            rowHeight};
}

int RowGeometry::rowAt(QPointF point) const {
    if (point.x() < viewport.left() || point.x() >= viewport.left() + viewport.width() ||
        point.y() < viewport.top() || point.y() >= viewport.top() + viewport.height())
        return -1;
    // For example, with rowHeight 20, offset 30 and viewport top 0, y 5 gives floor(35 / 20),
    // which is row 1.
    const double row = std::floor((point.y() - viewport.top() + offset) / rowHeight);
    return row < count ? static_cast<int>(row) : -1;
}

std::pair<int, int> RowGeometry::rowsInView() const {
    // With count 0, last becomes -1, below first: no rows.
    return {offset / rowHeight, std::min(count - 1, (offset + viewport.height() - 1) / rowHeight)};
}

int RowGeometry::rowsPerPage() const {
    return std::max(1, viewport.height() / rowHeight);
}

} // namespace netlocus
