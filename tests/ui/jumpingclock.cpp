// For the widget tests, the looks' colour runs end at once: every reading of their clock is a
// second later than the one before, so what these tests check is never a run's passing value.
#include "ui/controls/runclock.h"

#include <gtest/gtest.h>

namespace {

netlocus::RunTime jumpingClock() {
    static netlocus::RunTime now{};
    now += std::chrono::seconds(1);
    return now;
}

class JumpingClock : public testing::Environment {
public:
    void SetUp() override { netlocus::RunClock::setSourceForTesting(jumpingClock); }
};

[[maybe_unused]] const testing::Environment* const jumpingClockEnvironment =
    testing::AddGlobalTestEnvironment(new JumpingClock);

} // namespace
