#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/Runner.h"
#include "chat/MessageViewController.h"
#include "chat/list/ChatListViewController.h"
#include "foundation/account/TvTools.h"
#include "foundation/account/TvuserInfoTool.h"
#include "foundation/routes/ScreenRegistry.h"
#include "friends/QvFollowingUserViewController.h"
#include "friends/applications/ApplyViewController.h"
#include "friends/applications/InvitationManager.h"
#include "friends/contacts/ContactsViewController.h"
#include "platform/core/Json.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/core/UserDefaults.h"
#include "platform/services/Crypto.h"
#include "platform/services/OutsideServices.h"
#include "platform/ui/Application.h"
#include "platform/ui/Testing.h"
#include "tests/support/LoopTest.h"
#include "tests/tools/StandinPost.h"

namespace {

using platform::Json;

constexpr const char* kDemoPhone = "13800138000";
// From a first launch to the reset's and the registration's forms.
constexpr const char* kToReset = "wait 3\ntap \"登录\"\nwait 1\ntap \"忘记密码\"\nwait 1\n";
constexpr const char* kToRegistration = "wait 3\ntap \"注册\"\nwait 1\n";

// The account screens from a first launch (past the welcome pages), driven
// by script lines against the runner's built-in stand-in service on the
// manual clock: what the screens say, and what the service then holds.
class AccountRoadsTest : public testing_support::LoopTest {
protected:
    void SetUp() override
    {
        LoopTest::SetUp();
        ui::resetUiState();
        launch();
    }
    void TearDown() override
    {
        app_.reset();
        ScreenRegistry::reset();
        ui::resetUiState();
        LoopTest::TearDown();
    }
    // A first launch on the home, or the next launch when one ran before
    // (logged in first as PHONE:PASSWORD when `login` says so).
    void launch(const std::string& login = {})
    {
        platform::Sandbox::setHome(home());
        auto& defaults = platform::UserDefaults::standard();
        defaults.reload();
        defaults.setBool("First", true);
        defaults.synchronize();
        runner::RunnerOptions options;
        options.home = home();
        options.snapshots = home() + "/shots";
        options.manualClock = true;
        options.findTimeout = testing_support::kGenerousWait;
        options.login = login;
        app_ = std::make_unique<runner::Runner>(options, out_);
        ASSERT_TRUE(app_->start());
    }
    // The application closed and opened again on the same home.
    void relaunch(const std::string& login = {})
    {
        app_.reset();
        ScreenRegistry::reset();
        ui::resetUiState();
        launch(login);
    }
    // A first launch again, on a home of nothing (the service's memory too).
    void startOver()
    {
        app_.reset();
        ScreenRegistry::reset();
        ui::resetUiState();
        std::filesystem::remove_all(home());
        std::filesystem::create_directories(home());
        launch();
    }
    // An account made on the service directly, with the code sent to its number.
    Json registerOnService(const std::string& phone, const std::string& password)
    {
        post("home/register/newIndex", {{"no", phone}});
        return post("home/register/newConfirm", {{"no", phone}, {"pwd", password}, {"code", "123456"}});
    }
    bool run(const std::string& text)
    {
        std::istringstream script(text);
        return app_->runScript(script);
    }
    // Whether the text shows (an alert, a hint or a screen's), waiting for it.
    bool shows(const std::string& text) { return run("expect \"" + text + "\"\n"); }
    // Whether the text shows once the last step has settled, without waiting
    // for it: what a step did is done when the step ends.
    static bool showsNow(const std::string& text) { return runner::Runner::isShown(text); }
    // The alert's message is shown; its button taps it away.
    void expectAlert(const std::string& message)
    {
        EXPECT_TRUE(run("expect \"" + message + "\"\ntap \"确定\"\n")) << message << "\n" << out_.str();
    }
    Json post(const std::string& path, std::vector<std::pair<std::string, std::string>> fields,
              const std::string& token = {})
    {
        return postToStandin(app_->servicePort(), path, std::move(fields), token);
    }
    bool logsIn(const std::string& phone, const std::string& password)
    {
        const std::string md5 = platform::crypto::hex(platform::crypto::md5(password), true);
        return post("home/login/index", {{"staffCode", phone}, {"password", md5}}).value("success", 0) == 1;
    }

    std::ostringstream out_;
    std::unique_ptr<runner::Runner> app_;
};

// The reset takes the code sent to the number in the phone field, once.
TEST_F(AccountRoadsTest, AResetNeedsTheCodeSentToItsNumber)
{
    struct Case {
        const char* name;
        std::string steps;  // on the reset screen, before the submit
        const char* said;   // the alert, or the hint of the reset made
        bool changed;
    };
    const std::string phone = "type \"输入您注册时的手机号\" \"13800138000\"\n";
    const std::string password = "type \"请为您的账户设置新的密码\" \"newpass1\"\n";
    // The reset's answer may wait its turn behind the code's hint: `expect` finds it waiting.
    const std::string askCode = "tap \"获取验证码\"\nexpect \"获取验证码成功\"\n";
    const Case cases[] = {
        {"no code", phone + password, "请输入手机短信验证码", false},
        {"no code asked, the demo's typed", phone + password + "type \"输入验证码\" \"123456\"\n",
         "输入验证码错误，请重新输入", false},
        {"a wrong code", phone + askCode + password + "type \"输入验证码\" \"654321\"\n", "输入验证码错误，请重新输入",
         false},
        {"the code of another number",
         "type \"输入您注册时的手机号\" \"13900139001\"\n" + askCode + "clear \"13900139001\"\n" + phone + password +
             "type \"输入验证码\" \"123456\"\n",
         "输入验证码错误，请重新输入", false},
        // The screen leaves a second after the change, and each step lets the
        // fade of a hint on screen run to its end: the code's hint has gone
        // before the change is sent, so that the second submission below
        // comes while the screen is still there.
        {"the code sent", phone + askCode + "wait 2\n" + password + "type \"输入验证码\" \"123456\"\n", "修改成功",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startOver();
        // Another account, whose number gets codes too.
        ASSERT_EQ(registerOnService("13900139001", "abc123").value("success", 0), 1);
        ASSERT_TRUE(run(kToReset + c.steps + "tap-at 187 400\ntap \"提交\"\n")) << out_.str();
        if (c.changed) {
            EXPECT_TRUE(shows(c.said)) << out_.str();
        } else {
            expectAlert(c.said);
        }
        EXPECT_EQ(logsIn(kDemoPhone, "newpass1"), c.changed);
        EXPECT_EQ(logsIn(kDemoPhone, "123456"), !c.changed);
        if (c.changed) {
            // The code is spent: sent again before the screen leaves, it changes nothing.
            ASSERT_TRUE(
                run("clear \"newpass1\"\ntype \"请为您的账户设置新的密码\" \"again123\"\ntap-at 187 400\n"
                    "tap \"提交\"\n"))
                << out_.str();
            expectAlert("修改失败");
            EXPECT_TRUE(logsIn(kDemoPhone, "newpass1"));
        }
    }
}

// The login screen's WeChat button: the service takes only the code WeChat
// gave for the authorisation its member confirmed, and then logs her in.
TEST_F(AccountRoadsTest, TheWeChatButtonLogsInWithTheCodeOfAConfirmedAuthorisation)
{
    auto& weChat = platform::WeChatClient::shared();
    ASSERT_TRUE(run("wait 3\ntap \"登录\"\nwait 1\ntap \"@login_wechat_btn\"\n")) << out_.str();
    EXPECT_EQ(weChat.lastScope(), "snsapi_userinfo");
    // A code WeChat never gave: the service refuses it and the screen stays.
    ui::Application::shared().handleIncomingURL(weChat.authorisationReturnURL("0a1b2c3d"));
    ASSERT_TRUE(run("wait 2\nexpect \"忘记密码\"\n")) << out_.str();
    EXPECT_FALSE(TvuserInfoTool::isLogin());

    ui::Application::shared().handleIncomingURL(weChat.confirmAuthorisation());
    // Her first chat login on this service: the partner's riding group takes her in.
    ASSERT_TRUE(run("wait 3\nexpect \"你已加入群组 周末骑行群\"\ntap \"确定\"\nwait 1\n")) << out_.str();
    EXPECT_TRUE(shows("首页")) << out_.str();
    EXPECT_TRUE(TvuserInfoTool::isLogin());
    EXPECT_TRUE(TvuserInfoTool::isWeChatLogin());
    EXPECT_EQ(TvuserInfoTool::loginPomar(), "10086");
}

// A registration takes the code of its number, and the waiver of three codes
// for that number alone.
TEST_F(AccountRoadsTest, ARegistrationNeedsTheCodeOfItsNumber)
{
    struct Case {
        const char* name;
        std::string steps;    // on the registration screen, before the completion
        const char* phone;    // the number registered
        const char* refusal;  // null: the account is made
    };
    const std::string askFirst = "type \"输入用于注册的手机号\" \"13900139001\"\ntap \"获取验证码\"\n";
    const std::string askAgain = "wait 61\ntap \"获取验证码\"\n";
    const std::string waiver = askFirst + askAgain + askAgain + askAgain + "expect \"屏蔽验证码\"\n";
    const std::string other = "clear \"13900139001\"\ntype \"输入用于注册的手机号\" \"13900139002\"\n";
    const std::string code = "type \"输入验证码\" \"123456\"\n";
    const std::string password = "type \"设置密码\" \"abc123\"\n";
    const Case cases[] = {
        {"no code", "type \"输入用于注册的手机号\" \"13900139001\"\n" + password, "13900139001", "请输入手机验证码"},
        {"a wrong code", askFirst + "type \"输入验证码\" \"654321\"\n" + password, "13900139001",
         "输入验证码错误，请重新输入"},
        {"the code of another number", askFirst + other + code + password, "13900139002", "输入验证码错误，请重新输入"},
        {"the waiver for another number", waiver + other + password, "13900139002", "输入验证码错误，请重新输入"},
        {"the waiver for its own number", waiver + password, "13900139001", nullptr},
        {"the code of its number", askFirst + code + password, "13900139001", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startOver();
        ASSERT_TRUE(run(kToRegistration + c.steps + "tap-at 40 100\ntap \"完成注册\"\n")) << out_.str();
        if (c.refusal) {
            expectAlert(c.refusal);
        } else {
            EXPECT_TRUE(run("wait 1\nexpect \"基本资料\"\n")) << out_.str();
        }
        EXPECT_EQ(logsIn(c.phone, "abc123"), c.refusal == nullptr);
    }
}

// One phone check, with the same answer on every screen that takes the
// number of an account: every mainland mobile number in use and nothing else.
TEST_F(AccountRoadsTest, EveryAccountScreenGivesTheSameAnswerToAPhoneNumber)
{
    struct Screen {
        const char* name;
        std::string before;
        std::string field;
        std::string after;
        const char* refusal;
        const char* taken;  // what shows once the number passed the check
    };
    const Screen screens[] = {
        {"registration code", kToRegistration, "输入用于注册的手机号", "tap \"获取验证码\"\n", "请输入正确的手机号码",
         "60s"},
        {"reset code", kToReset, "输入您注册时的手机号", "tap \"获取验证码\"\n", "请输入正确格式的手机号码",
         "该手机号尚未注册"},
        {"login", "wait 3\ntap \"登录\"\nwait 1\n", "手机号", "type \"密码\" \"abc123\"\ntap \"登录\"\n",
         "请输入正确格式的手机号码", "该手机号尚未注册"},
    };
    struct Phone {
        const char* text;
        bool accepted;
    };
    const Phone phones[] = {
        {"19912345678", true},  {"16612345678", true}, {"14612345678", true},   {"00000000000", false},
        {"12012345678", false}, {"1380013800", false}, {"138001380000", false}, {"1380013800a", false},
    };
    for (const auto& screen : screens) {
        for (const auto& phone : phones) {
            SCOPED_TRACE(std::string(screen.name) + " " + phone.text);
            startOver();
            ASSERT_TRUE(run(screen.before + "type \"" + screen.field + "\" \"" + phone.text + "\"\n" + screen.after))
                << out_.str();
            if (phone.accepted) {
                EXPECT_TRUE(shows(screen.taken)) << out_.str();
            } else {
                expectAlert(screen.refusal);
            }
        }
    }
}

// The account screens that take a new password, each a case of its own
// (each case is some launches and a password's hash per password).
struct PasswordScreen {
    const char* name;
    std::string before;   // from a first launch to the filled form, without the password
    std::string field;    // the password field(s)' placeholders
    std::string confirm;  // a second field to type the same password into, or ""
    std::string submit;
    const char* blankMessage;
    const char* done;   // what shows once the password is taken
    const char* phone;  // whose password it is
    std::string login;  // a login before the launch, or ""
};
// On the reset and the change the answer's hint may wait its turn behind
// those given before the form is sent (the code's, the launch's): `expect`
// finds it waiting.
const PasswordScreen kPasswordScreens[] = {
    {"registration",
     std::string(kToRegistration) + "type \"输入用于注册的手机号\" \"13900139031\"\ntap \"获取验证码\"\n"
                                    "type \"输入验证码\" \"123456\"\n",
     "设置密码", "", "tap-at 40 100\ntap \"完成注册\"\n", "请输入密码", "注册成功", "13900139031", ""},
    {"reset",
     std::string(kToReset) + "type \"输入您注册时的手机号\" \"13800138000\"\ntap \"获取验证码\"\n"
                             "type \"输入验证码\" \"123456\"\n",
     "请为您的账户设置新的密码", "", "tap-at 187 400\ntap \"提交\"\n", "请输入新密码", "修改成功", kDemoPhone, ""},
    {"change", "expect \"首页\"\nopen-screen PwModify1ViewController\nwait 1\ntype \"请输入原密码\" \"123456\"\n",
     "请输入新密码", "请再次输入新密码", "tap \"保存\"\n", "请输入新密码", "修改成功", kDemoPhone,
     "13800138000:123456"},
};
class AccountPasswordRoadsTest : public AccountRoadsTest, public ::testing::WithParamInterface<PasswordScreen> {};

// One password rule, 6 to 20 characters, with the same answer on the
// registration, the reset and the change; the service then holds what the
// screen let through.
TEST_P(AccountPasswordRoadsTest, EveryAccountScreenGivesTheSameAnswerToAPassword)
{
    struct Password {
        std::string text;
        const char* refusal;  // null: taken; "" the screen's message for no password
    };
    const Password passwords[] = {
        {"a", "请输入6-20个字符"},
        {"abcde", "请输入6-20个字符"},
        {"abcdef", nullptr},
        {"abcdefghij0123456789", nullptr},
        {"abcdefghij0123456789x", "请输入6-20个字符"},
        {"      ", ""},
    };
    const PasswordScreen& screen = GetParam();
    for (const auto& password : passwords) {
        SCOPED_TRACE(std::string(screen.name) + " \"" + password.text + "\"");
        startOver();
        if (!screen.login.empty()) {
            relaunch(screen.login);
        }
        std::string steps = screen.before + "type \"" + screen.field + "\" \"" + password.text + "\"\n";
        if (!screen.confirm.empty()) {
            steps += "type \"" + screen.confirm + "\" \"" + password.text + "\"\n";
        }
        ASSERT_TRUE(run(steps + screen.submit)) << out_.str();
        if (password.refusal) {
            expectAlert(*password.refusal ? password.refusal : screen.blankMessage);
        } else {
            EXPECT_TRUE(shows(screen.done)) << out_.str();
        }
        EXPECT_EQ(logsIn(screen.phone, password.text), password.refusal == nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, AccountPasswordRoadsTest, ::testing::ValuesIn(kPasswordScreens),
                         [](const ::testing::TestParamInfo<PasswordScreen>& info) {
                             return std::string(info.param.name);
                         });

// What one account keeps or is shown on the phone is hers alone: the next
// account, logged in after a logout in the same run or in a run of its own,
// sees nothing of it, and she finds hers again when she logs back in.
TEST_F(AccountRoadsTest, TheNextAccountOnThePhoneSeesNothingOfTheFirst)
{
    // B: an account of its own on the service, with a friend request kept on the phone.
    const std::string b = "13900139021";
    const Json registered = registerOnService(b, "bpass123");
    ASSERT_EQ(registered.value("success", 0), 1) << registered.dump();
    const std::string bPomar = registered["data"].value("pomar", "");
    ApplyEntity request;
    request.applicantUsername = TvTools::GetHxKey("100003");
    request.reason = "你好，交个朋友";
    request.receiverUsername = TvTools::GetHxKey(bPomar);
    request.style = 0;
    InvitationManager::sharedInstance().addInvitation(request, request.receiverUsername);

    // A, the demo account, leaves the questionnaire at its second step with her name.
    relaunch("13800138000:123456");
    ASSERT_TRUE(
        run("expect \"首页\"\nopen-screen ResumeViewController\nwait 1\n"
            "type \"请输入你的名字\" \"林小月\"\ntap-at 187 60\ntap \"开始填写\"\nwait 1\n"
            "expect \"1/5\"\ntap \"关闭\"\nwait 1\nexpect \"首页\"\n"
            "open-screen ApplyViewController\nwait 1\nback\nwait 1\n"))
        << out_.str();
    auto* aMessages = MessageViewController::shareIntance().get();
    auto* aChats = ChatListViewController::shareIntance().get();
    auto* aFollowing = QvFollowingUserViewController::shareInstance().get();
    auto* aContacts = ContactsViewController::shareInstance().get();

    // The places B must find empty of A, and A must find hers again in.
    auto questionnaireOf = [this](const char* step) {
        return run("open-screen ResumeViewController\nwait 1\nexpect \"" + std::string(step) +
                   "\"\ntap \"关闭\"\nwait 1\n");
    };
    const std::string toOtherAccount =
        "tap \"我的\"\nwait 2\ntap \"@me_setting_bg\"\nwait 1\n"
        "tap \"退出登录\"\ntap \"确定\"\nexpect \"退出成功\"\nwait 1\nwait 1\n"
        "tap \"切换其他账号\"\nwait 1\n";
    // An account's first chat login takes it into the partner's riding group,
    // with its alert; any later login shows none (the demo account's first
    // one came before the launch, with --login).
    auto logIn = [&](const std::string& phone, const std::string& password, bool firstChatLogin) {
        if (!run(toOtherAccount + "type \"手机号\" \"" + phone + "\"\ntype \"密码\" \"" + password +
                 "\"\ntap \"登录\"\nwait 3\n")) {
            return false;
        }
        if (firstChatLogin) {
            EXPECT_TRUE(run("expect \"你已加入群组 周末骑行群\"\ntap \"确定\"\nwait 1\n")) << phone;
        }
        EXPECT_FALSE(showsNow("你已加入群组")) << phone;
        return run("expect \"首页\"\n");
    };

    // B after a logout and a login in the same run.
    ASSERT_TRUE(logIn(b, "bpass123", true)) << out_.str();
    EXPECT_EQ(TvuserInfoTool::loginPomar(), bPomar);
    EXPECT_TRUE(questionnaireOf("开始填写")) << out_.str();
    ASSERT_TRUE(run("open-screen ResumeViewController\nwait 1\nexpect \"开始填写\"\n"));
    EXPECT_FALSE(showsNow("林小月"));
    ASSERT_TRUE(run("tap \"关闭\"\nwait 1\n"));
    EXPECT_NE(MessageViewController::shareIntance().get(), aMessages) << "the reply notices are made anew";
    EXPECT_NE(ChatListViewController::shareIntance().get(), aChats);
    EXPECT_NE(QvFollowingUserViewController::shareInstance().get(), aFollowing);
    EXPECT_NE(ContactsViewController::shareInstance().get(), aContacts);
    ASSERT_TRUE(run("open-screen ApplyViewController\nwait 1\n")) << out_.str();
    EXPECT_TRUE(shows("你好，交个朋友")) << "B's stored request shows without a relaunch";
    ASSERT_TRUE(run("back\nwait 1\n"));

    // A again: her step, and none of B's requests.
    ASSERT_TRUE(logIn("13800138000", "123456", false)) << out_.str();
    EXPECT_TRUE(questionnaireOf("1/5")) << out_.str();
    ASSERT_TRUE(run("open-screen ApplyViewController\nwait 1\n"));
    EXPECT_FALSE(showsNow("你好，交个朋友"));
    ASSERT_TRUE(run("back\nwait 1\n"));

    // The same over relaunches: B's run, then A's.
    relaunch(b + ":bpass123");
    EXPECT_TRUE(questionnaireOf("开始填写")) << out_.str();
    relaunch("13800138000:123456");
    EXPECT_TRUE(questionnaireOf("1/5")) << out_.str();
}

}  // namespace
