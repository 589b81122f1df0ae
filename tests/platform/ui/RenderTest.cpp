#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Render.h"
#include "platform/ui/TabBarController.h"
#include "tests/platform/ui/UiTest.h"

using namespace ui;

namespace {

class RenderTest : public ui_test::UiTest {};

TEST_F(RenderTest, BarsCornersBordersAndHiddenViewsAreDrawnAsLaidOut)
{
    auto home = std::make_shared<ViewController>();
    home->setTitle("首页");
    auto nav = std::make_shared<NavigationController>(home);
    auto tabs = std::make_shared<TabBarController>();
    auto forum = std::make_shared<ViewController>();
    forum->setTitle("论坛");
    forum->tabBarItem().setBadgeValue("5");
    tabs->setViewControllers({nav, forum});
    show(tabs);
    home->view()->setBackgroundColor(Color::white());
    auto card = std::make_shared<View>(Rect(20, 100, 200, 100));
    card->setBackgroundColor(Color::red());
    card->setCornerRadius(20);
    card->setClipsToBounds(true);
    card->setBorder(4, Color::blue());
    auto hidden = std::make_shared<View>(Rect(250, 100, 100, 100));
    hidden->setBackgroundColor(Color::green());
    hidden->setHidden(true);
    home->view()->addSubview(card);
    home->view()->addSubview(hidden);
    driver.settle();

    platform::Canvas canvas(Screen::bounds().size, 2);
    renderWindows(canvas, Window::visibleWindows());
    if (const char* keep = std::getenv("LUNAVY_KEEP_RENDERS")) {
        canvas.writePng(std::string(keep) + "/tabs.png");
    }
    EXPECT_EQ(canvas.pixelAt({120, 150}), Color::red());           // inside the card
    EXPECT_EQ(canvas.pixelAt({120, 101}), Color::blue());          // its border
    EXPECT_EQ(canvas.pixelAt({21, 101}), Color::white());          // a rounded corner cut away
    EXPECT_EQ(canvas.pixelAt({300, 150}), Color::white());         // the hidden view is not drawn
    EXPECT_GT(canvas.pixelAt({10, 40}).r, 0.9);                    // the light navigation bar
    platform::Color tabBar = canvas.pixelAt({5, 640});
    EXPECT_GT(tabBar.r, 0.9);
    EXPECT_LT(canvas.pixelAt({375 * 0.75 + 15, 620}).g, 0.5);      // the red badge on the second tab
}

}  // namespace
