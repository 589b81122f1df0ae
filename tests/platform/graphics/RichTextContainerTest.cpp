/*
 * Tests RichTextContainer by building a forum reply line from overlapping text, image and link
 * runs. The tests check how those runs flatten into an attributed string, how its height depends
 * on the width, what a tap at a point hits, which character boundary lies nearest a point, and how
 * empty, zero-width or out-of-range input behaves. replyLine builds a fresh container on each
 * call, so the tests share no layout state; only the static picture cache is shared.
 */
#include <gtest/gtest.h>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/RichTextContainer.h"

using namespace platform;

namespace {

const Color kLinkColor = Color::rgb(87, 107, 149);

// A reply line as the forum composes it: "name[tag]回复target:content".
std::shared_ptr<RichTextContainer> replyLine(double width)
{
    std::string text = "小明[pomar_community_detailOwner,30,15]回复小红:今天天气真好，我们一起去公园散步吧";
    auto c = std::make_shared<RichTextContainer>(text, width);
    // The tag "[pomar_community_detailOwner,30,15]" is 35 UTF-16 units starting after the two-unit
    // name, so the picture replaces exactly that span.
    c->addImageRun({2, 35}, "pomar_community_detailOwner", {30, 15});
    // The text is 59 units long, so this base run's length of 99 is cut to the text, as
    // BadInputGivesDefinedResults shows for links.
    c->addTextRun({0, 99}, Font::systemFont(13));
    c->addTextRun({0, 2}, Font::boldSystemFont(13));
    // The target starts at 39: 2 for the name, 35 for the tag and 2 for "回复".
    c->addTextRun({39, 2}, Font::boldSystemFont(13));
    c->addLinkRun({0, 2}, std::string("1001"), kLinkColor);
    c->addLinkRun({39, 2}, std::string("1002"), kLinkColor);
    return c;
}

TEST(RichTextContainerTest, FlattensRunsWithDefaults)
{
    auto c = replyLine(230);
    const AttributedString& a = c->attributedString();
    // name (link), picture, "回复", target (link), the rest.
    ASSERT_EQ(a.runs.size(), 5u);
    EXPECT_EQ(a.runs[0].text, "小明");
    EXPECT_TRUE(a.runs[0].font.bold);
    EXPECT_EQ(a.runs[0].color, kLinkColor);
    EXPECT_FALSE(a.runs[0].underline);
    ASSERT_TRUE(a.runs[1].image);
    EXPECT_EQ(a.runs[1].imageSize, (Size{30, 15}));
    EXPECT_EQ(a.runs[2].text, "回复");
    EXPECT_EQ(a.runs[2].color, Color::rgb(51, 51, 51));
    EXPECT_FALSE(a.runs[2].font.bold);
    // replyLine sets neither kern nor line spacing, so these values are the container's defaults.
    EXPECT_EQ(a.runs[2].kern, 1);
    EXPECT_EQ(a.runs[2].lineSpacing, 2);
    EXPECT_EQ(a.runs[3].text, "小红");
    EXPECT_EQ(a.text().find("pomar_community"), std::string::npos) << "the tag text is drawn as its picture";
}

TEST(RichTextContainerTest, HeightsAtTwoWidthsAreDeterministic)
{
    double narrow = replyLine(120)->textHeight();
    double wide = replyLine(600)->textHeight();
    EXPECT_GT(narrow, wide);
    EXPECT_GT(wide, 0);
    EXPECT_EQ(narrow, replyLine(120)->textHeight());
    // Heights are rounded up to whole points.
    EXPECT_EQ(narrow, std::ceil(narrow));
    // Wrapping at any character: more lines at the narrow width, by whole lines.
    EXPECT_GE(narrow, 3 * wide - 1);
}

TEST(RichTextContainerTest, TapFindsLinkAndImageRunsButNotPlainText)
{
    auto c = replyLine(600);
    const RichTextRun* name = c->runAtPoint({5, 8});
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->kind, RichTextRun::Kind::Link);
    ASSERT_TRUE(name->dataText());
    EXPECT_EQ(*name->dataText(), "1001");

    // This point lies past the two name characters, inside the 30-point-wide picture.
    const RichTextRun* picture = c->runAtPoint({2 * 14 + 15, 8});
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->kind, RichTextRun::Kind::Image);
    EXPECT_EQ(picture->imageName, "pomar_community_detailOwner");

    double x = c->textSize().width - 5;  // the end of the content
    EXPECT_EQ(c->runAtPoint({x, 8}), nullptr);
    EXPECT_EQ(c->runAtPoint({5, c->textHeight() + 20}), nullptr);
    EXPECT_EQ(c->runAtPoint({-3, 8}), nullptr);
}

TEST(RichTextContainerTest, CharacterIndexNearestAPoint)
{
    RichTextContainer c("ab中文d", 500);
    // Zero spacing leaves each character's advance as its glyph width alone.
    c.characterSpacing = 0;
    ASSERT_GT(c.textHeight(), 0);
    auto start = c.characterIndexAtPoint({0.5, 5});
    ASSERT_TRUE(start);
    EXPECT_EQ(*start, 0u);
    auto end = c.characterIndexAtPoint({c.textSize().width - 1.5, 5});
    ASSERT_TRUE(end);
    // Indices are boundaries between characters, so near the right edge of "d" the result is 5,
    // after the last of five units.
    EXPECT_EQ(*end, 5u);
    // Indices grow from left to right and stay inside the text.
    size_t last = 0;
    for (double x = 0.5; x < c.textSize().width; x += 3) {
        auto i = c.characterIndexAtPoint({x, 5});
        ASSERT_TRUE(i);
        EXPECT_GE(*i, last);
        EXPECT_LE(*i, 5u);
        last = *i;
    }
    // Points above, below or right of the text give no index.
    EXPECT_FALSE(c.characterIndexAtPoint({5, -2}));
    EXPECT_FALSE(c.characterIndexAtPoint({5, 500}));
    EXPECT_FALSE(c.characterIndexAtPoint({c.textSize().width + 30, 5}));
}

TEST(RichTextContainerTest, BadInputGivesDefinedResults)
{
    RichTextContainer empty("", 200);
    EXPECT_EQ(empty.textHeight(), 0);
    EXPECT_FALSE(empty.addTextRun({0, 1}, Font::systemFont(13)));
    EXPECT_EQ(empty.runAtPoint({1, 1}), nullptr);

    // A zero width lays out no lines, so there is no height and no index.
    RichTextContainer zero("有字", 0);
    EXPECT_EQ(zero.textHeight(), 0);
    EXPECT_FALSE(zero.characterIndexAtPoint({1, 1}));

    RichTextContainer c("四个汉字", 200);
    EXPECT_FALSE(c.addLinkRun({9, 2}, std::string("x"), kLinkColor)) << "starts past the end";
    EXPECT_TRUE(c.addLinkRun({2, 50}, std::string("y"), kLinkColor)) << "cut to the text";
    // "四个汉字" has four units, so {2, 50} is cut to {2, 2}.
    EXPECT_EQ(c.runs().back().range, (Utf16Span{2, 2}));
    // An unknown picture name is still accepted; it is drawn as a placeholder image.
    EXPECT_TRUE(c.addImageRun({0, 1}, "no_such_picture_anywhere", {20, 20}));
    ASSERT_TRUE(c.attributedString().runs.front().image);
    EXPECT_TRUE(c.attributedString().runs.front().image->isPlaceholder());
    EXPECT_GT(c.textHeight(), 0);
    Canvas canvas({200, 40});
    c.draw(canvas, Rect(0, 0, 200, 40));  // draws the placeholder, no crash
}

TEST(RichTextContainerTest, PicturesAreCachedByName)
{
    // Clearing first means the two lookups share an entry only because the cache kept the first.
    RichTextContainer::clearImageCache();
    auto a = RichTextContainer::imageNamed("pomar_community_detailOwner");
    auto b = RichTextContainer::imageNamed("pomar_community_detailOwner");
    EXPECT_EQ(a.get(), b.get());
}

}  // namespace
