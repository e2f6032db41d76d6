#include "ui/controls/frameclock.h"

#include <algorithm>

namespace netlocus {

FrameClock::FrameClock(RunClock runClock, QObject* parent)
    : QObject(parent)
    , m_runClock(runClock) {
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(kFrameInterval);
    connect(&m_timer, &QTimer::timeout, this, &FrameClock::tick);
    m_atOnceOpen.setSingleShot(true);
    m_atOnceOpen.setInterval(0);
}

// A window's controls are its children, which Qt destroys after the window's own members.
FrameClock::~FrameClock() {
    for (FramePacer* pacer : m_pacers)
        pacer->m_clock = nullptr;
}

void FrameClock::join(FramePacer& pacer) {
    m_pacers.push_back(&pacer);
}

void FrameClock::leave(FramePacer& pacer) {
    std::erase(m_pacers, &pacer);
}

// The timer stops only on a tick that finds a frame due, so while no frame is due it runs, and
// the frame asked for here comes with its tick, unless a frame made at once for the same event is
// still open to the controls that had no part in it.
void FrameClock::frameRequested(FramePacer& pacer) {
    const RunTime now = m_runClock.now();
    if (m_schedule.isDue(now)) {
        makeFrame(now);
        m_atOnce = now;
        m_atOnceOpen.start();
    } else if (m_atOnceOpen.isActive() && pacer.m_lastFrame < m_atOnce) {
        pacer.makeFrame(now);
    }
}

void FrameClock::runsStarted() {
    if (!m_timer.isActive())
        m_timer.start();
}

void FrameClock::tick() {
    const RunTime now = m_runClock.now();
    if (!m_schedule.isDue(now))
        return;
    if (frameWanted())
        makeFrame(now);
    else
        m_timer.stop();
}

bool FrameClock::frameWanted() const {
    return std::ranges::any_of(m_pacers,
                               [](const FramePacer* pacer) { return pacer->wantsFrame(); });
}

// The schedule moves on before the controls' frame functions run, so that what they ask for waits
// for the next frame. The timer ticks at the schedule's times: from a rest, or when they start
// afresh, it starts again with them. A frame function only asks for paints, so the pacers stay as
// they are while they are called.
void FrameClock::makeFrame(RunTime now) {
    if (!m_timer.isActive()) {
        m_schedule.restart(now);
        m_timer.start();
    } else if (m_schedule.frameMade(now)) {
        m_timer.start();
    }
    for (FramePacer* pacer : m_pacers)
        if (pacer->wantsFrame())
            pacer->makeFrame(now);
}

FramePacer::~FramePacer() {
    if (m_clock)
        m_clock->leave(*this);
}

void FramePacer::setClock(FrameClock& clock) {
    if (m_clock)
        m_clock->leave(*this);
    m_clock = &clock;
    m_runClock = clock.runClock();
    clock.join(*this);
}

void FramePacer::requestFrame() {
    m_requested = true;
    if (m_clock)
        m_clock->frameRequested(*this);
}

void FramePacer::runUntil(RunTime end) {
    m_runsEnd = std::max(m_runsEnd, end);
    if (m_clock)
        m_clock->runsStarted();
}

void FramePacer::makeFrame(RunTime now) {
    m_requested = false;
    m_frame();
    // Runs ending at this frame have had their last value painted by it.
    m_lastFrame = now;
}

} // namespace netlocus
