/*
 * Paints the button's layers in order: base fill, focus layer at its run opacity, pressed glow,
 * caption. The focus glow is painted separately because it lies outside the bounds.
 */
#include "ui/theme/buttonlook.h"

#include "ui/theme/fontstyle.h"
#include "ui/theme/painterstate.h"
#include "ui/theme/shapes.h"

namespace netlocus {

void ButtonLook::paint(QPainter& painter, const QRectF& bounds, const ButtonLookState& state,
                       const QString& caption, const QFont& font) const {
    paintShape(painter, bounds, Shape().filled(kFill));
    {
        // The scoped state restores the opacity, so only the focus layer is faded.
        PainterState layer(painter);
        painter.setOpacity(state.focusLayerOpacity);
        paintShape(painter, bounds,
                   Shape().filled(kFocusFill).outlined(kFocusOutline).rounded(kFocusCornerRadius));
    }
    if (state.pressedGlow)
        paintInnerGlow(painter, bounds, kPressedGlow);
    // Held to the end of paint, so the font, pen and hint do not leak to the caller.
    PainterState text(painter);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(QColor::fromRgba(state.captionColour));
    // The caption is never shortened; one that is too wide runs past its box.
    painter.drawText(captionRect(bounds), Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip,
                     caption);
}

void ButtonLook::paintFocusGlow(QPainter& painter, const QRectF& bounds) const {
    paintOuterGlow(painter, bounds, kFocusGlow);
}

QFont ButtonLook::withLookStyle(const QFont& font) {
    return withFontStyle(font, {});
}

} // namespace netlocus
