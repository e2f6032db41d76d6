// The list's scroll bar. When entries move its range, the list repaints the bar together with its
// rows, so that the frame is one paint of the list; a paint asked for by the bar itself would be
// another one for the area beneath it.
#pragma once

#include <QScrollBar>

namespace netlocus {

class ListScrollBar final : public QScrollBar {
public:
    using QScrollBar::QScrollBar;

    // Sets the range and page step without asking for a paint; whether either changed.
    bool setRangeQuietly(int maximum, int pageStep);

protected:
    void sliderChange(SliderChange change) override;

private:
    bool m_quiet = false;
};

} // namespace netlocus
