/*
 * Tests OldCommunityVC, a paged column list whose title at push picks the service path,
 * news/qanto/list or news/sd/list, and which asks page 1 at once. Pages append only when they hold
 * records. An empty or null data page shows a hint each time and leaves the pager. A refusal shows
 * the server's message, and failures leave the rows silently. Rows open
 * QantoNewsDetailViewController with the row's own record, and the type and title depend on the
 * column. The slow-life card, opened through the routes, shows its article and opens it on a tap.
 */
#include <gtest/gtest.h>

#include <set>

#include "foundation/alerts/ViewControllerHUD.h"
#include "news/NewsRoutes.h"
#include "news/QantoNewsDetailViewController.h"
#include "news/columns/CommunityNoHeadCell.h"
#include "news/columns/OldCommunityVC.h"
#include "news/columns/QvSlowLifeView.h"
#include "platform/core/Json.h"
#include "platform/graphics/Image.h"
#include "platform/ui/TableView.h"
#include "tests/news/columns/ColumnsTestSupport.h"

using columns_testing::ColumnsTest;
using columns_testing::pageReply;
using testing_support::CannedReply;
using Params = std::vector<std::pair<std::string, std::string>>;

namespace {

class OldCommunityVCTest : public ColumnsTest {
protected:
    std::shared_ptr<OldCommunityVC> openList(const std::string& title)
    {
        // The title given to push is what picks the column's path.
        auto list = std::make_shared<OldCommunityVC>();
        push(list, title);
        return list;
    }
    void loadMore(OldCommunityVC& list)
    {
        // The settle lets the footer's action send the request, and finishRequests then answers
        // it.
        list.loadMoreFooter->startRefreshing();
        driver.settle();
        finishRequests();
    }
    static std::vector<std::string> titles(const OldCommunityVC& list)
    {
        std::vector<std::string> out;
        for (const auto& item : list.dataArr) {
            out.push_back(item->title);
        }
        return out;
    }
};

TEST_F(OldCommunityVCTest, TheTitleChoosesTheColumnAndTheFirstPageIsAskedAtOnce)
{
    // Two titles share news/sd/list, so both must send the same first-page request.
    const std::pair<const char*, const char*> cases[] = {
        {"MR/MS.Right", "news/qanto/list"}, {"两性百科", "news/sd/list"}, {"慢生活", "news/sd/list"}};
    for (const auto& [title, path] : cases) {
        SCOPED_TRACE(title);
        server().clearRequests();
        replyJson(path, pageReply(1, 3));
        auto list = openList(title);
        ASSERT_EQ(requestsTo(path).size(), 1u);
        EXPECT_EQ(sentTo(path, 0), (Params{{"page", "1"}, {"pageSize", "20"}}));
        EXPECT_EQ(list->dataArr.size(), 3u);
        EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), 3);
        EXPECT_EQ(list->tableView()->backgroundColor(), platform::Color::rgb(242, 242, 242));
        EXPECT_EQ(list->tableView()->contentInset().bottom, 7);
        EXPECT_TRUE(driver.hasText("标题1")) << driver.dump();
        // Popping to the root between cases releases each list before the next is pushed.
        root->navigationController()->popToRootViewController(false);
        driver.settle();
    }
}

TEST_F(OldCommunityVCTest, PagesGrowOnlyWithRecordsAndAnEmptyPageSaysSoEachTime)
{
    replyJson("news/sd/list", pageReply(1, 20));
    auto list = openList("两性百科");
    EXPECT_EQ(list->pager.nextPage(), 2);
    EXPECT_EQ(list->tableView()->rectForRowAtIndexPath(ui::IndexPath{0, 1}).height(), 334);

    replyJson("news/sd/list", pageReply(21, 20));
    loadMore(*list);
    EXPECT_EQ(sentTo("news/sd/list", 1), (Params{{"page", "2"}, {"pageSize", "20"}}));
    EXPECT_EQ(list->dataArr.size(), 40u);
    EXPECT_EQ(list->pager.nextPage(), 3);

    // The same empty reply is used twice. Each time the hint shows and page 3 is asked again,
    // because the pager moved only on pages with records.
    replyJson("news/sd/list", R"({"code":1,"success":1,"message":"","data":[]})");
    for (int round = 0; round < 2; ++round) {
        clearHints();
        loadMore(*list);
        EXPECT_EQ(hints(), std::vector<std::string>{"暂无数据"});
        EXPECT_EQ(sentTo("news/sd/list", 2 + size_t(round)), (Params{{"page", "3"}, {"pageSize", "20"}}));
        EXPECT_EQ(list->pager.nextPage(), 3);
        EXPECT_FALSE(list->loadMoreFooter->isRefreshing());
    }
    const auto shown = titles(*list);
    EXPECT_EQ(std::set<std::string>(shown.begin(), shown.end()).size(), 40u) << "no row twice";
    EXPECT_EQ(shown.front(), "标题1");
    EXPECT_EQ(shown.back(), "标题40");
}

TEST_F(OldCommunityVCTest, TheProgressIndicatorShowsWhileAPageLoads)
{
    // The held reply keeps the request open, so the progress indicator can be seen, with an empty
    // label, before the reply is released.
    server().reply("POST", "/a2a/news/sd/list", CannedReply::json(pageReply(1, 2)).heldBack());
    auto list = std::make_shared<OldCommunityVC>();
    push(list, "两性百科", false);
    auto hud = HUD(*list);
    ASSERT_NE(hud, nullptr);
    EXPECT_FALSE(hud->isHidden());
    EXPECT_EQ(hud->labelText(), "");
    server().releaseHeld();
    finishRequests();
    EXPECT_TRUE(HUD(*list)->isHidden());
    EXPECT_EQ(list->dataArr.size(), 2u);
}

TEST_F(OldCommunityVCTest, RefusalsAndFailuresLeaveTheRows)
{
    replyJson("news/sd/list", pageReply(1, 20));
    auto list = openList("两性百科");

    struct Case {
        const char* name;
        CannedReply reply;
        std::vector<std::string> hints;
    };
    // A refusal shows the server's message, and a success with null data shows the same hint as an
    // empty page. Replies that are not a dictionary, server errors, dropped connections and bad
    // JSON show nothing. Every case keeps the twenty rows, leaves the pager at 2, stops the footer
    // and hides the indicator.
    const Case cases[] = {
        {"refused", CannedReply::json(R"({"code":0,"success":0,"message":"稍后再试","data":null})"), {"稍后再试"}},
        {"null data", CannedReply::json(R"({"code":1,"success":1,"data":null})"), {"暂无数据"}},
        {"not a dictionary", CannedReply::json("[1,2]"), {}},
        {"server error", CannedReply::failure(500), {}},
        {"dropped", CannedReply::dropped(), {}},
        {"not JSON", CannedReply::malformedJson(), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearHints();
        server().reply("POST", "/a2a/news/sd/list", c.reply);
        loadMore(*list);
        EXPECT_EQ(hints(), c.hints);
        EXPECT_EQ(list->dataArr.size(), 20u);
        EXPECT_EQ(list->pager.nextPage(), 2);
        EXPECT_FALSE(list->loadMoreFooter->isRefreshing());
        EXPECT_TRUE(HUD(*list)->isHidden());
    }
}

TEST_F(OldCommunityVCTest, ARowOpensTheDetailPageOfItsColumn)
{
    struct Case {
        const char* title;
        const char* path;
        int64_t type;
        const char* pageTitle;
    };
    // The sd column opens type 1 with a page title; the qanto column opens type 0 with an empty
    // title. Neither sets isImpression.
    const Case cases[] = {{"两性百科", "news/sd/list", 1, "详情"}, {"MR/MS.Right", "news/qanto/list", 0, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        replyJson(c.path, pageReply(1, 3));
        auto list = openList(c.title);
        driver.selectRow(1, 0, list->tableView().get());
        driver.settle();
        auto* page = dynamic_cast<QantoNewsDetailViewController*>(driver.topScreen());
        ASSERT_NE(page, nullptr) << driver.dump();
        EXPECT_EQ(page->model, list->dataArr[1]) << "the very record of the row";
        EXPECT_EQ(page->type, c.type);
        EXPECT_FALSE(page->isImpression);
        EXPECT_EQ(page->title(), c.pageTitle);
        finishRequests();
        root->navigationController()->popToRootViewController(false);
        driver.settle();
    }
}

TEST_F(OldCommunityVCTest, ARowShowsItsCard)
{
    replyJson("news/qanto/list", pageReply(1, 1));
    auto list = openList("MR/MS.Right");
    // The card for row 0 holds the row's own record and shows its title and summary with no
    // selection highlight.
    auto cell = std::dynamic_pointer_cast<CommunityNoHeadCell>(
        list->tableView()->cellForRowAtIndexPath(ui::IndexPath{0, 0}));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->newsModel, list->dataArr[0]);
    EXPECT_EQ(cell->themeLabel->text(), "标题1");
    EXPECT_EQ(cell->introLabel->text(), "摘要1");
    EXPECT_EQ(cell->selectionStyle(), ui::TableViewCellSelectionStyle::None);
    EXPECT_EQ(cell->backgroundColor(), platform::Color::rgb(242, 242, 242));
}

TEST_F(OldCommunityVCTest, TheSlowLifeCardShowsItsArticleAndOpensIt)
{
    // Routes are registered and the root shown before the card is opened by route with its frame,
    // and card.screen() gives its view.
    registerNewsRoutes();
    showRoot();
    auto card = routes::open<routes::QvSlowLifeView>(ui::Rect(0, 200, 375, 100));
    ASSERT_TRUE(card);
    auto item = item_testing::makeItem("77", "3", "1");
    card->setModel(item);
    auto* view = dynamic_cast<QvSlowLifeView*>(card.screen().get());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->frame(), ui::Rect(0, 200, 375, 100));
    EXPECT_EQ(view->defaultLabel->text(), "标题77");
    EXPECT_EQ(view->bgImageView->contentMode(), platform::ContentMode::AspectFill);
    ASSERT_NE(view->bgImageView->image(), nullptr);
    // The item has no cover picture, so the picture view shows the named placeholder, filling and
    // clipped to its frame.
    EXPECT_EQ(view->bgImageView->image()->name(), "PlaceHolder") << "no cover picture";
    EXPECT_TRUE(view->bgImageView->clipsToBounds());
    // The card is added to the root view so taps on its parts reach it.
    root->view()->addSubview(card.screen());
    driver.settle();

    // A tap on either the label or the picture opens the same record with type 1, titled like the
    // column whose title picks news/sd/list.
    for (ui::View* part : {static_cast<ui::View*>(view->defaultLabel.get()), static_cast<ui::View*>(view->bgImageView.get())}) {
        driver.tap(*part);
        driver.settle();
        auto* page = dynamic_cast<QantoNewsDetailViewController*>(driver.topScreen());
        ASSERT_NE(page, nullptr) << driver.dump();
        EXPECT_EQ(page->model, item);
        EXPECT_EQ(page->type, 1);
        EXPECT_FALSE(page->isImpression);
        EXPECT_EQ(page->title(), "两性百科");
        finishRequests();
        root->navigationController()->popToRootViewController(false);
        driver.settle();
    }
}

}  // namespace
