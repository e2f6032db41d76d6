// The clock the looks' runs are timed by. Runs store when they started and compute their value
// from the time a frame is painted, so a test can replace the clock and step a run by hand.
#pragma once

#include <chrono>

namespace netlocus {

using RunTime = std::chrono::steady_clock::time_point;

class RunClock {
public:
    using Source = RunTime (*)();

    static RunTime now();

    // Replaces the system's steady clock; nullptr restores it. For tests only, on the UI thread.
    static void setSourceForTesting(Source source);
};

} // namespace netlocus
