// The focus state of Button1Style1 over time: gaining keyboard focus runs the focus layer's
// opacity and the caption colour forward and switches the halo on, losing it runs them backward
// and switches the halo off. The caption stays white until the first focus. The pressed glow has
// no run; the button passes its pressed state in when it paints.
#pragma once

#include "ui/theme/animatedvalue.h"
#include "ui/theme/buttonlook.h"

namespace netlocus {

class ButtonAnimations {
public:
    // Returns whether the state changed; a repeated call starts no run.
    bool setFocused(bool focused, RunTime now);
    bool isFocused() const { return m_focused; }

    ButtonLookState stateAt(RunTime now, bool pressed) const;
    // When the runs started last end; the epoch when none was ever started.
    RunTime runsEnd() const;

private:
    bool m_focused = false;
    AnimatedValue<qreal> m_focusLayerOpacity{ButtonLook::kFocusLayerRun.start};
    AnimatedValue<QRgb> m_captionColour{ButtonLook::kCaptionAtRest};
};

} // namespace netlocus
