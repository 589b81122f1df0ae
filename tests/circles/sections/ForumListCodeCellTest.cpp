/*
 * Drives ForumListCodeCell inside real hosts: a section list opened for section 10, and the
 * own-posts screen, both fed by canned server replies from SectionScreenTest. Topics are served on
 * forum/typeList, then the list is shown and pending requests are finished before any cell is
 * read. The list keeps its topic cells in table section 1. The cases cover the picture strip and
 * its counters, reuse of one cell for new records, the full-screen viewer a picture opens, a cell
 * without a delegate, and the row heights both hosts derive from a record.
 */
#include <gtest/gtest.h>

#include "circles/sections/ForumListCodeCell.h"
#include "circles/sections/ForumListViewController.h"
#include "circles/sections/MyPostsViewController.h"
#include "foundation/controls/TvShowImageView.h"
#include "foundation/account/TvTools.h"
#include "platform/core/Json.h"
#include "platform/ui/Application.h"
#include "tests/circles/sections/SectionScreenTest.h"

using namespace sections_testing;
using forum_testing::topicJson;
using platform::Json;

namespace {

class ForumListCodeCellTest : public SectionScreenTest {
protected:
    // The reply must be registered before show, since showing starts the request that
    // finishRequests then completes.
    std::shared_ptr<ForumListViewController> showSection(const Json& topics)
    {
        replyJson("forum/typeList", Json{{"success", 1}, {"data", topics}}.dump());
        auto list = std::make_shared<ForumListViewController>();
        list->setForumType(10);
        show(list);
        finishRequests();
        return list;
    }
    std::shared_ptr<ForumListCodeCell> cellAt(ui::TableView& table, int row, int section)
    {
        // Scrolling the row to the top and settling lets the table create the row's cell before it
        // is fetched.
        table.scrollToRowAtIndexPath({section, row}, ui::TableViewScrollPosition::Top, false);
        driver.settle();
        return std::dynamic_pointer_cast<ForumListCodeCell>(table.cellForRowAtIndexPath({section, row}));
    }
    int shownPictures(const ForumListCodeCell& cell)
    {
        // Counts only the strip views the driver sees as visible, so hidden spare views in
        // imageArray do not count.
        int shown = 0;
        for (const auto& picture : cell.imageArray) {
            shown += driver.isVisible(*picture) ? 1 : 0;
        }
        return shown;
    }
};

TEST_F(ForumListCodeCellTest, ShowsUpToThreePicturesTheBadgeAndTheDevice)
{
    Json topics = Json::array();
    // Six topics with 0 to 5 pictures and ids 100 to 105, alternating between two device names.
    for (int pictures = 0; pictures <= 5; ++pictures) {
        Json topic = topicJson(100 + pictures, pictures);
        topic["phone"] = pictures % 2 ? "iPhone" : "Nexus 5";
        topics.push_back(topic);
    }
    auto list = showSection(topics);
    for (int pictures = 0; pictures <= 5; ++pictures) {
        SCOPED_TRACE(pictures);
        auto cell = cellAt(*list->tableView, pictures, 1);
        ASSERT_TRUE(cell);
        EXPECT_EQ(driver.isVisible(*cell->photosView), pictures > 0);
        // At most three pictures show. The count label becomes visible from three on, but its text
        // is checked for every row, zero included.
        EXPECT_EQ(shownPictures(*cell), std::min(pictures, 3));
        EXPECT_EQ(driver.isVisible(*cell->photosNumberLabel), pictures >= 3);
        EXPECT_EQ(cell->photosNumberLabel->text(), "共" + std::to_string(pictures) + "张");
        // The URL list keeps every picture, not just the three the strip shows.
        EXPECT_EQ(cell->originalImageUrlArr.size(), size_t(pictures));
        EXPECT_EQ(cell->modelLabel->text(), pictures % 2 ? "iPhone" : "Nexus 5");
        EXPECT_EQ(cell->timeLabel->text(), TvTools::lastMessageTimeByCreateTime(1700000000000LL));
        // For example, the row with 3 pictures has id 103, so the expected reply count is 103 % 7
        // = 5.
        EXPECT_EQ(cell->replyTimesLabel->text(), std::to_string((100 + pictures) % 7));
        // The device follows the time on the card's bottom line.
        EXPECT_DOUBLE_EQ(cell->timeLabel->x(), 20);
        // The device label starts 5 points after the time label's right edge, on the same y.
        EXPECT_DOUBLE_EQ(cell->modelLabel->x(), cell->timeLabel->right() + 5);
        EXPECT_DOUBLE_EQ(cell->modelLabel->y(), cell->timeLabel->y());
        EXPECT_TRUE(driver.isVisible(*cell->modelLabel));
    }
}

TEST_F(ForumListCodeCellTest, AReusedCellShowsOnlyTheNewTopic)
{
    Json first = topicJson(1, 5);
    // The emoji code must not appear as literal text in the theme label, while the words around it
    // do.
    first["title"] = "周末[:D]";
    first["phone"] = "iPhone";
    auto list = showSection(Json::array({first}));
    auto cell = cellAt(*list->tableView, 0, 1);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->themeLabel->text().find("[:D]"), std::string::npos);
    EXPECT_NE(cell->themeLabel->text().find("周末"), std::string::npos);

    // The counts go up and down (1, 0, 2, 4), so the same cell is checked both shrinking and
    // growing its strip.
    for (int pictures : {1, 0, 2, 4}) {
        SCOPED_TRACE(pictures);
        Json topic = topicJson(200 + pictures, pictures);
        cell->setModel(ForumListDataModel::fromJson(topic));
        driver.settle();
        EXPECT_EQ(shownPictures(*cell), std::min(pictures, 3));
        EXPECT_EQ(cell->originalImageUrlArr.size(), size_t(pictures));
        if (pictures > 0) {
            // The last URL belongs to picture index pictures − 1 of topic 200 + pictures, for
            // example o204-3 for four pictures.
            EXPECT_EQ(cell->originalImageUrlArr.back(),
                      "http://api.lunavy.app/pics/o" + std::to_string(200 + pictures) + "-" +
                          std::to_string(pictures - 1) + ".png");
        }
        // A record without a device leaves the label empty rather than the last one's.
        EXPECT_EQ(cell->modelLabel->text(), "");
        // Each strip view carries at most one recognizer, so repeated setModel calls do not stack
        // tap handlers.
        for (const auto& picture : cell->imageArray) {
            EXPECT_LE(picture->gestureRecognizers().size(), 1u);
        }
    }
}

TEST_F(ForumListCodeCellTest, APictureOpensTheViewerOverTheNavigationContainer)
{
    auto list = showSection(Json::array({topicJson(1, 5)}));
    auto cell = cellAt(*list->tableView, 0, 1);
    ASSERT_TRUE(cell);
    // Tapping the second picture opens the viewer at page 1; advance lets the opening animation
    // run.
    driver.tap(*cell->imageArray[1]);
    driver.advance(1);
    driver.settle();
    auto viewer = driver.findOf<TvShowImageView>();
    ASSERT_TRUE(viewer) << driver.dump();
    EXPECT_EQ(viewer->page(), 1);
    // Every full picture, also those the strip does not show.
    EXPECT_TRUE(viewer->imageViewOfPage(4));
    // Five pictures give pages 0 to 4, so page 5 has no view.
    EXPECT_FALSE(viewer->imageViewOfPage(5));
    EXPECT_TRUE(ui::Application::shared().isStatusBarHidden());
    // The viewer sits on a backdrop added to the navigation container's view and sized to the
    // window.
    auto black = viewer->superviewShared();
    ASSERT_TRUE(black);
    EXPECT_EQ(black->superview(), nav().view().get());
    EXPECT_EQ(black->frame(), window->bounds());

    // A tap on the viewer closes it, brings the status bar back and detaches the backdrop.
    driver.tap(*viewer);
    driver.advance(1);
    driver.settle();
    EXPECT_FALSE(ui::Application::shared().isStatusBarHidden());
    EXPECT_FALSE(driver.findOf<TvShowImageView>());
    EXPECT_FALSE(black->superview());
}

TEST_F(ForumListCodeCellTest, ACommentButtonWithoutAHostDoesNothing)
{
    // Built outside any table, so the cell has no delegate, and gotoFloorDetail must return
    // without effect.
    auto cell = std::make_shared<ForumListCodeCell>(ui::TableViewCellStyle::Default, "ForumListCodeCell");
    cell->setModel(ForumListDataModel::fromJson(topicJson(1)));
    cell->gotoFloorDetail();
    EXPECT_FALSE(cell->delegate());
    EXPECT_EQ(cell->modelLabel->text(), "");
}

TEST_F(ForumListCodeCellTest, BothHostsSizeRowsFromTheRecord)
{
    // 400 characters exceed two lines, so this topic's content height is the 32-point cap.
    Json longText = topicJson(2, 3);
    longText["content"] = std::string(400, 'x');
    const Json topics = Json::array({topicJson(1, 0), longText});
    auto list = showSection(topics);
    auto posts = std::make_shared<MyPostsViewController>();
    replyJson("forum/myForum", Json{{"success", 1}, {"data", topics}}.dump());
    // Shown on a tab of its own, so that both screens stay alive.
    show(posts);
    finishRequests();
    ASSERT_EQ(posts->mineDataArr.size(), 2u);
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        const auto& topic = *list->forumListArr[size_t(row)];
        // The list reads section 1 and adds 111, while the posts screen reads section 0 and adds
        // 116; both add these on top of the content and strip heights.
        EXPECT_DOUBLE_EQ(list->heightForRowAtIndexPath(*list->tableView, {1, row}),
                         topic.contentHeight() + topic.photoViewHeight + 111);
        EXPECT_DOUBLE_EQ(posts->heightForRowAtIndexPath(*posts->tableView, {0, row}),
                         topic.contentHeight() + topic.photoViewHeight + 116);
    }
    EXPECT_DOUBLE_EQ(list->forumListArr[1]->contentHeight(), 32);
    EXPECT_DOUBLE_EQ(list->forumListArr[0]->photoViewHeight, 0);
    EXPECT_GT(list->forumListArr[1]->photoViewHeight, 0);
}

}  // namespace
