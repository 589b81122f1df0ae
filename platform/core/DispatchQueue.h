#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Clock.h"

namespace platform {

// Dispatch queues as the program names them: the main queue (the main run
// loop), the global concurrent queue of default priority (a small thread
// pool), and named serial queues that run one closure at a time on the pool.
class DispatchQueue {
public:
    virtual ~DispatchQueue() = default;

    static DispatchQueue& main();
    static DispatchQueue& global();
    static std::shared_ptr<DispatchQueue> createSerial(const std::string& label);

    // Closures handed to the global queue (and so to the serial queues,
    // which run on it) and not yet finished: at zero no answer is still to
    // come from them but those already posted to the main run loop.
    static size_t backgroundWorkInFlight();
    // Such closures handed over since the process started, never going
    // down: a wait that saw none in flight twice sees whether one began and
    // ended between.
    static size_t backgroundWorkBegun();

    virtual void async(std::function<void()> work) = 0;
    // Runs `work` after `delay` seconds of the run loop's clock.
    void asyncAfter(TimeInterval delay, std::function<void()> work);
    // Blocks until every closure submitted so far (and what it submitted to
    // this queue) has finished. Not for the main queue from the main thread.
    virtual void waitUntilIdle() = 0;
    // True while the calling thread runs a closure of this queue.
    virtual bool isCurrent() const = 0;

    const std::string& label() const { return label_; }

protected:
    explicit DispatchQueue(std::string label) : label_(std::move(label)) {}

private:
    std::string label_;
};

using DispatchQueuePtr = std::shared_ptr<DispatchQueue>;

// Runs `work` at once on a thread of its own named `name` (at most 15
// characters show) that gives way to the main thread as the global queue's
// do: for loading ahead what the first screens will need while the main
// thread does other work. The process's end waits for such work still running.
void runAhead(const std::string& name, std::function<void()> work);
// Waits for the work run ahead that is still running.
void waitForWorkAhead();

// The once-only initialisation the program uses for its shared instances.
using OnceFlag = std::once_flag;
template <class F>
void dispatchOnce(OnceFlag& flag, F&& work)
{
    std::call_once(flag, std::forward<F>(work));
}

}  // namespace platform
