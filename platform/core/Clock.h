#pragma once

#include <atomic>

namespace platform {

// Seconds since 1970, as a floating point value (the platform's time interval).
using TimeInterval = double;

// The source of "now" for the run loop and everything that reads the time.
// The application uses the system clock; tests install a manual clock and
// move it forward through RunLoop::advance.
class Clock {
public:
    virtual ~Clock() = default;
    virtual TimeInterval now() const = 0;
};

class SystemClock final : public Clock {
public:
    TimeInterval now() const override;
};

class ManualClock final : public Clock {
public:
    explicit ManualClock(TimeInterval start) : now_(start) {}
    TimeInterval now() const override { return now_.load(); }
    void set(TimeInterval t) { now_.store(t); }

private:
    std::atomic<TimeInterval> now_;
};

}  // namespace platform
