// A device list built on its own, outside a window, paced as a window paces its controls: on a
// frame clock of its own, timed by the runs' clock the test hands it.
#pragma once

#include "ui/controls/frameclock.h"
#include "ui/controls/runclock.h"
#include "ui/controls/tlistbox.h"

namespace netlocus::test {

class StandaloneList : public TListBox {
public:
    explicit StandaloneList(RunClock runClock = {})
        : m_frames(runClock) {
        setFrameClock(m_frames);
    }

private:
    FrameClock m_frames;
};

} // namespace netlocus::test
