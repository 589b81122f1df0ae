/*
 * Hands out the fixed demo code and remembers, per purpose and phone, when codes were sent and
 * when wrong codes were tried. send, take, takeWaiver and wouldTake each read the run loop clock,
 * lock mutex_ and prune the entry through liveLocked. liveLocked drops times older than kLifetime
 * and erases an entry left with no times. send also sweeps the whole table, at most once per
 * kLifetime.
 */
#include "tools/standin/DemoCodes.h"

#include <algorithm>
#include <iterator>

#include "platform/core/RunLoop.h"

namespace standin {

namespace {

// Only times strictly older than kLifetime go; one exactly kLifetime old stays.
void dropExpired(std::vector<double>& times, double now)
{
    times.erase(
        std::remove_if(times.begin(), times.end(), [now](double at) { return now - at > DemoCodes::kLifetime; }),
        times.end());
}

}  // namespace

DemoCodes::Held* DemoCodes::liveLocked(const Key& key, double now)
{
    auto it = held_.find(key);
    if (it == held_.end()) {
        return nullptr;
    }
    dropExpired(it->second.sent, now);
    dropExpired(it->second.wrong, now);
    if (it->second.sent.empty() && it->second.wrong.empty()) {
        held_.erase(it);
        return nullptr;
    }
    return &it->second;
}

void DemoCodes::forgetExpiredLocked(double now)
{
    // Once a window at most: each sweep costs the whole table.
    if (now - lastSweep_ < kLifetime && now >= lastSweep_) {
        return;
    }
    lastSweep_ = now;
    for (auto it = held_.begin(); it != held_.end();) {
        dropExpired(it->second.sent, now);
        dropExpired(it->second.wrong, now);
        it = it->second.sent.empty() && it->second.wrong.empty() ? held_.erase(it) : std::next(it);
    }
}

std::string DemoCodes::send(Purpose purpose, const std::string& phone)
{
    const double now = platform::RunLoop::main().now();
    std::lock_guard lock(mutex_);
    forgetExpiredLocked(now);
    // Pruning first keeps sent limited to times inside the window before the new time is added.
    liveLocked({purpose, phone}, now);
    held_[{purpose, phone}].sent.push_back(now);
    return kDemoCode;
}

bool DemoCodes::take(Purpose purpose, const std::string& phone, const std::string& code)
{
    const double now = platform::RunLoop::main().now();
    std::lock_guard lock(mutex_);
    Held* held = liveLocked({purpose, phone}, now);
    if (!held || held->sent.empty() || spent(*held)) {
        return false;
    }
    if (code != kDemoCode) {
        held->wrong.push_back(now);
        // Once the entry counts as spent, clearing sent makes every later take fail until the
        // number is sent a new code.
        if (spent(*held)) {
            held->sent.clear();
        }
        return false;
    }
    // Every code to the number is the same text: using it uses them all.
    held_.erase({purpose, phone});
    return true;
}

bool DemoCodes::takeWaiver(const std::string& phone)
{
    const double now = platform::RunLoop::main().now();
    std::lock_guard lock(mutex_);
    Held* held = liveLocked({Purpose::Registration, phone}, now);
    // The waiver needs at least kWaiverCount sends still inside the window.
    if (!held || held->sent.size() < size_t(kWaiverCount) || spent(*held)) {
        return false;
    }
    held_.erase({Purpose::Registration, phone});
    return true;
}

bool DemoCodes::wouldTake(Purpose purpose, const std::string& phone, const std::string& code)
{
    const double now = platform::RunLoop::main().now();
    std::lock_guard lock(mutex_);
    const Held* held = liveLocked({purpose, phone}, now);
    if (!held || held->sent.empty() || spent(*held)) {
        return false;
    }
    // Answers like take and takeWaiver would, but records no wrong try and erases nothing.
    return code == kDemoCode || (purpose == Purpose::Registration && held->sent.size() >= size_t(kWaiverCount));
}

size_t DemoCodes::held() const
{
    std::lock_guard lock(mutex_);
    // Counts entries still in the table, including expired ones that no sweep or lookup has
    // removed yet.
    return held_.size();
}

}  // namespace standin
