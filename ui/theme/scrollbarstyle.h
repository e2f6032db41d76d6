// Gives a QScrollBar the theme's scroll bar: the geometry of its arrow buttons, track and thumb
// comes from scrollbarstyle, so where the user clicks and drags is where the parts are painted.
// Everything that is not a scroll bar is left to the base style.
#pragma once

#include "scrollbarlook.h"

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
    // Where the bar `widget`, at `bar` in its own coordinates, is painted: inside the entry area
    // of the list that holds it, on whole device pixels.
    static QRectF paintedBar(const QPainter& painter, const QRect& bar, const QWidget* widget);
    // Paints the bar `bar` wears where it lies in the list that holds it, for the list to paint
    // before its children: at a fractional device pixel ratio the bar's edge can lie on a pixel
    // row that Qt leaves to the list.
    void paintBehind(QPainter& painter, const QWidget& bar) const;

private:
    const ScrollBarLook& m_look;
};

} // namespace netlocus
