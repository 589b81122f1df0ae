#include "tools/standin/DemoCodes.h"

#include <algorithm>

#include "platform/core/RunLoop.h"

namespace standin {

std::vector<double>& DemoCodes::liveLocked(const Key& key, double now)
{
    auto& times = sent_[key];
    times.erase(std::remove_if(times.begin(), times.end(), [now](double at) { return now - at > kLifetime; }),
                times.end());
    return times;
}

std::string DemoCodes::send(Purpose purpose, const std::string& phone)
{
    const double now = platform::RunLoop::main().now();
    std::lock_guard lock(mutex_);
    liveLocked({purpose, phone}, now).push_back(now);
    wrongTries_.erase({purpose, phone});
    return kDemoCode;
}

bool DemoCodes::take(Purpose purpose, const std::string& phone, const std::string& code)
{
    const double now = platform::RunLoop::main().now();
    std::lock_guard lock(mutex_);
    const Key key{purpose, phone};
    auto& times = liveLocked(key, now);
    if (times.empty()) {
        return false;
    }
    if (code != kDemoCode) {
        if (++wrongTries_[key] >= kWrongTries) {
            times.clear();
            wrongTries_.erase(key);
        }
        return false;
    }
    // Every code to the number is the same text: using it uses them all.
    times.clear();
    wrongTries_.erase(key);
    return true;
}

bool DemoCodes::takeWaiver(const std::string& phone)
{
    const double now = platform::RunLoop::main().now();
    std::lock_guard lock(mutex_);
    auto& times = liveLocked({Purpose::Registration, phone}, now);
    if (times.size() < size_t(kWaiverCount)) {
        return false;
    }
    times.clear();
    wrongTries_.erase({Purpose::Registration, phone});
    return true;
}

}  // namespace standin
