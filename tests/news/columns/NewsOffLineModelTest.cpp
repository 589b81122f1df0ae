/*
 * Checks three things about news records. First, a full record writes to the cache as the
 * service's JSON form with empty texts left out. Second, NewsOffLineModel reads that JSON back
 * with its own names and string values. Third, newsItemFields and newsDetailRecord treat an online
 * record and an offline record alike. fullItem supplies a record with every field set, and each
 * test compares the results against a fresh copy of it.
 */
#include <gtest/gtest.h>

#include "news/records/NewsOffLineModel.h"
#include "platform/core/Json.h"

using platform::Json;

namespace {

// Returns a new record on each call, so tests can compare against an untouched copy. The title
// holds a quote, a backslash, a newline, a tab, a control byte and a character outside the basic
// plane, so the cache text must escape each of them to parse back equal.
newsDataModelPtr fullItem()
{
    auto item = std::make_shared<newsDataModel>();
    item->ID = "41";
    item->title = "引号\" 反斜杠\\ 换行\n 制表\t 控制\x01 表情😀";
    item->introduction = "摘要";
    item->img = "http://host/a.png";
    item->star = "12";
    item->replyTimes = "3";
    item->type = 21;
    item->click = 9;
    item->url = "http://host/a.html?id=41&x=1";
    item->poMarUser = std::make_shared<Pomaruser>();
    item->poMarUser->userName = "作者";
    item->poMarUser->gender = 2;
    return item;
}

TEST(NewsOffLineModelTest, TheCachedTextIsTheServicesFormWithoutEmptyTexts)
{
    // The parsed text must equal newsCacheJson exactly. The field ID is written under the key
    // "id". The author's ranking, never set here, still appears as 0, so numbers are written at
    // their defaults while empty texts are not.
    const NewsRow item = fullItem();
    const Json written = Json::parse(newsCacheText(item));
    EXPECT_EQ(written, newsCacheJson(item));
    EXPECT_EQ(written,
              (Json{{"star", "12"},
                    {"img", "http://host/a.png"},
                    {"introduction", "摘要"},
                    {"id", "41"},
                    {"replyTimes", "3"},
                    {"title", fullItem()->title},
                    {"type", 21},
                    {"click", 9},
                    {"poMarUser", {{"gender", 2}, {"userName", "作者"}, {"ranking", 0}}},
                    {"url", "http://host/a.html?id=41&x=1"}}))
        << "in the order of the record's properties";

    // A record with nothing set keeps only its two numbers, type and click, both 0. A NewsRow
    // holding no record writes an empty object.
    const NewsRow bare = std::make_shared<newsDataModel>();
    EXPECT_EQ(Json::parse(newsCacheText(bare)), (Json{{"type", 0}, {"click", 0}}));
    EXPECT_EQ(Json::parse(newsCacheText(NewsRow())), Json::object());
}

TEST(NewsOffLineModelTest, AnOfflineRecordKeepsItsOwnNamesAndComesBackTheSame)
{
    // The offline record leaves Id empty because the cache key is "id". It holds type and click as
    // the strings "21" and "9", and createTime stays 0 because the cache text has no such key.
    auto offline = NewsOffLineModel::fromJson(Json::parse(newsCacheText(NewsRow(fullItem()))));
    ASSERT_NE(offline, nullptr);
    EXPECT_EQ(offline->Id, "") << "the record holds \"id\"";
    EXPECT_EQ(offline->type, "21");
    EXPECT_EQ(offline->click, "9");
    EXPECT_EQ(offline->title, fullItem()->title);
    EXPECT_EQ(offline->createTime, 0);

    // Written back, type stays the string "21" and createTime is written as 0. Neither "Id" nor
    // "id" appears, since Id is an empty text and empty texts are left out.
    const NewsRow row = offline;
    const Json written = Json::parse(newsCacheText(row));
    EXPECT_EQ(written, newsCacheJson(row));
    EXPECT_EQ(written["type"], "21");
    EXPECT_EQ(written["createTime"], 0);
    EXPECT_FALSE(written.contains("Id"));
    EXPECT_FALSE(written.contains("id"));
    auto again = NewsOffLineModel::fromJson(written);
    EXPECT_EQ(again->title, offline->title);
    EXPECT_EQ(again->url, offline->url);

    // fromJson returns null for an array or a string. A null title reads as an empty text rather
    // than failing.
    EXPECT_EQ(NewsOffLineModel::fromJson(Json::array({1})), nullptr);
    EXPECT_EQ(NewsOffLineModel::fromJson(Json("text")), nullptr);
    EXPECT_EQ(NewsOffLineModel::fromJson(Json{{"title", nullptr}})->title, "");
}

TEST(NewsOffLineModelTest, BothKindsReadTheSameFieldsAndOpenAsAnItem)
{
    auto item = fullItem();
    auto offline = NewsOffLineModel::fromJson(Json::parse(newsCacheText(NewsRow(item))));
    const NewsItemFields online = newsItemFields(item);
    const NewsItemFields cached = newsItemFields(offline);
    for (const auto* fields : {&online, &cached}) {
        EXPECT_EQ(fields->title, item->title);
        EXPECT_EQ(fields->img, item->img);
        EXPECT_EQ(fields->introduction, item->introduction);
        EXPECT_EQ(fields->url, item->url);
        EXPECT_EQ(fields->star, "12");
        EXPECT_EQ(fields->replyTimes, "3");
    }
    EXPECT_EQ(online.type, 21);
    // Only the online record yields a type; the offline one gives nullopt even though it holds
    // "21".
    EXPECT_EQ(cached.type, std::nullopt);

    // An online row opens as its own record. An offline row opens as a newly built record with an
    // empty ID, the same url and star, and no author. An empty row still opens as a non-null
    // record.
    EXPECT_EQ(newsDetailRecord(item), item) << "the very record";
    auto opened = newsDetailRecord(offline);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->ID, "");
    EXPECT_EQ(opened->url, item->url);
    EXPECT_EQ(opened->star, "12");
    EXPECT_EQ(opened->poMarUser, nullptr);
    EXPECT_NE(newsDetailRecord(NewsRow()), nullptr);
}

}  // namespace
