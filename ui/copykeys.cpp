/*
 * Binds two window-wide shortcuts that read the selected entry of a list and put a text made from
 * its label on the clipboard. Both go through bind(), and they differ only in their keys and in
 * the function applied to the label: withoutAsciiControls for the copy keys, webAddressOf for
 * Shift+Ctrl+C. The handlers hold a reference to the list, so the list must outlive the window.
 */
#include "ui/copykeys.h"

#include "discovery/protocol/webaddress.h"
#include "ui/controls/labeltext.h"
#include "ui/controls/tlistbox.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QShortcut>

namespace netlocus {

namespace {

void copySelected(const TListBox& list, QString (*textOf)(const QString& label)) {
    if (const TListBoxItem* item = list.Selected())
        QGuiApplication::clipboard()->setText(textOf(item->Text()));
}

// The platform's Copy keys, with Ctrl+C, Ctrl+Insert and the keyboard's Copy key on every
// platform; each once, since a key bound twice would be ambiguous.
QList<QKeySequence> copyKeys() {
    QList<QKeySequence> keys = QKeySequence::keyBindings(QKeySequence::Copy);
    for (const QKeySequence& key :
         {QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert),
          QKeySequence(Qt::Key_Copy)}) {
        if (!keys.contains(key))
            keys.append(key);
    }
    return keys;
}

void bind(QWidget& window, const QList<QKeySequence>& keys, const TListBox& list,
          QString (*textOf)(const QString& label)) {
    // Owned by the window through its parent, so it is deleted together with the window.
    auto* shortcut = new QShortcut(&window);
    shortcut->setKeys(keys);
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, &window,
                     [&list, textOf] { copySelected(list, textOf); });
}

} // namespace

void installCopyKeys(QWidget& window, const TListBox& list) {
    bind(window, copyKeys(), list, withoutAsciiControls);
    bind(window, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)}, list, [](const QString& label) {
        return QString::fromStdU16String(webAddressOf(label.toStdU16String()));
    });
}

} // namespace netlocus
