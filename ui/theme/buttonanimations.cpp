/*
 * Turns focus changes into runs. setFocused starts both runs in the same direction at the same
 * moment, stateAt samples them with the pressed state passed in, and runsEnd tells when repainting
 * can stop.
 */
#include "ui/theme/buttonanimations.h"

#include <algorithm>

namespace netlocus {

bool ButtonAnimations::setFocused(bool focused, RunTime now) {
    if (focused == m_focused)
        return false;
    m_focused = focused;
    const RunDirection direction = focused ? RunDirection::Forward : RunDirection::Backward;
    m_focusLayerOpacity.run(ButtonLook::kFocusLayerRun, direction, now);
    m_captionColour.run(ButtonLook::kCaptionRun, direction, now);
    return true;
}

ButtonLookState ButtonAnimations::stateAt(RunTime now, bool pressed) const {
    return {.focusLayerOpacity = m_focusLayerOpacity.valueAt(now),
            .captionColour = m_captionColour.valueAt(now),
            .pressedGlow = pressed,
            .focusGlow = m_focused};
}

RunTime ButtonAnimations::runsEnd() const {
    // A value that was never run counts as the epoch, so max picks the later real end.
    return std::max(m_focusLayerOpacity.runEnd().value_or(RunTime{}),
                    m_captionColour.runEnd().value_or(RunTime{}));
}

} // namespace netlocus
