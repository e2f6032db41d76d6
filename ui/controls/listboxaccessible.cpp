/*
 * Gives assistive technology a view of a TListBox: once installListBoxAccessibility has run,
 * listBoxFactory wraps each TListBox in a List interface whose children are ListItem interfaces,
 * one per entry. TListBoxItemAccessible::of creates an entry's interface the first time it is
 * asked for and registers it with QAccessible. It stores the returned id in the list through
 * setAccessibleIdOf, so later queries for the same index get the same interface. An entry
 * interface holds only the list and its row index, and reads text, geometry and state from the
 * list on every call.
 */
#include "ui/controls/listboxaccessible.h"

#include "ui/controls/labeltext.h"
#include "ui/controls/tlistbox.h"

#include <QAccessibleWidget>
#include <QKeySequence>

namespace netlocus {

namespace {

class TListBoxAccessible : public QAccessibleWidget {
public:
    explicit TListBoxAccessible(TListBox* listBox);

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

private:
    TListBox* listBox() const;
};

class TListBoxItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    TListBoxItemAccessible(TListBox* listBox, int index);

    // The interface of the entry at `index` of `listBox`, made and registered on first use.
    static QAccessibleInterface* of(TListBox& listBox, int index);

    bool isValid() const override { return true; }
    // Entries are not QObjects, so there is no object to report; window() and parent() are derived
    // from the list instead.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text type) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    // The one action, press, selects the entry and clicks it.
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

    const TListBox* listBox() const { return m_listBox; }
    int index() const { return m_index; }

private:
    TListBox* m_listBox;
    int m_index; // the list deletes this interface before its entry goes
};

QAccessibleInterface* listBoxFactory(const QString&, QObject* object) {
    if (auto* listBox = qobject_cast<TListBox*>(object))
        return new TListBoxAccessible(listBox);
    return nullptr;
}

} // namespace

void installListBoxAccessibility() {
    // A function-local static is initialised once per process, so repeated calls install the
    // factory only once.
    static const bool installed = [] {
        QAccessible::installFactory(listBoxFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

TListBoxAccessible::TListBoxAccessible(TListBox* listBox)
    : QAccessibleWidget(listBox, QAccessible::List) {}

TListBox* TListBoxAccessible::listBox() const {
    // The widget is always the TListBox the factory got from a successful qobject_cast, so the
    // static_cast holds.
    return static_cast<TListBox*>(widget());
}

int TListBoxAccessible::childCount() const {
    return listBox()->Count();
}

QAccessibleInterface* TListBoxAccessible::child(int index) const {
    // Out-of-range indexes give no child instead of creating an interface for a row that does not
    // exist.
    if (index < 0 || index >= listBox()->Count())
        return nullptr;
    return TListBoxItemAccessible::of(*listBox(), index);
}

int TListBoxAccessible::indexOfChild(const QAccessibleInterface* child) const {
    // The dynamic_cast rejects interfaces of other kinds. The list comparison rejects entries of
    // another TListBox, whose index would mean nothing here.
    const auto* entry = dynamic_cast<const TListBoxItemAccessible*>(child);
    if (!entry || entry->listBox() != listBox())
        return -1;
    return entry->index();
}

QAccessibleInterface* TListBoxAccessible::childAt(int x, int y) const {
    // Assistive technology passes screen coordinates, while IndexByPoint works in the list's own
    // coordinates and gives -1 outside the rows or below the last one.
    const QPoint local = listBox()->mapFromGlobal(QPoint(x, y));
    const int index =
        listBox()->IndexByPoint(static_cast<float>(local.x()), static_cast<float>(local.y()));
    return index >= 0 ? TListBoxItemAccessible::of(*listBox(), index) : nullptr;
}

QAccessibleInterface* TListBoxAccessible::focusChild() const {
    // A focused entry is reported only when the list itself has focus and an entry is selected;
    // ItemIndex is -1 when none is.
    if (listBox()->ItemIndex() < 0 || !listBox()->hasFocus())
        return nullptr;
    return TListBoxItemAccessible::of(*listBox(), listBox()->ItemIndex());
}

TListBoxItemAccessible::TListBoxItemAccessible(TListBox* listBox, int index)
    : m_listBox(listBox)
    , m_index(index) {}

QAccessibleInterface* TListBoxItemAccessible::of(TListBox& listBox, int index) {
    // An id of 0 means no interface is registered yet, since AddObject stores 0 for each new
    // entry. The first call registers one, handing it to QAccessible, and every later call finds
    // it by the stored id.
    if (listBox.accessibleIdOf(index) == 0) {
        listBox.setAccessibleIdOf(index, QAccessible::registerAccessibleInterface(
                                             new TListBoxItemAccessible(&listBox, index)));
    }
    return QAccessible::accessibleInterface(listBox.accessibleIdOf(index));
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
    // Only the name is given; every other text type is empty.
    if (type != QAccessible::Name)
        return {};
    return withoutAsciiControls(m_listBox->ItemByIndex(m_index)->Text());
}

// The part of the entry's row that shows, in screen coordinates; empty while scrolled away.
QRect TListBoxItemAccessible::rect() const {
    // Clipping to rowArea keeps only the visible part of a partly scrolled row and leaves a row
    // scrolled fully away empty. mapToGlobal then moves the corner into screen coordinates.
    const QRect shown = m_listBox->rowRect(m_index) & m_listBox->rowArea();
    if (shown.isEmpty())
        return {};
    return {m_listBox->mapToGlobal(shown.topLeft()), shown.size()};
}

QAccessible::State TListBoxItemAccessible::state() const {
    QAccessible::State state;
    state.selectable = true;
    state.focusable = true;
    // Selection is the list's single ItemIndex, so at most one entry reads as selected, and it
    // reads as focused only while the list has focus.
    state.selected = m_listBox->ItemIndex() == m_index;
    state.focused = state.selected && m_listBox->hasFocus();
    state.invisible = !m_listBox->isVisible();
    // This follows rect(), so a row scrolled out of view is offscreen even while the list itself
    // is visible.
    state.offscreen = rect().isEmpty();
    return state;
}

void* TListBoxItemAccessible::interface_cast(QAccessible::InterfaceType type) {
    // The static_cast hands back the QAccessibleActionInterface base, whose address differs from
    // the object's QAccessibleInterface part under multiple inheritance; no other interface type
    // is offered.
    if (type == QAccessible::ActionInterface)
        return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
}

QStringList TListBoxItemAccessible::actionNames() const {
    return {pressAction()};
}

void TListBoxItemAccessible::doAction(const QString& actionName) {
    // Any other action name does nothing.
    if (actionName == pressAction())
        m_listBox->ClickItem(m_index);
}

// The key that presses the selected entry from the keyboard.
QStringList TListBoxItemAccessible::keyBindingsForAction(const QString& actionName) const {
    if (actionName != pressAction())
        return {};
    // The key is given in the platform's native key names.
    return {QKeySequence(Qt::Key_Return).toString(QKeySequence::NativeText)};
}

} // namespace netlocus
