#include "ui/theme/scrollbarstyle.h"

#include "ui/theme/devicegrid.h"
#include "ui/theme/listboxlook.h"
#include "ui/theme/painterstate.h"

#include <QStyleOptionSlider>
#include <QWidget>

namespace netlocus {

ScrollRange ScrollBarStyle::rangeOf(const QStyleOptionComplex* option) {
    const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (!slider)
        return {};
    const qreal viewport = slider->pageStep;
    return {static_cast<qreal>(slider->maximum - slider->minimum) + viewport, viewport,
            static_cast<qreal>(slider->sliderPosition - slider->minimum)};
}

void ScrollBarStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                        QPainter* painter, const QWidget* widget) const {
    if (control != CC_ScrollBar) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    m_look.paint(*painter, paintedBar(*painter, option->rect, widget), rangeOf(option));
}

// Qt places the bar on device pixels of its own, which at a fractional ratio can lie a pixel
// inside or outside the frame's inner edge. The bar is painted from that edge, as the rows are:
// where Qt's place begins outside it, the frame's outline shows whole; where it begins a pixel
// further in, the list has painted the bar's edge there (paintBehind).
QRectF ScrollBarStyle::paintedBar(const QPainter& painter, const QRect& bar,
                                  const QWidget* widget) {
    const DeviceGrid grid(painter);
    if (!widget || !widget->parentWidget())
        return grid.snapped(bar);
    const QRectF list = QRectF(widget->parentWidget()->rect()).translated(-widget->pos());
    return ListBoxLook::paintedPart(grid, list, bar);
}

void ScrollBarStyle::paintBehind(QPainter& painter, const QWidget& bar) const {
    const PainterState state(painter);
    painter.translate(bar.pos());
    m_look.paintBar(painter, paintedBar(painter, bar.rect(), &bar));
}

QRect ScrollBarStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                                     SubControl subControl, const QWidget* widget) const {
    if (control != CC_ScrollBar)
        return QProxyStyle::subControlRect(control, option, subControl, widget);
    const QRectF bar = option->rect;
    const QRectF track = ScrollBarLook::trackRect(bar);
    const QRectF thumb = ScrollTrackLook::thumbRect(track, rangeOf(option));
    switch (subControl) {
    case SC_ScrollBarSubLine:
        return ScrollBarLook::topButtonRect(bar).toRect();
    case SC_ScrollBarAddLine:
        return ScrollBarLook::bottomButtonRect(bar).toRect();
    case SC_ScrollBarGroove:
        return track.toRect();
    case SC_ScrollBarSlider:
        // The whole width of the track grabs the thumb, not just its painted 10 px.
        return QRectF(track.left(), thumb.top(), track.width(), thumb.height()).toRect();
    case SC_ScrollBarSubPage:
        return QRectF(track.left(), track.top(), track.width(), thumb.top() - track.top()).toRect();
    case SC_ScrollBarAddPage:
        return QRectF(track.left(), thumb.bottom(), track.width(), track.bottom() - thumb.bottom())
            .toRect();
    default:
        return {};
    }
}

int ScrollBarStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                                const QWidget* widget) const {
    switch (metric) {
    case PM_ScrollBarExtent:
        return static_cast<int>(ScrollBarLook::kWidth);
    case PM_ScrollBarSliderMin:
        return static_cast<int>(ScrollTrackLook::kMinThumbLength);
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

} // namespace netlocus
