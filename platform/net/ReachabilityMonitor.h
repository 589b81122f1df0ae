#pragma once

#include <functional>

namespace platform {

// Network reachability: reports changes on the main run loop.
class ReachabilityMonitor {
public:
    enum class Status { NotDetermined = -1, NotReachable = 0, Cellular = 1, WiFi = 2 };
    using Callback = std::function<void(Status)>;

    static ReachabilityMonitor& shared();

    void setStatusChangeCallback(Callback callback);
    // Reads the interfaces and reports the first status (on the main run loop).
    void startMonitoring();
    void stopMonitoring();
    Status status() const;
    // Tests and the runner set the status; a change is reported while monitoring.
    void setStatus(Status status);
};

}  // namespace platform
