#include "ui/theme/focushalo.h"

#include <QPainter>
#include <QProxyStyle>
#include <QStyleHintReturnMask>
#include <QStyleOption>
#include <cmath>

namespace netlocus {

namespace {

constexpr int kMargin = static_cast<int>(ButtonLook::kFocusGlow.reach);

// Gives the frame its margins, keeps it above the button's neighbours, and masks it to the band
// around the button so it never covers the button itself.
class HaloStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        if (metric == PM_FocusFrameHMargin || metric == PM_FocusFrameVMargin)
            return kMargin;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_FocusFrame_AboveWidget)
            return 1;
        if (hint == SH_FocusFrame_Mask) {
            if (auto* mask = qstyleoption_cast<QStyleHintReturnMask*>(returnData)) {
                const QRect frame = option ? option->rect : widget->rect();
                mask->region =
                    QRegion(frame) - QRegion(frame.adjusted(kMargin, kMargin, -kMargin, -kMargin));
            }
            return 1;
        }
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

FocusHalo::FocusHalo(QWidget* button, const ButtonLook& look, std::function<bool()> glowing)
    : QFocusFrame(button->parentWidget())
    , m_look(look)
    , m_glowing(std::move(glowing))
    , m_style(std::make_unique<HaloStyle>()) {
    setStyle(m_style.get());
    setWidget(button);
}

FocusHalo::~FocusHalo() {
    // The frame must stop using the style before the style goes.
    setWidget(nullptr);
    setStyle(nullptr);
}

void FocusHalo::paintEvent(QPaintEvent*) {
    if (!m_glowing())
        return;
    QPainter painter(this);
    m_look.paintFocusGlow(painter, QRectF(rect()).adjusted(kMargin, kMargin, -kMargin, -kMargin));
}

} // namespace netlocus
