#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <tuple>
#include <unordered_map>

#include "platform/core/Clock.h"

namespace platform {

class RunLoop;

// A timer on the main run loop. The run loop keeps a scheduled timer alive
// until it is invalidated (or, for a one-shot timer, until it has fired), so
// the closure should capture its owner weakly.
class Timer : public std::enable_shared_from_this<Timer> {
public:
    using Callback = std::function<void(Timer&)>;

    // Schedules a timer on the main run loop, first firing `interval` seconds from now.
    static std::shared_ptr<Timer> scheduled(TimeInterval interval, bool repeats, Callback callback);

    void invalidate();
    bool isValid() const;
    TimeInterval fireDate() const;
    // Moves the next firing; a date in the past fires on the next turn.
    void setFireDate(TimeInterval date);
    // Runs the callback now; a one-shot timer is invalidated by it, a
    // repeating one keeps its schedule.
    void fire();

    TimeInterval timeInterval() const { return interval_; }
    bool repeats() const { return repeats_; }

private:
    friend class RunLoop;
    Timer(RunLoop& loop, TimeInterval interval, bool repeats, Callback callback);

    RunLoop& loop_;
    TimeInterval interval_;
    bool repeats_;
    Callback callback_;
    // Guarded by the run loop's mutex.
    bool valid_ = true;
    TimeInterval fireDate_ = 0;
    uint64_t sequence_ = 0;
};

using TimerPtr = std::shared_ptr<Timer>;

// The main run loop: posted closures, timers, delayed calls and watched file
// descriptors, driven on the main thread. Other threads reach the main thread
// only by posting here. Closures are drained outside the lock, so work posted
// while a batch runs runs on the next turn. There are no nested run loops.
//
// The loop waits in epoll: an eventfd written by post() wakes it, the earliest
// timer (on the system clock) and the earliest steady deadline bound the wait,
// and watched descriptors wake it when they are ready.
class RunLoop {
public:
    // What a watched descriptor is waited for, and what it was found ready for.
    enum IoEvents : uint32_t { IoRead = 1, IoWrite = 2, IoError = 4 };
    using IoCallback = std::function<void(int fd, uint32_t events)>;
    using SteadyTime = std::chrono::steady_clock::time_point;

    static RunLoop& main();

    // The thread that drives the loop; the first caller of main() unless bound again.
    void bindToCurrentThread();
    bool isMainThread() const;

    // Clock: the system clock unless a manual clock is installed (tests).
    TimeInterval now() const;
    Clock& clock() const;
    ManualClock& useManualClock(TimeInterval start = 1700000000.0);
    void useSystemClock();
    bool hasManualClock() const;

    // Thread-safe posting.
    void post(std::function<void()> work);
    template <class T>
    void post(std::weak_ptr<T> guard, std::function<void()> work)
    {
        post([guard = std::move(guard), work = std::move(work)] {
            if (auto alive = guard.lock()) {
                work();
            }
        });
    }
    // A one-shot call after `delay` seconds; invalidate the returned timer to cancel it.
    TimerPtr postDelayed(TimeInterval delay, std::function<void()> work);

    // Runs the closures posted so far and the timers due now. Returns whether anything ran.
    bool runOnce();
    // Runs turns until nothing is posted and no timer is due (never waits).
    void runUntilIdle();
    // Runs turns, waiting in real time for posted work (from worker threads)
    // and watched descriptors, until `done` holds or `timeout` real seconds
    // pass; `done` is also looked at every few milliseconds while waiting.
    // Timers fire only when due on the loop's clock. Returns whether `done` held.
    bool runUntil(const std::function<bool()>& done, double timeout = 10.0);
    // Runs the loop for `seconds` of real time (posted work and, on the system
    // clock, timers as they come due).
    void runFor(double seconds);
    // Manual clock: moves time forward by `seconds`, running every timer due
    // on the way in order of its fire date, with the clock set to that date.
    void advance(TimeInterval seconds);
    // Blocks running the loop until stop() (the application's loop).
    void run();
    void stop();

    // Drops all posted work and timers (between tests).
    void reset();

    size_t pendingTimerCount() const;
    // The fire date of the earliest valid timer, or a negative value when none.
    TimeInterval nextFireDate() const;
    // Closures posted and not yet run.
    size_t postedCount() const;

    // Watched descriptors (main thread only). `events` is a mask of IoRead and
    // IoWrite; the callback runs on the loop with the events found (IoError
    // for a hang-up or error). Watching a descriptor again replaces its watch.
    // The watches and deadlines outlive reset(): their owners remove them.
    void watch(int fd, uint32_t events, IoCallback callback);
    void unwatch(int fd);
    size_t watchCount() const { return watches_.size(); }
    // A call at a point of real (steady) time, whatever clock the timers use:
    // transfer time-outs run on it. Main thread only; returns an id for cancelDeadline.
    uint64_t addDeadline(SteadyTime at, std::function<void()> work);
    void cancelDeadline(uint64_t id);
    size_t deadlineCount() const { return deadlines_.size(); }

    // Wake-ups of the loop's wait so far (a descriptor, a post, a time-out).
    uint64_t wakeCount() const { return wakes_.load(); }

private:
    friend class Timer;
    RunLoop();

    void schedule(const TimerPtr& timer, TimeInterval fireDate);
    void unschedule(Timer& timer);
    // One turn: posted work, deadlines, ready descriptors when `pollIo`, due timers.
    bool turn(bool pollIo);
    // Turns until one runs nothing.
    void runTurns(bool pollIo);
    bool drainPosted();
    bool fireDeadlines();
    bool dispatchIo(int timeoutMs);
    // Waits until something is posted, a descriptor is ready or `until` passes.
    void wait(SteadyTime until);
    // The earliest steady deadline or system-clock timer; max() when none.
    SteadyTime nextWake() const;
    bool runUntilDeadline(const std::function<bool()>* done, SteadyTime deadline);
    bool fireDueTimers(TimeInterval upTo);
    TimerPtr takeEarliestDue(TimeInterval upTo, uint64_t sequenceLimit);

    using TimerKey = std::tuple<TimeInterval, uint64_t, Timer*>;

    mutable std::mutex mutex_;
    int epoll_ = -1;
    int eventFd_ = -1;
    bool wakeSignalled_ = false;  // the eventfd holds a count (guarded by mutex_)
    std::atomic<uint64_t> wakes_{0};
    struct Watch {
        uint32_t events = 0;
        std::shared_ptr<IoCallback> callback;
    };
    std::unordered_map<int, Watch> watches_;  // main thread only
    std::map<std::pair<SteadyTime, uint64_t>, std::function<void()>> deadlines_;  // main thread only
    std::unordered_map<uint64_t, SteadyTime> deadlineDates_;
    uint64_t nextDeadline_ = 1;
    std::deque<std::function<void()>> posted_;
    std::set<TimerKey> timerOrder_;
    std::unordered_map<Timer*, TimerPtr> timers_;
    uint64_t nextSequence_ = 1;
    bool stopRequested_ = false;
    std::thread::id mainThread_;

    std::shared_ptr<Clock> clock_;
    ManualClock* manual_ = nullptr;
};

inline bool isMainThread() { return RunLoop::main().isMainThread(); }

}  // namespace platform
