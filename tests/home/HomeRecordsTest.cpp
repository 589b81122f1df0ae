/*
 * Checks that the community, holiday, more-walk-life and game envelopes map loose service JSON
 * into typed records. Numbers sent as text or as numbers land in whatever type each record field
 * declares, and null text becomes empty. List entries that are not objects are dropped, and a
 * reply that is not an object yields no envelope at all. The first test also maps a record back to
 * JSON to check that the service's key names are kept.
 */
#include <gtest/gtest.h>

#include "home/models/H5GameModel.h"
#include "home/models/HolidayModel.h"
#include "home/models/MoreWalkLifeModel.h"
#include "news/records/CommunityModel.h"
#include "platform/core/Json.h"
#include "platform/core/ModelMapper.h"

namespace {

using platform::Json;

TEST(NewsRecordsTest, ItemsMapWithNumbersAsTextsAndTheirAuthor)
{
    auto envelope = CommunityModel::fromJson(Json::parse(R"({
        "code": 1, "success": 1, "message": "ok",
        "data": [
            {"id": 7, "star": 12, "replyTimes": "3", "title": "慢生活", "type": 2, "click": "40",
             "url": "http://x/7", "indexImg": "http://x/7.png", "img": null,
             "poMarUser": {"gender": "2", "userName": "小月", "pomar": 100002, "userImg": "http://x/a.png"}},
            {"id": "8", "star": "12"},
            "not an item",
            {"id": 9, "poMarUser": "nobody"}
        ]})"));
    ASSERT_TRUE(envelope);
    EXPECT_EQ(envelope->code, 1);
    EXPECT_TRUE(envelope->success);
    EXPECT_EQ(envelope->message, "ok");
    // Four entries go in and three come out: the bare string is dropped, while the object whose
    // poMarUser is a string keeps its place at index 2.
    ASSERT_EQ(envelope->data.size(), 3u);
    const auto& first = *envelope->data[0];
    // The id arrives as a number but ID is text, while click arrives as text "40" and is read as a
    // number, so the mapping converts in both directions.
    EXPECT_EQ(first.ID, "7");
    EXPECT_EQ(first.star, "12");
    EXPECT_EQ(first.replyTimes, "3");
    EXPECT_EQ(first.type, 2);
    EXPECT_EQ(first.click, 40);
    // A JSON null for a text field maps to the empty string.
    EXPECT_EQ(first.img, "");
    EXPECT_EQ(first.indexImg, "http://x/7.png");
    ASSERT_TRUE(first.poMarUser);
    EXPECT_EQ(first.poMarUser->gender, 2);
    EXPECT_EQ(first.poMarUser->userName, "小月");
    // pomar is a number in the reply and text in the record.
    EXPECT_EQ(first.poMarUser->pomar, "100002");
    EXPECT_EQ(envelope->data[1]->ID, "8");
    EXPECT_EQ(envelope->data[1]->star, "12");
    // Item 8 has no poMarUser key and item 9 has a string there; both leave the author empty
    // without losing the item.
    EXPECT_FALSE(envelope->data[1]->poMarUser);
    EXPECT_FALSE(envelope->data[2]->poMarUser);
    // Back to JSON under the service's keys.
    const Json back = platform::jsonFromModel(first);
    EXPECT_EQ(back["id"], "7");
    // The record's field is named ID but is written under "id".
    EXPECT_FALSE(back.contains("ID"));
}

TEST(NewsRecordsTest, AListWithoutItemsIsEmptyAndAReplyThatIsNoDictionaryIsNone)
{
    // Absent, null, object-shaped and empty "data" all give an envelope whose list is empty.
    for (const char* reply : {R"({"code": 1})", R"({"code": 1, "data": null})", R"({"code": 1, "data": {}})",
                              R"({"code": 1, "data": []})"}) {
        SCOPED_TRACE(reply);
        auto envelope = CommunityModel::fromJson(Json::parse(reply));
        ASSERT_TRUE(envelope);
        EXPECT_TRUE(envelope->data.empty());
    }
    // Top-level arrays, null, strings and numbers are not dictionaries, so every envelope type
    // returns nothing for them.
    for (const char* reply : {"[]", "null", "\"text\"", "3"}) {
        EXPECT_FALSE(CommunityModel::fromJson(Json::parse(reply))) << reply;
        EXPECT_FALSE(HolidayModel::fromJson(Json::parse(reply))) << reply;
        EXPECT_FALSE(MoreWalkLifeModel::fromJson(Json::parse(reply))) << reply;
    }
}

TEST(HomeRecordsTest, TheHomeRepliesMapIntoTheirEnvelopes)
{
    auto festival = HolidayModel::fromJson(Json::parse(
        R"J({"success": 1, "data": {"festivalId": 3, "img": "http://x/f.png", "festivalTime": "1781481600000", "name": "中秋节(09.15)"}})J"));
    ASSERT_TRUE(festival && festival->data);
    // festivalTime comes as text and is read into a 64-bit number.
    EXPECT_EQ(festival->data->festivalTime, 1781481600000LL);
    EXPECT_EQ(festival->data->name, "中秋节(09.15)");
    // A null data object gives an envelope without a data record, not a missing envelope.
    EXPECT_FALSE(HolidayModel::fromJson(Json::parse(R"({"success": 1, "data": null})"))->data);

    auto more = MoreWalkLifeModel::fromJson(Json::parse(R"({"code": 1, "data": {"id": 5, "img": "http://x/m.png"}})"));
    ASSERT_TRUE(more && more->data);
    EXPECT_EQ(more->data->id, 5);
    EXPECT_EQ(more->data->img, "http://x/m.png");
    auto noPicture = MoreWalkLifeModel::fromJson(Json::parse(R"({"code": 1, "data": {"id": 5, "img": null}})"));
    EXPECT_EQ(noPicture->data->img, "");

    auto games = H5GameModel::fromJson(
        Json::parse(R"({"success": 1, "data": [{"name": "占卜", "h5gameId": "4", "img": "http://x/g.png"}, 7]})"));
    ASSERT_TRUE(games);
    ASSERT_EQ(games->data.size(), 1u);
    EXPECT_EQ(games->data[0]->h5gameId, 4);
}

}  // namespace
