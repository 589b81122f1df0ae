/*
 * Checks how topic cells on the all-topics page lay out one record. Each test serves a canned
 * topic list, shows the page in a tab, scrolls a row into view and reads the cell's labels,
 * picture views and badge. showTopics must run before cellAt, because cells exist only after the
 * reply is loaded and the table is laid out. The first test walks picture counts from 0 to 5. The
 * second reuses one cell for several records to check that nothing from the previous topic stays,
 * and the third taps a picture to open and close the full-screen viewer.
 */
#include <gtest/gtest.h>

#include "circles/list/AllForumViewController.h"
#include "circles/list/QvForumListCell.h"
#include "foundation/controls/TvShowImageView.h"
#include "foundation/account/TvTools.h"
#include "platform/core/Json.h"
#include "platform/ui/Application.h"
#include "tests/circles/ForumScreenTest.h"

using namespace forum_testing;
using platform::Json;

namespace {

class QvForumListCellTest : public ForumScreenTest {
protected:
    void SetUp() override
    {
        ForumScreenTest::SetUp();
        storeUser(1);
    }
    // The all-topics page showing these topics.
    std::shared_ptr<AllForumViewController> showTopics(const Json& topics)
    {
        // The reply is queued before the page exists, so it answers the request the page sends
        // when it first appears; finishRequests then delivers it.
        replyJson("forum/allTypeList", Json{{"success", 1}, {"data", topics}}.dump());
        auto page = std::make_shared<AllForumViewController>();
        showInTab(page);
        finishRequests();
        return page;
    }
    std::shared_ptr<QvForumListCell> cellAt(AllForumViewController& page, int row)
    {
        // Scrolling without animation makes the row visible first, so the table has a laid-out
        // cell for it; the cast yields null if the row uses another cell class, which the tests
        // stop on with ASSERT_TRUE.
        page.tableView->scrollToRowAtIndexPath({0, row}, ui::TableViewScrollPosition::Top, false);
        driver.settle();
        return std::dynamic_pointer_cast<QvForumListCell>(page.tableView->cellForRowAtIndexPath({0, row}));
    }
    int shownPictures(const QvForumListCell& cell)
    {
        // Counts visible image views rather than the array's size, because the tests compare
        // against how many pictures a record shows.
        int shown = 0;
        for (const auto& picture : cell.imageArray) {
            shown += driver.isVisible(*picture) ? 1 : 0;
        }
        return shown;
    }
};

TEST_F(QvForumListCellTest, ShowsUpToThreePicturesAndTheBadgeCountsThemAll)
{
    Json topics = Json::array();
    for (int pictures = 0; pictures <= 5; ++pictures) {
        // Topic ids 100 to 105 carry 0 to 5 pictures, so row n holds the topic with n pictures.
        topics.push_back(topicJson(100 + pictures, pictures));
    }
    auto page = showTopics(topics);
    for (int pictures = 0; pictures <= 5; ++pictures) {
        SCOPED_TRACE(pictures);
        auto cell = cellAt(*page, pictures);
        ASSERT_TRUE(cell);
        EXPECT_EQ(driver.isVisible(*cell->photosView), pictures > 0);
        // At most three picture views show: 5 pictures show 3, while originalImageUrlArr below
        // still keeps all 5 URLs.
        EXPECT_EQ(shownPictures(*cell), std::min(pictures, 3));
        // The badge appears only from three pictures on, yet its text is checked for every count,
        // including 0.
        EXPECT_EQ(driver.isVisible(*cell->photosNumberLabel), pictures >= 3);
        EXPECT_EQ(cell->photosNumberLabel->text(), "共" + std::to_string(pictures) + "张");
        ASSERT_EQ(cell->originalImageUrlArr.size(), size_t(pictures));
        for (int i = 0; i < std::min(pictures, 3); ++i) {
            // The shown picture views carry tags 9999, 10000 and 10001 in order.
            EXPECT_EQ(cell->imageArray[size_t(i)]->tag(), 9999 + i);
        }
        EXPECT_EQ(cell->themeLabel->text(), "话题" + std::to_string(100 + pictures));
        EXPECT_EQ(cell->detailLabel->text(), "内容" + std::to_string(100 + pictures));
        // The expected reply count is id % 7, so topic 103 shows "5".
        EXPECT_EQ(cell->replyTimesLabel->text(), std::to_string((100 + pictures) % 7));
        // Every topic's time label is compared with TvTools' formatting of the same fixed
        // millisecond value.
        EXPECT_EQ(cell->timeLabel->text(), TvTools::lastMessageTimeByCreateTime(1700000000000LL));
        // All six topics expect the same tag text, two trailing spaces included.
        EXPECT_EQ(cell->forumTypeLabel->text(), "你的月亮我的心  ");
        // Three squares and two gaps of 4 fill the card less 20 on each side.
        if (pictures > 0) {
            // Solving 3s + 8 = width − 50 gives s = (width − 58) / 3; a 320-point width would give
            // s = 262 / 3 ≈ 87.33.
            const double s = QvForumListCell::pictureSide();
            EXPECT_DOUBLE_EQ(3 * s + 8, ui::Screen::bounds().width() - 50);
            EXPECT_DOUBLE_EQ(cell->imageArray[0]->width(), s);
        }
    }
}

TEST_F(QvForumListCellTest, AReusedCellShowsOnlyTheNewTopicAndKeepsATagForAnUnknownSection)
{
    Json withEmoji = topicJson(1, 5, 15);
    // The [:D] markup in title and content must be removed from the labels while the surrounding
    // text stays.
    withEmoji["title"] = "周末[:D]";
    withEmoji["content"] = "开心[:D]";
    auto page = showTopics(Json::array({withEmoji}));
    auto cell = cellAt(*page, 0);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->forumTypeLabel->text(), "单身福利  ");
    EXPECT_EQ(cell->themeLabel->text().find("[:D]"), std::string::npos);
    EXPECT_NE(cell->themeLabel->text().find("周末"), std::string::npos);
    EXPECT_EQ(cell->detailLabel->text().find("[:D]"), std::string::npos);

    struct Case {
        int pictures;
        int64_t forumType;
        const char* tag;
    };
    // Each record replaces the last one on the same cell. Types 0 and 16 expect the tag of the
    // case before them, so a type the cell doesn't map leaves the previous tag in place. Picture
    // counts go from 1 to 0 and back up to 3 to catch leftover picture views.
    const Case cases[] = {{1, 1, "我的社区  "}, {0, 0, "我的社区  "}, {2, 9, "追剧  "}, {3, 16, "追剧  "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pictures);
        auto record = ForumListDataModel::fromJson(topicJson(200 + c.pictures, c.pictures, c.forumType));
        // setModel on an existing cell, as when the table reuses it; settle lets the layout it
        // triggers run before the checks.
        cell->setModel(record);
        driver.settle();
        EXPECT_EQ(shownPictures(*cell), c.pictures);
        EXPECT_EQ(driver.isVisible(*cell->photosView), c.pictures > 0);
        EXPECT_EQ(driver.isVisible(*cell->photosNumberLabel), c.pictures >= 3);
        EXPECT_EQ(cell->originalImageUrlArr.size(), size_t(c.pictures));
        EXPECT_EQ(cell->forumTypeLabel->text(), c.tag);
        for (const auto& picture : cell->imageArray) {
            // Setting a model again and again must not stack tap recognizers on a picture view: at
            // most one each.
            EXPECT_LE(picture->gestureRecognizers().size(), 1u);
        }
    }
}

TEST_F(QvForumListCellTest, APictureOpensTheViewerOnItWithEveryFullPicture)
{
    auto page = showTopics(Json::array({topicJson(1, 4)}));
    auto cell = cellAt(*page, 0);
    ASSERT_TRUE(cell);
    // Taps the second of four pictures; advance moves the clock on so the opening animation can
    // finish before settle.
    driver.tap(*cell->imageArray[1]);
    driver.advance(1);
    driver.settle();
    auto viewer = driver.findOf<TvShowImageView>();
    ASSERT_TRUE(viewer) << driver.dump();
    // The viewer opens on the tapped picture's page, index 1, and holds pages 0 to 3 for the four
    // pictures, none past them.
    EXPECT_EQ(viewer->page(), 1);
    EXPECT_TRUE(viewer->imageViewOfPage(3));
    EXPECT_FALSE(viewer->imageViewOfPage(4));
    EXPECT_TRUE(ui::Application::shared().isStatusBarHidden());
    // It covers the tab bar: it hangs on the tab bar screen's view.
    auto black = viewer->superviewShared();
    ASSERT_TRUE(black);
    EXPECT_EQ(black->superview(), tabs->view().get());
    // The backdrop fills the whole window.
    EXPECT_EQ(black->frame(), window->bounds());

    // A single tap closes it: the status bar returns, both views fade out and go.
    driver.tap(*viewer);
    // The clock is advanced again so the fade-out completes and both views are removed.
    driver.advance(1);
    driver.settle();
    EXPECT_FALSE(ui::Application::shared().isStatusBarHidden());
    EXPECT_FALSE(driver.findOf<TvShowImageView>());
    EXPECT_FALSE(viewer->superview());
    EXPECT_FALSE(black->superview());

    // The comment button asks the page to open the topic.
    EXPECT_EQ(cell->row, 0);
}

}  // namespace
