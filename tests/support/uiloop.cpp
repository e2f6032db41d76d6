/*
 * Runs the hand-over's pending calls on the calling thread when its waker has fired or when the
 * time runPending() last returned has come. The waker may run on any thread: it bumps a counter
 * under the mutex and signals the condition variable. runUntil() compares that counter with the
 * count it has already served.
 */
#include "tests/support/uiloop.h"

#include <algorithm>

namespace netlocus::test {

using namespace std::chrono_literals;

UiLoop::UiLoop()
    : m_handOver([this] {
        const std::lock_guard lock(m_mutex);
        ++m_wakes;
        m_woken.notify_one();
    }) {}

int UiLoop::wakes() const {
    const std::lock_guard lock(m_mutex);
    return m_wakes;
}

bool UiLoop::runUntil(const std::function<bool()>& done, std::chrono::milliseconds ceiling) {
    const auto end = std::chrono::steady_clock::now() + ceiling;
    while (!done()) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= end)
            return done();
        // The hand-over's own timer, as the window keeps it: owed wake-ups come from no one else.
        const bool due = m_runAgainAt && now >= *m_runAgainAt;
        if (!due) {
            // Waking at least every 10 ms lets done() be checked again even when no wake-up
            // arrives.
            auto until = std::min(end, now + 10ms);
            if (m_runAgainAt)
                until = std::min(until, *m_runAgainAt);
            std::unique_lock lock(m_mutex);
            if (!m_woken.wait_until(lock, until, [this] { return m_wakes != m_served; }))
                continue;
            // Catching up to m_wakes lets a single runPending() serve every wake that has come
            // since the last one.
            m_served = m_wakes;
        }
        m_runAgainAt = m_handOver.runPending();
    }
    return true;
}

} // namespace netlocus::test
