// Paces a control's repaints to the display's frames, the list's and the buttons' alike: however
// often it is asked, it calls its
// frame function at most once a frame, and keeps doing so on the UI thread's timer while runs are
// under way, then once more so that their last values are painted. A frame asked for at rest, a
// frame or more after the last, is made at once; one asked for within a frame of the last comes
// with the next frame, so that everything asked for in between is painted by that one.
//
// Whether a frame is due is read from the runs' clock, which the control hands it, so that a test
// which holds that clock still gets no frame until it moves the clock on; the timer only wakes the
// pacer to look.
#pragma once

#include "ui/controls/frameschedule.h"
#include "ui/controls/runclock.h"

#include <QObject>
#include <QTimer>
#include <functional>

namespace netlocus {

class FramePacer : public QObject {
    Q_OBJECT

public:
    // About sixty frames a second.
    static constexpr std::chrono::milliseconds kFrameInterval{16};

    explicit FramePacer(std::function<void()> frame, QObject* parent = nullptr);

    void setRunClock(RunClock clock) { m_clock = clock; }

    // Asks for one frame.
    void requestFrame();
    // Asks for a frame on every frame until `end`, or later if an earlier call asked for that.
    void runUntil(RunTime end);
    // Whether the pacer's timer runs: a frame may be due.
    bool isTicking() const { return m_timer.isActive(); }

    // Whether the frame now being made, or the next one, falls within runs under way.
    bool inRuns() const { return m_lastFrame <= m_runsEnd; }
    // The time of the last frame made; while the frame function runs, the one before it.
    RunTime lastFrame() const { return m_lastFrame; }

private:
    void tick();
    void makeFrame(RunTime now);

    std::function<void()> m_frame;
    RunClock m_clock;
    QTimer m_timer; // runs while a frame may be due; stops on a due tick with nothing to make
    FrameSchedule m_schedule{kFrameInterval};
    RunTime m_lastFrame{}; // the time of the last frame made
    RunTime m_runsEnd = RunTime::min();
    bool m_requested = false;
};

} // namespace netlocus
