/*
 * Drives the account screens through a UI driver and a canned server. It checks the login form's
 * validation order, what an accepted or refused login stores and announces, the WeChat and
 * push-binding paths, file modes after login, keyboard avoidance, and the links to the reset,
 * registration and remembered-user screens. LoginScreenTest builds on AccountScreenTest with
 * helpers that open a LoginViewController in a navigation stack, type and submit, and tell whether
 * the window's root has become the tab bar. Each test registers replies before tapping, then uses
 * waitUntil, advance and finishRequests to run the asynchronous work before it inspects recorded
 * requests, stored user data and posted notifications.
 */
#include <gtest/gtest.h>

#include "foundation/account/TvTools.h"
#include "foundation/account/TvuserInfoTool.h"
#include "platform/core/Json.h"
#include "platform/core/Sandbox.h"
#include "platform/core/UserDefaults.h"
#include "platform/im/ImClient.h"
#include "platform/im/ImService.h"
#include "platform/services/OutsideServices.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "platform/ui/Driver.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/KeyboardAvoider.h"
#include "platform/ui/Keyboard.h"
#include "shell/account/ForgetPassWordViewController.h"
#include "shell/account/LoggedUserViewController.h"
#include "shell/account/LoginCompletion.h"
#include "shell/account/LoginViewController.h"
#include "shell/account/RegisterViewController.h"
#include "shell/launch/TvTabBarViewController.h"
#include "tests/shell/AccountScreenTest.h"
#include "tests/support/FileLimits.h"

using namespace account_testing;

namespace {

class LoginScreenTest : public AccountScreenTest {
protected:
    // lastViewVc 0 gives a screen with no left bar items; 1 gives a 取消 item that pops back, as
    // TheCancelItemFollowsHowTheScreenWasOpened shows.
    std::shared_ptr<LoginViewController> openLogin(uint64_t lastViewVc = 0)
    {
        auto screen = std::make_shared<LoginViewController>();
        screen->setLastViewVc(lastViewVc);
        showInNavigation(screen);
        return screen;
    }
    // An empty string skips typing, so the field stays empty on a fresh screen and the validation
    // cases can leave either field blank. Ending editing and settling before the tap takes the
    // keyboard down and finishes layout first.
    void typeAndLogin(LoginViewController& screen, const std::string& phone, const std::string& password)
    {
        if (!phone.empty()) {
            driver.type(*screen.loginPhoneField, phone);
        }
        if (!password.empty()) {
            driver.type(*screen.loginPwdField, password);
        }
        screen.view()->endEditing(true);
        driver.settle();
        driver.tap(*screen.loginBtn);
    }
    // A successful login replaces the window's root with the tab bar; any other root, including
    // the navigation stack the screen was shown in, counts as not swapped yet.
    bool rootIsTabBar() const
    {
        return dynamic_cast<TvTabBarViewController*>(window->rootViewController()) != nullptr;
    }
};

// The expected messages fix the order of the checks. An empty phone is reported first, even when a
// password is typed, then an empty password, and only then the phone's format. Each case opens a
// fresh screen, so no text carries over from the one before.
TEST_F(LoginScreenTest, EmptyFieldsAndNumbersNotMobileAreRefusedInOrderWithoutARequest)
{
    struct Case {
        const char* phone;
        const char* password;
        const char* message;
    };
    const Case cases[] = {
        {"", "", "请输入手机号码"},
        {"", "abc123", "请输入手机号码"},
        {"13912345678", "", "请输入密码"},
        // The one phone check of the account screens.
        {"1391234567", "abc123", "请输入正确格式的手机号码"},
        {"00000000000", "abc123", "请输入正确格式的手机号码"},
        {"139 1234 5678", "abc123", "请输入正确格式的手机号码"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        auto screen = openLogin();
        typeAndLogin(*screen, c.phone, c.password);
        EXPECT_EQ(dismissAlert(), c.message);
    }
    // The check after the loop shows that no case, refused or not, reached the login endpoint.
    finishRequests();
    EXPECT_TRUE(requestsTo("home/login/index").empty());
}

TEST_F(LoginScreenTest, AnAcceptedLoginStoresTheUserLogsInEverywhereAndSwapsTheRootASecondLater)
{
    // "success" 2 counts as accepted, as any value but 0 does.
    std::string reply = kLoginReply;
    // find locates the exact substring "\"success\": 1" in kLoginReply, and 12 is that substring's
    // length, so only the value changes. If the text is not found, find returns npos and replace
    // throws std::out_of_range.
    reply.replace(reply.find("\"success\": 1"), 12, "\"success\": 2");
    replyJson("home/login/index", reply);
    replyJson("baiduPushInfo/add", R"({"code": 1})");
    // The IM account is the key derived from kPomar, registered with itself as password so the IM
    // login succeeds; AnImLoginThatFailsStillCompletesTheSequence registers a different password
    // instead.
    const std::string account = TvTools::GetHxKey(kPomar);
    platform::ImService::shared()->registerAccount(account, account);

    auto screen = openLogin();
    typeAndLogin(*screen, "13912345678", "abc123");
    // isLogin turns true as soon as the record is stored, so the clock steps below are counted
    // from about the reply: 0.9 s is before the swap and 0.9 + 0.2 = 1.1 s is after it.
    waitUntil([&] { return TvuserInfoTool::isLogin(); });
    // The root changes one second after the reply, not before.
    advance(0.9);
    EXPECT_FALSE(rootIsTabBar());
    EXPECT_EQ(std::count(posted().begin(), posted().end(), "LoginSuccessful"), 0);
    EXPECT_TRUE(shows("登录成功"));
    advance(0.2);
    EXPECT_TRUE(rootIsTabBar());
    // LoginSuccessful is posted exactly once, and only together with the swap.
    EXPECT_EQ(std::count(posted().begin(), posted().end(), "LoginSuccessful"), 1);
    finishRequests();

    auto login = requestsTo("home/login/index");
    ASSERT_EQ(login.size(), 1u);
    EXPECT_EQ(login[0].method, "POST");
    EXPECT_EQ(login[0].parameter("staffCode"), "13912345678");
    // The typed password "abc123" is not sent as typed; the request carries this fixed uppercase
    // hex value instead.
    EXPECT_EQ(login[0].parameter("password"), "E9127669AE41DA83E319FFEE3B3DE314");
    // No user is logged in yet, so no token header goes out, while the PMR header is sent anyway.
    EXPECT_FALSE(login[0].hasHeader("token"));
    EXPECT_TRUE(login[0].hasHeader("PMR"));

    auto stored = TvuserInfoTool::getLoginUserData();
    ASSERT_TRUE(stored);
    // The token from the reply is kept in the stored record's message field.
    EXPECT_EQ(stored->message.value_or(""), kToken);
    EXPECT_EQ(stored->pomar.value_or(""), kPomar);
    // A password login leaves the WeChat flag off; the WeChat test shows it turning on only for a
    // WeChat login.
    EXPECT_FALSE(TvuserInfoTool::isWeChatLogin());

    auto& im = platform::ImClient::shared();
    // The IM client ends up logged in under the derived account, with auto-login on and the push
    // nickname taken from the reply.
    EXPECT_EQ(im.currentImAccountName(), account);
    EXPECT_TRUE(im.autoLoginEnabled());
    EXPECT_EQ(im.pushNickname(), "林小月");
    EXPECT_EQ(postedFlag("loginStateChange"), std::optional<bool>(true));
    EXPECT_EQ(requestsTo("baiduPushInfo/add").size(), 1u);
}

// With the wrong IM password, no IM account becomes current, yet auto-login is still enabled and
// loginStateChange is still posted with true. A failed IM login does not stop the rest of the
// sequence.
TEST_F(LoginScreenTest, AnImLoginThatFailsStillCompletesTheSequence)
{
    replyJson("home/login/index", kLoginReply);
    const std::string account = TvTools::GetHxKey(kPomar);
    platform::ImService::shared()->registerAccount(account, "another password");
    auto screen = openLogin();
    typeAndLogin(*screen, "13912345678", "abc123");
    waitUntil([&] { return postedFlag("loginStateChange").has_value(); });
    EXPECT_EQ(platform::ImClient::shared().currentImAccountName(), "");
    EXPECT_TRUE(platform::ImClient::shared().autoLoginEnabled());
    EXPECT_EQ(postedFlag("loginStateChange"), std::optional<bool>(true));
}

// These are three shapes of refusal. success 0 with a message, a reply with no success field at
// all, and success 0 with no message, which gives an empty alert text. Both fields keep their text
// so the user can retry, and no login is stored.
TEST_F(LoginScreenTest, ARefusedLoginShowsTheServicesTextAndKeepsEverything)
{
    struct Case {
        const char* reply;
        const char* message;
    };
    const Case cases[] = {
        {R"({"success": 0, "message": "密码错误"})", "密码错误"},
        {R"({"message": "账号不存在"})", "账号不存在"},
        {R"({"success": 0})", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        replyJson("home/login/index", c.reply);
        auto screen = openLogin();
        typeAndLogin(*screen, "13912345678", "abc123");
        waitUntil([&] { return driver.isAlertShown(); });
        EXPECT_EQ(dismissAlert(), c.message);
        EXPECT_EQ(screen->loginPhoneField->text(), "13912345678");
        EXPECT_EQ(screen->loginPwdField->text(), "abc123");
        EXPECT_FALSE(TvuserInfoTool::isLogin());
        EXPECT_FALSE(TvuserInfoTool::getLoginUserData());
    }
}

// A nonzero success is not enough: the reply must carry data as an object with a non-empty pomar.
// Refused cases are missing data, null, a string, an array, an object with no pomar (even with
// success 2) and an empty pomar. Each shows the reply's own message as the alert.
TEST_F(LoginScreenTest, AnAcceptedReplyWithoutAUsableRecordIsARefusalAndStoresNothing)
{
    const char* const replies[] = {
        R"({"success": 1, "message": "登录异常"})",
        R"({"success": 1, "message": "登录异常", "data": null})",
        R"({"success": 1, "message": "登录异常", "data": "10086"})",
        R"({"success": 1, "message": "登录异常", "data": [{"pomar": "10086"}]})",
        R"({"success": 2, "message": "登录异常", "data": {"userName": "林小月"}})",
        R"({"success": 1, "message": "登录异常", "data": {"pomar": ""}})",
    };
    for (const char* reply : replies) {
        SCOPED_TRACE(reply);
        replyJson("home/login/index", reply);
        auto screen = openLogin();
        typeAndLogin(*screen, "13912345678", "abc123");
        waitUntil([&] { return driver.isAlertShown(); });
        EXPECT_EQ(dismissAlert(), "登录异常");
        // 1.5 s is past the one-second swap delay, so a delayed swap would already have happened.
        advance(1.5);
        EXPECT_FALSE(rootIsTabBar());
        EXPECT_FALSE(TvuserInfoTool::isLogin());
        EXPECT_TRUE(TvuserInfoTool::GetUserInfo().is_null());
        EXPECT_FALSE(platform::UserDefaults::standard().hasKey("isLogin"));
        EXPECT_EQ(platform::ImClient::shared().currentImAccountName(), "");
        EXPECT_FALSE(shows("登录成功"));
    }
    finishRequests();
    // A refused login never requests push binding.
    EXPECT_TRUE(requestsTo("baiduPushInfo/add").empty());
}

TEST_F(LoginScreenTest, FilesOfTheLoggedInUserArePrivateWhateverTheUmask)
{
    // With umask 022, new files would be readable by group and others; the expected modes show
    // that the app sets 0700 on directories and 0600 on files itself.
    testing_support::Umask open(022);
    replyJson("home/login/index", kLoginReply);
    replyJson("baiduPushInfo/add", R"({"code": 1})");
    replyJson("attention/list", R"({"success": 1, "data": [{"pomar": "2001", "hxKey": "k2001", "tel": "13800000000"}]})");
    const std::string account = TvTools::GetHxKey(kPomar);
    platform::ImService::shared()->registerAccount(account, account);
    auto screen = openLogin();
    typeAndLogin(*screen, "13912345678", "abc123");
    waitUntil([&] { return postedFlag("loginStateChange").has_value(); });
    // The follow list is fetched by hand here to create the per-user database file checked below.
    TvTools::getAllFollowingPeopleFromServer();  // as the application does on "loginStateChange"
    waitUntil([&] { return !requestsTo("attention/list").empty(); });
    finishRequests();
    // Waiting until k2001 is a known member ensures the reply has been written to the database
    // before modes are read.
    waitUntil([&] { return TvTools::isMemberOfFollowingPeopleWithHxKey("k2001"); });

    using testing_support::modeOf;
    const std::string preferences = platform::Sandbox::preferences();
    const std::string documents = platform::Sandbox::documents();
    EXPECT_EQ(modeOf(preferences), 0700);
    EXPECT_EQ(modeOf(preferences + "/defaults.json"), 0600);  // the token
    EXPECT_EQ(modeOf(documents), 0700);
    EXPECT_EQ(modeOf(documents + "/" + kPomar + ".db"), 0600);  // followed members' phone numbers
    const std::string im = documents + "/ImClient";
    EXPECT_EQ(modeOf(im), 0700);
    EXPECT_EQ(modeOf(im + "/client.json"), 0600);  // the instant-messaging credentials
    EXPECT_EQ(modeOf(im + "/" + account), 0700);
    EXPECT_EQ(modeOf(im + "/" + account + "/im.sqlite"), 0600);  // the chat history
}

TEST_F(LoginScreenTest, PushRebindingSendsTheStoredIdsAndReportsProblems)
{
    struct Case {
        const char* name;
        bool storedIds;
        testing_support::CannedReply reply;
        const char* hint;
    };
    const Case cases[] = {
        {"bound with ids", true, testing_support::CannedReply::json(R"({"code": 1})"), nullptr},
        {"no ids stored", false, testing_support::CannedReply::json(R"({"code": 1})"), nullptr},
        {"refused", true, testing_support::CannedReply::json(R"({"code": 0, "message": "设备未注册"})"), "设备未注册"},
        {"no reply", true, testing_support::CannedReply::failure(500), "绑定推送失败"},
    };
    // A plain screen is shown first so the hints below have a window to appear in.
    showInNavigation(std::make_shared<ui::ViewController>());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Requests are cleared for each case so that sent holds only this case's binding request.
        server().clearRequests();
        auto& defaults = platform::UserDefaults::standard();
        if (c.storedIds) {
            defaults.setString("bpush_user_id", "7836452");
            defaults.setString("bpush_channne_id", "3847567238475623");
        } else {
            defaults.removeObjectForKey("bpush_user_id");
            defaults.removeObjectForKey("bpush_channne_id");
        }
        server().reply("POST", "/a2a/baiduPushInfo/add", c.reply);
        // bindBPush is called directly, without a login, to test the binding on its own.
        LoginCompletion::bindBPush();
        finishRequests();
        auto sent = requestsTo("baiduPushInfo/add");
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].parameter("deviceType"), "1");
        EXPECT_EQ(sent[0].parameter("userId"), c.storedIds ? "7836452" : "");
        EXPECT_EQ(sent[0].parameter("channelId"), c.storedIds ? "3847567238475623" : "");
        // With no ids stored, parameter() reads "" for them, so this loop checks that the two
        // fields are absent from the form rather than sent empty.
        if (!c.storedIds) {
            for (const auto& [name, value] : sent[0].formParameters) {
                EXPECT_TRUE(name != "userId" && name != "channelId") << name;
            }
        }
        // A refusal shows the service's own message, and a request that gets no reply (status 500)
        // shows a fixed hint; a success shows nothing checked here.
        if (c.hint) {
            EXPECT_TRUE(shows(c.hint));
        }
        driver.advance(2);
    }
}

// A reply with success 1 but code 2 is not a login: only code 1 from the service logs in. In that
// case both flags stay off, the screen keeps observing WeChat, and the root is not swapped.
TEST_F(LoginScreenTest, WeChatLoginAsksForTheCodeAndNeedsCodeOneFromTheService)
{
    struct Case {
        const char* reply;
        bool loggedIn;
    };
    const Case cases[] = {
        {kLoginReply, true},
        {R"({"success": 1, "code": 2, "message": "t", "data": {"pomar": "1"}})", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        server().clearRequests();
        // Logging out and clearing the WeChat flag keep the first case's login from leaking into
        // the second.
        TvuserInfoTool::logout();
        TvuserInfoTool::recordWeChatLogin(false);
        replyJson("home/wechat/login", c.reply);
        auto screen = openLogin();
        driver.tap(*screen->wechatBtn);
        // The tap alone starts the WeChat authorization with this scope and state; nothing goes to
        // the server until WXLoginSuccess arrives with a code.
        EXPECT_EQ(platform::WeChatClient::shared().lastScope(), "snsapi_userinfo");
        EXPECT_EQ(platform::WeChatClient::shared().lastState(), "123");

        // The notification's payload is the authorization code, which is forwarded unchanged as
        // the code parameter.
        platform::NotificationCenter::defaultCenter().post("WXLoginSuccess", std::string("0a1B2c"));
        finishRequests();
        auto sent = requestsTo("home/wechat/login");
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].parameter("code"), "0a1B2c");
        EXPECT_EQ(TvuserInfoTool::isLogin(), c.loggedIn);
        EXPECT_EQ(TvuserInfoTool::isWeChatLogin(), c.loggedIn);
        // After a WeChat login the screen no longer answers WeChat.
        EXPECT_EQ(screen->observesWeChat(), !c.loggedIn);
        // 1.1 s is past the one-second delay, so the root has swapped only if the login was
        // accepted.
        driver.advance(1.1);
        EXPECT_EQ(rootIsTabBar(), c.loggedIn);
    }
}

TEST_F(LoginScreenTest, WeChatWithoutACodeOrWithoutTheAppSendsNothing)
{
    auto screen = openLogin();
    // Posted without a payload, the notification shows the code failure hint and sends no request.
    platform::NotificationCenter::defaultCenter().post("WXLoginSuccess");
    driver.settle();
    EXPECT_TRUE(shows("获取微信code失败"));
    finishRequests();
    EXPECT_TRUE(requestsTo("home/wechat/login").empty());

    platform::WeChatClient::shared().setInstalled(false);
    // The installed check happens when the screen is built, so a newly opened screen hides the
    // WeChat button and shows the other-account text instead.
    auto withoutApp = openLogin();
    EXPECT_FALSE(driver.isVisible(*withoutApp->wechatBtn));
    EXPECT_TRUE(driver.hasText("使用其他社交账号登录"));
}

TEST_F(LoginScreenTest, TheCancelItemFollowsHowTheScreenWasOpened)
{
    auto root = openLogin(0);
    // Opened as the root with 0, the screen has nothing to go back to and shows no left item.
    EXPECT_TRUE(root->navigationItem().leftBarButtonItems().empty());

    auto bottom = std::make_shared<ui::ViewController>();
    showInNavigation(bottom);
    auto pushed = std::make_shared<LoginViewController>();
    pushed->setLastViewVc(1);
    // Pushed with 1 over another screen, its 取消 item pops back to that screen.
    bottom->navigationController()->pushViewController(pushed, false);
    driver.settle();
    driver.tap("取消");
    driver.settle();
    EXPECT_EQ(driver.topScreen(), bottom.get());
}

// The parts of a page (texts, buttons, pictures) that show inside `band` on
// screen, clipped as they are drawn.
void partsInside(const ui::View& view, const ui::Rect& band, ui::Rect clip, std::vector<std::string>& found)
{
    // A hidden or nearly transparent view is skipped along with everything inside it.
    if (view.isHidden() || view.alpha() < 0.01) {
        return;
    }
    // Converting to nullptr gives window coordinates, the same space as band and the keyboard
    // bar's frame.
    ui::Rect frame = view.convertRectToView(view.bounds(), nullptr);
    if (view.clipsToBounds()) {
        // clip is passed by value, so only views that clip narrow it, and siblings keep their
        // parent's clip.
        clip = clip.intersection(frame);
    }
    // For example, a label at y 500 to 520 with band starting at 510 has a drawn height of 10 and
    // is counted; inside a clipping scroll view ending at 505, nothing is drawn in the band.
    const ui::Rect drawn = frame.intersection(clip).intersection(band);
    const bool part = dynamic_cast<const ui::Label*>(&view) || dynamic_cast<const ui::Button*>(&view) ||
                      dynamic_cast<const ui::ImageView*>(&view) || dynamic_cast<const ui::TextField*>(&view);
    // The 0.5-point threshold ignores hairline overlaps from rounding; once a part is found its
    // subviews are not searched, so a button's own label is not counted again.
    if (part && drawn.width() > 0.5 && drawn.height() > 0.5) {
        found.push_back(view.className() + " \"" + ui::Driver::textOf(view) + "\"");
        return;
    }
    for (const auto& sub : view.subviews()) {
        partsInside(*sub, band, clip, found);
    }
}

// With the keyboard up on the smallest screen (and on the larger ones) the
// form scrolls so that 登录 sits whole above the keyboard's bar and takes the
// tap, the field typed in stays below the navigation bar, and nothing of the
// form shows through the bar; with the keyboard gone the form is whole again.
TEST_F(LoginScreenTest, WithTheKeyboardUpLoginSitsWholeAboveTheBarAndNothingShowsThroughIt)
{
    auto& avoider = ui::KeyboardAvoider::shared();
    avoider.setEnabled(true);
    avoider.setAutoToolbarEnabled(true);
    for (const platform::Size size : {platform::Size{320, 568}, platform::Size{375, 667}, platform::Size{414, 736}}) {
        SCOPED_TRACE(testing::PrintToString(size.width) + "x" + testing::PrintToString(size.height));
        // The screen bounds and a new window are set together for each size so the login screen is
        // laid out at that size.
        ui::Screen::setBounds(ui::Rect(0, 0, size.width, size.height));
        window->setRootViewController(nullptr);
        window = std::make_shared<ui::Window>(ui::Rect(0, 0, size.width, size.height));
        auto screen = openLogin();
        // The form's height is taken before the keyboard appears, so the final check can confirm
        // it is restored afterwards.
        const double pageHeight = screen->login->frame().height();
        for (ui::TextField* field : {screen->loginPhoneField.get(), screen->loginPwdField.get()}) {
            SCOPED_TRACE(field->placeholder());
            driver.tap(*field);
            driver.type(*field, field == screen->loginPhoneField.get() ? "13912345678" : "abc123");
            driver.settle();
            ASSERT_TRUE(ui::Keyboard::shared().isVisible());
            ASSERT_TRUE(avoider.toolbar() && avoider.toolbar()->window());
            const ui::Rect bar = avoider.toolbar()->window()->frame();
            const ui::Rect button = screen->loginBtn->convertRectToView(screen->loginBtn->bounds(), nullptr);
            EXPECT_LE(button.maxY(), bar.minY()) << "登录 whole above the bar";
            EXPECT_GE(button.minY(), 64) << "below the navigation bar";
            const ui::Rect typed = field->convertRectToView(field->bounds(), nullptr);
            EXPECT_GE(typed.minY(), 64) << "the field typed in stays in view";
            EXPECT_LE(typed.maxY(), bar.minY());
            std::vector<std::string> through;
            // The band runs from the top of the keyboard's bar to the bottom of the screen; any
            // form part found drawn there would show through the bar.
            partsInside(*screen->view(), ui::Rect(0, bar.minY(), size.width, size.height - bar.minY()),
                        ui::Rect(0, 0, size.width, size.height), through);
            EXPECT_TRUE(through.empty()) << testing::PrintToString(through);
            if (field == screen->loginPhoneField.get()) {
                // The tap reaches 登录 with the keyboard up: the form asks for the password.
                const auto tapped = driver.tryTap(*screen->loginBtn);
                EXPECT_TRUE(tapped.ok) << tapped.reason;
                EXPECT_EQ(dismissAlert(), "请输入密码");
            }
        }
        screen->view()->endEditing(true);
        driver.settle();
        EXPECT_FALSE(ui::Keyboard::shared().isVisible());
        EXPECT_DOUBLE_EQ(screen->login->frame().height(), pageHeight) << "the form whole again";
    }
    finishRequests();
    // The shared keyboard, avoider and screen bounds are reset so that later tests start from the
    // default 375 by 667 layout.
    ui::Keyboard::shared().reset();
    avoider.reset();
    ui::Screen::setBounds(ui::Rect(0, 0, 375, 667));
}

TEST_F(LoginScreenTest, TheLinksOpenTheResetAndTheRegistration)
{
    auto screen = openLogin();
    driver.tap("忘记密码");
    driver.settle();
    auto* reset = dynamic_cast<ForgetPassWordViewController*>(driver.topScreen());
    ASSERT_TRUE(reset);
    // status tells the two ways into the reset screen apart: 1 from this screen, 2 from the
    // remembered-user screen.
    EXPECT_EQ(reset->status, 1u);
    EXPECT_EQ(reset->title(), "忘记密码");
    driver.pressBack();
    driver.settle();
    driver.tap("注册");
    driver.settle();
    auto* registration = dynamic_cast<RegisterViewController*>(driver.topScreen());
    ASSERT_TRUE(registration);
    // The registration screen is opened with lastVc 1.
    EXPECT_EQ(registration->lastVc, 1u);
}

class RememberedLoginTest : public LoginScreenTest {
protected:
    // The button with the title (the navigation title may read the same).
    void tapButton(const std::string& title)
    {
        // findAll returns every view showing the title; only the first button among them is
        // tapped.
        for (auto& view : driver.findAll(title)) {
            if (dynamic_cast<ui::Button*>(view.get())) {
                driver.tap(*view);
                return;
            }
        }
        // FAIL ends only this helper; the calling test carries on with the failure recorded.
        FAIL() << "no button " << title << "\n" << driver.dump();
    }
};

TEST_F(RememberedLoginTest, ShowsTheStoredNumberSendsItUnchangedAndKeepsTheOverlayUntilTheSwap)
{
    storeRememberedUser("139 1234 5678");
    replyJson("home/login/index", kLoginReply);
    auto screen = std::make_shared<LoggedUserViewController>();
    showInNavigation(screen);
    // The remembered number is shown with a +86 prefix and with its spaces intact.
    EXPECT_TRUE(driver.hasText("+86"));
    EXPECT_TRUE(driver.hasText("139 1234 5678"));

    tapButton("登录");
    // Without a password the remembered screen gives the same password prompt as the login form.
    EXPECT_EQ(dismissAlert(), "请输入密码");

    driver.type(*screen->loggedpw, "abc123");
    tapButton("登录");
    waitUntil([&] { return TvuserInfoTool::isLogin(); });
    finishRequests();
    auto sent = requestsTo("home/login/index");
    ASSERT_EQ(sent.size(), 1u);
    // The stored number goes out unchanged, spaces included, although the login form refuses that
    // format.
    EXPECT_EQ(sent[0].parameter("staffCode"), "139 1234 5678");
    EXPECT_EQ(sent[0].parameter("password"), "E9127669AE41DA83E319FFEE3B3DE314");
    // The success text is showing at 0.5 s, and by 1.1 s the one-second swap to the tab bar has
    // happened.
    driver.advance(0.5);
    EXPECT_TRUE(shows("登录成功"));
    driver.advance(0.6);
    EXPECT_TRUE(rootIsTabBar());
}

TEST_F(RememberedLoginTest, ARefusalIsShownInAnAlertControllerAndTheOverlayGoes)
{
    storeRememberedUser("13912345678");
    replyJson("home/login/index", R"({"success": 0, "message": "密码错误"})");
    auto screen = std::make_shared<LoggedUserViewController>();
    showInNavigation(screen);
    driver.type(*screen->loggedpw, "wrong");
    tapButton("登录");
    waitUntil([&] { return driver.isAlertShown(); });
    // The refusal shows the service's message; the user is still not logged in after it is
    // dismissed.
    EXPECT_EQ(dismissAlert(), "密码错误");
    EXPECT_FALSE(TvuserInfoTool::isLogin());
}

TEST_F(RememberedLoginTest, AnAcceptedReplyWithoutARecordIsShownAsARefusal)
{
    storeRememberedUser("13912345678");
    // The remembered user's info is captured first, so the last check can show that a refused
    // reply leaves it unchanged.
    const auto before = TvuserInfoTool::GetUserInfo();
    replyJson("home/login/index", R"({"success": 1, "message": "登录异常", "data": []})");
    auto screen = std::make_shared<LoggedUserViewController>();
    showInNavigation(screen);
    driver.type(*screen->loggedpw, "abc123");
    tapButton("登录");
    waitUntil([&] { return driver.isAlertShown(); });
    EXPECT_EQ(dismissAlert(), "登录异常");
    // 1.5 s is past the one-second swap delay, so an accepted login would already have swapped the
    // root.
    driver.advance(1.5);
    EXPECT_FALSE(rootIsTabBar());
    EXPECT_FALSE(TvuserInfoTool::isLogin());
    EXPECT_EQ(TvuserInfoTool::GetUserInfo(), before);
}

TEST_F(RememberedLoginTest, SwitchingAccountAndCancellingComesBackWithThePasswordTyped)
{
    storeRememberedUser("13912345678");
    auto screen = std::make_shared<LoggedUserViewController>();
    showInNavigation(screen);
    driver.type(*screen->loggedpw, "half");
    screen->view()->endEditing(true);
    driver.tap("切换其他账号");
    driver.settle();
    auto* login = dynamic_cast<LoginViewController*>(driver.topScreen());
    ASSERT_TRUE(login);
    // Switching opens the login form with lastViewVc 1, which gives it the 取消 item, and a weak
    // reference back to this screen in logged.
    EXPECT_EQ(login->lastViewVc, 1u);
    EXPECT_EQ(login->logged.lock(), screen);
    driver.tap("取消");
    driver.settle();
    EXPECT_EQ(driver.topScreen(), screen.get());
    // Cancelling pops back to this same screen instance, so the half-typed password is still
    // there.
    EXPECT_EQ(screen->loggedpw->text(), "half");

    driver.tap("忘记密码");
    driver.settle();
    auto* reset = dynamic_cast<ForgetPassWordViewController*>(driver.topScreen());
    ASSERT_TRUE(reset);
    // From this screen the reset opens with status 2, where the login form opens it with 1.
    EXPECT_EQ(reset->status, 2u);
}

}  // namespace
