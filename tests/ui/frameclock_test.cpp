// The window's frame clock: the controls on it ask for frames, which come on the UI thread's
// timer until the runs' end, every control that asked getting its frame in the same pass; then the
// timer stops. Frames are due by the runs' clock, which this test moves on a frame at a time.
#include "tests/support/qtwaits.h"
#include "ui/controls/frameclock.h"

#include <QCoreApplication>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace netlocus {
namespace {

using namespace std::chrono_literals;

RunTime fakeNow = RunTime{} + 1h;

class FrameClockTest : public testing::Test {
protected:
    // Moves the clock on a frame at a time, each step served until a frame has come or the clock
    // has stopped, until `condition` holds.
    bool framesUntil(const std::function<bool()>& condition) {
        while (!condition()) {
            if (!clock.isTicking())
                return false;
            const std::size_t before = frames.size();
            fakeNow += FrameClock::kFrameInterval;
            if (!test::serveEventsUntil(
                    [&] { return frames.size() > before || !clock.isTicking(); }))
                return false;
        }
        return true;
    }

    // The frames made, in order: which control's, and at what time.
    struct Frame {
        char control;
        RunTime at;
    };
    std::vector<Frame> frames;
    int framesOf(char control) const {
        return static_cast<int>(std::ranges::count(frames, control, &Frame::control));
    }

    FrameClock clock{RunClock([] { return fakeNow; })};
    FramePacer button{[this] {
        frames.push_back({'b', fakeNow});
    }};
    FramePacer list{[this] {
        frames.push_back({'l', fakeNow});
    }};
    void SetUp() override {
        button.setClock(clock);
        list.setClock(clock);
    }

    // A button's runs: the first frame at once, then one a frame until `end`.
    void runUntil(RunTime end) {
        button.runUntil(end);
        button.requestFrame();
    }
};

TEST_F(FrameClockTest, FramesUntilTheLatestEndThenOneMore) {
    const RunTime start = fakeNow;
    runUntil(start + 200ms);
    EXPECT_EQ(framesOf('b'), 1) << "the first frame comes at once";
    runUntil(start + 100ms); // an earlier end does not cut the later one short
    ASSERT_TRUE(framesUntil([&] { return framesOf('b') >= 4; }));
    EXPECT_TRUE(clock.isTicking());

    fakeNow = start + 150ms;
    ASSERT_TRUE(framesUntil([&] { return framesOf('b') >= 6; }));
    EXPECT_LT(fakeNow, start + 200ms);
    EXPECT_TRUE(clock.isTicking()) << "still short of the end";

    fakeNow = start + 200ms;
    ASSERT_TRUE(framesUntil([&] { return !clock.isTicking(); }));
    const std::size_t last = frames.size();
    fakeNow += 1s;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(frames.size(), last) << "no frames once stopped";
    EXPECT_EQ(framesOf('l'), 0) << "a control that asked for nothing gets no frame";

    runUntil(fakeNow + 10ms);
    EXPECT_TRUE(clock.isTicking()) << "a new run starts it again";
}

// A control that asks while another's frame made at once is still being handled gets its frame at
// once too, as a click that changes two controls paints both. Once that is over, one control's
// runs keep the clock going; another's change within a frame of the last waits for the next, and
// is made in the same pass as the runs' frame.
TEST_F(FrameClockTest, ControlsThatAskGetTheirFramesTogether) {
    const RunTime start = fakeNow;
    runUntil(start + 200ms);
    list.requestFrame();
    EXPECT_EQ(framesOf('l'), 1) << "asked while the button's frame was being handled";
    button.requestFrame();
    EXPECT_EQ(framesOf('b'), 1) << "a control that had its frame waits for the next";

    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    list.requestFrame();
    EXPECT_EQ(framesOf('l'), 1) << "within the frame just made";

    ASSERT_TRUE(framesUntil([&] { return framesOf('l') == 2; }));
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames[2].control, 'b');
    EXPECT_EQ(frames[3].at, frames[2].at) << "the list's frame is the button's next";

    ASSERT_TRUE(framesUntil([&] { return framesOf('b') == 4; }));
    EXPECT_EQ(framesOf('l'), 2) << "the list asked for one frame at a time";

    // At rest, a change of either is painted at once.
    fakeNow = start + 1s;
    ASSERT_TRUE(framesUntil([&] { return !clock.isTicking(); }));
    const int listFrames = framesOf('l');
    fakeNow += 1s;
    list.requestFrame();
    EXPECT_EQ(framesOf('l'), listFrames + 1);
}

// The window's controls are its children, which Qt destroys after the window's clock.
TEST(FrameClockLifetime, APacerOutlivesItsClockAndMakesNoMoreFrames) {
    int frames = 0;
    FramePacer pacer{[&] {
        ++frames;
    }};
    {
        FrameClock clock;
        pacer.setClock(clock);
        pacer.requestFrame();
        EXPECT_EQ(frames, 1);
    }
    pacer.runUntil(RunTime::max());
    pacer.requestFrame();
    EXPECT_EQ(frames, 1);
}

} // namespace
} // namespace netlocus
