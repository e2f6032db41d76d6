// The list's frames keep the display's rhythm while the UI thread is busy: its repeating timer
// serves each timeout late, when the work under way is done, and the frame schedule still finds
// the frame of every timeout due. Pure: the thread and its timers are a model on the schedule's
// own clock, each timer as Qt keeps a repeating one (each timeout an interval after the last was
// due, or after it was served when it was served a whole interval late).
#include "ui/controls/frameclock.h"
#include "ui/controls/frameschedule.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>

namespace netlocus {
namespace {

using namespace std::chrono_literals;
using std::chrono::nanoseconds;

const RunTime origin = RunTime{} + 1h;
constexpr nanoseconds kFrame = FrameClock::kFrameInterval;

struct RepeatingTimer {
    nanoseconds interval;
    RunTime due{};

    void start(RunTime at) { due = at + interval; }
    void served(RunTime at) {
        due += interval;
        if (due < at)
            due = at + interval;
    }
};

// Durations drawn from a fixed sequence, the same on every system: the C++ standard fixes the
// engine's output, not a distribution's.
class Spread {
public:
    explicit Spread(unsigned seed)
        : m_engine(seed) {}
    nanoseconds upTo(nanoseconds most) {
        return most * static_cast<nanoseconds::rep>(m_engine() - std::mt19937::min()) /
               static_cast<nanoseconds::rep>(std::mt19937::max() - std::mt19937::min());
    }

private:
    std::mt19937 m_engine;
};

struct Frames {
    int count = 0;
    nanoseconds longestGap{};
};

// One second of a pacer with runs under way, from a first frame made at rest, as FrameClock makes
// its frames: on each timeout that finds one due. Beside it the UI thread starts a piece of work
// every 5 ms, of 2 to 4 ms, and wakes from waiting up to half a millisecond late.
Frames framesUnderLoad(unsigned seed) {
    Spread spread(seed);
    FrameSchedule schedule(FrameClock::kFrameInterval);
    RepeatingTimer frameTimer{kFrame}, work{5ms};
    schedule.restart(origin);
    frameTimer.start(origin);
    work.due = origin + spread.upTo(5ms);
    Frames frames;
    RunTime now = origin, last = origin;
    for (;;) {
        RepeatingTimer& next = work.due <= frameTimer.due ? work : frameTimer;
        if (next.due > now)
            now = next.due + spread.upTo(500us);
        if (now > origin + 1s)
            return frames;
        next.served(now);
        if (&next == &work) {
            now += 2ms + spread.upTo(2ms);
            continue;
        }
        if (!schedule.isDue(now))
            continue;
        ++frames.count;
        frames.longestGap = std::max(frames.longestGap, now - last);
        last = now;
        if (schedule.frameMade(now))
            frameTimer.start(now);
    }
}

TEST(FrameScheduleTest, ThreeMillisecondsOfWorkEveryFiveKeepTheFrames) {
    const int displayFrames = static_cast<int>(1s / kFrame);
    for (unsigned seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        const Frames frames = framesUnderLoad(seed);
        EXPECT_GE(frames.count, 60);
        EXPECT_LE(frames.count, displayFrames) << "at most one a frame";
        EXPECT_LE(frames.longestGap, kFrame * 3 / 2);
    }
}

// A frame served more than a whole interval late starts the times afresh from itself: the next
// comes a frame after it, not at once to catch up.
TEST(FrameScheduleTest, AFrameAWholeIntervalLateStartsTheTimesAfresh) {
    FrameSchedule schedule(FrameClock::kFrameInterval);
    schedule.restart(origin);
    const RunTime late = origin + kFrame + 25ms;
    ASSERT_TRUE(schedule.isDue(late));
    EXPECT_TRUE(schedule.frameMade(late));
    EXPECT_FALSE(schedule.isDue(late + kFrame - 2ms));
    EXPECT_TRUE(schedule.isDue(late + kFrame));

    // Late by less than that, the next is due at its time on the schedule.
    const RunTime lateByTwo = late + kFrame + 2ms;
    ASSERT_TRUE(schedule.isDue(lateByTwo));
    EXPECT_FALSE(schedule.frameMade(lateByTwo));
    EXPECT_TRUE(schedule.isDue(late + 2 * kFrame));
}

} // namespace
} // namespace netlocus
