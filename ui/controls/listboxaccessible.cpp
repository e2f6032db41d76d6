#include "listboxaccessible.h"

#include "tlistbox.h"

#include <QKeySequence>

namespace netlocus {

namespace {

QAccessibleInterface* listBoxFactory(const QString&, QObject* object) {
    if (auto* listBox = qobject_cast<TListBox*>(object))
        return new TListBoxAccessible(listBox);
    return nullptr;
}

} // namespace

void installListBoxAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(listBoxFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

TListBoxAccessible::TListBoxAccessible(TListBox* listBox)
    : QAccessibleWidget(listBox, QAccessible::List) {}

TListBox* TListBoxAccessible::listBox() const {
    return static_cast<TListBox*>(widget());
}

int TListBoxAccessible::childCount() const {
    return listBox()->Count();
}

QAccessibleInterface* TListBoxAccessible::child(int index) const {
    TListBoxItem* item = listBox()->ItemByIndex(index);
    return item ? TListBoxItemAccessible::of(*item) : nullptr;
}

int TListBoxAccessible::indexOfChild(const QAccessibleInterface* child) const {
    const auto* entry = dynamic_cast<const TListBoxItemAccessible*>(child);
    if (!entry || entry->item()->ListBox() != listBox())
        return -1;
    return entry->item()->Index();
}

QAccessibleInterface* TListBoxAccessible::childAt(int x, int y) const {
    const QPoint local = listBox()->mapFromGlobal(QPoint(x, y));
    TListBoxItem* item =
        listBox()->ItemByPoint(static_cast<float>(local.x()), static_cast<float>(local.y()));
    return item ? TListBoxItemAccessible::of(*item) : nullptr;
}

QAccessibleInterface* TListBoxAccessible::focusChild() const {
    TListBoxItem* selected = listBox()->Selected();
    if (!selected || !listBox()->hasFocus())
        return nullptr;
    return TListBoxItemAccessible::of(*selected);
}

TListBoxItemAccessible::TListBoxItemAccessible(TListBox* listBox, TListBoxItem* item)
    : m_listBox(listBox)
    , m_item(item) {}

QAccessibleInterface* TListBoxItemAccessible::of(TListBoxItem& item) {
    if (item.m_accessibleId == 0) {
        item.m_accessibleId = QAccessible::registerAccessibleInterface(
            new TListBoxItemAccessible(item.ListBox(), &item));
    }
    return QAccessible::accessibleInterface(item.m_accessibleId);
}

QWindow* TListBoxItemAccessible::window() const {
    return m_listBox->window()->windowHandle();
}

QAccessibleInterface* TListBoxItemAccessible::parent() const {
    return QAccessible::queryAccessibleInterface(m_listBox);
}

// The label as the list shows it, without control characters. A NUL left in would also cut the
// name short on its way to a screen reader: D-Bus strings end at the first NUL.
QString TListBoxItemAccessible::text(QAccessible::Text type) const {
    if (type != QAccessible::Name)
        return {};
    return readableLabel(m_item->Text());
}

// The part of the entry's row that shows, in screen coordinates; empty while scrolled away.
QRect TListBoxItemAccessible::rect() const {
    const QRect shown = m_listBox->rowRect(m_item->Index()) & m_listBox->rowArea();
    if (shown.isEmpty())
        return {};
    return {m_listBox->mapToGlobal(shown.topLeft()), shown.size()};
}

QAccessible::State TListBoxItemAccessible::state() const {
    QAccessible::State state;
    state.selectable = true;
    state.focusable = true;
    state.selected = m_item->IsSelected();
    state.focused = state.selected && m_listBox->hasFocus();
    state.invisible = !m_listBox->isVisible();
    state.offscreen = rect().isEmpty();
    return state;
}

void* TListBoxItemAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::ActionInterface)
        return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
}

QStringList TListBoxItemAccessible::actionNames() const {
    return {pressAction()};
}

void TListBoxItemAccessible::doAction(const QString& actionName) {
    if (actionName == pressAction())
        m_listBox->ClickItem(m_item->Index());
}

// The key that presses the selected entry from the keyboard.
QStringList TListBoxItemAccessible::keyBindingsForAction(const QString& actionName) const {
    if (actionName != pressAction())
        return {};
    return {QKeySequence(Qt::Key_Return).toString(QKeySequence::NativeText)};
}

} // namespace netlocus
