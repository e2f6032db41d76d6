// Where the controls read the time of a frame from. Whoever makes a control may hand it a clock of
// its own, such as a test that steps the runs by hand; otherwise it reads the program's clock,
// the system's steady clock.
#pragma once

#include "ui/theme/runtime.h"

namespace netlocus {

class RunClock {
public:
    using Source = RunTime (*)();

    RunClock() = default;
    explicit RunClock(Source source)
        : m_source(source) {}

    RunTime now() const { return m_source ? m_source() : programNow(); }

    // Replaces the program's clock for the clocks that were handed none; nullptr restores it.
    // For the window tests, whose windows are made with the program's clock; on the UI thread.
    static void setSourceForTesting(Source source);

private:
    static RunTime programNow();

    Source m_source = nullptr; // the program's clock
};

} // namespace netlocus
