/*
 * Every reading of the returned clock, by any holder, is one second past the last.
 */
#include "tests/ui/jumpingclock.h"

namespace netlocus::test {

namespace {

RunTime jumpingNow() {
    static RunTime now{};
    now += std::chrono::seconds(1);
    return now;
}

} // namespace

RunClock jumpingClock() {
    return RunClock(jumpingNow);
}

} // namespace netlocus::test
