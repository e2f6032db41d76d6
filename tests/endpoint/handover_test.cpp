// The hand-over from receiving threads to the UI thread, with the test's thread as the UI thread
// and a plain loop woken by the waker.
#include "handover.h"
#include "uiloop.h"
#include "waits.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace netlocus {
namespace {

using namespace std::chrono_literals;
using Pace = HandOver::Pace;

using test::UiLoop;

TEST(HandOverTest, RunsEachCallOnTheUiThreadInOrderBeforeTheCallerGoesOn) {
    UiLoop loop;
    const auto ui = std::this_thread::get_id();
    std::mutex logMutex;
    std::vector<int> log; // i: call i ran; -i-1: call i returned to its caller
    std::atomic<bool> allOnUi = true;
    std::atomic<int> ran = 0;
    constexpr int calls = 200;
    std::thread caller([&] {
        for (int i = 0; i < calls; ++i) {
            loop.handOver().call(
                [&, i] {
                    allOnUi = allOnUi && std::this_thread::get_id() == ui;
                    const std::lock_guard lock(logMutex);
                    log.push_back(i);
                    ++ran;
                },
                i % 2 == 0 ? Pace::Burst : Pace::Trickle);
            const std::lock_guard lock(logMutex);
            log.push_back(-i - 1);
        }
    });
    EXPECT_TRUE(loop.runUntil([&] { return ran == calls; }));
    caller.join();
    ASSERT_EQ(log.size(), 2 * std::size_t{calls});
    EXPECT_TRUE(allOnUi);
    for (std::size_t i = 0; i < calls; ++i) {
        ASSERT_EQ(log[2 * i], static_cast<int>(i));
        ASSERT_EQ(log[2 * i + 1], -static_cast<int>(i) - 1);
    }
}

// Calls posted from several threads while the UI side is draining, finishing or asleep must all
// run: a lost wake-up would leave a caller blocked and this test stuck.
TEST(HandOverTest, CallsFromSeveralThreadsAllRunWithNoLostWakeUp) {
    UiLoop loop;
    constexpr int threads = 4, callsEach = 3000;
    std::atomic<int> ran = 0;
    std::vector<std::thread> callers;
    for (int t = 0; t < threads; ++t)
        callers.emplace_back([&, t] {
            for (int i = 0; i < callsEach; ++i) {
                // Bursts and trickles mixed: the UI side spins after some calls, not after others.
                loop.handOver().call([&] { ++ran; },
                                     (i / 10) % 2 == 0 ? Pace::Burst : Pace::Trickle);
                // Now and then pause long enough for the UI side to give up waiting and sleep.
                if ((i + t) % 97 == 0)
                    std::this_thread::sleep_for(200us);
            }
        });
    EXPECT_TRUE(loop.runUntil([&] { return ran == threads * callsEach; }, 60s));
    for (std::thread& caller : callers)
        caller.join();
    EXPECT_LT(loop.wakes(), ran) << "a burst should wake the UI loop far less than once per call";
}

// A caller that never pauses must not keep runPending() from returning to the event loop, and
// the calls it leaves behind must come with a wake-up of their own.
TEST(HandOverTest, RunPendingReturnsDuringAnEndlessBurstAndAsksToBeCalledAgain) {
    UiLoop loop;
    std::atomic<bool> stop = false;
    std::atomic<int> ran = 0;
    std::thread caller([&] {
        while (!stop)
            loop.handOver().call([&] { ++ran; }, Pace::Burst);
    });
    // Each round is one return to the event loop, and each needs a fresh wake-up to continue.
    for (int round = 0; round < 5; ++round) {
        const int wakesBefore = loop.wakes();
        ASSERT_TRUE(loop.runUntil([&] { return loop.wakes() > wakesBefore; }));
    }
    stop = true;
    std::atomic<bool> joined = false;
    std::thread joiner([&] {
        caller.join(); // the caller may be blocked in its last call: serve it meanwhile
        joined = true;
        loop.handOver().interruptService();
    });
    loop.handOver().serviceUntil([&] { return joined.load(); });
    joiner.join();
    EXPECT_GT(ran, 0);
}

TEST(HandOverTest, ServiceUntilServesABlockedCallerSoThatItCanBeJoined) {
    UiLoop loop;
    std::atomic<bool> stop = false, finished = false;
    std::atomic<int> ran = 0;
    std::thread receiver([&] {
        while (!stop)
            loop.handOver().call([&] { ++ran; }, Pace::Burst);
        finished = true;
        loop.handOver().interruptService();
    });
    ASSERT_TRUE(loop.runUntil([&] { return ran > 10; }));
    // As the endpoint closes: tell the thread to stop, and serve it until it has ended. Without
    // the service the receiver, blocked in call(), and this thread would wait for each other.
    stop = true;
    loop.handOver().serviceUntil([&] { return finished.load(); });
    receiver.join();
    EXPECT_TRUE(finished);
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
    std::atomic<bool> secondRan = false, secondRanInsideFirst = false, done = false;
    std::thread second;
    std::thread first([&] {
        loop.handOver().call(
            [&] {
                second = std::thread([&] {
                    loop.handOver().call([&] { secondRan = true; }, Pace::Trickle);
                    done = true;
                });
                const auto end = std::chrono::steady_clock::now() + 50ms;
                while (std::chrono::steady_clock::now() < end)
                    loop.handOver().runPending(); // what the nested loop would do
                secondRanInsideFirst = secondRan.load();
            },
            Pace::Trickle);
    });
    EXPECT_TRUE(loop.runUntil([&] { return done.load(); }));
    first.join();
    second.join();
    EXPECT_FALSE(secondRanInsideFirst);
    EXPECT_TRUE(secondRan);
}

} // namespace
} // namespace netlocus
