// The list's scroll bar: shown while the rows do not fit, its range following the count, and the
// selected entry scrolled into view.
#include "ui/controls/listscrollbar.h"
#include "ui/controls/tlistbox.h"
#include "ui/theme/listboxitemlook.h"
#include "ui/theme/scrollbarlook.h"

#include <algorithm>

namespace netlocus {

// Appending only widens the range, so the scroll bar's value, though its range may be behind, is
// within the range it will have.
int TListBox::scrollOffset() const {
    return scrollBarNeeded() ? m_scrollBar->value() : 0;
}

QScrollBar* TListBox::verticalScrollBar() {
    update(catchUpScrollRange());
    return m_scrollBar;
}

bool TListBox::scrollBarNeeded() const {
    return ScrollBarLook::isNeeded(
        {.content = static_cast<qreal>(Count() * ListBoxItemLook::kRowHeight),
         .viewport = static_cast<qreal>(entryArea().height()),
         .offset = 0});
}

// Shows the scroll bar while its look says it is needed, and keeps its range in step with the
// number of entries. Returns the part of the list that this changed.
QRect TListBox::updateScrollRange() {
    m_scrollRangeBehind = false;
    const QRect area = entryArea();
    const int contentHeight = Count() * ListBoxItemLook::kRowHeight;
    const bool needed = scrollBarNeeded();
    m_scrollBar->setGeometry(ScrollBarLook::barRect(area).toRect());
    QRect changed;
    if (needed != !m_scrollBar->isHidden()) {
        m_scrollBar->setVisible(needed);
        changed = rect();
    }
    if (m_scrollBar->setRangeQuietly(std::max(0, contentHeight - area.height()),
                                     std::max(1, area.height())))
        changed |= m_scrollBar->geometry();
    return changed;
}

QRect TListBox::catchUpScrollRange() {
    return m_scrollRangeBehind ? updateScrollRange() : QRect();
}

void TListBox::resizeEvent(QResizeEvent*) {
    update(updateScrollRange());
}

void TListBox::scrollToRow(int index) {
    update(catchUpScrollRange());
    if (m_scrollBar->isHidden())
        return;
    const int rowHeight = ListBoxItemLook::kRowHeight;
    const int top = index * rowHeight;
    const int height = rowArea().height();
    if (top < m_scrollBar->value())
        m_scrollBar->setValue(top);
    else if (top + rowHeight > m_scrollBar->value() + height)
        m_scrollBar->setValue(top + rowHeight - height);
}

} // namespace netlocus
