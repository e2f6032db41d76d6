// The focus glow of Button1Style1, painted beyond the button's own area. A widget cannot paint
// outside itself, so the halo is a focus frame: a sibling stacked above the button's neighbours,
// 8 px larger on every side, masked to the band around the button and transparent to the mouse.
// Qt keeps it on the button's geometry and leaves it out of the accessibility tree.
#pragma once

#include "ui/theme/buttonlook.h"

#include <QFocusFrame>
#include <functional>
#include <memory>

class QProxyStyle;

namespace netlocus {

class FocusHalo : public QFocusFrame {
    Q_OBJECT

public:
    // Glows around `button` while `glowing` returns true; call update() when that changes.
    FocusHalo(QWidget* button, const ButtonLook& look, std::function<bool()> glowing);
    ~FocusHalo() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const ButtonLook& m_look;
    std::function<bool()> m_glowing;
    std::unique_ptr<QProxyStyle> m_style;
};

} // namespace netlocus
