/*
 * Checks how forum topic records are parsed from JSON, how they get their display heights from the
 * main screen's width, and how section numbers map to names. Heights are fixed when a record is
 * filled, so each case sets the width through the fixture before it builds records. TearDown puts
 * back the 375-point width so the next test starts from the same screen. Records come from
 * ForumListDataModel::fromJson or its setters, envelopes from ForumListModel::fromJson, and
 * section lookups from static ForumSections functions.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "circles/records/ForumListModel.h"
#include "circles/records/ForumSections.h"
#include "foundation/text/TvUtilities.h"
#include "platform/core/Json.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Window.h"

namespace {

using platform::Json;

// Records measure for the main screen's width at the moment they are filled.
class ForumRecordsTest : public ::testing::Test {
protected:
    // Restores the 375 by 667 bounds the other cases assume, because useScreenWidth changes screen
    // state for the whole process.
    void TearDown() override { ui::Screen::setBounds(ui::Rect(0, 0, 375, 667)); }
    static void useScreenWidth(double width) { ui::Screen::setBounds(ui::Rect(0, 0, width, 667)); }
    // Parses the text and maps it in one step; callers null-check the result where the reply may
    // not be a record.
    static ForumListDataModelPtr topic(const std::string& json) { return ForumListDataModel::fromJson(Json::parse(json)); }
};

TEST_F(ForumRecordsTest, PictureHeightsFollowTheScreenWidth)
{
    // screen is the width set before mapping, imgs the raw JSON for the imgs key, photoView and
    // detail the expected strip and detail heights, and ratios each picture's height over its
    // width.
    struct Case {
        double screen;
        const char* imgs;
        double photoView;
        double detail;
        std::vector<double> ratios;
    };
    // The strip height is (screen − 58) / 3, for example (375 − 58) / 3 = 317 / 3. Each detail
    // picture is (screen − 30) times its ratio, for example 345 × 0.5 = 172.5, with 12 between
    // each two pictures. Three pictures at 414 therefore give 384 × 2 + 384 + 192 + 24.
    const Case cases[] = {
        // One picture twice as wide as high.
        {375, R"([{"width": 600, "height": 300}])", 317.0 / 3, 172.5, {0.5}},
        {320, R"([{"width": 600, "height": 300}])", 262.0 / 3, 145, {0.5}},
        // A zero side counts as a square.
        {375, R"([{"width": 0, "height": 300}, {"width": 400, "height": 0}])", 317.0 / 3, 345 * 2 + 12, {1, 1}},
        // Several pictures stack with a gap between each two.
        {414, R"([{"width": 100, "height": 200}, {"width": 300, "height": 300}, {"width": 200, "height": 100}])",
         356.0 / 3, 384 * 2 + 384 + 384 * 0.5 + 24, {2, 1, 0.5}},
        // No pictures: no picture row anywhere.
        {375, "[]", 0, 0, {}},
        {375, "null", 0, 0, {}},
        {375, R"("not a list")", 0, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.imgs) + " at " + std::to_string(c.screen));
        useScreenWidth(c.screen);
        // Splices the case's imgs text in as raw JSON, so null and a string reach the mapper as
        // those JSON types.
        auto record = topic(std::string(R"({"id": 7, "imgs": )") + c.imgs + "}");
        ASSERT_TRUE(record);
        EXPECT_NEAR(record->photoViewHeight, c.photoView, 1e-9);
        EXPECT_NEAR(record->detailPhotosViewHeight, c.detail, 1e-9);
        // ASSERT rather than EXPECT, so the ratio loop never indexes past the parsed pictures.
        ASSERT_EQ(record->imgs.size(), c.ratios.size());
        for (size_t i = 0; i < c.ratios.size(); ++i) {
            EXPECT_DOUBLE_EQ(record->imgs[i]->ratio, c.ratios[i]);
        }
    }
}

TEST_F(ForumRecordsTest, AMissingImgsKeyLeavesBothPictureHeightsAtZero)
{
    auto record = topic(R"({"id": 3, "title": "无图"})");
    ASSERT_TRUE(record);
    EXPECT_TRUE(record->imgs.empty());
    EXPECT_EQ(record->photoViewHeight, 0);
    EXPECT_EQ(record->detailPhotosViewHeight, 0);
    // A record without pictures adds nothing for the strip, so the list row is the text height
    // plus the fixed 111.
    EXPECT_EQ(record->listRowHeight(), record->contentHeight() + 111);
}

TEST_F(ForumRecordsTest, ListTextKeepsOneMeasuredLineAndCapsLongerTextsAt32)
{
    const std::string oneLine = "今天天气不错";
    const std::string longText =
        "周末和他去看了海，回来的路上一直在想，要不要把这件事告诉家里人，大家给点建议吧，真的很纠结，谢谢各位了";
    for (double width : {320.0, 414.0}) {
        SCOPED_TRACE(width);
        useScreenWidth(width);
        // The reference height uses the same font and width the record measures with: system font
        // 14 at the screen width less 50.
        const double measured =
            TvCaculateWidthOrHeight::getHeight(oneLine, platform::Font::systemFont(14), float(width - 50));
        ASSERT_GT(measured, 0);
        // Guards the premise: the short text must measure below the one-line limit, or the next
        // check would test the cap instead.
        ASSERT_LT(measured, ForumListDataModel::kOneLineLimit);
        EXPECT_DOUBLE_EQ(topic(Json({{"content", oneLine}}).dump())->contentHeight(), measured);
        // Text at or above the limit reads as two lines, 32 points, whatever its real height.
        EXPECT_DOUBLE_EQ(topic(Json({{"content", longText}}).dump())->contentHeight(), 32);
        // Three lines and more stay at two lines' height.
        EXPECT_DOUBLE_EQ(topic(Json({{"content", longText + longText + longText}}).dump())->contentHeight(), 32);
    }
    // The same text fits one line on a wide screen only.
    const std::string medium = "这个周末一起去爬山吗天气预报说是晴天很适合出";
    // Both records are built from identical text and differ only in the width set before each
    // mapping, which shows the height is fixed at mapping time.
    useScreenWidth(414);
    auto wide = topic(Json({{"content", medium}}).dump());
    useScreenWidth(320);
    auto narrow = topic(Json({{"content", medium}}).dump());
    EXPECT_LT(wide->contentHeight(), ForumListDataModel::kOneLineLimit);
    EXPECT_DOUBLE_EQ(narrow->contentHeight(), 32);
    // Emoji codes are measured as the text they are.
    EXPECT_GT(topic(R"({"content": "[:D]"})")->contentHeight(), 0);
}

TEST_F(ForumRecordsTest, SettersGiveTheSameHeightsAsTheMapping)
{
    auto mapped = topic(R"({"content": "你好", "imgs": [{"width": 10, "height": 20}]})");
    // copied is filled through setters only, and its heights must match the mapped record's.
    // setImgs must also fill each picture's ratio, here 20 / 10 = 2.
    ForumListDataModel copied;
    copied.setContent(mapped->content);
    auto picture = std::make_shared<FloorImgsModel>();
    picture->width = 10;
    picture->height = 20;
    copied.setImgs({picture});
    EXPECT_DOUBLE_EQ(copied.contentHeight(), mapped->contentHeight());
    EXPECT_DOUBLE_EQ(copied.photoViewHeight, mapped->photoViewHeight);
    EXPECT_DOUBLE_EQ(copied.detailPhotosViewHeight, mapped->detailPhotosViewHeight);
    EXPECT_DOUBLE_EQ(picture->ratio, 2);
}

TEST_F(ForumRecordsTest, EnvelopeMapsEveryFieldAndToleratesNullsAndWrongTypes)
{
    // One full record, one with wrong types and nulls, a bare string and one keyed only by ID. The
    // string entry is dropped, which leaves three records.
    auto envelope = ForumListModel::fromJson(Json::parse(R"({
        "code": 1, "success": true, "message": "ok", "height": 5, "width": 6,
        "data": [
          {"id": 11, "ID": 99, "anonymous": 1, "top": 1, "topTime": 5, "content": "内容", "recommend": 2,
           "imgs": [{"originalImg": "http://h/o.png", "miniImg": "http://h/m.png", "width": 2, "height": 1}],
           "forumType": 12, "replyTimes": 3, "img": "i", "userId": 42, "createTime": 1700000000000,
           "title": "标题", "frList": "f", "userName": "小月", "headImg": "http://h/a.png", "pomar": 10086,
           "nice": 8, "indexImg": "x", "phone": "iPhone"},
          {"id": "12", "title": null, "content": null, "userName": 5, "nice": "many", "forumType": "13"},
          "not a record",
          {"ID": 77}
        ]})"));
    ASSERT_TRUE(envelope);
    EXPECT_EQ(envelope->code, 1);
    EXPECT_TRUE(envelope->success);
    EXPECT_EQ(envelope->message, "ok");
    EXPECT_EQ(envelope->height, 5);
    EXPECT_EQ(envelope->width, 6);
    ASSERT_EQ(envelope->data.size(), 3u);

    const auto& full = *envelope->data[0];
    EXPECT_EQ(full.ID, 11);  // "id", never "ID"
    EXPECT_EQ(full.anonymous, 1);
    EXPECT_EQ(full.top, 1);
    EXPECT_EQ(full.topTime, 5);
    EXPECT_EQ(full.content, "内容");
    EXPECT_EQ(full.recommend, 2);
    ASSERT_EQ(full.imgs.size(), 1u);
    EXPECT_EQ(full.imgs[0]->originalImg, "http://h/o.png");
    EXPECT_EQ(full.imgs[0]->miniImg, "http://h/m.png");
    EXPECT_DOUBLE_EQ(full.imgs[0]->ratio, 0.5);
    EXPECT_EQ(full.forumType, 12);
    EXPECT_EQ(full.replyTimes, "3");  // a number where text is expected becomes its text
    EXPECT_EQ(full.img, "i");
    EXPECT_EQ(full.userId, 42);
    EXPECT_EQ(full.createTime, 1700000000000);
    EXPECT_EQ(full.title, "标题");
    EXPECT_EQ(full.frList, "f");
    EXPECT_EQ(full.userName, "小月");
    EXPECT_EQ(full.headImg, "http://h/a.png");
    EXPECT_EQ(full.pomar, "10086");
    EXPECT_EQ(full.nice, 8);
    EXPECT_EQ(full.indexImg, "x");
    EXPECT_EQ(full.phone, "iPhone");

    // Text that parses as a number fills integer fields ("12", "13"), while text that does not
    // ("many") leaves 0. Null text fields become empty strings, and a number in a text field
    // becomes its digits.
    const auto& odd = *envelope->data[1];
    EXPECT_EQ(odd.ID, 12);
    EXPECT_EQ(odd.title, "");
    EXPECT_EQ(odd.content, "");
    EXPECT_EQ(odd.contentHeight(), 0);
    EXPECT_EQ(odd.userName, "5");
    EXPECT_EQ(odd.nice, 0);
    EXPECT_EQ(odd.forumType, 13);

    EXPECT_EQ(envelope->data[2]->ID, 0);  // "ID" is not the key
}

TEST_F(ForumRecordsTest, EnvelopeOfAReplyThatIsNotAListReply)
{
    // Only a JSON object yields an envelope; an array or an empty Json gives null.
    EXPECT_FALSE(ForumListModel::fromJson(Json::parse("[1, 2]")));
    EXPECT_FALSE(ForumListModel::fromJson(Json()));
    // data that is null, an object or a string each still give an envelope, with success read from
    // the number 1 and an empty record list.
    for (const char* reply : {R"({"success": 1, "data": null})", R"({"success": 1, "data": {"id": 1}})",
                              R"({"success": 1, "data": "x"})"}) {
        SCOPED_TRACE(reply);
        auto envelope = ForumListModel::fromJson(Json::parse(reply));
        ASSERT_TRUE(envelope);
        EXPECT_TRUE(envelope->success);
        EXPECT_TRUE(envelope->data.empty());
    }
}

TEST_F(ForumRecordsTest, SectionTableAndEachScreensSubset)
{
    EXPECT_EQ(ForumSections::name(1), "我的社区");
    EXPECT_EQ(ForumSections::name(9), "追剧");
    EXPECT_EQ(ForumSections::name(10), "你的月亮我的心");
    EXPECT_EQ(ForumSections::name(15), "单身福利");
    // 0, −1 and 16 lie outside the 1–15 table: name and tag give nothing, while the notice label
    // falls back to section 1's name.
    for (int64_t outside : {int64_t(0), int64_t(-1), int64_t(16)}) {
        EXPECT_FALSE(ForumSections::name(outside));
        EXPECT_FALSE(ForumSections::listCellTag(outside));
        EXPECT_EQ(ForumSections::noticeLabel(outside), "我的社区");
    }
    // A cell tag is the section name with two trailing spaces.
    EXPECT_EQ(ForumSections::listCellTag(1), "我的社区  ");
    EXPECT_EQ(ForumSections::listCellTag(15), "单身福利  ");
    EXPECT_EQ(ForumSections::noticeLabel(7), "找对象");
    // The current screens use sections 10 to 14 only, in that order; the filter is the same
    // numbers joined by commas.
    EXPECT_EQ(ForumSections::currentSectionNames(),
              (std::vector<std::string>{"你的月亮我的心", "恋爱羞羞事", "约会必杀技", "主要看颜值", "恋爱直播间"}));
    EXPECT_EQ(ForumSections::currentSectionsFilter(), "10,11,12,13,14");
    // The older sections are nine entries starting at section 1.
    EXPECT_EQ(ForumSections::olderSections().size(), 9u);
    EXPECT_EQ(ForumSections::olderSections().front(), 1);
    // A picker row maps to section row + 10, so row 5 reaches 15, which is not among the five
    // current sections.
    EXPECT_EQ(ForumSections::sectionOfPickerRow(0), 10);
    EXPECT_EQ(ForumSections::sectionOfPickerRow(5), 15);
}

}  // namespace
