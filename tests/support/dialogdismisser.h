// Plays the user in front of a modal message box, such as the error dialog: watches for one while
// it lives, notes what it shows, lets the test look at the window behind it and presses its OK
// button, so that a test can run code that blocks in a box's own event loop.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <utility>
#include <vector>

namespace netlocus::test {

class DialogDismisser {
public:
    struct Box {
        QString title;
        QString text;
        QStringList buttons; // their captions, without the mnemonic's "&"
        Qt::WindowModality modality = Qt::NonModal;
    };

    // `whileShown` runs once for each box, while it is up, before its OK button is pressed.
    explicit DialogDismisser(std::function<void()> whileShown = {})
        : m_whileShown(std::move(whileShown)) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { dismiss(); });
        m_timer.start(10);
    }

    // Every box dismissed so far, in order.
    std::vector<Box> boxes;

private:
    void dismiss() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        Box seen{box->windowTitle(), box->text(), {}, box->windowModality()};
        for (QAbstractButton* button : box->buttons())
            seen.buttons << button->text().remove(QLatin1Char('&'));
        boxes.push_back(seen);
        if (m_whileShown)
            m_whileShown();
        if (QAbstractButton* ok = box->button(QMessageBox::Ok))
            ok->click();
        else
            box->reject();
    }

    std::function<void()> m_whileShown;
    QTimer m_timer;
};

} // namespace netlocus::test
