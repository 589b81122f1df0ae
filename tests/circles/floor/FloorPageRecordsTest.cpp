/*
 * Checks the height arithmetic of the floor page without a screen: FloorReplyDetailModel's
 * per-line share, how it parses a sub-reply list into replyViewHeight, and
 * ForumFloorDetailVc::rowHeight. measured() repeats the measuring the model is expected to use
 * (17-point system font, screen width minus 90), so expected values are computed rather than
 * fixed.
 */
#include <gtest/gtest.h>

#include "circles/floor/FloorReplyDetailModel.h"
#include "circles/floor/ForumFloorDetailVc.h"
#include "foundation/text/TvUtilities.h"
#include "platform/core/Json.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Testing.h"
#include "platform/ui/Window.h"

using platform::Json;

namespace {

// A full sub-reply record in which only the id, both names and the content vary.
Json subReply(int64_t id, const std::string& name, const std::string& toName, const std::string& content)
{
    return {{"id", id},          {"userId", 1},           {"content", content}, {"fromPomar", "100003"},
            {"toPomar", "100002"}, {"userName", name},    {"toUserName", toName}, {"forumReplyId", 9},
            {"status", 1},       {"createTime", 1700000000000LL}};
}

// Heights depend on the screen width, so the test derives them through the same measuring call
// instead of hard-coding numbers.
double measured(const std::string& text)
{
    return TvCaculateWidthOrHeight::getHeight(text, platform::Font::systemFont(17),
                                              float(ui::Screen::bounds().width() - 90));
}

class FloorPageRecordsTest : public ::testing::Test {
protected:
    void SetUp() override { ui::resetUiState(); }
    void TearDown() override { ui::resetUiState(); }
};

// Heights up to 20 count as measured, and anything above 20 gets 10 more: 17.5 stays 17.5, 20
// stays 20, 20.5 becomes 30.5, and 41 becomes 51.
TEST_F(FloorPageRecordsTest, ALineHigherThanTwentyPointsGetsTenMore)
{
    struct Case {
        double measured;
        double share;
    };
    for (const Case& c : {Case{0, 0}, Case{17.5, 17.5}, Case{20, 20}, Case{20.5, 30.5}, Case{41, 51}}) {
        SCOPED_TRACE(c.measured);
        EXPECT_DOUBLE_EQ(FloorReplyDetailModel::lineShare(c.measured), c.share);
    }
}

// Each line adds lineShare(measured) + 5, where the measured text is "name回复toName：content", or
// "name回复：content" with no addressee; the 120-character text is asserted to measure higher than
// the short one, so the sum covers two different shares.
TEST_F(FloorPageRecordsTest, SettingTheSubRepliesMeasuresEveryLineWithItsGap)
{
    const std::string longText(120, 'x');
    auto model = FloorReplyDetailModel::fromJson(
        Json{{"success", 1},
             {"message", ""},
             {"data", Json::array({subReply(1, "小北", "阿青", "好"), subReply(2, "阿南", "", longText)})}});
    ASSERT_TRUE(model);
    ASSERT_EQ(model->data.size(), 2u);
    EXPECT_EQ(model->data[1]->ID, 2);
    EXPECT_EQ(FloorReplyDetailModel::measuredText(*model->data[0]), "小北回复阿青：好");
    const double first = measured("小北回复阿青：好");
    const double second = measured("阿南回复：" + longText);
    ASSERT_GT(second, first);
    EXPECT_DOUBLE_EQ(model->replyViewHeight, FloorReplyDetailModel::lineShare(first) + 5 +
                                                 FloorReplyDetailModel::lineShare(second) + 5);

    // Nothing, a null list and entries that are not records give no height.
    for (const Json& data : {Json::array(), Json(nullptr), Json::array({1, "x", nullptr})}) {
        // An object whose data is empty, null or holds no records still yields a model, with no
        // entries and zero height.
        auto empty = FloorReplyDetailModel::fromJson(Json{{"success", 1}, {"data", data}});
        ASSERT_TRUE(empty);
        EXPECT_TRUE(empty->data.empty());
        EXPECT_DOUBLE_EQ(empty->replyViewHeight, 0);
    }
    // A top level that is not an object yields no model at all.
    EXPECT_FALSE(FloorReplyDetailModel::fromJson(Json("not a dictionary")));
}

// Row height is the floor's content height plus its photo view height plus the reply lines plus a
// fixed 204, and a null reply model counts as 0; with photos 70 and replies 48.5 it is content +
// 322.5.
TEST_F(FloorPageRecordsTest, TheRowIsTheFloorTheSubRepliesAnd204Points)
{
    auto floor = FloorDataModel::fromJson(Json{{"id", 3}, {"content", "一段文字"}, {"imgs", Json::array()}});
    ASSERT_TRUE(floor);
    ASSERT_GT(floor->contentHeight(), 0);
    EXPECT_DOUBLE_EQ(ForumFloorDetailVc::rowHeight(*floor, nullptr), floor->contentHeight() + 204);
    floor->setPhotoViewHeight(70);
    FloorReplyDetailModel replies;
    replies.replyViewHeight = 48.5;
    EXPECT_DOUBLE_EQ(ForumFloorDetailVc::rowHeight(*floor, &replies), floor->contentHeight() + 70 + 48.5 + 204);
}

}  // namespace
