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
        const char* age;
    };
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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.birthday);
        const Json facts = standin::demoBirthdayFacts(c.birthday, c.today);
        if (!c.constellation) {
            EXPECT_TRUE(facts.is_null());
            continue;
        }
        EXPECT_EQ(facts, (Json{{"birthday", c.birthday}, {"constellation", c.constellation}, {"age", c.age}}));
    }
}

class DemoEditorsService : public DemoAccountFixture {
protected:
};

TEST_F(DemoEditorsService, SavesAreJudgedAsTheEditorsExpect)
{
    Json birthday = post("home/info/change/userInfo", {{"birthday", "1990.05.01"}});
    EXPECT_EQ(birthday["code"], 1);
    EXPECT_EQ(birthday["data"]["constellation"], "金牛座");
    EXPECT_EQ(birthday["data"]["birthday"], "1990.05.01");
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
