#include "framepacer.h"

#include <algorithm>

namespace netlocus {

FramePacer::FramePacer(std::function<void()> frame, QObject* parent)
    : QObject(parent)
    , m_frame(std::move(frame)) {
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(kFrameInterval);
    connect(&m_timer, &QTimer::timeout, this, &FramePacer::tick);
}

void FramePacer::requestFrame() {
    m_requested = true;
    start();
}

void FramePacer::runUntil(RunTime end) {
    m_runsEnd = std::max(m_runsEnd, end);
    start();
}

// Idle, the first frame is due a frame from now; ticking, the timer is already on the frames.
void FramePacer::start() {
    if (m_timer.isActive())
        return;
    m_schedule.restart(RunClock::now());
    m_timer.start();
}

// The timer ticks at the schedule's times: when they start afresh, it starts again with them.
void FramePacer::tick() {
    const RunTime now = RunClock::now();
    if (!m_schedule.isDue(now))
        return;
    m_requested = false;
    if (m_schedule.frameMade(now))
        m_timer.start();
    m_frame();
    // Runs ending at this frame have had their last value painted by it.
    m_lastFrame = now;
    if (!m_requested && !inRuns())
        m_timer.stop();
}

} // namespace netlocus
