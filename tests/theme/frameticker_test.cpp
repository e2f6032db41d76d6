// The ticker asks for frames on the UI thread's timer until the runs' end, then stops.
#include "frameticker.h"
#include "qtwaits.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace netlocus {
namespace {

using namespace std::chrono_literals;

RunTime fakeNow = RunTime{} + 1h;

class FrameTickerTest : public testing::Test {
protected:
    void SetUp() override {
        RunClock::setSourceForTesting([] { return fakeNow; });
    }
    void TearDown() override { RunClock::setSourceForTesting(nullptr); }
};

TEST_F(FrameTickerTest, FramesUntilTheLatestEndThenOneMore) {
    int frames = 0;
    FrameTicker ticker([&] { ++frames; });

    ticker.runUntil(fakeNow + 200ms);
    EXPECT_EQ(frames, 1) << "the first frame comes at once";
    ticker.runUntil(fakeNow + 100ms); // an earlier end does not cut the later one short
    ASSERT_TRUE(test::serveEventsUntil([&] { return frames >= 4; }));
    EXPECT_TRUE(ticker.isTicking());

    fakeNow += 150ms;
    ASSERT_TRUE(test::serveEventsUntil([&] { return frames >= 6; }));
    EXPECT_TRUE(ticker.isTicking()) << "still short of the end";

    fakeNow += 50ms;
    ASSERT_TRUE(test::serveEventsUntil([&] { return !ticker.isTicking(); }));
    const int last = frames;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(frames, last) << "no frames once stopped";

    ticker.runUntil(fakeNow + 10ms);
    EXPECT_TRUE(ticker.isTicking()) << "a new run starts it again";
}

} // namespace
} // namespace netlocus
