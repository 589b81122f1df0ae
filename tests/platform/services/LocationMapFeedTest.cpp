// Map views showing the user's position follow the location stand-in.

#include <gtest/gtest.h>

#include "platform/services/Location.h"
#include "platform/ui/MapView.h"
#include "tests/support/LoopTest.h"

namespace {

using platform::LocationEnvironment;

class MapViewRecorder : public ui::MapViewDelegate {
public:
    std::vector<std::string> events;
    void mapViewDidUpdateUserLocation(ui::MapView&, const ui::UserLocation& location) override
    {
        // Latitude truncated to an int: 31.2 is recorded as 31.
        events.push_back("located " + std::to_string(static_cast<int>(location.coordinate.latitude)));
    }
    void mapViewDidFailToLocateUserWithError(ui::MapView&, const ui::MapError& error) override
    {
        // Keeps the error code and recovery suggestion, the two fields the test compares.
        events.push_back("failed " + std::to_string(error.code) + " " + error.recoverySuggestion);
    }
};

class LocationMapFeedTest : public testing_support::LoopTest {
protected:
    void TearDown() override
    {
        // Resets the shared environment before the loop's own teardown, so the next test starts
        // from its defaults.
        LocationEnvironment::shared().reset();
        LoopTest::TearDown();
    }
};

TEST_F(LocationMapFeedTest, EveryChangeOfTheEnvironmentReachesTheMap)
{
    auto& env = LocationEnvironment::shared();
    env.reset();
    auto recorder = std::make_shared<MapViewRecorder>();
    auto map = std::make_shared<ui::MapView>(ui::Rect(0, 0, 320, 480));
    map->setDelegate(recorder);
    // Showing the user location ties the map to the feed; the first event carries the reset
    // environment's position, latitude 39.
    map->setShowsUserLocation(true);
    settle();
    env.setPosition(platform::Location{{31.2, 121.5}});
    settle();
    env.setPosition(std::nullopt);
    env.setPositionError(platform::LocationError{0, "位置未知", "请到开阔处再试"});
    settle();
    // While services are off, the new position reaches no delegate; re-enabling delivers it once,
    // as located 22.
    env.setServicesEnabled(false);
    env.setPosition(platform::Location{{22.5, 114.1}});
    settle();
    env.setServicesEnabled(true);
    settle();
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"located 39", "located 31", "failed 0 请到开阔处再试",
                                                           "located 22"}));

    // The shared feed keeps the last position and the last error together.
    const auto state = ui::UserPositionFeed::shared().state();
    ASSERT_TRUE(state.position);
    EXPECT_DOUBLE_EQ(state.position->longitude, 114.1);
    EXPECT_EQ(state.error.recoverySuggestion, "请到开阔处再试");
}

}  // namespace
