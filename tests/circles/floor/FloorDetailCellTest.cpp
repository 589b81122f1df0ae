/*
 * Checks the floor detail cell on its own. Each test builds a floor whose inline replies come from
 * reply(), configures a FloorDetailCell through show() in a fixed 375-point window, and asserts
 * layout, button titles and which delegate call a tap produces. Reported turns every delegate call
 * into a short string, so a test compares the whole sequence at once. show() sets anonymity,
 * delegate and topic owner first, then the reply model, then the floor model, and settles the
 * driver so frames are final before any assertion. The last test compares the cell's text
 * containers, run by run, with those of the topic page's comment cell built from the same floor.
 */
#include <gtest/gtest.h>

#include "circles/detail/ForumDetailCommentCell.h"
#include "circles/floor/FloorDetailCell.h"
#include "foundation/account/TvuserInfoTool.h"
#include "platform/core/Json.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Testing.h"
#include "platform/ui/Window.h"
#include "tests/support/LoopTest.h"

using platform::Json;

namespace {

// Test delegate that records each callback as a tagged string ("text <id>", "line <index>", "own"
// or "other"), so one vector comparison checks both the order and the count of reports.
struct Reported : detailCellDelegate {
    std::vector<std::string> calls;
    void clickContentLableWithforumReplyId(int64_t id) override { calls.push_back("text " + std::to_string(id)); }
    void clickReplyLabelWithReplyIndex(int64_t index) override { calls.push_back("line " + std::to_string(index)); }
    void clickDeleteOrContactbtnWithSelf(bool isSelf) override { calls.push_back(isSelf ? "own" : "other"); }
};

// Every entry has id 800 + i and points at floor 5 through forumReplyId, and its name and content
// carry the [:D] marker that the last test expects to see as an emoji.
Json reply(int i)
{
    // Plain and addressed forms, the topic's owner (100009) among the repliers and addressees.
    const std::string from = i % 3 == 0 ? "100009" : "10000" + std::to_string(3 + i % 2);
    // Worked cases: i = 1 gives from 100004 to 100009, i = 3 gives from 100009 to 100002, and i =
    // 4 gives from 100003 with no addressee, because even indices address no one.
    const std::string to = i % 2 == 0 ? "" : (i % 3 == 1 ? "100009" : "100002");
    return {{"id", 800 + i},
            {"fromPomar", from},
            {"userName", from == "100009" ? "楼主[:D]" : "小北" + std::to_string(i)},
            {"toPomar", to},
            {"toUserName", to.empty() ? "" : (to == "100009" ? "楼主[:D]" : "阿青")},
            {"content", "回复内容" + std::to_string(i) + "[:D]"},
            {"forumReplyId", 5}};
}

// Fixture on LoopTest that gives every cell a 375-point-wide, 1500-point-high host inside a key
// window; the driver settles layout and taps by view or by window point.
class FloorDetailCellTest : public testing_support::LoopTest {
protected:
    void SetUp() override
    {
        LoopTest::SetUp();
        // Shared UI state is reset and stored defaults are reloaded so nothing left by an earlier
        // test changes this one's layout or its own/other decision.
        ui::resetUiState();
        platform::UserDefaults::standard().reload();
        window = std::make_shared<ui::Window>();
        host = std::make_shared<ui::View>(ui::Rect(0, 0, 375, 1500));
        window->addSubview(host);
        window->makeKeyAndVisible();
    }
    void TearDown() override
    {
        window.reset();
        ui::resetUiState();
        LoopTest::TearDown();
    }
    // Builds floor 5 with `replies` sub-replies as both its frmList and the reply model's data, so
    // the two sources agree, while floorPomar decides whose floor it is for the chat/delete
    // button. The floor model is set after the reply model, and the cell is added to the host and
    // settled before it is returned.
    std::shared_ptr<FloorDetailCell> show(int replies, const std::string& floorPomar = "100002", bool anonymous = false)
    {
        Json list = Json::array();
        for (int i = 0; i < replies; ++i) {
            list.push_back(reply(i));
        }
        // Kept in the fixture so a test can set the same floor again on a cell or hand it to the
        // topic page's cell.
        floor = FloorDataModel::fromJson(Json{{"id", 5},         {"pomar", floorPomar}, {"userName", "阿青"},
                                              {"content", "楼层"}, {"floor", "5楼"},     {"frmList", list}});
        auto cell = std::make_shared<FloorDetailCell>(ui::TableViewCellStyle::Default, "FloorDetailCell");
        cell->setFrame(ui::Rect(0, 0, 375, 1400));
        cell->setIsAnonymous(anonymous);
        cell->setDelegate(reported);
        cell->setTopicOwnerPomar("100009");
        cell->setReplyModel(FloorReplyDetailModel::fromJson(Json{{"success", 1}, {"data", list}}));
        cell->setFloorModel(floor);
        host->addSubview(cell);
        driver.settle();
        return cell;
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::View> host;
    // One recorder is shared by every cell a test builds, so calls pile up until a test clears
    // them.
    std::shared_ptr<Reported> reported = std::make_shared<Reported>();
    FloorDataModelPtr floor;
    ui::Driver driver;
};

TEST_F(FloorDetailCellTest, EverySubReplyIsALineUnderTheSeparator)
{
    auto cell = show(12);
    ASSERT_EQ(cell->replyViewArray.size(), 12u);
    EXPECT_FALSE(driver.findContaining("更多"));
    EXPECT_FALSE(cell->segmentLabel->isHidden());
    double top = cell->segmentLabel->bottom() + 8;
    for (const auto& line : cell->replyViewArray) {
        EXPECT_TRUE(driver.isVisible(*line)) << driver.whyNotVisible(*line);
        EXPECT_DOUBLE_EQ(line->y(), top);
        EXPECT_DOUBLE_EQ(line->x(), 75);
        EXPECT_DOUBLE_EQ(line->width(), 375 - 75 - 15);
        top = line->bottom() + 8;
    }
    // A touch on the line away from its names and its tag picture (the line's right end) reports the line.
    const auto& seventh = *cell->replyViewArray[7];
    // The point is taken in the line's own coordinates and converted to window coordinates because
    // tapAt works in window points; the report carries the line's index 7, not a reply id.
    EXPECT_TRUE(driver.tapAt(seventh.convertPointToView({seventh.width() - 5, seventh.height() / 2}, nullptr)));
    EXPECT_EQ(reported->calls, std::vector<std::string>{"line 7"});

    // Configured again without sub-replies: no line, the separator stays.
    auto empty = show(0);
    EXPECT_TRUE(empty->replyViewArray.empty());
    EXPECT_FALSE(empty->segmentLabel->isHidden());
    // A null reply model followed by the floor again must still give no lines, so clearing a
    // configured model is accepted.
    empty->setReplyModel(nullptr);
    empty->setFloorModel(floor);
    EXPECT_TRUE(empty->replyViewArray.empty());
}

// Each case stores or clears the user before the cell is built, because the title is fixed when
// the floor is set; the second case expects a stored numeric 100001 to match the floor's string
// "100001".
TEST_F(FloorDetailCellTest, TheButtonReadsDeleteOnOnesOwnFloorAndReportsWho)
{
    struct Case {
        const char* name;
        Json user;
        std::string floorPomar;
        std::string title;
        std::string report;
    };
    const Case cases[] = {
        {"own floor", Json{{"pomar", "100001"}}, "100001", "删除", "own"},
        {"own floor, the number stored as a number", Json{{"pomar", 100001}}, "100001", "删除", "own"},
        {"another member's floor", Json{{"pomar", "100001"}}, "100002", "聊天", "other"},
        {"no stored user", Json(nullptr), "100001", "聊天", "other"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.user.is_null()) {
            TvuserInfoTool::ClearUserInfo();
        } else {
            TvuserInfoTool::SaveUserInfo(c.user);
        }
        // The delegate is shared across cases, so earlier reports are dropped before each tap.
        reported->calls.clear();
        auto cell = show(1, c.floorPomar);
        EXPECT_EQ(cell->chatBtn->currentTitle(), c.title);
        driver.tap(*cell->chatBtn);
        EXPECT_EQ(reported->calls, std::vector<std::string>{c.report});
    }
}

// The chat button ends 15 points from the right edge and the comment button 8 points left of it;
// both the button and the text report the floor's id 5, in tap order.
TEST_F(FloorDetailCellTest, TheCommentButtonAndTheTextReportTheSameFloor)
{
    auto cell = show(2);
    EXPECT_DOUBLE_EQ(cell->chatBtn->right(), 375 - 15);
    EXPECT_DOUBLE_EQ(cell->commentBtn->right(), cell->chatBtn->x() - 8);
    driver.tap(*cell->commentBtn);
    driver.tap(*cell->replyContentLabel);
    EXPECT_EQ(reported->calls, (std::vector<std::string>{"text 5", "text 5"}));
}

// For named and anonymous topics alike, the topic page's ForumDetailCommentCell gets the same
// owner, anonymity and floor, and every container must match in text, run kinds, run ranges and
// measured height.
TEST_F(FloorDetailCellTest, LinesReadAsTheTopicPagesFloorCellDrawsThem)
{
    for (bool anonymous : {false, true}) {
        SCOPED_TRACE(anonymous ? "anonymous topic" : "named topic");
        auto cell = show(5, "100002", anonymous);
        ForumDetailCommentCell topicCell(ui::TableViewCellStyle::Default, "ForumDetailCommentCell");
        topicCell.setTopicOwnerPomar("100009");
        topicCell.setIsAnonymous(anonymous);
        topicCell.setFloorModel(floor);
        ASSERT_EQ(cell->textContainers.size(), topicCell.textContainers.size());
        for (size_t i = 0; i < cell->textContainers.size(); ++i) {
            const auto& ours = *cell->textContainers[i];
            const auto& theirs = *topicCell.textContainers[i];
            EXPECT_EQ(ours.text(), theirs.text());
            ASSERT_EQ(ours.runs().size(), theirs.runs().size());
            for (size_t r = 0; r < ours.runs().size(); ++r) {
                EXPECT_EQ(ours.runs()[r].kind, theirs.runs()[r].kind);
                EXPECT_EQ(ours.runs()[r].range.location, theirs.runs()[r].range.location);
                EXPECT_EQ(ours.runs()[r].range.length, theirs.runs()[r].range.length);
            }
            EXPECT_DOUBLE_EQ(ours.textHeight(), theirs.textHeight());
        }
        // The first container must hold 😁, so two equal texts cannot both pass with the raw marker
        // left in.
        EXPECT_NE(cell->textContainers[0]->text().find("😁"), std::string::npos);
    }
}

}  // namespace
