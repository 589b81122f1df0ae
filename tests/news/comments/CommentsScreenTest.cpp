/*
 * Tests of the comment list screen, driven headless against the loopback server through the
 * CommentsTest fixture. Each test sets canned replies for POSTs under "/a2a/" and opens the
 * screen. It then drives the table, the bar or the navigation, and checks the rows in `dataArr`,
 * the refresh header, the load-more footer, the hints shown and the requests recorded. Kind 0
 * lists "news/comment", kind 1 lists "impressCommentApi/list" and kind 2 lists
 * "oeyApi/comment/list/<id>". The subclass adds page-aware serving, a way to reach a pushed
 * ReplyDetailVC, popping back, and typing and sending in the comment bar.
 */
#include <gtest/gtest.h>

#include "foundation/alerts/ViewControllerHUD.h"
#include "foundation/text/ConvertToCommonEmoticonsHelper.h"
#include "foundation/text/IsolatedText.h"
#include "news/comments/ReplyDetailVC.h"
#include "platform/core/Json.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/LoadingOverlay.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PopupOverlay.h"
#include "tests/news/comments/CommentsTest.h"

using namespace comments_testing;
using platform::Json;
using testing_support::CannedReply;
using Params = std::vector<std::pair<std::string, std::string>>;

namespace {

// Inclusive on both ends, so range(1, 3) is {1, 2, 3}; it is empty when first > last.
std::vector<int64_t> range(int64_t first, int64_t last)
{
    std::vector<int64_t> out;
    for (int64_t id = first; id <= last; ++id) {
        out.push_back(id);
    }
    return out;
}

class CommentsScreenTest : public CommentsTest {
protected:
    // Answers every list request by its page: `pages[page - 1]` or an empty page.
    void servePages(const std::string& path, std::vector<std::string> pages)
    {
        // `pages` is captured by value, so the handler keeps its pages after this returns. Tests
        // call this again to change what later requests get.
        server().handle("POST", "/a2a/" + path, [pages](const testing_support::RecordedRequest& request) {
            // std::stoi throws on a missing or non-numeric "page". Page 0 or a page past the end
            // gets an empty page: with two pages, page 3 answers commentPage(1, 0), which ends the
            // list.
            const size_t page = size_t(std::stoi(request.parameter("page")));
            return CannedReply::json(page >= 1 && page <= pages.size() ? pages[page - 1] : commentPage(1, 0));
        });
    }
    // Null when the top screen is not a comment detail, which is why the tests ASSERT_NE before
    // reading its fields.
    ReplyDetailVC* detail() { return dynamic_cast<ReplyDetailVC*>(driver.topScreen()); }
    void backToList()
    {
        // Pops without animation, and the settle lets the pop finish before the next step reads
        // the screen.
        root->navigationController()->popViewController(false);
        driver.settle();
    }
    void typeAndSend(ReplyViewController& screen, const std::string& text)
    {
        auto input = screen.commentToolBar()->inputTextView();
        driver.type(*input, text);
        driver.pressReturn(*input);
        driver.settle();
        // Pressing return is what sends. The wait covers whatever the send starts, such as the
        // publish and the reload of page one.
        finishRequests();
    }
};

TEST_F(CommentsScreenTest, OpeningShowsTheRefreshAndLoadsPageOne)
{
    // Answered a moment later, so that the opened screen is seen refreshing.
    server().reply("POST", "/a2a/news/comment", CannedReply::json(commentPage(1, 3, 1)).after(1.0));
    // Not waiting for the load, because the reply is delayed by 1.0; the refresh header is checked
    // while that reply is still out.
    auto screen = openScreen("31", 0, false);
    EXPECT_TRUE(screen->refreshHeader->isRefreshing());
    EXPECT_EQ(screen->title(), "查看评论");
    finishRequests();
    auto requests = requestsTo("news/comment");
    ASSERT_EQ(requests.size(), 1u);
    // `sent` drops "ts" and "sign", so only these three parameters are compared, in this order.
    EXPECT_EQ(sent(requests[0]), (Params{{"page", "1"}, {"pageSize", "20"}, {"newsId", "31"}}));
    EXPECT_EQ(ids(*screen), range(1, 3));
    EXPECT_EQ(screen->tableView->numberOfRowsInSection(0), 3);
    EXPECT_FALSE(screen->refreshHeader->isRefreshing());
    EXPECT_TRUE(screen->loadMoreFooter->isShowingNoMoreData());
    EXPECT_TRUE(driver.hasText("第1条评论")) << driver.dump();
    EXPECT_TRUE(driver.hasText("评论者2"));
    // The process-wide popup settings the comment screens rely on.
    EXPECT_TRUE(ui::PopupOverlay::hidesOnTouchOutside());
    EXPECT_EQ(ui::PopupOverlay::defaultConfirmText(), "确定");
    // The layout of a news list: the table above the comment bar.
    const ui::Rect bounds = ui::Screen::bounds();
    // The table spans the screen width. Its height is the screen's minus the 44 of the comment bar
    // and minus 64.
    EXPECT_EQ(screen->tableView->frame(), ui::Rect(0, 0, bounds.width(), bounds.height() - 44 - 64));
    EXPECT_EQ(screen->tableView->contentInset().top, 7);
    auto bar = screen->commentToolBar();
    EXPECT_EQ(bar->superview(), screen->view().get());
    // The bar sits 44 high at the foot of the screen's own view.
    EXPECT_EQ(bar->frame(), ui::Rect(0, screen->view()->bounds().height() - 44, bounds.width(), 44));
    EXPECT_EQ(bar->inputTextViewPlaceHolder(), "输入评论...");
    EXPECT_EQ(bar->backgroundColor(), platform::Color::rgb(242, 242, 242));
}

// While the first page is awaited, its loading overlay covers the list, not
// the navigation bar: back works, and the screen goes; the late reply finds
// nothing to fill.
TEST_F(CommentsScreenTest, BackWorksWhileTheFirstPageIsAwaited)
{
    // Held back until releaseHeld, so the first page stays outstanding for as long as the test
    // needs.
    server().reply("POST", "/a2a/news/comment", CannedReply::json(commentPage(1, 3, 1)).heldBack());
    // Only a weak reference outlives the block, so nothing but the outstanding request could keep
    // the screen alive.
    std::weak_ptr<ReplyViewController> gone;
    {
        auto screen = openScreen("31", 0, false);
        gone = screen;
        ASSERT_TRUE(server().waitForRequests(1));
        driver.settle();
        auto overlays = driver.findAllOf<ui::LoadingOverlay>();
        ASSERT_EQ(overlays.size(), 1u) << driver.dump();
        EXPECT_TRUE(overlays.front()->isShowing());
        EXPECT_EQ(overlays.front()->superview(), screen->view().get()) << "over the list, below the bar";
        const auto back = driver.tryPressBack();
        EXPECT_TRUE(back.ok) << back.reason;
        driver.settle();
        EXPECT_EQ(driver.topScreen(), root.get()) << "the comments screen popped";
    }
    server().releaseHeld();
    finishRequests();
    EXPECT_TRUE(gone.expired()) << "the screen went once its reply was handled";
}

TEST_F(CommentsScreenTest, PagesOfTwentyKeepLoadMoreAndAShortOrEmptyPageEndsTheList)
{
    // Two full pages of 20 (ids 1..20 and 21..40). Any later page is empty.
    servePages("news/comment", {commentPage(1, 20), commentPage(21, 20)});
    auto screen = openScreen("31", 0);
    EXPECT_EQ(ids(*screen), range(1, 20));
    EXPECT_FALSE(screen->loadMoreFooter->isShowingNoMoreData());
    pullUp(*screen);
    EXPECT_EQ(ids(*screen), range(1, 40));
    EXPECT_FALSE(screen->loadMoreFooter->isShowingNoMoreData());
    // A page with fewer than 20 comments ends the list; an empty page does too.
    pullUp(*screen);  // page 3 is empty
    EXPECT_EQ(ids(*screen), range(1, 40));
    EXPECT_TRUE(screen->loadMoreFooter->isShowingNoMoreData());
    auto requests = requestsTo("news/comment");
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1].parameter("page"), "2");
    EXPECT_EQ(requests[2].parameter("page"), "3");
    // The end state: pulling up asks for nothing more.
    pullUp(*screen);
    EXPECT_EQ(requestsTo("news/comment").size(), 3u);

    // A pull-down replaces every page with page 1.
    servePages("news/comment", {commentPage(101, 20)});
    pullDown(*screen);
    EXPECT_EQ(ids(*screen), range(101, 120));
    EXPECT_EQ(screen->pager.pagesShown(), 1);
    EXPECT_FALSE(screen->loadMoreFooter->isShowingNoMoreData());
    EXPECT_EQ(screen->tableView->numberOfRowsInSection(0), 20);
}

TEST_F(CommentsScreenTest, AnEmptyFirstPageShowsAnEmptyTableWithTheEndMarked)
{
    // A page with no comments: the table stays empty, no hint is shown and the footer already
    // shows that there is nothing more.
    replyJson("news/comment", commentPage(1, 0));
    auto screen = openScreen("31", 0);
    EXPECT_TRUE(screen->dataArr.empty());
    EXPECT_EQ(screen->tableView->numberOfRowsInSection(0), 0);
    EXPECT_TRUE(screen->loadMoreFooter->isShowingNoMoreData());
    EXPECT_TRUE(hints().empty());
}

TEST_F(CommentsScreenTest, FailuresKeepRowsAndPageAndEndBothControls)
{
    struct Case {
        const char* name;
        CannedReply reply;
        const char* hint;
    };
    // The hint is the reply's "message" when the service says "success": 0 and gives one. In every
    // other case, including HTTP and transport failures, it is "网络错误".
    const Case cases[] = {
        {"unsuccessful", CannedReply::json(R"({"success": 0, "message": "系统繁忙"})"), "系统繁忙"},
        {"unsuccessful without message", CannedReply::json(R"({"success": 0})"), "网络错误"},
        {"no success", CannedReply::json(R"({"data": []})"), "网络错误"},
        {"not a dictionary", CannedReply::json(R"([1, 2])"), "网络错误"},
        {"not JSON", CannedReply::malformedJson(), "网络错误"},
        {"status 500", CannedReply::failure(500), "网络错误"},
        {"dropped", CannedReply::dropped(), "网络错误"},
    };
    // Start with 40 rows over two pages, so that a failed load-more would ask for page 3.
    servePages("news/comment", {commentPage(1, 20), commentPage(21, 20)});
    auto screen = openScreen("31", 0);
    pullUp(*screen);
    ASSERT_EQ(ids(*screen), range(1, 40));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearHints();
        // Every list request now gets this failing reply, for both the pull-down and the load-more
        // below.
        server().reply("POST", "/a2a/news/comment", c.reply);
        for (bool more : {false, true}) {
            SCOPED_TRACE(more ? "load-more" : "pull-down");
            const size_t before = requestsTo("news/comment").size();
            if (more) {
                pullUp(*screen);
            } else {
                pullDown(*screen);
            }
            auto requests = requestsTo("news/comment");
            ASSERT_EQ(requests.size(), before + 1);
            // A pull-down asks for page 1 and a load-more for page 3. Neither failure changes the
            // rows, so both still show ids 1..40.
            EXPECT_EQ(requests.back().parameter("page"), more ? "3" : "1");
            EXPECT_EQ(ids(*screen), range(1, 40));
            EXPECT_FALSE(screen->refreshHeader->isRefreshing());
            EXPECT_FALSE(screen->loadMoreFooter->isRefreshing());
            auto shown = hints();
            ASSERT_FALSE(shown.empty());
            EXPECT_EQ(shown.back(), c.hint);
            clearHints();
        }
    }
    // After failed load-mores and failed pulls the next load-more asks for page 3:
    // a page is counted only once it arrived.
    servePages("news/comment", {commentPage(1, 20), commentPage(21, 20), commentPage(41, 5)});
    // The pull-down succeeds and leaves one page shown, so the next load-more asks for page 2 and
    // the one after for page 3. The short page 3 then marks the end.
    pullDown(*screen);
    pullUp(*screen);
    auto requests = requestsTo("news/comment");
    EXPECT_EQ(requests.back().parameter("page"), "2");
    pullUp(*screen);
    requests = requestsTo("news/comment");
    EXPECT_EQ(requests.back().parameter("page"), "3");
    EXPECT_EQ(ids(*screen), range(1, 45));
    EXPECT_TRUE(screen->loadMoreFooter->isShowingNoMoreData());
}

TEST_F(CommentsScreenTest, BadCommentRecordsStillMakeRows)
{
    // A record with a null reply list and a numeric content. Two non-object entries. A record
    // whose id is a string and whose reply list mixes null, a string and one real reply.
    replyJson("news/comment", R"({"success": 1, "data": [
        {"id": 1, "newsReplyMutualList": null, "name": null, "content": 5},
        "junk", null,
        {"id": "2", "newsReplyMutualList": [null, {"userName": "甲", "content": null}, "x"]}]})");
    auto screen = openScreen("31", 0);
    // The non-object entries make no rows, and the string id "2" is read as the number 2.
    EXPECT_EQ(ids(*screen), (std::vector<int64_t>{1, 2}));
    // The numeric content 5 becomes the text "5", and a null reply list becomes an empty one.
    EXPECT_EQ(screen->dataArr[0]->content, "5");
    EXPECT_TRUE(screen->dataArr[0]->newsReplyMutualList.empty());
    EXPECT_EQ(screen->dataArr[1]->newsReplyMutualList.size(), 1u);
    EXPECT_TRUE(driver.hasText(isolatedText("甲") + ":"));

    // A null "data" on a refresh empties the list and marks its end.
    replyJson("news/comment", R"({"success": 1, "data": null})");
    pullDown(*screen);
    EXPECT_TRUE(screen->dataArr.empty());
    EXPECT_TRUE(screen->loadMoreFooter->isShowingNoMoreData());
}

TEST_F(CommentsScreenTest, ImpressionsListThroughTheirEnvelopeAndReviewsHaveNoBar)
{
    // An impression uses its own field names: "impressCommentId" for the id and "impressReplyList"
    // for its replies.
    replyJson("impressCommentApi/list", R"({"success": 1, "data": [
        {"impressCommentId": 41, "userName": "丙", "content": "印象不错", "pomar": "100007",
         "impressReplyList": [{"impressReplyId": "4101", "userName": "丁", "toUserName": "丙",
                               "toPomar": "100007", "pomar": "100008", "content": "同感"}]}]})");
    auto impression = openScreen("501", 1);
    auto requests = requestsTo("impressCommentApi/list");
    ASSERT_EQ(requests.size(), 1u);
    // Kind 1 sends the item id as "impressEditId" where kind 0 sends "newsId".
    EXPECT_EQ(sent(requests[0]), (Params{{"page", "1"}, {"pageSize", "20"}, {"impressEditId", "501"}}));
    ASSERT_EQ(ids(*impression), (std::vector<int64_t>{41}));
    EXPECT_TRUE(driver.hasText("印象不错"));
    // A reply with a target shows "<author>回复<target>:<content>", each part isolated.
    EXPECT_TRUE(driver.hasText(isolatedText("丁") + "回复" + isolatedText("丙") + ":" + isolatedText("同感")));
    backToList();

    // For kind 2 the item id 9 is part of the path itself.
    replyJson("oeyApi/comment/list/9", R"({"success": 1, "data": [
        {"oecmtId": 7, "userName": "戊", "content": "活动很好", "createTime": 1700000000000}]})");
    auto review = openScreen("9", 2);
    requests = requestsTo("oeyApi/comment/list/9");
    ASSERT_EQ(requests.size(), 1u);
    // With the id in the path, only the paging parameters are sent.
    EXPECT_EQ(sent(requests[0]), (Params{{"page", "1"}, {"pageSize", "20"}}));
    EXPECT_TRUE(driver.hasText("戊"));
    EXPECT_TRUE(driver.hasText("活动很好"));
    const ui::Rect bounds = ui::Screen::bounds();
    // Without a comment bar, the table's height loses only the 64 and not the 44.
    EXPECT_EQ(review->tableView->frame(), ui::Rect(0, 0, bounds.width(), bounds.height() - 64));
    EXPECT_TRUE(driver.findAllOf<QvCommentToolBar>().empty());
    EXPECT_FALSE(driver.hasText("输入评论..."));
}

// The screen checks the item id itself: opened without one (whatever the
// opener set), it asks the service for nothing and says why.
TEST_F(CommentsScreenTest, AScreenOpenedWithoutAnItemIdAsksForNothingAndSaysSo)
{
    // Every endpoint the screen could call has a reply ready, so a request that goes out would
    // succeed instead of failing unseen.
    replyJson("news/comment", commentPage(1, 3));
    replyJson("impressCommentApi/list", commentPage(1, 3));
    replyJson("news/publish", R"({"success": 1})");
    replyJson("impressCommentApi/publish", R"({"success": 1})");
    // An empty id and two whitespace-only ids, each tried with all three kinds.
    for (const std::string id : {"", " ", "\t"}) {
        for (int64_t kind : {0, 1, 2}) {
            SCOPED_TRACE(testing::PrintToString(id) + " kind " + std::to_string(kind));
            server().clearRequests();
            clearHints();
            auto screen = openScreen(id, kind);
            EXPECT_EQ(hints(), std::vector<std::string>{"内容不存在，无法查看评论"});
            EXPECT_FALSE(screen->refreshHeader->isRefreshing());
            EXPECT_TRUE(screen->dataArr.empty());
            pullDown(*screen);
            EXPECT_FALSE(screen->refreshHeader->isRefreshing());
            // Kind 2 has no bar, so the send check applies only to kinds 0 and 1.
            if (kind != 2) {
                typeAndSend(*screen, "写一句");
                EXPECT_EQ(screen->commentToolBar()->inputTextView()->text(), "写一句") << "the text stays";
            }
            for (const auto& request : server().requests()) {
                // rfind(prefix, 0) is 0 only when the path starts with "/a2a/". No request to the
                // service may have been made.
                EXPECT_NE(request.path.rfind("/a2a/", 0), 0u) << "sent " << request.path;
            }
            // Each case starts again from the root, with no comment screen left on the stack.
            root->navigationController()->popToRootViewController(false);
            driver.settle();
        }
    }
}

TEST_F(CommentsScreenTest, PublishingPostsTheScopedNotificationAndReloadsPageOne)
{
    std::vector<Json> posted;
    // Every "ReplySuccessful" notification's info is collected for as long as `token` is held,
    // which is to the end of the test.
    auto token = platform::NotificationCenter::defaultCenter().observe(
        this, "ReplySuccessful", [&posted](const platform::Notification& note) { posted.push_back(note.info()); });
    for (int64_t kind : {0, 1}) {
        SCOPED_TRACE(kind);
        const std::string list = kind == 0 ? "news/comment" : "impressCommentApi/list";
        const std::string publish = kind == 0 ? "news/publish" : "impressCommentApi/publish";
        replyJson(list, commentPage(1, 2));
        replyJson(publish, R"({"success": 1, "message": "ok"})");
        posted.clear();
        auto screen = openScreen("51", kind);
        // The page-one load made on opening, so the reload after publishing can be counted.
        const size_t loads = requestsTo(list).size();

        // An empty or blank text sends nothing, and the input keeps the keyboard.
        for (const char* blank : {"", "  ", "\xE3\x80\x80\n"}) {
            SCOPED_TRACE(testing::PrintToString(std::string(blank)));
            typeAndSend(*screen, blank);
            EXPECT_TRUE(requestsTo(publish).empty());
            EXPECT_TRUE(screen->commentToolBar()->inputTextView()->isFirstResponder());
            EXPECT_DOUBLE_EQ(screen->commentToolBar()->alpha(), 1);
        }
        // Called directly with a lone space, without the input: the send path itself refuses blank
        // text.
        screen->didSendText(" ");
        finishRequests();
        EXPECT_TRUE(requestsTo(publish).empty());
        // The blank texts typed above are still in the input and would otherwise be sent along
        // with the next text.
        driver.clearText(*screen->commentToolBar()->inputTextView());

        // The text ends in the system form of "[:D]". The request below shows it converted back to
        // "[:D]" before sending.
        typeAndSend(*screen, "不错" + ConvertToCommonEmoticonsHelper::convertToSystemEmoticons(std::string("[:D]")));
        auto requests = requestsTo(publish);
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(sent(requests[0]),
                  (Params{{kind == 0 ? "id" : "impressEditId", "51"}, {"content", "不错[:D]"}}));
        ASSERT_EQ(posted.size(), 1u);
        // The info holds the item id under "newsId", whichever kind, together with the kind as
        // "replytype".
        EXPECT_EQ(posted[0], (Json{{"newsId", "51"}, {"replytype", kind}}));
        auto shown = hints();
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back(), "发表成功");
        EXPECT_EQ(screen->commentToolBar()->inputTextView()->text(), "");
        EXPECT_FALSE(screen->commentToolBar()->inputTextView()->isFirstResponder());
        auto loaded = requestsTo(list);
        ASSERT_EQ(loaded.size(), loads + 1);
        // One extra list request, for page 1, made after the publish succeeded.
        EXPECT_EQ(loaded.back().parameter("page"), "1");
        server().clearRequests();
        clearHints();
        backToList();
    }
}

TEST_F(CommentsScreenTest, AFailedPublishKeepsTheTextAndPostsNothing)
{
    int posts = 0;
    auto token = platform::NotificationCenter::defaultCenter().observe(
        this, "ReplySuccessful", [&posts](const platform::Notification&) { ++posts; });
    replyJson("news/comment", commentPage(1, 2));
    auto screen = openScreen("51", 0);
    struct Case {
        const char* name;
        CannedReply reply;
        const char* hint;
    };
    // A "message" becomes the hint even without "success". Otherwise, as with a non-dictionary
    // body or HTTP 500, the hint is "网络错误".
    const Case cases[] = {
        {"unsuccessful", CannedReply::json(R"({"success": 0, "message": "内容违规"})"), "内容违规"},
        {"without success", CannedReply::json(R"({"message": "稍后再试"})"), "稍后再试"},
        {"not a dictionary", CannedReply::json("[]"), "网络错误"},
        {"status 500", CannedReply::failure(500), "网络错误"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server().reply("POST", "/a2a/news/publish", c.reply);
        auto input = screen->commentToolBar()->inputTextView();
        // Cleared first, because the text of the failed case before it is kept in the input.
        driver.clearText(*input);
        typeAndSend(*screen, "留言");
        EXPECT_EQ(input->text(), "留言");
        auto shown = hints();
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back(), c.hint);
        clearHints();
    }
    EXPECT_EQ(posts, 0);
    EXPECT_EQ(requestsTo("news/publish").size(), 4u);
    // No failed publish reloads the list: only the load made on opening was sent.
    EXPECT_EQ(requestsTo("news/comment").size(), 1u);
    EXPECT_EQ(ids(*screen), range(1, 2));
}

// What the comment detail gets for each way in, and what comes back.
TEST_F(CommentsScreenTest, TapsOpenTheCommentDetailWithTheCommentItself)
{
    // Two comments with 6 replies each. Reply i of comment 1 has id "10<i>" and author "回复者<i>",
    // from member 200000 + i.
    replyJson("news/comment", commentPage(1, 2, 6));
    auto screen = openScreen("31", 0);
    const auto first = screen->dataArr[0];

    driver.tap("第1条评论");
    driver.settle();
    ASSERT_NE(detail(), nullptr) << driver.dump();
    EXPECT_EQ(detail()->title(), "评论详情");
    // The detail gets the same shared comment object, not a copy, which is what lets its callbacks
    // change the list's row.
    EXPECT_EQ(detail()->model, first);
    EXPECT_EQ(detail()->row, 0);
    EXPECT_EQ(detail()->replytype, 0u);
    EXPECT_EQ(detail()->toUserName, "评论者1");
    // Tapping a comment targets its author: comment 1's member number is 100000 + 1.
    EXPECT_EQ(detail()->toPomar, "100001");
    EXPECT_EQ(detail()->forumReplyMutualId, 0);
    EXPECT_TRUE(detail()->modelBlock && detail()->deleteBlock);
    backToList();

    // A reply, off its names: the reply's author and id.
    auto reply = driver.findContaining(":" + isolatedText("回复3"));
    ASSERT_NE(reply, nullptr);
    // Taps 5 points in from the reply view's right and top edges, converted to window coordinates.
    driver.tapAt(reply->convertPointToView(ui::Point(reply->bounds().width() - 5, 5), nullptr));
    driver.settle();
    ASSERT_NE(detail(), nullptr) << driver.dump();
    EXPECT_EQ(detail()->toUserName, "回复者3");
    EXPECT_EQ(detail()->toPomar, "200003");
    // A reply targets its author, 200000 + 3, and its id "103" as a number.
    EXPECT_EQ(detail()->forumReplyMutualId, 103);
    backToList();
    // The more-replies link of the second comment: no target.
    screen->tableView->setContentOffset({0, screen->tableView->maxContentOffset().y});
    driver.settle();
    auto links = driver.findAll("更多1条回复...");
    ASSERT_FALSE(links.empty());
    driver.tap(*links.back());
    driver.settle();
    ASSERT_NE(detail(), nullptr);
    EXPECT_EQ(detail()->model, screen->dataArr[1]);
    EXPECT_EQ(detail()->row, 1);
    // The link targets the comment and no one in it, so both target fields are empty.
    EXPECT_EQ(detail()->toUserName, "");
    EXPECT_EQ(detail()->toPomar, "");
    backToList();

    // None of the taps above opened a member profile.
    EXPECT_TRUE(profiles->empty());
}

TEST_F(CommentsScreenTest, TheDetailsCallbacksFindTheirRowByTheComment)
{
    replyJson("news/comment", commentPage(1, 3));
    auto screen = openScreen("31", 0);
    driver.tap("第2条评论");
    driver.settle();
    ASSERT_NE(detail(), nullptr);
    // The callbacks are kept after the detail is popped, to call them the way the detail would.
    auto modelBlock = detail()->modelBlock;
    auto deleteBlock = detail()->deleteBlock;
    auto comment = detail()->model;
    backToList();

    // A reply added there redraws only that row.
    const size_t before = screen->heightCache.measurements();
    auto added = std::make_shared<newsReplyMutualList>();
    added->userName = "新人";
    added->content = "新回复";
    comment->newsReplyMutualList.push_back(added);
    modelBlock(comment);
    driver.settle();
    EXPECT_EQ(screen->heightCache.measurements(), before + 1);
    EXPECT_TRUE(driver.hasText(isolatedText("新人") + ":" + isolatedText("新回复")));

    // The list moved on (row 0 removed): the row is found by the comment.
    screen->pager.remove(std::to_string(ids(*screen).front()));
    screen->heightCache.reloadData(*screen->tableView);
    // The row number passed is stale (1). The callback finds comment 2 at row 0 and removes it,
    // leaving only comment 3.
    deleteBlock(1);
    driver.settle();
    EXPECT_EQ(ids(*screen), (std::vector<int64_t>{3}));
    EXPECT_EQ(screen->tableView->numberOfRowsInSection(0), 1);
    // A comment no longer listed changes nothing.
    deleteBlock(1);
    modelBlock(comment);
    driver.settle();
    EXPECT_EQ(ids(*screen), (std::vector<int64_t>{3}));
}

TEST_F(CommentsScreenTest, RowHeightsAreMeasuredOncePerRowAsTheyShowUntilItIsReloaded)
{
    // Four comments with two replies each, so not all of them fit on screen at once.
    replyJson("news/comment", commentPage(1, 4, 2));
    auto screen = openScreen("31", 0);
    auto& table = *screen->tableView;
    // Opening measures the rows on screen only.
    const size_t opened = screen->heightCache.measurements();
    EXPECT_GE(opened, 1u);
    // At most one more than the rows visible, and at least one.
    EXPECT_LE(opened, table.indexPathsForVisibleRows().size() + 1);
    // Scrolling to the end measures the others once; back at the top nothing is measured again.
    table.setContentOffset({0, 1000});
    driver.settle();
    table.setContentOffset({0, table.maxContentOffset().y});
    table.layoutIfNeeded();
    EXPECT_EQ(screen->heightCache.measurements(), 4u);
    table.setContentOffset({0, 0});
    driver.settle();
    table.layoutIfNeeded();
    EXPECT_EQ(screen->heightCache.measurements(), 4u);
    const size_t measured = screen->heightCache.measurements();
    // Reloading one row drops only that row's height, so scrolling past it again measures just one
    // more.
    screen->heightCache.reloadRows(*screen->tableView, {ui::IndexPath{0, 2}}, ui::TableViewRowAnimation::Fade);
    driver.settle();
    table.setContentOffset({0, table.maxContentOffset().y});
    table.layoutIfNeeded();
    EXPECT_EQ(screen->heightCache.measurements(), measured + 1);
    // Each row is as high as its cell needs.
    for (int row = 0; row < 4; ++row) {
        // A fresh cell with the same comment, measured at the table's width, gives the height each
        // row is expected to have.
        auto cell = std::make_shared<QvNewsReplyCell>(ui::TableViewCellStyle::Default, "x");
        cell->setInnerModel(screen->dataArr[size_t(row)]);
        EXPECT_DOUBLE_EQ(screen->tableView->rectForRowAtIndexPath({0, row}).height(),
                         cell->sizeThatFits({screen->tableView->bounds().width(), 0}).height);
    }
}

TEST_F(CommentsScreenTest, TheEmptiedBarIsOneLineAgainAndLeavesTheListFree)
{
    replyJson("news/comment", commentPage(1, 2));
    replyJson("news/publish", R"({"success": 1, "message": "ok"})");
    auto screen = openScreen("51", 0);
    // The shared check sends comments of 1, 3 and 12 lines, which makes the three publish requests
    // counted below.
    expectTheEmptiedBarIsOneLineAgain(*screen);
    EXPECT_EQ(requestsTo("news/publish").size(), 3u);
    // The bar at the foot no longer covers the rows above it.
    const auto bar = screen->commentToolBar();
    // The emptied bar is back at its default height at the foot of the view.
    EXPECT_DOUBLE_EQ(bar->frame().y(), screen->view()->height() - QvCommentToolBar::defaultHeight());
}

}  // namespace

// The list's request belongs to its pager: a screen closed while a page is
// out goes at once, and the reply that comes later changes nothing and
// leaves no indicator behind.
TEST_F(CommentsScreenTest, AScreenClosedWithAPageOutGoesAtOnceAndItsLateReplyLeavesNothingBehind)
{
    // The first page is held back, so it is still outstanding when the screen is closed.
    server().reply("POST", "/a2a/news/comment", CannedReply::json(commentPage(1, 20)).heldBack());
    auto screen = openScreen("31", 0, false);
    ASSERT_TRUE(server().waitForRequests(1)) << "the first page's request";
    // The screen's HUD shows while the page is out.
    ASSERT_TRUE(HUD(*screen) && HUD(*screen)->isShowing());
    std::weak_ptr<ReplyViewController> weak = screen;
    root->navigationController()->popViewController(false);
    // Settles with 0, and the strong reference is dropped. The screen must be gone while its
    // request is still out, before any reply is released.
    driver.settle(0);
    screen.reset();
    EXPECT_TRUE(weak.expired()) << "the request out does not keep the screen";

    server().releaseHeld();
    finishRequests();
    EXPECT_EQ(requestsTo("news/comment").size(), 1u);
    // Checks every loading overlay left in the window: none may still be showing once the late
    // reply is handled.
    for (const auto& shown : window->subviews()) {
        if (auto overlay = std::dynamic_pointer_cast<ui::LoadingOverlay>(shown)) {
            EXPECT_FALSE(overlay->isShowing()) << "the request's indicator went with its answer";
        }
    }
}
