#include "discovery/endpoint/retrydelay.h"

#include "discovery/endpoint/waitslice.h"

namespace netlocus {

namespace {
constexpr int longestDelayMilliseconds = waitSliceMilliseconds;
}

int receiveRetryDelayMilliseconds(unsigned failuresInARow) {
    if (failuresInARow <= 1)
        return 0;
    // 1, 2, 4 ... 512, then the cap from the twelfth failure on; no shift can overflow here.
    const unsigned doublings = failuresInARow - 2;
    if (doublings >= 10)
        return longestDelayMilliseconds;
    const int delay = 1 << doublings;
    return delay < longestDelayMilliseconds ? delay : longestDelayMilliseconds;
}

} // namespace netlocus
