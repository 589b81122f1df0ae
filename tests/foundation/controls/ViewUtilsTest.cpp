/*
 * Tests the view helpers: edge setters, screen-position and offset helpers under a scrolled
 * parent, searches up and down the view tree, subview removal and finding a view's owning screen.
 * They also cover tap and long-press blocks, a button countdown and a bar item made from pictures.
 * Most tests build small view trees by hand. Those that need touches or timers show a screen and
 * drive it with the fixture's driver.
 */
#include "foundation/controls/ViewUtils.h"

#include <gtest/gtest.h>

#include "foundation/controls/ButtonExtension.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "tests/platform/ui/UiTest.h"

namespace {

using ViewUtilsTest = ui_test::UiTest;

TEST_F(ViewUtilsTest, EdgeSettersMoveTheViewAndKeepItsSize)
{
    struct Case {
        void (*set)(ui::View&, double);
        double value;
        ui::Rect expected;
    };
    // From a 10, 20, 100, 50 frame, a right edge of 200 moves x to 200 − 100 = 100 and a bottom of
    // 100 moves y to 100 − 50 = 50; width and height stay the same.
    for (const Case& c : {Case{&view_utils::setRight, 200, {100, 20, 100, 50}},
                          Case{&view_utils::setBottom, 100, {10, 50, 100, 50}},
                          Case{&view_utils::setLeft, 0, {0, 20, 100, 50}},
                          Case{&view_utils::setTop, -5, {10, -5, 100, 50}}}) {
        ui::View view(ui::Rect(10, 20, 100, 50));
        EXPECT_EQ(view.right(), 110);
        EXPECT_EQ(view.bottom(), 70);
        c.set(view, c.value);
        EXPECT_EQ(view.frame(), c.expected);
    }
}

TEST_F(ViewUtilsTest, ScreenPositionsCountScrollOffsetsOnlyInTheViewForms)
{
    auto top = std::make_shared<ui::View>(ui::Rect(0, 0, 320, 480));
    auto scroll = std::make_shared<ui::ScrollView>(ui::Rect(0, 100, 320, 300));
    scroll->setContentSize({320, 1000});
    auto label = std::make_shared<ui::Label>(ui::Rect(5, 5, 50, 20));
    top->addSubview(scroll);
    scroll->addSubview(label);
    scroll->setContentOffset({0, 40});
    // The label's y of 5, inside a scroll view at y 100 scrolled down 40, gives 5 + 100 − 40 = 65
    // in the View form, while screenY leaves the offset out and gives 105.
    EXPECT_EQ(view_utils::screenViewY(label.get()), 65);
    EXPECT_EQ(view_utils::screenY(label.get()), 105);
    EXPECT_EQ(view_utils::screenFrame(*label), ui::Rect(5, 65, 50, 20));
    // Measured from its scroll view, the label keeps its own origin with no offset taken off;
    // measured from itself, it is at zero.
    EXPECT_EQ(view_utils::offsetFromView(*label, scroll.get()), ui::Point(5, 5));
    EXPECT_EQ(view_utils::offsetFromView(*label, label.get()), ui::Point(0, 0));
    // A null view gives 0.
    EXPECT_EQ(view_utils::screenX(nullptr), 0);
}

TEST_F(ViewUtilsTest, TreeSearchesAndRemovalOrder)
{
    auto root = std::make_shared<ui::View>();
    auto first = std::make_shared<ui::View>();
    auto grandchild = std::make_shared<ui::Label>();
    auto second = std::make_shared<ui::Label>();
    first->addSubview(grandchild);
    root->addSubview(first);
    root->addSubview(second);
    // The search goes depth first, so grandchild, under the first child, is found before second.
    EXPECT_EQ(view_utils::descendantOrSelfWithClass<ui::Label>(root), grandchild);
    // The ancestor search includes the view itself, and it gives null when no view up the chain
    // matches.
    EXPECT_EQ(view_utils::ancestorOrSelfWithClass<ui::Label>(grandchild.get()), grandchild.get());
    EXPECT_EQ(view_utils::ancestorOrSelfWithClass<ui::ScrollView>(grandchild.get()), nullptr);

    std::vector<ui::View*> removed;
    auto third = std::make_shared<ui::View>();
    root->addSubview(third);
    // The subview at the back is recorded before each removal, so the first entry shows which view
    // was last in the list.
    while (!root->subviews().empty()) {
        removed.push_back(root->subviews().back().get());
        view_utils::removeAllSubviews(*root);
    }
    EXPECT_EQ(removed.front(), third.get()) << "the last subview goes first";
    EXPECT_TRUE(root->subviews().empty());
    // With its parent detached from any screen, the grandchild has no owning screen.
    EXPECT_EQ(view_utils::ViewController(*grandchild), nullptr);
}

TEST_F(ViewUtilsTest, OwningScreenAndTapBlocks)
{
    auto screen = std::make_shared<ui::ViewController>();
    show(screen);
    auto label = std::make_shared<ui::Label>(ui::Rect(20, 100, 200, 40));
    label->setText("tap me");
    label->setUserInteractionEnabled(true);
    screen->view()->addSubview(label);
    EXPECT_EQ(view_utils::ViewController(*label), screen.get());
    EXPECT_EQ(view_utils::ViewController(*screen->view()), screen.get()) << "a root view's next responder is its screen";

    std::vector<int> runs;
    view_utils::setTapActionWithBlock(*label, [&] { runs.push_back(1); });
    // A second tap block replaces the first on the same single recognizer, so only 2 runs.
    view_utils::setTapActionWithBlock(*label, [&] { runs.push_back(2); });
    EXPECT_EQ(label->gestureRecognizers().size(), 1u);
    driver.tap(*label);
    driver.settle();
    EXPECT_EQ(runs, std::vector<int>{2});

    auto picture = std::make_shared<ui::Label>(ui::Rect(20, 200, 200, 40));
    picture->setText("hold me");
    picture->setUserInteractionEnabled(true);
    screen->view()->addSubview(picture);
    view_utils::setLongPressActionWithBlock(*picture, [&] { runs.push_back(3); });
    driver.longPress(*picture, 1.0);
    EXPECT_EQ(runs, (std::vector<int>{2, 3})) << "once, when the press begins";
}

TEST_F(ViewUtilsTest, CountdownShowsTheRemainingSecondsThenRestoresTheButton)
{
    auto screen = std::make_shared<ui::ViewController>();
    show(screen);
    auto button = ui::Button::create(ui::ButtonType::Custom, ui::Rect(20, 100, 120, 40));
    button->setTitle("获取验证码");
    screen->view()->addSubview(button);
    const auto main = platform::Color::rgb(248, 215, 28);
    const auto grey = platform::Color::rgb(200, 200, 200);

    // While the count runs, the button turns grey and stops taking touches.
    button_extension::startWithTime(button, 60, "获取验证码", "秒", main, grey);
    driver.advance(0);
    EXPECT_EQ(button->currentTitle(), "60秒") << "the count starts at 60, not 00";
    EXPECT_FALSE(button->isUserInteractionEnabled());
    EXPECT_EQ(button->backgroundColor(), grey);
    driver.advance(1);
    EXPECT_EQ(button->currentTitle(), "59秒");
    // After 59 seconds in all, the title reads 01, so numbers under ten are padded to two digits.
    driver.advance(58);
    EXPECT_EQ(button->currentTitle(), "01秒");
    // At the 60th second the restore title, touch handling and main colour come back.
    driver.advance(1);
    EXPECT_EQ(button->currentTitle(), "获取验证码");
    EXPECT_TRUE(button->isUserInteractionEnabled());
    EXPECT_EQ(button->backgroundColor(), main);

    auto zero = ui::Button::create(ui::ButtonType::Custom);
    zero->setTitle("x");
    // A zero count restores the button at once, and the restore title replaces the old one.
    button_extension::startWithTime(zero, 0, "再试", "s", main, grey);
    driver.advance(0);
    EXPECT_EQ(zero->currentTitle(), "再试");
    EXPECT_TRUE(zero->isUserInteractionEnabled());
}

TEST_F(ViewUtilsTest, PictureBarItemIsSizedToItsPicture)
{
    int taps = 0;
    auto item = button_extension::itemWithAction([&] { ++taps; }, "LoadingOverlay.bundle/error.png",
                                                 "LoadingOverlay.bundle/success.png");
    // The bar item's custom view is a button sized to the first picture, and it runs the action on
    // touch up inside.
    auto button = std::dynamic_pointer_cast<ui::Button>(item->customView());
    ASSERT_TRUE(button);
    EXPECT_EQ(button->size(), platform::Image::named("LoadingOverlay.bundle/error.png")->size());
    button->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(taps, 1);
}

}  // namespace
