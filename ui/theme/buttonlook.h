// Button1Style1, the look both buttons wear: a flat blue bar whose lighter outline fades in with
// focus, a dark inner glow while pressed, a centred caption and a faint halo while focused.
#pragma once

#include "ui/theme/glow.h"
#include "ui/theme/look.h"
#include "ui/theme/runs.h"

#include <QFont>
#include <QMarginsF>
#include <QPainter>
#include <QRectF>
#include <QRgb>
#include <QString>

namespace netlocus {

struct ButtonLookState;

class ButtonLook : public Look {
public:
    // 1. Fill layer: square corners, no outline, always opaque.
    static constexpr QRgb kFill = 0xFF00ACEC;
    // 2. Focus layer: the same blue under a lighter outline, its opacity run by focus.
    static constexpr QRgb kFocusFill = kFill;
    static constexpr QRgb kFocusOutline = 0xFF01BAE9;
    static constexpr qreal kFocusCornerRadius = 2;
    static constexpr RunSpan<qreal> kFocusLayerRun{0.001, 1.0};
    // 3. Pressed glow, inside the edges; twice the focus glow's softness, so twice its reach.
    static constexpr Glow kPressedGlow{0xFF4F4848, 0.3, 16};
    // 4. Caption: inset 5 px left and right, 2 px top and bottom; centred on one line.
    static constexpr QMarginsF kCaptionInsets{5, 2, 5, 2};
    static constexpr QRgb kCaptionAtRest = 0xFFFFFFFF;
    static constexpr RunSpan<QRgb> kCaptionRun{0xFF828282, kCaptionAtRest};
    // 5. Focus glow around the whole button, within 8 px beyond its edges.
    static constexpr Glow kFocusGlow{0x2201BAE9, 1.0, 8};

    explicit ButtonLook(QString name)
        : Look(std::move(name)) {}

    // Layers 1 to 4, within `bounds`. The caption's family and size are the control's own; its
    // colour is the look's, and so is its style for a control that takes the style from the look.
    void paint(QPainter& painter, const QRectF& bounds, const ButtonLookState& state,
               const QString& caption, const QFont& font) const;

    // Layer 5, outside `bounds` only. Painted by whoever can draw beyond the button's own area.
    void paintFocusGlow(QPainter& painter, const QRectF& bounds) const;

    static QRectF captionRect(const QRectF& bounds) { return bounds - kCaptionInsets; }

    // The font style this look gives a caption that takes its style from the look: regular.
    static QFont withLookStyle(const QFont& font);
};

// What the look shows at one moment. The opacity and the caption colour come from the runs of
// ButtonAnimations; the glows switch at once. At rest: no focus layer, the caption at rest.
struct ButtonLookState {
    qreal focusLayerOpacity = ButtonLook::kFocusLayerRun.start;
    QRgb captionColour = ButtonLook::kCaptionAtRest;
    bool pressedGlow = false;
    bool focusGlow = false;
};

} // namespace netlocus
