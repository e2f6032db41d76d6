// When the list paints, on the window's frame clock: a change at rest at once, what comes within a
// frame of the clock's last with the next frame, and the rows in view on every frame while their
// colour runs go on.
#include "ui/controls/tlistbox.h"

#include <utility>

namespace netlocus {

void TListBox::startTextRun(const TListBoxItem& item) {
    m_pacer.runUntil(item.textRunEnd());
}

void TListBox::updateRow(int index) {
    repaintOnNextFrame(rowRect(index) & rowArea());
}

// What changes before the paint that the last frame asked for is painted with it, the scroll
// bar's catching up included. Otherwise a frame is asked for what changed, or for the scroll bar
// to follow entries appended out of view.
void TListBox::repaintOnNextFrame(const QRect& area) {
    if (m_framePaintAsked) {
        update(area);
        return;
    }
    if (area.isEmpty() && !m_scrollRangeBehind)
        return;
    m_pendingPaint |= area;
    m_pacer.requestFrame();
}

// One frame: the scroll bar follows the entries appended since the last, and the rows that
// changed and the rows in view whose colour runs went on since the last frame are repainted
// together. Entries appended out of view, each with its fade-in run, repaint no row.
void TListBox::paintPendingFrame() {
    m_pendingPaint |= catchUpScrollRange();
    if (m_pacer.inRuns())
        m_pendingPaint |= rowsRunningSince(m_pacer.lastFrame());
    if (m_pendingPaint.isEmpty())
        return;
    update(std::exchange(m_pendingPaint, {}));
    m_framePaintAsked = true;
}

// A run that ended after `since` has its last value still to be painted.
QRect TListBox::rowsRunningSince(RunTime since) const {
    const RowGeometry geometry = rows();
    QRect running;
    if (m_items.empty() || geometry.viewport.isEmpty())
        return running;
    const auto [first, last] = geometry.rowsInView();
    for (int index = first; index <= last; ++index)
        if (m_items[static_cast<std::size_t>(index)]->textRunEnd() >= since)
            running |= geometry.rowRect(index) & geometry.viewport;
    return running;
}

} // namespace netlocus
