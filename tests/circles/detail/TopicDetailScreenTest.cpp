/*
 * Runs the topic detail page against a scripted server and checks its screen-level behaviour. The
 * areas covered are paged floor loading, failed and malformed pages, the order and owner-filter
 * menu, and stale pages dropped after a restart. Also covered are restarts that keep the old
 * floors until replaced, reporting, deleting and chatting from the head, and opening floor pages.
 * TopicDetailScreenTest adds a page server that slices a fixed number of floors by page, size and
 * sort, plus menu and indicator helpers. TopicReplyTest adds the composer bar: compose types text
 * and hands photos to the bar's callback, and send taps the done button and waits for every
 * transfer. Its tests check uploads, publishing, failure hints and how the bar moves with the
 * keyboard and the photo panel.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "circles/floor/ForumFloorDetailVc.h"
#include "foundation/requests/TvHttpTool.h"
#include "foundation/account/TvTools.h"
#include "circles/compose/ForumDetailPostView.h"
#include "platform/ui/Keyboard.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "platform/core/NotificationCenter.h"
#include "platform/graphics/Image.h"
#include "platform/ui/LoadingOverlay.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "tests/circles/detail/TopicDetailTestSupport.h"

using namespace topic_detail_testing;
using forum_testing::topicJson;
using platform::Json;
using testing_support::CannedReply;
using testing_support::RecordedRequest;

namespace {

// Floor ids in table order, so paging, sorting and removal compare as one vector.
std::vector<int64_t> floorIds(const ForumDetailViewController& screen)
{
    std::vector<int64_t> ids;
    for (const auto& floor : screen.floorDataSourceArray) {
        ids.push_back(floor->ID);
    }
    return ids;
}

// Inclusive at both ends: range(1, 3) is {1, 2, 3}. It is empty when first is past last.
std::vector<int64_t> range(int64_t first, int64_t last)
{
    std::vector<int64_t> out;
    for (int64_t i = first; i <= last; ++i) {
        out.push_back(i);
    }
    return out;
}

// A topic of member 100009 (not the logged-in member) with `pictures` pictures.
Json othersTopic(int pictures = 0)
{
    // topicJson gives topic 7 by the logged-in member. Overriding the number and name makes it
    // another member's, which turns the head button into chat.
    Json topic = topicJson(7, pictures);
    topic["pomar"] = "100009";
    topic["userName"] = "小海";
    return topic;
}

class TopicDetailScreenTest : public TopicDetailTest {
protected:
    // Serves a topic of `total` floors page by page, in either order.
    void serveFloors(int total)
    {
        // Every detailed-show request is answered from its own parameters, so any page in either
        // order can be asked for any number of times.
        server().handle("POST", "/a2a/forumReply/detailedShow", [total](const RecordedRequest& request) {
            const int page = std::stoi(request.parameter("page"));
            const int size = std::stoi(request.parameter("pageSize"));
            const bool reversed = request.parameter("sort") == "2";
            Json data = Json::array();
            // Page p of size s covers indices (p-1)*s up to p*s, cut off at total. With 45 floors
            // and size 20, page 3 gives indices 40 to 44 and page 4 gives none.
            for (int i = (page - 1) * size; i < total && i < page * size; ++i) {
                FloorSpec spec;
                // Ascending ids are the index plus 1. Sort 2 counts down from total, so the
                // reversed page 1 of 45 runs from 45 down to 26.
                spec.id = reversed ? total - i : i + 1;
                data.push_back(floorJson(spec));
            }
            return CannedReply::json(Json{{"success", 1}, {"data", data}}.dump());
        });
    }
    void chooseMenu(const std::string& title)
    {
        // The right bar button opens the menu, and the item is picked by its title. finishRequests
        // lets any load it starts finish before the test reads the list.
        driver.tap(*detail->navigationItem().rightBarButtonItem()->customView());
        driver.settle();
        driver.tap(title);
        driver.settle();
        finishRequests();
    }
    bool indicatorShown() const
    {
        // A HUD that exists but is hidden counts as not shown.
        auto hud = HUD(*detail);
        return hud && !hud->isHidden();
    }
    // at throws when the menu has fewer images than the index asks for.
    std::string menuImage(size_t index) const { return detail->titleMenuImageArr.at(index)->name(); }
};

TEST_F(TopicDetailScreenTest, FloorsComePageByPageAndAnEmptyPageChangesNothing)
{
    serveFloors(45);
    open(othersTopic());
    auto requests = requestsTo("forumReply/detailedShow");
    ASSERT_EQ(requests.size(), 1u);
    // The first load asks for page 1, 20 floors, in sort 1.
    EXPECT_EQ(sent(requests[0]), (Params{{"id", "7"}, {"page", "1"}, {"pageSize", "20"}, {"sort", "1"}}));
    EXPECT_EQ(floorIds(*detail), range(1, 20));
    EXPECT_EQ(detail->tableView->numberOfRowsInSection(0), 20);

    pullUp();
    EXPECT_EQ(floorIds(*detail), range(1, 40));
    pullUp();
    EXPECT_EQ(floorIds(*detail), range(1, 45));
    // The fourth page is empty: the list stays, and the next pull asks for it again.
    pullUp();
    EXPECT_EQ(floorIds(*detail), range(1, 45));
    // An empty page does not advance the pager, so it stays at 4 and the next pull repeats the
    // request.
    EXPECT_EQ(detail->pager.nextPage(), 4);
    pullUp();
    requests = requestsTo("forumReply/detailedShow");
    // Five requests in all: pages 1 to 3, then page 4 twice.
    ASSERT_EQ(requests.size(), 5u);
    EXPECT_EQ(requests[3].parameter("page"), "4");
    EXPECT_EQ(requests[4].parameter("page"), "4");
    EXPECT_FALSE(indicatorShown());
    // Both the indicator and the footer's refreshing state end after an empty page.
    EXPECT_FALSE(detail->loadMoreFooter->isRefreshing());
}

TEST_F(TopicDetailScreenTest, AFailedFirstPageLeavesAnEmptyTableThatAsksForPageOneAgain)
{
    // A dropped first page leaves no floors and no hint, while the head stays as the table header.
    server().reply("POST", "/a2a/forumReply/detailedShow", CannedReply::dropped());
    open(othersTopic());
    EXPECT_TRUE(detail->floorDataSourceArray.empty());
    EXPECT_FALSE(indicatorShown());
    EXPECT_TRUE(hints().empty());
    ASSERT_TRUE(detail->tableView->tableHeaderView());

    replyFloors(floorPage(1, 3));
    // With nothing loaded, the pager still points at page 1, so the pull repeats it.
    pullUp();
    auto requests = requestsTo("forumReply/detailedShow");
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].parameter("page"), "1");
    EXPECT_EQ(floorIds(*detail), range(1, 3));
}

TEST_F(TopicDetailScreenTest, BadPagesShowAHintAndKeepTheList)
{
    struct Case {
        const char* name;
        CannedReply reply;
        const char* hint;
    };
    // A null hint means one hint whose text goes unchecked. An empty hint marks the one case that
    // succeeds.
    const Case cases[] = {
        {"refused", CannedReply::json(R"({"success": 0, "message": "帖子已删除"})"), "帖子已删除"},
        {"data null", CannedReply::json(R"({"success": 1, "data": null})"), "网络错误"},
        {"data not a list", CannedReply::json(R"({"success": 1, "data": {"id": 3}})"), "网络错误"},
        {"not a dictionary", CannedReply::json(R"([1, 2])"), "网络错误"},
        {"frmList null is fine", CannedReply::json(R"({"success": 1, "data": [{"id": 9, "frmList": null}]})"), ""},
        {"status 500", CannedReply::failure(500), nullptr},
        {"not JSON", CannedReply::malformedJson(), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case opens a fresh page on three floors, so the reply under test answers the second
        // page.
        replyFloors(floorPage(1, 3));
        open(othersTopic());
        ASSERT_EQ(floorIds(*detail), range(1, 3));
        clearHints();
        server().reply("POST", "/a2a/forumReply/detailedShow", c.reply);
        pullUp();
        EXPECT_FALSE(indicatorShown());
        EXPECT_FALSE(detail->loadMoreFooter->isRefreshing());
        // A null frmList is accepted: floor 9 is appended and no hint appears.
        if (c.hint && std::string(c.hint).empty()) {
            EXPECT_EQ(floorIds(*detail), (std::vector<int64_t>{1, 2, 3, 9}));
            EXPECT_TRUE(hints().empty());
            continue;
        }
        EXPECT_EQ(floorIds(*detail), range(1, 3));
        // After any failure the pager stays on page 2, so the next pull retries that page.
        EXPECT_EQ(detail->pager.nextPage(), 2);
        ASSERT_EQ(hints().size(), 1u);
        if (c.hint) {
            EXPECT_EQ(hints()[0], c.hint);
        }
        // Popping the page lets each case start on a new one.
        nav()->popViewController(false);
        driver.settle();
    }
}

TEST_F(TopicDetailScreenTest, TheMenuSwitchesOrderAndOwnerFilterInEveryCombination)
{
    open(othersTopic());
    struct Step {
        const char* choice;
        const char* path;
        const char* sort;
        bool reversedImage;
        bool ownerImage;
    };
    // Each step toggles one choice: the owner filter switches the path, and the order switches
    // sort between 1 and 2. The last two steps flip the order back and forth.
    const Step steps[] = {
        {"只看楼主", "forumReply/showOwner", "1", false, true},
        {"倒序查看", "forumReply/showOwner", "2", true, true},
        {"只看楼主", "forumReply/detailedShow", "2", true, false},
        {"倒序查看", "forumReply/detailedShow", "1", false, false},
        {"倒序查看", "forumReply/detailedShow", "2", true, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.choice) + " -> " + step.path + " sort " + step.sort);
        // The floors are served only on the path the step expects, so the list fills with 50 and
        // 51 only if the right path is asked.
        replyFloors(floorPage(50, 2), step.path);
        server().clearRequests();
        chooseMenu(step.choice);
        std::vector<RecordedRequest> requests;
        for (const auto& request : server().requests()) {
            // rfind at position 0 is a prefix test, so only requests under /a2a/ are counted.
            if (request.path.rfind("/a2a/", 0) == 0) {
                requests.push_back(request);
            }
        }
        // Every choice restarts with exactly one request, for page 1, which replaces the list.
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].path, std::string("/a2a/") + step.path);
        EXPECT_EQ(sent(requests[0]), (Params{{"id", "7"}, {"page", "1"}, {"pageSize", "20"}, {"sort", step.sort}}));
        EXPECT_EQ(floorIds(*detail), (std::vector<int64_t>{50, 51}));
        EXPECT_EQ(menuImage(0), step.reversedImage ? "pomar_community_detail_navbar_drop_icon1_selected"
                                                   : "pomar_community_detail_navbar_drop_icon1");
        EXPECT_EQ(menuImage(1), step.ownerImage ? "pomar_community_detail_navbar_drop_icon2_selected"
                                                : "pomar_community_detail_navbar_drop_icon2");
        // The report item never takes a selected image.
        EXPECT_EQ(menuImage(2), "pomar_community_detail_navbar_drop_icon3");
    }
    // The three titles keep their order through every toggle; the chosen state shows only in the
    // images.
    EXPECT_EQ(detail->menuTitleArr, (std::vector<std::string>{"倒序查看", "只看楼主", "举报"}));
}

TEST_F(TopicDetailScreenTest, APageAskedForBeforeTheListStartedAgainIsDropped)
{
    // Sort 1 requests answer after 0.4 seconds and others at once, so the reversed page arrives
    // first.
    server().handle("POST", "/a2a/forumReply/detailedShow", [](const RecordedRequest& request) {
        if (request.parameter("sort") == "1") {
            return CannedReply::json(floorPage(1, 3).dump()).after(0.4);
        }
        return CannedReply::json(floorPage(7, 2).dump());
    });
    // The page is built and pushed by hand so the first load is still in flight when the menu is
    // used.
    root = std::make_shared<ui::ViewController>();
    showInTab(root);
    detail = std::make_shared<ForumDetailViewController>();
    detail->setModel(ForumListDataModel::fromJson(othersTopic()));
    nav()->pushViewController(detail, false);
    driver.settle();
    // Waiting for one request ensures the slow first page was asked for before the restart.
    ASSERT_TRUE(server().waitForRequests(1));
    chooseMenu("倒序查看");
    // Only the reversed page's floors show; the slow page, arriving later, is not added or swapped
    // in.
    EXPECT_EQ(floorIds(*detail), (std::vector<int64_t>{7, 8}));
    // nextPage of 2 shows the pager followed the reversed load alone.
    EXPECT_EQ(detail->pager.nextPage(), 2);
    EXPECT_FALSE(indicatorShown());
    // No overlay of either request is left on the screen.
    for (const auto& overlay : driver.findAllOf<ui::LoadingOverlay>()) {
        EXPECT_TRUE(overlay->isHidden() || overlay->mode() == ui::LoadingOverlayMode::Text);
    }
}

// A new order keeps the floors shown until its first page replaces them: a
// restart that fails leaves them, and the next load asks for that page again.
TEST_F(TopicDetailScreenTest, ARestartKeepsTheFloorsUntilItsFirstPageReplacesThem)
{
    // Floors with pictures first: the plain floors that replace them are lower.
    Json tall = Json::array();
    for (int64_t id = 1; id <= 3; ++id) {
        // Three pictures each make these rows taller than the floors that replace them.
        tall.push_back(floorJson(FloorSpec{.id = id, .pictures = 3}));
    }
    replyFloors(Json{{"success", 1}, {"data", tall}});
    open(othersTopic());
    ASSERT_EQ(floorIds(*detail), range(1, 3));

    // The reversed first page is held back, so the old floors can be inspected while it is
    // pending.
    server().reply("POST", "/a2a/forumReply/detailedShow", CannedReply::json(floorPage(7, 2).dump()).heldBack());
    driver.tap(*detail->navigationItem().rightBarButtonItem()->customView());
    driver.settle();
    driver.tap("倒序查看");
    driver.settle();
    EXPECT_EQ(floorIds(*detail), range(1, 3)) << "the floors stay while the new order loads";
    EXPECT_EQ(detail->tableView->numberOfRowsInSection(0), 3);
    server().releaseHeld();
    finishRequests();
    EXPECT_EQ(floorIds(*detail), range(7, 8));
    EXPECT_EQ(detail->pager.nextPage(), 2);
    // The new floors show at their own heights, not at those of the floors they replaced.
    auto& table = *detail->tableView;
    table.layoutIfNeeded();
    std::vector<double> shown;
    for (int row = 0; row < 2; ++row) {
        shown.push_back(table.rectForRowAtIndexPath({0, row}).height());
    }
    // With every cached height dropped, fresh measurements must equal the shown heights. They
    // would differ if the replaced floors' heights had been reused.
    detail->rowHeights.invalidateAll();
    for (int row = 0; row < 2; ++row) {
        EXPECT_DOUBLE_EQ(shown[size_t(row)], detail->heightForRowAtIndexPath(table, {0, row})) << "row " << row;
    }

    struct Case {
        const char* name;
        CannedReply reply;
    };
    const Case failures[] = {
        {"dropped", CannedReply::dropped()},
        {"refused", CannedReply::json(R"({"success": 0, "message": "稍后再试"})")},
        {"no list", CannedReply::json(R"({"success": 1, "data": null})")},
    };
    // A failed restart keeps floors 7 and 8 but resets the pager to 1, whereas a failed later page
    // keeps its number.
    for (const auto& c : failures) {
        SCOPED_TRACE(c.name);
        server().reply("POST", "/a2a/forumReply/detailedShow", c.reply);
        chooseMenu("倒序查看");
        EXPECT_EQ(floorIds(*detail), range(7, 8));
        EXPECT_EQ(detail->tableView->numberOfRowsInSection(0), 2);
        EXPECT_EQ(detail->pager.nextPage(), 1);
    }
    // The next pull asks for the first page of the order chosen, which replaces the floors.
    server().clearRequests();
    // floorPage(20, 20) gives ids 20 to 39; as a first page it replaces the list rather than
    // appending.
    replyFloors(floorPage(20, 20));
    pullUp();
    auto requests = requestsTo("forumReply/detailedShow");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].parameter("page"), "1");
    EXPECT_EQ(floorIds(*detail), range(20, 39));
    replyFloors(floorPage(40, 3));
    pullUp();
    EXPECT_EQ(floorIds(*detail), range(20, 42)) << "later pages append";
}

TEST_F(TopicDetailScreenTest, TheReportSheetSendsTheChosenReasonWithTheTopicAndItsAuthor)
{
    open(othersTopic());
    replyJson("complaint/complain", R"({"success": 1})");
    chooseMenu("举报");
    // The sheet lists four reasons and a cancel item.
    for (const char* reason : {"色情低俗", "政治敏感", "广告骚扰", "垃圾信息", "取消"}) {
        EXPECT_TRUE(driver.hasText(reason)) << reason << "\n" << driver.dump();
    }
    driver.tap("广告骚扰");
    driver.settle();
    // The report is sent without finishRequests catching it, so the test polls until the request
    // is recorded.
    waitUntil([&] { return !requestsTo("complaint/complain").empty(); });
    auto requests = requestsTo("complaint/complain");
    ASSERT_EQ(requests.size(), 1u);
    // The author's number comes from the topic, and the content is the chosen reason's text.
    EXPECT_EQ(sent(requests[0]),
              (Params{{"complainType", "forum"}, {"content", "广告骚扰"}, {"forumId", "7"}, {"pomar", "100009"}}));
    // The report changes nothing of the list.
    EXPECT_EQ(requestsTo("forumReply/detailedShow").size(), 1u);
}

TEST_F(TopicDetailScreenTest, TheOwnTopicIsDeletedOnceConfirmedAndThePageLeavesASecondLater)
{
    // Runs once with a refresh callback and once without, so deletion must work without one.
    for (bool withCallback : {true, false}) {
        SCOPED_TRACE(withCallback);
        server().clearRequests();
        replyJson("forum/delForum", R"({"success": "1", "message": "删除成功"})");
        Json topic = topicJson(7);  // by 100001, the logged-in member
        root = std::make_shared<ui::ViewController>();
        showInTab(root);
        detail = std::make_shared<ForumDetailViewController>();
        detail->setModel(ForumListDataModel::fromJson(topic));
        // The row set here is what the callback receives: 3.
        detail->setRow(3);
        std::vector<int64_t> calls;
        if (withCallback) {
            detail->setRefreshBlock([&calls](int64_t row) { calls.push_back(row); });
        }
        nav()->pushViewController(detail, false);
        finishRequests();
        EXPECT_EQ(detail->headView->chatBtn->imageForState(ui::ControlStateNormal)->name(), "community_detail_delete");
        // The first tap only asks; cancelling sends nothing and keeps the page.
        driver.tap(*detail->headView->chatBtn);
        driver.settle();
        ASSERT_TRUE(driver.hasText("确定删除?")) << driver.dump();
        driver.tap("取消");
        driver.settle();
        finishRequests();
        EXPECT_TRUE(requestsTo("forum/delForum").empty());
        EXPECT_EQ(driver.topScreen(), detail.get());
        EXPECT_TRUE(calls.empty());
        driver.tap(*detail->headView->chatBtn);
        driver.settle();
        EXPECT_TRUE(requestsTo("forum/delForum").empty()) << "nothing before the answer";
        driver.tap("确定");
        // The reply, without letting the clock run (the page leaves on it).
        ASSERT_TRUE(waitForTransfers());
        settle();
        auto requests = requestsTo("forum/delForum");
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(sent(requests[0]), (Params{{"forumId", "7"}}));
        // The callback runs when the reply arrives, before the page leaves.
        EXPECT_EQ(calls, withCallback ? std::vector<int64_t>{3} : std::vector<int64_t>{});
        EXPECT_EQ(hints(), std::vector<std::string>{"删除成功"});
        EXPECT_EQ(driver.topScreen(), detail.get());
        // The page leaves one second after success: still on top at 0.9, gone by 1.1.
        driver.advance(0.9);
        EXPECT_EQ(driver.topScreen(), detail.get());
        driver.advance(0.2);
        driver.settle();
        EXPECT_EQ(driver.topScreen(), root.get());
        EXPECT_EQ(calls.size(), withCallback ? 1u : 0u);
        clearHints();
    }
}

TEST_F(TopicDetailScreenTest, ARefusedOrFailedDeleteKeepsThePage)
{
    struct Case {
        CannedReply reply;
        std::vector<std::string> hints;
    };
    // A refusal shows the server's message; a dropped connection shows no hint.
    const Case cases[] = {
        {CannedReply::json(R"({"success": 0, "message": "只能删除自己的帖子"})"), {"只能删除自己的帖子"}},
        {CannedReply::dropped(), {}},
    };
    for (const auto& c : cases) {
        server().reply("POST", "/a2a/forum/delForum", c.reply);
        int calls = 0;
        open(topicJson(7));
        detail->setRefreshBlock([&calls](int64_t) { ++calls; });
        clearHints();
        driver.tap(*detail->headView->chatBtn);
        driver.settle();
        driver.tap("确定");
        ASSERT_TRUE(waitForTransfers());
        settle();
        EXPECT_EQ(hints(), c.hints);
        // Two seconds is past the one-second delay before leaving after a success, so a page still
        // on top shows no departure was scheduled.
        driver.advance(2);
        driver.settle();
        EXPECT_EQ(calls, 0);
        EXPECT_EQ(driver.topScreen(), detail.get());
        EXPECT_FALSE(indicatorShown());
    }
}

TEST_F(TopicDetailScreenTest, TheHeadsButtonChatsWithAnotherMembersAuthor)
{
    open(othersTopic());
    EXPECT_EQ(detail->headView->chatBtn->imageForState(ui::ControlStateNormal)->name(), "community_detail_sendmsg");
    driver.tap(*detail->headView->chatBtn);
    driver.settle();
    ASSERT_EQ(chats->size(), 1u);
    const auto& chat = chats->front();
    EXPECT_EQ(driver.topScreen(), chat.get());
    // The chat key is derived from the author's number by TvTools::GetHxKey. The chat is
    // one-to-one, titled with the author's name, and reports to this page as its delegate.
    EXPECT_EQ(chat->chatter, TvTools::GetHxKey("100009"));
    EXPECT_FALSE(chat->isGroup);
    EXPECT_EQ(chat->pomar, "100009");
    EXPECT_EQ(chat->title(), "小海");
    EXPECT_EQ(chat->delegate.lock().get(), static_cast<ChatViewControllerDelegate*>(detail.get()));
    // Another member's topic gets no delete request from this button.
    EXPECT_TRUE(requestsTo("forum/delForum").empty());
}

TEST_F(TopicDetailScreenTest, FloorPagesOpenWithTheirTitlesAndTargets)
{
    Json page = floorPage(1, 0);
    for (int i = 0; i < 4; ++i) {
        FloorSpec spec;
        spec.id = 40 - i;  // the labels do not follow the rows
        // Only the last floor has six replies, so only it shows a more button.
        spec.replies = i == 3 ? 6 : 2;
        // Authors alternate between 100005 and 100006 by row.
        spec.pomar = "10000" + std::to_string(5 + i % 2);
        page["data"].push_back(floorJson(spec));
    }
    replyFloors(page);
    open(othersTopic());
    ASSERT_EQ(detail->floorDataSourceArray.size(), 4u);
    detail->tableView->layoutIfNeeded();

    // On a failed cast this returns null after a failed expectation, because ASSERT macros cannot
    // be used in a lambda that returns a value.
    auto cellAt = [&](int row) {
        detail->tableView->scrollToRowAtIndexPath({0, row}, ui::TableViewScrollPosition::Top, false);
        detail->tableView->layoutIfNeeded();
        auto cell = std::dynamic_pointer_cast<ForumDetailCommentCell>(detail->tableView->cellForRowAtIndexPath({0, row}));
        EXPECT_TRUE(cell);
        return cell;
    };
    struct Case {
        const char* name;
        std::function<void()> act;
        std::string title;
        std::string toUserName;
        std::string toPomar;
        int64_t mutualId;
        int64_t row;
    };
    const auto& floors = detail->floorDataSourceArray;
    // The chat and more buttons open the floor page with no addressee, and a tap on the content
    // addresses the floor's author. A tap on an inline reply addresses that reply's author and
    // carries the reply's id as the mutual id.
    const Case cases[] = {
        {"the chat button", [&] { driver.tap(*cellAt(1)->chatBtn); }, "39楼", "", "", 0, 1},
        {"the more button", [&] { driver.tap(*cellAt(3)->moreReplyCountBtn); }, "37楼", "", "", 0, 3},
        {"the floor's text", [&] { driver.tap(*cellAt(2)->replyContentLabel); }, "38楼", "阿青", "100005", 0, 2},
        {"the second inline reply of the fourth row", [&] { driver.tap(*cellAt(3)->replyViewArray[1]); }, "4楼",
         floors[3]->frmList[1]->userName, floors[3]->frmList[1]->fromPomar, floors[3]->frmList[1]->ID, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.act();
        driver.settle();
        auto* page = dynamic_cast<ForumFloorDetailVc*>(driver.topScreen());
        ASSERT_TRUE(page) << driver.dump();
        EXPECT_EQ(page->title(), c.title);
        EXPECT_EQ(page->toUserName, c.toUserName);
        EXPECT_EQ(page->toPomar, c.toPomar);
        EXPECT_EQ(page->forumReplyMutualId, c.mutualId);
        EXPECT_EQ(page->row, c.row);
        // Pointer equality: the floor page edits the same record the list holds.
        EXPECT_EQ(page->floorModel, floors[size_t(c.row)]);  // the very record of the list
        EXPECT_FALSE(page->isAnonymous);
        EXPECT_EQ(page->topicOwnerPomar, "100009");
        // forumType is 10 for every way of opening.
        EXPECT_EQ(page->forumType, 10);
        EXPECT_TRUE(page->deleteBlock);
        EXPECT_TRUE(page->modelBlock);
        nav()->popViewController(false);
        driver.settle();
    }
}

TEST_F(TopicDetailScreenTest, TheFloorPageRemovesOrRedrawsItsRow)
{
    replyFloors(floorPage(1, 3));
    open(othersTopic());
    // Row 1 shows floor 2.
    auto cell = std::dynamic_pointer_cast<ForumDetailCommentCell>(detail->tableView->cellForRowAtIndexPath({0, 1}));
    ASSERT_TRUE(cell);
    driver.tap(*cell->chatBtn);
    driver.settle();
    // sharedController gives an owning pointer to the top screen so the test can call the page's
    // blocks.
    auto page = std::dynamic_pointer_cast<ForumFloorDetailVc>(driver.topScreen()->sharedController());
    ASSERT_TRUE(page);

    // A changed floor: the row is measured and drawn again.
    const double before = detail->heightForRowAtIndexPath(*detail->tableView, {0, 1});
    auto floor = page->floorModel;
    for (int i = 0; i < 3; ++i) {
        auto reply = std::make_shared<FloorReplyModel>();
        reply->userName = "新回复";
        reply->content = "追加的一条";
        reply->fromPomar = "100004";
        floor->frmList.push_back(reply);
    }
    // modelBlock reports the changed floor to the list; the larger height shows the cached row
    // height was dropped.
    page->modelBlock(floor);
    EXPECT_GT(detail->heightForRowAtIndexPath(*detail->tableView, {0, 1}), before);

    // deleteBlock takes the row index: removing row 1 drops floor 2.
    page->deleteBlock(1);
    driver.settle();
    EXPECT_EQ(floorIds(*detail), (std::vector<int64_t>{1, 3}));
    EXPECT_EQ(detail->tableView->numberOfRowsInSection(0), 2);
}


// ---- Replying ---------------------------------------------------------------------------------

class TopicReplyTest : public TopicDetailScreenTest {
protected:
    void TearDown() override
    {
        // Restores the default encoder that a test may have replaced, before the base teardown.
        TvHttpTool::setJpegEncoder(nullptr);
        TopicDetailScreenTest::TearDown();
    }
    static std::vector<PostPhotoPtr> photos(int count)
    {
        std::vector<PostPhotoPtr> out;
        for (int i = 0; i < count; ++i) {
            auto photo = std::make_shared<PostPhoto>();
            // Small solid images whose colour differs by index, each used as both kinds of
            // thumbnail.
            photo->image_thum = platform::Image::solid(platform::Color::rgb(40 * i, 90, 160), {8, 8});
            photo->image_ratioThum = photo->image_thum;
            out.push_back(photo);
        }
        return out;
    }
    ForumDetailPostView& bar() { return *detail->postView; }
    // Types the text into the bar and chooses the photos as the bar reports them.
    void compose(const std::string& text, int photoCount)
    {
        if (!text.empty()) {
            driver.type(*bar().textView->internalTextView(), text);
        }
        bar().array_img = photos(photoCount);
        // The page learns the chosen photos through photosCountBlock, so the helper calls it as
        // the bar would; it is skipped when no block is set.
        if (bar().photosCountBlock) {
            bar().photosCountBlock(bar().array_img);
        }
    }
    void send()
    {
        driver.tap(*bar().doneBtn);
        // Waits until every transfer started by the tap has ended, upload and publish alike.
        ASSERT_TRUE(waitForTransfers());
        settle();
    }
};

TEST_F(TopicReplyTest, ATextReplyIsPublishedAndTheListStartsAgainNewestFirst)
{
    replyJson("forumReply/publish", R"({"success": 1, "message": "ok"})");
    open(othersTopic());
    // The emoji is typed as a character and published as its code [:D].
    compose("写得好\U0001F601", 0);
    // Served before sending, so the reload after publishing finds its page.
    replyFloors(floorPage(60, 2));
    send();
    ASSERT_TRUE(requestsTo("img/uploads").empty());
    auto requests = requestsTo("forumReply/publish");
    ASSERT_EQ(requests.size(), 1u);
    // With no photos, imgs is empty and no upload is made; phoneType is sent as 1.
    EXPECT_EQ(sent(requests[0]), (Params{{"content", "写得好[:D]"}, {"id", "7"}, {"imgs", ""}, {"phoneType", "1"}}));
    EXPECT_EQ(hints(), std::vector<std::string>{"发表成功"});
    EXPECT_EQ(bar().textView->text(), "");
    finishRequests();
    auto pages = requestsTo("forumReply/detailedShow");
    ASSERT_EQ(pages.size(), 2u);
    // After a reply, the list restarts at page 1 newest first, and the page's sort becomes 2.
    EXPECT_EQ(pages[1].parameter("sort"), "2");
    EXPECT_EQ(pages[1].parameter("page"), "1");
    EXPECT_EQ(floorIds(*detail), (std::vector<int64_t>{60, 61}));
    EXPECT_EQ(detail->sort, 2);
    EXPECT_FALSE(indicatorShown());
}

// The send button with nothing written and no photo sends nothing: the
// input keeps the keyboard for the text to come. Photos alone are a reply.
TEST_F(TopicReplyTest, NothingIsSentWithoutTextOrPhotosAndBlanksAreNoText)
{
    replyJson("forumReply/publish", R"({"success": 1})");
    open(othersTopic());
    auto input = bar().textView->internalTextView();
    // Each string is made only of blank characters, and none of them may be sent.
    for (const char* blank : {"", "   ", "\xE3\x80\x80", " \n "}) {
        SCOPED_TRACE(testing::PrintToString(std::string(blank)));
        driver.tap(*input);
        driver.settle();
        input->setText(blank);
        ASSERT_TRUE(input->isFirstResponder());
        send();
        EXPECT_TRUE(input->isFirstResponder());
        // The blank text stays in the input; it is neither cleared nor trimmed.
        EXPECT_EQ(input->text(), blank);
        EXPECT_TRUE(hints().empty());
    }
    // Calling sendReply directly with a blank and no photos sends nothing either.
    detail->sendReply(" ", {});
    finishRequests();
    EXPECT_TRUE(requestsTo("forumReply/publish").empty());
    EXPECT_TRUE(requestsTo("img/uploads").empty());

    // Blanks beside a photo: the photo is the reply, without the blanks.
    replyJson("img/uploads", R"({"success": 1, "message": "/up/a.jpg"})");
    compose("", 1);
    send();
    finishRequests();
    auto requests = requestsTo("forumReply/publish");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].parameter("imgs"), "/up/a.jpg");
    // Only the photo goes: the content is empty, and imgs carries the upload's message as the
    // address.
    EXPECT_EQ(requests[0].parameter("content"), "");
}

TEST_F(TopicReplyTest, PhotosAreUploadedFirstAndTheirAddressesPublished)
{
    replyJson("img/uploads", R"({"success": 1, "message": "/up/a.jpg,/up/b.jpg"})");
    replyJson("forumReply/publish", R"({"success": 1})");
    // The author filter stays on through a reply.
    replyFloors(floorPage(1, 0), "forumReply/showOwner");
    open(othersTopic());
    chooseMenu("只看楼主");
    compose("", 2);
    send();
    auto uploads = requestsTo("img/uploads");
    ASSERT_EQ(uploads.size(), 1u);
    // Total parts minus the parts without a file name gives the file parts, one per photo.
    ASSERT_EQ(uploads[0].parts.size() - [&] {
        size_t fields = 0;
        for (const auto& part : uploads[0].parts) {
            fields += part.fileName.empty() ? 1 : 0;
        }
        return fields;
    }(), 2u);
    for (const auto& part : uploads[0].parts) {
        if (!part.fileName.empty()) {
            // Every file part uses the field name imgs and the wildcard image type.
            EXPECT_EQ(part.name, "imgs");
            EXPECT_EQ(part.contentType, "image/*");
        }
    }
    auto requests = requestsTo("forumReply/publish");
    ASSERT_EQ(requests.size(), 1u);
    // The comma-joined addresses in the upload's message reach publish unchanged.
    EXPECT_EQ(requests[0].parameter("imgs"), "/up/a.jpg,/up/b.jpg");
    EXPECT_EQ(requests[0].parameter("content"), "");
    finishRequests();
    auto owner = requestsTo("forumReply/showOwner");
    ASSERT_EQ(owner.size(), 2u);
    // The reload after replying stays on the owner path, in sort 2.
    EXPECT_EQ(owner[1].parameter("sort"), "2");
    EXPECT_TRUE(detail->isShowOwner);
    // The page's chosen photos are cleared once published.
    EXPECT_TRUE(detail->choosedImageArr.empty());
}

TEST_F(TopicReplyTest, EveryFailureShowsItsHintAndKeepsTheComposer)
{
    struct Case {
        const char* name;
        CannedReply upload;
        CannedReply publish;
        int photos;
        const char* hint;
    };
    // Cases without photos skip the upload, so their upload replies go unused.
    const Case cases[] = {
        {"upload refused", CannedReply::json(R"({"success": 0, "message": "图片格式不对"})"), CannedReply::json("{}"), 1,
         "图片格式不对"},
        {"upload reply not JSON", CannedReply::text("<html>busy</html>", "text/html"), CannedReply::json("{}"), 1,
         "网络错误"},
        {"upload network failure", CannedReply::dropped(), CannedReply::json("{}"), 1, "网络错误"},
        {"publish refused", CannedReply::json(R"({"success": 1, "message": "/a.jpg"})"),
         CannedReply::json(R"({"success": 0, "message": "内容含有敏感词"})"), 1, "内容含有敏感词"},
        {"publish network failure", CannedReply::json("{}"), CannedReply::dropped(), 0, "网路错误"},
        {"publish status 500", CannedReply::json("{}"), CannedReply::failure(500), 0, "网路错误"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server().reply("POST", "/a2a/img/uploads", c.upload);
        server().reply("POST", "/a2a/forumReply/publish", c.publish);
        open(othersTopic());
        clearHints();
        compose("留言", c.photos);
        send();
        // There is exactly one hint per failure: the server's message when refused, otherwise the
        // case's fixed text.
        EXPECT_EQ(hints(), std::vector<std::string>{c.hint});
        driver.settle();
        EXPECT_FALSE(indicatorShown());
        EXPECT_EQ(bar().textView->text(), "留言");
        EXPECT_EQ(detail->choosedImageArr.size(), size_t(c.photos));
        // No failure reloads the list; the only detailed-show request is the first load.
        EXPECT_EQ(requestsTo("forumReply/detailedShow").size(), 1u);
        server().clearRequests();
    }
}

TEST_F(TopicReplyTest, ATooLargePhotoReachesOnlyThePageThatUploadsIt)
{
    // Every picture encodes to 8 MiB.
    TvHttpTool::setJpegEncoder(
        [](const platform::Image&, double) { return std::string(TvHttpTool::kUploadLimit, 'x'); });
    open(othersTopic());
    clearHints();
    // Another screen's refused upload is not this page's business.
    platform::NotificationCenter::defaultCenter().post("IMG_SIZE_8");
    settle();
    EXPECT_TRUE(hints().empty());

    compose("看图", 1);
    // The encoded size reaches kUploadLimit, so the page refuses the photo before any upload
    // request and shows the limit hint.
    send();
    EXPECT_EQ(hints(), std::vector<std::string>{"单张上传图片不能超过8M"});
    driver.settle();
    EXPECT_FALSE(indicatorShown());
    EXPECT_TRUE(requestsTo("img/uploads").empty());
    EXPECT_EQ(bar().textView->text(), "看图");
    // The photo stays chosen for another try.
    EXPECT_EQ(detail->choosedImageArr.size(), 1u);
}

TEST_F(TopicReplyTest, TheComposerFollowsTheKeyboardThePhotoButtonAndDragging)
{
    open(othersTopic());
    auto& composer = bar();
    // The view is the screen less 64: at 667 it is 603 tall.
    const double height = detail->view()->bounds().height();
    // Built before the page's view took its place under the bar: its bar at the view's bottom.
    EXPECT_DOUBLE_EQ(composer.y(), ui::Screen::bounds().height() - 55 - 64);
    EXPECT_DOUBLE_EQ(composer.y(), height - 55);
    // The bar is 205 tall, but only its top 55 show at rest, which at 603 puts it at 548.
    EXPECT_DOUBLE_EQ(composer.height(), 205);

    auto post = [](const std::string& name, double keyboardHeight) {
        auto info = std::make_shared<platform::Json>(platform::Json{
            {ui::kKeyboardFrameEndUserInfoKey, {{"x", 0}, {"y", 667 - keyboardHeight}, {"width", 375}, {"height", keyboardHeight}}},
            {ui::kKeyboardAnimationDurationUserInfoKey, 0.25},
            {ui::kKeyboardAnimationCurveUserInfoKey, 7}});
        platform::NotificationCenter::defaultCenter().post(name, {}, info);
    };
    post(ui::kKeyboardWillShowNotification, 216);
    // With a 216 keyboard the bar moves to 603 minus 421 plus 150, which is 332. Its container
    // sits at 0, so the visible 55 end at 387, the keyboard's top.
    EXPECT_DOUBLE_EQ(composer.y(), height - (205 + 216) + 150);
    EXPECT_DOUBLE_EQ(composer.containerView->frame().y() + composer.y() + 55, height - 216);

    composer.imageChooseBtn->setSelected(true);
    post(ui::kKeyboardWillHideNotification, 216);
    // Hiding the keyboard returns the bar to rest and deselects the photo button that was set just
    // before.
    EXPECT_DOUBLE_EQ(composer.y(), height - 55);
    EXPECT_FALSE(composer.imageChooseBtn->isSelected());

    driver.tap(*composer.imageChooseBtn);
    EXPECT_TRUE(composer.imageChooseBtn->isSelected());
    // The photo button raises the whole 205, exposing the 150 below the bar; a second tap lowers
    // it again.
    EXPECT_DOUBLE_EQ(composer.y(), height - 205);
    driver.tap(*composer.imageChooseBtn);
    EXPECT_DOUBLE_EQ(composer.y(), height - 55);

    driver.tap(*composer.imageChooseBtn);
    detail->scrollViewWillBeginDragging(*detail->tableView);
    EXPECT_FALSE(composer.imageChooseBtn->isSelected());
    // Dragging the list closes the photo panel and deselects the button.
    EXPECT_DOUBLE_EQ(composer.y(), height - 55);
}

}  // namespace
