/*
 * Paints the list's white frame with its grey outline, and the cyan selection bar, whose dotted
 * black outline appears only while the list has focus; both go through paintShape.
 */
#include "ui/theme/listboxlook.h"

#include "ui/theme/shapes.h"

namespace netlocus {

void ListBoxLook::paintFrame(QPainter& painter, const QRectF& bounds) const {
    paintShape(painter, bounds, Shape().filled(kFrameFill).outlined(kFrameOutline));
}

void ListBoxLook::paintSelectionBar(QPainter& painter, const QRectF& row, bool listFocused) const {
    paintShape(painter, row,
               Shape()
                   .filled(kSelectionFill)
                   .outlined(kSelectionFocusOutline,
                             listFocused ? OutlineStyle::Dotted : OutlineStyle::None));
}

} // namespace netlocus
