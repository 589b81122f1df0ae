#include "platform/ui/MapView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/core/RunLoop.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Font.h"

namespace ui {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Points per degree of longitude shrink with the cosine of the latitude.
double longitudeScale(double latitude)
{
    // The floor of 0.01 keeps the scale away from zero near the poles; at latitude 60 the scale is
    // 0.5.
    return std::max(0.01, std::cos(latitude * kPi / 180.0));
}

// A round step of degrees that puts grid lines at least `minPoints` apart.
double gridStep(double degreesPerPoint, double minPoints)
{
    static const double kSteps[] = {0.0001, 0.0002, 0.0005, 0.001, 0.002, 0.005, 0.01, 0.02, 0.05,
                                    0.1,    0.2,    0.5,    1,     2,     5,     10,   20,   45};
    // The first step wide enough wins. At 0.001 degrees per point with a minimum of 36, 0.02 gives
    // 20 points and 0.05 gives 50, so the step is 0.05.
    for (double step : kSteps) {
        if (step / degreesPerPoint >= minPoints) {
            return step;
        }
    }
    return 90;
}

}  // namespace

// ---- Feed -------------------------------------------------------------------------------------

UserPositionFeed& UserPositionFeed::shared()
{
    // The feed is never deleted, so it remains usable during static destruction.
    static UserPositionFeed* feed = new UserPositionFeed();
    return *feed;
}

UserPositionFeed::State UserPositionFeed::state() const
{
    std::lock_guard lock(mutex_);
    return state_;
}

void UserPositionFeed::publish(const State& state)
{
    // The list is copied under the lock and posted outside it, so map code never runs while the
    // mutex is held.
    std::vector<std::weak_ptr<MapView>> maps;
    {
        std::lock_guard lock(mutex_);
        state_ = state;
        maps_.erase(std::remove_if(maps_.begin(), maps_.end(), [](const auto& map) { return map.expired(); }),
                    maps_.end());
        maps = maps_;
    }
    for (const auto& weak : maps) {
        // Each task runs on the main loop and checks that the map still exists and still shows the
        // user's location.
        platform::RunLoop::main().post([weak] {
            auto map = weak.lock();
            if (map && map->showsUserLocation()) {
                map->locate();
            }
        });
    }
}

void UserPositionFeed::subscribe(const std::shared_ptr<MapView>& map)
{
    std::lock_guard lock(mutex_);
    for (const auto& weak : maps_) {
        // A map that is already subscribed is not added a second time.
        if (weak.lock() == map) {
            return;
        }
    }
    maps_.push_back(map);
}

// ---- Map --------------------------------------------------------------------------------------

MapView::MapView(Rect frame) : View(frame)
{
    setClipsToBounds(true);
    // At construction the bounds may be empty, in which case fitting only clamps the centre and
    // spans.
    region_ = regionThatFits(region_);
}

MapView::~MapView() = default;

CoordinateRegion MapView::regionThatFits(const CoordinateRegion& region) const
{
    CoordinateRegion fitted = region;
    fitted.center.latitude = std::clamp(region.center.latitude, -90.0, 90.0);
    fitted.span.latitudeDelta = std::max(0.0, region.span.latitudeDelta);
    fitted.span.longitudeDelta = std::max(0.0, region.span.longitudeDelta);
    const double width = bounds().width();
    const double height = bounds().height();
    if (width <= 0 || height <= 0) {
        return fitted;
    }
    const double scale = longitudeScale(fitted.center.latitude);
    // The axis needing more degrees per point sets the scale for both. For bounds 300×600 at
    // latitude 0 with spans 1 and 1, perPoint is 1/300, so the latitude span becomes 2 and the
    // longitude span stays 1.
    const double perPoint = std::max(fitted.span.latitudeDelta / height, fitted.span.longitudeDelta * scale / width);
    if (perPoint <= 0) {
        return fitted;
    }
    fitted.span.latitudeDelta = std::min(180.0, perPoint * height);
    fitted.span.longitudeDelta = std::min(360.0, perPoint * width / scale);
    return fitted;
}

void MapView::setRegion(const CoordinateRegion& region, bool animated)
{
    if (auto target = delegate()) {
        // The will-change call is made synchronously; the did-change call comes later from a
        // posted task.
        target->mapViewRegionWillChangeAnimated(*this, animated);
    }
    region_ = regionThatFits(region);
    ++regionChanges_;
    lastAnimated_ = animated;
    setNeedsDisplay();
    // The posted task holds only a weak reference, so it does not keep the map alive.
    std::weak_ptr<MapView> weak = std::static_pointer_cast<MapView>(sharedView());
    platform::RunLoop::main().post([weak, animated] {
        auto map = weak.lock();
        if (!map) {
            return;
        }
        if (auto target = map->delegate()) {
            target->mapViewRegionDidChangeAnimated(*map, animated);
        }
    });
}

void MapView::setCenterCoordinate(LocationCoordinate2D center, bool animated)
{
    setRegion(CoordinateRegionMake(center, region_.span), animated);
}

void MapView::setShowsUserLocation(bool shows)
{
    if (shows == showsUserLocation_) {
        return;
    }
    showsUserLocation_ = shows;
    if (!shows) {
        // Turning the location off clears what was reported, so turning it on again reports the
        // position or the failure anew.
        userLocation_ = UserLocation();
        reported_.reset();
        failureReported_ = false;
        setNeedsDisplay();
        return;
    }
    userLocation_.updating = true;
    UserPositionFeed::shared().subscribe(std::static_pointer_cast<MapView>(sharedView()));
    // The first locate is posted rather than run immediately.
    scheduleLocate();
}

void MapView::setUserTrackingMode(UserTrackingMode mode, bool animated)
{
    trackingMode_ = mode;
    // Without a known position, the map is centred later by locate when a position arrives.
    if (mode != UserTrackingMode::None && userLocation_.located) {
        setCenterCoordinate(userLocation_.coordinate, animated);
    }
}

void MapView::scheduleLocate()
{
    // Repeated requests before the task runs collapse into one locate.
    if (locatePending_) {
        return;
    }
    locatePending_ = true;
    std::weak_ptr<MapView> weak = std::static_pointer_cast<MapView>(sharedView());
    platform::RunLoop::main().post([weak] {
        if (auto map = weak.lock()) {
            map->locatePending_ = false;
            if (map->showsUserLocation_) {
                map->locate();
            }
        }
    });
}

void MapView::locate()
{
    const auto state = UserPositionFeed::shared().state();
    auto target = delegate();
    if (state.servicesEnabled && state.position) {
        // A success re-arms failure reporting, so a later failure reaches the delegate again.
        failureReported_ = false;
        // An unchanged position causes no redraw and no delegate call.
        if (reported_ && *reported_ == *state.position) {
            return;
        }
        reported_ = state.position;
        userLocation_.coordinate = *state.position;
        userLocation_.located = true;
        userLocation_.updating = true;
        setNeedsDisplay();
        if (trackingMode_ != UserTrackingMode::None) {
            setCenterCoordinate(*state.position, true);
        }
        if (target) {
            target->mapViewDidUpdateUserLocation(*this, userLocation_);
        }
        return;
    }
    reported_.reset();
    // A failure is reported once, until a success or a toggle of showsUserLocation.
    if (failureReported_) {
        return;
    }
    failureReported_ = true;
    MapError error = state.error;
    // When services are off, the feed's error is replaced with the denied error.
    if (!state.servicesEnabled) {
        error = MapError{kLocationErrorDenied, "定位服务未打开", "请在设置中打开定位服务"};
    }
    if (target) {
        target->mapViewDidFailToLocateUserWithError(*this, error);
    }
}

void MapView::addAnnotation(const PointAnnotationPtr& annotation)
{
    // Null annotations and annotations already present are ignored.
    if (!annotation || std::find(annotations_.begin(), annotations_.end(), annotation) != annotations_.end()) {
        return;
    }
    annotations_.push_back(annotation);
    setNeedsDisplay();
}

void MapView::removeAnnotation(const PointAnnotationPtr& annotation)
{
    annotations_.erase(std::remove(annotations_.begin(), annotations_.end(), annotation), annotations_.end());
    setNeedsDisplay();
}

void MapView::removeAnnotations(const std::vector<PointAnnotationPtr>& annotations)
{
    // The argument is copied first, because removing entries would otherwise disturb the loop when
    // the argument refers to annotations_ itself.
    const auto copy = annotations;
    for (const auto& annotation : copy) {
        removeAnnotation(annotation);
    }
}

void MapView::addOverlay(const MapOverlayPtr& overlay)
{
    if (overlay) {
        // Null overlays are skipped; duplicates are not checked.
        overlays_.push_back(overlay);
    }
}

void MapView::removeOverlays(const std::vector<MapOverlayPtr>& overlays)
{
    const auto copy = overlays;
    for (const auto& overlay : copy) {
        overlays_.erase(std::remove(overlays_.begin(), overlays_.end(), overlay), overlays_.end());
    }
}

Point MapView::convertCoordinate(LocationCoordinate2D coordinate) const
{
    const double width = bounds().width();
    const double height = bounds().height();
    // A zero span is treated as 1 to avoid dividing by zero.
    const double latSpan = region_.span.latitudeDelta > 0 ? region_.span.latitudeDelta : 1;
    const double lonSpan = region_.span.longitudeDelta > 0 ? region_.span.longitudeDelta : 1;
    // The projection is linear and north is up. With width 300 and a longitude span of 1, a point
    // 0.25 degrees east of the centre lands at x = 150+75 = 225.
    return {width / 2 + (coordinate.longitude - region_.center.longitude) / lonSpan * width,
            height / 2 - (coordinate.latitude - region_.center.latitude) / latSpan * height};
}

void MapView::layoutSubviews()
{
    View::layoutSubviews();
    // The projection depends on the bounds, so any layout triggers a redraw.
    setNeedsDisplay();
}

void MapView::draw(platform::Canvas& canvas)
{
    using platform::Color;
    const Rect box = bounds();
    canvas.fillRect(box, Color::rgb(238, 235, 228));
    if (box.width() <= 0 || box.height() <= 0) {
        return;
    }
    const double latSpan = std::max(1e-9, region_.span.latitudeDelta);
    const double lonSpan = std::max(1e-9, region_.span.longitudeDelta);
    const Color minor = Color::rgb(222, 218, 208);
    const Color major = Color::rgb(205, 200, 188);

    // Degree lines: a major one every fifth step.
    const double latStep = gridStep(latSpan / box.height(), 36);
    // Both steps keep grid lines at least 36 points apart.
    const double lonStep = gridStep(lonSpan / box.width(), 36);
    const double south = region_.center.latitude - latSpan / 2;
    const double west = region_.center.longitude - lonSpan / 2;
    // Lines start at the first multiple of the step at or below the southern edge. Every fifth
    // multiple, negative ones included, is drawn as a major line.
    for (long long i = static_cast<long long>(std::floor(south / latStep)); i * latStep <= south + latSpan; ++i) {
        const double y = convertCoordinate({i * latStep, region_.center.longitude}).y;
        canvas.strokeLine({0, y}, {box.width(), y}, i % 5 == 0 ? 2 : 1, i % 5 == 0 ? major : minor);
    }
    for (long long i = static_cast<long long>(std::floor(west / lonStep)); i * lonStep <= west + lonSpan; ++i) {
        const double x = convertCoordinate({region_.center.latitude, i * lonStep}).x;
        canvas.strokeLine({x, 0}, {x, box.height()}, i % 5 == 0 ? 2 : 1, i % 5 == 0 ? major : minor);
    }

    // The user's position.
    if (showsUserLocation_ && userLocation_.located) {
        const Point p = convertCoordinate(userLocation_.coordinate);
        canvas.fillEllipse(Rect(p.x - 16, p.y - 16, 32, 32), Color::rgbf(0, 0.48, 1, 0.15));
        canvas.fillEllipse(Rect(p.x - 8, p.y - 8, 16, 16), Color::white());
        canvas.fillEllipse(Rect(p.x - 6, p.y - 6, 12, 12), Color::rgb(0, 122, 255));
    }

    // Pins: a red head on a stem whose foot is the place.
    for (const auto& annotation : annotations_) {
        const Point p = convertCoordinate(annotation->coordinate);
        // The shadow lies at the coordinate itself, and the head is drawn above it, 32 points up.
        canvas.fillEllipse(Rect(p.x - 3, p.y - 1.5, 6, 3), Color::rgbf(0, 0, 0, 0.25));
        canvas.strokeLine({p.x, p.y}, {p.x, p.y - 18}, 2, Color::rgb(120, 120, 120));
        canvas.fillEllipse(Rect(p.x - 8, p.y - 32, 16, 16), Color::rgb(230, 60, 50));
        canvas.fillEllipse(Rect(p.x - 3, p.y - 27, 5, 5), Color::rgbf(1, 1, 1, 0.7));
    }

    // The centre's coordinate in a corner, as a scale hint.
    char text[64];
    // Text longer than the buffer is truncated by snprintf.
    std::snprintf(text, sizeof text, "%.4f, %.4f", region_.center.latitude, region_.center.longitude);
    canvas.drawText(text, Rect(6, box.height() - 18, box.width() - 12, 14), platform::Font::systemFont(10),
                    Color::rgb(150, 145, 135));
}

std::string MapView::dumpDetails() const
{
    char text[160];
    std::snprintf(text, sizeof text, "centre=%.5f,%.5f span=%.5f,%.5f pins=%zu%s", region_.center.latitude,
                  region_.center.longitude, region_.span.latitudeDelta, region_.span.longitudeDelta,
                  annotations_.size(), showsUserLocation_ ? " user" : "");
    return text;
}

}  // namespace ui
