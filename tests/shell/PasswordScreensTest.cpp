#include <gtest/gtest.h>

#include "platform/core/Json.h"
#include "platform/ui/NavigationController.h"
#include "shell/account/ForgetPassWordViewController.h"
#include "shell/account/PwModify1ViewController.h"
#include "shell/account/PwModifyViewController.h"
#include "tests/shell/AccountScreenTest.h"

using namespace account_testing;

namespace {

class PasswordTest : public AccountScreenTest {
protected:
    void fill(ui::TextField& field, const std::string& text)
    {
        if (!field.text().empty()) {
            driver.clearText(field);
        }
        if (!text.empty()) {
            driver.type(field, text);
        }
        field.resignFirstResponder();
        driver.settle();
    }
    // A root screen with the screen pushed above it.
    std::shared_ptr<ui::ViewController> pushOverRoot(std::shared_ptr<ui::ViewController> screen)
    {
        auto root = std::make_shared<ui::ViewController>();
        showInNavigation(root);
        root->navigationController()->pushViewController(std::move(screen), false);
        driver.settle();
        return root;
    }
};

// Every mainland mobile number in use (1, then 3 to 9, nine digits more) and nothing else.
TEST_F(PasswordTest, ResetCodesGoOnlyToMobileNumbers)
{
    struct Case {
        const char* phone;
        bool accepted;
    };
    const Case cases[] = {
        {"13912345678", true},  {"14712345678", true},  {"18012345678", true},  {"18512345678", true},
        {"15912345678", true},  {"15412345678", true},  {"14612345678", true},  {"18112345678", true},
        {"16612345678", true},  {"17012345678", true},  {"19912345678", true},  {"00000000000", false},
        {"1391234567", false},  {"139123456789", false}, {"1391234567a", false}, {"12012345678", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ForgetPassWordViewController::checkTel(c.phone), c.accepted) << c.phone;
    }
    auto screen = std::make_shared<ForgetPassWordViewController>();
    showInNavigation(screen);
    driver.tap(*screen->securityMessage);
    EXPECT_EQ(dismissAlert(), "请输入手机号码");
    fill(*screen->inputNumField, "12012345678");
    driver.tap(*screen->securityMessage);
    EXPECT_EQ(dismissAlert(), "请输入正确格式的手机号码");
    finishRequests();
    EXPECT_TRUE(requestsTo("home/fp/newMsg").empty());
}

TEST_F(PasswordTest, ResetSendsTheNumberAndThePlainPasswordThenReturnsToTheRoot)
{
    replyJson("home/fp/newMsg", R"({"success": 2, "message": "5566"})");
    auto screen = std::make_shared<ForgetPassWordViewController>();
    screen->setTitle("忘记密码");
    screen->setStatus(1);
    auto root = pushOverRoot(screen);

    EXPECT_FALSE(screen->NewPwField->isSecureTextEntry());
    driver.tap(*screen->showHide);
    EXPECT_TRUE(screen->NewPwField->isSecureTextEntry());

    fill(*screen->inputNumField, "13912345678");
    driver.tap(*screen->securityMessage);
    waitUntil([&] { return screen->VertiNum.has_value(); });
    finishRequests();
    EXPECT_EQ(*screen->VertiNum, "5566");
    EXPECT_TRUE(shows("获取验证码成功"));
    EXPECT_EQ(requestsTo("home/fp/newMsg")[0].parameter("no"), "13912345678");

    struct Case {
        const char* password;
        const char* message;
    };
    fill(*screen->verificationCodeField, "5566");
    const Case refused[] = {{"", "请输入新密码"},
                            {"      ", "请输入新密码"},
                            {"12345", "请输入6-20个字符"},
                            {"123456789012345678901", "请输入6-20个字符"}};
    for (const auto& c : refused) {
        SCOPED_TRACE(c.password);
        fill(*screen->NewPwField, c.password);
        driver.tap("提交");
        EXPECT_EQ(dismissAlert(), c.message);
    }
    finishRequests();
    EXPECT_TRUE(requestsTo("home/fp/change").empty());

    // A reply of 2 is a failure here.
    replyJson("home/fp/change", R"({"success": 2, "message": "x"})");
    fill(*screen->NewPwField, "123456");
    driver.tap("提交");
    finishRequests();
    EXPECT_EQ(dismissAlert(), "修改失败");

    replyJson("home/fp/change", R"({"success": 1})");
    fill(*screen->NewPwField, "12345678901234567890");
    driver.tap("提交");
    finishRequests();
    auto sent = requestsTo("home/fp/change");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].method, "GET");
    EXPECT_EQ(sent[1].parameter("no"), "13912345678");
    EXPECT_EQ(sent[1].parameter("new"), "12345678901234567890");
    EXPECT_EQ(sent[1].parameter("code"), "5566");
    EXPECT_TRUE(shows("修改成功"));
    driver.advance(1.1);
    driver.settle();
    EXPECT_EQ(driver.topScreen(), root.get());
}

TEST_F(PasswordTest, ChangeChecksInOrderAndSendsTheOldPasswordHashed)
{
    struct Case {
        const char* oldPassword;
        const char* newPassword;
        const char* confirmation;
        const char* message;
    };
    const Case cases[] = {
        {"", "", "", "请输入旧密码"},
        {"abc123", "", "", "请输入新密码"},
        {"abc123", "newpass", "newpass ", "俩次输入的密码不一致"},
    };
    struct Mode {
        bool secret;
        const char* path;
        const char* oldKey;
        const char* newKey;
    };
    const Mode modes[] = {{false, "home/info/change/pwd", "old", "new"},
                          {true, "secret/changePassword", "oldPassword", "password"}};
    for (const auto& mode : modes) {
        SCOPED_TRACE(mode.path);
        server().clearRequests();
        replyJson(mode.path, R"({"success": 2})");
        auto screen = std::make_shared<PwModify1ViewController>();
        screen->setTitle("修改密码");
        screen->setIsSecertChatPwChange(mode.secret);
        auto root = pushOverRoot(screen);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.message);
            fill(*screen->originalpassword, c.oldPassword);
            fill(*screen->newpassword, c.newPassword);
            fill(*screen->confirmpassword, c.confirmation);
            driver.tap("保存");
            EXPECT_EQ(dismissAlert(), c.message);
        }
        finishRequests();
        EXPECT_TRUE(requestsTo(mode.path).empty());

        fill(*screen->newpassword, "newpass");
        fill(*screen->confirmpassword, "newpass");
        driver.tap("保存");
        finishRequests();
        auto sent = requestsTo(mode.path);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].method, "GET");
        EXPECT_EQ(sent[0].parameter(mode.oldKey), "E99A18C428CB38D5F260853678922E03");
        EXPECT_EQ(sent[0].parameter(mode.newKey), "newpass");
        EXPECT_TRUE(shows("修改成功"));
        driver.advance(1.1);
        driver.settle();
        EXPECT_EQ(driver.topScreen(), root.get());
    }
}

TEST_F(PasswordTest, ChangeRefusalsAndFailuresKeepTheFields)
{
    struct Case {
        testing_support::CannedReply reply;
        const char* alert;
        const char* hint;
    };
    const Case cases[] = {
        {testing_support::CannedReply::json(R"({"success": 0, "message": "原密码错误"})"), "原密码错误", nullptr},
        {testing_support::CannedReply::dropped(), "", "网络错误，请检查网络"},
    };
    for (const auto& c : cases) {
        server().reply("GET", "/a2a/home/info/change/pwd", c.reply);
        auto screen = std::make_shared<PwModify1ViewController>();
        pushOverRoot(screen);
        fill(*screen->originalpassword, "abc123");
        fill(*screen->newpassword, "newpass");
        fill(*screen->confirmpassword, "newpass");
        driver.tap("保存");
        finishRequests();
        EXPECT_EQ(dismissAlert(), c.alert);
        if (c.hint) {
            EXPECT_TRUE(shows(c.hint));
        }
        EXPECT_EQ(screen->originalpassword->text(), "abc123");
        EXPECT_EQ(driver.topScreen(), screen.get());
        driver.advance(2);
    }
}

TEST_F(PasswordTest, TheTwoPageResetChecksTheCodeOnTheDeviceBeforeTheNewPassword)
{
    replyJson("home/fp/msg", R"({"success": 1, "message": "7788"})");
    replyJson("home/fp/change", R"({"success": 1})");
    auto screen = std::make_shared<PwModifyViewController>();
    screen->setStatus(2);
    auto root = pushOverRoot(screen);

    fill(*screen->inputNumField, "13912345678");
    driver.tap("获取验证码");
    finishRequests();
    EXPECT_EQ(requestsTo("home/fp/msg")[0].parameter("no"), "13912345678");
    EXPECT_FALSE(screen->getCoderBtn->isEnabled());
    // Each countdown shows 60 first.
    advance(1);
    EXPECT_EQ(screen->getCoderBtn->titleForState(ui::ControlStateDisabled).value_or(""), "60秒后重发");
    advance(1);
    EXPECT_EQ(screen->getCoderBtn->titleForState(ui::ControlStateDisabled).value_or(""), "59秒后重发");

    struct Case {
        const char* code;
        const char* message;
    };
    const Case codes[] = {{"", "请输入手机短信验证码"}, {"7789", "输入验证码错误，请重新输入"}};
    for (const auto& c : codes) {
        fill(*screen->verificationCodeField, c.code);
        driver.tap("下一步");
        EXPECT_EQ(dismissAlert(), c.message);
    }
    fill(*screen->verificationCodeField, "7788");
    driver.tap("下一步");
    driver.advance(1.1);
    ASSERT_TRUE(screen->NewPwField);
    EXPECT_FALSE(screen->inputNumField->superview());

    const Case passwords[] = {{"12345", "请输入6-20个字符"}, {"1234567", "俩次输入密码不一致"}};
    for (const auto& c : passwords) {
        fill(*screen->NewPwField, c.code);
        fill(*screen->ConfirmPwField, "123456");
        driver.tap("确认修改");
        EXPECT_EQ(dismissAlert(), c.message);
    }
    fill(*screen->NewPwField, "123456");
    driver.tap("确认修改");
    finishRequests();
    auto sent = requestsTo("home/fp/change");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].parameter("no"), "13912345678");
    EXPECT_EQ(sent[0].parameter("new"), "123456");
    EXPECT_EQ(sent[0].parameter("code"), "7788");
    driver.advance(1.1);
    driver.settle();
    EXPECT_EQ(driver.topScreen(), root.get());
}

}  // namespace
