#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Json.h"

namespace {

using platform::Json;

enum class Nest { Arrays, Objects, Mixed };

// `depth` arrays and/or objects one inside the other, a number at the bottom.
std::string nestedText(size_t depth, Nest kind)
{
    std::string open;
    std::string close;
    for (size_t level = 0; level < depth; ++level) {
        const bool array = kind == Nest::Arrays || (kind == Nest::Mixed && level % 2 == 0);
        open += array ? "[" : "{\"k\":";
        close += array ? "]" : "}";
    }
    return open + "1" + std::string(close.rbegin(), close.rend());
}

TEST(JsonParseTest, NestingUpToTheLimitIsReadAndOneLevelMoreIsRefused)
{
    struct Case {
        size_t depth;
        Nest kind;
        bool accepted;
    };
    const size_t limit = platform::kMaxJsonDepth;
    const Case cases[] = {
        {1, Nest::Arrays, true},
        {limit, Nest::Arrays, true},
        {limit + 1, Nest::Arrays, false},
        {limit, Nest::Objects, true},
        {limit + 1, Nest::Objects, false},
        {limit, Nest::Mixed, true},
        {limit + 1, Nest::Mixed, false},
        {100000, Nest::Arrays, false},
        {100000, Nest::Objects, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.depth << " levels, kind " << static_cast<int>(c.kind));
        const std::string text = nestedText(c.depth, c.kind);
        const Json value = platform::parseJson(text);
        EXPECT_EQ(!value.is_discarded(), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(value, Json::parse(text));
        }
    }
}

// Depth is how far values sit inside each other, not how many containers a
// text holds: siblings and containers that have closed do not add up.
TEST(JsonParseTest, DepthCountsOnlyOpenContainers)
{
    struct Case {
        std::string text;
        size_t limit;
        bool accepted;
    };
    std::string manySiblings = "[";
    for (int i = 0; i < 1000; ++i) {
        manySiblings += "[{\"a\":[]}],";
    }
    manySiblings += "[]]";
    const Case cases[] = {
        {"1", 0, true},
        {"[]", 0, false},
        {"[]", 1, true},
        {"[[1],[2],{\"a\":3},[4]]", 2, true},
        {"[[1],[2],{\"a\":[3]},[4]]", 2, false},
        {"{\"a\":{},\"b\":{},\"c\":{\"d\":[]}}", 2, false},
        {"{\"a\":{},\"b\":{},\"c\":{\"d\":[]}}", 3, true},
        {manySiblings, 4, true},
        {manySiblings, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40) + " limit " + std::to_string(c.limit));
        EXPECT_EQ(!platform::parseJson(c.text, c.limit).is_discarded(), c.accepted);
    }
}

TEST(JsonParseTest, ReadsWhatTheLibraryReadsAndRefusesWhatItRefuses)
{
    const std::vector<std::string> texts = {
        R"({"success":1,"data":[{"id":7,"userName":"小月","labels":["读书"],"realName":null}],"message":""})",
        R"(  [1, -2, 3.5, 1e400, 18446744073709551615, true, false, null, "\u4e2d"]  )",
        "\"text\"",
        "0",
        "",
        "   ",
        "{half",
        "[1,]",
        "{} trailing",
        "{\"a\":1}{\"b\":2}",
        "// comment\n{}",
        std::string("{\"a\":\"\xFF\xFE\"}"),
        std::string("[1,\0 2]", 7),
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        const Json expected = Json::parse(text, nullptr, false);
        const Json value = platform::parseJson(text);
        ASSERT_EQ(value.is_discarded(), expected.is_discarded());
        if (!expected.is_discarded()) {
            EXPECT_EQ(value.dump(), expected.dump()) << "same values, same key order";
        }
    }
}

TEST(JsonParseTest, ArchivedBytesHaveTheSameLimit)
{
    auto cbor = [](const Json& value) {
        const std::vector<uint8_t> bytes = Json::to_cbor(value);
        return std::string(bytes.begin(), bytes.end());
    };
    const Json record = {{"$class", "Note"}, {"$fields", {{"title", "第一"}, {"count", 2.5}}}};
    EXPECT_EQ(platform::parseCbor(cbor(record)), record);

    const std::string atLimit = cbor(Json::parse(nestedText(platform::kMaxJsonDepth, Nest::Mixed)));
    EXPECT_FALSE(platform::parseCbor(atLimit).is_discarded());
    // One-element arrays inside each other, one byte a level.
    for (size_t depth : {platform::kMaxJsonDepth + 1, size_t(100000)}) {
        SCOPED_TRACE(depth);
        const std::string deep = std::string(depth, '\x81') + '\x01';
        EXPECT_TRUE(platform::parseCbor(deep).is_discarded());
    }
    const std::string whole = cbor(record);
    EXPECT_TRUE(platform::parseCbor(whole.substr(0, whole.size() - 3)).is_discarded()) << "cut short";
}

// Headers announcing more items or bytes than the bytes left can hold, the
// largest beyond what the library will hold at all: each is malformed, at the
// top and inside a value, and none makes the parse throw.
TEST(JsonParseTest, ArchivedSizesBeyondTheBytesLeftAreRefused)
{
    auto bytes = [](std::initializer_list<int> values) {
        std::string text;
        for (int value : values) {
            text += static_cast<char>(value);
        }
        return text;
    };
    // Major types: 0x80 array, 0xA0 map, 0x60 text, 0x40 byte string; +0x1B an
    // eight-byte size follows.
    struct Case {
        std::string name;
        std::string header;
    };
    std::vector<Case> cases;
    for (const auto& [kind, major] : std::vector<std::pair<std::string, int>>{
             {"array", 0x80}, {"map", 0xA0}, {"text", 0x60}, {"byte string", 0x40}}) {
        cases.push_back({kind + " of 2^63-1", bytes({major + 0x1B, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})});
        cases.push_back({kind + " of 2^32", bytes({major + 0x1B, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00})});
        // Three items (for a map, three entries) with two bytes after the header.
        cases.push_back({kind + " of one more than the bytes left", bytes({major + 0x03, 0x01, 0x01})});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> texts = {c.header, bytes({0xA1, 0x64, '$', 't', 'o', 'p'}) + c.header,
                                                bytes({0x82, 0x01}) + c.header};
        for (const std::string& text : texts) {
            Json value;
            EXPECT_NO_THROW(value = platform::parseCbor(text));
            EXPECT_TRUE(value.is_discarded()) << value.dump();
        }
    }
    // Sizes the bytes left do hold are read.
    EXPECT_EQ(platform::parseCbor(bytes({0x83, 0x01, 0x02, 0x03})), Json::parse("[1,2,3]"));
    EXPECT_EQ(platform::parseCbor(bytes({0xA1, 0x61, 'a', 0x01})), Json::parse(R"({"a":1})"));
    EXPECT_EQ(platform::parseCbor(bytes({0x9F, 0x01, 0xFF})), Json::parse("[1]")) << "a list without a size";
}

}  // namespace
