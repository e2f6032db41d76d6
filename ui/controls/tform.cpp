#include "ui/controls/tform.h"

#include "ui/controls/tbutton.h"
#include "ui/controls/tlistbox.h"
#include "ui/guard.h"
#include "ui/theme/backgroundlook.h"
#include "ui/theme/stylebook.h"

#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QPainter>

namespace netlocus {

namespace {

// A plain top-level QWidget reports itself to assistive technology as a client area ("filler"
// over AT-SPI); a form is a window ("frame"), named by its caption.
QAccessibleInterface* formAccessibility(const QString&, QObject* object) {
    auto* form = qobject_cast<TForm*>(object);
    if (form && form->isWindow())
        return new QAccessibleWidget(form, QAccessible::Window);
    return nullptr;
}

} // namespace

TForm::TForm(QWidget* parent)
    : QWidget(parent) {
    // While no control has focus the form itself holds it, so that activating the window does
    // not hand focus to its first control; Tab then starts at the first control.
    setFocusPolicy(Qt::NoFocus);
    SetStyleBook(nullptr);
    static const bool accessibilityInstalled = [] {
        QAccessible::installFactory(formAccessibility);
        return true;
    }();
    Q_UNUSED(accessibilityInstalled);
}

void TForm::SetStyleBook(TStyleBook* book) {
    m_styleBook = book;
    const TStyleBook& looks = book ? *book : TStyleBook::standalone();
    // A form's look name is its background's.
    m_background = looks.resolveAs<BackgroundLook>(
        {QStringLiteral("backgroundstyle"),
         QString::fromLatin1(metaObject()->className()).section(QStringLiteral("::"), -1),
         QStringLiteral("TForm")});
    for (TButton* button : findChildren<TButton*>())
        button->ApplyStyle(looks);
    for (TListBox* list : findChildren<TListBox*>())
        list->ApplyStyle(looks);
    update();
}

void TForm::paintEvent(QPaintEvent*) {
    if (!m_background)
        return;
    QPainter painter(this);
    m_background->paint(painter, rect());
}

void TForm::AfterConstruction() {
    Loaded();
    setFocus(Qt::OtherFocusReason);
    show();
    DoCreate();
}

// The close is never carried out here: the window stays as it is while the program ends, and
// is destroyed with the rest at teardown.
void TForm::closeEvent(QCloseEvent* event) {
    event->ignore();
    guarded([this] {
        TCloseAction action = TCloseAction::caHide;
        DoClose(action);
        if (action != TCloseAction::caNone)
            emit closeAccepted();
    });
}

} // namespace netlocus
