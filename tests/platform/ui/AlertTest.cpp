#include <gtest/gtest.h>

#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/AlertMetrics.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/KeyboardAvoider.h"
#include "platform/ui/PopupSheet.h"
#include "platform/ui/TextField.h"
#include "tests/platform/ui/UiTest.h"
#include "tests/support/AlertChecks.h"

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
    auto sheet =
        ActionSheet::create("举报", recorder, std::string("取消"), std::string("删除"), {"色情低俗", "广告骚扰"});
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
    alert->addAction(
        AlertAction::create("取消", AlertActionStyle::Cancel, [&](AlertAction& a) { ran.push_back(a.title()); }));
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

// A view's frame on screen.
Rect onScreen(const View& view)
{
    const Rect r = view.convertRectToView(view.bounds(), nullptr);
    const Rect w = view.window() ? view.window()->frame() : Rect();
    return r.offsetBy(w.x(), w.y());
}

// The two kinds of alert, shown from `screen` with one button "确定" (and
// "取消"): the box they show and whether 确定 was answered.
struct ShownAlert {
    std::shared_ptr<View> box;
    std::shared_ptr<bool> answered = std::make_shared<bool>(false);
};

ShownAlert showAlertView(ViewController&, const std::string& message)
{
    ShownAlert shown;
    auto alert = AlertView::create("提示", message, {}, std::string("取消"), {"确定"});
    alert->setClickHandler([answered = shown.answered](AlertView&, int index) { *answered = index == 1; });
    alert->show();
    shown.box = alert->buttonAtIndex(1)->superview()->sharedView();
    return shown;
}

ShownAlert showAlertController(ViewController& screen, const std::string& message)
{
    ShownAlert shown;
    auto alert = AlertController::create("提示", message, AlertControllerStyle::Alert);
    alert->addAction(AlertAction::create("取消", AlertActionStyle::Cancel));
    alert->addAction(AlertAction::create("确定", AlertActionStyle::Default,
                                         [answered = shown.answered](AlertAction&) { *answered = true; }));
    screen.presentViewController(alert, true);
    shown.box = alert->view()->subviews().front();
    return shown;
}

class AlertOverKeyboardTest : public AlertTest {
protected:
    void SetUp() override
    {
        AlertTest::SetUp();
        auto& avoider = KeyboardAvoider::shared();
        avoider.setEnabled(true);
        avoider.setAutoToolbarEnabled(true);
        avoider.setShouldResignOnTouchOutside(true);
    }
    // A screen of `size` whose text field at the foot (where the avoider
    // lifts the screen) is being edited.
    std::shared_ptr<TextField> editOnScreenOf(Size size)
    {
        Screen::setBounds(Rect(0, 0, size.width, size.height));
        window->setRootViewController(nullptr);
        window = std::make_shared<Window>();
        screen = std::make_shared<ViewController>();
        show(screen);
        auto field = std::make_shared<TextField>(Rect(20, size.height - 60, size.width - 40, 40));
        screen->view()->addSubview(field);
        driver.tap(*field);
        driver.settle();
        return field;
    }
    // The box whole between the status bar and the keyboard's bar (or keys).
    static void expectAboveTheKeyboard(const View& box)
    {
        ASSERT_TRUE(Keyboard::shared().isVisible());
        const Rect frame = onScreen(box);
        EXPECT_LE(frame.maxY(), KeyboardAvoider::shared().coveredFrom()) << "whole above the keyboard and its bar";
        EXPECT_GE(frame.minY(), Screen::statusBarHeight) << "below the status bar";
    }
};

// On every phone, with the keyboard up, its bar on it or not, in English or
// in Chinese (a taller keyboard), both kinds of alert stand whole above the
// keyboard and its bar, and 确定 takes its tap through hit testing with the
// keyboard still up; the field stays the one edited.
TEST_F(AlertOverKeyboardTest, AnAlertStandsWholeAboveTheKeyboardAndItsBarAndIsAnsweredWithTheKeyboardUp)
{
    const std::pair<const char*, ShownAlert (*)(ViewController&, const std::string&)> kinds[] = {
        {"alert view", showAlertView}, {"alert controller", showAlertController}};
    for (const Size size : {Size{320, 568}, Size{375, 667}, Size{414, 736}}) {
        for (const char* language : {"en-US", "zh-Hans"}) {
            for (const bool bar : {true, false}) {
                for (const auto& [kind, showAlert] : kinds) {
                    SCOPED_TRACE(std::string(kind) + " " + language + (bar ? " with the bar" : " without it") + " at " +
                                 testing::PrintToString(size.height));
                    KeyboardAvoider::shared().setAutoToolbarEnabled(bar);
                    Keyboard::shared().setInputLanguage(language);
                    auto field = editOnScreenOf(size);
                    ASSERT_EQ(bool(KeyboardAvoider::shared().toolbar()), bar);
                    // A message of three lines makes a tall box.
                    const ShownAlert alert =
                        showAlert(*screen, "密码错误，请重新输入。\n还可以再试两次。\n或者找回密码。");
                    driver.settle();
                    expectAboveTheKeyboard(*alert.box);
                    const DriverResult tapped = driver.tryTapAlertButton("确定");
                    EXPECT_TRUE(tapped.ok) << tapped.reason << "\n" << driver.dump();
                    driver.settle();
                    EXPECT_TRUE(*alert.answered);
                    EXPECT_FALSE(driver.isAlertShown());
                    EXPECT_TRUE(field->isFirstResponder()) << "the keyboard stays with the field";
                    field->resignFirstResponder();
                    driver.settle();
                }
            }
        }
    }
}

// An alert shown with the keyboard down stands in the middle of the screen;
// the keyboard coming lifts it above the keyboard and its bar, the keyboard
// going brings it back.
TEST_F(AlertOverKeyboardTest, AnAlertOnScreenFollowsTheKeyboard)
{
    for (const auto showAlert : {showAlertView, showAlertController}) {
        auto field = editOnScreenOf({320, 568});
        field->resignFirstResponder();
        driver.settle();
        const ShownAlert alert = showAlert(*screen, "请输入密码");
        driver.settle();
        const Rect centred = onScreen(*alert.box);
        EXPECT_DOUBLE_EQ(centred.midY(), 284);
        field->becomeFirstResponder();
        driver.settle();
        expectAboveTheKeyboard(*alert.box);
        field->resignFirstResponder();
        driver.settle();
        EXPECT_EQ(onScreen(*alert.box), centred);
        driver.tapAlertButton("确定");
        driver.settle();
        EXPECT_TRUE(*alert.answered);
    }
}

// An alert's own text input brings the keyboard: the alert rises above it
// and its bar, nothing is moved up under it (the alert's backdrop still
// covers the screen), and its button takes the tap with the keyboard up.
TEST_F(AlertOverKeyboardTest, AnAlertWhoseInputBringsTheKeyboardRisesAboveItAndMovesNothing)
{
    for (const Size size : {Size{320, 568}, Size{414, 736}}) {
        SCOPED_TRACE(size.height);
        editOnScreenOf(size)->resignFirstResponder();
        driver.settle();
        std::string said;
        auto alert = AlertView::create("", "说点什么", {}, std::string("取消"), {"确定"});
        alert->setAlertViewStyle(AlertViewStyle::PlainTextInput);
        alert->setClickHandler([&](AlertView& a, int index) {
            if (index == 1) {
                said = a.textFieldAtIndex(0)->text();
            }
        });
        alert->show();
        driver.settle();
        ASSERT_TRUE(alert->textFieldAtIndex(0)->isFirstResponder());
        expectAboveTheKeyboard(*alert->buttonAtIndex(1)->superview());
        EXPECT_EQ(onScreen(*alert), Screen::bounds()) << "the backdrop stays over the whole screen";
        EXPECT_EQ(onScreen(*screen->view()), Screen::bounds()) << "the screen under it stays";
        driver.type(*alert->textFieldAtIndex(0), "你好");
        driver.tapAlertButton("确定");
        driver.settle();
        EXPECT_EQ(said, "你好");

        auto controller = AlertController::create("修改备注", "", AlertControllerStyle::Alert);
        controller->addTextFieldWithConfigurationHandler({});
        controller->addAction(AlertAction::create("确定", AlertActionStyle::Default));
        screen->presentViewController(controller, true);
        driver.settle();
        driver.tap(*controller->textFields().front());
        driver.settle();
        expectAboveTheKeyboard(*controller->view()->subviews().front());
        EXPECT_EQ(onScreen(*controller->view()), Screen::bounds());
        driver.tapAlertButton("确定");
        driver.settle();
        EXPECT_EQ(screen->presentedViewController(), nullptr);
    }
}

// The three kinds of sheet, shown from `screen` with a title, the choices
// and "取消"; `chosen` hears the index chosen (-1 for the cancel button).
using ShowSheet = void (*)(ViewController&, const std::vector<std::string>&, std::shared_ptr<int> chosen);

void showSheetController(ViewController& screen, const std::vector<std::string>& choices, std::shared_ptr<int> chosen)
{
    auto sheet = AlertController::create("选择照片", "", AlertControllerStyle::ActionSheet);
    for (size_t i = 0; i < choices.size(); ++i) {
        sheet->addAction(AlertAction::create(choices[i], AlertActionStyle::Default,
                                             [chosen, i](AlertAction&) { *chosen = int(i); }));
    }
    sheet->addAction(AlertAction::create("取消", AlertActionStyle::Cancel, [chosen](AlertAction&) { *chosen = -1; }));
    screen.presentViewController(sheet, true);
}

void showActionSheet(ViewController& screen, const std::vector<std::string>& choices, std::shared_ptr<int> chosen)
{
    auto sheet = ActionSheet::create("选择图像", {}, std::string("取消"), std::nullopt, choices);
    sheet->setClickHandler(
        [chosen](ActionSheet& s, int index) { *chosen = index == s.cancelButtonIndex() ? -1 : index; });
    sheet->showInView(screen.view().get());
}

void showPopupSheet(ViewController&, const std::vector<std::string>& choices, std::shared_ptr<int> chosen)
{
    PopupSheet::create("选择照片", choices, [chosen](PopupSheet&, int index) { *chosen = index; })->show();
}

const std::pair<const char*, ShowSheet> kSheetKinds[] = {{"alert controller sheet", showSheetController},
                                                         {"action sheet", showActionSheet},
                                                         {"popup sheet", showPopupSheet}};

// On every phone, with the keyboard up, its bar on it or not, in English or
// in Chinese (a taller keyboard), each kind of sheet stands with its cancel
// button whole above the keyboard and its bar, and a choice or the cancel
// button takes its tap through hit testing with the keyboard still up.
TEST_F(AlertOverKeyboardTest, ASheetStandsWholeAboveTheKeyboardAndItsBarAndIsAnsweredWithTheKeyboardUp)
{
    const std::vector<std::string> choices = {"从相册选取", "拍照"};
    for (const Size size : {Size{320, 568}, Size{375, 667}, Size{414, 736}}) {
        for (const char* language : {"en-US", "zh-Hans"}) {
            for (const bool bar : {true, false}) {
                for (const auto& [kind, showSheet] : kSheetKinds) {
                    for (const char* answer : {"拍照", "取消"}) {
                        SCOPED_TRACE(std::string(kind) + " " + language + (bar ? " with the bar" : " without it") +
                                     " at " + testing::PrintToString(size.height) + ", answered " + answer);
                        KeyboardAvoider::shared().setAutoToolbarEnabled(bar);
                        Keyboard::shared().setInputLanguage(language);
                        auto field = editOnScreenOf(size);
                        auto chosen = std::make_shared<int>(-2);
                        showSheet(*screen, choices, chosen);
                        testing_support::expectSheetAnsweredWithTheKeyboardUp(driver, "从相册选取", "取消", answer);
                        EXPECT_EQ(*chosen, std::string(answer) == "拍照" ? 1 : -1);
                        EXPECT_TRUE(field->isFirstResponder()) << "the keyboard stays with the field";
                        field->resignFirstResponder();
                        driver.settle();
                    }
                }
            }
        }
    }
}

// A sheet of more choices than the room above the keyboard holds keeps its
// cancel button whole there and scrolls its choices: the first shows, a drag
// brings the last, and both take taps.
TEST_F(AlertOverKeyboardTest, ASheetTallerThanTheRoomAboveTheKeyboardScrollsItsChoices)
{
    const std::vector<std::string> reasons = {"色情低俗", "政治敏感", "广告骚扰", "垃圾信息", "人身攻击", "其他"};
    Keyboard::shared().setInputLanguage("zh-Hans");
    for (const auto& [kind, showSheet] : kSheetKinds) {
        for (const size_t answer : {size_t(0), reasons.size() - 1}) {
            SCOPED_TRACE(std::string(kind) + " answered " + reasons[answer]);
            auto field = editOnScreenOf({320, 568});
            auto chosen = std::make_shared<int>(-2);
            showSheet(*screen, reasons, chosen);
            driver.settle();
            auto cancel = driver.find("取消");
            auto first = driver.find(reasons.front());
            ASSERT_TRUE(cancel && first);
            testing_support::expectWholeAboveTheKeyboard(*cancel, "the cancel button");
            testing_support::expectWholeAboveTheKeyboard(*first, "the first choice");
            auto* group = dynamic_cast<ScrollView*>(first->superview());
            ASSERT_TRUE(group);
            testing_support::expectWholeAboveTheKeyboard(*group, "the choices");
            EXPECT_GT(group->contentSize().height, group->bounds().height()) << "the choices scroll";
            if (answer > 0) {
                driver.pan(*group, {0, -group->contentSize().height}, 0.5, 10);
                driver.settle();
            }
            auto last = driver.find(reasons[answer]);
            ASSERT_TRUE(last) << driver.dump();
            testing_support::expectWholeAboveTheKeyboard(*last, "the choice");
            const DriverResult tapped = driver.tryTap(*last);
            EXPECT_TRUE(tapped.ok) << tapped.reason;
            driver.settle();
            EXPECT_EQ(*chosen, int(answer));
            EXPECT_TRUE(field->isFirstResponder());
            field->resignFirstResponder();
            driver.settle();
        }
    }
}

// A sheet shown with the keyboard down stands on the screen's foot; the
// keyboard coming lifts it and its cancel button above the keyboard and its
// bar, the keyboard going brings it back.
TEST_F(AlertOverKeyboardTest, ASheetOnScreenFollowsTheKeyboard)
{
    for (const auto& [kind, showSheet] : kSheetKinds) {
        SCOPED_TRACE(kind);
        auto field = editOnScreenOf({320, 568});
        field->resignFirstResponder();
        driver.settle();
        auto chosen = std::make_shared<int>(-2);
        showSheet(*screen, {"从相册选取", "拍照"}, chosen);
        driver.settle();
        auto cancel = driver.find("取消");
        ASSERT_TRUE(cancel);
        const Rect atFoot = onScreen(*cancel);
        EXPECT_DOUBLE_EQ(atFoot.maxY(), 568 - kSheetMargin);
        field->becomeFirstResponder();
        driver.settle();
        testing_support::expectWholeAboveTheKeyboard(*cancel, "the cancel button");
        testing_support::expectWholeAboveTheKeyboard(*driver.find("从相册选取"), "the choice");
        field->resignFirstResponder();
        driver.settle();
        EXPECT_EQ(onScreen(*cancel), atFoot);
        driver.tap("取消");
        driver.settle();
        EXPECT_EQ(*chosen, -1);
    }
}

}  // namespace
