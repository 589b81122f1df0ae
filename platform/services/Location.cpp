/*
 * Answers location and reverse-geocoding requests from one shared, mutex-guarded environment.
 * Setters for the services switch, the position and its error store under the lock and then
 * publish a snapshot to the map views' position feed outside it; the placemark and geocode-error
 * setters do not publish. LocationManager and Geocoder read the environment and answer their
 * delegate or completion in a task posted to the main run loop, so no answer arrives inside the
 * call that asked. Every call they receive is recorded in the environment's log.
 */
#include "platform/services/Location.h"

#include "platform/core/RunLoop.h"
#include "platform/ui/MapView.h"

namespace platform {

LocationEnvironment& LocationEnvironment::shared()
{
    // Created on first use and never destroyed; reset fills in the defaults and publishes them
    // once.
    static LocationEnvironment* environment = [] {
        auto* e = new LocationEnvironment();
        e->reset();
        return e;
    }();
    return *environment;
}

void LocationEnvironment::reset()
{
    {
        std::lock_guard lock(mutex_);
        enabled_ = true;
        // A position is present by default, so updates report it; positionError_ is answered only
        // after setPosition clears the position.
        position_ = Location{{39.9042, 116.4074}};
        positionError_ = LocationError{1, "位置不可用", ""};
        placemarks_ = {Placemark{"东城区", "北京市", "北京市", "中国"}};
        geocodeError_.reset();
        // The call log is emptied too, so a test that starts with reset sees only its own calls.
        log.clear();
    }
    // Published after the lock is released, so code the feed calls can query this environment
    // without waiting on a held mutex.
    publish();
}

void LocationEnvironment::publish()
{
    ui::UserPositionFeed::State state;
    {
        std::lock_guard lock(mutex_);
        state.servicesEnabled = enabled_;
        if (position_) {
            state.position = ui::LocationCoordinate2D{position_->coordinate.latitude, position_->coordinate.longitude};
        }
        // The error is sent even when a position is set, so the feed always carries both.
        state.error = ui::MapError{positionError_.code, positionError_.description, positionError_.recoverySuggestion};
    }
    ui::UserPositionFeed::shared().publish(state);
}

void LocationEnvironment::setServicesEnabled(bool enabled)
{
    {
        std::lock_guard lock(mutex_);
        enabled_ = enabled;
    }
    publish();
}

bool LocationEnvironment::servicesEnabled() const
{
    std::lock_guard lock(mutex_);
    return enabled_;
}

void LocationEnvironment::setPosition(std::optional<Location> position)
{
    {
        std::lock_guard lock(mutex_);
        position_ = position;
    }
    publish();
}

std::optional<Location> LocationEnvironment::position() const
{
    std::lock_guard lock(mutex_);
    return position_;
}

void LocationEnvironment::setPositionError(LocationError error)
{
    {
        std::lock_guard lock(mutex_);
        positionError_ = std::move(error);
    }
    publish();
}

LocationError LocationEnvironment::positionError() const
{
    std::lock_guard lock(mutex_);
    return positionError_;
}

void LocationEnvironment::setPlacemarks(std::vector<Placemark> placemarks)
{
    // Not published: only Geocoder reads placemarks and the geocode error, at request time.
    std::lock_guard lock(mutex_);
    placemarks_ = std::move(placemarks);
}

std::vector<Placemark> LocationEnvironment::placemarks() const
{
    std::lock_guard lock(mutex_);
    return placemarks_;
}

void LocationEnvironment::setGeocodeError(std::optional<LocationError> error)
{
    std::lock_guard lock(mutex_);
    geocodeError_ = std::move(error);
}

std::optional<LocationError> LocationEnvironment::geocodeError() const
{
    std::lock_guard lock(mutex_);
    return geocodeError_;
}

bool LocationManager::locationServicesEnabled()
{
    return LocationEnvironment::shared().servicesEnabled();
}

void LocationManager::requestWhenInUseAuthorization()
{
    LocationEnvironment::shared().log.record("requestWhenInUseAuthorization");
}

void LocationManager::startUpdatingLocation()
{
    auto& environment = LocationEnvironment::shared();
    environment.log.record("startUpdatingLocation");
    updating_ = true;
    // A weak pointer: a manager released before the task runs gets no callback, and
    // stopUpdatingLocation before then cancels it through updating_.
    std::weak_ptr<LocationManager> weakSelf = weak_from_this();
    // One answer is posted per start call; later changes to the environment are not reported until
    // startUpdatingLocation is called again.
    RunLoop::main().post([weakSelf] {
        auto self = weakSelf.lock();
        if (!self || !self->updating_) {
            return;
        }
        auto delegate = self->delegate.lock();
        if (!delegate) {
            return;
        }
        auto& env = LocationEnvironment::shared();
        // Services off takes precedence over any position, and its error is a fixed one built here
        // rather than positionError_.
        if (!env.servicesEnabled()) {
            delegate->didFailWithError(*self, LocationError{1, "定位服务未打开", "请在设置中打开定位服务"});
        } else if (auto position = env.position()) {
            delegate->didUpdateLocations(*self, {*position});
        } else {
            delegate->didFailWithError(*self, env.positionError());
        }
    });
}

void LocationManager::stopUpdatingLocation()
{
    LocationEnvironment::shared().log.record("stopUpdatingLocation");
    updating_ = false;
}

void Geocoder::reverseGeocodeLocation(const Location& location, Completion completion)
{
    auto& environment = LocationEnvironment::shared();
    environment.log.record("reverseGeocodeLocation " + std::to_string(location.coordinate.latitude) + "," +
                           std::to_string(location.coordinate.longitude));
    // Copied at request time, so changing the placemarks or error afterwards does not affect a
    // request already made.
    auto placemarks = environment.placemarks();
    auto error = environment.geocodeError();
    RunLoop::main().post([completion = std::move(completion), placemarks, error] {
        if (!completion) {
            return;
        }
        if (error) {
            // The pointer refers to the task's own copy and is valid only during the completion
            // call.
            completion({}, &*error);
        } else {
            completion(placemarks, nullptr);
        }
    });
}

}  // namespace platform
