// The text colour a device entry shows. Two writers share it: the look's runs (fading in when the
// look is applied, to white on selection, back to grey on deselection) and the highlight's plain
// writes (dark blue, black). The colour shown is the one set last; a run under way sets its value
// on every frame, so it wins over a plain write made while it runs.
#pragma once

#include "ui/theme/animatedvalue.h"
#include "ui/theme/listboxitemlook.h"

namespace netlocus {

class ItemTextColour {
public:
    // The look has been applied to a new, unselected entry: fade in from white.
    void lookApplied(RunTime now);
    // Returns whether the selection changed; only a change starts a run.
    bool setSelected(bool selected, RunTime now);
    // A plain write of the shown colour.
    void set(QRgb colour, RunTime now) { m_colour.set(colour, now); }

    QRgb colourAt(RunTime now) const { return m_colour.valueAt(now); }
    RunTime runEnd() const { return m_colour.runEnd().value_or(RunTime{}); }

private:
    bool m_selected = false;
    AnimatedValue<QRgb> m_colour{ListBoxItemLook::kTextAtRest};
};

} // namespace netlocus
