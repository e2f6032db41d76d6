// Stands in for the UI thread's event loop in tests without Qt: the thread that calls runUntil()
// is the UI thread, and the hand-over's waker wakes it to run the pending calls.
#pragma once

#include "discovery/endpoint/handover.h"
#include "tests/support/waits.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>

namespace netlocus::test {

class UiLoop {
public:
    UiLoop();
    HandOver& handOver() { return m_handOver; }
    // How often the waker has asked for the loop so far.
    int wakes() const;

    // Serves hand-overs until `done()` holds; false if `ceiling` passes first. `done()` is checked
    // after every wake and at least every few milliseconds, so a condition that no hand-over
    // brings about (a queue draining, a process ending) is seen too.
    bool runUntil(const std::function<bool()>& done,
                  std::chrono::milliseconds ceiling = waitCeiling());

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_woken;
    int m_wakes = 0;
    int m_served = 0;
    std::optional<HandOver::Clock::time_point> m_runAgainAt; // as runPending() last said
    HandOver m_handOver;
};

} // namespace netlocus::test
