#include "tools/standin/server/Workers.h"

namespace standin::server {

void Workers::post(std::function<void()> job, std::function<void()> dropped)
{
    std::lock_guard lock(mutex_);
    jobs_.push_back({std::move(job), std::move(dropped)});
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

void Workers::run()
{
    while (true) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            ++idle_;
            available_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            --idle_;
            if (jobs_.empty()) {
                return;  // stopping, nothing left
            }
            job = std::move(jobs_.front().run);
            jobs_.pop_front();
        }
        job();
    }
}

}  // namespace standin::server
