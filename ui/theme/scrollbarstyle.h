// Gives a QScrollBar the theme's scroll bar: the geometry of its arrow buttons, track and thumb
// comes from scrollbarstyle, so where the user clicks and drags is where the parts are painted.
// Everything that is not a scroll bar is left to the base style.
#pragma once

#include "ui/theme/scrollbarlook.h"

#include <QProxyStyle>

namespace netlocus {

class ScrollBarStyle : public QProxyStyle {
    Q_OBJECT

public:
    explicit ScrollBarStyle(const ScrollBarLook& look)
        : m_look(look) {}

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                         SubControl subControl, const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;

    // What a scroll bar's settings stand for in pixels.
    static ScrollRange rangeOf(const QStyleOptionComplex* option);
    // Where the scroll bar `widget`, at `bar` in its own coordinates, is painted: on whole device
    // pixels, and on the frame's inner edge where it lies on the edge of its list's entry area.
    static QRectF paintedBar(const QPainter& painter, const QRect& bar, const QWidget* widget);
    // The bar's own look (without buttons and track) where the scroll bar `bar` is painted, for
    // the list that holds it to paint before its children: at a fractional device pixel ratio Qt
    // can leave the row of device pixels at the frame's inner edge outside the scroll bar.
    void paintBehind(QPainter& painter, const QWidget& bar) const;

private:
    const ScrollBarLook& m_look;
};

} // namespace netlocus
