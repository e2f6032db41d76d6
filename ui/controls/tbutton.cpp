#include "ui/controls/tbutton.h"

#include "ui/controls/returnkey.h"
#include "ui/theme/buttonlook.h"
#include "ui/theme/focushalo.h"
#include "ui/theme/stylebook.h"

#include <QKeyEvent>
#include <QPainter>

namespace netlocus {

namespace {

// The same key event, as Space: the key a push button already handles, press and release alike.
QKeyEvent asSpace(const QKeyEvent& event) {
    return {event.type(),        Qt::Key_Space,        event.modifiers(),
            QStringLiteral(" "), event.isAutoRepeat(), static_cast<quint16>(event.count())};
}

// Hands `event` to the push button's own handler: Return and keypad Enter as Space, so that they
// press the button as Space does, every other key as it is.
template <typename PushButtonHandler>
void handleAsSpaceWhenReturn(QKeyEvent& event, PushButtonHandler pushButtonHandler) {
    if (!isReturnKey(event)) {
        pushButtonHandler(event);
        return;
    }
    QKeyEvent space = asSpace(event);
    pushButtonHandler(space);
    event.setAccepted(space.isAccepted());
}

} // namespace

TButton::TButton(QWidget* parent)
    : QPushButton(parent) {
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [this] { emit OnClick(this); });
    ApplyStyle(TStyleBook::standalone());
}

TButton::~TButton() {
    delete m_halo;
}

void TButton::setStyleLookup(const QString& name) {
    m_styleLookup = name;
    ApplyStyle(*m_book);
}

void TButton::ApplyStyle(const TStyleBook& book) {
    m_book = &book;
    m_look = book.resolveAs<ButtonLook>({m_styleLookup, "TButton", "TCustomButton"});
    delete m_halo;
    // The halo lives beside the button, so it needs the button's parent.
    if (m_look && parentWidget())
        m_halo = new FocusHalo(this, *m_look, [this] { return m_animations.isFocused(); });
    update();
}

ButtonLookState TButton::LookState() const {
    return m_animations.stateAt(m_pacer.runClock().now(), IsPressed());
}

void TButton::setFontSize(int pixels) {
    QFont caption = font();
    caption.setPixelSize(pixels);
    setFont(caption);
}

void TButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintButton(painter);
}

void TButton::paintButton(QPainter& painter) const {
    if (m_look)
        m_look->paint(painter, rect(), LookState(), text(), captionFont());
}

// Family and size are always the button's own; the style is the look's where StyledSettings
// says so. The colour always comes from the look's runs.
QFont TButton::captionFont() const {
    return m_styledSettings.testFlag(TStyledSetting::Style) ? ButtonLook::withLookStyle(font())
                                                            : font();
}

void TButton::focusInEvent(QFocusEvent* event) {
    QPushButton::focusInEvent(event);
    followFocus();
}

void TButton::focusOutEvent(QFocusEvent* event) {
    QPushButton::focusOutEvent(event);
    followFocus();
}

void TButton::followFocus() {
    const RunTime now = m_pacer.runClock().now();
    if (!m_animations.setFocused(IsFocused(), now))
        return;
    // The first frame of the runs at once, then one a frame until they end.
    m_pacer.runUntil(m_animations.runsEnd());
    m_pacer.requestFrame();
    if (m_halo)
        m_halo->update();
}

void TButton::keyPressEvent(QKeyEvent* event) {
    handleAsSpaceWhenReturn(*event, [this](QKeyEvent& key) { QPushButton::keyPressEvent(&key); });
}

void TButton::keyReleaseEvent(QKeyEvent* event) {
    handleAsSpaceWhenReturn(*event, [this](QKeyEvent& key) { QPushButton::keyReleaseEvent(&key); });
}

} // namespace netlocus
