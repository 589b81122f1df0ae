/*
 * Checks the rules for editing a profile: demoBirthdayFacts derives a constellation and an age
 * from a birthday on a given day and refuses malformed or nonexistent dates, and the service's
 * userInfo and emotionStage routes accept or refuse each field. The service tests post as the demo
 * account through the fixture and read back what every member sees through sysUser/allUserInfo.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/Json.h"
#include "tests/tools/DemoServiceFixture.h"
#include "tools/standin/DemoEditors.h"
#include "tools/standin/StandinService.h"

using platform::Json;
using standin::StandinService;

namespace {

TEST(DemoEditors, BirthdayFactsAreDerivedOnTheGivenDay)
{
    struct Case {
        const char* birthday;
        const char* today;
        const char* constellation;  // nullptr: refused
        // The age is expected as text, as the facts carry it.
        const char* age;
    };
    // 1995.12.22 on 2023.12.21 gives 27 because that year's birthday has not come yet, 2000.02.29
    // on 2023.02.28 gives 22 for the same reason, and a birth on the day itself gives 0.
    const Case cases[] = {
        {"1990.05.01", "2023.11.15", "金牛座", "33"},
        {"1992.01.17", "2023.11.15", "摩羯座", "31"},
        {"1992.01.20", "2023.11.15", "水瓶座", "31"},
        {"1995.12.22", "2023.12.21", "摩羯座", "27"},
        {"2000.02.29", "2023.02.28", "双鱼座", "22"},
        {"2023.11.15", "2023.11.15", "天蝎座", "0"},
        {"2023.11.16", "2023.11.15", nullptr, nullptr},
        {"2001.02.29", "2023.11.15", nullptr, nullptr},
        {"1990-05-01", "2023.11.15", nullptr, nullptr},
        {"未设置", "2023.11.15", nullptr, nullptr},
        // Digits in their places and nothing else, on either side.
        {"2000.01.\v1", "2023.11.15", nullptr, nullptr},
        {"+001.+1.+1", "2023.11.15", nullptr, nullptr},
        {"2000.01.01", "2023.11.+5", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.birthday);
        const Json facts = standin::demoBirthdayFacts(c.birthday, c.today);
        if (!c.constellation) {
            // A refused birthday answers a null JSON value, not an object.
            EXPECT_TRUE(facts.is_null());
            continue;
        }
        // An accepted birthday comes back exactly as given, next to the derived facts.
        EXPECT_EQ(facts, (Json{{"birthday", c.birthday}, {"constellation", c.constellation}, {"age", c.age}}));
    }
}

class DemoEditorsService : public DemoAccountFixture {
protected:
    // What every member sees of the demo account's birthday.
    Json shownBirthday()
    {
        const Json record = post("sysUser/allUserInfo", {{"pomar", "10086"}})["data"];
        // An array of birthday, age and constellation, so one == compares all three.
        return {record["birthday"], record["age"], record["constellation"]};
    }
};

// A birthday is "yyyy.MM.dd" in digits alone, of a day that exists: one
// with a sign, a space or a control character where a digit goes (which a
// reader of numbers would pass over), a digit more or less, or no such day
// is refused and changes nothing any member sees; a sound one is kept.
TEST_F(DemoEditorsService, ABirthdayIsDigitsInTheirPlacesAndNothingElse)
{
    // A known birthday is set first, so each refusal below can be checked against it.
    ASSERT_EQ(post("home/info/change/userInfo", {{"birthday", "1990.05.01"}}).value("success", 0), 1);
    const Json before = shownBirthday();
    const char* refused[] = {
        "2000.01.\v1", "+001.+1.+1", " 2000.1.1",  " 200.01.01", "2000. 1. 1", "2000.01.\t1",    "2000.01.\n1",
        "2000.01.1 ",  "2000.-1.01", "2000.01.+1", "-999.01.01", "2000.1.1",   "20000.01.01",    "2000.01.011",
        "2000.02.30",  "2001.02.29", "0000.01.01", "2000.13.01", "2000/01/01", "２０００.01.01",
    };
    for (const char* birthday : refused) {
        SCOPED_TRACE(Json(birthday).dump());
        const Json reply = post("home/info/change/userInfo", {{"birthday", birthday}});
        EXPECT_EQ(reply.value("success", -1), 0) << reply.dump();
        EXPECT_EQ(reply.value("message", ""), "生日格式不正确");
        // After a refusal, what members see is unchanged.
        EXPECT_EQ(shownBirthday(), before);
    }
    for (const char* birthday : {"2000.01.01", "1996.02.29"}) {
        SCOPED_TRACE(birthday);
        EXPECT_EQ(post("home/info/change/userInfo", {{"birthday", birthday}}).value("success", 0), 1);
        // 1996.02.29 exists in that leap year and is kept, unlike 2001.02.29 among the refused.
        EXPECT_EQ(shownBirthday()[0], birthday);
    }
}

TEST_F(DemoEditorsService, SavesAreJudgedAsTheEditorsExpect)
{
    Json birthday = post("home/info/change/userInfo", {{"birthday", "1990.05.01"}});
    EXPECT_EQ(birthday["code"], 1);
    EXPECT_EQ(birthday["data"]["constellation"], "金牛座");
    EXPECT_EQ(birthday["data"]["birthday"], "1990.05.01");
    // This route's answer is judged by its code field here; a date written with dashes gets 0.
    EXPECT_EQ(post("home/info/change/userInfo", {{"birthday", "1990-05-01"}})["code"], 0);

    EXPECT_EQ(post("home/info/change/userInfo", {{"userName", "月光"}})["success"], 1);
    Json refused = post("home/info/change/userInfo", {{"userName", standin::kRefusedName}});
    EXPECT_EQ(refused["success"], 0);
    EXPECT_EQ(refused["message"], standin::kRefusedNameMessage);

    EXPECT_EQ(post("home/info/change/userInfo", {{"gender", "2"}})["success"], 1);
    EXPECT_EQ(post("home/info/change/userInfo", {{"gender", "3"}})["success"], 0);
    EXPECT_EQ(post("home/info/change/userInfo", {{"occId", "12"}, {"occupation", "教师"}})["success"], 1);

    EXPECT_EQ(post("home/info/change/emotionStage", {{"emotionStage", "2"}})["code"], 1);
    EXPECT_EQ(post("home/info/change/emotionStage", {{"emotionStage", "5"}})["code"], 0);
}

}  // namespace
