/*
 * Tests TvuserInfoTool's stored user state through platform::UserDefaults: what a fresh install
 * reads, what survives a reload, how stored values of the wrong JSON type are read, how the user
 * record is written and read, the generated device id, and the boot-time text. Each test runs on
 * FoundationTest's fixture. A check is only meaningful after restart() when the values were
 * written before it, so the tests write first, then restart, then read.
 */
#include <gtest/gtest.h>

#include "foundation/account/TvuserInfoTool.h"
#include "platform/core/Json.h"
#include "platform/core/UserDefaults.h"
#include "tests/foundation/FoundationTest.h"

namespace {

using foundation_testing::FoundationTest;
using platform::Json;

class TvuserInfoToolTest : public FoundationTest {
protected:
    // A restart: the in-memory values are forgotten and the file read again.
    void restart() { platform::UserDefaults::standard().reload(); }
};

TEST_F(TvuserInfoToolTest, FreshInstallationReadsTheDefaults)
{
    // On a fresh install, each getter reports its unset value. getLoginUserData and
    // GetArc4randomStr give something that tests as false when nothing is stored.
    EXPECT_TRUE(TvuserInfoTool::isFirstRunning());
    EXPECT_FALSE(TvuserInfoTool::isLogin());
    EXPECT_FALSE(TvuserInfoTool::isWeChatLogin());
    EXPECT_FALSE(TvuserInfoTool::isSoundPlayOpened());
    EXPECT_FALSE(TvuserInfoTool::isVibrationPlayOpened());
    EXPECT_TRUE(TvuserInfoTool::GetUserInfo().is_null());
    EXPECT_FALSE(TvuserInfoTool::getLoginUserData());
    EXPECT_FALSE(TvuserInfoTool::GetArc4randomStr());
    EXPECT_TRUE(TvuserInfoTool::isEmptyBootTime());
}

TEST_F(TvuserInfoToolTest, LoginStateAndPreferencesSurviveARestart)
{
    storeUser("1001", "tok");
    TvuserInfoTool::login();
    TvuserInfoTool::recordFirstRunning();
    TvuserInfoTool::recordWeChatLogin(true);
    TvuserInfoTool::setPlaySound(true);
    TvuserInfoTool::setPlayVibration(true);
    std::string deviceId = TvuserInfoTool::ret32bitString();
    TvuserInfoTool::recordArc4RandomStr(deviceId);
    TvuserInfoTool::recordBootTime();
    // Every value is read back only after a reload, so each check proves the value reached storage
    // and was not merely held in memory.
    restart();

    EXPECT_TRUE(TvuserInfoTool::isLogin());
    EXPECT_FALSE(TvuserInfoTool::isFirstRunning());
    EXPECT_TRUE(TvuserInfoTool::isWeChatLogin());
    EXPECT_TRUE(TvuserInfoTool::isSoundPlayOpened());
    EXPECT_TRUE(TvuserInfoTool::isVibrationPlayOpened());
    EXPECT_EQ(TvuserInfoTool::GetArc4randomStr(), deviceId);
    EXPECT_FALSE(TvuserInfoTool::isEmptyBootTime());
    ASSERT_TRUE(TvuserInfoTool::getLoginUserData());
    EXPECT_EQ(TvuserInfoTool::getLoginUserData()->pomar, "1001");

    // Logout clears only the login flag: after a reload isLogin is false, but GetUserInfo still
    // holds the record.
    TvuserInfoTool::logout();
    restart();
    EXPECT_FALSE(TvuserInfoTool::isLogin());
    // Logout keeps the record.
    EXPECT_EQ(TvuserInfoTool::GetUserInfo()["pomar"], "1001");
}

TEST_F(TvuserInfoToolTest, StoredStateOfTheWrongTypeReadsAsNotLoggedIn)
{
    // isLogin and userInfo are raw JSON written under those keys; loggedIn is what isLogin() must
    // report after a reload. The cases show the rules: the flag counts only as boolean true or the
    // number 1, never as the strings "YES" or "1" or an array. userInfo counts only as an object
    // whose pomar is a non-empty string or a number. So {1, {"pomar":1001}} logs in, but {true,
    // {"pomar":""}} does not.
    struct Case {
        Json isLogin;
        Json userInfo;
        bool loggedIn;
    };
    const Case cases[] = {
        {true, Json{{"pomar", "1001"}}, true},
        {1, Json{{"pomar", 1001}}, true},
        {"YES", Json{{"pomar", "1001"}}, false},
        {"1", Json{{"pomar", "1001"}}, false},
        {Json::array({true}), Json{{"pomar", "1001"}}, false},
        {true, "a text", false},
        {true, Json::array({Json{{"pomar", "1001"}}}), false},
        {true, Json::object(), false},
        {true, Json{{"pomar", ""}}, false},
        {true, Json{{"pomar", nullptr}}, false},
        {false, Json{{"pomar", "1001"}}, false},
    };
    auto& defaults = platform::UserDefaults::standard();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.isLogin.dump() + " " + c.userInfo.dump());
        defaults.setObject("isLogin", c.isLogin);
        defaults.setObject("userInfo", c.userInfo);
        // The values must reach the file before restart() rereads it, or the case would test stale
        // values.
        ASSERT_TRUE(defaults.synchronize());
        restart();
        EXPECT_EQ(TvuserInfoTool::isLogin(), c.loggedIn);
        // For a userInfo that is text or an array, both readers report nothing, rather than a
        // partial record.
        if (!c.userInfo.is_object()) {
            EXPECT_TRUE(TvuserInfoTool::GetUserInfo().is_null());
            EXPECT_FALSE(TvuserInfoTool::getLoginUserData());
        }
    }
}

TEST_F(TvuserInfoToolTest, StoredRecordKeepsOnlyPresentFieldsAndIgnoresExtraKeysWhenRead)
{
    // Only pomar and userName are set. The stored JSON leaves out an unset text field such as
    // realName, while the numeric ranking and fansCount appear as 0.
    FriendData user;
    user.pomar = "1001";
    user.userName = "小明";
    TvuserInfoTool::saveLoginUserData(user);
    Json stored = TvuserInfoTool::GetUserInfo();
    EXPECT_FALSE(stored.contains("realName"));
    EXPECT_EQ(stored["ranking"], 0);
    EXPECT_EQ(stored["fansCount"], 0);

    // A profile screen stores a single extra field beside the record's own.
    stored["workDescript"] = "工程师";
    // SaveUserInfo stores the JSON as given, so an extra key reads back from GetUserInfo.
    // getLoginUserData takes only the record's own fields, so the key is absent from its
    // dictionary().
    TvuserInfoTool::SaveUserInfo(stored);
    EXPECT_EQ(TvuserInfoTool::GetUserInfo()["workDescript"], "工程师");
    auto read = TvuserInfoTool::getLoginUserData();
    ASSERT_TRUE(read);
    EXPECT_EQ(read->userName, "小明");
    EXPECT_FALSE(read->dictionary().contains("workDescript"));

    // After clearing, the user info reads as an empty object, not null, and the label list reads
    // as an empty array.
    TvuserInfoTool::ClearUserInfo();
    EXPECT_EQ(TvuserInfoTool::GetUserInfo(), Json::object());
    EXPECT_EQ(TvuserInfoTool::GetUserLabel(), Json::array());
}

TEST_F(TvuserInfoToolTest, DeviceIdIsThirtyTwoCapitalLetters)
{
    // Two calls must differ, and each result is exactly 32 characters, all from 'A' to 'Z'.
    std::string a = TvuserInfoTool::ret32bitString();
    std::string b = TvuserInfoTool::ret32bitString();
    EXPECT_NE(a, b);
    for (const auto& id : {a, b}) {
        ASSERT_EQ(id.size(), 32u);
        for (char c : id) {
            EXPECT_TRUE(c >= 'A' && c <= 'Z') << id;
        }
    }
    // Generating an id does not record it: only recordArc4RandomStr does.
    EXPECT_FALSE(TvuserInfoTool::GetArc4randomStr());  // nothing stored
}

TEST_F(TvuserInfoToolTest, ReportDateUsesTheWeekBasedYear)
{
    struct Case {
        int year, month, day;
        const char* text;
    };
    // 2026-12-28 is a Monday: that week belongs to 2027 in week-based numbering.
    const Case cases[] = {{2026, 6, 15, "20260615"}, {2026, 12, 31, "20271231"}, {2027, 1, 1, "20270101"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        setLocalTime(c.year, c.month, c.day, 10, 0);
        // setLocalTime moves the clock first, so recordBootTime stamps that day. The text is the
        // week-based year, then the month and day: 2026-12-31 gives "20271231", while 2027-01-01
        // gives "20270101".
        TvuserInfoTool::recordBootTime();
        EXPECT_EQ(TvuserInfoTool::getBootTime(), c.text);
    }
}

}  // namespace
