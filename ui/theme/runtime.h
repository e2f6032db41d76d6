// The time the looks' runs are timed by. Runs store when they started and compute their value
// from the time a frame is painted, so they need no timer of their own.
#pragma once

#include <chrono>

namespace netlocus {

using RunTime = std::chrono::steady_clock::time_point;

} // namespace netlocus
