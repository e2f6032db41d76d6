// backgroundstyle, the window's own background: solid light grey, no outline. The controls cover
// the whole client area, so it shows only where they do not paint.
#pragma once

#include "ui/theme/look.h"

#include <QPainter>
#include <QRectF>
#include <QRgb>

namespace netlocus {

class BackgroundLook : public Look {
public:
    static constexpr QRgb kFill = 0xFFF0F0F0;

    explicit BackgroundLook(QString name)
        : Look(std::move(name)) {}

    void paint(QPainter& painter, const QRectF& bounds) const;
};

} // namespace netlocus
