// What the list tells assistive technology, and the entries' interfaces it keeps for it: the
// interfaces themselves (listboxaccessible.h) are made when a tool first asks for an entry.
#include "ui/controls/tlistbox.h"

namespace netlocus {

QAccessible::Id TListBox::accessibleIdOf(int index) const {
    return m_accessibleIds[static_cast<std::size_t>(index)];
}

void TListBox::setAccessibleIdOf(int index, QAccessible::Id id) {
    m_accessibleIds[static_cast<std::size_t>(index)] = id;
}

void TListBox::dropAccessibleEntries() {
    for (const QAccessible::Id id : m_accessibleIds)
        if (id != 0)
            QAccessible::deleteAccessibleInterface(id);
    m_accessibleIds.clear();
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
