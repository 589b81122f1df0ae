/*
 * Checks how pages of floor records are read from JSON and measured. fromJson takes an envelope
 * and keeps its scalar fields. Each dictionary in "data" becomes a floor with its pictures and
 * nested frmList entries, and entries of other kinds are dropped. A floor's text and picture
 * heights come from the main screen's width when it is filled, so tests set the width first and
 * TearDown restores 375 × 667.
 */
#include <gtest/gtest.h>

#include "circles/records/ForumFloorModel.h"
#include "foundation/text/TvUtilities.h"
#include "platform/core/Json.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Window.h"

namespace {

using platform::Json;

// Floor records measure for the main screen's width at the moment they are filled.
class FloorRecordsTest : public ::testing::Test {
protected:
    void TearDown() override { ui::Screen::setBounds(ui::Rect(0, 0, 375, 667)); }
    // Only the width changes; the height stays 667.
    static void useScreenWidth(double width) { ui::Screen::setBounds(ui::Rect(0, 0, width, 667)); }
};

TEST_F(FloorRecordsTest, APageOfFloorsKeepsItsOrderAndNestedLists)
{
    // The page mixes full floors, nulls, a bare string and a floor with only an id. The string
    // entry is dropped, and so is the first floor's second picture, which is also a string.
    auto page = ForumFloorModel::fromJson(Json::parse(R"({
        "code": 1, "success": 1, "message": "ok", "height": 3, "width": 4,
        "data": [
          {"id": 31, "ID": 99, "pomar": "100002", "userName": "阿青", "floor": "1楼", "host": 1,
           "content": "第一层", "createTime": 1700000000000, "phone": "iPhone", "forumId": 7, "floorReplyTimes": 2,
           "imgs": [{"originalImg": "o1", "miniImg": "m1", "width": 10, "height": 20}, "not a picture"],
           "frmList": [{"id": 501, "ID": 9, "fromPomar": "100003", "toPomar": "", "userName": "小北",
                        "toUserName": "", "content": "好", "forumReplyId": 31, "createTime": 5},
                       {"id": 502, "fromPomar": "100002", "toPomar": "100003", "userName": "阿青",
                        "toUserName": "小北", "content": "嗯"}]},
          {"id": 32, "content": null, "imgs": null, "frmList": null},
          "not a floor",
          {"id": 33}
        ]})"));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->code, 1);
    EXPECT_TRUE(page->success);
    EXPECT_EQ(page->message, "ok");
    EXPECT_EQ(page->height, 3);
    EXPECT_EQ(page->width, 4);
    ASSERT_EQ(page->data.size(), 3u);
    // Floor IDs come from "id", so 31, 32 and 33 keep the page's order with the string gone.
    EXPECT_EQ(page->data[0]->ID, 31);
    EXPECT_EQ(page->data[1]->ID, 32);
    EXPECT_EQ(page->data[2]->ID, 33);

    const auto& first = *page->data[0];
    EXPECT_EQ(first.pomar, "100002");
    EXPECT_EQ(first.floor, "1楼");
    EXPECT_EQ(first.host, 1);
    EXPECT_EQ(first.forumId, 7);
    EXPECT_EQ(first.floorReplyTimes, 2);
    // A value beyond 32 bits is kept whole.
    EXPECT_EQ(first.createTime, 1700000000000LL);
    ASSERT_EQ(first.imgs.size(), 1u);
    EXPECT_EQ(first.imgs[0]->miniImg, "m1");
    ASSERT_EQ(first.frmList.size(), 2u);
    EXPECT_EQ(first.frmList[0]->ID, 501);  // "ID" is not a key of the service
    EXPECT_EQ(first.frmList[0]->forumReplyId, 31);
    EXPECT_EQ(first.frmList[0]->toPomar, "");
    EXPECT_EQ(first.frmList[1]->ID, 502);
    EXPECT_EQ(first.frmList[1]->toUserName, "小北");

    // Nulls and missing keys leave the initial values.
    const auto& second = *page->data[1];
    EXPECT_EQ(second.content, "");
    EXPECT_EQ(second.contentHeight(), 0);
    EXPECT_EQ(second.photoViewHeight, 0);
    EXPECT_TRUE(second.frmList.empty());
    EXPECT_TRUE(page->data[2]->imgs.empty());

    // Envelopes that are not dictionaries give no record; a "data" that is not a list gives no floors.
    EXPECT_FALSE(ForumFloorModel::fromJson(Json::array()));
    EXPECT_FALSE(ForumFloorModel::fromJson(Json()));
    auto odd = ForumFloorModel::fromJson(Json::parse(R"({"success": 1, "data": {"id": 1}})"));
    ASSERT_TRUE(odd);
    EXPECT_TRUE(odd->data.empty());
}

TEST_F(FloorRecordsTest, HeightsFollowTheScreenWidthAndTheLatestText)
{
    struct Case {
        double screen;
        double textWidth;
        double pictureRow;
    };
    // The text column is W - 90; three pictures with two gaps of 4 fill W - 148.
    const Case cases[] = {{320, 230, 172.0 / 3}, {375, 285, 227.0 / 3}};
    const std::string text = "一个人的时候也要好好吃饭，周末去江边走一走，看看日落，听听风。再长一点，好让它折成几行。";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        useScreenWidth(c.screen);
        // One sized picture and three unsized ones give the same row height, so the row follows
        // the width only, not the count or the sizes given.
        for (const char* imgs : {R"([{"width": 1, "height": 1}])", R"([{}, {}, {}])"}) {
            auto floor = FloorDataModel::fromJson(
                Json{{"content", text}, {"imgs", Json::parse(imgs)}});
            ASSERT_TRUE(floor);
            EXPECT_NEAR(floor->photoViewHeight, c.pictureRow, 1e-9);
            // The text is measured with the 14-point system font across the text column.
            EXPECT_DOUBLE_EQ(floor->contentHeight(),
                             TvCaculateWidthOrHeight::getHeight(text, platform::Font::systemFont(14), float(c.textWidth)));
        }
        // An empty picture list and no text give both heights 0.
        auto bare = FloorDataModel::fromJson(Json{{"imgs", Json::array()}});
        EXPECT_EQ(bare->photoViewHeight, 0);
        EXPECT_EQ(bare->contentHeight(), 0);
    }
    // Setting the text again measures the new text.
    useScreenWidth(375);
    FloorDataModel floor;
    floor.setContent(text);
    const double longHeight = floor.contentHeight();
    floor.setContent("短");
    // Each setContent measures again, so the height follows the latest text, not the first.
    EXPECT_LT(floor.contentHeight(), longHeight);
    EXPECT_DOUBLE_EQ(floor.contentHeight(), TvCaculateWidthOrHeight::getHeight("短", platform::Font::systemFont(14), 285));
}

}  // namespace
