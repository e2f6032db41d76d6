// The time-out that SocketApi::wait() takes, for a wait that must last until a point in time.
#pragma once

#include <algorithm>
#include <chrono>

namespace netlocus::tools {

// Milliseconds until `deadline`, rounded up so that the wait never ends early, 0 once it has
// passed, and at most 1000 s: a longer wait only wakes once more on its way.
inline int pollTimeoutUntil(std::chrono::steady_clock::time_point now,
                            std::chrono::steady_clock::time_point deadline) {
    if (now >= deadline)
        return 0;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
    return static_cast<int>(std::min<long long>(left, 1'000'000));
}

} // namespace netlocus::tools
