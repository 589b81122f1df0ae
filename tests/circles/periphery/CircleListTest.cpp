/*
 * Tests QvForumVC, the topic list: its forum/allTypeList requests carry forumType, sort, page and
 * pageSize. Its screening bar's left and right buttons open a sort pop-up and a section pop-up.
 * The tests also cover posting through PostTopicViewController, paging by pull-up and pull-down,
 * and removing a topic deleted from its detail page. Each reply is canned with replyJson or
 * server().reply before the action that sends its request, and finishRequests delivers it. The
 * last test builds the screen through ScreenRegistry, where the list is the child of a host that
 * supplies the post button.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "circles/CirclesRoutes.h"
#include "circles/circlelist/QvForumVC.h"
#include "circles/compose/PostTopicViewController.h"
#include "circles/detail/ForumDetailViewController.h"
#include "foundation/routes/ScreenRegistry.h"
#include "foundation/routes/ScreenRoutes.h"
#include "foundation/screens/NqNavigationController.h"
#include "platform/core/Json.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/TabBarController.h"
#include "tests/circles/ForumScreenTest.h"

using forum_testing::topicPage;
using platform::Json;
using testing_support::CannedReply;

namespace {

class CircleListTest : public forum_testing::ForumScreenTest {
protected:
    void SetUp() override
    {
        ForumScreenTest::SetUp();
        storeUser(1);
        // Gives every test an empty-data answer on that path, so no test needs to set one up.
        replyJson("forumReply/detailedShow", R"({"success":1,"code":1,"data":[]})");
    }
    std::shared_ptr<QvForumVC> openList()
    {
        auto list = std::make_shared<QvForumVC>();
        showInTab(list);
        // Delivers the request the screen sends on showing, so the list starts loaded.
        finishRequests();
        return list;
    }
    std::shared_ptr<ui::ViewController> topScreen()
    {
        auto container = std::dynamic_pointer_cast<NqNavigationController>(tabs->viewControllers().front());
        auto stack = container->nq_viewControllers();
        return stack.empty() ? nullptr : stack.back();
    }
    std::vector<testing_support::RecordedRequest> listRequests() { return requestsTo("forum/allTypeList"); }
    // "forumType sort page pageSize" of a list request.
    static std::string asked(const testing_support::RecordedRequest& request)
    {
        return request.parameter("forumType") + " " + request.parameter("sort") + " " + request.parameter("page") +
               " " + request.parameter("pageSize");
    }
    void pullUp(ui::TableView& table)
    {
        // Scrolls to the bottom and drags up 120 to set off the load-more footer, then delivers
        // the request it sends.
        table.setContentOffset({0, table.maxContentOffset().y});
        table.drag({0, -120});
        driver.settle();
        finishRequests();
    }
    std::vector<int64_t> rowIds(const QvForumVC& list)
    {
        std::vector<int64_t> ids;
        for (const auto& topic : list.dataArray) {
            ids.push_back(topic->ID);
        }
        return ids;
    }
};

TEST_F(CircleListTest, TheFirstRequestThenSortAndSectionChoicesReloadPageOne)
{
    replyJson("forum/allTypeList", topicPage(1, 3));
    auto list = openList();
    ASSERT_EQ(listRequests().size(), 1u);
    // Exactly one request, for page 1 with the default section 0 and sort 2.
    EXPECT_EQ(asked(listRequests()[0]), "0 2 1 20");
    EXPECT_EQ(rowIds(*list), (std::vector<int64_t>{1, 2, 3}));
    EXPECT_TRUE(driver.hasText("话题2"));
    EXPECT_TRUE(driver.hasText("按发帖时间  "));
    EXPECT_TRUE(driver.hasText("全部  "));

    auto bar = list->qsCommunityScreeningView();
    // Queued before the tap so the reload that the sort choice sends receives topics 40 and 41.
    replyJson("forum/allTypeList", topicPage(40, 2));
    driver.tap(*bar->leftButton());
    driver.settle();
    driver.tap("按回帖数");
    finishRequests();
    EXPECT_EQ(bar->leftLabel()->text(), "按回帖数  ");
    EXPECT_EQ(list->sort, 3);
    // A sort choice reloads from page 1 and keeps the section.
    EXPECT_EQ(asked(listRequests().back()), "0 3 1 20");
    EXPECT_EQ(rowIds(*list), (std::vector<int64_t>{40, 41}));

    driver.tap(*bar->rightButton());
    driver.settle();
    driver.tap("断章");
    finishRequests();
    EXPECT_EQ(bar->rightLabel()->text(), "断章  ");
    EXPECT_EQ(list->forumType, "6");
    // A section choice keeps sort 3 and maps "断章" to forumType "6"; each of the three loads sent
    // one request.
    EXPECT_EQ(asked(listRequests().back()), "6 3 1 20");
    EXPECT_EQ(listRequests().size(), 3u);
    // The arrow still follows the longer or shorter label.
    bar->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(bar->rightImgView()->left(), bar->rightLabel()->right());
}

TEST_F(CircleListTest, TheBarButtonsExcludeEachOtherAndEveryCloseDeselects)
{
    auto list = openList();
    auto bar = list->qsCommunityScreeningView();
    auto& left = *bar->leftButton();
    auto& right = *bar->rightButton();
    auto sort = list->qsCommunitySortView();
    auto switcher = list->qsCommunityExchangeView();

    driver.tap(left);
    EXPECT_TRUE(left.isSelected());
    // The sort pop-up is fully shown while its button is selected.
    EXPECT_DOUBLE_EQ(sort->alpha(), 1);
    driver.settle();
    // The other button opens its pop-up and closes this one.
    driver.tap(right);
    EXPECT_TRUE(right.isSelected());
    EXPECT_FALSE(left.isSelected());
    // The sort table collapses to height 0 while the section view opens to kOpenHeight.
    EXPECT_DOUBLE_EQ(sort->tableView()->height(), 0);
    EXPECT_DOUBLE_EQ(switcher->backView()->height(), QSCommunityExchange::kOpenHeight);
    driver.settle();

    struct Case {
        const char* name;
        bool sortSide;
        std::function<void()> close;
    };
    // Each way of closing is tried once per side; the loop reopens the button first when an
    // earlier case left it closed. The point (200, 600) lies in the dimmed area below the pop-ups.
    const Case cases[] = {
        {"the same button again", true, [&] { driver.tap(left); }},
        {"a choice", true, [&] { driver.tap("按点赞数"); driver.advance(0.2); }},
        {"the dimmed area", true, [&] { ASSERT_TRUE(driver.tapAt({200, 600})); }},
        {"the host leaving", true, [&] { list->hiddenSelectView(); }},
        {"the same button again", false, [&] { driver.tap(right); }},
        {"a choice", false, [&] { driver.tap("追剧"); }},
        {"the dimmed area", false, [&] { ASSERT_TRUE(driver.tapAt({200, 600})); }},
        {"the host leaving", false, [&] { list->hiddenSelectView(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.sortSide ? " (sort)" : " (section)"));
        auto& button = c.sortSide ? left : right;
        if (!button.isSelected()) {
            driver.tap(button);
            driver.settle();
        }
        ASSERT_TRUE(button.isSelected());
        c.close();
        EXPECT_FALSE(button.isSelected());
        driver.settle();
        EXPECT_DOUBLE_EQ(sort->alpha(), 0);
        EXPECT_DOUBLE_EQ(switcher->alpha(), 0);
        // Delivers any reload a choice sent so it can't answer the next case.
        finishRequests();
    }
    // The two choices made were "按点赞数" (sort 4) and "追剧" (section "9").
    EXPECT_EQ(list->sort, 4);
    EXPECT_EQ(list->forumType, "9");
}

TEST_F(CircleListTest, ThePopupsLieAboveTheTabBarAndComeBackToTheFrontWhenItMoves)
{
    auto list = openList();
    auto* container = tabs->tabBar()->superview();
    ASSERT_TRUE(container);
    auto sort = list->qsCommunitySortView();
    auto switcher = list->qsCommunityExchangeView();
    // The pop-ups hang on the tab bar's superview, not the list's view, so they can cover the tab
    // bar; the frame starts at y 109 and fills the remaining 558 of 667.
    ASSERT_EQ(sort->superview(), container);
    EXPECT_EQ(sort->frame(), ui::Rect(0, 109, 375, 667 - 109));
    // True while the section pop-up and the sort pop-up are the last two subviews, the sort pop-up
    // topmost.
    auto order = [&] {
        const auto& views = container->subviews();
        return std::make_pair(container->indexOfSubview(switcher.get()), container->indexOfSubview(sort.get())) ==
                   std::make_pair(std::ptrdiff_t(views.size()) - 2, std::ptrdiff_t(views.size()) - 1);
    };
    EXPECT_TRUE(order());
    EXPECT_GT(container->indexOfSubview(sort.get()), container->indexOfSubview(tabs->tabBar().get()));

    auto cover = std::make_shared<ui::View>(ui::Rect(0, 0, 10, 10));
    container->addSubview(cover);
    EXPECT_FALSE(order());
    // Moving the tab bar brings both pop-ups back to the top.
    tabs->tabBar()->setY(tabs->tabBar()->y() + 1);
    EXPECT_TRUE(order());

    // Gone with the screen: no more watching, no pop-ups left behind.
    std::weak_ptr<QSCommunitySortView> weakSort = sort;
    sort.reset();
    switcher.reset();
    list.reset();
    // Replacing the tab's controllers releases the list screen.
    tabs->setViewControllers({NqNavigationController::create(std::make_shared<ui::ViewController>())});
    driver.settle();
    // The sort pop-up is freed, so it was taken out of the container too; the next tab bar move
    // finds no watcher.
    EXPECT_TRUE(weakSort.expired());
    tabs->tabBar()->setY(tabs->tabBar()->y() - 1);
}

TEST_F(CircleListTest, PostingOpensTheComposerForTheSectionAndASuccessReloads)
{
    auto list = openList();
    // Calls the bar handler directly to open the sort pop-up before posting.
    list->qsCommunityScreeningViewLeftButtonPressed(*list->qsCommunityScreeningView()->leftButton());
    driver.settle();
    ASSERT_DOUBLE_EQ(list->qsCommunitySortView()->alpha(), 1);

    struct Case {
        const char* section;
        int64_t expected;
    };
    // Section "0" composes with forumType 1, any other section with its own number.
    const Case cases[] = {{"0", 1}, {"6", 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.section);
        list->forumType = c.section;
        list->postTopic();
        driver.settle();
        // The pop-ups close before the composer opens.
        EXPECT_DOUBLE_EQ(list->qsCommunitySortView()->alpha(), 0);
        EXPECT_FALSE(list->qsCommunityScreeningView()->leftButton()->isSelected());
        auto composer = std::dynamic_pointer_cast<PostTopicViewController>(topScreen());
        ASSERT_TRUE(composer);
        EXPECT_EQ(composer->forumType, c.expected);
        EXPECT_EQ(composer->postViewVC, 1u);
        EXPECT_EQ(composer->mostImgsCount, 6);
        ASSERT_TRUE(composer->block);

        const size_t before = listRequests().size();
        // The composer's callback reloads only on true, then from page 1 in the list's section.
        composer->block(false);
        finishRequests();
        EXPECT_EQ(listRequests().size(), before);
        composer->block(true);
        finishRequests();
        ASSERT_EQ(listRequests().size(), before + 1);
        EXPECT_EQ(listRequests().back().parameter("page"), "1");
        EXPECT_EQ(listRequests().back().parameter("forumType"), c.section);
        list->navigationController()->popViewController(false);
        driver.settle();
    }
}

TEST_F(CircleListTest, AFailedLoadMoreAsksForTheSamePageAgain)
{
    // A full page of 20 is what lets a pull-up ask for page 2.
    replyJson("forum/allTypeList", topicPage(1, 20));
    auto list = openList();
    ASSERT_EQ(list->dataArray.size(), 20u);
    auto& table = *list->tableView;

    struct Case {
        const char* name;
        CannedReply reply;
        const char* hint;
    };
    const Case cases[] = {
        {"server error", CannedReply::failure(500), nullptr},
        {"dropped", CannedReply::dropped(), nullptr},
        {"not JSON", CannedReply::malformedJson(), nullptr},
        {"nested 100,000 deep", CannedReply::json(std::string(100000, '[') + std::string(100000, ']')), nullptr},
        {"refused", CannedReply::json(R"({"success":0,"message":"稍后再试"})"), "稍后再试"},
        {"data null", CannedReply::json(R"({"success":"0","data":null})"), "网络错误"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearHints();
        // Overrides the queued reply for this path with the case's reply.
        server().reply("POST", "/a2a/forum/allTypeList", c.reply);
        pullUp(table);
        EXPECT_EQ(listRequests().back().parameter("page"), "2");
        // After each failure the pager still counts only page 1, so the next pull-up asks for page
        // 2 again.
        EXPECT_EQ(list->pager.pagesShown(), 1);
        EXPECT_EQ(list->dataArray.size(), 20u);
        ASSERT_EQ(hints().size(), 1u);
        // A refusal shows the server's message, data null a fixed hint; the others are only
        // counted.
        if (c.hint) {
            EXPECT_EQ(hints()[0], c.hint);
        }
        // Both controls have stopped.
        EXPECT_FALSE(list->refreshHeader->isRefreshing());
        EXPECT_FALSE(list->loadMoreFooter->isRefreshing());
    }

    // Page 2 comes, then an empty page 3 ends the list.
    replyJson("forum/allTypeList", topicPage(21, 20));
    pullUp(table);
    EXPECT_EQ(listRequests().back().parameter("page"), "2");
    EXPECT_EQ(list->dataArray.size(), 40u);
    // An empty page 3 adds no rows and puts the footer into its no-more-data state.
    replyJson("forum/allTypeList", topicPage(41, 0));
    pullUp(table);
    EXPECT_EQ(listRequests().back().parameter("page"), "3");
    EXPECT_EQ(list->dataArray.size(), 40u);
    EXPECT_TRUE(list->loadMoreFooter->isShowingNoMoreData());

    // A pull-down replaces the rows with page 1.
    replyJson("forum/allTypeList", topicPage(100, 2));
    list->refreshHeader->startRefreshing();
    finishRequests();
    EXPECT_EQ(rowIds(*list), (std::vector<int64_t>{100, 101}));
    EXPECT_EQ(listRequests().back().parameter("page"), "1");
}

TEST_F(CircleListTest, ATopicDeletedOnItsPageLeavesTheListOnlyWhereItStillIs)
{
    replyJson("forum/allTypeList", topicPage(1, 4));
    auto list = openList();
    driver.selectRow(1);
    driver.settle();
    auto detail = std::dynamic_pointer_cast<ForumDetailViewController>(topScreen());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->title(), "主题帖");
    // The detail screen receives the tapped row, the topic at that row (ID 2) and forumType 10.
    EXPECT_EQ(detail->row, 1);
    EXPECT_EQ(detail->model->ID, 2);
    EXPECT_EQ(detail->forumType, 10);
    ASSERT_TRUE(detail->refreshBlock);

    // The list was reloaded meanwhile: topic 2 now sits at row 2.
    replyJson("forum/allTypeList",
              Json{{"success", 1}, {"data", {forum_testing::topicJson(9), forum_testing::topicJson(1),
                                             forum_testing::topicJson(2)}}}
                  .dump());
    list->refreshHeader->startRefreshing();
    finishRequests();
    // The topic now sits at row 2, not at row 1 where it was opened, and only it leaves.
    detail->refreshBlock(1);
    EXPECT_EQ(rowIds(*list), (std::vector<int64_t>{9, 1}));
    // Gone already: nothing else leaves.
    detail->refreshBlock(1);
    EXPECT_EQ(rowIds(*list), (std::vector<int64_t>{9, 1}));
    driver.pressBack();
    driver.settle();

    // The card's comment button opens the topic without a row or a callback.
    list->gotoFloorDetailWithFloorId(0);
    driver.settle();
    auto plain = std::dynamic_pointer_cast<ForumDetailViewController>(topScreen());
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->model->ID, 9);
    EXPECT_FALSE(plain->refreshBlock);
}

TEST_F(CircleListTest, TheRunnersHostGivesThePostButtonAndClosesThePopupsWhenItGoes)
{
    registerCirclesRoutes();
    registerRoutedScreens();
    auto root = std::make_shared<ui::ViewController>();
    showInTab(root);
    // The registered "QvForumVC" screen is a host with the list as its single child.
    auto host = ScreenRegistry::make("QvForumVC", "");
    ASSERT_TRUE(host);
    root->navigationController()->pushViewController(host, false);
    finishRequests();
    ASSERT_EQ(host->childViewControllers().size(), 1u);
    auto list = std::dynamic_pointer_cast<QvForumVC>(host->childViewControllers()[0]);
    ASSERT_TRUE(list);
    EXPECT_EQ(listRequests().size(), 1u);

    driver.tap(*list->qsCommunityScreeningView()->rightButton());
    driver.settle();
    ASSERT_DOUBLE_EQ(list->qsCommunityExchangeView()->alpha(), 1);
    auto item = host->navigationItem().rightBarButtonItem();
    ASSERT_TRUE(item && item->customView());
    // The host's right bar button posts, closing the open section pop-up first.
    driver.tap(*item->customView());
    driver.settle();
    EXPECT_TRUE(std::dynamic_pointer_cast<PostTopicViewController>(topScreen()));
    EXPECT_DOUBLE_EQ(list->qsCommunityExchangeView()->alpha(), 0);
    EXPECT_FALSE(list->qsCommunityScreeningView()->rightButton()->isSelected());
    // Clears the routes and screens this test registered, since TearDown here does not.
    routes::resetAll();
    ScreenRegistry::reset();
}

}  // namespace
