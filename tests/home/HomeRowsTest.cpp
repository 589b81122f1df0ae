/*
 * Drives home-screen rows headless through the fixture's window and driver. The tests cover the
 * recommended-topics strip's paged layout and face codes, opening a topic and its deletion
 * callback, a lone card and row, the game tiles' geometry and taps, the section grid's expand and
 * collapse, and the selections screen made through the screen registry. Tests that show the home
 * screen call rememberThisBuild first. recordTopicPages replaces the topic-detail route before any
 * tap, so each opened page records what the strip handed it.
 */
#include <gtest/gtest.h>

#include "foundation/routes/ScreenRegistry.h"
#include "foundation/screens/NqNavigationController.h"
#include "home/HomeRoutes.h"
#include "home/rows/ForumTableViewCell.h"
#include "home/rows/H5GameTableViewCell.h"
#include "home/rows/RecommendArticleCollectionViewCell.h"
#include "home/rows/RecommendArticleTableViewCell.h"
#include "home/selections/ForumSelectionViewController.h"
#include "home/selections/SelectionRowCell.h"
#include "home/web/H5GameWebViewController.h"
#include "platform/core/Json.h"
#include "tests/home/HomeScreenTest.h"

namespace home_testing {
namespace {

class HomeRowsTest : public HomeScreenTest {
protected:
    std::shared_ptr<RecommendArticleTableViewCell> topicsRow()
    {
        // Row 0 of the home table holds the topic strip; the cast gives null if another cell type
        // is there, which callers assert against.
        return std::dynamic_pointer_cast<RecommendArticleTableViewCell>(rowCell(0));
    }
    // Fills the topic-detail route with recording pages.
    std::shared_ptr<std::vector<std::shared_ptr<RecordingTopicPage>>> recordTopicPages()
    {
        // Shared so the route's factory and the test see one list; each page the route makes is
        // appended in order.
        auto opened = std::make_shared<std::vector<std::shared_ptr<RecordingTopicPage>>>();
        // Every later open of a topic detail goes through this factory and builds a fresh
        // recording page.
        routes::fill<routes::ForumDetailViewController>([opened] {
            auto page = std::make_shared<RecordingTopicPage>();
            opened->push_back(page);
            return routes::made<routes::ForumDetailViewController>(page);
        });
        return opened;
    }
    // Shows a plain screen in a tab's container with `row` on it.
    std::shared_ptr<ui::ViewController> hostRow(const std::shared_ptr<ui::View>& row)
    {
        // Builds its own tab bar and replaces tabs, so the hosted row stands apart from any home
        // screen.
        auto screen = std::make_shared<ui::ViewController>();
        tabs = std::make_shared<ui::TabBarController>();
        tabs->setViewControllers({NqNavigationController::create(screen)});
        window->makeKeyAndVisible();
        window->setRootViewController(tabs);
        // Settles once so the screen is in place on the window before the row is added to its
        // view.
        driver.settle(0);
        screen->view()->addSubview(row);
        driver.settle(0);
        return screen;
    }
};

TEST_F(HomeRowsTest, SevenTopicsMakeThreePagesOfThreeCards)
{
    rememberThisBuild();
    replyJson("forum/recommend/withIndexImg", topicsReply(1, 7));
    showHome();
    auto row = topicsRow();
    ASSERT_TRUE(row);
    auto& strip = *row->collectionView;
    // The strip spans the full 375-point width, 45 points down, and is 224 tall.
    EXPECT_EQ(strip.frame(), ui::Rect(0, 45, 375, 224));
    EXPECT_TRUE(strip.isPagingEnabled());
    ASSERT_EQ(strip.numberOfItemsInSection(0), 7);
    for (int i = 0; i < 7; ++i) {
        auto attributes = strip.layoutAttributesForItemAtIndexPath(ui::IndexPath::forItem(i, 0));
        ASSERT_TRUE(attributes);
        // Three cards fill a column's 224 points, the space left shared between
        // them; a card alone in its column stands in the middle.
        const double y = i == 6 ? 76 : (i % 3) * 76;
        EXPECT_EQ(attributes->frame, ui::Rect(375 * (i / 3) + 8, y, 359, 72)) << i;
    }
    // Three columns, each one page wide, so paging stops at each column.
    EXPECT_EQ(strip.contentSize().width, 3 * 375);
    // The visible cards show the topics' titles.
    EXPECT_TRUE(driver.hasText("话题1"));
    EXPECT_TRUE(driver.hasText("话题3"));
    // Only the first page's three cards are on screen; topic 4 starts the second page.
    EXPECT_FALSE(driver.hasText("话题4"));
    EXPECT_TRUE(driver.hasText("恋爱呼叫"));
}

// The cards show a topic's title as the forum does: face codes as faces.
TEST_F(HomeRowsTest, CardsShowFaceCodesAsFaces)
{
    rememberThisBuild();
    platform::Json data = platform::Json::array();
    // The last title is made only of face codes, so the whole title turns into faces.
    for (const char* title : {"异地三年，终于见面了[:D]", "今天换了新发型[:p]", "[:D][:D]"}) {
        // Ids run 1, 2, 3 from the array's growing size.
        platform::Json topic = topicJson(int64_t(data.size()) + 1);
        topic["title"] = title;
        data.push_back(topic);
    }
    // Built by hand instead of with topicsReply, because the titles are replaced.
    replyJson("forum/recommend/withIndexImg", platform::Json{{"success", 1}, {"code", 1}, {"data", data}}.dump());
    showHome();
    EXPECT_TRUE(driver.hasText("异地三年，终于见面了😁"));
    EXPECT_TRUE(driver.hasText("今天换了新发型😄"));
    EXPECT_TRUE(driver.hasText("😁😁"));
    EXPECT_FALSE(driver.hasText("异地三年，终于见面了[:D]"));
}

TEST_F(HomeRowsTest, ACardOpensItsTopicAndADeletionRemovesThatTopic)
{
    rememberThisBuild();
    replyJson("forum/recommend/withIndexImg", topicsReply(1, 7));
    showHome();
    // Installed after the home screen's loads and before the tap, so only the tap below opens a
    // recording page.
    auto opened = recordTopicPages();
    auto row = topicsRow();
    ASSERT_TRUE(row);
    // Scrolls one page to the right so topics 4 to 6 are visible; topic 5 sits at index 4.
    row->collectionView->setContentOffset({375, 0});
    driver.settle(0);
    driver.tap("话题5");
    driver.settle();
    ASSERT_EQ(opened->size(), 1u);
    auto page = opened->back();
    EXPECT_EQ(driver.topScreen(), page.get());
    EXPECT_EQ(page->title(), "主题帖");
    // Index 4 of the home list is topic 5; the page gets that same shared record along with its
    // row and forum type.
    const auto topic = (*home->forumArr())[4];
    EXPECT_EQ(page->model, topic);
    EXPECT_EQ(page->row, 4);
    EXPECT_EQ(page->forumType, topic->forumType);
    ASSERT_TRUE(page->refreshBlock);

    server().clearRequests();
    // The callback reports row 4 as deleted.
    page->refreshBlock(4);
    // At once, before the home screen's reload answers.
    EXPECT_EQ(home->forumArr()->size(), 6u);
    // Checked by identity: the very record the page holds is gone from the list.
    EXPECT_EQ(std::find(home->forumArr()->begin(), home->forumArr()->end(), topic), home->forumArr()->end());
    EXPECT_EQ(row->dataArray.size(), 6u);
    EXPECT_EQ(row->collectionView->numberOfItemsInSection(0), 6);
    // The home screen loads its list again, which the strip then shows.
    finishRequests();
    EXPECT_EQ(requestedPaths(), std::vector<std::string>{"forum/recommend/withIndexImg"});
    // The reload still answers with seven topics, so the strip counts seven again.
    EXPECT_EQ(row->collectionView->numberOfItemsInSection(0), 7);
}

TEST_F(HomeRowsTest, ADeletionAfterTheListWasReloadedRemovesNothing)
{
    rememberThisBuild();
    replyJson("forum/recommend/withIndexImg", topicsReply(1, 7));
    showHome();
    auto opened = recordTopicPages();
    driver.tap("话题2");
    driver.settle();
    ASSERT_EQ(opened->size(), 1u);
    auto page = opened->back();
    // Topic 2 sits at row 1.
    EXPECT_EQ(page->row, 1);
    // Meanwhile the list came again, new records (the deleted topic among them).
    home->loadForum();
    finishRequests();
    const auto before = *home->forumArr();
    server().clearRequests();
    page->refreshBlock(1);
    // Row 1 now holds a different record from the page's, so the list stays exactly as it was.
    EXPECT_EQ(*home->forumArr(), before);
    EXPECT_EQ(topicsRow()->collectionView->numberOfItemsInSection(0), 7);
    // The list is asked for again, so the deleted topic goes with the next reply.
    finishRequests();
    EXPECT_EQ(requestedPaths(), std::vector<std::string>{"forum/recommend/withIndexImg"});
}

TEST_F(HomeRowsTest, ACardShowsItsRecordOnceAndNoListKeepsTheStripEmpty)
{
    // Built straight from JSON, with no home screen involved.
    auto topic = ForumListDataModel::fromJson(topicJson(8));
    RecommendArticleCollectionViewCell card;
    card.setFrame(ui::Rect(0, 0, 359, 72));
    // With no record set, the card lays out its built-in title and placeholder image.
    card.layoutSubviews();
    EXPECT_EQ(card.titeleLab->text(), "遇到一个总是让你哭的男人要小心了，他可能是洋葱精");
    EXPECT_EQ(card.recommendImage->image()->name(), "4.jpg");
    // The 110-point image sits flush right (359 - 110 = 249), and the label runs from 8 with width
    // 359 - 16 - 110 = 233; at y 14 and height 44 it is centred in 72.
    EXPECT_EQ(card.recommendImage->frame(), ui::Rect(249, 0, 110, 72));
    EXPECT_EQ(card.titeleLab->frame(), ui::Rect(8, 14, 359 - 16 - 110, 44));
    card.setDataModel(topic);
    EXPECT_EQ(card.titeleLab->text(), "话题8");
    EXPECT_EQ(card.recommendImage->imageURL(), "http://api.lunavy.app/pics/t8.png");
    // The same record again changes nothing, even after the card was changed by hand.
    card.titeleLab->setText("changed");
    // The same record pointer again is skipped, so the hand-set text stays.
    card.setDataModel(topic);
    EXPECT_EQ(card.titeleLab->text(), "changed");

    RecommendArticleTableViewCell row(ui::TableViewCellStyle::Default, "RecommendArticleCell");
    auto list = std::make_shared<std::vector<ForumListDataModelPtr>>(std::vector<ForumListDataModelPtr>{topic});
    // The row keeps its own copy of the list in dataArray.
    row.setForumDataCellArr(list);
    EXPECT_EQ(row.dataArray.size(), 1u);
    // No list: the copy stays, nothing reloads, the strip shows nothing.
    row.setForumDataCellArr(nullptr);
    EXPECT_EQ(row.dataArray.size(), 1u);
    EXPECT_EQ(row.numberOfItemsInSection(*row.collectionView, 0), 0);
}

TEST_F(HomeRowsTest, TheGameTilesShareAThreeColumnLineAndOpenOnePage)
{
    // A narrower 320-point screen; the fixture's default 375 by 667 is restored at the end.
    ui::Screen::setBounds(ui::Rect(0, 0, 320, 568));
    auto row = std::make_shared<H5GameTableViewCell>(ui::TableViewCellStyle::Default, "H5GameCell");
    row->setFrame(ui::Rect(0, 0, 320, 165));
    // Worked numbers: T = (320 - 58) / 3 ≈ 87.33, H = T * 100 / 106 ≈ 82.39, and the tiles' top
    // 157 - H ≈ 74.6, so every tile's bottom rests at 157.
    const double T = (320.0 - 58) / 3;
    const double H = T * 100 / 106;
    // Left tile 16 from the left edge, middle tile 10 past one third (about 116.67), right tile
    // ending 16 from the right edge (about 216.67).
    const double xs[] = {16, 320.0 / 3 + 10, 320 - 16 - T};
    ASSERT_EQ(row->tiles.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const ui::Rect frame = row->tiles[size_t(i)]->frame();
        EXPECT_NEAR(frame.x(), xs[i], 1e-9) << i;
        EXPECT_NEAR(frame.y(), 157 - H, 1e-9) << i;
        EXPECT_NEAR(frame.width(), T, 1e-9) << i;
        EXPECT_NEAR(frame.height(), H, 1e-9) << i;
        // Tags 20, 21 and 22 identify the tiles in order.
        EXPECT_EQ(row->tiles[size_t(i)]->tag(), 20 + i);
    }
    EXPECT_NEAR(T, 87.33, 0.01);
    EXPECT_NEAR(157 - H, 74.6, 0.05);

    // Shorter lists change only the tiles they have entries for.
    row->setH5GameTitleCell({"默契大考验"});
    row->setH5GameBackImageCell({"a.png", "b.png"});
    EXPECT_EQ(row->titleArr[0]->text(), "默契大考验");
    // Tiles without an entry keep their default title and, below, their default image.
    EXPECT_EQ(row->titleArr[1]->text(), "占卜近期运势");
    EXPECT_EQ(row->titleArr[2]->text(), "占卜近期运势");
    EXPECT_EQ(row->backImageArr[0]->image()->name(), "a.png");
    EXPECT_EQ(row->backImageArr[1]->image()->name(), "b.png");
    EXPECT_EQ(row->backImageArr[2]->image()->name(), "1.jpg");
    // A fourth entry finds no tile and is ignored.
    row->setH5GameTitleCell({"一", "二", "三", "四"});
    EXPECT_EQ(row->titleArr[2]->text(), "三");

    // Tapping needs the row on a shown screen inside a navigation container so a page can be
    // pushed.
    auto screen = hostRow(row);
    // Tiles 1 and 2 each open the game page with an empty giftURL; back is pressed between taps so
    // each starts from the hosting screen.
    for (int tile : {1, 2}) {
        driver.tap(*row->tiles[size_t(tile)]);
        driver.settle();
        auto page = std::dynamic_pointer_cast<H5GameWebViewController>(
            driver.topScreen() ? driver.topScreen()->sharedController() : nullptr);
        ASSERT_TRUE(page) << driver.dump();
        EXPECT_EQ(page->title(), "游戏区");
        EXPECT_EQ(page->giftURL, "");
        driver.pressBack();
        driver.settle();
    }
    ui::Screen::setBounds(ui::Rect(0, 0, 375, 667));
}

TEST_F(HomeRowsTest, TheSectionGridOpensAndClosesItsSecondLine)
{
    ForumTableViewCell row(ui::TableViewCellStyle::Default, "ForumCell");
    std::vector<bool> reported;
    // Records each open or close the row reports.
    row.block = [&](bool open) { reported.push_back(open); };
    auto visible = [&] {
        std::vector<int> tags;
        // Tags 30 to 35 are the six section buttons; hidden ones count as not visible.
        for (int tag = 30; tag < 36; ++tag) {
            auto* button = row.viewWithTag(tag);
            if (button && !button->isHidden()) {
                tags.push_back(tag);
            }
        }
        return tags;
    };
    EXPECT_EQ(visible(), (std::vector<int>{30, 31, 32, 33}));
    // Four columns across 375 points less 8 on each side: (375 - 16) / 4 = 89.75 wide, 80 tall.
    EXPECT_EQ(row.viewWithTag(30)->frame(), ui::Rect(8, 8, (375.0 - 16) / 4, 80));
    // Each call toggles: the first shows buttons 34 and 35, sets isChangeHeight and reports true;
    // the second hides them and reports false.
    row.setMoreSection(nullptr);
    EXPECT_EQ(visible(), (std::vector<int>{30, 31, 32, 33, 34, 35}));
    EXPECT_TRUE(row.isChangeHeight);
    row.setMoreSection(nullptr);
    EXPECT_EQ(visible(), (std::vector<int>{30, 31, 32, 33}));
    EXPECT_EQ(reported, (std::vector<bool>{true, false}));
    // Given an open/close button, the row places and titles it.
    row.moreSection = ui::Button::create();
    row.setIsOpen(true);
    // Open, the button sits below both lines (8 + 80 + 80 = 168); closed, below the first (8 + 80
    // = 88).
    EXPECT_EQ(row.moreSection->frame(), ui::Rect(0, 168, 375, 48));
    EXPECT_EQ(row.moreSection->currentTitle(), "收起分类");
    row.setIsOpen(false);
    EXPECT_EQ(row.moreSection->frame(), ui::Rect(0, 88, 375, 48));
    EXPECT_EQ(row.moreSection->currentTitle(), "查看全部分类");
}

TEST_F(HomeRowsTest, TheSelectionsScreenShowsSixDayRows)
{
    // Reset so only the home routes are registered; it is reset again at the end.
    ScreenRegistry::reset();
    registerHomeRoutes();
    // Made by class name with an empty argument.
    auto screen = ScreenRegistry::make("ForumSelectionViewController", "");
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->title(), "论坛精选");
    auto selections = std::dynamic_pointer_cast<ForumSelectionViewController>(screen);
    ASSERT_TRUE(selections);
    // An empty view is hosted only to get a tab bar whose selected tab is a navigation container.
    hostRow(std::make_shared<ui::View>());
    tabs->selectedViewController();
    auto* nav = dynamic_cast<ui::NavigationController*>(tabs->selectedViewController());
    ASSERT_TRUE(nav);
    nav->pushViewController(selections, false);
    driver.settle();
    auto& table = *selections->tableview;
    ASSERT_EQ(table.numberOfRowsInSection(0), 6);
    const char* classes[] = {"TodaySelectionTableViewCell",     "YesterdaySelectionTableViewCell",
                             "DateSelectionTableViewCell",      "DateSelectionTableViewCell",
                             "DateSelectionTableViewCell",      "DateSelectionTableViewCell"};
    const char* large[] = {"今天", "昨天", "10日", "10日", "10日", "10日"};
    const char* small[] = {"Today", "Yday", "8月", "8月", "8月", "8月"};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const auto path = ui::IndexPath::forRow(i, 0);
        // The first row is 6 points taller than the rest, the same 6 points by which its band sits
        // lower.
        EXPECT_EQ(table.rectForRowAtIndexPath(path).height(), i == 0 ? 318 : 312);
        // Scrolled to first so the row's cell exists before it is read.
        table.scrollToRowAtIndexPath(path, ui::TableViewScrollPosition::Top, false);
        driver.settle(0);
        auto cell = std::dynamic_pointer_cast<SelectionRowCell>(table.cellForRowAtIndexPath(path));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->className(), classes[i]);
        EXPECT_EQ(cell->largeLab->text(), large[i]);
        EXPECT_EQ(cell->smallLab->text(), small[i]);
        EXPECT_EQ(cell->band->frame().y(), i == 0 ? 6 : 0);
        EXPECT_EQ(cell->collectionView->numberOfItemsInSection(0), 3);
    }
    auto search = selections->navigationItem().rightBarButtonItem();
    ASSERT_TRUE(search);
    EXPECT_EQ(search->image()->name(), "navbar_search");
    // Index 2 gives a log line and index 4 gives none.
    EXPECT_EQ(SelectionRowCell::tapLogLine(2), "是不是2呢：2");
    EXPECT_EQ(SelectionRowCell::tapLogLine(4), "");
    ScreenRegistry::reset();
}

}  // namespace
}  // namespace home_testing
