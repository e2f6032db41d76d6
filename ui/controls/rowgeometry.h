// Where a list's rows lie: rows of one height, one under another from the top of the viewport,
// scrolled up by an offset. Arithmetic on the count alone, so that it costs the same for a hundred
// thousand rows as for one.
#pragma once

#include <QPointF>
#include <QRect>
#include <utility>

namespace netlocus {

struct RowGeometry {
    int count = 0;
    int rowHeight = 1;
    QRect viewport; // the area the rows are shown in
    int offset = 0; // how far the rows are scrolled up

    // The rectangle of row `index`; it may lie outside the viewport.
    QRect rowRect(int index) const;
    // The row shown at `point`, or -1: outside the viewport or below the last row.
    int rowAt(QPointF point) const;
    // The first and last row that the viewport shows, at least partly; last < first when none.
    std::pair<int, int> rowsInView() const;
    // How many rows a page up or down moves by: the rows that fit, one at least.
    int rowsPerPage() const;
};

} // namespace netlocus
