#pragma once

#include <algorithm>
#include <string>
#include <vector>

namespace platform {

// Whether a list of account names or group ids holds `name`.
inline bool containsName(const std::vector<std::string>& list, const std::string& name)
{
    return std::find(list.begin(), list.end(), name) != list.end();
}

}  // namespace platform
