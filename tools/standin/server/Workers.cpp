#include "tools/standin/server/Workers.h"

#include <algorithm>
#include <exception>

#include "platform/core/Log.h"

namespace standin::server {

void Workers::post(Job job)
{
    std::lock_guard lock(mutex_);
    if (memory_ == 0) {
        job.bytes = 0;
    }
    if (!shares_) {
        job.share.clear();
    }
    Share& share = byShare_[job.share];
    if (share.waiting.empty()) {
        round_.push_back(job.share);
    }
    share.waiting.push_back(std::move(job));
    ++waiting_;
    if (waiting_ > idle_ && threads_.size() < limit_) {
        threads_.emplace_back([this] { run(); });
    } else {
        available_.notify_one();
    }
}

void Workers::stop(bool dropWaiting)
{
    std::vector<std::thread> threads;
    std::vector<Job> dropped;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        threads.swap(threads_);
        if (dropWaiting) {
            for (const std::string& name : round_) {
                Share& share = byShare_[name];
                std::move(share.waiting.begin(), share.waiting.end(), std::back_inserter(dropped));
                share.waiting.clear();
                if (share.running == 0) {
                    byShare_.erase(name);
                }
            }
            round_.clear();
            waiting_ = 0;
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
    return waiting_;
}

uint64_t Workers::reserved() const
{
    std::lock_guard lock(mutex_);
    return reserved_;
}

bool Workers::withinItsPart(const Share& share) const
{
    if (!shares_ || share.running == 0) {
        return true;
    }
    // At most every thread but one, and at most half the memory bound beside a job of its own.
    const Job& job = share.waiting.front();
    return share.running < std::max<size_t>(1, limit_ - 1) && share.reserved + job.bytes <= memory_ / 2;
}

bool Workers::fits(uint64_t bytes) const
{
    // A job past the whole bound runs alone: nothing starts beside it.
    return reserved_ == 0 || (reserved_ <= memory_ && bytes <= memory_ - reserved_);
}

std::deque<std::string>::iterator Workers::next()
{
    for (auto it = round_.begin(); it != round_.end(); ++it) {
        const Share& share = byShare_[*it];
        if (!withinItsPart(share)) {
            continue;
        }
        // The first share that may start a job starts it once it fits;
        // none after it passes it meanwhile.
        return fits(share.waiting.front().bytes) ? it : round_.end();
    }
    return round_.end();
}

void Workers::fail(Job& job, const char* why)
{
    if (!job.failed) {
        platform::debugLog(platform::LogLevel::Warning, "standin: a job failed: %s", why);
        return;
    }
    try {
        job.failed(why);
    } catch (...) {
        platform::debugLog(platform::LogLevel::Warning, "standin: answering a failed job failed too");
    }
}

void Workers::run()
{
    while (true) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            ++idle_;
            auto taken = round_.end();
            available_.wait(lock, [&] {
                taken = next();
                return (stopping_ && waiting_ == 0) || taken != round_.end();
            });
            --idle_;
            if (taken == round_.end()) {
                return;  // stopping, nothing left
            }
            // The share goes to the end of the round, if it has more waiting.
            const std::string name = std::move(*taken);
            round_.erase(taken);
            Share& share = byShare_[name];
            job = std::move(share.waiting.front());
            share.waiting.pop_front();
            if (!share.waiting.empty()) {
                round_.push_back(name);
            }
            --waiting_;
            ++share.running;
            share.reserved += job.bytes;
            reserved_ += job.bytes;
        }
        try {
            job.run();
        } catch (const std::exception& error) {
            fail(job, error.what());
        } catch (...) {
            fail(job, "an exception");
        }
        std::lock_guard lock(mutex_);
        Share& share = byShare_[job.share];
        --share.running;
        share.reserved -= job.bytes;
        reserved_ -= job.bytes;
        if (share.running == 0 && share.waiting.empty()) {
            byShare_.erase(job.share);
        }
        // The next job may start now, whichever thread waits for it: room
        // in the memory bound, or a share's part, was freed.
        if (job.bytes > 0 || shares_) {
            available_.notify_all();
        }
    }
}

}  // namespace standin::server
