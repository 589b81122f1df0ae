/*
 * Reads a notification's object as an integer by trying a fixed list of exact types in turn.
 */
#include "foundation/text/NotificationObject.h"

#include <cstdlib>
#include <string>

int64_t notificationIntValue(const platform::Notification& note)
{
    const std::any& object = note.object;
    // any_cast matches only the exact stored type, so an unsigned or float object falls through to
    // 0.
    if (auto v = std::any_cast<int>(&object)) {
        return *v;
    }
    if (auto v = std::any_cast<int64_t>(&object)) {
        return *v;
    }
    if (auto v = std::any_cast<long long>(&object)) {
        return *v;
    }
    if (auto v = std::any_cast<double>(&object)) {
        return int64_t(*v);
    }
    if (auto v = std::any_cast<bool>(&object)) {
        return *v ? 1 : 0;
    }
    if (auto v = std::any_cast<std::string>(&object)) {
        // atoll reads leading digits and ignores the rest: "12abc" gives 12, and "abc" gives 0.
        return std::atoll(v->c_str());
    }
    if (auto v = std::any_cast<const char*>(&object)) {
        return *v ? std::atoll(*v) : 0;
    }
    return 0;
}
