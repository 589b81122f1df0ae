/*
 * Runs the location screen in its two modes. In view mode, viewDidLoad centres on and pins the
 * stored place at once. In send mode it shows the device position and starts the location manager,
 * and the send button stays disabled until a position has been placed. Each user-location update
 * is reverse geocoded: the first placemark's name becomes the address, and the map's current
 * position is centred and pinned through removeToLocation, which also hides the HUD and enables
 * sending. sendLocation hands the coordinate and address to the delegate and pops the screen, and
 * tearDownMap releases the map.
 */
#include "chat/location/LocationViewController.h"

#include "foundation/text/Localized.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "platform/core/Sandbox.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/NavigationController.h"

LocationViewController::LocationViewController(ui::LocationCoordinate2D location)
    : isSendLocation_(false), currentLocationCoordinate_(location)
{
}

LocationViewController::LocationViewController() : isSendLocation_(true) {}

LocationViewController::~LocationViewController()
{
    // Repeats the tear-down for a screen destroyed without disappearing; tearDownMap returns at
    // once when the map is already gone.
    tearDownMap();
    if (locationManager_) {
        locationManager_->delegate.reset();
    }
}

std::shared_ptr<LocationViewController> LocationViewController::defaultLocation()
{
    // Every call returns the same send-mode instance, made on the first call.
    static std::shared_ptr<LocationViewController> shared = std::make_shared<LocationViewController>();
    return shared;
}

void LocationViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    setTitle(Localized("location.messageType"));

    mapView_ = std::make_shared<ui::MapView>(view()->bounds());
    mapView_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    mapView_->setMapType(ui::MapType::Standard);
    mapView_->setZoomEnabled(true);
    mapView_->setDelegate(sharedAs<ui::MapViewDelegate>());
    view()->addSubview(mapView_);

    if (!isSendLocation_) {
        // View mode needs no position updates and makes no send button; the stored place is shown
        // and pinned.
        removeToLocation(currentLocationCoordinate_);
        return;
    }
    mapView_->setShowsUserLocation(true);
    sendButton_ = ui::Button::create(ui::ButtonType::Custom, ui::Rect(0, 0, 60, 44));
    sendButton_->setTitle(Localized("send"));
    sendButton_->setTitleColor(platform::Color::white());
    sendButton_->setTitleColor(platform::Color::lightGray(), ui::ControlStateHighlighted);
    std::weak_ptr<LocationViewController> weak = sharedAs<LocationViewController>();
    sendButton_->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto self = weak.lock()) {
            self->sendLocation();
        }
    });
    navigationItem().setRightBarButtonItem(ui::BarButtonItem::withCustomView(sendButton_));
    // Stays disabled until removeToLocation places a position.
    sendButton_->setEnabled(false);
    startLocation();
}

void LocationViewController::startLocation()
{
    if (platform::LocationManager::locationServicesEnabled()) {
        locationManager_ = std::make_shared<platform::LocationManager>();
        locationManager_->delegate = sharedAs<platform::LocationManagerDelegate>();
        locationManager_->distanceFilter = 5;
        locationManager_->desiredAccuracy = platform::kLocationAccuracyBestForNavigation;
        // Authorization is requested only on system version 8.0 and later.
        if (platform::Device::systemVersionNumber() >= 8.0) {
            locationManager_->requestWhenInUseAuthorization();
        }
    }
    if (sendButton_) {
        sendButton_->setEnabled(false);
    }
    // The HUD stays until removeToLocation or a location failure hides it.
    showHudInView(*this, *view(), Localized("location.ongoning"));
}

void LocationViewController::didChangeAuthorizationStatus(platform::LocationManager& manager,
                                                          platform::AuthorizationStatus status)
{
    // Asks again only while the status is undetermined and the manager answers
    // respondsToRequestAlwaysAuthorization.
    if (status == platform::AuthorizationStatus::NotDetermined && manager.respondsToRequestAlwaysAuthorization()) {
        manager.requestWhenInUseAuthorization();
    }
}

void LocationViewController::mapViewDidUpdateUserLocation(ui::MapView& mapView, const ui::UserLocation& userLocation)
{
    platform::Location position{{userLocation.coordinate.latitude, userLocation.coordinate.longitude}};
    std::weak_ptr<LocationViewController> weak = sharedAs<LocationViewController>();
    platform::Geocoder geocoder;
    // The callback holds the screen weakly, so a reply that arrives after the screen is gone is
    // dropped.
    geocoder.reverseGeocodeLocation(position, [weak](const std::vector<platform::Placemark>& placemarks,
                                                     const platform::LocationError* error) {
        auto self = weak.lock();
        // A failed or empty reply leaves the address, the map and the HUD as they were.
        if (!self || error || placemarks.empty()) {
            return;
        }
        self->addressString_ = placemarks.front().name;
        // The position as the map holds it now; without a map there is nothing to show.
        if (self->mapView_) {
            self->removeToLocation(self->mapView_->userLocation().coordinate);
        }
    });
}

void LocationViewController::mapViewDidFailToLocateUserWithError(ui::MapView&, const ui::MapError& error)
{
    hideHud(*this);
    // Only an unknown-location error raises an alert; other errors just hide the HUD.
    if (error.code == ui::kLocationErrorLocationUnknown) {
        ui::AlertView::create("", error.recoverySuggestion, {}, Localized("ok"))->show();
    }
}

void LocationViewController::mapViewRegionDidChangeAnimated(ui::MapView& mapView, bool)
{
    // Ignores any other map, including one this screen has already torn down.
    if (mapView_.get() != &mapView) {
        return;
    }
    auto map = mapView_;
    // Re-adding the map places it above the view's other subviews.
    map->removeFromSuperview();
    view()->addSubview(map);
}

void LocationViewController::removeToLocation(ui::LocationCoordinate2D coordinate)
{
    hideHud(*this);
    currentLocationCoordinate_ = coordinate;
    if (mapView_) {
        // With kRegionSpan at 0.01, the region is 0.01 degrees tall and wide around the
        // coordinate; regionThatFits then adjusts it to the map.
        const auto region =
            ui::CoordinateRegionMake(coordinate, ui::CoordinateSpan{kRegionSpan, kRegionSpan});
        mapView_->setRegion(mapView_->regionThatFits(region), true);
    }
    if (isSendLocation_ && sendButton_) {
        sendButton_->setEnabled(true);
    }
    createAnnotationWithCoords(coordinate);
}

void LocationViewController::createAnnotationWithCoords(ui::LocationCoordinate2D coordinate)
{
    if (!mapView_) {
        return;
    }
    // A single pin is reused: it is taken off the map, moved and put back, so this screen shows at
    // most one pin.
    if (annotation_) {
        mapView_->removeAnnotation(annotation_);
    } else {
        annotation_ = std::make_shared<ui::PointAnnotation>();
    }
    annotation_->coordinate = coordinate;
    mapView_->addAnnotation(annotation_);
}

void LocationViewController::sendLocation()
{
    if (auto target = delegate()) {
        target->sendLocationLatitude(currentLocationCoordinate_.latitude, currentLocationCoordinate_.longitude,
                                     addressString_);
    }
    // keep holds the screen alive while popping drops the navigation controller's reference.
    auto keep = sharedController();
    if (auto* nav = navigationController()) {
        nav->popViewController(true);
    }
}

void LocationViewController::back()
{
    // keep holds the screen alive while popping drops the navigation controller's reference.
    auto keep = sharedController();
    if (auto* nav = navigationController()) {
        nav->popViewController(true);
    }
}

void LocationViewController::viewDidDisappear(bool animated)
{
    ui::ViewController::viewDidDisappear(animated);
    tearDownMap();
}

void LocationViewController::tearDownMap()
{
    if (!mapView_) {
        return;
    }
    // mapView_ is emptied first, so handlers that check mapView_ ignore the map while it is
    // dismantled, and a second call returns at once.
    auto map = std::move(mapView_);
    mapView_.reset();
    map->setShowsUserLocation(false);
    map->setUserTrackingMode(ui::UserTrackingMode::None);
    map->layer().removeAllAnimations();
    map->removeAnnotations(map->annotations());
    map->removeOverlays(map->overlays());
    map->removeFromSuperview();
    // The delegate is cleared last, after the position, pins and overlays are gone.
    map->setDelegate({});
}
