/*
 * Paints the whole bounds with the solid fill and no outline.
 */
#include "ui/theme/backgroundlook.h"

#include "ui/theme/shapes.h"

namespace netlocus {

void BackgroundLook::paint(QPainter& painter, const QRectF& bounds) const {
    paintShape(painter, bounds, Shape().filled(kFill));
}

} // namespace netlocus
