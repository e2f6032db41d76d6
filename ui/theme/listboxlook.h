// listboxstyle, the device list's look: a white frame with a light-grey outline, an entry area
// 1 px inside it, and the cyan selection bar behind the selected entry, outlined with black dots
// while the list has keyboard focus. The list's focus glow is never shown: the device list has its
// focus effects off.
#pragma once

#include "ui/theme/devicegrid.h"
#include "ui/theme/look.h"

#include <QMarginsF>
#include <QPainter>
#include <QRectF>
#include <QRgb>

namespace netlocus {

class ListBoxLook : public Look {
public:
    static constexpr QRgb kFrameFill = 0xFFFFFFFF;
    static constexpr QRgb kFrameOutline = 0xFFD2D2D2;
    static constexpr QMarginsF kEntryAreaInsets{1, 1, 1, 1};
    static constexpr QRgb kSelectionFill = 0xFF3DC9ED;
    static constexpr QRgb kSelectionFocusOutline = 0xFF000000; // dotted

    explicit ListBoxLook(QString name)
        : Look(std::move(name)) {}

    void paintFrame(QPainter& painter, const QRectF& bounds) const;
    // Behind the selected entry's text; `row` is the entry's own area.
    void paintSelectionBar(QPainter& painter, const QRectF& row, bool listFocused) const;

    // Where the entries (and the scroll bar, while it shows) lie; entries are clipped to it.
    static QRectF entryArea(const QRectF& bounds) { return bounds - kEntryAreaInsets; }
    // Where a part of the entry area (the rows' area, one row) is painted: on whole device
    // pixels, and on the frame's inner edge wherever it reaches the entry area's edge, so that a
    // row meets the outline at every device pixel ratio without a gap or an overlap.
    static QRectF paintedPart(const DeviceGrid& grid, const QRectF& bounds, const QRectF& part) {
        return grid.placed(part, entryArea(bounds),
                           grid.inset(grid.snapped(bounds), kEntryAreaInsets));
    }
};

} // namespace netlocus
