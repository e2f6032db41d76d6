// What the list does with the pointer and the keys: a press selects, a press and release on the
// same entry clicks it, the pointer's moves and leaving are told as they are, the wheel scrolls,
// and the keys move the selection or click the selected entry.
#include "ui/controls/listscrollbar.h"
#include "ui/controls/returnkey.h"
#include "ui/controls/tlistbox.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <algorithm>
#include <utility>

namespace netlocus {

// A press of the left button selects the entry under it and may become a click.
void TListBox::pressAt(QPointF point) {
    m_pressedIndex = rows().rowAt(point);
    m_pressedOffset = scrollOffset();
    if (m_pressedIndex >= 0)
        SetItemIndex(m_pressedIndex);
}

void TListBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        pressAt(event->position());
}

void TListBox::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        pressAt(event->position());
}

void TListBox::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const int pressed = std::exchange(m_pressedIndex, -1);
    if (pressed >= 0 && rows().rowAt(event->position()) == pressed &&
        scrollOffset() == m_pressedOffset)
        emit OnItemClick(this, ItemByIndex(pressed));
}

void TListBox::mouseMoveEvent(QMouseEvent* event) {
    const QPointF position = event->position();
    emit OnMouseMove(this, event->modifiers(), static_cast<float>(position.x()),
                     static_cast<float>(position.y()));
}

void TListBox::leaveEvent(QEvent*) {
    emit OnMouseLeave(this);
}

bool TListBox::eventFilter(QObject* watched, QEvent* event) {
    // The scroll bar is a control of its own: the pointer moving onto it leaves the list.
    if (watched == m_scrollBar && event->type() == QEvent::Enter)
        emit OnMouseLeave(this);
    return QWidget::eventFilter(watched, event);
}

void TListBox::wheelEvent(QWheelEvent* event) {
    update(catchUpScrollRange());
    if (m_scrollBar->isHidden()) {
        event->ignore();
        return;
    }
    QCoreApplication::sendEvent(m_scrollBar, event);
}

void TListBox::ClickItem(int index) {
    SetItemIndex(index);
    if (TListBoxItem* item = ItemByIndex(index))
        emit OnItemClick(this, item);
}

// Return and keypad Enter, without other modifiers, click the selected entry: once per press,
// never from the key's auto-repeat, and not at all while nothing is selected.
bool TListBox::clickByKey(const QKeyEvent& event) {
    if (!isReturnKey(event) || (event.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    if (!event.isAutoRepeat()) {
        if (TListBoxItem* item = Selected())
            emit OnItemClick(this, item);
    }
    return true;
}

void TListBox::keyPressEvent(QKeyEvent* event) {
    if (clickByKey(*event))
        return;
    const int rowsPerPage = rows().rowsPerPage();
    int index = m_itemIndex;
    switch (event->key()) {
    case Qt::Key_Up:
        index = index < 0 ? 0 : index - 1;
        break;
    case Qt::Key_Down:
        index = index + 1;
        break;
    case Qt::Key_Home:
        index = 0;
        break;
    case Qt::Key_End:
        index = Count() - 1;
        break;
    case Qt::Key_PageUp:
        index = index - rowsPerPage;
        break;
    case Qt::Key_PageDown:
        index = index + rowsPerPage;
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    if (Count() > 0)
        SetItemIndex(std::clamp(index, 0, Count() - 1));
}

void TListBox::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
    notifyFocusedEntry();
}

void TListBox::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

} // namespace netlocus
