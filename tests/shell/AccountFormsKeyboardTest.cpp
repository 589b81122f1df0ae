/*
 * Drives each account form headless on three phone sizes with the shared keyboard avoider and its
 * auto toolbar on, and checks the form with the keyboard up. Each builder opens its screen in a
 * navigation controller, sets the service's canned replies, and returns the screen with its steps
 * in order: plain Steps for the layout test and AlertSteps for the alert test. The first test
 * types each Step and compares window rectangles: the navigation bar, the typed field, the
 * keyboard bar's window, the button needed next and the form's height before and after. The second
 * passes each form to answerEachAlert, which taps the step's button with the keyboard up and
 * expects the alert to be answered while the field keeps focus. Steps of one form share the
 * screen, so each depends on what earlier steps left in it: texts typed in other fields, a code
 * sent, the agreement box's state.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/account/FriendData.h"
#include "foundation/account/TvuserInfoTool.h"
#include "foundation/input/KeyboardFit.h"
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
#include "shell/account/LoginViewController.h"
#include "shell/account/PwModify1ViewController.h"
#include "shell/account/PwModifyViewController.h"
#include "shell/account/RegisterViewController.h"
#include "tests/shell/AccountScreenTest.h"
#include "tests/support/AlertChecks.h"

using namespace account_testing;

namespace {

// One field typed in, and what the member needs next while she types.
struct Step {
    // The field tapped, in step order; an empty `text` means nothing is typed and only the focus
    // and the layout are checked.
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
    // Depth first, the root before its subviews, so the first match in subview order wins; nullptr
    // when none, which the asserts on `step.button` and on the tap target turn into a failure.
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

// The raw pointers in `steps` come from the screen's own members, so they stay valid only while
// `screen` holds the controller; `form` is the view whose height is compared before and after the
// keyboard.
struct OpenedForm {
    std::shared_ptr<ui::ViewController> screen;
    ui::ScrollView* form;
    std::vector<Step> steps;
};

// One alert of a form: with `field` edited (the keyboard up in it) and
// holding `text`, a tap on `button` gives an alert saying `message` (none
// when empty: the tap's work is done, such as a code sent). `before` sets
// what the service answers, or does what the member did first.
struct AlertStep {
    ui::TextField* field;
    std::string text;
    ui::View* button;
    std::string message;
    std::function<void()> before = nullptr;
};

// The screen is returned with the steps so the alert test can end editing on it and keep it alive
// while the raw field and button pointers are used.
struct FormAlerts {
    std::shared_ptr<ui::ViewController> screen;
    std::vector<AlertStep> steps;
};

class AccountFormsKeyboardTest : public AccountScreenTest {
protected:
    // The avoider is process-wide, so these switches outlive the test unless TearDown resets it;
    // the auto toolbar is the bar whose window frame the layout test measures.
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
        // Replies still in flight are waited for before the keyboard and avoider are reset, and
        // the screen bounds go back to 375x667 after becomePhone changed them.
        finishRequests();
        ui::Keyboard::shared().reset();
        ui::KeyboardAvoider::shared().reset();
        ui::Screen::setBounds(ui::Rect(0, 0, 375, 667));
        AccountScreenTest::TearDown();
    }
    // A phone of `size`, with a new window and nothing shown in it yet.
    void becomePhone(platform::Size size)
    {
        // The old window's root is cleared first so its screen is released, since assigning
        // `window` only replaces the shared pointer.
        ui::Screen::setBounds(ui::Rect(0, 0, size.width, size.height));
        window->setRootViewController(nullptr);
        window = std::make_shared<ui::Window>(ui::Rect(0, 0, size.width, size.height));
    }
    // Where the form's rows are built: it is laid out and its fields exist.
    template <class Screen>
    std::shared_ptr<Screen> open(std::shared_ptr<Screen> screen)
    {
        // Callers take raw pointers to fields right after this returns, so the settle must come
        // before.
        showInNavigation(screen);
        driver.settle();
        return screen;
    }
    bool requested(const std::string& path)
    {
        // waitUntil fails the test on timeout but returns into this function, so `requested` then
        // reports false, which a `took` check turns into a second failure naming the button.
        waitUntil([&] { return !requestsTo(path).empty(); });
        return !requestsTo(path).empty();
    }

    OpenedForm registration()
    {
        // Installed before the screen opens, so the first step's tap on the code button gets a
        // code of 4821; the third step then taps finish with 1111 and expects the form's mismatch
        // alert, which dismissAlert taps away.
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
        // Same shape as registration: the code request answers 4821, the typed code is 1111, and
        // the last step's tap must raise the mismatch alert.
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
        // A stored member without a token makes this screen show a remembered user; the single
        // step types nothing, so the login tap must give the empty-password alert.
        storeRememberedUser("13912345678");
        auto s = open(std::make_shared<LoggedUserViewController>());
        return {s, s->loggedtable.get(), {{s->loggedpw.get(), "", buttonTitled(*s->loggedtable, "登录"), [this] {
                                               return dismissAlert() == "请输入密码";
                                           }}}};
    }
    OpenedForm basics()
    {
        // The record is saved as the logged-in member and also set as the screen's model before
        // opening, so the form is built around it.
        FriendData record;
        record.pomar = kPomar;
        record.message = kToken;
        record.tel = "13912345678";
        TvuserInfoTool::saveLoginUserData(record);
        auto s = std::make_shared<BasicsViewController>();
        s->setModel(std::make_shared<FriendData>(record));
        open(s);
        auto* screen = s.get();
        // The lambda captures the raw screen pointer; `opened.screen` keeps it alive while `took`
        // reads `isSingle` after the tap.
        return {s, s->basicstable.get(), {{s->nickname.get(), "小月亮", s->unSingleEmotionBtn.get(), [screen] {
                                               return screen->isSingle == 2;
                                           }}}};
    }
    // The service's answer to a path, set before the tap that asks it.
    std::function<void()> answer(const std::string& path, const std::string& body)
    {
        // Returned as a closure so the reply is installed just before its own step's tap;
        // registration asks the same path twice, refused in its third step and answered with a
        // code in its fourth, which only works if each reply is set at its step's turn.
        return [this, path, body] { replyJson(path, body); };
    }

    FormAlerts loginAlerts()
    {
        // Steps build on each other: the full number typed in the third step stays in the phone
        // field when the fourth types the password and the service refuses it.
        auto s = open(std::make_shared<LoginViewController>());
        ui::TextField* phone = s->loginPhoneField.get();
        ui::View* login = s->loginBtn.get();
        return {s,
                {{phone, "", login, "请输入手机号码"},
                 {phone, "12345", login, "请输入正确格式的手机号码"},
                 {phone, "13912345678", login, "请输入密码"},
                 {s->loginPwdField.get(), "wrong1", login, "密码错误",
                  answer("home/login/index", R"({"success": 0, "message": "密码错误"})")}}};
    }
    FormAlerts rememberedLoginAlerts()
    {
        storeRememberedUser("13912345678");
        auto s = open(std::make_shared<LoggedUserViewController>());
        // The login button is found by title inside the table, unlike the login screen, which
        // exposes its button as a member.
        ui::View* login = buttonTitled(*s->loggedtable, "登录");
        return {s,
                {{s->loggedpw.get(), "", login, "请输入密码"},
                 {s->loggedpw.get(), "wrong1", login, "密码错误",
                  answer("home/login/index", R"({"success": 0, "message": "密码错误"})")}}};
    }
    FormAlerts registrationAlerts()
    {
        // `tickAgreement` holds `s` by value, so the screen lives as long as the steps that hold
        // the lambda.
        auto s = open(std::make_shared<RegisterViewController>());
        ui::TextField* phone = s->registerUser.get();
        ui::TextField* code = s->verField.get();
        ui::TextField* password = s->PwdField.get();
        ui::View* getCode = s->securityMessage.get();
        ui::View* finish = buttonTitled(*s->registertable, "完成注册");
        auto tickAgreement = [this, s] { driver.tap(*s->agreementBox()); };
        // The code typed in the sixth step, 1111, is wrong against the 4821 sent in the fourth,
        // while 4821 in the seventh passes the code check and reaches the password check.
        return {s,
                {{phone, "", getCode, "请输入手机号码"},
                 {phone, "12345", getCode, "请输入正确的手机号码"},
                 {phone, "13912345678", getCode, "该手机号已注册",
                  answer("home/register/newIndex", R"({"success": 0, "message": "该手机号已注册"})")},
                 {phone, "13912345678", getCode, "",
                  answer("home/register/newIndex", R"({"success": 2, "message": "4821"})")},
                 {code, "", finish, "请输入手机验证码"},
                 {code, "1111", finish, "输入验证码错误，请重新输入"},
                 {code, "4821", finish, "请输入密码"},
                 {password, "abc", finish, "请输入6-20个字符"},
                 {password, "abc123", finish, "请同意协议", tickAgreement},
                 {password, "abc123", finish, "该手机号已注册",
                  [tickAgreement, refuse = answer("home/register/newConfirm",
                                                  R"({"success": 0, "message": "该手机号已注册"})")] {
                      // The box is tapped once before the second-to-last step, which then gets the
                      // agreement alert, and once more here, which lets the tap reach the service;
                      // the refusal is installed after the tap on the box and before the finish
                      // tap.
                      tickAgreement();
                      refuse();
                  }}}};
    }
    FormAlerts resetAlerts()
    {
        // The fourth step has the service send 4821, so the later code step with 4821 gets past
        // the code check to the new-password checks.
        auto s = open(std::make_shared<ForgetPassWordViewController>());
        ui::TextField* phone = s->inputNumField.get();
        ui::TextField* code = s->verificationCodeField.get();
        ui::View* getCode = s->securityMessage.get();
        ui::View* submit = buttonTitled(*s->forgetpwtable, "提交");
        return {s,
                {{phone, "", getCode, "请输入手机号码"},
                 {phone, "12345", getCode, "请输入正确格式的手机号码"},
                 {phone, "13912345678", getCode, "该手机号未注册",
                  answer("home/fp/newMsg", R"({"success": 0, "message": "该手机号未注册"})")},
                 {phone, "13912345678", getCode, "", answer("home/fp/newMsg", R"({"success": 2, "message": "4821"})")},
                 {code, "", submit, "请输入手机短信验证码"},
                 {code, "1111", submit, "输入验证码错误，请重新输入"},
                 {code, "4821", submit, "请输入新密码"},
                 {s->NewPwField.get(), "abc", submit, "请输入6-20个字符"},
                 {s->NewPwField.get(), "abc123", submit, "修改失败", answer("home/fp/change", R"({"success": 0})")}}};
    }
    FormAlerts basicsAlerts()
    {
        // basics() already saves the member and returns a BasicsViewController, which is why the
        // static_cast holds.
        OpenedForm opened = basics();
        auto* s = static_cast<BasicsViewController*>(opened.screen.get());
        ui::View* finish = buttonTitled(*s->basicstable, "太棒了，现在开启发现之旅");
        return {opened.screen,
                {{s->nickname.get(), "小月亮", finish, "请上传头像"},
                 // As once the avatar went up.
                 {s->nickname.get(), "", finish, "请输入昵称", [s] { s->isUploadHeadAvatar = true; }}}};
    }
    FormAlerts passwordChangeAlerts()
    {
        auto s = open(std::make_shared<PwModify1ViewController>());
        // The save button is found by its text anywhere on screen, not inside the form.
        ui::View* save = driver.find("保存").get();
        return {s,
                {{s->originalpassword.get(), "", save, "请输入旧密码"},
                 {s->originalpassword.get(), "abc123", save, "请输入新密码"},
                 {s->newpassword.get(), "abc", save, "请输入6-20个字符"},
                 {s->newpassword.get(), "abc1234", save, "俩次输入的密码不一致"},
                 {s->confirmpassword.get(), "abc1234", save, "原密码错误",
                  answer("home/info/change/pwd", R"({"success": 0, "message": "原密码错误"})")}}};
    }
    // The reset by a code in two pages: the number and the code, then the new password.
    FormAlerts codeResetAlerts()
    {
        // The short number is tapped on the code button, not the next button, so no code is ever
        // sent and the code 1111 is refused.
        auto s = open(std::make_shared<PwModifyViewController>());
        ui::TextField* phone = s->inputNumField.get();
        ui::TextField* code = s->verificationCodeField.get();
        ui::View* next = s->nextBtn.get();
        return {s,
                {{phone, "", next, "请输入手机号码"},
                 {phone, "12345", s->getCoderBtn.get(), "请输入正确格式的手机号码"},
                 {code, "", next, "请输入手机短信验证码"},
                 {code, "1111", next, "输入验证码错误，请重新输入"}}};
    }
    FormAlerts codeResetSecondPageAlerts()
    {
        // The first page is driven to its end here: code requested and answered with 4821, the
        // same code typed, next tapped, then the driver advanced and settled before the second
        // page's fields are taken.
        auto s = open(std::make_shared<PwModifyViewController>());
        replyJson("home/fp/msg", R"({"success": 2, "message": "4821"})");
        driver.type(*s->inputNumField, "13912345678");
        driver.tap(*s->getCoderBtn);
        finishRequests();
        driver.type(*s->verificationCodeField, "4821");
        driver.tap(*s->nextBtn);
        driver.advance(1);
        driver.settle();
        ui::TextField* password = s->NewPwField.get();
        ui::View* confirm = s->ConfirmModifyBtn.get();
        return {s,
                {{password, "abc", confirm, "请输入6-20个字符"},
                 {password, "abc123", confirm, "俩次输入密码不一致"},
                 {s->ConfirmPwField.get(), "abc123", confirm, "修改失败",
                  answer("home/fp/change", R"({"success": 0})")}}};
    }

    // The member drags the form until `button` shows whole above the keyboard's bar.
    void dragIntoView(ui::View& button)
    {
        // `shown` is in window coordinates; `below` is how far the button's bottom plus the margin
        // reaches past the covered edge. With the bottom at 500, a margin of 10 and the edge at
        // 460, `below` is 50 and the nearest scroll view ancestor is panned up 50; nothing moves
        // when `below` is not positive or there is no scroll view.
        const ui::Rect shown = button.convertRectToView(button.bounds(), nullptr);
        const double below = shown.maxY() + KeyboardFit::kAboveTheBar - ui::KeyboardAvoider::shared().coveredFrom();
        ui::View* form = button.superview();
        while (form && !dynamic_cast<ui::ScrollView*>(form)) {
            form = form->superview();
        }
        if (below > 0 && form) {
            driver.pan(*form, {0, -below}, 1.0, 10);
            driver.settle();
        }
    }

    // Each step: the field edited, its text typed, the button tapped with
    // the keyboard up, and the alert answered with the keyboard up.
    void answerEachAlert(const FormAlerts& form)
    {
        for (const AlertStep& step : form.steps) {
            // A fatal assert leaves the whole function, so a broken step stops the rest of that
            // form's steps.
            ASSERT_TRUE(step.field && step.button);
            SCOPED_TRACE(step.field->placeholder() + " \"" + step.text + "\": " +
                         (step.message.empty() ? "no alert" : step.message));
            if (step.before) {
                step.before();
            }
            // As the keyboard bar's < and > move between the fields.
            step.field->becomeFirstResponder();
            driver.settle();
            // Cleared first so the step's text replaces what an earlier step typed in the same
            // field, and an empty text leaves it empty.
            driver.clearText(*step.field);
            if (!step.text.empty()) {
                driver.type(*step.field, step.text);
            }
            driver.settle();
            // The tap must happen with the keyboard up, otherwise the step would not test what it
            // claims.
            ASSERT_TRUE(ui::Keyboard::shared().isVisible());
            dragIntoView(*step.button);
            // tryTap goes through hit testing, so a button still under the bar fails with a
            // reason, printed with the driver's dump.
            const auto tapped = driver.tryTap(*step.button);
            ASSERT_TRUE(tapped.ok) << tapped.reason << "\n" << driver.dump();
            // An empty message means the tap's work is the request itself: its reply is awaited
            // and no alert may follow; `continue` skips the focus check.
            if (step.message.empty()) {
                finishRequests();
                EXPECT_FALSE(driver.isAlertShown()) << testing::PrintToString(testing_support::alertTexts(driver));
                continue;
            }
            // The alert may only come once a reply arrives, so the wait runs in real time before
            // the check.
            waitUntil([&] { return driver.isAlertShown(); });
            testing_support::expectAnsweredWithTheKeyboardUp(driver, step.message);
            EXPECT_TRUE(step.field->isFirstResponder()) << "the field is still the one edited";
            // Requests started by this step are finished here so their replies cannot land in the
            // next step.
            finishRequests();
        }
    }

    OpenedForm passwordChange()
    {
        auto s = open(std::make_shared<PwModify1ViewController>());
        // These steps have no button and no `took`, so only the field's place, the bar and the
        // form's height are checked.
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
    // Builders are lambdas so each form is built fresh in the new window after becomePhone at each
    // size.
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
            becomePhone(size);
            OpenedForm opened = opener();
            ASSERT_TRUE(opened.form);
            // Taken before any field is edited; the last check compares against it once the
            // keyboard is gone.
            const double formHeight = opened.form->frame().height();
            ui::View* navigationBar = opened.screen->navigationController()->navigationBar().get();
            // The bar's window rectangle at rest; every step compares against it to catch the
            // avoider moving the whole page.
            const ui::Rect barAtRest = navigationBar->convertRectToView(navigationBar->bounds(), nullptr);
            for (const Step& step : opened.steps) {
                ASSERT_TRUE(step.field);
                SCOPED_TRACE(step.field->placeholder());
                // Tapped rather than focused directly, so the field must also take a tap through
                // hit testing.
                driver.tap(*step.field);
                if (!step.text.empty()) {
                    driver.type(*step.field, step.text);
                }
                driver.settle();
                ASSERT_TRUE(ui::Keyboard::shared().isVisible());
                ASSERT_TRUE(avoider.toolbar() && avoider.toolbar()->window());
                // The toolbar lives in its own window, so that window's frame top is where the
                // covering begins.
                const ui::Rect bar = avoider.toolbar()->window()->frame();
                const ui::Rect navigation = navigationBar->convertRectToView(navigationBar->bounds(), nullptr);
                EXPECT_EQ(navigation, barAtRest) << "the navigation bar stays where it is";
                const ui::Rect typed = step.field->convertRectToView(step.field->bounds(), nullptr);
                EXPECT_GE(typed.minY(), navigation.maxY()) << "the field typed in stays in view";
                EXPECT_LE(typed.maxY(), bar.minY());
                std::vector<std::string> through;
                // The band runs from the bar's top to the screen's bottom, and the clip starts as
                // the whole screen; any label, button, picture or field found there means the form
                // shows through the bar.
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
                    // Only steps with a button carry `took`; the assert keeps a missing title from
                    // crashing on the tap.
                    ASSERT_TRUE(target);
                    const auto tapped = driver.tryTap(*target);
                    EXPECT_TRUE(tapped.ok) << tapped.reason;
                    driver.settle();
                    // An alert it gave is answered with the keyboard up.
                    EXPECT_TRUE(step.took()) << ui::Driver::textOf(*target) << " took the tap";
                    finishRequests();
                }
            }
            // Forcing editing to end dismisses the keyboard so the form's height can be compared
            // with its height at rest.
            opened.screen->view()->endEditing(true);
            driver.settle();
            EXPECT_FALSE(ui::Keyboard::shared().isVisible());
            EXPECT_DOUBLE_EQ(opened.form->frame().height(), formHeight) << "the form whole again";
        }
    }
}

// Every alert of every account form is answered with the keyboard up, on the
// smallest screen and on the larger ones: the alert stands whole above the
// keyboard and its bar, its 确定 takes the tap through hit testing, and the
// field edited keeps the keyboard.
TEST_F(AccountFormsKeyboardTest, EveryAlertOfAFormIsAnsweredWithTheKeyboardUp)
{
    // The same three sizes are used as in the layout test, each form rebuilt in a new window per
    // size.
    const std::pair<const char*, std::function<FormAlerts()>> forms[] = {
        {"login", [this] { return loginAlerts(); }},
        {"remembered login", [this] { return rememberedLoginAlerts(); }},
        {"registration", [this] { return registrationAlerts(); }},
        {"reset", [this] { return resetAlerts(); }},
        {"basics", [this] { return basicsAlerts(); }},
        {"password change", [this] { return passwordChangeAlerts(); }},
        {"reset by code", [this] { return codeResetAlerts(); }},
        {"reset by code, new password", [this] { return codeResetSecondPageAlerts(); }},
    };
    for (const platform::Size size : {platform::Size{320, 568}, platform::Size{375, 667}, platform::Size{414, 736}}) {
        for (const auto& [name, opener] : forms) {
            SCOPED_TRACE(std::string(name) + " at " + testing::PrintToString(size.width) + "x" +
                         testing::PrintToString(size.height));
            becomePhone(size);
            const FormAlerts form = opener();
            answerEachAlert(form);
            form.screen->view()->endEditing(true);
            driver.settle();
        }
    }
}

}  // namespace
