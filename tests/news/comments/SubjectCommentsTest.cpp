/*
 * Tests the subject's comment list, the general comment list fixed to news comments: the endpoint
 * and parameters it loads, how an inline reply opens the comment detail, keyboard help, publishing
 * and the subject page's count, retrying a load-more that failed, the empty list, and the input
 * bar after sending. The fixture serves the subject's HTML page; `openSubjectComments` pushes the
 * screen as the subject page does and finishes its first request; `servePages` answers comment
 * requests by their page number; `detail` reads the top screen as a detail screen.
 */
#include <gtest/gtest.h>

#include "foundation/text/IsolatedText.h"
#include "news/comments/ReplyDetailVC.h"
#include "news/comments/QvNewsReplyCell.h"
#include "news/subjects/SubjectDetailsViewController.h"
#include "news/subjects/SubjectReplyViewController.h"
#include "platform/core/Json.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/KeyboardAvoider.h"
#include "platform/ui/NavigationController.h"
#include "tests/news/comments/CommentsTest.h"

using namespace comments_testing;
using platform::Json;
using testing_support::CannedReply;
using Params = std::vector<std::pair<std::string, std::string>>;

namespace {

// The subject's comments: the general comment list fixed to news comments.
class SubjectCommentsTest : public CommentsTest {
protected:
    void SetUp() override
    {
        CommentsTest::SetUp();
        // The subject page loads this HTML when it opens, as in the publishing test, whose
        // record's URL points here.
        server().reply("GET", "/files/news/subject-71.html", CannedReply::text("<p>专题</p>", "text/html"));
    }
    // Pushes the subject's comments as the subject page does and lets page 1 come.
    std::shared_ptr<SubjectReplyViewController> openSubjectComments(const std::string& newsId)
    {
        // Given the same title the subject page sets, which the publishing test checks on the
        // pushed screen.
        auto screen = std::make_shared<SubjectReplyViewController>();
        screen->setTitle("查看评论");
        screen->setNewsId(newsId);
        root->navigationController()->pushViewController(screen, false);
        driver.settle();
        finishRequests();
        return screen;
    }
    void servePages(std::vector<std::string> pages)
    {
        // Page N gets `pages[N-1]`; page 0 or any page past the end gets an empty page, e.g. with
        // three pages a request for page 4 gets none.
        server().handle("POST", "/a2a/news/comment", [pages](const testing_support::RecordedRequest& request) {
            const size_t page = size_t(std::stoi(request.parameter("page")));
            return CannedReply::json(page >= 1 && page <= pages.size() ? pages[page - 1] : commentPage(1, 0));
        });
    }
    // Null when the top screen is not a detail screen, so callers assert before reading through
    // it.
    ReplyDetailVC* detail() { return dynamic_cast<ReplyDetailVC*>(driver.topScreen()); }
};

TEST_F(SubjectCommentsTest, ItListsAndOpensNewsCommentsWhateverKindItIsGiven)
{
    replyJson("news/comment", commentPage(1, 2, 3));
    auto screen = std::make_shared<SubjectReplyViewController>();
    // The kind set here is not kept: it reads back as 0 below.
    screen->setReplytype(1);  // it has no kind: this changes nothing
    screen->setNewsId("71");
    root->navigationController()->pushViewController(screen, false);
    driver.settle();
    finishRequests();
    EXPECT_EQ(screen->replytype, 0u);
    // Only news/comment is asked, once, for page 1 with 20 per page.
    EXPECT_TRUE(requestsTo("impressCommentApi/list").empty());
    auto requests = requestsTo("news/comment");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].parameter("newsId"), "71");
    EXPECT_EQ(requests[0].parameter("page"), "1");
    EXPECT_EQ(requests[0].parameter("pageSize"), "20");
    for (const auto& cell : driver.findAllOf<QvNewsReplyCell>()) {
        EXPECT_EQ(cell->replyType, 0u);
    }

    // An inline reply opens the detail as news, aimed at that reply by its nrmId.
    auto reply = driver.findContaining(":" + isolatedText("回复2"));
    // The tap lands 5 points in from the label's right edge and 5 down, away from the names at the
    // start, so it hits the reply's text and not a name link.
    ASSERT_NE(reply, nullptr) << driver.dump();
    driver.tapAt(reply->convertPointToView(ui::Point(reply->bounds().width() - 5, 5), nullptr));
    driver.settle();
    ASSERT_NE(detail(), nullptr) << driver.dump();
    EXPECT_EQ(detail()->replytype, 0u);
    EXPECT_EQ(detail()->title(), "评论详情");
    EXPECT_EQ(detail()->model, screen->dataArr[0]);
    EXPECT_EQ(detail()->toUserName, "回复者2");
    EXPECT_EQ(detail()->toPomar, "200002");
    // 102 is the nrmId the fixture gives reply 2, which the detail takes as the reply to aim at.
    EXPECT_EQ(detail()->forumReplyMutualId, 102);
}

TEST_F(SubjectCommentsTest, TheKeyboardHelpStaysOnHereWhileTheGeneralListIsExempt)
{
    // As the application sets it up at start: the general comment list is exempt, this one is not.
    auto& keyboard = ui::KeyboardAvoider::shared();
    // The avoider is shared by every screen; the settings mirror the application's, and `reset` at
    // the end keeps them from leaking into other tests.
    keyboard.setEnabled(true);
    keyboard.setAutoToolbarEnabled(true);
    keyboard.disableDistanceHandling("ReplyViewController");
    keyboard.disableToolbar("ReplyViewController");
    replyJson("news/comment", commentPage(1, 1));

    auto general = std::make_shared<ReplyViewController>();
    general->setNewsId("71");
    root->navigationController()->pushViewController(general, false);
    driver.settle();
    finishRequests();
    driver.tap(*general->commentToolBar()->inputTextView());
    driver.settle();
    // The general list is exempt by class name, so no toolbar appears over its input.
    EXPECT_EQ(keyboard.toolbar(), nullptr);
    general->cancleInputThing();
    driver.settle();
    root->navigationController()->popViewController(false);
    driver.settle();

    auto screen = openSubjectComments("71");
    driver.tap(*screen->commentToolBar()->inputTextView());
    driver.settle();
    EXPECT_TRUE(screen->commentToolBar()->inputTextView()->isFirstResponder());
    EXPECT_NE(keyboard.toolbar(), nullptr) << "the input toolbar shows on the subject's comments";
    // The exemption is by class name, and this screen's class is not on the list.
    EXPECT_FALSE(keyboard.isDistanceHandlingDisabled(screen->className()));
    screen->cancleInputThing();
    driver.settle();
    keyboard.reset();
}

TEST_F(SubjectCommentsTest, PublishingCountsOnTheSubjectPageAndReloadsPageOne)
{
    replyJson("news/comment", commentPage(1, 3));
    replyJson("news/publish", R"({"success": 1, "message": "ok"})");
    auto subject = std::make_shared<newsDataModel>();
    subject->ID = "71";
    subject->replyTimes = "9";
    subject->url = "http://api.lunavy.app/files/news/subject-71.html";
    auto other = std::make_shared<newsDataModel>();
    other->ID = "72";
    other->replyTimes = "4";
    std::vector<std::shared_ptr<SubjectDetailsViewController>> pages;
    // The other subject's page is pushed first, so the subject's page is on top and only its
    // record may count the new comment.
    for (const auto& record : {other, subject}) {
        auto page = std::make_shared<SubjectDetailsViewController>();
        page->setNewsDataModel(record);
        root->navigationController()->pushViewController(page, false);
        driver.settle();
        finishRequests();
        pages.push_back(page);
    }
    driver.tap(*pages[1]->commentBtn);
    driver.settle();
    finishRequests();
    auto* screen = dynamic_cast<SubjectReplyViewController*>(driver.topScreen());
    ASSERT_NE(screen, nullptr) << driver.dump();
    EXPECT_EQ(screen->title(), "查看评论");
    EXPECT_EQ(screen->newsId, "71");

    // An empty text sends nothing.
    screen->didSendText("");
    finishRequests();
    EXPECT_TRUE(requestsTo("news/publish").empty());

    auto input = screen->commentToolBar()->inputTextView();
    driver.type(*input, "想去");
    driver.pressReturn(*input);
    driver.settle();
    finishRequests();
    auto published = requestsTo("news/publish");
    ASSERT_EQ(published.size(), 1u);
    // The request carries only the subject's id and the text.
    EXPECT_EQ(sent(published[0]), (Params{{"id", "71"}, {"content", "想去"}}));
    auto loads = requestsTo("news/comment");
    // A second load, for page 1, is the reload after publishing.
    ASSERT_EQ(loads.size(), 2u);
    EXPECT_EQ(loads.back().parameter("page"), "1");
    // The count goes from 9 to 10, on the record and on the page's comment label.
    EXPECT_EQ(subject->replyTimes, "10");
    EXPECT_EQ(pages[1]->commentLabel->text(), "10");
    EXPECT_EQ(other->replyTimes, "4") << "another subject's page does not count it";
}

TEST_F(SubjectCommentsTest, ALoadMoreWhosePageDidNotComeAsksForItAgain)
{
    // 20 + 20 + 3 = 43 comments; a short last page marks the end.
    servePages({commentPage(1, 20), commentPage(21, 20), commentPage(41, 3)});
    auto screen = openSubjectComments("71");
    EXPECT_EQ(screen->dataArr.size(), 20u);
    // Page 2 comes back refused, then the request fails.
    for (CannedReply bad : {CannedReply::json(R"({"success": 0, "message": "稍后再试"})"), CannedReply::failure(500)}) {
        server().reply("POST", "/a2a/news/comment", bad);
        pullUp(*screen);
        EXPECT_EQ(requestsTo("news/comment").back().parameter("page"), "2");
        EXPECT_EQ(screen->dataArr.size(), 20u);
        EXPECT_FALSE(screen->loadMoreFooter->isRefreshing());
        clearHints();
    }
    // The pages are served again after the bad replies, so page 2 and then page 3 come.
    servePages({commentPage(1, 20), commentPage(21, 20), commentPage(41, 3)});
    pullUp(*screen);
    EXPECT_EQ(requestsTo("news/comment").back().parameter("page"), "2");
    pullUp(*screen);
    EXPECT_EQ(requestsTo("news/comment").back().parameter("page"), "3");
    EXPECT_EQ(screen->dataArr.size(), 43u);
    EXPECT_TRUE(screen->loadMoreFooter->isShowingNoMoreData());
}

TEST_F(SubjectCommentsTest, AnEmptySubjectShowsAnEmptyTableWithTheEndMarked)
{
    // A page with no comments ends the list at once.
    replyJson("news/comment", commentPage(1, 0));
    auto screen = openSubjectComments("71");
    EXPECT_TRUE(screen->dataArr.empty());
    EXPECT_EQ(screen->tableView->numberOfRowsInSection(0), 0);
    EXPECT_TRUE(screen->loadMoreFooter->isShowingNoMoreData());
    EXPECT_FALSE(screen->refreshHeader->isRefreshing());
}

TEST_F(SubjectCommentsTest, TheEmptiedBarIsOneLineAgain)
{
    replyJson("news/comment", commentPage(1, 2));
    replyJson("news/publish", R"({"success": 1, "message": "ok"})");
    auto screen = openSubjectComments("71");
    // The shared check publishes three times through this screen.
    expectTheEmptiedBarIsOneLineAgain(*screen);
    EXPECT_EQ(requestsTo("news/publish").size(), 3u);
}

}  // namespace
