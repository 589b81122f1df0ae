#pragma once

#include <memory>
#include <string>

#include "platform/services/Location.h"
#include "platform/ui/Button.h"
#include "platform/ui/MapView.h"
#include "platform/ui/ViewController.h"

// Receives the place chosen on the location screen in send mode.
class LocationViewDelegate {
public:
    virtual ~LocationViewDelegate() = default;
    virtual void sendLocationLatitude(double latitude, double longitude, const std::string& address) = 0;
};

// The map screen of location messages. In view mode it shows the place of a
// message with a pin. In send mode it follows the device's own position,
// names it by reverse geocoding and hands the place to its delegate with the
// send button. The map lives from the loading of the view until the view
// disappears.
class LocationViewController : public ui::ViewController,
                               public ui::MapViewDelegate,
                               public platform::LocationManagerDelegate {
public:
    // The span of the shown region, in degrees of latitude and of longitude.
    static constexpr double kRegionSpan = 0.01;

    // View mode, showing that place.
    explicit LocationViewController(ui::LocationCoordinate2D location);
    // Send mode.
    LocationViewController();
    ~LocationViewController() override;
    std::string className() const override { return "LocationViewController"; }

    // A shared send-mode screen, made on first use.
    static std::shared_ptr<LocationViewController> defaultLocation();

    bool isSendLocation() const { return isSendLocation_; }
    const ui::LocationCoordinate2D& currentLocationCoordinate() const { return currentLocationCoordinate_; }
    const std::string& addressString() const { return addressString_; }
    std::shared_ptr<LocationViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<LocationViewDelegate> delegate) { delegate_ = std::move(delegate); }

    const std::shared_ptr<ui::MapView>& mapView() const { return mapView_; }
    const ui::PointAnnotationPtr& annotation() const { return annotation_; }
    const std::shared_ptr<platform::LocationManager>& locationManager() const { return locationManager_; }
    // The send button of send mode (null in view mode).
    const std::shared_ptr<ui::Button>& sendButton() const { return sendButton_; }

    void back();
    void sendLocation();

    void viewDidLoad() override;
    void viewDidDisappear(bool animated) override;

    // Map
    void mapViewDidUpdateUserLocation(ui::MapView& mapView, const ui::UserLocation& userLocation) override;
    void mapViewDidFailToLocateUserWithError(ui::MapView& mapView, const ui::MapError& error) override;
    void mapViewRegionDidChangeAnimated(ui::MapView& mapView, bool animated) override;
    // Location manager
    void didChangeAuthorizationStatus(platform::LocationManager& manager,
                                      platform::AuthorizationStatus status) override;

private:
    void startLocation();
    void createAnnotationWithCoords(ui::LocationCoordinate2D coordinate);
    void removeToLocation(ui::LocationCoordinate2D coordinate);
    // Lets go of the map: no user position, no pins, no overlays, no delegate.
    void tearDownMap();

    bool isSendLocation_ = false;
    ui::LocationCoordinate2D currentLocationCoordinate_;
    std::string addressString_;
    std::shared_ptr<ui::MapView> mapView_;
    ui::PointAnnotationPtr annotation_;
    std::shared_ptr<platform::LocationManager> locationManager_;
    std::weak_ptr<LocationViewDelegate> delegate_;
    std::shared_ptr<ui::Button> sendButton_;
};
