/*
 * Reads the system clock as fractional seconds since the epoch.
 */
#include "platform/core/Clock.h"

#include <chrono>

namespace platform {

TimeInterval SystemClock::now() const
{
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

}  // namespace platform
