#include "platform/services/CallLog.h"

#include <algorithm>

namespace platform {

void CallLog::record(std::string line)
{
    std::lock_guard lock(mutex_);
    lines_.push_back(std::move(line));
}

std::vector<std::string> CallLog::lines() const
{
    std::lock_guard lock(mutex_);
    return lines_;
}

bool CallLog::contains(const std::string& line) const
{
    std::lock_guard lock(mutex_);
    return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
}

void CallLog::clear()
{
    std::lock_guard lock(mutex_);
    lines_.clear();
}

}  // namespace platform
