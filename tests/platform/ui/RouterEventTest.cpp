/*
 * Checks three things: a router event sent from a nested view climbs through its superviews to the
 * screen's controller; the device idiom is phone until set; and a held touch on a button sends
 * drag-exit, drag-enter and then up-inside or up-outside as the finger leaves and returns.
 */
#include <gtest/gtest.h>

#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "tests/platform/ui/UiTest.h"

namespace {

class CatchingScreen : public ui::ViewController {
public:
    void routerEventWithName(const std::string& name, const ui::RouterUserInfo& userInfo) override
    {
        names.push_back(name);
        // Only an "n" entry is read; std::any_cast throws std::bad_any_cast if that entry holds
        // anything but an int.
        if (auto it = userInfo.find("n"); it != userInfo.end()) {
            numbers.push_back(std::any_cast<int>(it->second));
        }
    }
    std::vector<std::string> names;
    std::vector<int> numbers;
};

class RouterEventTest : public ui_test::UiTest {};

TEST_F(RouterEventTest, EventsClimbTheResponderChainToTheScreen)
{
    auto screen = std::make_shared<CatchingScreen>();
    show(screen);
    auto outer = std::make_shared<ui::View>(ui::Rect(0, 0, 100, 100));
    auto inner = std::make_shared<ui::View>(ui::Rect(0, 0, 10, 10));
    outer->addSubview(inner);
    screen->view()->addSubview(outer);
    // The event passes from inner to outer, then to the screen's view, then to the controller,
    // which records the name and the number 7.
    inner->routerEventWithName("tap", {{"n", 7}});
    ASSERT_EQ(screen->names, std::vector<std::string>{"tap"});
    EXPECT_EQ(screen->numbers, std::vector<int>{7});
    // Without a screen the event ends quietly.
    auto loose = std::make_shared<ui::View>();
    loose->routerEventWithName("tap", {});
    EXPECT_EQ(screen->names.size(), 1u);
}

TEST_F(RouterEventTest, DeviceIdiomIsAPhoneUntilSet)
{
    EXPECT_EQ(ui::Device::userInterfaceIdiom(), ui::UserInterfaceIdiom::Phone);
    ui::Device::setUserInterfaceIdiom(ui::UserInterfaceIdiom::Pad);
    EXPECT_EQ(ui::Device::userInterfaceIdiom(), ui::UserInterfaceIdiom::Pad);
}

TEST_F(RouterEventTest, HeldFingerDragsOutOfAndBackIntoAControl)
{
    auto screen = std::make_shared<ui::ViewController>();
    show(screen);
    auto button = ui::Button::create(ui::ButtonType::Custom, ui::Rect(100, 300, 100, 40));
    screen->view()->addSubview(button);
    std::vector<std::string> log;
    const std::vector<std::pair<unsigned, std::string>> events = {
        {ui::ControlEventTouchDown, "down"},           {ui::ControlEventTouchDragExit, "exit"},
        {ui::ControlEventTouchDragEnter, "enter"},     {ui::ControlEventTouchUpInside, "upInside"},
        {ui::ControlEventTouchUpOutside, "upOutside"},
    };
    // Each handler appends its own name, so the log shows the order in which the control sent its
    // events.
    for (const auto& [mask, name] : events) {
        button->addAction(mask, [&log, name](ui::Control&) { log.push_back(name); });
    }
    driver.holdDown(*button);
    EXPECT_TRUE(driver.isHolding());
    driver.dragHeld({0, -60});  // still within the touch bounds (70 points around)
    // 200 points up is beyond that margin, so drag-exit fires; dragging back to the start
    // re-enters, so the release counts as inside.
    driver.dragHeld({0, -200});
    driver.dragHeld({0, 0});
    driver.releaseHeld();
    driver.holdDown(*button);
    // This second touch is released while still outside, so it ends with up-outside and no enter.
    driver.dragHeld({0, -200});
    driver.releaseHeld();
    EXPECT_FALSE(driver.isHolding());
    EXPECT_EQ(log, (std::vector<std::string>{"down", "exit", "enter", "upInside", "down", "exit", "upOutside"}));
}

}  // namespace
