#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/account/FriendData.h"
#include "foundation/account/TvuserInfoTool.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/KeyboardAvoider.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/Window.h"
#include "shell/account/BasicsViewController.h"
#include "shell/account/ForgetPassWordViewController.h"
#include "shell/account/LoggedUserViewController.h"
#include "shell/account/PwModify1ViewController.h"
#include "shell/account/RegisterViewController.h"
#include "tests/shell/AccountScreenTest.h"

using namespace account_testing;

namespace {

// One field typed in, and what the member needs next while she types.
struct Step {
    ui::TextField* field;
    std::string text;
    // Whole above the keyboard's bar (null: the field alone).
    ui::Button* next;
    // Tapped with the keyboard up, `took` tells whether the tap did its work.
    std::function<bool()> took;
};

// The button with the title inside a view.
ui::Button* buttonTitled(ui::View& root, const std::string& title)
{
    if (auto* button = dynamic_cast<ui::Button*>(&root); button && ui::Driver::textOf(*button) == title) {
        return button;
    }
    for (const auto& sub : root.subviews()) {
        if (auto* found = buttonTitled(*sub, title)) {
            return found;
        }
    }
    return nullptr;
}

struct OpenedForm {
    std::shared_ptr<ui::ViewController> screen;
    ui::ScrollView* form;
    std::vector<Step> steps;
};

class AccountFormsKeyboardTest : public AccountScreenTest {
protected:
    void SetUp() override
    {
        AccountScreenTest::SetUp();
        auto& avoider = ui::KeyboardAvoider::shared();
        avoider.setEnabled(true);
        avoider.setAutoToolbarEnabled(true);
        avoider.setShouldResignOnTouchOutside(true);
    }
    void TearDown() override
    {
        finishRequests();
        ui::Keyboard::shared().reset();
        ui::KeyboardAvoider::shared().reset();
        ui::Screen::setBounds(ui::Rect(0, 0, 375, 667));
        AccountScreenTest::TearDown();
    }
    // Where the form's rows are built: it is laid out and its fields exist.
    template <class Screen>
    std::shared_ptr<Screen> open(std::shared_ptr<Screen> screen)
    {
        showInNavigation(screen);
        driver.settle();
        return screen;
    }
    bool requested(const std::string& path)
    {
        waitUntil([&] { return !requestsTo(path).empty(); });
        return !requestsTo(path).empty();
    }

    OpenedForm registration()
    {
        replyJson("home/register/newIndex", R"({"success": 2, "message": "4821"})");
        auto s = open(std::make_shared<RegisterViewController>());
        return {s,
                s->registertable.get(),
                {{s->registerUser.get(), "13912345678", s->securityMessage.get(),
                  [this] { return requested("home/register/newIndex"); }},
                 {s->verField.get(), "1111", buttonTitled(*s->registertable, "完成注册"), nullptr},
                 {s->PwdField.get(), "abc123", buttonTitled(*s->registertable, "完成注册"),
                  [this] { return dismissAlert() == "输入验证码错误，请重新输入"; }}}};
    }
    OpenedForm reset()
    {
        replyJson("home/fp/newMsg", R"({"success": 2, "message": "4821"})");
        auto s = open(std::make_shared<ForgetPassWordViewController>());
        return {s,
                s->forgetpwtable.get(),
                {{s->inputNumField.get(), "13912345678", s->securityMessage.get(),
                  [this] { return requested("home/fp/newMsg"); }},
                 {s->verificationCodeField.get(), "1111", buttonTitled(*s->forgetpwtable, "提交"), nullptr},
                 {s->NewPwField.get(), "abc123", buttonTitled(*s->forgetpwtable, "提交"),
                  [this] { return dismissAlert() == "输入验证码错误，请重新输入"; }}}};
    }
    OpenedForm rememberedLogin()
    {
        storeRememberedUser("13912345678");
        auto s = open(std::make_shared<LoggedUserViewController>());
        return {s, s->loggedtable.get(), {{s->loggedpw.get(), "", buttonTitled(*s->loggedtable, "登录"), [this] {
                                               return dismissAlert() == "请输入密码";
                                           }}}};
    }
    OpenedForm basics()
    {
        FriendData record;
        record.pomar = kPomar;
        record.message = kToken;
        record.tel = "13912345678";
        TvuserInfoTool::saveLoginUserData(record);
        auto s = std::make_shared<BasicsViewController>();
        s->setModel(std::make_shared<FriendData>(record));
        open(s);
        auto* screen = s.get();
        return {s, s->basicstable.get(), {{s->nickname.get(), "小月亮", s->unSingleEmotionBtn.get(), [screen] {
                                               return screen->isSingle == 2;
                                           }}}};
    }
    OpenedForm passwordChange()
    {
        auto s = open(std::make_shared<PwModify1ViewController>());
        return {s,
                s->pwmessage.get(),
                {{s->originalpassword.get(), "abc123", nullptr, nullptr},
                 {s->newpassword.get(), "abc1234", nullptr, nullptr},
                 {s->confirmpassword.get(), "abc1234", nullptr, nullptr}}};
    }
};

// On each account form, with the keyboard and its bar up on the smallest
// screen and on the larger ones, the button the member needs next sits whole
// above the bar and takes the tap, the field typed in stays in view below the
// navigation bar (which stays where it is), nothing of the form shows through
// the bar, and with the keyboard gone the form is whole again.
TEST_F(AccountFormsKeyboardTest, TheButtonNeededNextSitsWholeAboveTheBarAndTakesTheTap)
{
    const std::pair<const char*, std::function<OpenedForm()>> forms[] = {
        {"registration", [this] { return registration(); }},        {"reset", [this] { return reset(); }},
        {"remembered login", [this] { return rememberedLogin(); }}, {"basics", [this] { return basics(); }},
        {"password change", [this] { return passwordChange(); }},
    };
    auto& avoider = ui::KeyboardAvoider::shared();
    for (const platform::Size size : {platform::Size{320, 568}, platform::Size{375, 667}, platform::Size{414, 736}}) {
        for (const auto& [name, opener] : forms) {
            SCOPED_TRACE(std::string(name) + " at " + testing::PrintToString(size.width) + "x" +
                         testing::PrintToString(size.height));
            ui::Screen::setBounds(ui::Rect(0, 0, size.width, size.height));
            window->setRootViewController(nullptr);
            window = std::make_shared<ui::Window>(ui::Rect(0, 0, size.width, size.height));
            OpenedForm opened = opener();
            ASSERT_TRUE(opened.form);
            const double formHeight = opened.form->frame().height();
            ui::View* navigationBar = opened.screen->navigationController()->navigationBar().get();
            const ui::Rect barAtRest = navigationBar->convertRectToView(navigationBar->bounds(), nullptr);
            for (const Step& step : opened.steps) {
                ASSERT_TRUE(step.field);
                SCOPED_TRACE(step.field->placeholder());
                driver.tap(*step.field);
                if (!step.text.empty()) {
                    driver.type(*step.field, step.text);
                }
                driver.settle();
                ASSERT_TRUE(ui::Keyboard::shared().isVisible());
                ASSERT_TRUE(avoider.toolbar() && avoider.toolbar()->window());
                const ui::Rect bar = avoider.toolbar()->window()->frame();
                const ui::Rect navigation = navigationBar->convertRectToView(navigationBar->bounds(), nullptr);
                EXPECT_EQ(navigation, barAtRest) << "the navigation bar stays where it is";
                const ui::Rect typed = step.field->convertRectToView(step.field->bounds(), nullptr);
                EXPECT_GE(typed.minY(), navigation.maxY()) << "the field typed in stays in view";
                EXPECT_LE(typed.maxY(), bar.minY());
                std::vector<std::string> through;
                partsInside(*opened.screen->view(), ui::Rect(0, bar.minY(), size.width, size.height - bar.minY()),
                            ui::Rect(0, 0, size.width, size.height), through);
                EXPECT_TRUE(through.empty()) << testing::PrintToString(through);
                if (step.next) {
                    const ui::Rect next = step.next->convertRectToView(step.next->bounds(), nullptr);
                    EXPECT_LE(next.maxY(), bar.minY()) << "the button needed next whole above the bar";
                    EXPECT_GE(next.minY(), navigation.maxY());
                }
                if (step.took) {
                    ui::Button* target = step.next;
                    ASSERT_TRUE(target);
                    const auto tapped = driver.tryTap(*target);
                    EXPECT_TRUE(tapped.ok) << tapped.reason;
                    driver.settle();
                    // An alert it gave is answered with the keyboard up.
                    EXPECT_TRUE(step.took()) << ui::Driver::textOf(*target) << " took the tap";
                    finishRequests();
                }
            }
            opened.screen->view()->endEditing(true);
            driver.settle();
            EXPECT_FALSE(ui::Keyboard::shared().isVisible());
            EXPECT_DOUBLE_EQ(opened.form->frame().height(), formHeight) << "the form whole again";
        }
    }
}

}  // namespace
