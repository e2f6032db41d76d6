// Where the controls read the time of a frame from: the system's steady clock, unless whoever
// makes a control hands it a clock of its own, such as a test that steps the runs by hand.
#pragma once

#include "ui/theme/runtime.h"

namespace netlocus {

class RunClock {
public:
    using Source = RunTime (*)();

    // The system's steady clock.
    RunClock() = default;
    explicit RunClock(Source source)
        : m_source(source) {}

    RunTime now() const { return m_source(); }

private:
    static RunTime steadyNow() { return std::chrono::steady_clock::now(); }

    Source m_source = steadyNow;
};

} // namespace netlocus
