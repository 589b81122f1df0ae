/*
 * Exercises the schema-driven mapping between JSON and plain structs. Each struct lists its
 * properties in a static ModelSchema: a member pointer, an optional setter and a key table that
 * renames JSON keys. The tests check several rules of modelFromJson, modelsFromJson and
 * jsonFromModel. Values are converted across types where they can be. Mismatches, nulls and
 * numbers that do not fit leave the member default. Records that are not objects are skipped. A
 * reply passed by value maps exactly as one passed by const reference.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/ModelMapper.h"

using platform::Json;

namespace {

struct Reply {
    std::string ID;
    std::string userName;
    int64_t fansCount = 0;
    int age = -1;
    bool top = false;
    double score = 0;
    std::vector<std::string> labels;
    std::string content;
    // With the text "abc" the setter gives 3 * 2 = 6; with a 200-character text, 400.
    double contentHeight = 0;  // computed by the setter
    void setContent(const std::string& text)
    {
        content = text;
        contentHeight = static_cast<double>(text.size()) * 2;
    }
    static const platform::ModelSchema<Reply>& schema()
    {
        // Built once on the first call; the key table makes the member ID read and write the JSON
        // key "id".
        static const auto s = platform::ModelSchema<Reply>()
                                  .property("ID", &Reply::ID)
                                  .property("userName", &Reply::userName)
                                  .property("fansCount", &Reply::fansCount)
                                  .property("age", &Reply::age)
                                  .property("top", &Reply::top)
                                  .property("score", &Reply::score)
                                  .property("labels", &Reply::labels)
                                  .property("content", &Reply::content, &Reply::setContent)
                                  .keyTable({{"ID", "id"}});
        return s;
    }
};

struct Envelope {
    int success = 0;
    std::string message;
    std::vector<std::shared_ptr<Reply>> data;
    std::shared_ptr<Reply> first;
    static const platform::ModelSchema<Envelope>& schema()
    {
        static const auto s = platform::ModelSchema<Envelope>()
                                  .property("success", &Envelope::success)
                                  .property("message", &Envelope::message)
                                  .property("data", &Envelope::data)
                                  .property("first", &Envelope::first);
        return s;
    }
};

TEST(ModelMapperTest, KeyTableListTableAndSetters)
{
    // The string entry in data is not an object, so the list keeps only the two records.
    auto json = Json::parse(R"({"success":1,"message":"ok","data":[
        {"id":17,"userName":"小李","fansCount":"12","labels":["a","b"],"content":"abc"},
        "not a record",
        {"id":"x9","content":null}],
        "first":{"id":3}})");
    auto envelope = platform::modelFromJson<Envelope>(json);
    ASSERT_TRUE(envelope);
    EXPECT_EQ(envelope->success, 1);
    ASSERT_EQ(envelope->data.size(), 2u);
    const Reply& r = *envelope->data[0];
    EXPECT_EQ(r.ID, "17");  // number to text
    EXPECT_EQ(r.userName, "小李");
    // The text "12" is parsed into the 64-bit member.
    EXPECT_EQ(r.fansCount, 12);  // text to number
    EXPECT_EQ(r.labels, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(r.content, "abc");
    EXPECT_DOUBLE_EQ(r.contentHeight, 6);  // through the setter
    EXPECT_EQ(envelope->data[1]->ID, "x9");
    // A null content counts as absent, so setContent is never called and contentHeight stays 0.
    EXPECT_EQ(envelope->data[1]->contentHeight, 0);  // null is absent: setter not called
    ASSERT_TRUE(envelope->first);
    EXPECT_EQ(envelope->first->ID, "3");

    // Mapping back writes each property under its table key, so "id" appears and "ID" does not.
    Json back = platform::jsonFromModel(r);
    EXPECT_EQ(back["id"], "17");
    EXPECT_FALSE(back.contains("ID"));
    EXPECT_EQ(back["fansCount"], 12);
    EXPECT_EQ(back.begin().key(), "id");  // property order kept
}

TEST(ModelMapperTest, MismatchesAndNullsLeaveDefaultsAndNeverThrow)
{
    struct Case {
        const char* json;
        std::string userName;
        int age;
        bool top;
        double score;
        size_t labels;
    };
    // Rows read across: a null or a value of the wrong shape keeps the default; 12.5 becomes the
    // text "12.5" and true becomes "1"; "42" parses to 42; 1e30 does not fit an int and keeps -1;
    // 3.9 is cut to 3; 1 and "true" give true, "0" gives false; the list [1,null,"x"] keeps two of
    // its three entries.
    const Case cases[] = {
        {R"({"userName":null,"age":null,"top":null,"score":null,"labels":null})", "", -1, false, 0, 0},
        {R"({"userName":{"a":1},"age":"abc","top":"maybe","score":[1],"labels":"a"})", "", -1, false, 0, 0},
        {R"({"userName":12.5,"age":"42","top":1,"score":"2.5","labels":[1,null,"x"]})", "12.5", 42, true, 2.5, 2},
        {R"({"userName":true,"age":1e30,"top":"0","score":true,"labels":[]})", "1", -1, false, 1, 0},
        {R"({"age":3.9,"top":"true"})", "", 3, true, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const Json kept = Json::parse(c.json);
        // From a reply the caller keeps and from one it gives up.
        for (auto reply : {platform::modelFromJson<Reply>(kept), platform::modelFromJson<Reply>(Json::parse(c.json))}) {
            ASSERT_TRUE(reply);
            EXPECT_EQ(reply->userName, c.userName);
            EXPECT_EQ(reply->age, c.age);
            EXPECT_EQ(reply->top, c.top);
            EXPECT_DOUBLE_EQ(reply->score, c.score);
            EXPECT_EQ(reply->labels.size(), c.labels);
        }
    }
    // Only a JSON object gives a model: null and an array both give nullptr.
    EXPECT_EQ(platform::modelFromJson<Reply>(Json()), nullptr);
    EXPECT_EQ(platform::modelFromJson<Reply>(Json::array()), nullptr);
    EXPECT_TRUE(platform::modelsFromJson<Reply>(Json::object()).empty());
    // modelsFromJson keeps only the object entries of the array, so null and 3 are dropped,
    // leaving 2.
    EXPECT_EQ(platform::modelsFromJson<Reply>(Json::parse(R"([{"id":1},null,3,{"id":2}])")).size(), 2u);
}

struct Twin {
    std::string name;
    std::string alias;  // read from the same key as name
    std::string title;
    std::string summary;  // set after title, from it
    void setSummary(const std::string& text) { summary = title + ":" + text; }
    static const platform::ModelSchema<Twin>& schema()
    {
        // The key table points alias at the JSON key "name", and summary is listed after title so
        // its setter can read title.
        static const auto s = platform::ModelSchema<Twin>()
                                  .property("name", &Twin::name)
                                  .property("alias", &Twin::alias)
                                  .property("title", &Twin::title)
                                  .property("summary", &Twin::summary, &Twin::setSummary)
                                  .keyTable({{"alias", "name"}});
        return s;
    }
};

// A reply given up moves its texts into the models and maps exactly as a kept one:
// properties are set in their listed order whatever the key order, and a key
// read by two properties reaches both.
TEST(ModelMapperTest, OwnedReplyMovesTextsAndMapsTheSame)
{
    // Two hundred characters are too long for any short-string buffer, so these texts live on the
    // heap while they are carried into the models.
    const std::string longText(200, 'x');
    const Json source = Json::parse(R"({"success":1,"message":")" + longText + R"(","data":[
        {"content":")" + longText + R"(","id":5,"userName":"小王","labels":["a",")" + longText + R"("]}],
        "first":{"userName":")" + longText + R"("}})");
    auto kept = platform::modelFromJson<Envelope>(source);
    // The copy is what gets moved from, so source stays intact for the kept mapping and for the
    // list mapped at the end.
    Json owned = source;
    auto moved = platform::modelFromJson<Envelope>(std::move(owned));
    ASSERT_TRUE(kept && moved);
    // Comparing the mapped-back JSON checks every property at once, whichever overload filled it.
    EXPECT_EQ(platform::jsonFromModel(*moved), platform::jsonFromModel(*kept));
    EXPECT_EQ(moved->message, longText);
    EXPECT_DOUBLE_EQ(moved->data.at(0)->contentHeight, 400);
    EXPECT_EQ(moved->data.at(0)->labels.at(1), longText);
    EXPECT_EQ(moved->first->userName, longText);
    // Json(...) copies the list into a temporary, so modelsFromJson takes its by-value path.
    EXPECT_EQ(platform::modelsFromJson<Reply>(Json(source["data"])).at(0)->userName, "小王");

    // Summary comes first in the text, yet the setter sees title already set and yields "t:s".
    const char* twin = R"({"summary":"s","name":")" "名字很长很长很长很长很长很长很长很长" R"(","title":"t"})";
    for (auto model : {platform::modelFromJson<Twin>(Json::parse(twin)),
                       platform::modelFromJson<Twin>(static_cast<const Json&>(Json::parse(twin)))}) {
        ASSERT_TRUE(model);
        EXPECT_EQ(model->name, "名字很长很长很长很长很长很长很长很长");
        EXPECT_EQ(model->alias, model->name);
        EXPECT_EQ(model->summary, "t:s");
    }
}

// Raw JSON values: a list of any values, and one value with a default of its own.
struct Loose {
    std::vector<Json> tags;
    // Starts as an empty object, which stays when the JSON value is null.
    Json extra = Json::object();
    static const platform::ModelSchema<Loose>& schema()
    {
        static const auto s =
            platform::ModelSchema<Loose>().property("tags", &Loose::tags).property("extra", &Loose::extra);
        return s;
    }
};

// A JSON null is an absent value for raw JSON properties too, and a reply
// given up maps as a kept one: nulls in a list are left out, a null value
// keeps the default.
TEST(ModelMapperTest, NullRawValuesAreAbsentInKeptAndOwnedReplies)
{
    // Each pair is the reply and what jsonFromModel must give back: nulls vanish from tags, a null
    // extra keeps {}, while a null inside a non-null extra is kept as part of that value.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"tags": ["a", null, 1, {}], "extra": null})", R"({"tags": ["a", 1, {}], "extra": {}})"},
        {R"({"tags": [null, null], "extra": [null]})", R"({"tags": [], "extra": [null]})"},
        {R"({"tags": null, "extra": 3})", R"({"tags": [], "extra": 3})"},
    };
    for (const auto& [reply, expected] : cases) {
        SCOPED_TRACE(reply);
        const Json source = Json::parse(reply);
        auto kept = platform::modelFromJson<Loose>(source);
        auto moved = platform::modelFromJson<Loose>(Json(source));
        ASSERT_TRUE(kept && moved);
        EXPECT_EQ(platform::jsonFromModel(*kept), Json::parse(expected));
        EXPECT_EQ(platform::jsonFromModel(*moved), Json::parse(expected));
    }
}

TEST(ModelMapperTest, NumbersThatDoNotFitKeepTheDefault)
{
    // "fansCount" is 64-bit, "age" 32-bit (default -1).
    struct Case {
        const char* json;
        int64_t fansCount;
        int age;
    };
    // 9223372036854775808 and 2147483648 are each one past the largest value of their type, and
    // the double 9.2233720368547758e18 rounds to that same 2^63. Out-of-range values, NaN and
    // infinities keep 0 and -1. The minimums still fit. Fractions are cut toward zero, so
    // "2147483647.9" gives INT32_MAX, -2147483648.5 gives INT32_MIN and "12.7" gives 12.
    const Case cases[] = {
        {R"({"fansCount":1234567890123456789012345678901234567890123456789012345678901234567890,"age":1e70})", 0, -1},
        {R"({"fansCount":"1234567890123456789012345678901234567890123456789012345678901234567890","age":"-1e70"})", 0, -1},
        {R"({"fansCount":9223372036854775808,"age":2147483648})", 0, -1},
        {R"({"fansCount":9.2233720368547758e18,"age":-2147483649})", 0, -1},
        {R"({"fansCount":18446744073709551615,"age":"2147483648"})", 0, -1},
        {R"({"fansCount":"NaN","age":"inf"})", 0, -1},
        {R"({"fansCount":"1e999","age":"-infinity"})", 0, -1},
        {R"({"fansCount":9223372036854775807,"age":2147483647})", INT64_MAX, INT32_MAX},
        {R"({"fansCount":-9223372036854775808,"age":-2147483648})", INT64_MIN, INT32_MIN},
        {R"({"fansCount":-9.2233720368547758e18,"age":"2147483647.9"})", INT64_MIN, INT32_MAX},
        {R"({"fansCount":"12.7","age":-2147483648.5})", 12, INT32_MIN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        auto reply = platform::modelFromJson<Reply>(Json::parse(c.json));
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->fansCount, c.fansCount);
        EXPECT_EQ(reply->age, c.age);
    }
}

}  // namespace
