// The longest a receiving thread waits in one go, and so the longest pause between its tries
// after failures: a stop request that the wake signal should miss still takes effect within it.
#pragma once

namespace netlocus {

inline constexpr int waitSliceMilliseconds = 1000;

} // namespace netlocus
