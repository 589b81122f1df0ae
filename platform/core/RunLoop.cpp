#include "platform/core/RunLoop.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace platform {

// ---- Timer ----

Timer::Timer(RunLoop& loop, TimeInterval interval, bool repeats, Callback callback)
    : loop_(loop), interval_(std::max(0.0, interval)), repeats_(repeats), callback_(std::move(callback))
{
}

TimerPtr Timer::scheduled(TimeInterval interval, bool repeats, Callback callback)
{
    RunLoop& loop = RunLoop::main();
    TimerPtr timer(new Timer(loop, interval, repeats, std::move(callback)));
    // A repeating timer of zero interval would spin: treat it as 0.1 ms.
    if (timer->repeats_ && timer->interval_ <= 0) {
        timer->interval_ = 0.0001;
    }
    loop.schedule(timer, loop.now() + timer->interval_);
    return timer;
}

void Timer::invalidate()
{
    loop_.unschedule(*this);
}

bool Timer::isValid() const
{
    std::lock_guard lock(loop_.mutex_);
    return valid_;
}

TimeInterval Timer::fireDate() const
{
    std::lock_guard lock(loop_.mutex_);
    return fireDate_;
}

void Timer::setFireDate(TimeInterval date)
{
    auto self = shared_from_this();
    {
        std::lock_guard lock(loop_.mutex_);
        if (!valid_) {
            return;
        }
        loop_.timerOrder_.erase({fireDate_, sequence_, this});
    }
    loop_.schedule(self, date);
}

void Timer::fire()
{
    auto self = shared_from_this();
    if (!isValid()) {
        return;
    }
    if (callback_) {
        callback_(*this);
    }
    if (!repeats_) {
        invalidate();
    }
}

// ---- RunLoop ----

RunLoop::RunLoop() : mainThread_(std::this_thread::get_id()), clock_(std::make_shared<SystemClock>()) {}

RunLoop& RunLoop::main()
{
    static RunLoop* loop = new RunLoop();  // lives for the whole process
    return *loop;
}

void RunLoop::bindToCurrentThread()
{
    std::lock_guard lock(mutex_);
    mainThread_ = std::this_thread::get_id();
}

bool RunLoop::isMainThread() const
{
    std::lock_guard lock(mutex_);
    return mainThread_ == std::this_thread::get_id();
}

TimeInterval RunLoop::now() const
{
    return clock().now();
}

Clock& RunLoop::clock() const
{
    std::lock_guard lock(mutex_);
    return *clock_;
}

ManualClock& RunLoop::useManualClock(TimeInterval start)
{
    auto manual = std::make_shared<ManualClock>(start);
    std::lock_guard lock(mutex_);
    manual_ = manual.get();
    clock_ = manual;
    return *manual_;
}

void RunLoop::useSystemClock()
{
    std::lock_guard lock(mutex_);
    manual_ = nullptr;
    clock_ = std::make_shared<SystemClock>();
}

bool RunLoop::hasManualClock() const
{
    std::lock_guard lock(mutex_);
    return manual_ != nullptr;
}

void RunLoop::post(std::function<void()> work)
{
    if (!work) {
        return;
    }
    {
        std::lock_guard lock(mutex_);
        posted_.push_back(std::move(work));
    }
    wake_.notify_all();
}

TimerPtr RunLoop::postDelayed(TimeInterval delay, std::function<void()> work)
{
    TimerPtr timer(new Timer(*this, delay, false, [work = std::move(work)](Timer&) {
        if (work) {
            work();
        }
    }));
    schedule(timer, now() + std::max(0.0, delay));
    return timer;
}

void RunLoop::schedule(const TimerPtr& timer, TimeInterval fireDate)
{
    {
        std::lock_guard lock(mutex_);
        if (!timer->valid_) {
            return;
        }
        timer->fireDate_ = fireDate;
        timer->sequence_ = nextSequence_++;
        timerOrder_.insert({fireDate, timer->sequence_, timer.get()});
        timers_.emplace(timer.get(), timer);
    }
    wake_.notify_all();
}

void RunLoop::unschedule(Timer& timer)
{
    TimerPtr keepUntilUnlocked;
    std::lock_guard lock(mutex_);
    if (!timer.valid_) {
        return;
    }
    timer.valid_ = false;
    timerOrder_.erase({timer.fireDate_, timer.sequence_, &timer});
    if (auto it = timers_.find(&timer); it != timers_.end()) {
        keepUntilUnlocked = std::move(it->second);  // destroyed after the lock is released
        timers_.erase(it);
    }
}

bool RunLoop::drainPosted()
{
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(mutex_);
        batch.swap(posted_);
    }
    for (auto& work : batch) {
        work();
    }
    return !batch.empty();
}

TimerPtr RunLoop::takeEarliestDue(TimeInterval upTo, uint64_t sequenceLimit)
{
    std::lock_guard lock(mutex_);
    auto first = std::find_if(timerOrder_.begin(), timerOrder_.end(), [&](const TimerKey& key) {
        return std::get<0>(key) > upTo || std::get<1>(key) < sequenceLimit;
    });
    if (first == timerOrder_.end() || std::get<0>(*first) > upTo) {
        return nullptr;
    }
    auto [date, sequence, raw] = *first;
    timerOrder_.erase(first);
    if (auto it = timers_.find(raw); it != timers_.end()) {
        const TimerPtr& timer = it->second;
        if (timer->repeats_) {
            // Reschedule before firing; the system clock skips missed firings.
            TimeInterval next = date + timer->interval_;
            if (next <= upTo && !manual_) {
                next = upTo + timer->interval_;
            }
            timer->fireDate_ = next;
            timer->sequence_ = nextSequence_++;
            timerOrder_.insert({next, timer->sequence_, raw});
        }
        return timer;
    }
    return nullptr;
}

bool RunLoop::fireDueTimers(TimeInterval upTo)
{
    // Only the timers due at the start of this turn fire in it; a timer that
    // becomes due again (or is added) while firing waits for the next turn.
    uint64_t sequenceLimit;
    {
        std::lock_guard lock(mutex_);
        sequenceLimit = nextSequence_;
    }
    std::vector<TimerPtr> due;
    while (TimerPtr timer = takeEarliestDue(upTo, sequenceLimit)) {
        due.push_back(timer);
    }
    for (auto& timer : due) {
        timer->fire();
    }
    return !due.empty();
}

bool RunLoop::runOnce()
{
    bool ran = drainPosted();
    ran = fireDueTimers(now()) || ran;
    return ran;
}

void RunLoop::runUntilIdle()
{
    // Bounded, so a timer that keeps rescheduling itself at "now" cannot spin for ever.
    for (int turns = 0; turns < 100000 && runOnce(); ++turns) {
    }
}

bool RunLoop::runUntil(const std::function<bool()>& done, double timeout)
{
    using Steady = std::chrono::steady_clock;
    const Steady::time_point deadline =
        Steady::now() + std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double>(timeout));
    while (true) {
        runUntilIdle();
        if (done()) {
            return true;
        }
        std::unique_lock lock(mutex_);
        if (!posted_.empty()) {
            continue;
        }
        auto wakeAt = deadline;
        if (!manual_ && !timerOrder_.empty()) {
            // On the system clock a timer coming due wakes the wait too.
            double untilTimer = std::get<0>(*timerOrder_.begin()) - clock_->now();
            Steady::time_point timerAt =
                Steady::now() +
                std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double>(std::max(0.0, untilTimer)));
            wakeAt = std::min(wakeAt, timerAt);
        }
        wake_.wait_until(lock, wakeAt);
        if (Steady::now() >= deadline && posted_.empty()) {
            lock.unlock();
            runUntilIdle();
            return done();
        }
    }
}

void RunLoop::runFor(double seconds)
{
    runUntil([] { return false; }, seconds);
}

void RunLoop::advance(TimeInterval seconds)
{
    ManualClock* manual;
    {
        std::lock_guard lock(mutex_);
        manual = manual_;
    }
    if (!manual) {
        runUntilIdle();
        return;
    }
    const TimeInterval target = manual->now() + std::max(0.0, seconds);
    runUntilIdle();
    while (true) {
        TimeInterval next = nextFireDate();
        if (next < 0 || next > target) {
            break;
        }
        if (next > manual->now()) {
            manual->set(next);
        }
        runUntilIdle();
    }
    manual->set(target);
    runUntilIdle();
}

void RunLoop::run()
{
    {
        std::lock_guard lock(mutex_);
        stopRequested_ = false;
    }
    while (true) {
        runUntilIdle();
        std::unique_lock lock(mutex_);
        if (stopRequested_) {
            stopRequested_ = false;
            return;
        }
        if (!posted_.empty()) {
            continue;
        }
        if (!timerOrder_.empty() && !manual_) {
            double wait = std::get<0>(*timerOrder_.begin()) - clock_->now();
            if (wait <= 0) {
                continue;
            }
            wake_.wait_for(lock, std::chrono::duration<double>(wait));
        } else {
            wake_.wait(lock);
        }
    }
}

void RunLoop::stop()
{
    {
        std::lock_guard lock(mutex_);
        stopRequested_ = true;
    }
    wake_.notify_all();
}

void RunLoop::reset()
{
    std::deque<std::function<void()>> dropped;
    std::unordered_map<Timer*, TimerPtr> droppedTimers;
    {
        std::lock_guard lock(mutex_);
        dropped.swap(posted_);
        for (const auto& [raw, timer] : timers_) {
            timer->valid_ = false;
        }
        droppedTimers.swap(timers_);
        timerOrder_.clear();
        stopRequested_ = false;
    }
}

size_t RunLoop::pendingTimerCount() const
{
    std::lock_guard lock(mutex_);
    return timerOrder_.size();
}

TimeInterval RunLoop::nextFireDate() const
{
    std::lock_guard lock(mutex_);
    if (timerOrder_.empty()) {
        return -1;
    }
    return std::get<0>(*timerOrder_.begin());
}

}  // namespace platform
