/*
 * Tests ShowModel::fromJson, which maps a JSON dictionary onto optional text properties named like
 * its keys. Numbers become their decimal text, and nulls, missing keys and other value types leave
 * a property absent. Keys without a property are ignored, "id" does not fill idStr, and any JSON
 * that is not a dictionary yields no record.
 */
#include <gtest/gtest.h>

#include "friends/records/ShowModel.h"
#include "platform/core/Json.h"

namespace {

// Every key holds a distinct value, so a property that reads the wrong key fails, and the index in
// the message names it.
TEST(ShowModelTest, EachPropertyReadsTheKeyOfItsOwnName)
{
    const auto json = platform::Json::parse(R"({
        "click": "3", "gender": "2", "hxKey": "abcvz", "idStr": "57", "img": "http://x/p.png",
        "introduction": "intro", "occupation": "设计师", "replyTimes": "4", "signature": "爱读书",
        "star": "12", "title": "标题", "type": "1", "url": "http://x/page", "userImg": "http://x/a.png",
        "userName": "苏晴", "pomar": "100003", "message": "你好", "ranking": "8", "raking": "9"})");
    auto record = ShowModel::fromJson(json);
    ASSERT_NE(record, nullptr);
    const std::vector<std::pair<std::optional<std::string>, std::string>> read = {
        {record->click, "3"},          {record->gender, "2"},     {record->hxKey, "abcvz"},
        {record->idStr, "57"},         {record->img, "http://x/p.png"}, {record->introduction, "intro"},
        {record->occupation, "设计师"}, {record->replyTimes, "4"}, {record->signature, "爱读书"},
        {record->star, "12"},          {record->title, "标题"},   {record->type, "1"},
        {record->url, "http://x/page"}, {record->userImg, "http://x/a.png"}, {record->userName, "苏晴"},
        {record->pomar, "100003"},     {record->message, "你好"}, {record->ranking, "8"},
        {record->raking, "9"},
    };
    for (size_t i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i].first, read[i].second) << i;
    }
}

// Each case checks three properties: one normally numeric, one an id and one a name.
TEST(ShowModelTest, MissingNullAndNumbersAndUnknownKeys)
{
    struct Case {
        const char* json;
        std::optional<std::string> star;
        std::optional<std::string> pomar;
        std::optional<std::string> userName;
    };
    const Case cases[] = {
        {R"({})", std::nullopt, std::nullopt, std::nullopt},
        {R"({"star": null, "pomar": null, "userName": null})", std::nullopt, std::nullopt, std::nullopt},
        // Numbers arrive as their decimal text.
        {R"({"star": 12, "pomar": 100003, "userName": "苏晴"})", "12", "100003", "苏晴"},
        {R"({"star": 1.5, "pomar": -7})", "1.5", "-7", std::nullopt},
        // A value that is no text and no number is left absent.
        {R"({"star": [1], "pomar": {"a": 1}, "userName": "陈默"})", std::nullopt, std::nullopt, "陈默"},
        // Keys without a property are ignored.
        {R"({"age": 30, "labels": ["读书"], "userName": "林"})", std::nullopt, std::nullopt, "林"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        auto record = ShowModel::fromJson(platform::Json::parse(c.json));
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->star, c.star);
        EXPECT_EQ(record->pomar, c.pomar);
        EXPECT_EQ(record->userName, c.userName);
    }
}

// A numeric "id" of 57 leaves idStr absent, while the same value copied under "idStr" reads as
// "57".
TEST(ShowModelTest, TheServicesIdDoesNotReachIdStrByItself)
{
    auto plain = ShowModel::fromJson(platform::Json{{"id", 57}, {"userName", "苏晴"}});
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->idStr, std::nullopt);
    // The showcase copies "id" into "idStr" before mapping: only then it is there.
    platform::Json copy{{"id", 57}};
    copy["idStr"] = copy["id"];
    EXPECT_EQ(ShowModel::fromJson(copy)->idStr, "57");
}

TEST(ShowModelTest, ObjectsThatAreNoDictionaryMakeNoRecord)
{
    // Null, an array, a string and a number each yield a null record.
    for (const char* json : {"null", "[]", "\"x\"", "3"}) {
        EXPECT_EQ(ShowModel::fromJson(platform::Json::parse(json)), nullptr) << json;
    }
}

}  // namespace
