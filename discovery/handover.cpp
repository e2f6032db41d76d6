#include "handover.h"

#include <cassert>
#include <chrono>
#include <thread>

namespace netlocus {

namespace {

using Clock = std::chrono::steady_clock;

// In a burst, how long a receiving thread spins for its call to be run before it sleeps: a small
// batch takes a few microseconds, a sleep and wake-up across cores some 25.
constexpr auto callerSpin = std::chrono::microseconds(20);
// How long the UI thread waits, spinning, for the next call of a burst before it returns to the
// event loop: a receiving thread reads its next batch within a few microseconds.
constexpr auto uiSpin = std::chrono::microseconds(50);
// The longest time one runPending() may hold the UI thread, so that the window still paints.
constexpr auto drainBudget = std::chrono::milliseconds(5);

inline void cpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__) || defined(__arm__)
    asm volatile("yield");
#endif
}

// Spins until `ready()` holds or `limit` has passed; true when it holds.
template <typename Ready> bool spinUntil(Ready&& ready, Clock::duration limit) {
    const auto end = Clock::now() + limit;
    for (;;) {
        for (int i = 0; i < 16; ++i) {
            if (ready())
                return true;
            cpuRelax();
        }
        if (Clock::now() >= end)
            return ready();
        // Give the core away between checks: on a busy machine the thread we wait for may need it.
        std::this_thread::yield();
    }
}

} // namespace

// One posted call. It lives on the stack of the thread that posted it, which waits until `done`.
// The UI thread writes `done` and touches the record no more after that.
struct HandOver::Pending {
    const std::function<void()>* call = nullptr;
    Pace pace = Pace::Trickle;
    std::atomic<bool> done{false};
};

HandOver::HandOver(std::function<void()> waker)
    : m_waker(std::move(waker)) {}

HandOver::~HandOver() {
    assert(m_queue.empty() && "a receiving thread outlived its hand-over");
}

void HandOver::call(const std::function<void()>& call, Pace pace) {
    Pending pending;
    pending.call = &call;
    pending.pace = pace;
    bool wake = false;
    {
        const std::lock_guard lock(m_mutex);
        m_queue.push_back(&pending);
        m_queued.store(m_queue.size(), std::memory_order_release);
        if (!m_draining && !m_wakeRequested) {
            m_wakeRequested = true;
            wake = true;
        }
    }
    m_posted.notify_one();
    if (wake) {
        try {
            m_waker();
        } catch (...) {
            // The call stays queued; the UI thread's next runPending() or serviceUntil() takes it.
        }
    }
    const auto done = [&pending] {
        return pending.done.load(std::memory_order_acquire);
    };
    if (pace == Pace::Burst && spinUntil(done, callerSpin))
        return;
    std::unique_lock lock(m_mutex);
    m_finished.wait(lock, done);
}

HandOver::Pending* HandOver::takeNext() {
    const std::lock_guard lock(m_mutex);
    if (m_queue.empty())
        return nullptr;
    Pending* next = m_queue.front();
    m_queue.pop_front();
    m_queued.store(m_queue.size(), std::memory_order_release);
    return next;
}

void HandOver::run(Pending& pending) noexcept {
    (*pending.call)();
    {
        // Under the lock, so that a caller that has just gone to sleep cannot miss the change.
        const std::lock_guard lock(m_mutex);
        pending.done.store(true, std::memory_order_release);
    }
    m_finished.notify_all();
}

bool HandOver::awaitNextCall() const {
    return spinUntil([this] { return m_queued.load(std::memory_order_acquire) != 0; }, uiSpin);
}

void HandOver::runPending() {
    {
        const std::lock_guard lock(m_mutex);
        m_wakeRequested = false;
        // A handler that runs a nested event loop must not start a second drain inside the first.
        if (m_draining)
            return;
        m_draining = true;
    }
    const auto deadline = Clock::now() + drainBudget;
    bool wakeAgain = false;
    bool burst = false; // the last call came from a burst still under way
    for (;;) {
        if (Pending* next = takeNext()) {
            burst = next->pace == Pace::Burst;
            run(*next);
            if (Clock::now() < deadline)
                continue;
        } else if (burst && Clock::now() < deadline && awaitNextCall()) {
            continue;
        }
        // Out of calls or out of time. Callers that posted while we drained did not wake the UI
        // loop, so a call still queued now is taken here or gets a wake-up of its own.
        const std::lock_guard lock(m_mutex);
        if (!m_queue.empty() && Clock::now() < deadline)
            continue;
        m_draining = false;
        if (!m_queue.empty() && !m_wakeRequested) {
            m_wakeRequested = true;
            wakeAgain = true;
        }
        break;
    }
    if (wakeAgain)
        m_waker();
}

void HandOver::serviceUntil(const std::function<bool()>& done) {
    for (;;) {
        {
            const std::lock_guard lock(m_mutex);
            m_interrupted = false;
        }
        if (done())
            return;
        while (Pending* next = takeNext())
            run(*next);
        std::unique_lock lock(m_mutex);
        m_posted.wait(lock, [this] { return !m_queue.empty() || m_interrupted; });
    }
}

void HandOver::interruptService() {
    {
        const std::lock_guard lock(m_mutex);
        m_interrupted = true;
    }
    m_posted.notify_all();
}

} // namespace netlocus
