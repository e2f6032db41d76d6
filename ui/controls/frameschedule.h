// When a paced control's frames are due: one a frame interval after another, at the times the
// UI thread's repeating timer keeps. That timer goes on from the time a timeout was due, not from
// the time a busy thread got round to it, so a frame made late leaves the times of the frames
// after it where they were; only a frame a whole interval late starts the times afresh from its
// own, as the timer then does too.
#pragma once

#include "ui/controls/runclock.h"

namespace netlocus {

class FrameSchedule {
public:
    explicit FrameSchedule(std::chrono::milliseconds interval)
        : m_interval(interval) {}

    // Whether a frame may be made at `now`: its time has come, or nearly.
    bool isDue(RunTime now) const;
    // Records a frame made at `now`, when one was due, and sets when the next is due. Returns
    // whether the times start afresh at `now`, so that the timer has to start again with them.
    [[nodiscard]] bool frameMade(RunTime now);
    // Starts the times afresh with a frame made at `now`, the first after a rest.
    void restart(RunTime now);

private:
    std::chrono::milliseconds m_interval;
    RunTime m_due{};
};

} // namespace netlocus
