/*
 * Backs the queue interface with three kinds of queue. The main queue hands closures to the main
 * run loop. The global queue is a fixed pool of detached workers that pull from one shared deque.
 * A serial queue keeps its own deque and, when a closure arrives while it is not draining, posts a
 * single drain job to the global pool; that job runs closures until the deque is empty. A
 * thread-local pointer records whose closure is running, which is how isCurrent answers. runAhead
 * starts named threads, which are kept in a registry and joined on request or at static
 * destruction.
 */
#include "platform/core/DispatchQueue.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/core/RunLoop.h"

namespace platform {
namespace {

// Set for the length of a worker loop or a serial drain; null on threads that run no queue's
// closures.
thread_local const DispatchQueue* currentQueue = nullptr;

class QueueScope {
public:
    // The previous value is restored on exit, so a serial drain on a global worker reports the
    // serial queue while it runs and the global queue afterwards.
    explicit QueueScope(const DispatchQueue* queue) : previous_(currentQueue) { currentQueue = queue; }
    ~QueueScope() { currentQueue = previous_; }

private:
    const DispatchQueue* previous_;
};

// Work off the main thread gives way to it (it lays out, draws and answers
// touches): such a thread runs a few steps nicer than the process, and as
// batch work, which never takes a processor from the thread running there when
// it wakes (a main thread that hands it work keeps running).
void yieldToMainThread()
{
    const auto self = static_cast<id_t>(gettid());
    // getpriority may rightly return -1, so only errno tells a failure apart.
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, self);
    if (errno == 0) {
        // Nice is capped at the system maximum of 19: 0 becomes 3, and 18 becomes 19.
        setpriority(PRIO_PROCESS, self, std::min(nice + 3, 19));
    }
    sched_param unprioritised{};
    sched_setscheduler(0, SCHED_BATCH, &unprioritised);
}

// The threads of work run ahead, joined when asked and at the process's end.
struct AheadThreads {
    std::mutex mutex;
    std::vector<std::thread> threads;

    void joinAll()
    {
        std::vector<std::thread> running;
        {
            std::lock_guard lock(mutex);
            // Joining happens outside the lock, so work running ahead may call runAhead itself
            // without deadlock; threads it starts wait for the next joinAll.
            running.swap(threads);
        }
        for (auto& thread : running) {
            thread.join();
        }
    }
    ~AheadThreads() { joinAll(); }
};

AheadThreads& aheadThreads()
{
    static AheadThreads instance;
    return instance;
}

class MainQueue final : public DispatchQueue {
public:
    MainQueue() : DispatchQueue("main") {}
    void async(std::function<void()> work) override { RunLoop::main().post(std::move(work)); }
    void waitUntilIdle() override { RunLoop::main().runUntilIdle(); }
    bool isCurrent() const override { return RunLoop::main().isMainThread(); }
};

// The global concurrent queue: a fixed pool of worker threads.
class ConcurrentQueue final : public DispatchQueue {
public:
    explicit ConcurrentQueue(std::string label, unsigned threads) : DispatchQueue(std::move(label))
    {
        for (unsigned i = 0; i < threads; ++i) {
            // The workers hold a raw this, which holds because globalQueue never deletes its
            // queue.
            workers_.emplace_back([this] { workLoop(); });
            workers_.back().detach();  // the pool lives for the whole process
        }
    }

    void async(std::function<void()> work) override
    {
        if (!work) {
            return;
        }
        {
            std::lock_guard lock(mutex_);
            // Counted at submission and lowered only after the closure returns, so waitUntilIdle
            // covers both queued and running closures.
            ++outstanding_;
            ++begun_;
            work_.push_back(std::move(work));
        }
        available_.notify_one();
    }

    void waitUntilIdle() override
    {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return outstanding_ == 0; });
    }

    bool isCurrent() const override { return currentQueue == this; }

    size_t outstanding()
    {
        std::lock_guard lock(mutex_);
        return outstanding_;
    }
    size_t begun()
    {
        std::lock_guard lock(mutex_);
        return begun_;
    }

private:
    void workLoop()
    {
        yieldToMainThread();
        QueueScope scope(this);
        while (true) {
            std::function<void()> work;
            {
                std::unique_lock lock(mutex_);
                available_.wait(lock, [this] { return !work_.empty(); });
                work = std::move(work_.front());
                work_.pop_front();
            }
            work();
            // The closure and its captures are destroyed before the count drops. A waiter that
            // wakes at zero therefore finds them released, including a serial queue's shared self.
            work = nullptr;
            {
                std::lock_guard lock(mutex_);
                if (--outstanding_ == 0) {
                    idle_.notify_all();
                }
            }
        }
    }

    std::mutex mutex_;
    std::condition_variable available_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> work_;
    size_t outstanding_ = 0;
    size_t begun_ = 0;
    std::vector<std::thread> workers_;
};

// A serial queue: its closures run one at a time, in order, on the global pool.
class SerialQueue final : public DispatchQueue, public std::enable_shared_from_this<SerialQueue> {
public:
    explicit SerialQueue(std::string label) : DispatchQueue(std::move(label)) {}

    void async(std::function<void()> work) override
    {
        if (!work) {
            return;
        }
        // Only the submission that finds no drain running posts one. Later closures join the deque
        // that drain is emptying. draining_ is cleared under the same lock that sees the deque
        // empty, so no closure is left without a drain.
        bool startDrain = false;
        {
            std::lock_guard lock(mutex_);
            work_.push_back(std::move(work));
            if (!draining_) {
                draining_ = true;
                startDrain = true;
            }
        }
        if (startDrain) {
            // The shared self keeps the queue alive until its drain finishes, even if every caller
            // drops it; this requires that it was made by createSerial.
            DispatchQueue::global().async([self = shared_from_this()] { self->drain(); });
        }
    }

    void waitUntilIdle() override
    {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return !draining_ && work_.empty(); });
    }

    bool isCurrent() const override { return currentQueue == this; }

private:
    void drain()
    {
        QueueScope scope(this);
        while (true) {
            std::function<void()> work;
            {
                std::lock_guard lock(mutex_);
                if (work_.empty()) {
                    draining_ = false;
                    idle_.notify_all();
                    return;
                }
                work = std::move(work_.front());
                work_.pop_front();
            }
            // Runs outside the lock, so a closure may submit to its own queue; that work joins
            // this same drain.
            work();
        }
    }

    std::mutex mutex_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> work_;
    bool draining_ = false;
};

}  // namespace

void DispatchQueue::asyncAfter(TimeInterval delay, std::function<void()> work)
{
    // Every queue's delay is timed by the main run loop; only other queues then pass the closure
    // on to their own async.
    if (this == &DispatchQueue::main()) {
        RunLoop::main().postDelayed(delay, std::move(work));
        return;
    }
    RunLoop::main().postDelayed(delay, [this, work = std::move(work)]() mutable { async(std::move(work)); });
}

DispatchQueue& DispatchQueue::main()
{
    // Never deleted, so it still works during static destruction.
    static MainQueue* queue = new MainQueue();
    return *queue;
}

namespace {

ConcurrentQueue& globalQueue()
{
    // The pool size is clamped to the range 2 to 4. With 8 hardware threads it is 4; with 1, or 0
    // when the count is unknown, it is 2.
    static ConcurrentQueue* queue =
        new ConcurrentQueue("global.default", std::clamp(std::thread::hardware_concurrency(), 2u, 4u));
    return *queue;
}

}  // namespace

DispatchQueue& DispatchQueue::global()
{
    return globalQueue();
}

size_t DispatchQueue::backgroundWorkInFlight()
{
    return globalQueue().outstanding();
}

size_t DispatchQueue::backgroundWorkBegun()
{
    return globalQueue().begun();
}

std::shared_ptr<DispatchQueue> DispatchQueue::createSerial(const std::string& label)
{
    return std::make_shared<SerialQueue>(label);
}

void runAhead(const std::string& name, std::function<void()> work)
{
    if (!work) {
        return;
    }
    auto& ahead = aheadThreads();
    std::lock_guard lock(ahead.mutex);
    // Thread names are limited to 16 bytes including the terminator, so 15 characters are kept.
    // The lock is held while the thread is added, so a concurrent joinAll sees it.
    ahead.threads.emplace_back([name = name.substr(0, 15), work = std::move(work)] {
        pthread_setname_np(pthread_self(), name.c_str());
        yieldToMainThread();
        work();
    });
}

void waitForWorkAhead()
{
    aheadThreads().joinAll();
}

}  // namespace platform
