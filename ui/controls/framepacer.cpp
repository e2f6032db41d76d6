#include "ui/controls/framepacer.h"

#include <algorithm>

namespace netlocus {

FramePacer::FramePacer(std::function<void()> frame, QObject* parent)
    : QObject(parent)
    , m_frame(std::move(frame)) {
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(kFrameInterval);
    connect(&m_timer, &QTimer::timeout, this, &FramePacer::tick);
}

// The timer stops only on a tick that finds a frame due, so while no frame is due it runs, and
// the frame asked for here comes with its tick.
void FramePacer::requestFrame() {
    m_requested = true;
    const RunTime now = m_clock.now();
    if (m_schedule.isDue(now))
        makeFrame(now);
}

void FramePacer::runUntil(RunTime end) {
    m_runsEnd = std::max(m_runsEnd, end);
    if (!m_timer.isActive())
        m_timer.start();
}

void FramePacer::tick() {
    const RunTime now = m_clock.now();
    if (!m_schedule.isDue(now))
        return;
    if (m_requested || inRuns())
        makeFrame(now);
    else
        m_timer.stop();
}

// The schedule moves on before the frame function runs, so that what that asks for waits for the
// next frame. The timer ticks at the schedule's times: from a rest, or when they start afresh, it
// starts again with them.
void FramePacer::makeFrame(RunTime now) {
    m_requested = false;
    if (!m_timer.isActive()) {
        m_schedule.restart(now);
        m_timer.start();
    } else if (m_schedule.frameMade(now)) {
        m_timer.start();
    }
    m_frame();
    // Runs ending at this frame have had their last value painted by it.
    m_lastFrame = now;
}

} // namespace netlocus
