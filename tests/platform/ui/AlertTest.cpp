#include <gtest/gtest.h>

#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/AlertView.h"
#include "tests/platform/ui/UiTest.h"

using namespace ui;

namespace {

class AlertTest : public ui_test::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        screen = std::make_shared<ViewController>();
        show(screen);
    }
    std::shared_ptr<ViewController> screen;
};

struct AlertRecorder : AlertViewDelegate, ActionSheetDelegate {
    void alertViewClickedButtonAtIndex(AlertView& alert, int index) override
    {
        clicked.push_back({alert.tag(), index});
    }
    void alertViewDidDismissWithButtonIndex(AlertView&, int) override { ++dismissed; }
    void actionSheetClickedButtonAtIndex(ActionSheet& sheet, int index) override
    {
        clicked.push_back({sheet.tag(), index});
    }
    std::vector<std::pair<int, int>> clicked;
    int dismissed = 0;
};

TEST_F(AlertTest, AlertViewReportsButtonIndicesWithCancelFirst)
{
    struct Case {
        std::optional<std::string> cancel;
        std::vector<std::string> others;
        std::string tapped;
        int index;
    };
    const Case cases[] = {
        {"取消", {"确定"}, "取消", 0},
        {"取消", {"确定"}, "确定", 1},
        {"取消", {"拍照", "从相册选择"}, "从相册选择", 2},
        {std::nullopt, {"好的", "不了"}, "好的", 0},
        {std::nullopt, {"好的", "不了"}, "不了", 1},
    };
    for (const auto& c : cases) {
        auto recorder = std::make_shared<AlertRecorder>();
        {
            auto alert = AlertView::create("提示", "确定要删除吗？", recorder, c.cancel, c.others);
            alert->setTag(100);
            alert->show();
        }
        driver.settle();
        EXPECT_TRUE(driver.isAlertShown());
        driver.tapAlertButton(c.tapped);
        EXPECT_EQ(recorder->clicked, (std::vector<std::pair<int, int>>{{100, c.index}})) << c.tapped;
        EXPECT_EQ(recorder->dismissed, 1);
        EXPECT_FALSE(driver.isAlertShown());
    }
}

TEST_F(AlertTest, AlertViewAsksNothingFromANestedLoopAndTextInputsAreReachable)
{
    auto alert = AlertView::create("请输入密码", "", {}, std::string("取消"), {"确定"});
    alert->setAlertViewStyle(AlertViewStyle::SecureTextInput);
    std::string entered;
    alert->setClickHandler([&](AlertView& a, int index) {
        if (index == 1) {
            entered = a.textFieldAtIndex(0)->text();
        }
    });
    alert->show();
    EXPECT_TRUE(entered.empty());  // show() returns at once
    driver.type(*alert->textFieldAtIndex(0), "secret");
    EXPECT_EQ(alert->textFieldAtIndex(1), nullptr);
    driver.tapAlertButton("确定");
    EXPECT_EQ(entered, "secret");
}

TEST_F(AlertTest, ActionSheetPutsDestructiveFirstAndCancelLast)
{
    auto recorder = std::make_shared<AlertRecorder>();
    auto sheet = ActionSheet::create("举报", recorder, std::string("取消"), std::string("删除"),
                                     {"色情低俗", "广告骚扰"});
    sheet->setTag(7);
    EXPECT_EQ(sheet->destructiveButtonIndex(), 0);
    EXPECT_EQ(sheet->firstOtherButtonIndex(), 1);
    EXPECT_EQ(sheet->cancelButtonIndex(), 3);
    sheet->showInView(screen->view().get());
    driver.tapAlertButton("广告骚扰");
    EXPECT_EQ(recorder->clicked, (std::vector<std::pair<int, int>>{{7, 2}}));

    // A tap outside the buttons counts as cancel.
    recorder->clicked.clear();
    sheet->showInView(screen->view().get());
    driver.tapAt({10, 10});
    EXPECT_EQ(recorder->clicked, (std::vector<std::pair<int, int>>{{7, 3}}));
    EXPECT_FALSE(driver.isAlertShown());
}

TEST_F(AlertTest, AlertControllerRunsTheHandlerAfterItIsDismissed)
{
    std::vector<std::string> ran;
    auto alert = AlertController::create("提示", "退出登录？", AlertControllerStyle::Alert);
    alert->addAction(AlertAction::create("取消", AlertActionStyle::Cancel, [&](AlertAction& a) { ran.push_back(a.title()); }));
    alert->addAction(AlertAction::create("退出", AlertActionStyle::Destructive, [&](AlertAction& a) {
        ran.push_back(a.title());
        // Presenting from the handler works: the alert is gone by now.
        auto next = AlertController::create("已退出", "", AlertControllerStyle::Alert);
        next->addAction(AlertAction::create("确定", AlertActionStyle::Default));
        screen->presentViewController(next, true);
    }));
    screen->presentViewController(alert, true);
    driver.settle();
    // The cancel action sits on the left of two.
    EXPECT_LT(alert->buttonForAction(0)->frame().x(), alert->buttonForAction(1)->frame().x());
    driver.tapAlertButton("退出");
    DriverResult again = driver.tryTapAlertButton("取消");  // during the dismissal
    EXPECT_FALSE(again);
    driver.settle();
    EXPECT_EQ(ran, (std::vector<std::string>{"退出"}));
    ASSERT_TRUE(screen->presentedViewController());
    EXPECT_EQ(screen->presentedViewController()->title(), "已退出");
    driver.tapAlertButton("确定");
    driver.settle();
    EXPECT_EQ(screen->presentedViewController(), nullptr);
}

TEST_F(AlertTest, SheetStyleAlertControllerHasNoTextFieldsAndCancelsOutside)
{
    bool cancelled = false;
    auto sheet = AlertController::create("", "", AlertControllerStyle::ActionSheet);
    sheet->addTextFieldWithConfigurationHandler([](TextField&) { FAIL() << "sheets take no text fields"; });
    sheet->addAction(AlertAction::create("拍照", AlertActionStyle::Default));
    sheet->addAction(AlertAction::create("取消", AlertActionStyle::Cancel, [&](AlertAction&) { cancelled = true; }));
    screen->presentViewController(sheet, true);
    driver.settle();
    EXPECT_TRUE(sheet->textFields().empty());
    driver.tapAt({100, 100});
    driver.settle();
    EXPECT_TRUE(cancelled);
}


// The alerts on screen in the overlay, bottom first, by message.
std::vector<std::string> alertsOnScreen()
{
    std::vector<std::string> shown;
    for (const auto& view : alertOverlayWindow()->subviews()) {
        if (auto alert = std::dynamic_pointer_cast<AlertView>(view); alert && alert->isVisible()) {
            shown.push_back(alert->message());
        }
    }
    return shown;
}

TEST_F(AlertTest, AlertsGivenTogetherShowOneAfterAnotherInTheOrderGiven)
{
    auto recorder = std::make_shared<AlertRecorder>();
    for (const char* text : {"第一", "第二", "第三"}) {
        AlertView::create("提示", text, recorder, "好")->show();
    }
    driver.settle();
    // One alert, one darkened background: the first; the others wait.
    EXPECT_EQ(alertsOnScreen(), std::vector<std::string>{"第一"});
    ASSERT_EQ(waitingAlerts().size(), 2u);
    EXPECT_EQ(waitingAlerts()[0]->message(), "第二");
    EXPECT_FALSE(waitingAlerts()[0]->isVisible());

    std::vector<std::string> seen;
    for (int turn = 0; turn < 3; ++turn) {
        ASSERT_EQ(alertsOnScreen().size(), 1u) << turn;
        seen.push_back(alertsOnScreen().front());
        driver.tapAlertButton("好");
        driver.settle();
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"第一", "第二", "第三"}));
    EXPECT_EQ(recorder->dismissed, 3);
    EXPECT_FALSE(driver.isAlertShown());
    EXPECT_FALSE(alertOverlayWindow()->isVisible());
}

TEST_F(AlertTest, AWaitingAlertDismissedOrShownAgainKeepsItsPlace)
{
    auto first = AlertView::create("提示", "第一", {}, "好");
    auto second = AlertView::create("提示", "第二", {}, "好");
    auto third = AlertView::create("提示", "第三", {}, "好");
    first->show();
    second->show();
    third->show();
    second->show();  // shown again while waiting: still one turn
    EXPECT_TRUE(second->isWaiting());
    // Dismissed by code before its turn: it never shows.
    second->dismissWithClickedButtonIndex(0, false);
    EXPECT_FALSE(second->isWaiting());
    driver.settle();
    driver.tapAlertButton("好");
    driver.settle();
    EXPECT_EQ(alertsOnScreen(), std::vector<std::string>{"第三"});
    EXPECT_TRUE(waitingAlerts().empty());

    // An alert given by a button of the one on screen follows it.
    third->setClickHandler([](AlertView&, int) { AlertView::create("提示", "第四", {}, "好")->show(); });
    driver.tapAlertButton("好");
    driver.settle();
    EXPECT_EQ(alertsOnScreen(), std::vector<std::string>{"第四"});
}

TEST_F(AlertTest, AnAlertBesideASheetShowsAtOnceAndASheetNeverWaits)
{
    auto sheet = ActionSheet::create("", {}, std::string("取消"), std::nullopt, {"拍照"});
    sheet->showInView(screen->view().get());
    AlertView::create("提示", "第一", {}, "好")->show();
    driver.settle();
    EXPECT_EQ(alertsOnScreen(), std::vector<std::string>{"第一"});
    EXPECT_TRUE(sheet->isVisible());
}

}  // namespace
