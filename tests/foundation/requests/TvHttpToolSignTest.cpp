#include <gtest/gtest.h>

#include "foundation/requests/MyMD5.h"
#include "foundation/requests/TvHttpTool.h"
#include "platform/core/Json.h"

namespace {

using platform::Json;

const std::string kSalt = "Lp7Rw2Nx(TK4#Hzd_mVb%9Q";

TEST(TvHttpToolSignTest, TimestampIsNowPlusOneTruncated)
{
    struct Case {
        double now;
        long long ts;
    };
    const Case cases[] = {
        {1700000000.0, 1700000001},
        {1700000000.7, 1700000001},
        {1700000000.999, 1700000001},
        {1700000001.0, 1700000002},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.now);
        Json dictionarySigned = TvHttpTool::makeNewParameter(Json::object(), c.now);
        Json listSigned = TvHttpTool::makeSignDic(Json::array(), c.now);
        EXPECT_EQ(dictionarySigned["ts"].get<long long>(), c.ts);
        EXPECT_EQ(listSigned["ts"].get<long long>(), c.ts);
        // No parameters: the sign covers the timestamp and the salt alone.
        EXPECT_EQ(dictionarySigned["sign"], MyMD5::md5(std::to_string(c.ts) + kSalt));
        EXPECT_EQ(listSigned, dictionarySigned);
    }
}

TEST(TvHttpToolSignTest, DictionaryFormSignsValuesInKeyOrder)
{
    const double now = 1700000000.3;
    const std::string ts = "1700000001";
    struct Case {
        Json parameters;
        std::string signedText;
    };
    const Case cases[] = {
        {Json{{"page", 1}}, "1"},
        {Json{{"page", 2}, {"pageSize", 20}, {"type", "3"}}, "2203"},
        // Key order as given, not sorted; texts unchanged, numbers in decimal.
        {Json{{"z", "b"}, {"a", "a"}, {"score", 1.5}}, "ba1.5"},
        {Json{{"name", "张三"}, {"empty", ""}}, "张三"},
        {Json(), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parameters.dump());
        Json signedSet = TvHttpTool::makeNewParameter(c.parameters, now);
        EXPECT_EQ(signedSet["sign"], MyMD5::md5(c.signedText + ts + kSalt));
        // Every parameter is sent as given, then "ts" and "sign".
        Json expected = c.parameters.is_object() ? c.parameters : Json::object();
        expected["ts"] = 1700000001;
        expected["sign"] = signedSet["sign"];
        EXPECT_EQ(signedSet.dump(), expected.dump());
    }
}

TEST(TvHttpToolSignTest, ListFormSignsFirstKeyOfEachElementInListOrder)
{
    const double now = 1700000000.0;
    const std::string ts = "1700000001";
    // Two elements with the same name both enter the sign; the later value is sent.
    Json parameters = Json::array({Json{{"id", ""}}, Json{{"hxKey", "abc"}, {"ignored", "x"}}, Json{{"pomar", 77}},
                                   Json{{"hxKey", "def"}}});
    Json signedSet = TvHttpTool::makeSignDic(parameters, now);
    EXPECT_EQ(signedSet["sign"], MyMD5::md5("abc77def" + ts + kSalt));
    EXPECT_EQ(signedSet.dump(),
              Json({{"id", ""}, {"hxKey", "def"}, {"pomar", 77}, {"ts", 1700000001}, {"sign", signedSet["sign"]}})
                  .dump());
    EXPECT_FALSE(signedSet.contains("ignored"));
}

// Requests send the signed fields without the dictionary: the same names, texts and order.
TEST(TvHttpToolSignTest, SignedFieldsMatchTheSignedDictionary)
{
    const double now = 1700000000.0;
    auto textsOf = [](const Json& signedSet) {
        platform::HttpFields fields;
        for (auto it = signedSet.begin(); it != signedSet.end(); ++it) {
            fields.emplace_back(it.key(), TvHttpTool::parameterText(it.value()));
        }
        return fields;
    };
    const Json dictionaries[] = {
        Json::object(),
        Json{{"z", "b"}, {"a", 1}, {"score", 1.5}, {"flag", true}},
        // Names of the signature itself keep their place and take the signature's values.
        Json{{"sign", "mine"}, {"page", 2}, {"ts", 5}},
    };
    for (const auto& parameters : dictionaries) {
        SCOPED_TRACE(parameters.dump());
        EXPECT_EQ(TvHttpTool::signedParameterFields(parameters, now),
                  textsOf(TvHttpTool::makeNewParameter(parameters, now)));
    }
    const Json lists[] = {
        Json::array(),
        Json::array({Json{{"id", ""}}, Json{{"hxKey", "abc"}}, Json{{"pomar", 77}}, Json{{"hxKey", "def"}}}),
        Json::array({Json{{"ts", 1}}, Json::object(), Json{{"b", "x"}}}),
    };
    for (const auto& parameters : lists) {
        SCOPED_TRACE(parameters.dump());
        EXPECT_EQ(TvHttpTool::signedListFields(parameters, now), textsOf(TvHttpTool::makeSignDic(parameters, now)));
    }
}

TEST(TvHttpToolSignTest, RequestUrlAppendsThePathUnchanged)
{
    EXPECT_EQ(TvHttpTool::requestURL("forum/typeList"), "http://api.lunavy.app:80/a2a/forum/typeList");
    EXPECT_EQ(TvHttpTool::requestURL("a b?c=1"), "http://api.lunavy.app:80/a2a/a b?c=1");
}

}  // namespace
