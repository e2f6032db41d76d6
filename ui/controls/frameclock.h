// The window's one frame clock, and each control's place on it (FramePacer). Every control of a
// window asks the window's clock for its frames, so that on each of the clock's frames every
// control that asked repaints in the same pass and Qt paints them together. The clock's timer runs
// only while some control has a frame owed or runs under way: an idle window wakes nobody.
//
// A frame asked for at rest, a frame or more after the clock's last, is made at once, and so is
// that of every other control that asks while the event that asked first is still being handled:
// a click that changes two controls paints both at once. Otherwise a frame asked for within a
// frame of the last comes with the next frame, so that everything asked for in between is painted
// by that one. While a control's runs go on it gets a frame on every frame,
// then once more so that their last values are painted.
//
// Whether a frame is due is read from the runs' clock that the window hands the frame clock, so
// that a test which holds that clock still gets no frame until it moves the clock on; the timer
// only wakes the frame clock to look.
#pragma once

#include "ui/controls/frameschedule.h"
#include "ui/controls/runclock.h"

#include <QObject>
#include <QTimer>
#include <functional>
#include <vector>

namespace netlocus {

class FramePacer;

class FrameClock : public QObject {
    Q_OBJECT

public:
    // About sixty frames a second.
    static constexpr std::chrono::milliseconds kFrameInterval{16};

    // Frames timed by `runClock`, the clock the window's runs are timed by.
    explicit FrameClock(RunClock runClock = {}, QObject* parent = nullptr);
    // The controls' pacers still on the clock make no more frames.
    ~FrameClock() override;

    RunClock runClock() const { return m_runClock; }
    // Whether the clock's timer runs: a frame may be due.
    bool isTicking() const { return m_timer.isActive(); }

private:
    friend class FramePacer;

    void join(FramePacer& pacer);
    void leave(FramePacer& pacer);
    void frameRequested(FramePacer& pacer);
    void runsStarted();

    void tick();
    bool frameWanted() const;
    void makeFrame(RunTime now);

    RunClock m_runClock;
    QTimer m_timer; // runs while a frame may be due; stops on a due tick with nothing to make
    // Runs from a frame made at once until the event loop next looks at its timers: the event that
    // asked for it is still being handled.
    QTimer m_atOnceOpen;
    RunTime m_atOnce{}; // the time of the last frame made at once
    FrameSchedule m_schedule{kFrameInterval};
    std::vector<FramePacer*> m_pacers; // in the order they joined
};

// What a control holds of its window's frame clock: its frame function, which the clock calls at
// most once a frame, whether it asked for a frame and when its runs end. Until it is given a
// clock it makes no frames, and its runs are timed by the system's steady clock.
class FramePacer {
public:
    explicit FramePacer(std::function<void()> frame)
        : m_frame(std::move(frame)) {}
    ~FramePacer();
    FramePacer(const FramePacer&) = delete;
    FramePacer& operator=(const FramePacer&) = delete;

    // Takes its frames from `clock` from now on; the clock must outlive the pacer or tell it so.
    void setClock(FrameClock& clock);
    // The clock the control's runs are timed by: its frame clock's.
    RunClock runClock() const { return m_runClock; }

    // Asks for one frame.
    void requestFrame();
    // Asks for a frame on every frame until `end`, or later if an earlier call asked for that.
    void runUntil(RunTime end);

    // Whether the frame now being made, or the next one, falls within runs under way.
    bool inRuns() const { return m_lastFrame <= m_runsEnd; }
    // The time of the control's last frame; while its frame function runs, the one before it.
    RunTime lastFrame() const { return m_lastFrame; }

private:
    friend class FrameClock;

    bool wantsFrame() const { return m_requested || inRuns(); }
    void makeFrame(RunTime now);

    std::function<void()> m_frame;
    FrameClock* m_clock = nullptr;
    RunClock m_runClock;
    RunTime m_lastFrame{};
    RunTime m_runsEnd = RunTime::min();
    bool m_requested = false;
};

} // namespace netlocus
