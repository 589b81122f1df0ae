#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/AccountRules.h"
#include "platform/core/Json.h"
#include "platform/core/JsonRowStore.h"
#include "platform/core/RunLoop.h"
#include "platform/services/Crypto.h"
#include "tests/support/LoopTest.h"
#include "tests/tools/DemoServiceFixture.h"
#include "tools/standin/DemoCodes.h"

namespace {

using platform::Json;

constexpr const char* kDemoPhone = "13800138000";
constexpr const char* kCode = "123456";

std::string upperMd5(const std::string& text)
{
    return platform::crypto::hex(platform::crypto::md5(text), true);
}

// The stand-in service holds the account rules whatever client calls it:
// codes count for their number, once, for ten minutes of the project's clock.
class DemoAccountRulesTest : public DemoServiceFixture {
protected:
    // The service reads the main run loop's clock; the test moves it.
    void SetUp() override
    {
        clock_ = &platform::RunLoop::main().useManualClock();
        DemoServiceFixture::SetUp();
    }
    void TearDown() override
    {
        DemoServiceFixture::TearDown();
        platform::RunLoop::main().useSystemClock();
    }
    void passSeconds(double seconds) { clock_->set(clock_->now() + seconds); }
    bool logsIn(const std::string& phone, const std::string& password)
    {
        return post("home/login/index", {{"staffCode", phone}, {"password", upperMd5(password)}}).value("success", 0) ==
               1;
    }
    Json reset(const std::string& phone, const std::string& password, const std::string& code)
    {
        return post("home/fp/change", {{"no", phone}, {"new", password}, {"code", code}});
    }
    Json registration(const std::string& phone, const std::string& code, const std::string& password = "abc123")
    {
        return post("home/register/newConfirm",
                    {{"no", phone}, {"pwd", password}, {"userName", ""}, {"city", ""}, {"code", code}});
    }

    platform::ManualClock* clock_ = nullptr;
};

TEST_F(DemoAccountRulesTest, AResetTakesTheCodeSentToItsNumberOnceWithinTenMinutes)
{
    struct Case {
        const char* name;
        std::function<void()> before;  // the codes asked for first
        const char* code;
        bool changed;
    };
    auto ask = [this] { EXPECT_EQ(post("home/fp/newMsg", {{"no", kDemoPhone}}).value("success", 0), 1); };
    auto askAndWait = [this, ask](double seconds) {
        return [this, ask, seconds] {
            ask();
            passSeconds(seconds);
        };
    };
    const Case cases[] = {
        {"no code asked, none sent", [] {}, "", false},
        {"no code asked, the demo's code typed", [] {}, kCode, false},
        {"a code asked, none sent", ask, "", false},
        {"a code asked, a wrong one sent", ask, "654321", false},
        {"the code of a registration",
         [this] {
             post("home/register/newIndex", {{"no", kDemoPhone}});
         },
         kCode, false},
        {"a code asked eleven minutes ago", askAndWait(11 * 60), kCode, false},
        {"a code asked nine minutes ago", askAndWait(9 * 60), kCode, true},
        {"the code asked", ask, kCode, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stopService();
        startService();
        c.before();
        const Json reply = reset(kDemoPhone, "newpass1", c.code);
        EXPECT_EQ(reply.value("success", -1), c.changed ? 1 : 0) << reply.dump();
        if (!c.changed) {
            EXPECT_FALSE(reply.value("message", "").empty());
        }
        EXPECT_EQ(logsIn(kDemoPhone, "newpass1"), c.changed);
        EXPECT_EQ(logsIn(kDemoPhone, "123456"), !c.changed);
    }
    // A code is spent once used: a second reset with it is refused.
    EXPECT_EQ(reset(kDemoPhone, "another2", kCode).value("success", -1), 0);
    EXPECT_TRUE(logsIn(kDemoPhone, "newpass1"));
}

TEST_F(DemoAccountRulesTest, ACodeForAResetGoesOnlyToTheNumberOfAnAccount)
{
    const Json unknown = post("home/fp/newMsg", {{"no", "13900139005"}});
    EXPECT_EQ(unknown.value("success", -1), 0);
    EXPECT_EQ(unknown.value("message", ""), "该手机号尚未注册");
    EXPECT_EQ(post("home/fp/msg", {{"no", "13900139005"}}).value("success", -1), 0);
    // Another number's code resets nothing.
    registerAccount("13900139006", "abc123", "");
    ASSERT_EQ(post("home/fp/newMsg", {{"no", "13900139006"}}).value("success", 0), 1);
    EXPECT_EQ(reset(kDemoPhone, "newpass1", kCode).value("success", -1), 0);
    EXPECT_TRUE(logsIn(kDemoPhone, "123456"));
    EXPECT_EQ(reset("13900139006", "newpass1", kCode).value("success", -1), 1);
    EXPECT_TRUE(logsIn("13900139006", "newpass1"));
}

TEST_F(DemoAccountRulesTest, ARegistrationTakesTheCodeOfItsNumberOrTheWaiverOfThreeCodesToIt)
{
    struct Case {
        const char* name;
        std::vector<std::string> askedFor;  // the code requests, in order
        const char* phone;                  // registered
        const char* code;
        bool made;
    };
    const Case cases[] = {
        {"no code asked", {}, "13900139001", kCode, false},
        {"a code asked, none sent", {"13900139001"}, "13900139001", "", false},
        {"a wrong code", {"13900139001"}, "13900139001", "654321", false},
        {"another number's code", {"13900139001"}, "13900139002", kCode, false},
        {"the number's code", {"13900139001"}, "13900139001", kCode, true},
        {"the waiver after three codes to the number",
         {"13900139001", "13900139001", "13900139001"},
         "13900139001",
         "******",
         true},
        {"the waiver of three codes to another number",
         {"13900139001", "13900139001", "13900139001"},
         "13900139002",
         "******",
         false},
        {"the waiver after two codes", {"13900139001", "13900139001"}, "13900139001", "******", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stopService();
        startService();
        for (const auto& phone : c.askedFor) {
            ASSERT_EQ(post("home/register/newIndex", {{"no", phone}}).value("success", 0), 1);
        }
        const Json reply = registration(c.phone, c.code);
        EXPECT_EQ(reply.value("success", -1), c.made ? 1 : 0) << reply.dump();
        EXPECT_EQ(logsIn(c.phone, "abc123"), c.made);
    }
    // A registration refused for its password keeps the code; a number no
    // code went to is refused.
    ASSERT_EQ(post("home/register/newIndex", {{"no", "13900139003"}}).value("success", 0), 1);
    EXPECT_EQ(registration("13900139003", kCode, "x").value("success", -1), 0) << "a password too short keeps the code";
    EXPECT_EQ(registration("13900139003", kCode).value("success", -1), 1);
    EXPECT_EQ(registration("13900139004", kCode).value("success", -1), 0);
}

// One phone rule and one password rule, for every request that takes them.
TEST_F(DemoAccountRulesTest, EveryRequestHoldsThePhoneAndPasswordRules)
{
    struct Phone {
        const char* text;
        bool accepted;
    };
    const Phone phones[] = {
        {"13800138000", true}, {"19912345678", true},   {"16612345678", true},  {"14612345678", true},
        {"17012345678", true}, {"15412345678", true},   {"00000000000", false}, {"12012345678", false},
        {"1380013800", false}, {"138001380000", false}, {"1380013800a", false}, {" 13800138000", false},
    };
    for (const auto& p : phones) {
        SCOPED_TRACE(p.text);
        EXPECT_EQ(account_rules::isMobileNumber(p.text), p.accepted);
        EXPECT_EQ(post("home/register/newIndex", {{"no", p.text}}).value("success", -1), p.accepted ? 1 : 0);
        // A reset's code goes to accounts only: the demo's number alone has one.
        const Json resetCode = post("home/fp/newMsg", {{"no", p.text}});
        EXPECT_EQ(resetCode.value("success", -1), std::string(p.text) == kDemoPhone ? 1 : 0);
        if (!p.accepted) {
            EXPECT_NE(resetCode.value("message", ""), "该手机号尚未注册");
            EXPECT_EQ(registration(p.text, kCode).value("success", -1), 0);
        }
    }

    struct Password {
        std::string text;
        bool accepted;
    };
    const Password passwords[] = {
        {"a", false},
        {"abcde", false},
        {"abcdef", true},
        {std::string(20, 'p'), true},
        {std::string(21, 'p'), false},
        // Characters, not bytes: six Chinese characters are six.
        {"六个汉字密码", true},
        {"五个汉字码", false},
    };
    std::string current = "123456";
    int phone = 10;
    for (const auto& p : passwords) {
        SCOPED_TRACE(p.text);
        const std::string number = "139001390" + std::to_string(phone++);
        post("home/register/newIndex", {{"no", number}});
        EXPECT_EQ(registration(number, kCode, p.text).value("success", -1), p.accepted ? 1 : 0);
        post("home/fp/newMsg", {{"no", kDemoPhone}});
        const Json reply = reset(kDemoPhone, p.text, kCode);
        EXPECT_EQ(reply.value("success", -1), p.accepted ? 1 : 0);
        if (!p.accepted) {
            EXPECT_EQ(reply.value("message", ""), "请输入6-20个字符");
        } else {
            current = p.text;
        }
        // A token of this login: the service keeps only a member's latest few.
        const std::string token =
            post("home/login/index", {{"staffCode", kDemoPhone}, {"password", upperMd5(current)}}).value("message", "");
        const Json change = post("home/info/change/pwd", {{"old", upperMd5(current)}, {"new", p.text}}, token);
        EXPECT_EQ(change.value("success", -1), p.accepted ? 1 : 0) << change.dump();
        EXPECT_TRUE(logsIn(kDemoPhone, current));
    }
}

// A member whose password is shorter than the rule, from before it, still logs in.
TEST_F(DemoAccountRulesTest, AnOlderShortPasswordStillLogsIn)
{
    const std::string state = testing_support::makeTempFolder("older-password");
    stopService();
    {
        auto store = platform::JsonRowStore::open(state + "/world.db");
        store->put("accounts", "13900139099",
                   Json{{"pomar", "20481"}, {"passwordMd5", upperMd5("p")}, {"token", "t"}, {"userName", "旧人"}});
    }
    startService(state);
    EXPECT_TRUE(logsIn("13900139099", "p"));
    stopService();
    std::filesystem::remove_all(state);
}

}  // namespace

// ---------------------------------------------------------------------------
// Logins and sessions

namespace {

using standin::DemoWorld;

std::string lowerCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The same rules with a few more helpers: logins that answer their token,
// and whether a token still acts.
class DemoAccountDoorsTest : public DemoAccountRulesTest {
protected:
    std::string loginToken(const std::string& phone, const std::string& password)
    {
        const Json reply = post("home/login/index", {{"staffCode", phone}, {"password", upperMd5(password)}});
        return reply.value("success", 0) == 1 ? reply.value("message", std::string()) : std::string();
    }
    // Whether a member request with the token is answered for the member.
    bool acts(const std::string& token)
    {
        return post("forumMsgPush/count", {}, token).value("success", 0) == 1;
    }
    Json weChatLogin(const std::string& code) { return post("home/wechat/login", {{"code", code}}); }
};

TEST_F(DemoAccountDoorsTest, AWeChatLoginTakesTheCodeOfAConfirmedAuthorisationOnceWithinFiveMinutes)
{
    auto& weChat = platform::WeChatClient::shared();
    const std::string spent = weChatCode();
    ASSERT_EQ(weChatLogin(spent).value("success", 0), 1);
    struct Case {
        const char* name;
        std::function<Json()> send;
    };
    const Case refused[] = {
        {"no parameter at all", [this] { return post("home/wechat/login", {}); }},
        {"an empty code", [this] { return weChatLogin(""); }},
        {"a made-up code", [this] { return weChatLogin("0a1b2c"); }},
        {"a made-up code of the issued form", [this] { return weChatLogin(std::string(32, 'a')); }},
        {"a code used before", [this, spent] { return weChatLogin(spent); }},
        {"a code confirmed six minutes ago",
         [this] {
             const std::string code = weChatCode();
             passSeconds(6 * 60);
             return weChatLogin(code);
         }},
        {"a confirmation with no request out",
         [this, &weChat] { return weChatLogin(platform::parseUrl(weChat.confirmAuthorisation()).queryValue("code")); }},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        const Json reply = c.send();
        EXPECT_EQ(reply.value("success", -1), 0) << reply.dump();
        EXPECT_EQ(reply.value("message", ""), "微信授权已失效，请重新授权");
        EXPECT_FALSE(reply.contains("data") && reply["data"].is_object() && reply["data"].contains("pomar"));
    }

    // A code confirmed four minutes ago logs in the member whose WeChat it is, once.
    const std::string code = weChatCode();
    passSeconds(4 * 60);
    const Json reply = weChatLogin(code);
    ASSERT_EQ(reply.value("success", 0), 1) << reply.dump();
    EXPECT_EQ(world_->memberOfToken(reply.value("message", "")), "10086");
    EXPECT_EQ(reply["data"].value("pomar", ""), "10086");
    EXPECT_EQ(weChatLogin(code).value("success", -1), 0);
}

TEST_F(DemoAccountDoorsTest, QuestionsAboutANumberLeaveItsMemberLoggedIn)
{
    const std::string token = loginToken(kDemoPhone, "123456");
    ASSERT_FALSE(token.empty());
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(post("home/fp/newMsg", {{"no", kDemoPhone}}).value("success", 0), 1);
        EXPECT_EQ(post("home/fp/msg", {{"no", kDemoPhone}}).value("success", 0), 1);
        EXPECT_EQ(reset(kDemoPhone, "newpass1", "000000").value("success", -1), 0);
        const Json registration = this->registration(kDemoPhone, kCode);
        EXPECT_EQ(registration.value("message", ""), "该手机号已注册");
    }
    EXPECT_EQ(world_->memberOfToken(token), "10086");
    EXPECT_TRUE(acts(token));
    EXPECT_TRUE(logsIn(kDemoPhone, "123456"));
}

TEST_F(DemoAccountDoorsTest, AResetEndsEverySessionAndAChangeEveryOneButItsOwn)
{
    std::vector<std::string> tokens;
    for (int i = 0; i < 3; ++i) {
        tokens.push_back(loginToken(kDemoPhone, "123456"));
    }
    tokens.push_back(weChatLogin(weChatCode()).value("message", ""));
    post("home/fp/newMsg", {{"no", kDemoPhone}});
    ASSERT_EQ(reset(kDemoPhone, "newpass1", kCode).value("success", 0), 1);
    for (const auto& token : tokens) {
        EXPECT_FALSE(acts(token));
        EXPECT_EQ(world_->memberOfToken(token), "");
    }

    // Either path of the password screen, with its own names for the two passwords.
    struct Change {
        const char* path;
        const char* oldKey;
        const char* newKey;
    };
    std::string current = "newpass1";
    for (const Change& c : {Change{"home/info/change/pwd", "old", "new"},
                            Change{"secret/changePassword", "oldPassword", "password"}}) {
        SCOPED_TRACE(c.path);
        tokens.clear();
        for (int i = 0; i < 3; ++i) {
            tokens.push_back(loginToken(kDemoPhone, current));
        }
        const std::string next = current + "x";
        const Json reply = post(c.path, {{c.oldKey, upperMd5(current)}, {c.newKey, next}}, tokens[1]);
        ASSERT_EQ(reply.value("success", 0), 1) << reply.dump();
        EXPECT_FALSE(acts(tokens[0]));
        EXPECT_TRUE(acts(tokens[1]));
        EXPECT_FALSE(acts(tokens[2]));
        EXPECT_FALSE(logsIn(kDemoPhone, current));
        EXPECT_TRUE(logsIn(kDemoPhone, next));
        current = next;
    }
}

// The password screen's second path is a change like the first: the token's
// member, her old password, the rule for the new one; or a refusal that changes nothing.
TEST_F(DemoAccountDoorsTest, TheSecretPathChangesOnlyTheTokensMembersPasswordWithHerOldOne)
{
    const std::string token = loginToken(kDemoPhone, "123456");
    post("home/register/newIndex", {{"no", "13900139001"}});
    const std::string other = registration("13900139001", kCode).value("message", "");
    ASSERT_FALSE(other.empty());
    struct Case {
        const char* name;
        std::string token;
        std::string oldPassword;
        std::string password;
        const char* refusal;
    };
    const Case cases[] = {
        {"no token", "", "123456", "newpass1", "请先登录"},
        {"a made-up token", std::string(64, 'a'), "123456", "newpass1", "请先登录"},
        {"a wrong old password", token, "654321", "newpass1", "原密码错误"},
        {"a new password under the rule", token, "123456", "12345", "请输入6-20个字符"},
        {"another member's token with her password", other, "123456", "newpass1", "原密码错误"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Json reply =
            post("secret/changePassword", {{"oldPassword", upperMd5(c.oldPassword)}, {"password", c.password}}, c.token);
        EXPECT_EQ(reply.value("success", -1), 0) << reply.dump();
        EXPECT_EQ(reply.value("message", ""), c.refusal);
        EXPECT_TRUE(logsIn(kDemoPhone, "123456"));
        EXPECT_TRUE(acts(token));
    }
}

TEST_F(DemoAccountDoorsTest, FiveWrongPasswordsInARowLockTheNumberForFifteenMinutesOfTheServicesClock)
{
    post("home/register/newIndex", {{"no", "13900139002"}});
    ASSERT_EQ(registration("13900139002", kCode).value("success", 0), 1);
    auto login = [this](const char* password) {
        return post("home/login/index", {{"staffCode", kDemoPhone}, {"password", upperMd5(password)}});
    };
    // Four in a row and a success: the count starts again.
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(login("wrong1").value("message", ""), "密码错误");
        }
        EXPECT_TRUE(logsIn(kDemoPhone, "123456"));
    }
    // The fifth in a row locks the number; thirty more and the right one change nothing.
    for (int i = 0; i < 4; ++i) {
        login("wrong1");
    }
    EXPECT_EQ(login("wrong1").value("message", ""), DemoWorld::kLoginLocked);
    for (int i = 0; i < 30; ++i) {
        EXPECT_EQ(login("wrong1").value("message", ""), DemoWorld::kLoginLocked);
    }
    const Json locked = login("123456");
    EXPECT_EQ(locked.value("success", -1), 0);
    EXPECT_EQ(locked.value("message", ""), DemoWorld::kLoginLocked);
    // Another number is not touched.
    EXPECT_TRUE(logsIn("13900139002", "abc123"));
    passSeconds(15 * 60 - 1);
    EXPECT_FALSE(logsIn(kDemoPhone, "123456"));
    passSeconds(2);
    EXPECT_TRUE(logsIn(kDemoPhone, "123456"));
}

TEST_F(DemoAccountDoorsTest, ACodeIsSpentAfterFiveWrongTries)
{
    ASSERT_EQ(post("home/register/newIndex", {{"no", "13900139003"}}).value("success", 0), 1);
    ASSERT_EQ(registration("13900139003", kCode).value("success", 0), 1);
    struct Case {
        int wrong;
        bool changed;
    };
    for (const Case c : {Case{4, true}, Case{5, false}, Case{30, false}}) {
        SCOPED_TRACE(c.wrong);
        ASSERT_EQ(post("home/fp/newMsg", {{"no", kDemoPhone}}).value("success", 0), 1);
        ASSERT_EQ(post("home/fp/newMsg", {{"no", "13900139003"}}).value("success", 0), 1);
        for (int i = 0; i < c.wrong; ++i) {
            EXPECT_EQ(reset(kDemoPhone, "newpass1", "000000").value("success", -1), 0);
        }
        EXPECT_EQ(reset(kDemoPhone, "newpass1", kCode).value("success", -1), c.changed ? 1 : 0);
        EXPECT_EQ(logsIn(kDemoPhone, "newpass1"), c.changed);
        // The other number's code is still good.
        EXPECT_EQ(reset("13900139003", "newpass2", kCode).value("success", -1), 1);
        if (c.changed) {
            post("home/fp/newMsg", {{"no", kDemoPhone}});
            ASSERT_EQ(reset(kDemoPhone, "123456", kCode).value("success", 0), 1);
        }
    }
    // A new code does not give the number its tries again: the wrong ones
    // count over the window, whatever code they were for.
    post("home/fp/newMsg", {{"no", kDemoPhone}});
    EXPECT_EQ(reset(kDemoPhone, "newpass1", kCode).value("success", -1), 0);
    passSeconds(standin::DemoCodes::kLifetime + 1);
    post("home/fp/newMsg", {{"no", kDemoPhone}});
    EXPECT_EQ(reset(kDemoPhone, "newpass1", kCode).value("success", -1), 1);
}

// Wrong codes count per number over the window, not per code: asking for a
// new code after each few wrong ones gives no more tries. A code taken
// starts the count again.
TEST_F(DemoAccountDoorsTest, WrongCodesCountAcrossNewCodes)
{
    struct Case {
        const char* name;
        std::vector<int> wrongBetweenCodes;  // wrong codes after each new code
        bool rightOneWorks;
    };
    const Case cases[] = {
        {"four over two codes", {2, 2}, true},
        {"five over three codes", {2, 2, 1}, false},
        {"sixteen over four codes", {4, 4, 4, 4}, false},
    };
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string phone = "1390013901" + std::to_string(number++);
        for (int wrong : c.wrongBetweenCodes) {
            ASSERT_EQ(post("home/register/newIndex", {{"no", phone}}).value("success", 0), 1);
            for (int i = 0; i < wrong; ++i) {
                EXPECT_EQ(registration(phone, "000000").value("success", -1), 0);
            }
        }
        post("home/register/newIndex", {{"no", phone}});
        EXPECT_EQ(registration(phone, kCode).value("success", -1), c.rightOneWorks ? 1 : 0);
    }
    // The count starts again with a code taken: four more wrong ones leave the next code good.
    post("home/fp/newMsg", {{"no", "13900139010"}});
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(reset("13900139010", "newpass1", "000000").value("success", -1), 0);
    }
    EXPECT_EQ(reset("13900139010", "newpass1", kCode).value("success", -1), 1);
}

// The code table forgets a number whose codes and wrong tries are past their time.
TEST_F(DemoAccountDoorsTest, TheCodeTableForgetsWhatIsPastItsTime)
{
    standin::DemoCodes codes;
    for (int i = 0; i < 500; ++i) {
        codes.send(standin::DemoCodes::Purpose::Registration, "139" + std::to_string(10000000 + i));
        codes.take(standin::DemoCodes::Purpose::Reset, "139" + std::to_string(10000000 + i), "000000");
    }
    EXPECT_EQ(codes.held(), 500u);
    EXPECT_FALSE(codes.take(standin::DemoCodes::Purpose::Registration, "13910000001", "000000"));
    passSeconds(standin::DemoCodes::kLifetime + 1);
    codes.send(standin::DemoCodes::Purpose::Reset, kDemoPhone);
    EXPECT_EQ(codes.held(), 1u);
    EXPECT_TRUE(codes.take(standin::DemoCodes::Purpose::Reset, kDemoPhone, kCode));
    EXPECT_EQ(codes.held(), 0u);
}

// A wrong old password of either password change counts towards the same
// limit as a wrong login, and a locked number's change is refused too.
TEST_F(DemoAccountDoorsTest, WrongOldPasswordsCountTowardsTheLoginsLimit)
{
    struct Path {
        const char* path;
        const char* oldKey;
        const char* newKey;
    };
    const Path paths[] = {{"home/info/change/pwd", "old", "new"}, {"secret/changePassword", "oldPassword", "password"}};
    for (const auto& p : paths) {
        SCOPED_TRACE(p.path);
        const std::string token = loginToken(kDemoPhone, "123456");
        ASSERT_FALSE(token.empty());
        auto change = [&](const char* old) {
            return post(p.path, {{p.oldKey, upperMd5(old)}, {p.newKey, "newpass1"}}, token);
        };
        // Two wrong logins and two wrong old passwords: the fifth of either kind locks.
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(post("home/login/index", {{"staffCode", kDemoPhone}, {"password", upperMd5("wrong1")}})
                          .value("message", ""),
                      "密码错误");
            EXPECT_EQ(change("wrong1").value("message", ""), "原密码错误");
        }
        EXPECT_EQ(change("wrong1").value("message", ""), DemoWorld::kLoginLocked);
        // Locked: the right old password changes nothing, and the login is refused as well.
        const Json locked = change("123456");
        EXPECT_EQ(locked.value("success", -1), 0);
        EXPECT_EQ(locked.value("message", ""), DemoWorld::kLoginLocked);
        EXPECT_FALSE(logsIn(kDemoPhone, "123456"));
        EXPECT_FALSE(logsIn(kDemoPhone, "newpass1"));
        passSeconds(DemoWorld::kLoginLockSeconds + 1);
        EXPECT_TRUE(acts(token));
        // A right old password starts the count again.
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(change("wrong1").value("message", ""), "原密码错误");
        }
        ASSERT_EQ(change("123456").value("success", 0), 1);
        EXPECT_EQ(post(p.path, {{p.oldKey, upperMd5("newpass1")}, {p.newKey, "123456"}}, token).value("success", 0), 1);
        EXPECT_TRUE(logsIn(kDemoPhone, "123456"));
    }
}

// A password hashed before its handler against a kept password that changed
// in between (another request's reset or change) gets no verdict: the call
// is refused without counting a wrong try, and changes nothing.
TEST_F(DemoAccountDoorsTest, APasswordHashedBeforeAChangeGetsNoVerdict)
{
    const std::string md5 = upperMd5("123456");
    const DemoWorld::PreparedPasswords login = world_->prepareLogin(kDemoPhone, md5);
    const DemoWorld::PreparedPasswords change = world_->prepareChange("10086", md5, "newpass2");
    ASSERT_TRUE(login.sentMatches);
    ASSERT_TRUE(change.sentMatches);
    ASSERT_EQ(world_->resetPassword(kDemoPhone, world_->prepareNewPassword("123456")), "");
    for (int i = 0; i < DemoWorld::kLoginTries + 1; ++i) {
        Json record;
        EXPECT_EQ(world_->login(kDemoPhone, login, record), DemoWorld::kChangedMeanwhile);
        EXPECT_TRUE(record.is_null());
        EXPECT_EQ(world_->changePassword("10086", "", change), DemoWorld::kChangedMeanwhile);
    }
    EXPECT_TRUE(logsIn(kDemoPhone, "123456")) << "nothing was counted, and the password is the reset's";
    EXPECT_FALSE(logsIn(kDemoPhone, "newpass2"));
}

// A login, a registration or a WeChat login whose random source fails (no
// token, no salt) is refused and changes nothing: never a success with an
// empty token.
TEST_F(DemoAccountDoorsTest, NoRandomSourceNoAccountAndNoLogin)
{
    const std::string weChat = weChatCode();
    world_->setRandomSource([](size_t) { return std::string(); });
    const Json login = post("home/login/index", {{"staffCode", kDemoPhone}, {"password", upperMd5("123456")}});
    post("home/register/newIndex", {{"no", "13900139020"}});
    const Json registered = registration("13900139020", kCode);
    const Json byWeChat = weChatLogin(weChat);
    for (const Json* reply : {&login, &registered, &byWeChat}) {
        EXPECT_EQ(reply->value("success", -1), 0) << reply->dump();
        EXPECT_FALSE(reply->value("message", "").empty()) << reply->dump();
    }
    EXPECT_EQ(world_->issueToken("10086"), "");
    world_->setRandomSource(nullptr);
    EXPECT_FALSE(world_->hasAccount("13900139020"));
    EXPECT_TRUE(logsIn(kDemoPhone, "123456"));
}

// What the store holds opens no account: no token, no password as a login
// sends it; a store from before that held them is converted when it is
// opened, and every member and session of it goes on.
TEST_F(DemoAccountDoorsTest, TheStoreHoldsNoTokenAndNoPasswordAsSentAndAnOlderOneIsConverted)
{
    const std::string state = testing_support::makeTempFolder("kept-logins");
    stopService();
    const std::string olderToken = std::string(32, 'a') + std::string(32, '0');
    {
        auto store = platform::JsonRowStore::open(state + "/world.db");
        store->put("accounts", kDemoPhone, Json{{"pomar", "10086"}, {"passwordMd5", upperMd5("123456")}, {"userName", "X"}});
        store->put("accounts", "13900139004",
                   Json{{"pomar", "20481"}, {"passwordMd5", upperMd5("older1")}, {"userName", "旧人"}});
        store->fill("accounts", {});
        store->put("counters", "nextPomar", 20482);
        store->put("sessions", olderToken, Json{{"pomar", "20481"}, {"issued", 3}});
    }
    startService(state);
    std::vector<std::string> secrets = {olderToken, upperMd5("123456"), upperMd5("older1")};
    EXPECT_EQ(world_->memberOfToken(olderToken), "20481");
    EXPECT_TRUE(acts(olderToken));
    secrets.push_back(loginToken("13900139004", "older1"));
    secrets.push_back(loginToken(kDemoPhone, "123456"));
    post("home/register/newIndex", {{"no", "13900139005"}});
    const Json made = registration("13900139005", kCode, "newer1");
    ASSERT_EQ(made.value("success", 0), 1);
    secrets.push_back(made.value("message", ""));
    secrets.push_back(upperMd5("newer1"));
    secrets.push_back(weChatLogin(weChatCode()).value("message", ""));
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "this run" : "the next run");
        const auto rows = keptRows(state);
        ASSERT_FALSE(rows.empty());
        for (const auto& row : rows) {
            EXPECT_EQ(row.find("passwordMd5"), std::string::npos) << row;
            for (const auto& secret : secrets) {
                ASSERT_FALSE(secret.empty());
                EXPECT_EQ(lowerCase(row).find(lowerCase(secret)), std::string::npos) << row;
            }
        }
        for (const auto& token : {olderToken, secrets[3], secrets[4], secrets[5], secrets[7]}) {
            EXPECT_TRUE(acts(token)) << token;
        }
        EXPECT_TRUE(logsIn("13900139004", "older1"));
        EXPECT_TRUE(logsIn(kDemoPhone, "123456"));
        EXPECT_TRUE(logsIn("13900139005", "newer1"));
        EXPECT_FALSE(logsIn("13900139004", "123456"));
        stopService();
        startService(state);
    }
    stopService();
    std::filesystem::remove_all(state);
}

}  // namespace

namespace {

// The member requests of the notices and the password changes are refused
// at the service's one gate, with its one answer, without a token she was given.
TEST_F(DemoAccountDoorsTest, TheNoticesAndPasswordChangesAreBehindTheOneGate)
{
    const std::string token = loginToken(kDemoPhone, "123456");
    struct Request {
        const char* path;
        Fields fields;
    };
    const Request requests[] = {
        {"forumMsgPush/pushOut", {}},
        {"forumMsgPush/count", {}},
        {"forumMsgPush/changeStatus", {{"fmpId", "1"}}},
        {"home/info/change/pwd", {{"old", upperMd5("123456")}, {"new", "newpass1"}}},
        {"secret/changePassword", {{"oldPassword", upperMd5("123456")}, {"password", "newpass1"}}},
    };
    for (const auto& r : requests) {
        for (const std::string& sent : {std::string(), std::string(64, 'f'), token + "0"}) {
            SCOPED_TRACE(std::string(r.path) + " with \"" + sent + "\"");
            const Json reply = post(r.path, r.fields, sent);
            EXPECT_EQ(reply.value("success", -1), 0) << reply.dump();
            EXPECT_EQ(reply.value("message", ""), standin::StandinService::kLoginFirst);
        }
    }
    EXPECT_TRUE(logsIn(kDemoPhone, "123456"));
    EXPECT_TRUE(acts(token));
}

}  // namespace
