#include "framepacer.h"

#include <algorithm>

namespace netlocus {

namespace {

// A timer may wake a little before a whole frame has passed by the runs' clock; that wake-up
// still counts as the frame's.
constexpr std::chrono::milliseconds kEarlyWake{1};

} // namespace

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
    m_due = RunClock::now() + kFrameInterval;
    m_timer.start();
}

void FramePacer::tick() {
    const RunTime now = RunClock::now();
    if (now + kEarlyWake < m_due)
        return;
    m_requested = false;
    m_frame();
    // Runs ending at this frame have had their last value painted by it.
    m_lastFrame = now;
    m_due = now + kFrameInterval;
    if (!m_requested && !inRuns())
        m_timer.stop();
}

} // namespace netlocus
