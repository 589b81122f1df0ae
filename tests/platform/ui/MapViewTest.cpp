// The map view stand-in: regions fitted to the view, pins, the user's
// position from the position feed with its delegate calls, and drawing.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/graphics/Canvas.h"
#include "platform/ui/MapView.h"
#include "tests/platform/ui/UiTest.h"

namespace {

using ui::CoordinateRegionMake;
using ui::CoordinateSpan;
using ui::LocationCoordinate2D;
using ui::MapView;
using ui::UserPositionFeed;

// Records each delegate call as one string in arrival order, so tests compare whole sequences;
// lastError keeps the latest failure for its fields.
class MapLog : public ui::MapViewDelegate {
public:
    std::vector<std::string> calls;
    ui::MapError lastError;
    void mapViewDidUpdateUserLocation(MapView&, const ui::UserLocation& location) override
    {
        // Four decimals make 31.3 print as 31.3000, matching the expected strings exactly.
        char text[64];
        std::snprintf(text, sizeof text, "located %.4f,%.4f", location.coordinate.latitude,
                      location.coordinate.longitude);
        calls.push_back(text);
    }
    void mapViewDidFailToLocateUserWithError(MapView&, const ui::MapError& error) override
    {
        lastError = error;
        calls.push_back("failed " + std::to_string(error.code));
    }
    void mapViewRegionWillChangeAnimated(MapView&, bool animated) override
    {
        calls.push_back(animated ? "will animated" : "will");
    }
    void mapViewRegionDidChangeAnimated(MapView&, bool animated) override
    {
        calls.push_back(animated ? "did animated" : "did");
    }
};

class MapViewTest : public ui_test::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // The feed gets a position and is settled before the map exists, so showing the user's
        // location later finds it already published.
        publish(true, LocationCoordinate2D{31.2304, 121.4737});
        settle();
        map = std::make_shared<MapView>(ui::Rect(0, 0, 300, 600));
        map->setDelegate(log);
    }
    // Builds a whole feed state on each call; the error defaults to the denied code, which the
    // last user-position test relies on.
    static void publish(bool enabled, std::optional<LocationCoordinate2D> position,
                        ui::MapError error = {ui::kLocationErrorDenied, "位置不可用", ""})
    {
        UserPositionFeed::State state;
        state.servicesEnabled = enabled;
        state.position = position;
        state.error = error;
        UserPositionFeed::shared().publish(state);
    }

    std::shared_ptr<MapView> map;
    std::shared_ptr<MapLog> log = std::make_shared<MapLog>();
};

// The larger of the two scales wins, the centre stays, and the result keeps
// the view's proportions (longitude degrees shrinking with the latitude).
TEST_F(MapViewTest, RegionsAreFittedToTheViewsProportions)
{
    struct Case {
        ui::Rect frame;
        LocationCoordinate2D center;
        CoordinateSpan span;
        CoordinateSpan expected;
    };
    // cos 40° is about 0.766, so 0.01 degrees of longitude covers less ground than 0.01 of
    // latitude and the fitted longitude span widens to 0.01 / c40.
    const double c40 = std::cos(40 * M_PI / 180);
    const Case cases[] = {
        // Tall view at the equator: the longitude span decides.
        {{0, 0, 300, 600}, {0, 10}, {0.01, 0.01}, {0.02, 0.01}},
        // Wide view at the equator: the latitude span decides.
        {{0, 0, 600, 300}, {0, 10}, {0.01, 0.01}, {0.01, 0.02}},
        // Square view at 40 degrees: a degree of longitude is narrower.
        {{0, 0, 400, 400}, {40, 116}, {0.01, 0.01}, {0.01, 0.01 / c40}},
        // Nothing to fit into: the region as given.
        {{0, 0, 0, 0}, {40, 116}, {0.01, 0.03}, {0.01, 0.03}},
    };
    // Tall case traced: 300 by 600 points with 0.01 by 0.01 degrees gives 0.01/300 degrees per
    // point across and 0.01/600 down; the larger, 0.01/300, wins, so 600 points down need 0.02
    // degrees of latitude.
    for (const auto& c : cases) {
        MapView view(c.frame);
        auto fitted = view.regionThatFits(CoordinateRegionMake(c.center, c.span));
        EXPECT_EQ(fitted.center, c.center);
        EXPECT_NEAR(fitted.span.latitudeDelta, c.expected.latitudeDelta, 1e-9) << c.frame.width();
        EXPECT_NEAR(fitted.span.longitudeDelta, c.expected.longitudeDelta, 1e-9) << c.frame.width();
    }
}

TEST_F(MapViewTest, SettingARegionReportsWillAtOnceAndDidOnTheNextTurn)
{
    // The will call arrives inside setRegion and the did call only after settling, both marked
    // animated.
    map->setRegion(CoordinateRegionMake({30, 120}, {0.01, 0.01}), true);
    EXPECT_EQ(log->calls, std::vector<std::string>{"will animated"});
    settle();
    EXPECT_EQ(log->calls, (std::vector<std::string>{"will animated", "did animated"}));
    EXPECT_EQ(map->region().center, (LocationCoordinate2D{30, 120}));
    EXPECT_EQ(map->regionChanges(), 1);
    EXPECT_TRUE(map->lastRegionChangeAnimated());

    // setCenterCoordinate with no animation reports a plain did.
    map->setCenterCoordinate({31, 121}, false);
    settle();
    EXPECT_EQ(log->calls.back(), "did");
    EXPECT_EQ(map->region().center, (LocationCoordinate2D{31, 121}));

    // A map released before its turn reports nothing.
    map->setRegion(CoordinateRegionMake({0, 0}, {1, 1}), false);
    // Releasing the map before settling drops its queued did, so the last entry stays will.
    map.reset();
    settle();
    EXPECT_EQ(log->calls.back(), "will");
}

TEST_F(MapViewTest, PinsAreAddedOnceAndRemoved)
{
    auto a = std::make_shared<ui::PointAnnotation>();
    auto b = std::make_shared<ui::PointAnnotation>();
    map->addAnnotation(a);
    // The repeated a and the nullptr are ignored, leaving two pins.
    map->addAnnotation(a);
    map->addAnnotation(b);
    map->addAnnotation(nullptr);
    EXPECT_EQ(map->annotations().size(), 2u);
    map->removeAnnotation(a);
    EXPECT_EQ(map->annotations(), std::vector<ui::PointAnnotationPtr>{b});
    // Passing the map's own list removes every pin; overlays are removed the same way below.
    map->removeAnnotations(map->annotations());
    EXPECT_TRUE(map->annotations().empty());

    auto overlay = std::make_shared<ui::MapOverlay>();
    map->addOverlay(overlay);
    map->removeOverlays(map->overlays());
    EXPECT_TRUE(map->overlays().empty());
}

// The user's position: the first report on the next turn, later positions
// from the feed, an unchanged feed reporting nothing, the follow mode
// recentring, and the failures.
TEST_F(MapViewTest, TheUserPositionFollowsTheFeed)
{
    // Nothing is reported until the next turn; then Follow recentres the map, so the location
    // report sits between an animated will and did.
    map->setUserTrackingMode(ui::UserTrackingMode::Follow);
    map->setShowsUserLocation(true);
    EXPECT_TRUE(log->calls.empty());
    settle();
    EXPECT_EQ(log->calls, (std::vector<std::string>{"will animated", "located 31.2304,121.4737", "did animated"}));
    EXPECT_TRUE(map->userLocation().located);
    EXPECT_EQ(map->region().center, (LocationCoordinate2D{31.2304, 121.4737}));

    log->calls.clear();
    // Republishing the same position reports nothing.
    publish(true, LocationCoordinate2D{31.2304, 121.4737});
    settle();
    EXPECT_TRUE(log->calls.empty());

    // With tracking off a new position is reported but the region keeps its old centre.
    map->setUserTrackingMode(ui::UserTrackingMode::None);
    publish(true, LocationCoordinate2D{31.3, 121.5});
    settle();
    EXPECT_EQ(log->calls, std::vector<std::string>{"located 31.3000,121.5000"});
    EXPECT_EQ(map->region().center, (LocationCoordinate2D{31.2304, 121.4737}));

    log->calls.clear();
    // The same failure published twice is reported once; failed 0 is the location-unknown code,
    // and the recovery suggestion is passed through.
    publish(true, std::nullopt, {ui::kLocationErrorLocationUnknown, "位置未知", "请到开阔处再试"});
    publish(true, std::nullopt, {ui::kLocationErrorLocationUnknown, "位置未知", "请到开阔处再试"});
    settle();
    EXPECT_EQ(log->calls, std::vector<std::string>{"failed 0"});
    EXPECT_EQ(log->lastError.recoverySuggestion, "请到开阔处再试");

    log->calls.clear();
    // Hiding the user's location clears located, and feed changes while hidden report nothing.
    map->setShowsUserLocation(false);
    EXPECT_FALSE(map->userLocation().located);
    publish(false, LocationCoordinate2D{1, 2});
    settle();
    EXPECT_TRUE(log->calls.empty());
    // Showing again with services disabled reports the default denied error, code 1, carrying a
    // recovery suggestion.
    map->setShowsUserLocation(true);
    settle();
    EXPECT_EQ(log->calls, std::vector<std::string>{"failed 1"});
    EXPECT_FALSE(log->lastError.recoverySuggestion.empty());
}

TEST_F(MapViewTest, DrawsAGridWithItsPinsAndTheUserDot)
{
    map->setRegion(CoordinateRegionMake({30, 120}, {0.01, 0.01}), false);
    auto pin = std::make_shared<ui::PointAnnotation>();
    pin->coordinate = {30.001, 120.001};
    map->addAnnotation(pin);
    map->setShowsUserLocation(true);
    publish(true, LocationCoordinate2D{29.999, 119.999});
    settle();

    // A 300 by 600 canvas at scale 1 matches the map's frame, so map points are canvas pixels.
    platform::Canvas canvas({300, 600}, 1);
    map->draw(canvas);
    const ui::Point head = map->convertCoordinate(pin->coordinate);
    const ui::Point dot = map->convertCoordinate({29.999, 119.999});
    // The pin head's colour is sampled 5 points right of and 24 above the pin's coordinate, the
    // user dot's at its exact point.
    EXPECT_EQ(canvas.pixelAt({head.x + 5, head.y - 24}), platform::Color::rgb(230, 60, 50));
    EXPECT_EQ(canvas.pixelAt({dot.x, dot.y}), platform::Color::rgb(0, 122, 255));
    // Full opacity in the corner, away from pin and dot, shows the background is drawn there.
    EXPECT_EQ(canvas.pixelAt({3, 3}).a, 1.0);
}

}  // namespace
