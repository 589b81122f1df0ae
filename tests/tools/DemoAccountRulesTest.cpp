#include <gtest/gtest.h>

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
