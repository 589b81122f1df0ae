#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/DispatchQueue.h"
#include "platform/core/RunLoop.h"
#include "tests/support/LoopTest.h"

using platform::DispatchQueue;
using platform::RunLoop;
using platform::Timer;

namespace {

class RunLoopTest : public testing_support::LoopTest {};

TEST_F(RunLoopTest, TimersAndDelayedCallsFireInFireDateOrderWithTheClockAtTheirDate)
{
    std::vector<std::pair<std::string, double>> fired;
    const double start = loop().now();
    auto record = [&](const std::string& name) { fired.emplace_back(name, loop().now() - start); };

    auto c = loop().postDelayed(3, [&] { record("c"); });
    auto a = loop().postDelayed(1, [&] { record("a"); });
    auto b = Timer::scheduled(2, false, [&](Timer&) { record("b"); });
    auto a2 = loop().postDelayed(1, [&] { record("a2"); });  // same date: scheduling order

    advance(2.5);
    ASSERT_EQ(fired.size(), 3u);
    EXPECT_EQ(fired[0], std::make_pair(std::string("a"), 1.0));
    EXPECT_EQ(fired[1], std::make_pair(std::string("a2"), 1.0));
    EXPECT_EQ(fired[2], std::make_pair(std::string("b"), 2.0));
    EXPECT_DOUBLE_EQ(loop().now() - start, 2.5);
    EXPECT_FALSE(b->isValid());
    advance(1);
    ASSERT_EQ(fired.size(), 4u);
    EXPECT_EQ(fired[3].first, "c");
    EXPECT_EQ(loop().pendingTimerCount(), 0u);
}

TEST_F(RunLoopTest, CancelledCallsNeverRunAndRepeatingTimersFireEachInterval)
{
    int cancelled = 0;
    auto call = loop().postDelayed(1, [&] { ++cancelled; });
    call->invalidate();

    int ticks = 0;
    auto timer = Timer::scheduled(1, true, [&](Timer& t) {
        if (++ticks == 60) {
            t.invalidate();
        }
    });
    advance(59.5);
    EXPECT_EQ(ticks, 59);
    advance(10);
    EXPECT_EQ(ticks, 60);
    EXPECT_FALSE(timer->isValid());
    EXPECT_EQ(cancelled, 0);
}

TEST_F(RunLoopTest, MovingTheFireDateReschedulesTheTimer)
{
    int fired = 0;
    auto timer = Timer::scheduled(10, true, [&](Timer&) { ++fired; });
    timer->setFireDate(loop().now() + 1);
    advance(1);
    EXPECT_EQ(fired, 1);
    // A far future fire date pauses the timer (the banner pages do this).
    timer->setFireDate(loop().now() + 1e9);
    advance(100);
    EXPECT_EQ(fired, 1);
    timer->setFireDate(loop().now());
    settle();
    EXPECT_EQ(fired, 2);
    timer->invalidate();
}

TEST_F(RunLoopTest, GuardedPostsAreDroppedOnceTheOwnerIsGone)
{
    auto owner = std::make_shared<int>(1);
    int ran = 0;
    loop().post(std::weak_ptr<int>(owner), [&] { ++ran; });
    settle();
    loop().post(std::weak_ptr<int>(owner), [&] { ++ran; });
    owner.reset();
    settle();
    EXPECT_EQ(ran, 1);
}

TEST_F(RunLoopTest, WorkPostedDuringADrainRunsOnTheNextTurn)
{
    std::vector<int> order;
    loop().post([&] {
        order.push_back(1);
        loop().post([&] { order.push_back(3); });
    });
    loop().post([&] { order.push_back(2); });
    EXPECT_TRUE(loop().runOnce());
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_TRUE(loop().runOnce());
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(loop().runOnce());
}

TEST_F(RunLoopTest, WorkFromOtherQueuesReachesTheMainThreadInOrder)
{
    std::vector<int> order;
    std::atomic<int> offMain{0};
    auto serial = DispatchQueue::createSerial("cn.realtimeSearch.queue");
    for (int i = 0; i < 50; ++i) {
        serial->async([&, i] {
            if (!loop().isMainThread() && serial->isCurrent()) {
                ++offMain;
            }
            DispatchQueue::main().async([&, i] { order.push_back(i); });
        });
    }
    ASSERT_TRUE(waitFor([&] { return order.size() == 50; }));
    EXPECT_EQ(offMain.load(), 50);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(order[i], i);
    }

    std::atomic<int> sum{0};
    for (int i = 1; i <= 100; ++i) {
        DispatchQueue::global().async([&, i] { sum += i; });
    }
    DispatchQueue::global().waitUntilIdle();
    EXPECT_EQ(sum.load(), 5050);

    static platform::OnceFlag flag;
    int once = 0;
    for (int i = 0; i < 3; ++i) {
        platform::dispatchOnce(flag, [&] { ++once; });
    }
    EXPECT_EQ(once, 1);
}

// Loading ahead runs at once on a named thread of its own that gives way to
// the main thread: nicer than it, and as batch work.
TEST_F(RunLoopTest, WorkRunAheadGivesWayToTheMainThread)
{
    struct Seen {
        std::string name;
        int niceness = 0;
        int policy = -1;
        bool offMain = false;
    };
    std::promise<Seen> seen;
    const std::string longName = "a name over fifteen characters";
    platform::runAhead(longName, [&seen, this] {
        Seen s;
        char name[32] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        s.name = name;
        s.niceness = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
        s.policy = sched_getscheduler(0);
        s.offMain = !loop().isMainThread();
        seen.set_value(s);
    });
    platform::runAhead("nothing", nullptr);  // nothing to run: no thread
    const Seen s = seen.get_future().get();
    EXPECT_EQ(s.name, longName.substr(0, 15));
    EXPECT_EQ(s.niceness, std::min(getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())) + 3, 19));
    EXPECT_EQ(s.policy, SCHED_BATCH);
    EXPECT_TRUE(s.offMain);

    // Waiting for the work ahead returns once it has all ended; again, at once.
    std::atomic<int> ended{0};
    for (int i = 0; i < 3; ++i) {
        platform::runAhead("counting", [&ended] {
            volatile unsigned sum = 0;
            for (unsigned k = 0; k < 2000000; ++k) {
                sum = sum + k;
            }
            ++ended;
        });
    }
    platform::waitForWorkAhead();
    EXPECT_EQ(ended, 3);
    platform::waitForWorkAhead();
}

TEST_F(RunLoopTest, AsyncAfterOnTheMainQueueFollowsTheClock)
{
    bool ran = false;
    DispatchQueue::main().asyncAfter(1.0, [&] { ran = true; });
    advance(0.9);
    EXPECT_FALSE(ran);
    advance(0.1);
    EXPECT_TRUE(ran);
}

}  // namespace

namespace {

// Another thread may read the time while the main thread puts another clock
// in place (the runner's start loads dates ahead while it picks its clock):
// each reading is whole, from one clock or the other.
TEST_F(RunLoopTest, TheTimeIsReadWholeWhileTheClockIsReplaced)
{
    std::atomic<bool> done{false};
    std::atomic<int> readings{0};
    std::thread reader([&] {
        while (!done.load()) {
            const double now = loop().now();
            EXPECT_GT(now, 1e9);
            readings.fetch_add(1);
        }
    });
    for (int round = 0; round < 2000 || readings.load() < 100; ++round) {
        if (round % 2 == 0) {
            loop().useSystemClock();
        } else {
            loop().useManualClock(1700000000.0);
        }
    }
    done = true;
    reader.join();
    loop().useManualClock(1700000000.0);
}

TEST(RunLoopSystemClockTest, RunForFiresTimersAsTheyComeDueInRealTime)
{
    auto& loop = RunLoop::main();
    loop.bindToCurrentThread();
    loop.reset();
    loop.useSystemClock();
    int fired = 0;
    auto timer = Timer::scheduled(0.02, true, [&](Timer&) { ++fired; });
    loop.runFor(0.15);
    timer->invalidate();
    EXPECT_GE(fired, 3);
    loop.useManualClock();
    loop.reset();
}

}  // namespace

namespace {

// A watched descriptor wakes the waiting loop and its callback runs on the
// main thread; steady deadlines fire in real time whatever clock the timers
// use; a watch removed, or a deadline cancelled, is never heard of again.
TEST_F(RunLoopTest, WatchedDescriptorsAndSteadyDeadlinesWakeTheLoop)
{
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    std::vector<std::string> seen;
    loop().watch(ends[0], platform::RunLoop::IoRead, [&](int fd, uint32_t events) {
        char byte = 0;
        ASSERT_EQ(::read(fd, &byte, 1), 1);
        EXPECT_TRUE(events & platform::RunLoop::IoRead);
        EXPECT_TRUE(platform::isMainThread());
        seen.push_back(std::string("read ") + byte);
    });
    std::thread writer([&] { ASSERT_EQ(::write(ends[1], "a", 1), 1); });
    EXPECT_TRUE(waitFor([&] { return seen.size() == 1; }));
    writer.join();

    auto soon = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
    loop().addDeadline(soon, [&] { seen.push_back("deadline"); });
    const uint64_t cancelled = loop().addDeadline(soon, [&] { seen.push_back("cancelled"); });
    loop().cancelDeadline(cancelled);
    EXPECT_EQ(loop().deadlineCount(), 1u);
    loop().runFor(0.1);  // the manual clock does not move: only real time brings the deadline
    EXPECT_EQ(seen, (std::vector<std::string>{"read a", "deadline"}));

    loop().unwatch(ends[0]);
    ASSERT_EQ(::write(ends[1], "b", 1), 1);
    loop().runFor(0.05);
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(loop().watchCount(), 0u);
    ::close(ends[0]);
    ::close(ends[1]);
}

// Posts from another thread wake a loop that waits with nothing else to do;
// an idle wait does not wake by itself.
TEST_F(RunLoopTest, AnIdleLoopWakesOnlyForWork)
{
    const uint64_t before = loop().wakeCount();
    loop().runFor(0.2);
    EXPECT_LE(loop().wakeCount() - before, 2u);
    EXPECT_EQ(loop().postedCount(), 0u);
    bool ran = false;
    std::thread poster([&] { loop().post([&] { ran = true; }); });
    EXPECT_TRUE(waitFor([&] { return ran; }));
    poster.join();
}

}  // namespace
