/*
 * Drives the date-picker popup through the UI test driver and records what it tells its delegate.
 * The fixture's open() adds a new picker over the whole view of one shared view controller and
 * hands it to a recording Host. The tests check the order of delegate calls for each button, that
 * the popup leaves its superview once animations settle, and how its side padding follows the
 * screen width.
 */
#include "foundation/controls/HZQDatePickerView.h"

#include <gtest/gtest.h>

#include "foundation/text/NSDate.h"
#include "foundation/text/NSDateFormatter.h"
#include "tests/platform/ui/UiTest.h"

namespace {

// Records each delegate call in order as a string, so a test can compare the whole sequence at
// once. It holds the picker strongly so that cancelShow can remove it from its superview while the
// picker is still calling out.
class Host : public HZQDatePickerViewDelegate {
public:
    void cancelShow() override
    {
        calls.push_back("cancelShow");
        // Removal happens only when a test asks for it and a picker is set; otherwise cancelShow
        // only records the call.
        if (removeOnCancel && picker) {
            picker->removeFromSuperview();
        }
    }
    void getSelectDate(const std::string& text, platform::TimeInterval) override
    {
        calls.push_back("getSelectDate:" + text);
    }
    std::vector<std::string> calls;
    bool removeOnCancel = false;
    std::shared_ptr<HZQDatePickerView> picker;
};

class DatePickerTest : public ui_test::UiTest {
protected:
    std::shared_ptr<HZQDatePickerView> open(Host& host)
    {
        // The view controller is created and shown only on the first call, so a second open() in
        // the same test stacks a new picker on the same screen.
        if (!screen) {
            screen = std::make_shared<ui::ViewController>();
            show(screen);
        }
        auto picker = HZQDatePickerView::instanceDatePickerView();
        picker->setFrame(screen->view()->bounds());
        picker->setBackgroundColor(platform::Color::clear());
        screen->view()->addSubview(picker);
        host.picker = picker;
        // Settling runs pending layout and animations, so the buttons are in place before a test
        // taps them by label.
        driver.settle();
        return picker;
    }
    std::shared_ptr<ui::ViewController> screen;
};

TEST_F(DatePickerTest, ConfirmReportsTheDateThenClosesCancelOnlyCloses)
{
    auto host = std::make_shared<Host>();
    auto picker = open(*host);
    picker->setDelegate(host);
    const auto date = NSDateFormatter::dateFormatterWithFormat("yyyy-MM-dd").dateFromString("1990-01-05");
    ASSERT_TRUE(date);
    // Sets the wheel as a user would. The date was parsed with the same "yyyy-MM-dd" pattern the
    // test then expects back, so the round trip must give "1990-01-05".
    picker->datePickerView()->userSetDate(date->timeIntervalSince1970());
    driver.tap("确定");
    EXPECT_EQ(host->calls, (std::vector<std::string>{"getSelectDate:1990-01-05", "cancelShow"}));
    EXPECT_EQ(picker->selectDate(), "1990-01-05");
    EXPECT_TRUE(picker->sureBtn()->layer().animationForKey("scale-layer"));
    driver.settle();
    EXPECT_EQ(picker->superview(), nullptr) << "the popup fades out and leaves its host";

    host->calls.clear();
    auto second = open(*host);
    second->setDelegate(host);
    host->removeOnCancel = true;  // a host removing the popup itself is safe
    driver.tap("取消");
    driver.settle();
    EXPECT_EQ(host->calls, std::vector<std::string>{"cancelShow"});
    EXPECT_EQ(second->superview(), nullptr);
}

TEST_F(DatePickerTest, MarginsWidenOnWiderScreens)
{
    // Each pair is a screen width and the padding expected on both sides, for example 375 wide
    // gives 40, so the background spans x 40 to 335. Screen bounds are set before the picker is
    // made, because the padding is already checked before any frame is given.
    for (auto [width, padding] : {std::pair{320.0, 20.0}, {375.0, 40.0}, {414.0, 60.0}}) {
        ui::Screen::setBounds(ui::Rect(0, 0, width, 667));
        auto picker = HZQDatePickerView::instanceDatePickerView();
        EXPECT_EQ(picker->leftPadding(), padding) << width;
        EXPECT_EQ(picker->rightPadding(), padding) << width;
        picker->setFrame(ui::Rect(0, 0, width, 667));
        picker->layoutIfNeeded();
        EXPECT_EQ(picker->backgVIew()->x(), padding);
        EXPECT_EQ(picker->backgVIew()->right(), width - padding);
    }
}

}  // namespace
