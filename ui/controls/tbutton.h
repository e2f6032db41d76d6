// A push button that draws its own look. Its caption font is its own (family and pixel size set
// in the form); StyledSettings says which other text settings come from the look. OnClick follows
// Qt's clicked(); assistive technology sees a push button named by its caption, whose press action
// presses it. Return and keypad Enter press the focused button just as Space does: down while the
// key is held, a click on its release, nothing from the key's auto-repeat.
#pragma once

#include "ui/controls/frameclock.h"
#include "ui/controls/textsettings.h"
#include "ui/theme/buttonanimations.h"

#include <QPointer>
#include <QPushButton>

namespace netlocus {

class ButtonLook;
class FocusHalo;
class TStyleBook;

class TButton : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(QString StyleLookup READ StyleLookup WRITE setStyleLookup)
    Q_PROPERTY(int FontSize READ FontSize WRITE setFontSize)
    Q_PROPERTY(netlocus::TStyledSettings StyledSettings READ StyledSettings WRITE setStyledSettings)

public:
    explicit TButton(QWidget* parent = nullptr);
    ~TButton() override;

    QString StyleLookup() const { return m_styleLookup; }
    void setStyleLookup(const QString& name);
    // The caption's font size in device-independent pixels.
    int FontSize() const { return font().pixelSize(); }
    void setFontSize(int pixels);
    TStyledSettings StyledSettings() const { return m_styledSettings; }
    void setStyledSettings(TStyledSettings settings) { m_styledSettings = settings; }

    // The states the look reacts to. Focus counts only while the window is active: Qt takes it
    // from the control when the window is deactivated and gives it back on reactivation.
    bool IsFocused() const { return hasFocus(); }
    bool IsPressed() const { return isDown(); }

    // Finds the button's look in `book` (by StyleLookup, then by class) and wears it; the book
    // must outlive the button.
    void ApplyStyle(const TStyleBook& book);
    // What the look shows now: the focus runs at this moment, the pressed glow, the halo.
    ButtonLookState LookState() const;
    // Paints the button's runs on `clock`, its window's frame clock, and times them by it; the
    // clock must outlive the button or tell it so.
    void setFrameClock(FrameClock& clock) { m_pacer.setClock(clock); }

signals:
    void OnClick(QObject* Sender);

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void paintButton(QPainter& painter) const;
    QFont captionFont() const;
    void followFocus();

    QString m_styleLookup;
    TStyledSettings m_styledSettings = allStyledSettings;
    const TStyleBook* m_book = nullptr;
    const ButtonLook* m_look = nullptr;
    ButtonAnimations m_animations;
    FramePacer m_pacer{[this] {
        update();
    }};
    QPointer<FocusHalo> m_halo; // a sibling, painting the focus glow beyond the button
};

} // namespace netlocus
