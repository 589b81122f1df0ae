#include "tools/standin/server/Workers.h"

#include <algorithm>
#include <cstdint>
#include <exception>

#include "platform/core/Log.h"

namespace standin::server {

namespace {

// Visits the names of `round` in their turn, until `visit` returns true
// (then returns true): those with the fewest jobs running (`runningOf`)
// first, each as many in the order of the round.
template <typename RunningOf, typename Visit>
bool inTurn(std::deque<std::string>& round, const RunningOf& runningOf, const Visit& visit)
{
    for (size_t running = 0;;) {
        size_t more = SIZE_MAX;  // the fewest running past `running`
        for (auto it = round.begin(); it != round.end(); ++it) {
            const size_t its = runningOf(*it);
            if (its == running) {
                if (visit(it)) {
                    return true;
                }
            } else if (its > running) {
                more = std::min(more, its);
            }
        }
        if (more == SIZE_MAX) {
            return false;
        }
        running = more;
    }
}

}  // namespace

uint64_t Workers::post(Job job)
{
    std::lock_guard lock(mutex_);
    const uint64_t ticket = job.ticket = ++tickets_;
    if (memory_ == 0) {
        job.bytes = 0;
    }
    if (!shares_) {
        job.share.clear();
        job.account.clear();
    }
    Share& share = byShare_[job.share];
    if (share.round.empty()) {
        round_.push_back(job.share);
    }
    Account& account = share.accounts[job.account];
    if (account.waiting.empty()) {
        share.round.push_back(job.account);
    }
    account.waiting.push_back(std::move(job));
    ++waiting_;
    if (waiting_ > idle_ && threads_.size() < limit_) {
        threads_.emplace_back([this] { run(); });
    } else {
        available_.notify_one();
    }
    return ticket;
}

bool Workers::withdraw(const std::string& shareName, const std::string& accountName, uint64_t ticket)
{
    Job withdrawn;  // let go outside the lock
    std::lock_guard lock(mutex_);
    static const std::string kNone;
    const auto share = byShare_.find(shares_ ? shareName : kNone);
    if (share == byShare_.end()) {
        return false;
    }
    const std::string& accountKey = shares_ ? accountName : kNone;
    const auto account = share->second.accounts.find(accountKey);
    if (account == share->second.accounts.end()) {
        return false;
    }
    // An account's jobs wait in the order posted: their tickets ascend.
    std::deque<Job>& waiting = account->second.waiting;
    const auto it = std::lower_bound(waiting.begin(), waiting.end(), ticket,
                                     [](const Job& job, uint64_t wanted) { return job.ticket < wanted; });
    if (it == waiting.end() || it->ticket != ticket) {
        return false;
    }
    if (it == waiting.begin()) {
        account->second.passedOver = 0;  // the job after it waits afresh
    }
    withdrawn = std::move(*it);
    waiting.erase(it);
    --waiting_;
    if (waiting.empty()) {
        std::deque<std::string>& round = share->second.round;
        round.erase(std::find(round.begin(), round.end(), accountKey));
        if (account->second.running == 0) {
            share->second.accounts.erase(account);
        }
        if (round.empty()) {
            round_.erase(std::find(round_.begin(), round_.end(), share->first));
            if (share->second.running == 0) {
                byShare_.erase(share);
            }
        }
    }
    // What waited behind it (for room, or past it) may start now.
    available_.notify_all();
    return true;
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
                for (const std::string& owner : share.round) {
                    Account& account = share.accounts[owner];
                    std::move(account.waiting.begin(), account.waiting.end(), std::back_inserter(dropped));
                    account.waiting.clear();
                    if (account.running == 0) {
                        share.accounts.erase(owner);
                    }
                }
                share.round.clear();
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

bool Workers::withinItsPart(const Share& share, const Job& job) const
{
    if (!shares_ || share.running == 0) {
        return true;
    }
    // At most every thread but one, and at most half the memory bound beside a job of its own.
    return share.running < std::max<size_t>(1, limit_ - 1) && share.reserved + job.bytes <= memory_ / 2;
}

uint64_t Workers::reservedInSmallRoom() const
{
    std::lock_guard lock(mutex_);
    return inSmallRoom_;
}

Workers::Room Workers::roomFor(uint64_t bytes) const
{
    // In the small room while it has room (and the whole bound: not beside
    // a job past the rest that took some of it).
    if (smallRoom_ > 0 && inSmallRoom_ <= smallRoom_ && bytes <= smallRoom_ - inSmallRoom_ && reserved_ <= memory_ &&
        bytes <= memory_ - reserved_) {
        return Room::Small;
    }
    // In the rest, with a thread kept for the small room.
    if (smallRoom_ > 0 && runningInRest_ >= std::max<size_t>(1, limit_ - 1)) {
        return Room::None;
    }
    // A job past the whole bound runs alone: nothing starts beside it.
    if (reserved_ == 0) {
        return Room::Rest;
    }
    const uint64_t rest = memory_ - smallRoom_;
    const uint64_t inRest = reserved_ - inSmallRoom_;
    if (bytes <= rest) {
        return inRest <= rest && bytes <= rest - inRest ? Room::Rest : Room::None;
    }
    // Past the rest: once nothing else runs there, in what the small room leaves of the bound.
    return inRest == 0 && reserved_ <= memory_ && bytes <= memory_ - reserved_ ? Room::Rest : Room::None;
}

Workers::Kept Workers::waitsFor(uint64_t bytes) const
{
    return bytes > memory_ - smallRoom_ ? Kept::Whole : Kept::Rest;
}

Workers::Next Workers::next(std::vector<Passed>& passed)
{
    passed.clear();
    Next taken;
    Kept kept = Kept::Nothing;  // by a job passed over enough, before in the turns
    inTurn(
        round_, [&](const std::string& name) { return byShare_.find(name)->second.running; },
        [&](std::deque<std::string>::iterator inRound) {
            const auto share = byShare_.find(*inRound);
            Accounts& accounts = share->second.accounts;
            return inTurn(
                share->second.round, [&](const std::string& name) { return accounts.find(name)->second.running; },
                [&](std::deque<std::string>::iterator inShare) {
                    const auto account = accounts.find(*inShare);
                    const Job& job = account->second.waiting.front();
                    if (!withinItsPart(share->second, job)) {
                        return false;
                    }
                    const Room room = roomFor(job.bytes);
                    if ((room == Room::Small && kept != Kept::Whole) || (room == Room::Rest && kept == Kept::Nothing)) {
                        taken = {inRound, share, inShare, account, true, room == Room::Small};
                        return true;
                    }
                    if (room != Room::None) {
                        return false;  // it fits, but waits behind one passed over enough
                    }
                    // It waits for room: the jobs after it pass it, unless
                    // it was passed over enough; then none passes it (in
                    // the room it waits for) until it fits.
                    const Kept waits = waitsFor(job.bytes);
                    if (account->second.passedOver >= kMostPassedOver) {
                        kept = std::max(kept, waits);
                        return kept == Kept::Whole;  // nothing else starts
                    }
                    passed.push_back({&account->second, waits});
                    return false;
                });
        });
    return taken;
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

Workers::Hold::Hold(Workers& workers, std::unique_lock<std::mutex>& lock, Shares::iterator share,
                    Accounts::iterator account, uint64_t bytes, bool inSmallRoom)
    : workers_(workers), lock_(lock), share_(share), account_(account), bytes_(bytes), inSmallRoom_(inSmallRoom)
{
    ++share_->second.running;
    ++account_->second.running;
    share_->second.reserved += bytes_;
    workers_.reserved_ += bytes_;
    if (inSmallRoom_) {
        workers_.inSmallRoom_ += bytes_;
    } else {
        ++workers_.runningInRest_;
    }
}

Workers::Hold::~Hold()
{
    if (!lock_.owns_lock()) {
        lock_.lock();
    }
    Share& share = share_->second;
    Account& account = account_->second;
    --share.running;
    --account.running;
    share.reserved -= bytes_;
    workers_.reserved_ -= bytes_;
    if (inSmallRoom_) {
        workers_.inSmallRoom_ -= bytes_;
    } else {
        --workers_.runningInRest_;
    }
    if (account.running == 0 && account.waiting.empty()) {
        share.accounts.erase(account_);
    }
    if (share.running == 0 && share.round.empty()) {
        workers_.byShare_.erase(share_);
    }
    // The next job may start now, whichever thread waits for it: room in
    // the memory bound, or a share's part, or a thread of the rest, was freed.
    if (bytes_ > 0 || workers_.shares_ || workers_.smallRoom_ > 0) {
        workers_.available_.notify_all();
    }
}

void Workers::run()
{
    std::unique_lock lock(mutex_);
    std::vector<Passed> passed;
    while (true) {
        ++idle_;
        Next taken;
        available_.wait(lock, [&] {
            taken = next(passed);
            return (stopping_ && waiting_ == 0) || taken.found;
        });
        --idle_;
        if (!taken.found) {
            return;  // stopping, nothing left
        }
        // A job in the small room passes only those that wait for the whole bound.
        for (const Passed& waiting : passed) {
            if (!taken.inSmallRoom || waiting.waitsFor == Kept::Whole) {
                ++waiting.account->passedOver;
            }
        }
        Share& share = taken.share->second;
        Account& account = taken.account->second;
        const Hold hold(*this, lock, taken.share, taken.account, account.waiting.front().bytes, taken.inSmallRoom);
        Job job = std::move(account.waiting.front());
        account.waiting.pop_front();
        account.passedOver = 0;
        --waiting_;
        // The account goes to the end of its share's round, and the share
        // to the end of the round, if they have more waiting.
        const std::string accountName = std::move(*taken.inShare);
        share.round.erase(taken.inShare);
        if (!account.waiting.empty()) {
            share.round.push_back(accountName);
        }
        const std::string shareName = std::move(*taken.inRound);
        round_.erase(taken.inRound);
        if (!share.round.empty()) {
            round_.push_back(shareName);
        }
        lock.unlock();
        try {
            job.run();
        } catch (const std::exception& error) {
            fail(job, error.what());
        } catch (...) {
            fail(job, "an exception");
        }
        // The job let go outside the lock, then what it held given back under it.
    }
}

}  // namespace standin::server
