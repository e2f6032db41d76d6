// The pause between a receiving thread's tries while receiving keeps failing.
#include "discovery/endpoint/retrydelay.h"

#include <gtest/gtest.h>
#include <vector>

namespace netlocus {
namespace {

TEST(RetryDelay, FirstFailureAtOnceThenDoublingFromOneMillisecondUpToTheWaitSlice) {
    std::vector<int> schedule;
    for (unsigned failures = 0; failures <= 14; ++failures)
        schedule.push_back(receiveRetryDelayMilliseconds(failures));
    EXPECT_EQ(schedule,
              (std::vector<int>{0, 0, 1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1000, 1000, 1000}));
    EXPECT_EQ(receiveRetryDelayMilliseconds(33), 1000);
    EXPECT_EQ(receiveRetryDelayMilliseconds(4'000'000'000u), 1000) << "no overflow";
}

} // namespace
} // namespace netlocus
