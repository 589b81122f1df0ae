#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace ui {

struct LocationCoordinate2D {
    double latitude = 0;
    double longitude = 0;
    bool operator==(const LocationCoordinate2D& other) const
    {
        return latitude == other.latitude && longitude == other.longitude;
    }
};

// Degrees of latitude and longitude.
struct CoordinateSpan {
    double latitudeDelta = 0;
    double longitudeDelta = 0;
};

struct CoordinateRegion {
    LocationCoordinate2D center;
    CoordinateSpan span;
};

inline CoordinateRegion CoordinateRegionMake(LocationCoordinate2D center, CoordinateSpan span)
{
    return CoordinateRegion{center, span};
}

enum class MapType { Standard, Satellite, Hybrid };
enum class UserTrackingMode { None, Follow, FollowWithHeading };

// Codes of a failure to locate.
constexpr int kLocationErrorLocationUnknown = 0;
constexpr int kLocationErrorDenied = 1;

// Why the device's position could not be found.
struct MapError {
    int code = kLocationErrorLocationUnknown;
    std::string description;
    std::string recoverySuggestion;
};

// A pin at a place.
class PointAnnotation {
public:
    LocationCoordinate2D coordinate;
    std::string title;
    std::string subtitle;
};
using PointAnnotationPtr = std::shared_ptr<PointAnnotation>;

// Something drawn over the map besides pins (kept and removed; not drawn).
class MapOverlay {
public:
    virtual ~MapOverlay() = default;
};
using MapOverlayPtr = std::shared_ptr<MapOverlay>;

// The device's position as the map holds it.
struct UserLocation {
    LocationCoordinate2D coordinate;
    bool located = false;
    bool updating = false;
};

class MapView;

class MapViewDelegate {
public:
    virtual ~MapViewDelegate() = default;
    virtual void mapViewDidUpdateUserLocation(MapView& mapView, const UserLocation& userLocation) {}
    virtual void mapViewDidFailToLocateUserWithError(MapView& mapView, const MapError& error) {}
    virtual void mapViewRegionWillChangeAnimated(MapView& mapView, bool animated) {}
    virtual void mapViewRegionDidChangeAnimated(MapView& mapView, bool animated) {}
};

// Where map views learn the device's position: the location stand-in of the
// platform services publishes what it holds (services switched on or off,
// the position or the error of a failed locating), and every map that shows
// the user's position hears of each change on the main run loop.
class UserPositionFeed {
public:
    struct State {
        bool servicesEnabled = true;
        std::optional<LocationCoordinate2D> position;
        MapError error{kLocationErrorDenied, "位置不可用", ""};
    };

    static UserPositionFeed& shared();
    State state() const;
    void publish(const State& state);

private:
    friend class MapView;
    void subscribe(const std::shared_ptr<MapView>& map);

    mutable std::mutex mutex_;
    State state_;
    std::vector<std::weak_ptr<MapView>> maps_;
};

// The platform's map, headless: a standard map drawn as a neutral grid of
// degree lines with its pins and the user's position as a blue dot. The
// shown region is always adjusted to the view's proportions (the larger
// scale of the two spans wins). With the user's position shown it locates
// through the UserPositionFeed, reports every new position or the failure to
// locate to its delegate, and with the follow mode keeps the region centred
// on the position. Delegate calls arrive on the main run loop; a region
// change reports will-change at once and did-change on the next turn.
class MapView : public View {
public:
    explicit MapView(Rect frame = Rect());
    ~MapView() override;
    std::string className() const override { return "MapView"; }

    MapType mapType() const { return mapType_; }
    void setMapType(MapType type) { mapType_ = type; }
    bool isZoomEnabled() const { return zoomEnabled_; }
    void setZoomEnabled(bool enabled) { zoomEnabled_ = enabled; }

    std::shared_ptr<MapViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<MapViewDelegate> delegate) { delegate_ = std::move(delegate); }

    const CoordinateRegion& region() const { return region_; }
    void setRegion(const CoordinateRegion& region, bool animated);
    void setCenterCoordinate(LocationCoordinate2D center, bool animated);
    // The region with the same centre that the map would show for `region`.
    CoordinateRegion regionThatFits(const CoordinateRegion& region) const;
    // How many times the region changed, and whether the last change was animated.
    int regionChanges() const { return regionChanges_; }
    bool lastRegionChangeAnimated() const { return lastAnimated_; }

    bool showsUserLocation() const { return showsUserLocation_; }
    void setShowsUserLocation(bool shows);
    UserTrackingMode userTrackingMode() const { return trackingMode_; }
    void setUserTrackingMode(UserTrackingMode mode, bool animated = false);
    const UserLocation& userLocation() const { return userLocation_; }

    void addAnnotation(const PointAnnotationPtr& annotation);
    void removeAnnotation(const PointAnnotationPtr& annotation);
    void removeAnnotations(const std::vector<PointAnnotationPtr>& annotations);
    const std::vector<PointAnnotationPtr>& annotations() const { return annotations_; }

    void addOverlay(const MapOverlayPtr& overlay);
    void removeOverlays(const std::vector<MapOverlayPtr>& overlays);
    const std::vector<MapOverlayPtr>& overlays() const { return overlays_; }

    // Screen point of a coordinate in this view.
    Point convertCoordinate(LocationCoordinate2D coordinate) const;

    void draw(platform::Canvas& canvas) override;
    std::string dumpDetails() const override;
    void layoutSubviews() override;

private:
    friend class UserPositionFeed;
    // Takes the feed's state: a new position or a failure, as due.
    void locate();
    void scheduleLocate();

    MapType mapType_ = MapType::Standard;
    bool zoomEnabled_ = true;
    std::weak_ptr<MapViewDelegate> delegate_;
    CoordinateRegion region_{{0, 0}, {180, 360}};
    int regionChanges_ = 0;
    bool lastAnimated_ = false;
    bool showsUserLocation_ = false;
    UserTrackingMode trackingMode_ = UserTrackingMode::None;
    UserLocation userLocation_;
    // What was last reported, so an unchanged feed reports nothing again.
    std::optional<LocationCoordinate2D> reported_;
    bool failureReported_ = false;
    bool locatePending_ = false;
    std::vector<PointAnnotationPtr> annotations_;
    std::vector<MapOverlayPtr> overlays_;
};

}  // namespace ui
