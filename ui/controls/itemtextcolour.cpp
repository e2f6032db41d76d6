/*
 * Runs the selection colour forward when the entry is selected and backward when it is not, both
 * when the look is applied and on each selection change.
 */
#include "ui/controls/itemtextcolour.h"

namespace netlocus {

void ItemTextColour::lookApplied(RunTime now) {
    m_colour.run(ListBoxItemLook::kSelectionRun,
                 m_selected ? RunDirection::Forward : RunDirection::Backward, now);
}

bool ItemTextColour::setSelected(bool selected, RunTime now) {
    // Setting the same value again starts no run, so a run under way is not restarted.
    if (selected == m_selected)
        return false;
    m_selected = selected;
    m_colour.run(ListBoxItemLook::kSelectionRun,
                 selected ? RunDirection::Forward : RunDirection::Backward, now);
    return true;
}

} // namespace netlocus
