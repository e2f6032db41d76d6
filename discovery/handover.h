// Carries calls from receiving threads to the UI thread. A receiving thread posts a call and goes
// on at once; the UI side is woken through an injected waker (a queued call into Qt's event loop
// in the program, a plain loop in tests) and then drains the pending calls with runPending().
// A call must not throw: whatever can fail inside it is caught and reported where it runs.
//
// Calls run one at a time, in the order they were posted. A call posted as part of a burst asks
// for the UI thread at once, and the UI side keeps taking calls that arrive within microseconds
// of the last one, for at most a few milliseconds per runPending(). A call of a trickle asks for
// it at once only when the UI side was last asked at least a wake interval ago; otherwise the
// wake-up is owed, and the poster asks for it with wakeIfDue() once its time has come. A steady
// stream so wakes the UI thread once a wake interval, each time for all that came meanwhile,
// while a lone call is taken at once and the window still gets its turn to paint.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

namespace netlocus {

class HandOver {
public:
    using Clock = std::chrono::steady_clock;

    // The longest a call of a trickle waits for its wake-up: a quarter of a 60 Hz frame.
    static constexpr auto wakeInterval = std::chrono::milliseconds(4);

    // `waker` is called from a receiving thread whenever calls become pending; it must only
    // arrange for runPending() to be called soon on the UI thread, never run it itself.
    explicit HandOver(std::function<void()> waker);
    ~HandOver();
    HandOver(const HandOver&) = delete;
    HandOver& operator=(const HandOver&) = delete;

    // Whether the poster expects to post its next call within microseconds of this one.
    enum class Pace { Trickle, Burst };

    // From a receiving thread: queues `call` to run on the UI thread and returns at once. When
    // the UI thread's wake-up is owed rather than asked for, returns the time from which the
    // poster must call wakeIfDue().
    std::optional<Clock::time_point> post(std::function<void()> call, Pace pace);

    // From a receiving thread: asks for the UI thread if a wake-up is owed and its time has come.
    void wakeIfDue();

    // On the UI thread: runs every call that is pending now, and those that follow within
    // microseconds, for at most a few milliseconds; asks the waker again if calls remain.
    void runPending();

    // On the UI thread: runs pending calls as they come until `done()` is true, and then those
    // that were posted before it was. Used while closing: whoever makes `done()` true from
    // another thread calls interruptService() afterwards.
    void serviceUntil(const std::function<bool()>& done);

    // From any thread: makes a serviceUntil() in progress check its condition again.
    void interruptService();

private:
    struct Pending {
        std::function<void()> call;
        Pace pace = Pace::Trickle;
    };

    bool takeNext(Pending& next);
    bool awaitNextCall() const;
    void askWaker() noexcept;

    std::function<void()> m_waker;
    mutable std::mutex m_mutex;
    std::condition_variable m_posted; // a call was posted, or interruptService()
    std::deque<Pending> m_queue;
    std::atomic<std::size_t> m_queued{0}; // m_queue.size(), readable without the lock
    bool m_wakeRequested = false;         // the waker was called and runPending() has not begun
    bool m_draining = false;              // runPending() is taking calls
    bool m_interrupted = false;
    Clock::time_point m_lastWake{};              // when the waker was last called
    std::optional<Clock::time_point> m_wakeOwed; // when a trickle's wake-up falls due
};

} // namespace netlocus
