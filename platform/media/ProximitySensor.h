#pragma once

#include <mutex>
#include <string>

#include "platform/services/CallLog.h"

namespace platform {

// Posted on the main thread when the proximity state changes while monitoring is on.
inline const std::string kProximityStateDidChangeNotification = "UIDeviceProximityStateDidChangeNotification";

// The device's proximity sensor. Monitoring can be switched on only when the
// device has the sensor; the state reads false while monitoring is off. Tests
// and the runner say whether the sensor exists and move the phone to and
// from the ear.
class ProximitySensor {
public:
    static ProximitySensor& shared();

    void setProximityMonitoringEnabled(bool enabled);
    bool isProximityMonitoringEnabled() const;
    // True while the phone is held close to the user.
    bool proximityState() const;

    // ---- Driving the stand-in
    void setPresent(bool present);
    bool isPresent() const;
    // The phone moves to (true) or away from the ear. With monitoring on and
    // a changed state, the notification is posted.
    void setCloseToUser(bool close);
    // A device with a sensor, monitoring off, away from the ear; the log emptied.
    void reset();

    CallLog log;

private:
    mutable std::mutex mutex_;
    bool present_ = true;
    bool monitoring_ = false;
    bool close_ = false;
};

}  // namespace platform
