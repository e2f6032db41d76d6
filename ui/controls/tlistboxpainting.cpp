// How the list paints: its frame and the scroll bar's track, the selection bar behind the selected
// row, and each entry in view painting itself into its row.
#include "ui/controls/listscrollbar.h"
#include "ui/controls/tlistbox.h"
#include "ui/theme/devicegrid.h"
#include "ui/theme/listboxlook.h"
#include "ui/theme/painterstate.h"
#include "ui/theme/scrollbarstyle.h"

#include <QPainter>

namespace netlocus {

// A paint may come before the frame that brings the scroll bar up to date: it catches up first,
// and what that changes outside the area painted now is painted by the frame.
void TListBox::paintEvent(QPaintEvent*) {
    m_framePaintAsked = false;
    repaintOnNextFrame(catchUpScrollRange());
    QPainter painter(this);
    paintFrame(painter);
    paintEntries(painter);
    paintNotice(painter);
}

void TListBox::paintFrame(QPainter& painter) const {
    if (m_look)
        m_look->paintFrame(painter, rect());
    if (m_scrollBarStyle && !m_scrollBar->isHidden())
        m_scrollBarStyle->paintBehind(painter, *m_scrollBar);
}

void TListBox::paintEntries(QPainter& painter) const {
    const RowGeometry geometry = rows();
    if (m_items.empty() || geometry.viewport.isEmpty())
        return;
    const PainterState state(painter);
    // On whole device pixels from the frame's inner edge, as the rows' selection bars are.
    painter.setClipRect(ListBoxLook::paintedPart(DeviceGrid(painter), rect(), geometry.viewport));
    const auto [first, last] = geometry.rowsInView();
    for (int index = first; index <= last; ++index)
        paintEntry(painter, index, geometry.rowRect(index));
}

// The selection bar behind the text, outlined while the list has keyboard focus (no focus glow:
// DisableFocusEffect); then the entry paints itself.
void TListBox::paintEntry(QPainter& painter, int index, const QRect& row) const {
    if (index == m_itemIndex && m_look)
        m_look->paintSelectionBar(
            painter, ListBoxLook::paintedPart(DeviceGrid(painter), rect(), row), hasFocus());
    m_items[static_cast<std::size_t>(index)]->paint(painter, row);
}

} // namespace netlocus
