/*
 * Checks that decoding a message from JSON reads integers outside a field's range as absent, cuts
 * in-range fractions to whole numbers, and leaves the decoded message stable under an encode and
 * decode round trip. Each case puts the same numbers both on the message and on a voice body, so
 * one object tests timestamp and chatType on the message and duration and fileLength on the body.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/core/Json.h"
#include "platform/im/ImWire.h"

namespace {

using platform::Json;
namespace wire = platform::imwire;

// Numbers a message or body can carry that are no value of its field (a
// damaged store row, a hostile peer): the field reads as absent, the rest of
// the message as it was, and the message encodes and decodes to itself.
TEST(ImWireTest, NumbersBeyondAFieldsRangeReadAsAbsent)
{
    struct Case {
        const char* json;
        int64_t timestamp;
        int duration;
        int64_t fileLength;
        int chatType;
    };
    // Zero expected means the field read as absent. 7.9 gives 7, 9223372036854775808 is one past
    // INT64_MAX, and 2147483648 is one past INT32_MAX. INT64_MIN and INT32_MIN read as themselves.
    // 4294967297 (2^32+1) and -4294967294 would wrap to 1 and 2 if cut to 32 bits, and read as
    // absent instead.
    const Case cases[] = {
        {R"({"timestamp": 1700000000123, "duration": 7, "fileLength": 120, "chatType": 1})", 1700000000123, 7, 120, 1},
        {R"({"timestamp": 1.7e12, "duration": 7.9, "fileLength": 120.5})", 1700000000000, 7, 120, 0},
        {R"({"timestamp": 1e300, "duration": 1e300, "fileLength": -1e300})", 0, 0, 0, 0},
        {R"({"timestamp": 9223372036854775808.0, "duration": 2147483648.0})", 0, 0, 0, 0},
        {R"({"timestamp": -9223372036854775808, "duration": -2147483648})", INT64_MIN, INT32_MIN, 0, 0},
        {R"({"timestamp": 18446744073709551615, "duration": 4294967297, "fileLength": 9223372036854775808})", 0, 0, 0,
         0},
        {R"({"chatType": 4294967297})", 0, 0, 0, 0},
        {R"({"chatType": 18446744073709551615})", 0, 0, 0, 0},
        {R"({"chatType": -4294967294})", 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        Json message = Json::parse(c.json);
        // The voice body is a copy of the same object with type 5, decoded as a voice body as
        // checked below, so it carries the same duration and fileLength.
        Json voice = message;
        voice["type"] = 5;
        message["id"] = "m1";
        message["bodies"] = Json::array({voice});

        const auto decoded = wire::messageFromJson(message);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->timestamp, c.timestamp);
        EXPECT_EQ(static_cast<int>(decoded->messageType), c.chatType);
        ASSERT_EQ(decoded->bodies.size(), 1u);
        ASSERT_EQ(decoded->bodies[0]->type(), platform::ImMessageBodyTypeVoice);
        const auto& body = static_cast<const platform::ImVoiceBody&>(*decoded->bodies[0]);
        EXPECT_EQ(body.duration, c.duration);
        EXPECT_EQ(body.fileLength, c.fileLength);

        const Json once = wire::messageToJson(*decoded);
        const auto again = wire::messageFromJson(once);
        ASSERT_TRUE(again);
        // Comparing the second encoding with the first shows that decoding the encoder's own
        // output changes nothing.
        EXPECT_EQ(wire::messageToJson(*again), once);
    }
}

}  // namespace
