#include "ui/controls/frameschedule.h"

namespace netlocus {

namespace {

// A timer may wake a little before a whole frame has passed by the runs' clock; that wake-up
// still counts as the frame's.
constexpr std::chrono::milliseconds kEarlyWake{1};

} // namespace

bool FrameSchedule::isDue(RunTime now) const {
    return now + kEarlyWake >= m_due;
}

bool FrameSchedule::frameMade(RunTime now) {
    m_due += m_interval;
    if (!isDue(now))
        return false;
    restart(now);
    return true;
}

void FrameSchedule::restart(RunTime now) {
    m_due = now + m_interval;
}

} // namespace netlocus
