/*
 * These tests drive ForumListViewController, a section's topic list, against canned replies.
 * Opening the list asks forum/typeTop for pinned topics and then forum/typeList for page 1; pinned
 * rows fill table section 0 and topic cards fill section 1. The fixture's openSection shows a
 * configured list and finishes its requests. servePages answers typeList according to each
 * request's page parameter, paths() records the order in which the two list endpoints were hit,
 * and openSortMenu taps right item 0. Each test then checks one behaviour: failures, paging,
 * sorting, row layout, opening topics, deletion or posting.
 */
#include <gtest/gtest.h>

#include "circles/compose/PostTopicViewController.h"
#include "circles/sections/ForumListViewController.h"
#include "foundation/menus/TvDropDownMenuWithImageVc.h"
#include "foundation/menus/TvDropdownMenu.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "platform/core/Json.h"
#include "tests/circles/sections/SectionScreenTest.h"

using namespace sections_testing;
using forum_testing::topicJson;
using platform::Json;
using testing_support::CannedReply;

namespace {

using Params = std::vector<std::pair<std::string, std::string>>;

class SectionTopicListTest : public SectionScreenTest {
protected:
    // Section 12 is the default, matching the forumType 12 that several tests expect to be sent;
    // finishRequests runs before returning, so the list has already handled both replies.
    std::shared_ptr<ForumListViewController> openSection(int64_t section = 12)
    {
        auto list = std::make_shared<ForumListViewController>();
        list->setForumType(section);
        list->setTitle("约会必杀技");
        list->setIconImg(platform::Image::named("forum_section_logo3"));
        list->setDescribStr("约会套路一网打尽");
        show(list);
        finishRequests();
        return list;
    }
    // The list request that answers each page from `pages` (page n from
    // entry n - 1; past the end an empty page).
    void servePages(std::vector<std::vector<int64_t>> pages)
    {
        // The pages vector is captured by value, so the handler keeps its own copy after
        // servePages returns.
        server().handle("POST", "/a2a/forum/typeList", [pages](const testing_support::RecordedRequest& request) {
            const size_t page = size_t(std::stoll(request.parameter("page")));
            // Page n reads entry n - 1; page 0 or a page past the end gets an empty list, e.g.
            // with three entries page 4 is empty and page 2 gets pages[1].
            const std::vector<int64_t> ids = page >= 1 && page <= pages.size() ? pages[page - 1] : std::vector<int64_t>{};
            return CannedReply::json(topicsReply(ids));
        });
    }
    static std::vector<int64_t> ids(const std::vector<ForumListDataModelPtr>& topics)
    {
        std::vector<int64_t> out;
        for (const auto& topic : topics) {
            // The ids keep the model order, so comparisons check order as well as content.
            out.push_back(topic->ID);
        }
        return out;
    }
    std::vector<std::string> paths()
    {
        std::vector<std::string> out;
        for (const auto& request : server().requests()) {
            if (request.path == "/a2a/forum/typeTop" || request.path == "/a2a/forum/typeList") {
                // substr(5) drops the five characters "/a2a/", so "/a2a/forum/typeList" becomes
                // "forum/typeList", the form that requestsTo takes.
                out.push_back(request.path.substr(5));
            }
        }
        return out;
    }
    std::shared_ptr<TvDropDownMenuWithImageVc> openSortMenu()
    {
        // Right item 0 opens the sort menu; item 1 opens the composer, as the posting test shows.
        tapRightItem(*shown, 0);
        driver.settle();
        auto menu = driver.findOf<TvDropdownMenu>();
        // Null comes back when no dropdown menu is on screen or its content is not the image menu,
        // so callers assert on the result.
        return menu ? std::dynamic_pointer_cast<TvDropDownMenuWithImageVc>(menu->contentController()) : nullptr;
    }
};

TEST_F(SectionTopicListTest, PinnedTopicsAreAskedForBeforeTheFirstPage)
{
    replyJson("forum/typeTop", topicsReply({501, 502}, 0, 12));
    replyJson("forum/typeList", topicsReply(idRange(1, 3), 0, 12));
    auto list = openSection();
    // The order of recorded requests shows that the pinned request goes out before the first page.
    EXPECT_EQ(paths(), (std::vector<std::string>{"forum/typeTop", "forum/typeList"}));
    EXPECT_EQ(sentParameters(requestsTo("forum/typeTop")[0]), (Params{{"forumType", "12"}}));
    EXPECT_EQ(sentParameters(requestsTo("forum/typeList")[0]),
              (Params{{"forumType", "12"}, {"page", "1"}, {"pageSize", "20"}, {"sort", "1"}}));
    EXPECT_EQ(requestsTo("forum/typeList")[0].header("token"), "TOKEN");
    EXPECT_EQ(ids(list->shownTopList()), (std::vector<int64_t>{501, 502}));
    EXPECT_EQ(ids(list->forumListArr), (std::vector<int64_t>{1, 2, 3}));
    // One page has loaded, so the next load-more asks for page 2.
    EXPECT_EQ(list->pager.nextPage(), 2);
    EXPECT_FALSE(list->refreshHeader->isRefreshing());
    EXPECT_TRUE(driver.hasText("话题501"));
    EXPECT_TRUE(driver.hasText("话题1"));
    EXPECT_TRUE(driver.hasText("约会套路一网打尽"));
    // The two right items are the sort menu (index 0) and the composer (index 1).
    EXPECT_EQ(list->navigationItem().rightBarButtonItems().size(), 2u);
}

// The pinned rows show a title as the cards under them do: face codes as faces.
TEST_F(SectionTopicListTest, PinnedRowsShowFaceCodesAsFaces)
{
    Json pinned = Json::array();
    for (const char* title : {"异地三年，终于见面了[:D]（2）", "今天换了新发型[:p]"}) {
        // pinned.size() is 0 and then 1, so the two pinned topics get ids 501 and 502.
        Json topic = topicJson(501 + int64_t(pinned.size()), 0, 12);
        topic["title"] = title;
        pinned.push_back(topic);
    }
    replyJson("forum/typeTop", Json{{"success", 1}, {"code", 1}, {"message", ""}, {"data", pinned}}.dump());
    Json card = topicJson(1, 0, 12);
    card["title"] = "异地三年，终于见面了[:D]";
    replyJson("forum/typeList", Json{{"success", 1}, {"code", 1}, {"message", ""}, {"data", Json::array({card})}}.dump());
    openSection();
    EXPECT_TRUE(driver.hasText("异地三年，终于见面了😁（2）"));
    EXPECT_TRUE(driver.hasText("今天换了新发型😄"));
    EXPECT_TRUE(driver.hasText("异地三年，终于见面了😁"));
    // The raw code must no longer appear in the pinned row, only the face.
    EXPECT_FALSE(driver.hasText("异地三年，终于见面了[:D]（2）"));
}

TEST_F(SectionTopicListTest, EachFailureStopsTheControlsAndKeepsRowsAndPage)
{
    replyJson("forum/typeTop", topicsReply({501}));
    replyJson("forum/typeList", topicsReply(idRange(1, 3)));
    auto list = openSection();
    ASSERT_EQ(list->forumListArr.size(), 3u);

    // Each case gives the next replies for typeTop and typeList, says whether the list request
    // goes out, and lists the expected hints and the pinned ids left afterwards.
    struct Case {
        const char* name;
        CannedReply top;
        CannedReply page;
        bool listAsked;
        std::vector<std::string> hints;
        std::vector<int64_t> pinnedAfter;
    };
    const std::string pinned = topicsReply({501});
    // A pinned reply that is unsuccessful still leads to the list request but empties the pinned
    // rows, while a pinned network or JSON failure stops before the list request and keeps 501.
    const Case cases[] = {
        {"pinned unsuccessful", CannedReply::json(R"({"success":0,"message":"置顶暂不可用"})"),
         CannedReply::json(topicsReply({})), true, {"置顶暂不可用"}, {}},
        {"pinned network failure", CannedReply::dropped(), CannedReply::json(topicsReply(idRange(7, 2))), false, {}, {501}},
        {"pinned not JSON", CannedReply::malformedJson(), CannedReply::json(topicsReply(idRange(7, 2))), false,
         {"未能读取数据，因为它的格式不正确。"}, {501}},
        {"list unsuccessful", CannedReply::json(pinned), CannedReply::json(R"({"success":0,"message":"列表暂不可用"})"),
         true, {"列表暂不可用"}, {501}},
        {"list network failure", CannedReply::json(pinned), CannedReply::dropped(), true, {}, {501}},
        {"list data null", CannedReply::json(pinned), CannedReply::json(R"({"success":1,"data":null})"), true,
         {"网络错误"}, {501}},
        {"list data not a list", CannedReply::json(pinned), CannedReply::json(R"({"success":1,"data":{"id":1}})"),
         true, {"网络错误"}, {501}},
        {"list not JSON", CannedReply::json(pinned), CannedReply::malformedJson(), true,
         {"未能读取数据，因为它的格式不正确。"}, {501}},
        {"empty page", CannedReply::json(pinned), CannedReply::json(topicsReply({})), true, {}, {501}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Back to one pinned topic and three cards.
        replyJson("forum/typeTop", pinned);
        replyJson("forum/typeList", topicsReply(idRange(1, 3)));
        pullDown(*list->tableView);
        // The reset's hints are cleared, so only this case's hints are compared.
        clearHints();
        ASSERT_EQ(ids(list->forumListArr), (std::vector<int64_t>{1, 2, 3}));

        server().reply("POST", "/a2a/forum/typeTop", c.top);
        server().reply("POST", "/a2a/forum/typeList", c.page);
        // Counting first lets the check tell whether this refresh reached the list request.
        const size_t listRequests = requestsTo("forum/typeList").size();
        pullDown(*list->tableView);
        EXPECT_EQ(requestsTo("forum/typeList").size(), listRequests + (c.listAsked ? 1 : 0));
        EXPECT_FALSE(list->refreshHeader->isRefreshing());
        EXPECT_FALSE(list->loadMoreFooter->isRefreshing());
        EXPECT_EQ(ids(list->forumListArr), (std::vector<int64_t>{1, 2, 3}));
        // The refresh asked for page 1; a failed one leaves the page after the one shown to load more.
        if (c.listAsked) {
            EXPECT_EQ(requestsTo("forum/typeList").back().parameter("page"), "1");
        }
        // No failure, and not even an empty page, resets paging: the next page stays 2.
        EXPECT_EQ(list->pager.nextPage(), 2);
        EXPECT_EQ(hints(), c.hints);
        EXPECT_EQ(ids(list->shownTopList()), c.pinnedAfter);
        // Section 0 has as many rows as pinned topics remain: 0 for the unsuccessful pinned reply
        // and 1 otherwise.
        EXPECT_EQ(list->tableView->numberOfRowsInSection(0), int(c.pinnedAfter.size()));
        // Passes when there is no HUD at all or when it is hidden.
        EXPECT_FALSE(HUD(*list) && !HUD(*list)->isHidden());
        // A load-more after a failure works again.
        EXPECT_FALSE(list->loadMoreFooter->isShowingNoMoreData());
    }
}

TEST_F(SectionTopicListTest, PagesAppendUntilAnEmptyPageWhichIsAskedForAgain)
{
    // Page sizes of 20, 20 and 5 give 45 rows after opening and two pull-ups.
    servePages({idRange(1, 20), idRange(21, 20), idRange(41, 5)});
    auto list = openSection();
    pullUp(*list->tableView);
    pullUp(*list->tableView);
    EXPECT_EQ(list->forumListArr.size(), 45u);
    EXPECT_EQ(list->pager.nextPage(), 4);
    pullUp(*list->tableView);
    // The empty page 4 leaves nextPage at 4, so the following pull-up asks for page 4 again.
    EXPECT_EQ(list->pager.nextPage(), 4);
    EXPECT_EQ(list->forumListArr.size(), 45u);
    EXPECT_FALSE(list->loadMoreFooter->isRefreshing());
    pullUp(*list->tableView);
    auto requests = requestsTo("forum/typeList");
    std::vector<std::string> pages;
    for (const auto& request : requests) {
        pages.push_back(request.parameter("page"));
    }
    EXPECT_EQ(pages, (std::vector<std::string>{"1", "2", "3", "4", "4"}));
    // Load-more asks for no pinned topics.
    EXPECT_EQ(requestsTo("forum/typeTop").size(), 1u);

    // A refresh whose first page comes back empty keeps the rows.
    servePages({});
    pullDown(*list->tableView);
    EXPECT_EQ(list->forumListArr.size(), 45u);
    EXPECT_EQ(requestsTo("forum/typeList").back().parameter("page"), "1");
    // A refresh with topics replaces them.
    servePages({idRange(100, 2)});
    pullDown(*list->tableView);
    // A refresh with topics replaces the rows rather than appending, and paging restarts at 2.
    EXPECT_EQ(ids(list->forumListArr), (std::vector<int64_t>{100, 101}));
    EXPECT_EQ(list->pager.nextPage(), 2);
}

TEST_F(SectionTopicListTest, TheSortMenuSendsItsCodeAndMarksTheChosenRow)
{
    replyJson("forum/typeTop", topicsReply({501}));
    replyJson("forum/typeList", topicsReply(idRange(1, 2)));
    auto list = openSection();
    auto menu = openSortMenu();
    ASSERT_TRUE(menu) << driver.dump();
    EXPECT_EQ(menu->titleDataSourceArr, (std::vector<std::string>{"按最近更新", "按发帖时间", "按回复数", "按点赞数"}));
    auto iconNames = [](const std::vector<platform::ImagePtr>& images) {
        std::vector<std::string> names;
        for (const auto& image : images) {
            names.push_back(image ? image->name() : "(none)");
        }
        return names;
    };
    EXPECT_EQ(iconNames(menu->imageDataSourceArr),
              (std::vector<std::string>{"Community_pop_recent_selected", "Community_pop_publishtime",
                                        "Community_pop_comment", "Community_pop_like"}));
    // The menu's orientation value is checked as it stands.
    EXPECT_EQ(driver.findOf<TvDropdownMenu>()->orendation(), 2u);
    driver.tap("按点赞数");
    driver.settle();
    finishRequests();
    EXPECT_FALSE(driver.findOf<TvDropdownMenu>());
    // The pinned topics again, then page 1 in the new order.
    EXPECT_EQ(requestsTo("forum/typeTop").size(), 2u);
    EXPECT_EQ(sentParameters(requestsTo("forum/typeList").back()),
              (Params{{"forumType", "12"}, {"page", "1"}, {"pageSize", "20"}, {"sort", "4"}}));
    // The fourth row maps to code 4, the row index plus 1.
    EXPECT_EQ(list->sort, 4);

    const struct {
        const char* title;
        int64_t code;
        int chosen;
    } rows[] = {{"按回复数", 3, 2}, {"按发帖时间", 2, 1}, {"按最近更新", 1, 0}};
    auto before = openSortMenu();
    ASSERT_TRUE(before);
    // The reopened menu marks the like row as selected and shows the recent row plain.
    EXPECT_EQ(iconNames(before->imageDataSourceArr)[3], "Community_pop_like_selected");
    EXPECT_EQ(iconNames(before->imageDataSourceArr)[0], "Community_pop_recent");
    // Going back to the first sort means the loop starts from code 1.
    driver.tap("按最近更新");
    driver.settle();
    finishRequests();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.title);
        ASSERT_TRUE(openSortMenu());
        driver.tap(row.title);
        driver.settle();
        finishRequests();
        EXPECT_EQ(requestsTo("forum/typeList").back().parameter("sort"), std::to_string(row.code));
        // The list's own icon array is checked, not the one in the menu that was just closed.
        auto names = iconNames(list->menuImgArr);
        for (int i = 0; i < 4; ++i) {
            // Exactly one icon name ends in "_selected", the one at the chosen index.
            EXPECT_EQ(names[size_t(i)].ends_with("_selected"), i == row.chosen) << i;
        }
    }
}

TEST_F(SectionTopicListTest, PinnedRowsHaveSeparatorsAndTheSectionsTheirHeights)
{
    replyJson("forum/typeList", topicsReply(idRange(1, 2)));
    auto list = openSection();
    auto& table = *list->tableView;
    // SetUp's empty typeTop reply leaves no pinned rows, so section 0 has no rows and its header
    // is 0 high.
    EXPECT_EQ(table.numberOfRowsInSection(0), 0);
    EXPECT_DOUBLE_EQ(list->heightForHeaderInSection(table, 0), 0);
    EXPECT_DOUBLE_EQ(list->heightForFooterInSection(table, 1), 5);

    replyJson("forum/typeTop", topicsReply({501, 502, 503}));
    pullDown(table);
    ASSERT_EQ(table.numberOfRowsInSection(0), 3);
    EXPECT_DOUBLE_EQ(list->heightForHeaderInSection(table, 0), 5);
    // These heights are only asserted to be near zero, not exactly zero.
    EXPECT_LT(list->heightForHeaderInSection(table, 1), 1e-6);
    EXPECT_LT(list->heightForFooterInSection(table, 0), 1e-6);
    EXPECT_DOUBLE_EQ(list->heightForFooterInSection(table, 1), 5);
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        // Each pinned row is 40 high, and the separator frame at y 39 with height 1 is its last
        // line.
        EXPECT_DOUBLE_EQ(list->heightForRowAtIndexPath(table, {0, row}), 40);
        auto cell = list->cellForRowAtIndexPath(table, {0, row});
        const auto& subviews = cell->contentView()->subviews();
        // Tag, title and, but on the last row, the separator.
        ASSERT_EQ(subviews.size(), row < 2 ? 3u : 2u);
        EXPECT_EQ(ui::Driver::textOf(*subviews[0]), "置顶");
        EXPECT_EQ(ui::Driver::textOf(*subviews[1]), "话题" + std::to_string(501 + row));
        if (row < 2) {
            // The separator is inset 10 from the left and runs across the rest of the screen
            // width.
            EXPECT_EQ(subviews[2]->frame(), ui::Rect(10, 39, ui::Screen::bounds().width() - 10, 1));
        }
        // Built anew on every use, never piled up.
        EXPECT_EQ(list->cellForRowAtIndexPath(table, {0, row})->contentView()->subviews().size(), subviews.size());
    }
}

TEST_F(SectionTopicListTest, PinnedRowsChangeOnlyWithTheListAnswer)
{
    replyJson("forum/typeTop", topicsReply({501, 502, 503}));
    replyJson("forum/typeList", topicsReply(idRange(1, 2)));
    auto list = openSection();
    ASSERT_EQ(list->tableView->numberOfRowsInSection(0), 3);

    // The new pinned list is in, the list page is still on its way.
    replyJson("forum/typeTop", topicsReply({601}));
    // The list reply is delayed by one second, so the state between the two replies can be
    // observed.
    server().reply("POST", "/a2a/forum/typeList", CannedReply::json(topicsReply(idRange(1, 2))).after(1.0));
    list->refreshHeader->startRefreshing();
    // A second list request means the new pinned reply has already been handled.
    waitUntil([&] { return requestsTo("forum/typeList").size() == 2; });
    // topListArr already holds the single new topic while the table still shows the old three
    // rows.
    EXPECT_EQ(list->topListArr.size(), 1u);
    // The table still shows the last three and can draw each of them.
    EXPECT_EQ(list->tableView->numberOfRowsInSection(0), 3);
    // After reloadData the table still has three pinned rows, even though topListArr now holds
    // one, and each must still draw.
    list->tableView->reloadData();
    for (int row = 0; row < 3; ++row) {
        EXPECT_TRUE(list->cellForRowAtIndexPath(*list->tableView, {0, row}));
    }
    finishRequests();
    // Only after the list reply do the shown pinned rows become the new list.
    EXPECT_EQ(ids(list->shownTopList()), (std::vector<int64_t>{601}));
    EXPECT_EQ(list->tableView->numberOfRowsInSection(0), 1);
}

TEST_F(SectionTopicListTest, OpenersGiveTitleSectionRowAndRefreshAsEachTapAsks)
{
    replyJson("forum/typeTop", topicsReply({501, 502}, 0, 12));
    // The cards carry forumType 12, 13 and 11, so the tests can tell the section's type from the
    // topic's.
    Json page = Json::array({topicJson(1, 0, 12), topicJson(2, 0, 13), topicJson(3, 0, 11)});
    replyJson("forum/typeList", Json{{"success", 1}, {"data", page}}.dump());
    auto list = openSection();

    struct Case {
        const char* name;
        int section;
        int row;
        bool commentButton;
        const char* title;
        int64_t topic;
        int64_t forumType;
        int64_t row_;
        bool refresh;
    };
    // A card at row 1 whose topic has forumType 13 opens with forumType 12, the section's, while
    // the comment button on topic 3 opens with 11, row 0 and no refresh block.
    const Case cases[] = {
        {"pinned row", 0, 1, false, "置顶帖", 502, 12, 1, false},
        {"card", 1, 1, false, "主题帖", 2, 12, 1, true},
        {"comment button", 1, 2, true, "主题帖", 3, 11, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.commentButton) {
            auto cell = std::dynamic_pointer_cast<ForumListCodeCell>(
                list->tableView->cellForRowAtIndexPath({c.section, c.row}));
            ASSERT_TRUE(cell);
            // This case opens the topic through the cell's comment button instead of selecting the
            // row.
            driver.tap(*cell->commentBtn);
        } else {
            driver.selectRow(c.row, c.section, list->tableView.get());
        }
        driver.settle();
        auto topic = shownTopic();
        ASSERT_TRUE(topic);
        EXPECT_EQ(topic->title(), c.title);
        EXPECT_EQ(topic->model->ID, c.topic);
        EXPECT_EQ(topic->forumType, c.forumType);
        EXPECT_EQ(topic->row, c.row_);
        EXPECT_EQ(bool(topic->refreshBlock), c.refresh);
        finishRequests();
        // Going back before the next case keeps shownTopic from reading an older topic screen.
        driver.pressBack();
        driver.settle();
    }
}

TEST_F(SectionTopicListTest, ADeletedTopicLeavesOnlyWhereItStillIs)
{
    replyJson("forum/typeList", topicsReply(idRange(1, 4)));
    auto list = openSection();
    // Row 2 of the cards section holds topic 3.
    driver.selectRow(2, 1, list->tableView.get());
    driver.settle();
    auto topic = shownTopic();
    ASSERT_TRUE(topic && topic->refreshBlock);
    // The refresh block is copied so it can be called after the topic screen has been popped.
    auto refresh = topic->refreshBlock;
    finishRequests();
    driver.pressBack();
    driver.settle();

    // Meanwhile the first card went: the topic is now at row 1.
    list->pager.remove("1");
    list->tableView->reloadData();
    // Called with 2, the block removes topic 3 from where it is now, leaving 2 and 4.
    refresh(2);
    driver.settle();
    EXPECT_EQ(ids(list->forumListArr), (std::vector<int64_t>{2, 4}));
    // Called again, nothing is left to remove.
    refresh(2);
    EXPECT_EQ(ids(list->forumListArr), (std::vector<int64_t>{2, 4}));
    EXPECT_EQ(list->tableView->numberOfRowsInSection(1), 2);
}

TEST_F(SectionTopicListTest, PostingOpensTheComposerForThisSectionAndReloadsPageOne)
{
    replyJson("forum/typeList", topicsReply(idRange(1, 20)));
    auto list = openSection(13);
    // The same 20-topic reply fills page 1 and page 2, so one pull-up takes nextPage to 3.
    pullUp(*list->tableView);
    ASSERT_EQ(list->pager.nextPage(), 3);
    // The count is taken first, so the check can show that reloading after a post skips the pinned
    // request.
    const size_t pinnedRequests = requestsTo("forum/typeTop").size();

    tapRightItem(*list, 1);
    driver.settle();
    auto composer = std::dynamic_pointer_cast<PostTopicViewController>(topScreen());
    ASSERT_TRUE(composer) << driver.dump();
    EXPECT_EQ(composer->forumType, 13);
    EXPECT_EQ(composer->postViewVC, 1u);
    EXPECT_EQ(composer->mostImgsCount, 6);
    ASSERT_TRUE(composer->block);

    replyJson("forum/typeList", topicsReply(idRange(900, 1), 0, 13));
    // true reports a post, so page 1 of section 13 is reloaded and replaces the rows.
    composer->block(true);
    finishRequests();
    EXPECT_EQ(requestsTo("forum/typeList").back().parameter("page"), "1");
    EXPECT_EQ(requestsTo("forum/typeList").back().parameter("forumType"), "13");
    EXPECT_EQ(requestsTo("forum/typeTop").size(), pinnedRequests);
    EXPECT_EQ(ids(list->forumListArr), (std::vector<int64_t>{900}));
    EXPECT_EQ(list->pager.nextPage(), 2);
    // A composer that reports no post changes nothing.
    const size_t listRequests = requestsTo("forum/typeList").size();
    // false reports no post and sends no request.
    composer->block(false);
    finishRequests();
    EXPECT_EQ(requestsTo("forum/typeList").size(), listRequests);
}

}  // namespace
