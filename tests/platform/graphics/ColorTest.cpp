/*
 * Checks how hex text is parsed into a Color and how a Color is built, altered and written back as
 * hex. Malformed lengths give Color::clear(), while a bad digit only changes the value of its
 * channel.
 */
#include <gtest/gtest.h>

#include "platform/graphics/Color.h"

using namespace platform;

TEST(Color, FromHexText)
{
    struct Case {
        const char* text;
        Color expected;
    };
    // 0x88 is 136, so the green channel of orange is 136/255, about 0.533, which is what the check
    // after the loop expects.
    const Color orange{1, 136.0f / 255.0f, 0, 1};
    const Case cases[] = {
        {"  #ff8800 \n", orange},
        {"0xff8800", orange},
        {"0XFF8800", orange},
        {"ff8800", orange},
        {"0x#ff8800", orange},  // "0x" is taken off first, then "#"
        {"#FFF", Color::clear()},
        {"12345", Color::clear()},
        {"#1234567", Color::clear()},
        {"", Color::clear()},
        {"#GG0000", Color{0, 0, 0, 1}},
        {"#f8d71c", Color{248.0f / 255.0f, 215.0f / 255.0f, 28.0f / 255.0f, 1}},
        {"#0G8800", Color{0, 136.0f / 255.0f, 0, 1}},  // reading stops at the first non-digit
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Color::fromHex(c.text), c.expected) << "\"" << c.text << "\"";
    }
    EXPECT_NEAR(Color::fromHex("#ff8800").g, 0.533, 0.001);
}

TEST(Color, ComponentsAndText)
{
    EXPECT_EQ(Color::rgb(255, 0, 51, 0.5), (Color{1, 0, 0.2, 0.5}));
    EXPECT_EQ(Color::red().withAlpha(0.25), (Color{1, 0, 0, 0.25}));
    EXPECT_TRUE(Color::clear().isClear());
    EXPECT_FALSE(Color::black().isClear());
    EXPECT_EQ(Color::rgb(248, 215, 28).hexString(), "#f8d71c");
    // An alpha of 0.5 is 127.5 of 255 and comes out as 0x80, so the alpha byte is written only
    // when the colour is not opaque.
    EXPECT_EQ(Color::rgb(0, 0, 0, 0.5).hexString(), "#00000080");
}
