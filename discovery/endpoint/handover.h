// Carries calls from receiving threads to the UI thread, and is where the two meet: the bound on
// what a receiving thread may read ahead of the UI thread and the pacing of the UI thread's
// wake-ups both live here. A receiving thread posts a call and goes on at once; the UI side is
// woken through an injected waker (a queued call into Qt's event loop in the program, a plain
// loop in tests) and then drains the pending calls with runPending(). A call must not throw:
// whatever can fail inside it is caught and reported where it runs.
//
// Calls run one at a time, in the order they were posted. A call posted as part of a burst asks
// for the UI thread at once, and the UI side keeps taking calls that arrive within microseconds
// of the last one, for at most a few milliseconds per runPending(). A call of a trickle asks for
// it at once only when the UI side was last asked at least a wake interval ago; otherwise the
// wake-up is owed: runPending() says when the UI side is to run it again, a wake interval after
// it was woken, and the UI side keeps that time with a timer of its own. A steady stream so wakes
// the UI thread once a wake interval, each time for all that came meanwhile and with no call
// between the threads at all, while a lone call is taken at once and the window still gets its
// turn to paint.
//
// Each poster posts through a Lane of its own, which bounds it: what it has posted and not yet
// seen run counts against the read-ahead (datagrams and their bytes), freed once each call has
// run. While a lane is full its poster waits for room; the UI side tells it once the lane is down
// to half.
#pragma once

#include "discovery/sockets/wakesignal.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

namespace netlocus {

// The most a receiving thread keeps posted and not yet run: datagrams (each failure counts as
// one) and their bytes. Every datagram also takes a record of some 70 bytes and its sender's
// text, at most some 100 bytes more, so a full lane holds at most some 5.3 MiB; far below the
// device list's own bound, and reached only when a flood outruns the UI thread.
inline constexpr std::size_t readAheadDatagrams = 8192;
inline constexpr std::size_t readAheadBytes = 4 * 1024 * 1024;

class HandOver {
public:
    using Clock = std::chrono::steady_clock;

    // The longest a call of a trickle waits for its wake-up: a quarter of a 60 Hz frame.
    static constexpr auto wakeInterval = std::chrono::milliseconds(4);

    // What one call holds of its lane's read-ahead.
    struct Load {
        std::size_t datagrams = 0;
        std::size_t bytes = 0;
    };

    // One poster's share of the read-ahead. `largestPost` is the most one call may hold; the
    // lane has room while one more of those fits. `roomMade` is raised from the UI thread when
    // the poster, which waits on it for room, may post again.
    class Lane {
    public:
        Lane(Load largestPost, const WakeSignal& roomMade);

    private:
        friend class HandOver;
        Load m_largestPost;
        const WakeSignal& m_roomMade;
        Load m_queued;                 // guarded by the hand-over's mutex
        bool m_waitingForRoom = false; // likewise
    };

    // `waker` is called from a receiving thread whenever calls become pending; it must only
    // arrange for runPending() to be called soon on the UI thread, never run it itself.
    explicit HandOver(std::function<void()> waker);
    ~HandOver();
    HandOver(const HandOver&) = delete;
    HandOver& operator=(const HandOver&) = delete;

    // Whether the poster expects to post its next call within microseconds of this one.
    enum class Pace { Trickle, Burst };

    // From a receiving thread: queues `call` to run on the UI thread and returns at once, with
    // `load` counted against `lane` until the call has run. A call that leaves a largest post's
    // worth or more waiting in the lane is a burst, whatever `pace` says.
    void post(Lane& lane, std::function<void()> call, Load load, Pace pace);

    // From the poster of `lane`: true when one more largest post fits. Otherwise the lane's
    // roomMade is raised once the UI side has run enough of it; an empty lane takes any post.
    bool claimRoom(Lane& lane);

    // On the UI thread: runs every call that is pending now, and those that follow within
    // microseconds, for at most a few milliseconds; asks the waker again if calls remain. When it
    // ran calls, returns the time at which it is to run again: calls of a trickle posted until
    // then are owed their wake-up, which comes from no one else.
    std::optional<Clock::time_point> runPending();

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
        Lane* lane = nullptr; // the poster's, never null once posted
        Load load;
    };

    bool takeNext(Pending& next);
    void run(Pending& next);
    void release(Lane& lane, Load load);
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
    Clock::time_point m_lastWake{}; // when the UI side was last woken with calls
};

} // namespace netlocus
