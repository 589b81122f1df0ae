#pragma once

#include <functional>

namespace platform {

// Network reachability: reports changes on the main run loop.
//
// It also switches the device's network (DeviceNetwork), as setStatus
// does: while the status set through setStatus is NotReachable the device is
// offline, and every HTTP request and download fails at once with the error
// a device without a network gives (HttpClient.h, offlineError()), and the
// device's chat client is cut off from its service, until a status with a
// network is set. The status read from the interfaces never takes the
// network away: the loopback service answers whatever they say.
class ReachabilityMonitor {
public:
    enum class Status { NotDetermined = -1, NotReachable = 0, Cellular = 1, WiFi = 2 };
    using Callback = std::function<void(Status)>;

    static ReachabilityMonitor& shared();

    void setStatusChangeCallback(Callback callback);
    // Reads the interfaces and reports the first status (on the main run
    // loop); while offline the status stays NotReachable.
    void startMonitoring();
    void stopMonitoring();
    Status status() const;
    // Sets the status as the device's network changing would; a change is
    // reported while monitoring. NotReachable takes the network away, WiFi and Cellular give
    // it back (NotDetermined gives it back too).
    void setStatus(Status status);
    // Whether requests fail at once for want of a network.
    bool offline() const;
};

}  // namespace platform
