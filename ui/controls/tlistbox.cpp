#include "tlistbox.h"

#include "devicegrid.h"
#include "listboxaccessible.h"
#include "listboxitemlook.h"
#include "listboxlook.h"
#include "painterstate.h"
#include "returnkey.h"
#include "scrollbarstyle.h"
#include "stylebook.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <utility>

namespace netlocus {

namespace {

// Room between the notice and the frame, as a row's text keeps from its edges.
constexpr QMargins noticeMargins{6, 6, 6, 6};

// The list's scroll bar. When entries move its range, the list repaints the bar together with its
// rows, so that the frame is one paint of the list; a paint asked for by the bar itself would be
// another one for the area beneath it.
class ListScrollBar final : public QScrollBar {
public:
    using QScrollBar::QScrollBar;

    // Sets the range and page step without asking for a paint; whether either changed.
    bool setRangeQuietly(int maximum, int pageStep) {
        if (maximum == this->maximum() && pageStep == this->pageStep())
            return false;
        m_quiet = true;
        setPageStep(pageStep);
        setRange(0, maximum);
        m_quiet = false;
        return true;
    }

protected:
    void sliderChange(SliderChange change) override {
        if (!m_quiet || change == SliderValueChange)
            QScrollBar::sliderChange(change);
    }

private:
    bool m_quiet = false;
};

} // namespace

TListBox::TListBox(QWidget* parent)
    : QWidget(parent)
    , m_scrollBar(new ListScrollBar(Qt::Vertical, this)) {
    installListBoxAccessibility();
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_scrollBar->setFocusPolicy(Qt::NoFocus);
    m_scrollBar->setSingleStep(ListBoxItemLook::kRowHeight);
    m_scrollBar->hide();
    m_scrollBar->installEventFilter(this);
    connect(m_scrollBar, &QScrollBar::valueChanged, this, [this] { update(); });
    ApplyStyle(TStyleBook::standalone());
}

TListBox::~TListBox() {
    // The scroll bar goes with the list's children, after this; it must not keep the style.
    m_scrollBar->setStyle(nullptr);
}

void TListBox::setStyleLookup(const QString& name) {
    m_styleLookup = name;
    ApplyStyle(*m_book);
}

void TListBox::ApplyStyle(const TStyleBook& book) {
    m_book = &book;
    m_look = book.resolveAs<ListBoxLook>({m_styleLookup, "TListBox", "TCustomListBox"});
    m_itemLookClassKnown = false;
    std::unique_ptr<ScrollBarStyle> previous = std::move(m_scrollBarStyle);
    if (const auto* bar = book.resolveAs<ScrollBarLook>({"", "TScrollBar", "TCustomScrollBar"}))
        m_scrollBarStyle = std::make_unique<ScrollBarStyle>(*bar);
    m_scrollBar->setStyle(m_scrollBarStyle.get());
    for (const std::unique_ptr<TListBoxItem>& item : m_items)
        item->setLook(itemLookFor(*item));
    update();
}

// The list gives its entries no default look name, so an entry's look is found by its class.
// Entries come in one class as a rule, so the last class's look is kept at hand.
const ListBoxItemLook* TListBox::itemLookFor(const TListBoxItem& item) {
    const QString className = item.ClassName();
    if (className != m_itemLookClass || !m_itemLookClassKnown) {
        m_itemLook = m_book->resolveAs<ListBoxItemLook>({"", className, item.ParentClassName()});
        m_itemLookClass = className;
        m_itemLookClassKnown = true;
    }
    return m_itemLook;
}

void TListBox::startTextRun(const TListBoxItem& item) {
    m_pacer.runUntil(item.textRunEnd());
}

TListBoxItem* TListBox::ItemByIndex(int index) const {
    if (index < 0 || index >= Count())
        return nullptr;
    return m_items[static_cast<std::size_t>(index)].get();
}

TListBoxItem* TListBox::ItemByPoint(float X, float Y) const {
    return ItemByIndex(rowAt({X, Y}));
}

TListBoxItem* TListBox::AddObject(std::unique_ptr<TListBoxItem> item) {
    TListBoxItem* added = item.get();
    m_items.push_back(std::move(item));
    added->adopt(*this, Count() - 1, itemLookFor(*added));
    startTextRun(*added);
    m_scrollRangeBehind = true;
    m_pacer.requestFrame();
    updateItem(*added);
    notifyAccessibility(added->Index(), QAccessible::ObjectCreated);
    return added;
}

void TListBox::Clear() {
    if (m_items.empty())
        return;
    m_items.clear();
    m_itemIndex = -1;
    m_pressedIndex = -1;
    updateScrollRange();
    update();
    notifyAccessibility(-1, QAccessible::ObjectReorder);
}

void TListBox::SetItemIndex(int index) {
    if (index < -1 || index >= Count() || index == m_itemIndex)
        return;
    const int previous = m_itemIndex;
    m_itemIndex = index;
    if (TListBoxItem* item = ItemByIndex(previous)) {
        item->setSelected(false);
        startTextRun(*item);
        updateItem(*item);
    }
    if (TListBoxItem* item = ItemByIndex(index)) {
        item->setSelected(true);
        startTextRun(*item);
        scrollToRow(index);
        updateItem(*item);
        notifyAccessibility(index, QAccessible::Selection);
        notifyFocusedEntry();
    }
}

QRect TListBox::entryArea() const {
    return ListBoxLook::entryArea(rect()).toRect();
}

QRect TListBox::rowArea() const {
    QRect area = entryArea();
    if (scrollBarNeeded())
        area.setRight(ScrollBarLook::barRect(area).toRect().left() - 1);
    return area;
}

QRect TListBox::rowRect(int index) const {
    const QRect area = rowArea();
    return {area.left(), area.top() + index * ListBoxItemLook::kRowHeight - scrollOffset(),
            area.width(), ListBoxItemLook::kRowHeight};
}

// Appending only widens the range, so the scroll bar's value, though its range may be behind, is
// within the range it will have.
int TListBox::scrollOffset() const {
    return scrollBarNeeded() ? m_scrollBar->value() : 0;
}

QScrollBar* TListBox::verticalScrollBar() {
    update(catchUpScrollRange());
    return m_scrollBar;
}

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
    const QRect area = rowArea();
    if (m_items.empty() || area.isEmpty())
        return;
    const PainterState state(painter);
    // On whole device pixels from the frame's inner edge, as the rows' selection bars are.
    painter.setClipRect(ListBoxLook::paintedPart(DeviceGrid(painter), rect(), area));
    const auto [first, last] = rowsInView();
    for (int index = first; index <= last; ++index)
        paintEntry(painter, *m_items[static_cast<std::size_t>(index)], rowRect(index));
}

void TListBox::SetNotice(const QString& notice) {
    if (notice == m_notice)
        return;
    m_notice = notice;
    setAccessibleDescription(notice);
    update();
}

void TListBox::paintNotice(QPainter& painter) const {
    if (m_notice.isEmpty() || !m_items.empty())
        return;
    const PainterState state(painter);
    painter.setPen(QColor::fromRgba(ListBoxItemLook::kTextAtRest));
    noticeLayout(m_notice).draw(painter);
}

QRect TListBox::noticeArea() const {
    return rowArea() - noticeMargins;
}

NoticeLayout TListBox::noticeLayout(const QString& notice) const {
    return {notice, ListBoxItemLook::font(), noticeArea()};
}

// The selection bar behind the text, outlined while the list has keyboard focus (no focus glow:
// DisableFocusEffect); then the entry paints itself.
void TListBox::paintEntry(QPainter& painter, const TListBoxItem& item, const QRect& row) const {
    if (item.IsSelected() && m_look)
        m_look->paintSelectionBar(
            painter, ListBoxLook::paintedPart(DeviceGrid(painter), rect(), row), hasFocus());
    item.paint(painter, row);
}

void TListBox::resizeEvent(QResizeEvent*) {
    update(updateScrollRange());
}

int TListBox::rowAt(QPointF point) const {
    const QRect area = rowArea();
    if (point.x() < area.left() || point.x() >= area.left() + area.width() ||
        point.y() < area.top() || point.y() >= area.top() + area.height())
        return -1;
    const double row =
        std::floor((point.y() - area.top() + scrollOffset()) / ListBoxItemLook::kRowHeight);
    return row < Count() ? static_cast<int>(row) : -1;
}

// A press of the left button selects the entry under it and may become a click.
void TListBox::pressAt(QPointF point) {
    m_pressedIndex = rowAt(point);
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
    if (pressed >= 0 && rowAt(event->position()) == pressed && scrollOffset() == m_pressedOffset)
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
    const int rowsPerPage = std::max(1, rowArea().height() / ListBoxItemLook::kRowHeight);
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
    if (static_cast<ListScrollBar*>(m_scrollBar)
            ->setRangeQuietly(std::max(0, contentHeight - area.height()),
                              std::max(1, area.height())))
        changed |= m_scrollBar->geometry();
    return changed;
}

QRect TListBox::catchUpScrollRange() {
    return m_scrollRangeBehind ? updateScrollRange() : QRect();
}

// What changes before the paint that the last frame asked for is painted with it.
void TListBox::repaintOnNextFrame(const QRect& area) {
    if (area.isEmpty())
        return;
    if (m_framePaintAsked) {
        update(area);
        return;
    }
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

// The first and last entry whose rows the row area shows, at least partly; last < first when none.
std::pair<int, int> TListBox::rowsInView() const {
    const int rowHeight = ListBoxItemLook::kRowHeight;
    const int height = rowArea().height();
    return {scrollOffset() / rowHeight,
            std::min(Count() - 1, (scrollOffset() + height - 1) / rowHeight)};
}

// A run that ended after `since` has its last value still to be painted.
QRect TListBox::rowsRunningSince(RunTime since) const {
    const QRect area = rowArea();
    QRect rows;
    if (m_items.empty() || area.isEmpty())
        return rows;
    const auto [first, last] = rowsInView();
    for (int index = first; index <= last; ++index)
        if (m_items[static_cast<std::size_t>(index)]->textRunEnd() >= since)
            rows |= rowRect(index) & area;
    return rows;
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

void TListBox::updateItem(const TListBoxItem& item) {
    repaintOnNextFrame(rowRect(item.Index()) & rowArea());
}

// Within the focused list, the selected entry is what has the focus for assistive technology,
// so that a screen reader reads it out when the list gains the focus.
void TListBox::notifyFocusedEntry() {
    if (m_itemIndex >= 0 && hasFocus())
        notifyAccessibility(m_itemIndex, QAccessible::Focus);
}

void TListBox::notifyAccessibility(int index, QAccessible::Event type) {
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent event(this, type);
    event.setChild(index);
    QAccessible::updateAccessibility(&event);
}

} // namespace netlocus
