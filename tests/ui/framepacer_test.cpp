// The pacer the buttons repaint by asks for frames on the UI thread's timer until the runs' end,
// then stops. Its frames are due by the runs' clock, which this test moves on a frame at a time.
#include "tests/support/qtwaits.h"
#include "ui/controls/framepacer.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace netlocus {
namespace {

using namespace std::chrono_literals;

RunTime fakeNow = RunTime{} + 1h;

class FramePacerTest : public testing::Test {
protected:
    // Moves the clock on a frame at a time, each step served until its frame has come or the
    // pacer has stopped, until `condition` holds.
    bool framesUntil(const std::function<bool()>& condition) {
        while (!condition()) {
            if (!pacer.isTicking())
                return false;
            const int before = frames;
            fakeNow += FramePacer::kFrameInterval;
            if (!test::serveEventsUntil([&] { return frames > before || !pacer.isTicking(); }))
                return false;
        }
        return true;
    }

    int frames = 0;
    FramePacer pacer{[this] {
        ++frames;
    }};
    void SetUp() override {
        pacer.setRunClock(RunClock([] { return fakeNow; }));
    }

    // A button's runs: the first frame at once, then one a frame until `end`.
    void runUntil(RunTime end) {
        pacer.runUntil(end);
        pacer.requestFrame();
    }
};

TEST_F(FramePacerTest, FramesUntilTheLatestEndThenOneMore) {
    const RunTime start = fakeNow;
    runUntil(start + 200ms);
    EXPECT_EQ(frames, 1) << "the first frame comes at once";
    runUntil(start + 100ms); // an earlier end does not cut the later one short
    ASSERT_TRUE(framesUntil([&] { return frames >= 4; }));
    EXPECT_TRUE(pacer.isTicking());

    fakeNow = start + 150ms;
    ASSERT_TRUE(framesUntil([&] { return frames >= 6; }));
    EXPECT_LT(fakeNow, start + 200ms);
    EXPECT_TRUE(pacer.isTicking()) << "still short of the end";

    fakeNow = start + 200ms;
    ASSERT_TRUE(framesUntil([&] { return !pacer.isTicking(); }));
    const int last = frames;
    fakeNow += 1s;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(frames, last) << "no frames once stopped";

    runUntil(fakeNow + 10ms);
    EXPECT_TRUE(pacer.isTicking()) << "a new run starts it again";
}

} // namespace
} // namespace netlocus
