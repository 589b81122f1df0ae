#include "platform/core/RunLoop.h"

#include <sched.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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

namespace {

using Steady = std::chrono::steady_clock;

uint32_t toEpoll(uint32_t events)
{
    uint32_t mask = 0;
    if (events & RunLoop::IoRead) {
        mask |= EPOLLIN;
    }
    if (events & RunLoop::IoWrite) {
        mask |= EPOLLOUT;
    }
    return mask;
}

Steady::time_point steadyAfter(double seconds)
{
    seconds = std::clamp(seconds, 0.0, 1e7);
    return Steady::now() + std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double>(seconds));
}

// The thread that drives the main loop lays out, draws and answers touches:
// it asks the scheduler for the shortest slices (kernels from 6.12 on know
// them; older ones keep their own), so a thread woken beside it, such as a
// queue's worker handed a picture to decode, never holds it back for a whole
// slice. Its niceness stays as it is.
void preferShortSlices()
{
#ifdef SYS_sched_setattr
    struct Attributes {
        uint32_t size;
        uint32_t policy;
        uint64_t flags;
        int32_t nice;
        uint32_t priority;
        uint64_t runtime;
        uint64_t deadline;
        uint64_t period;
    };
    if (sched_getscheduler(0) != SCHED_OTHER) {
        return;
    }
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    if (errno != 0) {
        return;
    }
    Attributes attributes{};
    attributes.size = sizeof attributes;
    attributes.policy = SCHED_OTHER;
    attributes.nice = nice;
    attributes.runtime = 100'000;  // nanoseconds: the shortest slice there is
    ::syscall(SYS_sched_setattr, 0, &attributes, 0u);
#endif
}

}  // namespace

RunLoop::RunLoop() : mainThread_(std::this_thread::get_id()), clock_(std::make_shared<SystemClock>())
{
    preferShortSlices();
    epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
    eventFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (epoll_ < 0 || eventFd_ < 0) {
        std::fprintf(stderr, "run loop: cannot create its epoll set or eventfd\n");
        std::abort();
    }
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = eventFd_;
    ::epoll_ctl(epoll_, EPOLL_CTL_ADD, eventFd_, &event);
}

RunLoop& RunLoop::main()
{
    static RunLoop* loop = new RunLoop();  // lives for the whole process
    return *loop;
}

void RunLoop::bindToCurrentThread()
{
    std::lock_guard lock(mutex_);
    if (mainThread_ != std::this_thread::get_id()) {
        mainThread_ = std::this_thread::get_id();
        preferShortSlices();
    }
}

bool RunLoop::isMainThread() const
{
    std::lock_guard lock(mutex_);
    return mainThread_ == std::this_thread::get_id();
}

TimeInterval RunLoop::now() const
{
    // Held while it is read: another thread may put another clock in its place.
    std::shared_ptr<Clock> current;
    {
        std::lock_guard lock(mutex_);
        current = clock_;
    }
    return current->now();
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
    bool signal = false;
    {
        std::lock_guard lock(mutex_);
        posted_.push_back(std::move(work));
        signal = !wakeSignalled_;
        wakeSignalled_ = true;
    }
    if (signal) {
        const uint64_t one = 1;
        [[maybe_unused]] ssize_t written = ::write(eventFd_, &one, sizeof one);
    }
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
    bool signal = false;
    {
        std::lock_guard lock(mutex_);
        if (!timer->valid_) {
            return;
        }
        timer->fireDate_ = fireDate;
        timer->sequence_ = nextSequence_++;
        timerOrder_.insert({fireDate, timer->sequence_, timer.get()});
        timers_.emplace(timer.get(), timer);
        // The main thread computes its wait after this; another thread must wake it.
        if (mainThread_ != std::this_thread::get_id() && !wakeSignalled_) {
            signal = wakeSignalled_ = true;
        }
    }
    if (signal) {
        const uint64_t one = 1;
        [[maybe_unused]] ssize_t written = ::write(eventFd_, &one, sizeof one);
    }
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

void RunLoop::watch(int fd, uint32_t events, IoCallback callback)
{
    epoll_event event{};
    event.events = toEpoll(events);
    event.data.fd = fd;
    auto found = watches_.find(fd);
    int op = found == watches_.end() ? EPOLL_CTL_ADD : EPOLL_CTL_MOD;
    if (::epoll_ctl(epoll_, op, fd, &event) != 0) {
        // A descriptor closed and reused without unwatch left the set on its own.
        if (errno == ENOENT) {
            ::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event);
        } else if (errno == EEXIST) {
            ::epoll_ctl(epoll_, EPOLL_CTL_MOD, fd, &event);
        }
    }
    Watch& entry = watches_[fd];
    entry.events = events;
    entry.callback = std::make_shared<IoCallback>(std::move(callback));
}

void RunLoop::unwatch(int fd)
{
    auto found = watches_.find(fd);
    if (found == watches_.end()) {
        return;
    }
    watches_.erase(found);
    ::epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
}

uint64_t RunLoop::addDeadline(SteadyTime at, std::function<void()> work)
{
    const uint64_t id = nextDeadline_++;
    deadlines_.emplace(std::make_pair(at, id), std::move(work));
    deadlineDates_.emplace(id, at);
    return id;
}

void RunLoop::cancelDeadline(uint64_t id)
{
    auto found = deadlineDates_.find(id);
    if (found == deadlineDates_.end()) {
        return;
    }
    deadlines_.erase({found->second, id});
    deadlineDates_.erase(found);
}

bool RunLoop::fireDeadlines()
{
    if (deadlines_.empty()) {
        return false;
    }
    const auto now = Steady::now();
    bool ran = false;
    while (!deadlines_.empty() && deadlines_.begin()->first.first <= now) {
        auto first = deadlines_.begin();
        auto work = std::move(first->second);
        deadlineDates_.erase(first->first.second);
        deadlines_.erase(first);
        ran = true;
        if (work) {
            work();
        }
    }
    return ran;
}

bool RunLoop::dispatchIo(int timeoutMs)
{
    epoll_event events[64];
    int count = ::epoll_wait(epoll_, events, 64, timeoutMs);
    if (timeoutMs != 0) {
        wakes_.fetch_add(1, std::memory_order_relaxed);
    }
    bool ran = false;
    for (int i = 0; i < count; ++i) {
        const int fd = events[i].data.fd;
        if (fd == eventFd_) {
            uint64_t value = 0;
            [[maybe_unused]] ssize_t got = ::read(eventFd_, &value, sizeof value);
            std::lock_guard lock(mutex_);
            wakeSignalled_ = false;
            continue;
        }
        auto found = watches_.find(fd);
        if (found == watches_.end()) {
            continue;
        }
        uint32_t ready = 0;
        if (events[i].events & EPOLLIN) {
            ready |= IoRead;
        }
        if (events[i].events & EPOLLOUT) {
            ready |= IoWrite;
        }
        if (events[i].events & (EPOLLERR | EPOLLHUP)) {
            ready |= IoError;
        }
        // The callback may unwatch (or watch again) its own descriptor.
        auto callback = found->second.callback;
        ran = true;
        if (callback && *callback) {
            (*callback)(fd, ready);
        }
    }
    return ran;
}

void RunLoop::wait(SteadyTime until)
{
    bool pending = false;
    {
        std::lock_guard lock(mutex_);
        if (stopRequested_) {
            return;
        }
        pending = !posted_.empty();
    }
    if (pending) {
        // Work waits: the descriptors are only looked at, so a stream of
        // posts never keeps them waiting.
        if (!watches_.empty()) {
            dispatchIo(0);
        }
        return;
    }
    int timeoutMs = -1;
    if (until != SteadyTime::max()) {
        auto remaining = until - Steady::now();
        if (remaining <= Steady::duration::zero()) {
            timeoutMs = 0;
        } else {
            // Rounded up, so the loop does not wake just before the time and spin.
            auto micros = std::chrono::duration_cast<std::chrono::microseconds>(remaining).count();
            timeoutMs = static_cast<int>(std::min<int64_t>((micros + 999) / 1000, 24 * 3600 * 1000));
        }
    }
    dispatchIo(timeoutMs);
}

RunLoop::SteadyTime RunLoop::nextWake() const
{
    SteadyTime at = SteadyTime::max();
    if (!deadlines_.empty()) {
        at = deadlines_.begin()->first.first;
    }
    std::lock_guard lock(mutex_);
    if (!manual_ && !timerOrder_.empty()) {
        // On the system clock a timer coming due wakes the wait too.
        at = std::min(at, steadyAfter(std::get<0>(*timerOrder_.begin()) - clock_->now()));
    }
    return at;
}

bool RunLoop::runOnce()
{
    return turn(true);
}

bool RunLoop::turn(bool pollIo)
{
    bool ran = drainPosted();
    ran = fireDeadlines() || ran;
    if (pollIo && !watches_.empty()) {
        ran = dispatchIo(0) || ran;
    }
    ran = fireDueTimers(now()) || ran;
    return ran;
}

void RunLoop::runUntilIdle()
{
    runTurns(true);
}

void RunLoop::runTurns(bool pollIo)
{
    // Bounded, so a timer that keeps rescheduling itself at "now" cannot spin for ever.
    for (int turns = 0; turns < 100000 && turn(pollIo); ++turns) {
    }
}

bool RunLoop::runUntil(const std::function<bool()>& done, double timeout)
{
    return runUntilDeadline(&done, steadyAfter(timeout));
}

bool RunLoop::runUntilDeadline(const std::function<bool()>* done, SteadyTime deadline)
{
    // A condition may turn on another thread without a post (a server saw a
    // request): it is looked at again every few milliseconds while waiting.
    constexpr auto kRecheck = std::chrono::milliseconds(5);
    // The turns leave the descriptors to the wait: it returns at once when
    // one is ready, so a look with no time-out before each wait (a system
    // call that mostly finds nothing) is not needed. At the deadline they
    // are looked at once more.
    while (true) {
        runTurns(false);
        if (done && (*done)()) {
            return true;
        }
        const SteadyTime now = Steady::now();
        if (now >= deadline) {
            runUntilIdle();
            return done && (*done)();
        }
        SteadyTime until = std::min(deadline, nextWake());
        if (done) {
            until = std::min(until, now + kRecheck);
        }
        wait(until);
    }
}

void RunLoop::runFor(double seconds)
{
    runUntilDeadline(nullptr, steadyAfter(seconds));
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
        {
            std::lock_guard lock(mutex_);
            if (stopRequested_) {
                stopRequested_ = false;
                return;
            }
        }
        wait(nextWake());
    }
}

void RunLoop::stop()
{
    bool signal = false;
    {
        std::lock_guard lock(mutex_);
        stopRequested_ = true;
        signal = !wakeSignalled_;
        wakeSignalled_ = true;
    }
    if (signal) {
        const uint64_t one = 1;
        [[maybe_unused]] ssize_t written = ::write(eventFd_, &one, sizeof one);
    }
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

size_t RunLoop::postedCount() const
{
    std::lock_guard lock(mutex_);
    return posted_.size();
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
