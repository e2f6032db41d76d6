/*
 * Lets the list change the bar's range and page step without the bar reacting on its own, while
 * value changes still go through.
 */
#include "ui/controls/listscrollbar.h"

namespace netlocus {

bool ListScrollBar::setRangeQuietly(int maximum, int pageStep) {
    if (maximum == this->maximum() && pageStep == this->pageStep())
        return false;
    m_quiet = true;
    setPageStep(pageStep);
    setRange(0, maximum);
    m_quiet = false;
    return true;
}

void ListScrollBar::sliderChange(SliderChange change) {
    // While quiet, range and step changes skip QScrollBar's handling, but a value clamped by the
    // new range is still passed on.
    if (!m_quiet || change == SliderValueChange)
        QScrollBar::sliderChange(change);
}

} // namespace netlocus
