/*
 * Paints a control's frames on a precise timer: one at once on each runUntil call, then one per
 * tick until the latest end.
 */
#include "frameticker.h"

#include <algorithm>

namespace netlocus {

FrameTicker::FrameTicker(std::function<void()> frame, QObject* parent)
    : QObject(parent)
    , m_frame(std::move(frame)) {
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(kFrameInterval);
    connect(&m_timer, &QTimer::timeout, this, &FrameTicker::tick);
}

void FrameTicker::runUntil(RunTime end) {
    m_end = m_timer.isActive() ? std::max(m_end, end) : end;
    if (!m_timer.isActive())
        m_timer.start();
    m_frame();
}

void FrameTicker::tick() {
    m_frame();
    // Checked after painting, so the tick that reaches the end still paints the final values.
    if (RunClock::now() >= m_end)
        m_timer.stop();
}

} // namespace netlocus
