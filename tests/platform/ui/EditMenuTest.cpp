// The edit menu drawn over its target and tapped by title, and the general
// pasteboard's text.

#include <gtest/gtest.h>

#include "platform/ui/Button.h"
#include "platform/ui/MenuController.h"
#include "platform/ui/Pasteboard.h"
#include "tests/platform/ui/UiTest.h"

namespace {

using ui::MenuController;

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
    const ui::Rect onScreen = target->convertRectToView(target->bounds(), nullptr);
    EXPECT_LE(menu.menuFrame().maxY(), onScreen.minY());
    EXPECT_NEAR(menu.menuFrame().midX(), onScreen.midX(), 1);
    EXPECT_TRUE(driver.hasText("复制"));
    EXPECT_TRUE(driver.hasText("删除"));

    driver.tapMenuItem("删除");
    EXPECT_EQ(chosen, std::vector<std::string>{"删除"});
    EXPECT_FALSE(menu.isMenuVisible());
    EXPECT_FALSE(menu.menuView());
    EXPECT_FALSE(driver.hasText("复制"));
}

TEST_F(EditMenuTest, GoesBelowATargetAtTheTopAndLetsOtherTouchesThrough)
{
    showMenu(ui::Rect(0, -290, 150, 10));  // the target's top edge is near the screen's top
    auto& menu = MenuController::sharedMenuController();
    const ui::Rect onScreen = target->convertRectToView(ui::Rect(0, -290, 150, 10), nullptr);
    EXPECT_GE(menu.menuFrame().minY(), onScreen.maxY());

    driver.tap(*under);
    EXPECT_EQ(underTaps, 1);
    EXPECT_TRUE(menu.isMenuVisible());
    EXPECT_TRUE(chosen.empty());
}

TEST_F(EditMenuTest, EmptiedItemsHideTheMenuAndMissingItemsAreReported)
{
    auto result = driver.tryTapMenuItem("复制");
    EXPECT_FALSE(result);
    EXPECT_NE(result.reason.find("no edit menu"), std::string::npos);

    showMenu(target->bounds());
    result = driver.tryTapMenuItem("粘贴");
    EXPECT_FALSE(result);
    EXPECT_NE(result.reason.find("粘贴"), std::string::npos);

    MenuController::sharedMenuController().setMenuItems({});
    EXPECT_FALSE(MenuController::sharedMenuController().isMenuVisible());
    EXPECT_FALSE(driver.hasText("删除"));
    EXPECT_TRUE(chosen.empty());
}

TEST_F(EditMenuTest, AMenuWhoseTargetIsGoneDoesNotShow)
{
    auto& menu = MenuController::sharedMenuController();
    menu.setMenuItems({{"复制", {}}});
    menu.setTargetRect(ui::Rect(0, 0, 10, 10), std::make_shared<ui::View>());  // released at once
    menu.setMenuVisible(true);
    EXPECT_FALSE(menu.isMenuVisible());
    EXPECT_FALSE(menu.menuView());
}

TEST(PasteboardTest, KeepsTheLastTextAndStartsEmpty)
{
    auto& pasteboard = ui::Pasteboard::generalPasteboard();
    pasteboard.reset();
    EXPECT_FALSE(pasteboard.string());
    pasteboard.setString("第一段");
    pasteboard.setString("你好😁");
    EXPECT_EQ(pasteboard.string(), std::optional<std::string>("你好😁"));
    EXPECT_EQ(pasteboard.changeCount(), 2);
    pasteboard.setString("");
    EXPECT_EQ(pasteboard.string(), std::optional<std::string>(""));
    pasteboard.reset();
    EXPECT_FALSE(pasteboard.string());
}

}  // namespace
