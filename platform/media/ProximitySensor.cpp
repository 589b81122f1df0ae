/*
 * Keeps the proximity sensor's state behind one mutex: whether it exists, whether monitoring is on
 * and whether the phone is at the ear. Posts the change notification on the main thread.
 */
#include "platform/media/ProximitySensor.h"

#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"

namespace platform {

ProximitySensor& ProximitySensor::shared()
{
    static ProximitySensor sensor;
    return sensor;
}

void ProximitySensor::setProximityMonitoringEnabled(bool enabled)
{
    log.record(std::string("monitoring ") + (enabled ? "1" : "0"));
    std::lock_guard lock(mutex_);
    // Asking for monitoring on a device without the sensor leaves it off. setPresent(true) later
    // does not switch it on.
    monitoring_ = enabled && present_;
}

bool ProximitySensor::isProximityMonitoringEnabled() const
{
    std::lock_guard lock(mutex_);
    return monitoring_;
}

bool ProximitySensor::proximityState() const
{
    std::lock_guard lock(mutex_);
    return monitoring_ && close_;
}

void ProximitySensor::setPresent(bool present)
{
    std::lock_guard lock(mutex_);
    present_ = present;
    if (!present) {
        monitoring_ = false;
    }
}

bool ProximitySensor::isPresent() const
{
    std::lock_guard lock(mutex_);
    return present_;
}

void ProximitySensor::setCloseToUser(bool close)
{
    bool notify;
    {
        std::lock_guard lock(mutex_);
        // close_ is updated even while monitoring is off, so enabling monitoring later reads the
        // new state without a notification.
        notify = monitoring_ && close_ != close;
        close_ = close;
    }
    if (!notify) {
        return;
    }
    // From any other thread the post is queued on the main run loop, so observers hear it on the
    // main thread.
    if (isMainThread()) {
        NotificationCenter::defaultCenter().post(kProximityStateDidChangeNotification);
    } else {
        RunLoop::main().post([] { NotificationCenter::defaultCenter().post(kProximityStateDidChangeNotification); });
    }
}

void ProximitySensor::reset()
{
    {
        std::lock_guard lock(mutex_);
        present_ = true;
        monitoring_ = false;
        close_ = false;
    }
    log.clear();
}

}  // namespace platform
