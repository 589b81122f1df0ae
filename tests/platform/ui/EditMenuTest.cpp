// The edit menu drawn over its target and tapped by title, what takes it
// away, and the general pasteboard's text.

#include <gtest/gtest.h>

#include <functional>

#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/MenuController.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/ScrollView.h"
#include "tests/platform/ui/UiTest.h"

namespace {

using ui::MenuController;

// The target is the view the menu points at. The button near the bottom counts its taps, to show
// whether touches pass through the menu.
class EditMenuTest : public ui_test::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        screen = std::make_shared<ui::ViewController>();
        show(screen);
        target = std::make_shared<ui::View>(ui::Rect(100, 300, 150, 40));
        screen->view()->addSubview(target);
        under = ui::Button::create(ui::ButtonType::Custom, ui::Rect(0, 600, 80, 40));
        under->setTitle("下面");
        under->addAction(ui::ControlEventTouchUpInside, [this](ui::Control&) { ++underTaps; });
        screen->view()->addSubview(under);
        driver.settle();
    }
    // Installs two items that record their titles and aims the menu at a rect in the target's
    // coordinates. It shows the menu animated and settles so the animation has finished.
    void showMenu(ui::Rect rect)
    {
        auto& menu = MenuController::sharedMenuController();
        menu.setMenuItems({{"复制", [this] { chosen.push_back("复制"); }}, {"删除", [this] { chosen.push_back("删除"); }}});
        menu.setTargetRect(rect, target);
        menu.setMenuVisible(true, true);
        driver.settle();
    }

    std::shared_ptr<ui::ViewController> screen;
    std::shared_ptr<ui::View> target;
    std::shared_ptr<ui::Button> under;
    std::vector<std::string> chosen;
    int underTaps = 0;
};

TEST_F(EditMenuTest, ShowsItsItemsAboveTheTargetAndRunsTheTappedOne)
{
    showMenu(target->bounds());
    auto& menu = MenuController::sharedMenuController();
    ASSERT_TRUE(menu.isMenuVisible());
    ASSERT_TRUE(menu.menuView());
    // Converting to nullptr gives window coordinates, the space the menu frame is checked in.
    const ui::Rect onScreen = target->convertRectToView(target->bounds(), nullptr);
    // The menu must end at or above the target's top and be centred on it within one point.
    EXPECT_LE(menu.menuFrame().maxY(), onScreen.minY());
    EXPECT_NEAR(menu.menuFrame().midX(), onScreen.midX(), 1);
    EXPECT_TRUE(driver.hasText("复制"));
    EXPECT_TRUE(driver.hasText("删除"));

    // Choosing an item runs its action and takes the menu and its view away.
    driver.tapMenuItem("删除");
    EXPECT_EQ(chosen, std::vector<std::string>{"删除"});
    EXPECT_FALSE(menu.isMenuVisible());
    EXPECT_FALSE(menu.menuView());
    EXPECT_FALSE(driver.hasText("复制"));
}

// A touch elsewhere reaches what it touches, and the menu goes with it.
TEST_F(EditMenuTest, GoesBelowATargetAtTheTopAndLetsOtherTouchesThrough)
{
    // The rect sits 290 above the target's top at y 300, so 10 from the screen's top. With no room
    // above, the menu must go below it.
    showMenu(ui::Rect(0, -290, 150, 10));  // the target's top edge is near the screen's top
    auto& menu = MenuController::sharedMenuController();
    const ui::Rect onScreen = target->convertRectToView(ui::Rect(0, -290, 150, 10), nullptr);
    EXPECT_GE(menu.menuFrame().minY(), onScreen.maxY());

    // The tap both reaches the button and dismisses the menu without choosing an item.
    driver.tap(*under);
    EXPECT_EQ(underTaps, 1);
    EXPECT_FALSE(menu.isMenuVisible());
    EXPECT_FALSE(driver.hasText("复制"));
    EXPECT_TRUE(chosen.empty());
}

// The menu goes as the phone's does when its target looks away, and what
// it offered can no longer be chosen; other changes around it leave it up.
TEST_F(EditMenuTest, GoesWhenItsTargetLooksAwayAndOnlyThen)
{
    // Content 600 high in a 150-high frame, so the offset can change. The second scroll view never
    // holds the target.
    auto scroller = std::make_shared<ui::ScrollView>(ui::Rect(0, 400, 375, 150));
    scroller->setContentSize({375, 600});
    auto other = std::make_shared<ui::ScrollView>(ui::Rect(0, 100, 375, 100));
    other->setContentSize({375, 600});
    screen->view()->addSubview(scroller);
    screen->view()->addSubview(other);
    auto& menu = MenuController::sharedMenuController();
    struct Case {
        const char* name;
        bool inScroller;
        std::function<void()> step;
        bool goes;
    };
    // The first five steps must dismiss the menu; the last two must leave it up.
    const Case cases[] = {
        {"a tap elsewhere", false, [&] { driver.tap(*under); }, true},
        {"its view leaves the window", false, [&] { target->removeFromSuperview(); }, true},
        {"its screen is covered", false,
         [&] { screen->presentViewController(std::make_shared<ui::ViewController>(), false); }, true},
        {"a scroll view holding it scrolls", true,
         [&] {
             scroller->setContentOffset({0, 40});
         },
         true},
        {"the application goes to the background", false, [&] { ui::Application::shared().enterBackground(); }, true},
        {"another scroll view scrolls", true,
         [&] {
             other->setContentOffset({0, 40});
         },
         false},
        {"its view moves within the window", true, [&] { screen->view()->addSubview(target); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        (c.inScroller ? scroller : screen->view())->addSubview(target);
        showMenu(target->bounds());
        ASSERT_TRUE(menu.isMenuVisible());
        c.step();
        driver.settle();
        EXPECT_EQ(menu.isMenuVisible(), !c.goes);
        EXPECT_EQ(driver.hasText("删除"), !c.goes);
        if (c.goes) {
            // Once gone, the menu refuses its items both directly and through the driver, and no
            // action runs.
            EXPECT_FALSE(menu.chooseItem("删除"));
            EXPECT_FALSE(driver.tryTapMenuItem("删除"));
            EXPECT_TRUE(chosen.empty());
        }
        // Back as it was.
        if (screen->presentedViewController()) {
            screen->dismissViewController(false);
        }
        ui::Application::shared().becomeActive();
        scroller->setContentOffset({0, 0});
        other->setContentOffset({0, 0});
        menu.setMenuVisible(false);
        driver.settle();
    }
}

TEST_F(EditMenuTest, EmptiedItemsHideTheMenuAndMissingItemsAreReported)
{
    // Nothing has been shown yet in this test, so the refusal reports that there is no menu.
    auto result = driver.tryTapMenuItem("复制");
    EXPECT_FALSE(result);
    EXPECT_NE(result.reason.find("no edit menu"), std::string::npos);

    showMenu(target->bounds());
    result = driver.tryTapMenuItem("粘贴");
    EXPECT_FALSE(result);
    EXPECT_NE(result.reason.find("粘贴"), std::string::npos);

    // Emptying the items hides a menu that was showing.
    MenuController::sharedMenuController().setMenuItems({});
    EXPECT_FALSE(MenuController::sharedMenuController().isMenuVisible());
    EXPECT_FALSE(driver.hasText("删除"));
    EXPECT_TRUE(chosen.empty());
}

TEST_F(EditMenuTest, AMenuWhoseTargetIsGoneDoesNotShow)
{
    auto& menu = MenuController::sharedMenuController();
    menu.setMenuItems({{"复制", {}}});
    // Only the temporary held the view, so setMenuVisible finds no target and the menu stays
    // hidden.
    menu.setTargetRect(ui::Rect(0, 0, 10, 10), std::make_shared<ui::View>());  // released at once
    menu.setMenuVisible(true);
    EXPECT_FALSE(menu.isMenuVisible());
    EXPECT_FALSE(menu.menuView());
}

TEST(PasteboardTest, KeepsTheLastTextAndStartsEmpty)
{
    auto& pasteboard = ui::Pasteboard::generalPasteboard();
    // The general pasteboard is shared, so it is reset first. The change count counts the two sets
    // since then.
    pasteboard.reset();
    EXPECT_FALSE(pasteboard.string());
    pasteboard.setString("第一段");
    pasteboard.setString("你好😁");
    EXPECT_EQ(pasteboard.string(), std::optional<std::string>("你好😁"));
    EXPECT_EQ(pasteboard.changeCount(), 2);
    // An empty string is kept as a value, unlike the empty pasteboard after reset.
    pasteboard.setString("");
    EXPECT_EQ(pasteboard.string(), std::optional<std::string>(""));
    pasteboard.reset();
    EXPECT_FALSE(pasteboard.string());
}

}  // namespace
