/*
 * Checks the swipe guide that the home screen lays over its window. The guide appears half a
 * second after the screen loads, but only when the build stored under CFBundleVersion in user
 * defaults is missing or differs from the running build, and a tap removes it. guide() finds it by
 * looking for the home screen's maskView among the window's direct subviews, so a guide the screen
 * still holds but has taken off the window counts as absent.
 */
#include <gtest/gtest.h>

#include "platform/core/Json.h"
#include "platform/core/Sandbox.h"
#include "platform/core/UserDefaults.h"
#include "tests/home/HomeScreenTest.h"

namespace home_testing {
namespace {

class SwipeGuideTest : public HomeScreenTest {
protected:
    // The guide on the window, or null.
    std::shared_ptr<ui::ImageView> guide() const
    {
        for (const auto& view : window->subviews()) {
            if (view == home->maskView) {
                return home->maskView;
            }
        }
        return nullptr;
    }
};

TEST_F(SwipeGuideTest, ShownOnceAfterAnInstallOrANewBuild)
{
    struct Case {
        const char* what;
        std::optional<std::string> storedBuild;
        bool shown;
    };
    // The running build is "100", as the remembered value checked below shows. A stored "100" is
    // therefore the same build, and "99" is a different one.
    const Case cases[] = {{"first install", std::nullopt, true},
                          {"same build", std::string("100"), false},
                          {"new build", std::string("99"), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto& defaults = platform::UserDefaults::standard();
        if (c.storedBuild) {
            defaults.setString("CFBundleVersion", *c.storedBuild);
        } else {
            defaults.removeObjectForKey("CFBundleVersion");
        }
        showHome();
        // Half a second after the screen loaded, not before.
        EXPECT_FALSE(guide());
        // 0.4 seconds is still short of the half-second mark; the next 0.2 seconds passes it.
        driver.advance(0.4);
        EXPECT_FALSE(guide());
        driver.advance(0.2);
        ASSERT_EQ(bool(guide()), c.shown) << driver.dump();
        // The build is remembered at once.
        EXPECT_EQ(defaults.objectForKey("CFBundleVersion"), platform::Json("100"));
        if (!c.shown) {
            continue;
        }
        EXPECT_EQ(guide()->frame(), ui::Rect(0, 0, 375, 667));
        // It covers the tab bar: a tap on "首页" reaches the guide, which goes.
        driver.tapAt({30, 640});
        driver.settle(0);
        EXPECT_FALSE(guide());
        // The guide leaves the window, but the screen keeps its maskView.
        EXPECT_TRUE(home->maskView);
    }
}

TEST_F(SwipeGuideTest, ThePictureFitsTheScreenHeight)
{
    struct Case {
        double width, height;
        const char* picture;
    };
    // The picture follows the screen height; a 375 × 812 screen gets the same picture as 414 ×
    // 736.
    const Case cases[] = {{320, 480, "侧滑引导_4s"},
                          {320, 568, "侧滑引导_5s"},
                          {375, 667, "侧滑引导_6"},
                          {414, 736, "侧滑引导_6plus"},
                          {375, 812, "侧滑引导_6plus"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture);
        ui::Screen::setBounds(ui::Rect(0, 0, c.width, c.height));
        platform::UserDefaults::standard().removeObjectForKey("CFBundleVersion");
        showHome();
        driver.advance(0.5);
        ASSERT_TRUE(guide());
        EXPECT_EQ(guide()->image()->name(), c.picture);
        EXPECT_EQ(guide()->frame(), ui::Rect(0, 0, c.width, c.height));
    }
    // Restores the default bounds so that later tests start from 375 × 667.
    ui::Screen::setBounds(ui::Rect(0, 0, 375, 667));
}

}  // namespace
}  // namespace home_testing
