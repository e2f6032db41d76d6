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

class FrameTickerTest : public testing::Test {
protected:
    // Moves the clock on a frame at a time, each step served until its frame has come or the
    // ticker has stopped, until `condition` holds.
    bool framesUntil(const std::function<bool()>& condition) {
        while (!condition()) {
            if (!ticker.isTicking())
                return false;
            const int before = frames;
            fakeNow += FramePacer::kFrameInterval;
            if (!test::serveEventsUntil([&] { return frames > before || !ticker.isTicking(); }))
                return false;
        }
        return true;
    }

    int frames = 0;
    FramePacer ticker{[this] {
        ++frames;
    }};
    void SetUp() override {
        ticker.setRunClock(RunClock([] { return fakeNow; }));
    }

    // A button's runs: the first frame at once, then one a frame until `end`.
    void runUntil(RunTime end) {
        ticker.runUntil(end);
        ticker.requestFrame();
    }
};

TEST_F(FrameTickerTest, FramesUntilTheLatestEndThenOneMore) {
    const RunTime start = fakeNow;
    runUntil(start + 200ms);
    EXPECT_EQ(frames, 1) << "the first frame comes at once";
    runUntil(start + 100ms); // an earlier end does not cut the later one short
    ASSERT_TRUE(framesUntil([&] { return frames >= 4; }));
    EXPECT_TRUE(ticker.isTicking());

    fakeNow = start + 150ms;
    ASSERT_TRUE(framesUntil([&] { return frames >= 6; }));
    EXPECT_LT(fakeNow, start + 200ms);
    EXPECT_TRUE(ticker.isTicking()) << "still short of the end";

    fakeNow = start + 200ms;
    ASSERT_TRUE(framesUntil([&] { return !ticker.isTicking(); }));
    const int last = frames;
    fakeNow += 1s;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(frames, last) << "no frames once stopped";

    runUntil(fakeNow + 10ms);
    EXPECT_TRUE(ticker.isTicking()) << "a new run starts it again";
}

} // namespace
} // namespace netlocus
