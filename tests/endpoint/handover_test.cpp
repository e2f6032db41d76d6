// The hand-over from receiving threads to the UI thread, with the test's thread as the UI thread
// and a plain loop woken by the waker.
#include "discovery/endpoint/handover.h"
#include "tests/support/uiloop.h"
#include "tests/support/waits.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace netlocus {
namespace {

using namespace std::chrono_literals;
using Pace = HandOver::Pace;
using Clock = HandOver::Clock;

using test::UiLoop;

// Posts as a receiving thread does, through a lane of its own; each call holds one datagram. Its
// largest post is the whole read-ahead, so that no lane's fill turns a trickle into a burst: each
// case says the pace itself. Owed wake-ups come from the UI side's own timer, as in the program.
// A poster outlives what it posted, as a receiving thread outlives its calls.
class Poster {
public:
    explicit Poster(HandOver& handOver)
        : m_handOver(handOver)
        , m_roomMade(*WakeSignal::make())
        , m_lane({readAheadDatagrams, readAheadBytes}, m_roomMade) {}

    void post(std::function<void()> call, Pace pace) {
        m_handOver.post(m_lane, std::move(call), {1, 0}, pace);
    }

private:
    HandOver& m_handOver;
    WakeSignal m_roomMade;
    HandOver::Lane m_lane;
};

TEST(HandOverTest, RunsEveryCallOnTheUiThreadInTheOrderPosted) {
    UiLoop loop;
    const auto ui = std::this_thread::get_id();
    std::vector<int> log; // written on the UI thread only
    std::atomic<bool> allOnUi = true;
    constexpr int calls = 200;
    Poster posting(loop.handOver());
    std::thread poster([&] {
        for (int i = 0; i < calls; ++i) {
            posting.post(
                [&, i] {
                    allOnUi = allOnUi && std::this_thread::get_id() == ui;
                    log.push_back(i);
                },
                i % 3 == 0 ? Pace::Burst : Pace::Trickle);
            if (i % 50 == 0)
                std::this_thread::sleep_for(1ms); // now and then the UI side catches up
        }
    });
    EXPECT_TRUE(loop.runUntil([&] { return log.size() == calls; }));
    poster.join();
    EXPECT_TRUE(allOnUi);
    for (int i = 0; i < calls; ++i)
        ASSERT_EQ(log[static_cast<std::size_t>(i)], i);
}

// Calls posted from several threads while the UI side is draining, finishing or asleep must all
// run, each thread's in its own order: a lost wake-up would leave calls behind and the test stuck.
TEST(HandOverTest, CallsFromSeveralThreadsAllRunInOrderWithNoLostWakeUp) {
    UiLoop loop;
    constexpr int threads = 4, callsEach = 3000;
    std::vector<int> next(threads, 0); // written on the UI thread only
    std::atomic<int> ran = 0, outOfOrder = 0;
    std::deque<Poster> postings;
    std::vector<std::thread> posters;
    for (int t = 0; t < threads; ++t)
        posters.emplace_back([&, t, &posting = postings.emplace_back(loop.handOver())] {
            for (int i = 0; i < callsEach; ++i) {
                // Bursts and trickles mixed: the UI side spins after some calls, not after others.
                posting.post(
                    [&, t, i] {
                        if (next[static_cast<std::size_t>(t)]++ != i)
                            ++outOfOrder;
                        ++ran;
                    },
                    (i / 10) % 2 == 0 ? Pace::Burst : Pace::Trickle);
                // Now and then pause long enough for the UI side to give up waiting and sleep.
                if ((i + t) % 97 == 0)
                    std::this_thread::sleep_for(200us);
            }
        });
    EXPECT_TRUE(loop.runUntil([&] { return ran == threads * callsEach; }));
    for (std::thread& poster : posters)
        poster.join();
    EXPECT_EQ(outOfOrder, 0);
    EXPECT_LT(loop.wakes(), ran) << "a burst should wake the UI loop far less than once per call";
}

// A lone call is taken at once; one that follows within the wake interval waits for the wake-up
// that the UI side owes it by runPending()'s answer, and runs when its timer brings that about.
TEST(HandOverTest, ATrickleWakesTheUiSideAtOnceAndThenAtMostOnceAWakeInterval) {
    UiLoop loop;
    Poster posting(loop.handOver());
    const auto before = Clock::now();
    posting.post([] {}, Pace::Trickle);
    EXPECT_EQ(loop.wakes(), 1) << "a lone call did not ask for the UI side at once";
    const auto due = loop.handOver().runPending();

    std::atomic<bool> ran = false;
    posting.post([&] { ran = true; }, Pace::Trickle);
    ASSERT_TRUE(due.has_value());
    EXPECT_GE(*due, before + HandOver::wakeInterval);
    EXPECT_LE(*due, Clock::now() + HandOver::wakeInterval);
    EXPECT_EQ(loop.wakes(), 1) << "the second call of a trickle asked for the UI side at once";
    // The UI side's timer for the owed wake-up. A sleep may end early by the clock (Windows sleeps
    // in whole ticks), so it waits until the time has come by the clock itself.
    while (Clock::now() < *due)
        std::this_thread::sleep_until(*due);
    loop.handOver().runPending();
    EXPECT_TRUE(ran) << "the owed wake-up did not run the call";
}

// However the threads are scheduled, a steady trickle never wakes the UI side more often than
// once a wake interval, and every call runs.
TEST(HandOverTest, ASteadyTrickleWakesTheUiSideAtMostOnceAWakeInterval) {
    UiLoop loop;
    constexpr int calls = 300;
    std::atomic<int> ran = 0;
    const auto start = Clock::now();
    Poster posting(loop.handOver());
    std::thread poster([&] {
        for (int i = 0; i < calls; ++i) {
            posting.post([&] { ++ran; }, Pace::Trickle);
            std::this_thread::sleep_for(250us);
        }
    });
    EXPECT_TRUE(loop.runUntil([&] { return ran == calls; }));
    poster.join();
    const auto elapsed = Clock::now() - start;
    EXPECT_LE(loop.wakes(), elapsed / HandOver::wakeInterval + 1);
}

// A poster that never pauses must not keep runPending() from returning to the event loop, and
// the calls it leaves behind must come with a wake-up of their own.
TEST(HandOverTest, RunPendingReturnsDuringAnEndlessBurstAndAsksToBeCalledAgain) {
    UiLoop loop;
    std::atomic<bool> stop = false;
    std::atomic<int> posted = 0, ran = 0;
    Poster posting(loop.handOver());
    std::thread poster([&] {
        while (!stop) {
            if (posted - ran > 64) { // a bounded queue, as a receiving thread keeps it
                std::this_thread::yield();
                continue;
            }
            ++posted;
            posting.post([&] { ++ran; }, Pace::Burst);
        }
    });
    // Each round is one return to the event loop, and each needs a fresh wake-up to continue.
    for (int round = 0; round < 5; ++round) {
        const int wakesBefore = loop.wakes();
        ASSERT_TRUE(loop.runUntil([&] { return loop.wakes() > wakesBefore; }));
    }
    stop = true;
    poster.join();
    EXPECT_TRUE(loop.runUntil([&] { return ran == posted; }));
}

// As the endpoint closes: the poster is told to stop and served until it has ended; everything it
// posted before it ended has run when serviceUntil() returns.
TEST(HandOverTest, ServiceUntilRunsEverythingPostedBeforeTheConditionHeld) {
    UiLoop loop;
    std::atomic<bool> stop = false, finished = false;
    std::atomic<int> posted = 0, ran = 0;
    Poster posting(loop.handOver());
    std::thread receiver([&] {
        while (!stop) {
            if (posted - ran < 1000) {
                ++posted;
                posting.post([&] { ++ran; }, Pace::Trickle);
            }
        }
        finished = true;
        loop.handOver().interruptService();
    });
    ASSERT_TRUE(test::waitUntil([&] { return posted >= 1000; }));
    stop = true;
    loop.handOver().serviceUntil([&] { return finished.load(); });
    EXPECT_EQ(ran, posted);
    receiver.join();
}

// On a thread of its own, so that a wait that never ends fails here instead of hanging the test;
// the thread owns what it uses and may outlive the test.
TEST(HandOverTest, ServiceUntilAndRunPendingReturnAtOnceWithNothingToDo) {
    const auto loop = std::make_shared<UiLoop>();
    const auto returned = std::make_shared<std::atomic<bool>>(false);
    std::thread([loop, returned] {
        loop->handOver().serviceUntil([] { return true; });
        loop->handOver().runPending();
        *returned = true;
    }).detach();
    EXPECT_TRUE(test::waitUntil([&] { return returned->load(); }))
        << "serviceUntil() on a done condition, or runPending() with nothing pending, waited";
}

// A handler that runs a nested event loop (a dialog) must not have another handler run inside it.
TEST(HandOverTest, ANestedRunPendingDoesNotRunAnotherCallInsideTheFirst) {
    UiLoop loop;
    std::atomic<bool> secondRan = false, secondRanInsideFirst = false;
    std::thread second;
    Poster first(loop.handOver()), other(loop.handOver());
    first.post(
        [&] {
            second = std::thread([&] { other.post([&] { secondRan = true; }, Pace::Burst); });
            second.join();
            const auto end = std::chrono::steady_clock::now() + 50ms;
            while (std::chrono::steady_clock::now() < end)
                loop.handOver().runPending(); // what the nested loop would do
            secondRanInsideFirst = secondRan.load();
        },
        Pace::Trickle);
    EXPECT_TRUE(loop.runUntil([&] { return secondRan.load(); }));
    EXPECT_FALSE(secondRanInsideFirst);
}

} // namespace
} // namespace netlocus
