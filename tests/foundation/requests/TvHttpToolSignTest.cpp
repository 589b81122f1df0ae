/*
 * Tests TvHttpTool's signing and URL helpers directly, with no server: they take the clock as an
 * argument, so every timestamp is fixed. The timestamp is now plus one, truncated. The sign is the
 * MD5 of the parameter value texts in order, then the timestamp, then kSalt. The dictionary form
 * takes every key in its given order; the list form takes the first key of each element. The
 * field-list helpers must yield the same names, texts and order as the signed dictionaries, with
 * one text per kind of value.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "foundation/requests/MyMD5.h"
#include "foundation/requests/TvHttpTool.h"
#include "platform/core/Json.h"

namespace {

using platform::Json;

// This must equal the salt TvHttpTool appends, or every sign comparison in the file fails.
const std::string kSalt = "Lp7Rw2Nx(TK4#Hzd_mVb%9Q";

TEST(TvHttpToolSignTest, TimestampIsNowPlusOneTruncated)
{
    struct Case {
        double now;
        long long ts;
    };
    // Adding one and truncating: 1700000000.999 gives 1700000001.999, so 1700000001; exactly
    // 1700000001.0 gives 1700000002.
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
    // Signed text is the value texts joined: 2, 20 and "3" give "2203"; an empty text adds
    // nothing; a null Json has no values and gives "".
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
        // Comparing dumps checks key order as well as contents: parameters first as given, then
        // ts, then sign.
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
    // The repeated hxKey keeps its first position but carries the later value "def".
    EXPECT_EQ(signedSet.dump(),
              Json({{"id", ""}, {"hxKey", "def"}, {"pomar", 77}, {"ts", 1700000001}, {"sign", signedSet["sign"]}})
                  .dump());
    EXPECT_FALSE(signedSet.contains("ignored"));
}

// Requests send the signed fields without the dictionary: the same names, texts and order.
TEST(TvHttpToolSignTest, SignedFieldsMatchTheSignedDictionary)
{
    const double now = 1700000000.0;
    // Rebuilds name/text pairs from a signed dictionary through parameterText, in the dictionary's
    // order.
    auto textsOf = [](const Json& signedSet) {
        platform::HttpFields fields;
        for (auto it = signedSet.begin(); it != signedSet.end(); ++it) {
            fields.emplace_back(it.key(), TvHttpTool::parameterText(it.value()));
        }
        return fields;
    };
    // The third dictionary holds "sign" and "ts" of its own; they keep their place and take the
    // computed values in both helpers.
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

// Each kind of value has one text, the same in the sign and on the wire.
TEST(TvHttpToolSignTest, ParameterTextOfEachKindOfValue)
{
    struct Case {
        Json value;
        std::string text;
    };
    // Integers across the whole 64-bit range, doubles without a trailing ".0", booleans as 1 and
    // 0, null as an empty text and arrays as compact JSON.
    const Case cases[] = {
        {Json(0), "0"},
        {Json(-7), "-7"},
        {Json(std::numeric_limits<int64_t>::min()), "-9223372036854775808"},
        {Json(std::numeric_limits<int64_t>::max()), "9223372036854775807"},
        {Json(std::numeric_limits<uint64_t>::max()), "18446744073709551615"},
        {Json(2.0), "2"},
        {Json(-0.5), "-0.5"},
        {Json(true), "1"},
        {Json(false), "0"},
        {Json(nullptr), ""},
        {Json("a long text that does not fit in a short string"), "a long text that does not fit in a short string"},
        {Json::array({1, "x"}), "[1,\"x\"]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.dump());
        EXPECT_EQ(TvHttpTool::parameterText(c.value), c.text);
        // With one parameter, the first field is that parameter with the same text parameterText
        // gives.
        EXPECT_EQ(TvHttpTool::signedParameterFields(Json{{"v", c.value}}, 1700000000.0).front(),
                  (std::pair<std::string, std::string>("v", c.text)));
    }
}

// A repeated name sends its last value whatever the kinds of the two values.
TEST(TvHttpToolSignTest, ListFormRepeatedNameTakesTheLastValueOfAnyKind)
{
    const double now = 1700000000.0;
    const std::string longText = "a long text that does not fit in a short string";
    struct Case {
        Json first;
        Json last;
        std::string sent;
    };
    const Case cases[] = {
        {Json(longText), Json(-12), "-12"},
        {Json(5), Json(longText), longText},
        {Json(longText), Json(nullptr), ""},
        {Json(true), Json(1.5), "1.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first.dump() + " then " + c.last.dump());
        // With "other" between the two "k" entries, the fields are k (last value), other, ts and
        // sign, while the sign covers both k values in list order.
        Json parameters = Json::array({Json{{"k", c.first}}, Json{{"other", 1}}, Json{{"k", c.last}}});
        platform::HttpFields fields = TvHttpTool::signedListFields(parameters, now);
        ASSERT_EQ(fields.size(), 4u);
        EXPECT_EQ(fields[0], (std::pair<std::string, std::string>("k", c.sent)));
        EXPECT_EQ(fields[1], (std::pair<std::string, std::string>("other", "1")));
        EXPECT_EQ(fields[3].second, MyMD5::md5(TvHttpTool::parameterText(c.first) + "1" + c.sent + "1700000001" + kSalt));
    }
}

TEST(TvHttpToolSignTest, RequestUrlAppendsThePathUnchanged)
{
    // The path is appended after the "/a2a/" prefix exactly as given, spaces and '?' included,
    // with no escaping.
    EXPECT_EQ(TvHttpTool::requestURL("forum/typeList"), "http://api.lunavy.app:80/a2a/forum/typeList");
    EXPECT_EQ(TvHttpTool::requestURL("a b?c=1"), "http://api.lunavy.app:80/a2a/a b?c=1");
}

}  // namespace
