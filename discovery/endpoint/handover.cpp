#include "discovery/endpoint/handover.h"

#include <cassert>
#include <thread>
#include <utility>

namespace netlocus {

namespace {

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
template <typename Ready> bool spinUntil(Ready&& ready, HandOver::Clock::duration limit) {
    const auto end = HandOver::Clock::now() + limit;
    for (;;) {
        for (int i = 0; i < 16; ++i) {
            if (ready())
                return true;
            cpuRelax();
        }
        if (HandOver::Clock::now() >= end)
            return ready();
        // Give the core away between checks: on a busy machine the thread we wait for may need it.
        std::this_thread::yield();
    }
}

} // namespace

HandOver::Lane::Lane(Load largestPost, const WakeSignal& roomMade)
    : m_largestPost(largestPost)
    , m_roomMade(roomMade) {}

HandOver::HandOver(std::function<void()> waker)
    : m_waker(std::move(waker)) {}

HandOver::~HandOver() {
    assert(m_queue.empty() && "a receiving thread outlived its hand-over");
}

void HandOver::post(Lane& lane, std::function<void()> call, Load load, Pace pace) {
    bool wake = false;
    {
        const std::lock_guard lock(m_mutex);
        if (lane.m_queued.datagrams + load.datagrams >= lane.m_largestPost.datagrams)
            pace = Pace::Burst;
        m_queue.push_back({std::move(call), pace, &lane, load});
        lane.m_queued.datagrams += load.datagrams;
        lane.m_queued.bytes += load.bytes;
        m_queued.store(m_queue.size(), std::memory_order_release);
        // A trickle's call within a wake interval of the last wake-up waits for the one that the
        // UI side's timer owes it (runPending()'s answer).
        if (!m_draining && !m_wakeRequested) {
            const auto now = Clock::now();
            if (pace == Pace::Burst || now - m_lastWake >= wakeInterval) {
                m_wakeRequested = true;
                m_lastWake = now;
                wake = true;
            }
        }
    }
    m_posted.notify_one();
    if (wake)
        askWaker();
}

bool HandOver::claimRoom(Lane& lane) {
    const std::lock_guard lock(m_mutex);
    const Load& queued = lane.m_queued;
    const Load& largest = lane.m_largestPost;
    if (queued.datagrams == 0 || (queued.datagrams + largest.datagrams <= readAheadDatagrams &&
                                  queued.bytes + largest.bytes <= readAheadBytes))
        return true;
    lane.m_waitingForRoom = true;
    return false;
}

// On the UI thread, once a call has run. A poster waiting for room is told once its lane is down
// to half the bound, so that it then posts many calls before it may have to wait again.
void HandOver::release(Lane& lane, Load load) {
    bool roomMade = false;
    {
        const std::lock_guard lock(m_mutex);
        lane.m_queued.datagrams -= load.datagrams;
        lane.m_queued.bytes -= load.bytes;
        if (lane.m_waitingForRoom && lane.m_queued.datagrams <= readAheadDatagrams / 2 &&
            lane.m_queued.bytes <= readAheadBytes / 2) {
            lane.m_waitingForRoom = false;
            roomMade = true;
        }
    }
    if (roomMade)
        lane.m_roomMade.raise();
}

void HandOver::run(Pending& next) {
    next.call();
    release(*next.lane, next.load);
}

void HandOver::askWaker() noexcept {
    try {
        m_waker();
    } catch (...) {
        // The calls stay queued; the UI thread's next runPending() or serviceUntil() takes them.
    }
}

bool HandOver::takeNext(Pending& next) {
    const std::lock_guard lock(m_mutex);
    if (m_queue.empty())
        return false;
    next = std::move(m_queue.front());
    m_queue.pop_front();
    m_queued.store(m_queue.size(), std::memory_order_release);
    return true;
}

bool HandOver::awaitNextCall() const {
    return spinUntil([this] { return m_queued.load(std::memory_order_acquire) != 0; }, uiSpin);
}

std::optional<HandOver::Clock::time_point> HandOver::runPending() {
    Clock::time_point woken;
    {
        const std::lock_guard lock(m_mutex);
        m_wakeRequested = false;
        // A handler that runs a nested event loop must not start a second drain inside the first.
        if (m_draining || m_queue.empty())
            return std::nullopt;
        m_draining = true;
        woken = Clock::now();
        m_lastWake = woken;
    }
    const auto deadline = woken + drainBudget;
    bool wakeAgain = false;
    bool burst = false; // the last call came from a burst still under way
    for (;;) {
        if (Pending next; takeNext(next)) {
            burst = next.pace == Pace::Burst;
            run(next);
            if (Clock::now() < deadline)
                continue;
        } else if (burst && Clock::now() < deadline && awaitNextCall()) {
            continue;
        }
        // Out of calls or out of time. Posters that posted while we drained did not wake the UI
        // loop, so a call still queued now is taken here or gets a wake-up of its own.
        const std::lock_guard lock(m_mutex);
        const auto now = Clock::now();
        if (!m_queue.empty() && now < deadline)
            continue;
        m_draining = false;
        if (!m_queue.empty() && !m_wakeRequested) {
            m_wakeRequested = true;
            m_lastWake = now;
            wakeAgain = true;
        }
        break;
    }
    if (wakeAgain) {
        askWaker();
        return std::nullopt;
    }
    return woken + wakeInterval;
}

void HandOver::serviceUntil(const std::function<bool()>& done) {
    for (;;) {
        {
            const std::lock_guard lock(m_mutex);
            m_interrupted = false;
        }
        const bool finished = done();
        // Only the calls queued by now: another thread may keep the queue from ever running dry.
        for (std::size_t count = m_queued.load(std::memory_order_acquire); count > 0; --count) {
            Pending next;
            if (!takeNext(next))
                break;
            run(next);
        }
        if (finished)
            return;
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
