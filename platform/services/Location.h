#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/CallLog.h"

namespace platform {

struct Coordinate {
    double latitude = 0;
    double longitude = 0;
};

struct Location {
    Coordinate coordinate;
};

struct Placemark {
    std::string name;
    std::string locality;  // the city
    std::string administrativeArea;
    std::string country;
};

struct LocationError {
    int code = 0;
    std::string description;
    // What the user can do about it (shown by screens that explain a failure).
    std::string recoverySuggestion;
};

class LocationManager;

// Whether the application may locate the device.
enum class AuthorizationStatus { NotDetermined, Restricted, Denied, AuthorizedAlways, AuthorizedWhenInUse };

// The best accuracy, for navigation (any accuracy of 0 or less asks for the best).
constexpr double kLocationAccuracyBestForNavigation = -2;

class LocationManagerDelegate {
public:
    virtual ~LocationManagerDelegate() = default;
    virtual void didUpdateLocations(LocationManager& manager, const std::vector<Location>& locations) {}
    virtual void didFailWithError(LocationManager& manager, const LocationError& error) {}
    virtual void didChangeAuthorizationStatus(LocationManager& manager, AuthorizationStatus status) {}
};

// What the device's location hardware and the geocoding service answer.
// Tests and the runner drive it; by default services are on at a fixed
// position in a city. Map views that show the user's position follow it:
// every change of the services switch, the position or its error is
// published to them (ui::UserPositionFeed).
class LocationEnvironment {
public:
    static LocationEnvironment& shared();

    void setServicesEnabled(bool enabled);
    bool servicesEnabled() const;
    // The position updates report, or an error when none is set.
    void setPosition(std::optional<Location> position);
    std::optional<Location> position() const;
    void setPositionError(LocationError error);
    LocationError positionError() const;
    // Reverse geocoding answers these placemarks (empty: none) or the error when set.
    void setPlacemarks(std::vector<Placemark> placemarks);
    std::vector<Placemark> placemarks() const;
    void setGeocodeError(std::optional<LocationError> error);
    std::optional<LocationError> geocodeError() const;
    void reset();

    CallLog log;

private:
    void publish();

    mutable std::mutex mutex_;
    bool enabled_ = true;
    std::optional<Location> position_;
    LocationError positionError_;
    std::vector<Placemark> placemarks_;
    std::optional<LocationError> geocodeError_;
};

// Position updates, reported to the delegate on the main run loop.
class LocationManager : public std::enable_shared_from_this<LocationManager> {
public:
    static bool locationServicesEnabled();

    std::weak_ptr<LocationManagerDelegate> delegate;
    double distanceFilter = -1;      // metres; negative: every change
    double desiredAccuracy = 100;    // metres; 0 or less: best

    void requestWhenInUseAuthorization();
    // Whether this system offers the request to locate at all times.
    bool respondsToRequestAlwaysAuthorization() const { return true; }
    void startUpdatingLocation();
    void stopUpdatingLocation();
    bool isUpdating() const { return updating_; }

private:
    bool updating_ = false;
};

// Reverse geocoding; the completion runs on the main run loop.
class Geocoder {
public:
    using Completion = std::function<void(const std::vector<Placemark>& placemarks, const LocationError* error)>;
    void reverseGeocodeLocation(const Location& location, Completion completion);
};

}  // namespace platform
