// The location screen: a place shown in view mode, and send mode following
// the device's position through the map and the geocoder stand-ins.

#include <gtest/gtest.h>

#include "chat/location/LocationViewController.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "platform/core/Sandbox.h"
#include "platform/services/Location.h"
#include "platform/ui/Animation.h"
#include "platform/ui/BarItems.h"
#include "tests/chat/ChatScreenSupport.h"

using namespace messages_test;

namespace {

using platform::LocationEnvironment;

// Records every place handed to the delegate, so a test can check both the count and the values
// sent.
class SentPlaces : public LocationViewDelegate {
public:
    struct Place {
        double latitude;
        double longitude;
        std::string address;
    };
    std::vector<Place> places;
    void sendLocationLatitude(double latitude, double longitude, const std::string& address) override
    {
        places.push_back({latitude, longitude, address});
    }
};

class LocationScreenTest : public ChatScreenFixture {
protected:
    void SetUp() override
    {
        ChatScreenFixture::SetUp();
        // The location environment is shared across tests. Resetting it before and after each test
        // keeps position, placemarks, errors and the call log from leaking between tests.
        env().reset();
        showInTab(std::make_shared<ui::ViewController>(), 0);
    }
    void TearDown() override
    {
        env().reset();
        ChatScreenFixture::TearDown();
    }
    static LocationEnvironment& env() { return LocationEnvironment::shared(); }
    // Pushes without animation and lets the driver settle, so the screen's appearance work has run
    // before the test inspects it.
    std::shared_ptr<LocationViewController> push(std::shared_ptr<LocationViewController> screen)
    {
        nav()->pushViewController(screen, false);
        driver.settle();
        return screen;
    }
    // Sets the placemarks before the position, so the geocoding triggered by the new position sees
    // these names.
    static void moveTo(double latitude, double longitude, std::vector<platform::Placemark> names)
    {
        env().setPlacemarks(std::move(names));
        env().setPosition(platform::Location{{latitude, longitude}});
    }
    // The HUD counts as showing only if it exists, is not hidden, and is still in a view
    // hierarchy.
    static bool hudShows(const LocationViewController& screen)
    {
        auto hud = HUD(screen);
        return hud && !hud->isHidden() && hud->superview();
    }
    // Expects exactly one annotation. If there is none it returns a default coordinate, so the
    // comparison fails instead of crashing.
    static ui::LocationCoordinate2D pin(const LocationViewController& screen)
    {
        const auto& pins = screen.mapView()->annotations();
        EXPECT_EQ(pins.size(), 1u);
        return pins.empty() ? ui::LocationCoordinate2D{} : pins.front()->coordinate;
    }
};

TEST_F(LocationScreenTest, ViewModeShowsThePlaceWithAPinAndNoSendButton)
{
    auto screen = push(std::make_shared<LocationViewController>(ui::LocationCoordinate2D{30.2592, 120.149}));
    ASSERT_TRUE(screen->mapView());
    auto& map = *screen->mapView();
    EXPECT_EQ(screen->title(), "位置信息");
    EXPECT_EQ(map.mapType(), ui::MapType::Standard);
    EXPECT_TRUE(map.isZoomEnabled());
    EXPECT_EQ(map.frame().size, screen->view()->bounds().size);
    EXPECT_EQ(pin(*screen), (ui::LocationCoordinate2D{30.2592, 120.149}));
    EXPECT_EQ(map.region().center, (ui::LocationCoordinate2D{30.2592, 120.149}));
    // The span is the map's fitted form of a 0.01-degree region. The smaller of the two deltas
    // stays exactly 0.01, while the other may be widened to fit.
    const auto fitted = map.regionThatFits(ui::CoordinateRegionMake({30.2592, 120.149}, {0.01, 0.01}));
    EXPECT_DOUBLE_EQ(map.region().span.latitudeDelta, fitted.span.latitudeDelta);
    EXPECT_DOUBLE_EQ(map.region().span.longitudeDelta, fitted.span.longitudeDelta);
    EXPECT_DOUBLE_EQ(std::min(map.region().span.latitudeDelta, map.region().span.longitudeDelta), 0.01);
    EXPECT_TRUE(map.lastRegionChangeAnimated());
    EXPECT_FALSE(map.showsUserLocation());
    EXPECT_FALSE(screen->sendButton());
    EXPECT_FALSE(screen->navigationItem().rightBarButtonItem());
    EXPECT_FALSE(screen->locationManager());
    EXPECT_FALSE(hudShows(*screen));
    // View mode never touches location services, so nothing is logged and no manager exists.
    EXPECT_TRUE(env().log.lines().empty());
    // After the region change the map is the view's topmost subview.
    EXPECT_EQ(screen->view()->subviews().back(), screen->mapView());
}

// Send mode: disabled until a position geocodes; later positions move the
// pin; a position without a name changes nothing; sending hands over the
// latest named place and pops.
TEST_F(LocationScreenTest, SendModeFollowsThePositionAndSendsTheLatestNamedPlace)
{
    // The first position's geocoding fails. The screen must stay disabled with the "locating" HUD
    // even though a placemark is available.
    env().setGeocodeError(platform::LocationError{8, "no result", ""});
    moveTo(30.25, 120.15, {{"西湖"}});
    auto places = std::make_shared<SentPlaces>();
    auto screen = std::make_shared<LocationViewController>();
    screen->setDelegate(places);
    push(screen);
    ASSERT_TRUE(screen->sendButton());
    EXPECT_FALSE(screen->sendButton()->isEnabled());
    EXPECT_TRUE(hudShows(*screen));
    EXPECT_EQ(HUD(*screen)->labelText(), "正在定位...");
    EXPECT_TRUE(screen->mapView()->showsUserLocation());
    ASSERT_TRUE(screen->locationManager());
    // The manager is set to a 5-unit distance filter and navigation-grade accuracy, and permission
    // is requested when the screen opens.
    EXPECT_EQ(screen->locationManager()->distanceFilter, 5);
    EXPECT_EQ(screen->locationManager()->desiredAccuracy, platform::kLocationAccuracyBestForNavigation);
    EXPECT_TRUE(env().log.contains("requestWhenInUseAuthorization"));
    EXPECT_TRUE(screen->mapView()->annotations().empty());

    // Geocoded without a result: still waiting.
    env().setGeocodeError(std::nullopt);
    // A position that geocodes with an empty placemark list is not a named place. The button stays
    // off, the HUD stays up, and the address stays empty.
    moveTo(30.26, 120.16, {});
    driver.settle();
    EXPECT_FALSE(screen->sendButton()->isEnabled());
    EXPECT_TRUE(hudShows(*screen));
    EXPECT_EQ(screen->addressString(), "");

    moveTo(30.27, 120.17, {{"断桥"}});
    driver.settle();
    EXPECT_TRUE(screen->sendButton()->isEnabled());
    EXPECT_FALSE(hudShows(*screen));
    EXPECT_EQ(screen->addressString(), "断桥");
    EXPECT_EQ(pin(*screen), (ui::LocationCoordinate2D{30.27, 120.17}));
    EXPECT_EQ(screen->mapView()->region().center, (ui::LocationCoordinate2D{30.27, 120.17}));

    // When several placemarks come back, only the first name is used.
    moveTo(30.28, 120.18, {{"北山街"}, {"另一个名字"}});
    driver.settle();
    EXPECT_EQ(pin(*screen), (ui::LocationCoordinate2D{30.28, 120.18}));
    EXPECT_EQ(screen->addressString(), "北山街");

    // A position without a name leaves both the pin and the address at the last named place. That
    // place is what gets sent below.
    moveTo(30.29, 120.19, {});
    driver.settle();
    EXPECT_EQ(pin(*screen), (ui::LocationCoordinate2D{30.28, 120.18}));
    EXPECT_EQ(screen->addressString(), "北山街");

    // The button sits in the bar of the navigation wrapper the chat pushes through; this stack has none.
    ASSERT_TRUE(screen->sendButton()->isEnabled());
    screen->sendButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    driver.settle();
    ASSERT_EQ(places->places.size(), 1u);
    EXPECT_DOUBLE_EQ(places->places[0].latitude, 30.28);
    EXPECT_DOUBLE_EQ(places->places[0].longitude, 120.18);
    EXPECT_EQ(places->places[0].address, "北山街");
    // After sending, the screen pops itself off the stack.
    EXPECT_NE(topScreen(), screen);
}

TEST_F(LocationScreenTest, LocatingFailuresHideTheIndicatorAndExplainAnUnknownPlace)
{
    struct Case {
        const char* name;
        int code;
        bool alert;
    };
    // Both failures hide the HUD and leave sending off, but only the "location unknown" case shows
    // an alert with the error's suggestion text. The screen is popped at the end of each case so
    // the next case starts fresh.
    for (const auto& c : {Case{"location unknown", 0, true}, Case{"denied", 1, false}}) {
        SCOPED_TRACE(c.name);
        env().setPosition(std::nullopt);
        env().setPositionError(platform::LocationError{c.code, "定位失败", "请到开阔处再试"});
        auto screen = push(std::make_shared<LocationViewController>());
        EXPECT_FALSE(hudShows(*screen));
        EXPECT_EQ(driver.isAlertShown(), c.alert);
        if (c.alert) {
            EXPECT_TRUE(driver.hasText("请到开阔处再试"));
            driver.tapAlertButton("确定");
        }
        EXPECT_FALSE(screen->sendButton()->isEnabled());
        nav()->popViewController(false);
        driver.settle();
    }
}

// Services switched off: no location manager and no permission asked; the
// indicator shows until the map reports that it cannot locate.
TEST_F(LocationScreenTest, ServicesSwitchedOff)
{
    // With services off, the HUD is already up right after the push, before settling. It goes away
    // once the map reports that it cannot locate.
    env().setServicesEnabled(false);
    auto screen = std::make_shared<LocationViewController>();
    nav()->pushViewController(screen, false);
    EXPECT_TRUE(hudShows(*screen));
    driver.settle();
    EXPECT_FALSE(screen->locationManager());
    EXPECT_FALSE(env().log.contains("requestWhenInUseAuthorization"));
    EXPECT_FALSE(hudShows(*screen));
    EXPECT_FALSE(driver.isAlertShown());
    EXPECT_FALSE(screen->sendButton()->isEnabled());
}

TEST_F(LocationScreenTest, AnUndecidedPermissionIsAskedAgain)
{
    auto screen = push(std::make_shared<LocationViewController>());
    ASSERT_TRUE(screen->locationManager());
    env().log.clear();
    using S = platform::AuthorizationStatus;
    // None of these statuses triggers a new request. Only NotDetermined asks for permission again.
    for (S status : {S::Denied, S::AuthorizedWhenInUse, S::Restricted, S::AuthorizedAlways}) {
        screen->didChangeAuthorizationStatus(*screen->locationManager(), status);
    }
    EXPECT_TRUE(env().log.lines().empty());
    screen->didChangeAuthorizationStatus(*screen->locationManager(), S::NotDetermined);
    EXPECT_EQ(env().log.lines(), std::vector<std::string>{"requestWhenInUseAuthorization"});
}

// When the view disappears, the screen drops its map and strips it of delegate, tracking,
// annotations, overlays and layer animations. Once the local reference is gone, nothing else keeps
// the map alive.
TEST_F(LocationScreenTest, TheMapIsLetGoWhenTheViewDisappears)
{
    auto screen = push(std::make_shared<LocationViewController>());
    std::weak_ptr<ui::MapView> weak = screen->mapView();
    {
        auto map = screen->mapView();
        ASSERT_EQ(map->annotations().size(), 1u);
        // A layer animation is added so the test can show that teardown removes animations too.
        map->layer().addAnimation(std::make_shared<ui::LayerAnimation>(), "pulse");
        nav()->popViewController(false);
        driver.settle();
        EXPECT_FALSE(screen->mapView());
        EXPECT_FALSE(map->superview());
        EXPECT_FALSE(map->delegate());
        EXPECT_FALSE(map->showsUserLocation());
        EXPECT_EQ(map->userTrackingMode(), ui::UserTrackingMode::None);
        EXPECT_TRUE(map->annotations().empty());
        EXPECT_TRUE(map->overlays().empty());
        EXPECT_TRUE(map->layer().animationKeys().empty());
    }
    // Once the block's local map pointer is released and the queue settles, the weak reference
    // must expire.
    settle();
    EXPECT_TRUE(weak.expired());
    // A later position reaches no map and no screen.
    moveTo(1, 2, {{"别处"}});
    settle();
    EXPECT_EQ(screen->addressString(), "东城区");
}

TEST_F(LocationScreenTest, TheSharedSendModeScreen)
{
    // defaultLocation returns the same shared send-mode screen on every call. A screen built with
    // a coordinate is in view mode.
    auto shared = LocationViewController::defaultLocation();
    EXPECT_EQ(shared, LocationViewController::defaultLocation());
    EXPECT_TRUE(shared->isSendLocation());
    EXPECT_FALSE(std::make_shared<LocationViewController>(ui::LocationCoordinate2D{1, 2})->isSendLocation());
}

}  // namespace
