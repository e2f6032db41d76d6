// The list's rows: adding and clearing entries, the selection, the looks they wear and the layout
// they are shown in. Painting, pacing, input, scrolling, the notice and what assistive technology
// is told live in the tlistbox*.cpp files beside this one.
#include "ui/controls/tlistbox.h"

#include "ui/controls/listscrollbar.h"
#include "ui/theme/listboxitemlook.h"
#include "ui/theme/listboxlook.h"
#include "ui/theme/scrollbarstyle.h"
#include "ui/theme/stylebook.h"

#include <utility>

namespace netlocus {

TListBox::TListBox(QWidget* parent)
    : QWidget(parent)
    , m_scrollBar(new ListScrollBar(Qt::Vertical, this)) {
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
    dropAccessibleEntries();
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

TListBoxItem* TListBox::ItemByIndex(int index) const {
    if (index < 0 || index >= Count())
        return nullptr;
    return m_items[static_cast<std::size_t>(index)].get();
}

TListBoxItem* TListBox::ItemByPoint(float X, float Y) const {
    return ItemByIndex(IndexByPoint(X, Y));
}

int TListBox::IndexByPoint(float X, float Y) const {
    return rows().rowAt({X, Y});
}

// Entries are only ever appended or all cleared, so an entry's row is fixed for its life and the
// entry can tell its changes by it. Adding is one repaint of the new row, with the scroll bar.
TListBoxItem* TListBox::AddObject(std::unique_ptr<TListBoxItem> item) {
    TListBoxItem* added = item.get();
    const int index = Count();
    m_items.push_back(std::move(item));
    m_accessibleIds.push_back(0);
    added->adopt(itemLookFor(*added), m_pacer.runClock(),
                 [this, index](TListBoxItem::Change change) { itemChanged(index, change); });
    startTextRun(*added);
    m_scrollRangeBehind = true;
    updateRow(index);
    notifyAccessibility(index, QAccessible::ObjectCreated);
    return added;
}

void TListBox::itemChanged(int index, TListBoxItem::Change change) {
    updateRow(index);
    if (change == TListBoxItem::Change::Text && accessibleIdOf(index) != 0)
        notifyAccessibility(index, QAccessible::NameChanged);
}

void TListBox::Clear() {
    if (m_items.empty())
        return;
    dropAccessibleEntries();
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
        updateRow(previous);
    }
    if (TListBoxItem* item = ItemByIndex(index)) {
        item->setSelected(true);
        startTextRun(*item);
        scrollToRow(index);
        updateRow(index);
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

RowGeometry TListBox::rows() const {
    return {.count = Count(),
            .rowHeight = ListBoxItemLook::kRowHeight,
            .viewport = rowArea(),
            .offset = scrollOffset()};
}

} // namespace netlocus
