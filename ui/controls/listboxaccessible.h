// What assistive technology sees of a TListBox: a list whose children are its entries, each a
// list item named by its label whose press action clicks it. Within the focused list the
// selected entry holds the focus. Entries are not QObjects, so their interfaces are made when a
// tool first asks for them and are dropped with the entry.
#pragma once

#include <QAccessibleWidget>

namespace netlocus {

class TListBox;
class TListBoxItem;

// Registers the interface factory for TListBox; safe to call more than once.
void installListBoxAccessibility();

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
    TListBoxItemAccessible(TListBox* listBox, TListBoxItem* item);

    // The entry's interface, made and registered on first use.
    static QAccessibleInterface* of(TListBoxItem& item);

    bool isValid() const override { return true; }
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

    const TListBoxItem* item() const { return m_item; }

private:
    TListBox* m_listBox;
    TListBoxItem* m_item; // the entry deletes this interface before it goes
};

} // namespace netlocus
