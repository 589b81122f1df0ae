#include <gtest/gtest.h>

#include "foundation/account/FriendData.h"
#include "platform/core/Json.h"

namespace {

using platform::Json;

TEST(FriendDataTest, MappingFollowsTheServiceKeysAndConversions)
{
    auto record = FriendData::fromDictionary(Json::parse(R"({
        "gender": 1, "userName": "小红", "hxKey": "abc", "ranking": "7", "pomar": 100200,
        "labels": ["读书", 3], "fansCount": "12", "attentionCount": 4, "emotionStage": null,
        "unknownKey": "ignored", "realName": null})"));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->gender, "1");           // number to text
    EXPECT_EQ(record->pomar, "100200");
    EXPECT_EQ(record->ranking, 7);            // text to number
    EXPECT_EQ(record->fansCount, 12);
    EXPECT_EQ(record->attentionCount, "4");
    EXPECT_FALSE(record->emotionStage);       // null is absent
    EXPECT_FALSE(record->realName);
    ASSERT_TRUE(record->labels);
    EXPECT_EQ(record->labels->size(), 2u);

    // The dictionary form has no entry for absent texts; integers always have one.
    Json dictionary = record->dictionary();
    EXPECT_FALSE(dictionary.contains("realName"));
    EXPECT_FALSE(dictionary.contains("emotionStage"));
    EXPECT_FALSE(dictionary.contains("unknownKey"));
    EXPECT_EQ(dictionary["ranking"], 7);
    EXPECT_EQ(dictionary["gender"], "1");
    EXPECT_EQ(FriendData().dictionary(), Json({{"ranking", 0}, {"fansCount", 0}}));
    // The dictionary form reads back to the same record.
    EXPECT_EQ(FriendData::fromDictionary(dictionary)->dictionary(), dictionary);
}

TEST(FriendDataTest, EnvelopesCarryOneRecordOrAList)
{
    struct Case {
        const char* reply;
        bool hasList;
        size_t size;
    };
    const Case cases[] = {
        {R"({"success":1,"code":1,"data":[{"pomar":"1"},{"pomar":"2"},"junk"]})", true, 2},
        {R"({"success":1,"data":[]})", true, 0},  // an empty list stays a list
        {R"({"success":1})", false, 0},           // no "data": no list
        {R"({"success":1,"data":null})", false, 0},
        {R"({"success":1,"data":{"pomar":"1"}})", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        auto envelope = FriendArrInfo::fromReply(Json::parse(c.reply));
        ASSERT_TRUE(envelope);
        EXPECT_TRUE(envelope->success);
        EXPECT_EQ(envelope->data.has_value(), c.hasList);
        if (envelope->data) {
            EXPECT_EQ(envelope->data->size(), c.size);
        }
    }

    auto one = FriendInfo::fromReply(Json::parse(R"({"success":0,"code":"1","message":"tok","data":{"tel":"138"}})"));
    ASSERT_TRUE(one && one->data);
    EXPECT_FALSE(one->success);
    EXPECT_EQ(one->code, 1);
    EXPECT_EQ(one->data->tel, "138");
    EXPECT_EQ(one->message, "tok");
    // A reply that is not a dictionary gives no envelope at all.
    EXPECT_FALSE(FriendInfo::fromReply(Json::parse("[1]")));
    EXPECT_FALSE(FriendArrInfo::fromReply(Json()));
}

}  // namespace
