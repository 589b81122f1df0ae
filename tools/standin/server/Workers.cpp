#include "tools/standin/server/Workers.h"

namespace standin::server {

void Workers::post(std::function<void()> job, std::function<void()> dropped, uint64_t bytes)
{
    std::lock_guard lock(mutex_);
    jobs_.push_back({std::move(job), std::move(dropped), memory_ > 0 ? bytes : 0});
    if (jobs_.size() > idle_ && threads_.size() < limit_) {
        threads_.emplace_back([this] { run(); });
    } else {
        available_.notify_one();
    }
}

void Workers::stop(bool dropWaiting)
{
    std::vector<std::thread> threads;
    std::deque<Job> dropped;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        threads.swap(threads_);
        if (dropWaiting) {
            dropped.swap(jobs_);
        }
    }
    available_.notify_all();
    for (auto& job : dropped) {
        if (job.dropped) {
            job.dropped();
        }
    }
    for (auto& thread : threads) {
        thread.join();
    }
    std::lock_guard lock(mutex_);
    stopping_ = false;
}

size_t Workers::waiting() const
{
    std::lock_guard lock(mutex_);
    return jobs_.size();
}

uint64_t Workers::reserved() const
{
    std::lock_guard lock(mutex_);
    return reserved_;
}

bool Workers::firstFits() const
{
    // A job past the whole bound runs alone: nothing starts beside it.
    return !jobs_.empty() && (reserved_ == 0 || (reserved_ <= memory_ && jobs_.front().bytes <= memory_ - reserved_));
}

void Workers::run()
{
    while (true) {
        std::function<void()> job;
        uint64_t bytes = 0;
        {
            std::unique_lock lock(mutex_);
            ++idle_;
            available_.wait(lock, [this] { return (stopping_ && jobs_.empty()) || firstFits(); });
            --idle_;
            if (jobs_.empty()) {
                return;  // stopping, nothing left
            }
            job = std::move(jobs_.front().run);
            bytes = jobs_.front().bytes;
            reserved_ += bytes;
            jobs_.pop_front();
        }
        job();
        if (bytes > 0) {
            std::lock_guard lock(mutex_);
            reserved_ -= bytes;
            // The next job may fit now, whichever thread waits for it.
            available_.notify_all();
        }
    }
}

}  // namespace standin::server
