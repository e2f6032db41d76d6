// Carries calls from a receiving thread to the UI thread and blocks the caller until the UI thread
// has run them. The UI side is woken through an injected waker (a queued call into Qt's event loop
// in the program, a plain loop in tests) and then drains the pending calls with runPending().
// A call must not throw: whatever can fail inside it is caught and reported where it runs.
//
// Calls run one at a time, in the order they were posted. Only while a burst is under way, as the
// caller says, do both sides spin for a few microseconds before they sleep, and the UI side keeps
// taking calls that arrive within microseconds of the last one, for at most a few milliseconds
// per runPending(). A burst is then handed over without a thread wake-up per call, while a steady
// trickle costs no spinning and the window still gets its turn to paint.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace netlocus {

class HandOver {
public:
    // `waker` is called from a receiving thread whenever a call becomes pending; it must only
    // arrange for runPending() to be called soon on the UI thread, never run it itself.
    explicit HandOver(std::function<void()> waker);
    ~HandOver();
    HandOver(const HandOver&) = delete;
    HandOver& operator=(const HandOver&) = delete;

    // Whether the caller expects to post its next call within microseconds of this one.
    enum class Pace { Trickle, Burst };

    // From a receiving thread: runs `call` on the UI thread and waits until it has run.
    void call(const std::function<void()>& call, Pace pace);

    // On the UI thread: runs every call that is pending now, and those that follow within
    // microseconds, for at most a few milliseconds; asks the waker again if calls remain.
    void runPending();

    // On the UI thread: runs pending calls as they come until `done()` is true. Used while closing,
    // so that a receiving thread blocked in call() can finish and be joined. Whoever makes `done()`
    // true from another thread calls interruptService() afterwards.
    void serviceUntil(const std::function<bool()>& done);

    // From any thread: makes a serviceUntil() in progress check its condition again.
    void interruptService();

private:
    struct Pending;

    Pending* takeNext();
    void run(Pending& pending) noexcept;
    bool awaitNextCall() const;

    std::function<void()> m_waker;
    mutable std::mutex m_mutex;
    std::condition_variable m_posted;   // a call was posted, or interruptService()
    std::condition_variable m_finished; // a call has run
    std::deque<Pending*> m_queue;
    std::atomic<std::size_t> m_queued{0}; // m_queue.size(), readable without the lock
    bool m_wakeRequested = false;         // the waker was called and runPending() has not begun
    bool m_draining = false;              // runPending() is taking calls
    bool m_interrupted = false;
};

} // namespace netlocus
