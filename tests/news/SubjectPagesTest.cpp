/*
 * Exercises the subject detail page and the past-subjects list through a UI driver and a recording
 * HTTP server supplied by ItemPageTest. SubjectPagesTest pushes each page onto a navigation
 * controller inside a tab bar that is built only on the first show, and its tests then tap
 * buttons, post notifications and check the requests the server recorded, the hints shown and the
 * model fields. SubjectListTest adds a server handler that builds subjects 1..count and filters
 * and pages them by each request's parameters. It also adds helpers for pull-up, pull-down, typing
 * in the search field and reading which pages were asked for. Several tests hold replies back and
 * release them later, so they can check the page while a request is still out.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "foundation/requests/TvHttpTool.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "news/ItemLikeRequest.h"
#include "news/subjects/SubjectDetailsViewController.h"
#include "news/subjects/SubjectPastEventsTableViewCell.h"
#include "news/subjects/SubjectReplyViewController.h"
#include "news/subjects/SubjectViewController.h"
#include "platform/core/Json.h"
#include "platform/core/NotificationCenter.h"
#include "platform/services/OutsideServices.h"
#include "platform/ui/AdaptiveWebView.h"
#include "platform/ui/Application.h"
#include "platform/ui/LoadingOverlay.h"
#include "platform/ui/NavigationBar.h"
#include "tests/news/ItemPageTest.h"

using namespace item_testing;
using platform::Json;
using testing_support::CannedReply;
using Params = std::vector<std::pair<std::string, std::string>>;

namespace {

// Returns the name of the button's image for the given state, or an empty string when no image is
// set, so a missing picture fails the comparison instead of dereferencing null.
std::string pictureOf(const ui::Button& button, unsigned state = ui::ControlStateNormal)
{
    auto image = button.imageForState(state);
    return image ? image->name() : std::string();
}

// The subject pages, pushed on a tab's container as the home row and the list push them.
class SubjectPagesTest : public ItemPageTest {
protected:
    // The tab bar and its single navigation controller around an empty root are built only while
    // `tabs` is unset, so later pages in the same test are pushed on one stack and
    // popToRootViewController returns to that root. With `wait` false, the page's first requests
    // are left outstanding, which the tests of held-back loads need.
    void show(const std::shared_ptr<ui::ViewController>& screen, bool wait = true)
    {
        if (!tabs) {
            root = std::make_shared<ui::ViewController>();
            tabs = std::make_shared<ui::TabBarController>();
            tabs->setViewControllers({NqNavigationController::create(root)});
            window->makeKeyAndVisible();
            window->setRootViewController(tabs);
            driver.settle();
        }
        root->navigationController()->pushViewController(screen, false);
        driver.settle();
        if (wait) {
            // Lets the page's initial requests get their replies before the caller checks
            // anything.
            finishRequests();
        }
    }
    // Sets the model before the page is shown, so the web view's first request is for the item's
    // page; the layout test checks both this title and that URL.
    std::shared_ptr<SubjectDetailsViewController> openSubject(const newsDataModelPtr& item, bool wait = true)
    {
        auto page = std::make_shared<SubjectDetailsViewController>();
        page->setTitle("详情");
        page->setNewsDataModel(item);
        show(page, wait);
        return page;
    }
    // Keeps only the Button subviews of the tool bar, in subview order, so labels are skipped and
    // indexes 0, 1 and 2 match the share, comment and like pictures the layout test lists.
    static std::vector<std::shared_ptr<ui::Button>> toolButtons(const SubjectDetailsViewController& page)
    {
        std::vector<std::shared_ptr<ui::Button>> buttons;
        for (const auto& sub : page.toolBar->subviews()) {
            if (auto button = std::dynamic_pointer_cast<ui::Button>(sub)) {
                buttons.push_back(button);
            }
        }
        return buttons;
    }
    // Reads the application-wide network activity indicator, which every page shares, so it is
    // meaningful only when one page alone has requests out.
    static bool activity() { return ui::Application::shared().isNetworkActivityIndicatorVisible(); }
};

TEST_F(SubjectPagesTest, ThePlainLayoutWithTheRecordsCounts)
{
    // Both widths keep the height at 667, so the web view gets 667 - 64 - 56 = 547 and the tool
    // bar starts at y 547, right under it.
    for (double width : {375.0, 320.0}) {
        SCOPED_TRACE(width);
        ui::Screen::setBounds(ui::Rect(0, 0, width, 667));
        auto page = openSubject(makeItem("61", "12", "4"));
        EXPECT_EQ(page->title(), "详情");
        EXPECT_EQ(page->webView->frame(), ui::Rect(0, 0, width, 667 - 64 - 56));
        EXPECT_EQ(page->webView->request().url, pageURL("61"));
        EXPECT_EQ(page->toolBar->frame(), ui::Rect(0, 667 - 56 - 64, width, 56));
        // The three 30-point buttons take 90 and the two 60-point margins take 120, leaving two
        // equal gaps: at 375 the gap is (375 - 210) / 2 = 82.5, so the buttons sit at x 60, 172.5
        // and 285; at 320 the gap is 55, giving 60, 145 and 230.
        const double gap = (width - 90 - 120) / 2;
        auto buttons = toolButtons(*page);
        ASSERT_EQ(buttons.size(), 3u);
        const char* pictures[] = {"community_detail_share", "community_detail_comment", "community_detail_like"};
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(buttons[i]->frame(), ui::Rect(60 + i * (30 + gap), 4, 30, 30)) << i;
            EXPECT_EQ(pictureOf(*buttons[i]), pictures[i]);
            EXPECT_EQ(pictureOf(*buttons[i], ui::ControlStateHighlighted), std::string(pictures[i]) + "_pressed");
        }
        EXPECT_TRUE(driver.hasText("分享"));
        EXPECT_EQ(page->commentLabel->text(), "4");
        EXPECT_EQ(page->likeLabel->text(), "12");
        // The like count sits under the like button: same x, and y 34 is the button's top of 4
        // plus its height of 30.
        EXPECT_EQ(page->likeLabel->frame(), ui::Rect(buttons[2]->x(), 34, 30, 15));
        EXPECT_EQ(page->navigationItem().rightBarButtonItem(), nullptr) << "no \"往期\" on a subject";
        // Pops back to the root so the next width opens a fresh page rather than stacking on top
        // of this one.
        root->navigationController()->popToRootViewController(false);
        driver.settle();
    }
}

TEST_F(SubjectPagesTest, ALikeNeedsNoLoginAndCountsOnce)
{
    // Runs once with no stored user and once after storeUser(false); neither run may open a login
    // screen.
    for (bool stored : {false, true}) {
        SCOPED_TRACE(stored ? "a stored, logged-out member" : "nobody stored");
        if (stored) {
            storeUser(false);
        }
        // Clears the recorded requests so the counts below cover only this round.
        server().clearRequests();
        replyJson("news/star", R"({"success": 1, "message": "ok"})");
        // The like count starts as an empty string, which the page treats as zero, so one like
        // shows "1".
        auto item = makeItem("62", "", "0");
        auto page = openSubject(item);
        driver.tap(*page->starBtn);
        finishRequests();
        EXPECT_TRUE(opened->empty()) << "no login screen";
        auto likes = requestsTo("news/star");
        ASSERT_EQ(likes.size(), 1u);
        // sent() leaves out the ts and sign fields that every request carries, so only the item id
        // is compared here.
        EXPECT_EQ(sent(likes[0]), (Params{{"id", "62"}}));
        EXPECT_TRUE(requestsTo("impressApi/star").empty());
        EXPECT_EQ(pictureOf(*page->starBtn), "community_detail_like_selected");
        EXPECT_NE(page->starBtn->layer().animationForKey(ItemLikeRequest::kAnimationKey), nullptr);
        EXPECT_EQ(hints(), std::vector<std::string>{"点赞成功"});
        EXPECT_EQ(page->likeLabel->text(), "1");
        EXPECT_EQ(item->star, "1");
        // tryTap is used because the button may refuse the second tap; either way, no second like
        // request may be sent on this visit.
        driver.tryTap(*page->starBtn);
        finishRequests();
        EXPECT_EQ(requestsTo("news/star").size(), 1u) << "one like a visit";
        // Hints accumulate, so they are cleared before the next round compares its single hint.
        clearHints();
        root->navigationController()->popToRootViewController(false);
        driver.settle();
    }
}

TEST_F(SubjectPagesTest, TheLikeButtonRestsWhileItsRequestIsOutAndWorksAgainAfterAFailure)
{
    // The reply is held back so that the first like stays out while the button is tapped again.
    server().reply("POST", "/a2a/news/star", CannedReply::json(R"({"success": 0, "message": "稍后再试"})").heldBack());
    auto page = openSubject(makeItem("63", "5", "0"));
    driver.tap(*page->starBtn);
    // Waits until the first request has reached the server, so the second tap lands while it is
    // still out.
    ASSERT_TRUE(server().waitForRequests(1));
    driver.tryTap(*page->starBtn);
    server().releaseHeld();
    finishRequests();
    EXPECT_EQ(requestsTo("news/star").size(), 1u);
    // A reply with success 0 shows the server's message and leaves the count at 5.
    EXPECT_EQ(hints(), std::vector<std::string>{"稍后再试"});
    EXPECT_EQ(page->likeLabel->text(), "5");
    clearHints();
    // A status 500 and a JSON array body both show the generic network hint and leave the
    // unselected picture; each round taps again, so 1 + 2 = 3 requests prove that the button works
    // after every failure.
    for (CannedReply bad : {CannedReply::failure(500), CannedReply::json("[1]")}) {
        server().reply("POST", "/a2a/news/star", bad);
        driver.tap(*page->starBtn);
        finishRequests();
        EXPECT_EQ(hints(), std::vector<std::string>{"网络错误"});
        EXPECT_EQ(pictureOf(*page->starBtn), "community_detail_like");
        clearHints();
    }
    EXPECT_EQ(requestsTo("news/star").size(), 3u);
}

TEST_F(SubjectPagesTest, TheStatusBarShowsNetworkActivityWhileThePageLoads)
{
    // The page's HTML is held back so the activity indicator and the HUD can be checked while the
    // load is out.
    server().reply("GET", "/files/news/item-64.html", CannedReply::text("<p>专题正文</p>", "text/html").heldBack());
    // wait is false so that show() does not finish the held load.
    auto page = openSubject(makeItem("64", "0", "0"), false);
    EXPECT_TRUE(activity());
    // HUD() is the page's loading overlay; it must exist and be visible while the load is out.
    ASSERT_NE(HUD(*page), nullptr);
    EXPECT_FALSE(HUD(*page)->isHidden());
    server().releaseHeld();
    finishRequests();
    EXPECT_FALSE(activity());
    EXPECT_TRUE(HUD(*page)->isHidden());
    // After the release, the page text must contain the served paragraph, and a successful load
    // shows no hint.
    EXPECT_TRUE(page->webView->pageText().find("专题正文") != std::string::npos);
    EXPECT_TRUE(hints().empty());

    server().holdAgain();
    server().reply("GET", "/files/news/broken.html", CannedReply::failure(500).heldBack());
    // Loads a second URL directly on the web view to drive the failure path; the host prefix
    // matches the host the test server answers for.
    page->webView->loadRequest(std::string("http://") + TvHttpTool::kServiceHost + "/files/news/broken.html");
    driver.settle(0);
    EXPECT_TRUE(activity());
    server().releaseHeld();
    finishRequests();
    // A failed load must turn the indicator off and hide the HUD, just as a successful one does,
    // and it also shows the network hint.
    EXPECT_FALSE(activity()) << "no activity after a failed load";
    EXPECT_EQ(hints(), std::vector<std::string>{"网络错误"});
    EXPECT_TRUE(HUD(*page)->isHidden());
}

TEST_F(SubjectPagesTest, ThePageGoesCleanlyEvenInTheMiddleOfItsLoad)
{
    server().reply("GET", "/files/news/item-65.html", CannedReply::text("<p>x</p>", "text/html").heldBack());
    auto page = openSubject(makeItem("65", "0", "0"), false);
    EXPECT_TRUE(activity());
    auto web = page->webView;
    // Once shown, the page has registered exactly one observer for reply notifications; it must be
    // gone after the page goes.
    ASSERT_EQ(platform::NotificationCenter::defaultCenter().observerCount("ReplySuccessful"), 1u);
    std::weak_ptr<SubjectDetailsViewController> weak = page;
    // Drops the test's own reference before popping, so that weak.expired() afterwards proves
    // nothing else kept the page alive.
    page.reset();
    root->navigationController()->popToRootViewController(false);
    driver.settle();
    EXPECT_TRUE(weak.expired()) << "nothing keeps the page";
    EXPECT_FALSE(activity()) << "the indicator of a page let go mid-load goes too";
    // The held reply is released only after the page is gone, to check that a late reply finds the
    // web view detached, idle, without a delegate and with nothing cached.
    server().releaseHeld();
    finishRequests();
    EXPECT_EQ(web->delegate(), nullptr);
    EXPECT_FALSE(web->isLoading());
    EXPECT_EQ(web->superview(), nullptr);
    EXPECT_EQ(ui::UrlCache::shared().responseCount(), 0u);
    EXPECT_EQ(platform::NotificationCenter::defaultCenter().observerCount("ReplySuccessful"), 0u);
    EXPECT_FALSE(activity());
}

TEST_F(SubjectPagesTest, ShareSendsTheMarkedLinkAndReportsTheTarget)
{
    auto& share = platform::ShareService::shared();
    // Both platforms are marked installed so that their entries appear when the share button is
    // tapped.
    share.setInstalled(platform::SharePlatform::Weibo, true);
    share.setInstalled(platform::SharePlatform::QQ, true);
    replyJson("share/out", R"({"success": 1})");
    auto item = makeItem("66", "0", "0");
    auto page = openSubject(item);
    // The page shares the item's URL with "&vz=1" appended and keeps it in Yurl.
    const std::string link = item->url + "&vz=1";
    struct Case {
        const char* title;
        std::string text;
        std::string shareWith;
    };
    // The Weibo text carries the summary followed by the link, while QQ sends the summary alone;
    // each target reports its own shareWith code, 5 and 3.
    for (const Case& c : {Case{"新浪微博", "摘要66 " + link, "5"}, Case{"QQ", "摘要66", "3"}}) {
        SCOPED_TRACE(c.title);
        server().clearRequests();
        // Tool button 0 is the share button, per the picture order in the layout test.
        driver.tap(*toolButtons(*page)[0]);
        driver.settle();
        driver.tap(c.title);
        driver.settle();
        EXPECT_EQ(share.lastShareContent().text, c.text);
        EXPECT_EQ(share.lastShareContent().imageUrl, item->img);
        EXPECT_EQ(page->Yurl, link);
        // Completing the pending share with Ok is what triggers the report to share/out, with
        // shareType 1 and the item id as typeId.
        ASSERT_TRUE(share.finishShare(platform::ShareOutcome::Ok));
        finishRequests();
        auto reports = requestsTo("share/out");
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(sent(reports[0]), (Params{{"shareType", "1"}, {"shareWith", c.shareWith}, {"typeId", "66"}}));
    }
    server().clearRequests();
    driver.tap(*toolButtons(*page)[0]);
    driver.settle();
    driver.tap("QQ");
    driver.settle();
    // A cancelled share must send no report.
    ASSERT_TRUE(share.finishShare(platform::ShareOutcome::Cancel));
    finishRequests();
    EXPECT_TRUE(requestsTo("share/out").empty());
}

TEST_F(SubjectPagesTest, TheCommentButtonPushesTheSubjectsCommentsAndOnlyItsOwnCommentsCount)
{
    replyJson("news/comment", R"({"success": 1, "data": []})");
    auto item = makeItem("67", "0", "8");
    auto page = openSubject(item);
    // Tapping the comment button pushes the comment list for this item, and that list asks
    // news/comment for newsId 67.
    driver.tap(*page->commentBtn);
    finishRequests();
    auto* comments = dynamic_cast<SubjectReplyViewController*>(driver.topScreen());
    ASSERT_NE(comments, nullptr) << driver.dump();
    EXPECT_EQ(comments->title(), "查看评论");
    EXPECT_EQ(comments->newsId, "67");
    EXPECT_EQ(requestsTo("news/comment").back().parameter("newsId"), "67");
    root->navigationController()->popViewController(false);
    driver.settle();

    // Only the last note counts: the first is for another item, the second has replytype 1, and
    // the third is empty. The count goes from 8 to 9, on the label and on the shared model.
    const Json notes[] = {Json{{"newsId", "68"}, {"replytype", 0}}, Json{{"newsId", "67"}, {"replytype", 1}},
                          Json::object(), Json{{"newsId", "67"}, {"replytype", 0}}};
    for (const auto& info : notes) {
        platform::NotificationCenter::defaultCenter().post("ReplySuccessful", {}, std::make_shared<Json>(info));
        driver.settle();
    }
    EXPECT_EQ(page->commentLabel->text(), "9");
    EXPECT_EQ(item->replyTimes, "9");
}

// ---- The past subjects ---------------------------------------------------------------------------

Json subjectJson(int64_t id, const std::string& title)
{
    // Builds one record, with the id as text, star as a number and replyTimes as text; the picture
    // and page URLs are derived from the id.
    const std::string idText = std::to_string(id);
    return {{"id", idText},
            {"title", title},
            {"introduction", "简介" + idText},
            {"img", std::string("http://") + TvHttpTool::kServiceHost + "/pictures/home/s" + idText + ".png"},
            {"url", pageURL(idText)},
            {"star", 3},
            {"replyTimes", "2"}};
}

// A stand-in of the subjects' search: subjects 1..count, titled "专题<id>" and,
// every third, "专题<id>恋爱"; pages of "pageSize" of those whose title holds "queryData".
class SubjectListTest : public SubjectPagesTest {
protected:
    // `held`: each reply waits for the server's releaseHeld().
    void serveSubjects(int count, double delay = 0, bool held = false)
    {
        // The handler rebuilds the subjects on every request from the captured values, so calling
        // serveSubjects again replaces the answer that later requests get.
        server().handle("POST", "/a2a/news/dissertation",
                        [count, delay, held](const testing_support::RecordedRequest& r) {
                            std::vector<Json> found;
                            for (int id = 1; id <= count; ++id) {
                                // Every third id gets the suffix, so 3, 6, 9 and so on hold it: 30
                                // of 90 subjects.
                                const std::string title = "专题" + std::to_string(id) + (id % 3 == 0 ? "恋爱" : "");
                                // An empty queryData matches every title, because
                                // std::string::find of an empty string returns 0.
                                if (title.find(r.parameter("queryData")) != std::string::npos) {
                                    found.push_back(subjectJson(id, title));
                                }
                            }
                            // A missing or non-numeric page or pageSize parses to 0 and is clamped
                            // to 1.
                            const size_t page = size_t(std::max(1, std::atoi(r.parameter("page").c_str())));
                            const size_t size = size_t(std::max(1, std::atoi(r.parameter("pageSize").c_str())));
                            Json data = Json::array();
                            // Takes one page slice of the matches: page 3 of size 20 starts at
                            // index 40, so with 45 matches it yields ids 41 to 45, and a page past
                            // the end is empty.
                            for (size_t i = (page - 1) * size; i < found.size() && data.size() < size; ++i) {
                                data.push_back(found[i]);
                            }
                            // The tuned client takes JSON sent as a web page.
                            auto reply = CannedReply::text(Json{{"success", 1}, {"data", data}}.dump(), "text/html");
                            // The delay and the hold apply to this reply only, so later calls can
                            // serve immediate replies.
                            if (delay > 0) {
                                reply.after(delay);
                            }
                            if (held) {
                                reply.heldBack();
                            }
                            return reply;
                        });
    }
    std::shared_ptr<SubjectViewController> openList()
    {
        auto list = std::make_shared<SubjectViewController>();
        // The list gets the title its navigation bar shows; the first page is loaded inside
        // show().
        list->setTitle("往期故事");
        show(list);
        return list;
    }
    static std::vector<std::string> ids(const std::vector<newsDataModelPtr>& records)
    {
        std::vector<std::string> out;
        for (const auto& record : records) {
            out.push_back(record->ID);
        }
        return out;
    }
    // Includes `last` when the step lands on it: range(3, 60, 3) gives the twenty ids 3, 6, ...,
    // 60.
    static std::vector<std::string> range(int first, int last, int step = 1)
    {
        std::vector<std::string> out;
        for (int id = first; id <= last; id += step) {
            out.push_back(std::to_string(id));
        }
        return out;
    }
    void pullUp(SubjectViewController& list)
    {
        // Scrolls to the bottom, then drags upward by 120 to trigger the load-more footer.
        list.tableView->setContentOffset({0, list.tableView->maxContentOffset().y});
        list.tableView->drag({0, -120});
        driver.settle();
        finishRequests();
    }
    void pullDown(SubjectViewController& list)
    {
        // Scrolls to the top, then drags downward by 120 to trigger the refresh header, which asks
        // for page 1 again.
        list.tableView->setContentOffset({0, list.tableView->minContentOffset().y});
        list.tableView->drag({0, 120});
        driver.settle();
        finishRequests();
    }
    // The search field, the list scrolled back to it.
    std::shared_ptr<ui::View> searchField(SubjectViewController& list)
    {
        // The search bar is the table's header view, so the table is scrolled to the top before
        // its field is used.
        list.tableView->setContentOffset({0, list.tableView->minContentOffset().y});
        driver.settle(0);
        return list.searchController->searchBar()->textField();
    }
    void typeSearch(SubjectViewController& list, const std::string& text)
    {
        driver.type(*searchField(list), text);
        driver.settle();
        finishRequests();
    }
    // The pages asked for with `keyWord`, in the order the server received
    // them. Typing sends a request a keystroke and cancels the one before,
    // so requests of several texts are out together and reach the server in
    // any order: only those of one text, sent one after another, have an order.
    // Waits until a request for page `page` with `keyWord` reached the server.
    bool asked(const std::string& keyWord, const std::string& page)
    {
        // Returns true as soon as any recorded request matches both the text and the page,
        // checking again until waitFor gives up.
        return waitFor([&] {
            for (const auto& request : requestsTo("news/dissertation")) {
                if (request.parameter("queryData") == keyWord && request.parameter("page") == page) {
                    return true;
                }
            }
            return false;
        });
    }
    std::vector<std::string> pagesAskedFor(const std::string& keyWord)
    {
        std::vector<std::string> pages;
        // Keeps only requests whose text matches exactly, so "" picks out the full list's requests
        // and not the searches.
        for (const auto& request : requestsTo("news/dissertation")) {
            if (request.parameter("queryData") == keyWord) {
                pages.push_back(request.parameter("page"));
            }
        }
        return pages;
    }
};

TEST_F(SubjectListTest, TheScreenAndItsFirstPage)
{
    serveSubjects(3);
    auto list = openList();
    auto requests = requestsTo("news/dissertation");
    ASSERT_EQ(requests.size(), 1u);
    std::vector<std::string> names;
    for (const auto& field : requests[0].formParameters) {
        names.push_back(field.first);
    }
    // The form fields keep a fixed order: the three query fields, then ts and sign.
    EXPECT_EQ(names, (std::vector<std::string>{"queryData", "page", "pageSize", "ts", "sign"}));
    EXPECT_EQ(sent(requests[0]), (Params{{"queryData", ""}, {"page", "1"}, {"pageSize", "20"}}));
    EXPECT_EQ(requests[0].header("communityId"), "");  // no user stored: no token headers

    EXPECT_EQ(ids(list->subjetcPastEventsArr), range(1, 3));
    // Three subjects are fewer than a page of 20, so the footer shows that there is no more data
    // after the first page.
    EXPECT_TRUE(list->loadMoreFooter->isShowingNoMoreData());
    EXPECT_FALSE(list->refreshHeader->isRefreshing());
    EXPECT_TRUE(list->navigationController()->navigationBar()->isTranslucent());
    const auto& bar = list->searchController->searchBar();
    EXPECT_EQ(list->tableView->tableHeaderView(), bar);
    EXPECT_EQ(bar->frame(), ui::Rect(0, 0, 375, 44));
    EXPECT_FALSE(list->searchController->dimsBackgroundDuringPresentation());
    EXPECT_FALSE(list->searchController->hidesNavigationBarDuringPresentation());
    EXPECT_EQ(list->searchController->presentationContext(), list.get());
    EXPECT_EQ(list->tableView->frame(), list->view()->bounds());

    auto cells = driver.findAllOf<SubjectPastEventsTableViewCell>();
    ASSERT_EQ(cells.size(), 3u);
    // Each cell is 134 high and holds a 130-high image that fills the width, cropped to its
    // bounds.
    EXPECT_EQ(cells[0]->frame().height(), 134);
    EXPECT_EQ(cells[0]->subjectImage->frame(), ui::Rect(0, 0, 375, 130));
    EXPECT_EQ(cells[0]->newsDataModel, list->subjetcPastEventsArr[0]);
    EXPECT_EQ(cells[0]->subjectImage->contentMode(), platform::ContentMode::AspectFill);
    EXPECT_TRUE(cells[0]->subjectImage->clipsToBounds());
}

TEST_F(SubjectListTest, PagesOfTwentyAppendAndAShortOrEmptyPageEndsTheList)
{
    struct Case {
        int count;
        std::vector<int> shownAfterEachLoadMore;
        bool endAfterFirst;
    };
    // With 45 subjects, the pages show 20, then 40, then 45. With exactly 20, the first page is
    // full, so one more pull-up gets an empty page that ends the list. With 0, the empty first
    // page ends it at once.
    const Case cases[] = {
        {45, {40, 45}, false},
        {20, {20}, false},  // exactly 20: load-more stays, the empty page then ends the list
        {0, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        serveSubjects(c.count);
        auto list = openList();
        // The first page holds at most 20 rows.
        EXPECT_EQ(list->subjetcPastEventsArr.size(), size_t(std::min(c.count, 20)));
        EXPECT_EQ(list->loadMoreFooter->isShowingNoMoreData(), c.endAfterFirst);
        int page = 1;
        for (int shown : c.shownAfterEachLoadMore) {
            pullUp(*list);
            ++page;
            EXPECT_EQ(requestsTo("news/dissertation").back().parameter("page"), std::to_string(page));
            EXPECT_EQ(ids(list->subjetcPastEventsArr), range(1, shown));
        }
        EXPECT_TRUE(list->loadMoreFooter->isShowingNoMoreData());
        // A pull-down starts over at page 1 and replaces the rows.
        pullDown(*list);
        EXPECT_EQ(requestsTo("news/dissertation").back().parameter("page"), "1");
        EXPECT_EQ(ids(list->subjetcPastEventsArr), range(1, std::min(c.count, 20)));
        // Clears the requests so the next case's back() is one of its own requests.
        server().clearRequests();
        root->navigationController()->popToRootViewController(false);
        driver.settle();
    }
}

TEST_F(SubjectListTest, EachKeystrokeCancelsTheSearchInFlightAndOnlyTheLastReplyFillsTheList)
{
    serveSubjects(45);
    auto list = openList();
    pullUp(*list);
    ASSERT_EQ(list->subjetcPastEventsArr.size(), 40u);
    // Delays each reply by 0.3 so every keystroke's request is still out when the next one is
    // sent.
    serveSubjects(45, 0.3);
    // Each change sends its request while the one before is still out.
    size_t sentSoFar = requestsTo("news/dissertation").size();
    // Tapping the field activates the search, which sends a request of its own before any text is
    // typed.
    driver.tap(*searchField(*list));
    driver.settle(0);
    ASSERT_TRUE(list->searchController->isActive());
    ASSERT_TRUE(waitFor([&] { return requestsTo("news/dissertation").size() > sentSoFar; }));
    sentSoFar = requestsTo("news/dissertation").size();
    // Typing "1" and then "2" makes the texts "1" and "12", each sent from page 1.
    for (const char* keystroke : {"1", "2"}) {
        driver.type(*searchField(*list), keystroke);
        driver.settle(0);
        ASSERT_TRUE(waitFor([&] { return requestsTo("news/dissertation").size() > sentSoFar; }));
        sentSoFar = requestsTo("news/dissertation").size();
    }
    finishRequests();
    EXPECT_TRUE(list->searchController->isActive());
    auto requests = requestsTo("news/dissertation");
    EXPECT_EQ(requests.back().parameter("queryData"), "12");
    EXPECT_EQ(requests.back().parameter("page"), "1") << "a new text starts at page 1";
    // Of titles 1 to 45, only subject 12 holds "12", so one result shows.
    EXPECT_EQ(ids(list->searchResultArr), (std::vector<std::string>{"12"}));
    EXPECT_EQ(list->currentList(), list->searchResultArr);
    EXPECT_EQ(list->tableView->numberOfRowsInSection(0), 1);
    EXPECT_TRUE(hints().empty()) << "the cancelled requests say nothing";
    EXPECT_FALSE(list->refreshHeader->isRefreshing());
    EXPECT_FALSE(list->loadMoreFooter->isRefreshing());
    // The search results live in their own list, so the 40 rows already loaded stay.
    EXPECT_EQ(list->subjetcPastEventsArr.size(), 40u) << "the full list is kept";

    // A row opens the record of the list shown.
    driver.selectRow(0, 0, list->tableView.get());
    driver.settle();
    finishRequests();
    auto* detail = dynamic_cast<SubjectDetailsViewController*>(driver.topScreen());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->title(), "详情");
    EXPECT_EQ(detail->newsDataModel, list->searchResultArr[0]);
    root->navigationController()->popViewController(false);
    driver.settle();

    // Ending the search asks for the full list's page 1 and shows it.
    serveSubjects(45);
    // Called only to scroll the list back to the search bar so that its cancel button can be
    // tapped.
    searchField(*list);
    driver.tap("取消");
    driver.settle();
    finishRequests();
    EXPECT_FALSE(list->searchController->isActive());
    EXPECT_EQ(requestsTo("news/dissertation").back().parameter("queryData"), "");
    EXPECT_EQ(requestsTo("news/dissertation").back().parameter("page"), "1");
    EXPECT_EQ(ids(list->subjetcPastEventsArr), range(1, 20));
    EXPECT_EQ(list->tableView->numberOfRowsInSection(0), 20);
    driver.selectRow(0, 0, list->tableView.get());
    driver.settle();
    finishRequests();
    detail = dynamic_cast<SubjectDetailsViewController*>(driver.topScreen());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->newsDataModel, list->subjetcPastEventsArr[0]);
}

// The subjects and the search results each keep their own request: a
// search started while the subjects' next page is out, and the subjects'
// page 1 asked for as the search ends while its request is out, cancel
// nothing of the other list; every page comes and fills its own list.
TEST_F(SubjectListTest, TheSubjectsAndTheSearchEachKeepTheirOwnRequest)
{
    serveSubjects(45);
    auto list = openList();
    ASSERT_EQ(list->subjetcPastEventsArr.size(), 20u);
    // Every reply from now on is held until releaseHeld(), so both lists have a request out at
    // once.
    serveSubjects(45, 0, true);

    // The subjects' page 2 is out when the search asks for "1".
    list->tableView->setContentOffset({0, list->tableView->maxContentOffset().y});
    list->tableView->drag({0, -120});
    driver.settle(0);
    ASSERT_TRUE(asked("", "2"));
    // Keeps the list's request to check later that the search did not cancel it.
    const platform::HttpTaskPtr subjects = list->task;
    driver.tap(*searchField(*list));
    driver.settle(0);
    driver.type(*searchField(*list), "1");
    driver.settle(0);
    ASSERT_TRUE(asked("1", "1"));
    EXPECT_FALSE(subjects->isCancelling());
    server().releaseHeld();
    finishRequests();
    EXPECT_EQ(ids(list->subjetcPastEventsArr), range(1, 40)) << "the subjects' page 2 came";
    // Of ids 1 to 45, those holding "1" are 1, 10 to 19, 21, 31 and 41: fourteen subjects.
    EXPECT_EQ(ids(list->searchResultArr), (std::vector<std::string>{"1", "10", "11", "12", "13", "14", "15", "16", "17",
                                                                    "18", "19", "21", "31", "41"}));

    // The search for "12" is out when ending the search asks for the subjects' page 1.
    server().holdAgain();
    driver.type(*searchField(*list), "2");
    driver.settle(0);
    ASSERT_TRUE(asked("12", "1"));
    // Keeps the search request to check that ending the search does not cancel it.
    const platform::HttpTaskPtr search = list->searchTask;
    const size_t before = requestsTo("news/dissertation").size();
    driver.tap("取消");
    driver.settle(0);
    ASSERT_FALSE(list->searchController->isActive());
    ASSERT_TRUE(waitFor([&] { return requestsTo("news/dissertation").size() > before; }));
    // The page 1 request sent when the search ends must leave the search request running.
    EXPECT_FALSE(search->isCancelling());
    server().releaseHeld();
    finishRequests();
    EXPECT_EQ(ids(list->searchResultArr), (std::vector<std::string>{"12"})) << "the search's page came";
    EXPECT_EQ(ids(list->subjetcPastEventsArr), range(1, 20));
    EXPECT_TRUE(hints().empty());
}

TEST_F(SubjectListTest, ASearchPagesItsOwnResultsFromPageOne)
{
    serveSubjects(90);
    auto list = openList();
    pullUp(*list);
    pullUp(*list);
    // Two pull-ups over 90 subjects ask for pages 1, 2 and 3 of the full list.
    ASSERT_EQ(pagesAskedFor(""), (std::vector<std::string>{"1", "2", "3"}));
    // 30 titles hold "恋爱": a full page, then ten more appended.
    typeSearch(*list, "恋爱");
    EXPECT_EQ(pagesAskedFor("恋爱"), std::vector<std::string>{"1"});
    // The first page of results is the first 20 of the 30 multiples of 3, ending at 60; a full
    // page keeps load-more on.
    EXPECT_EQ(ids(list->searchResultArr), range(3, 60, 3));
    EXPECT_FALSE(list->loadMoreFooter->isShowingNoMoreData());
    pullUp(*list);
    EXPECT_EQ(pagesAskedFor("恋爱"), (std::vector<std::string>{"1", "2"}));
    // The second page appends the last ten, up to 90, and being short it ends the list.
    EXPECT_EQ(ids(list->searchResultArr), range(3, 90, 3));
    EXPECT_TRUE(list->loadMoreFooter->isShowingNoMoreData());
    // Another text replaces the results.
    driver.clearText(*searchField(*list));
    typeSearch(*list, "3");
    std::vector<std::string> holdingThree;
    // Ids holding the digit 3 up to 90: 3, 13, 23, 30 to 39, 43, 53, 63, 73 and 83, eighteen in
    // all, fewer than a page, so the footer ends at once.
    for (int id = 1; id <= 90; ++id) {
        if (std::to_string(id).find('3') != std::string::npos) {
            holdingThree.push_back(std::to_string(id));
        }
    }
    EXPECT_EQ(pagesAskedFor("3"), std::vector<std::string>{"1"});
    EXPECT_EQ(ids(list->searchResultArr), holdingThree);
    EXPECT_TRUE(list->loadMoreFooter->isShowingNoMoreData());
    // Spaces typed around the words are not looked for: the text with its
    // spaces is never asked for, the words are, from page 1.
    server().clearRequests();
    driver.clearText(*searchField(*list));
    // The text has an ASCII space before the words and an ideographic space, U+3000, after them.
    typeSearch(*list, " 恋爱\u3000");
    for (const auto& request : requestsTo("news/dissertation")) {
        EXPECT_EQ(request.parameter("queryData").find(' '), std::string::npos) << request.parameter("queryData");
        EXPECT_EQ(request.parameter("queryData").find("\u3000"), std::string::npos);
    }
    // At least one request must ask for the trimmed words, and each such request must be for page
    // 1.
    EXPECT_THAT(pagesAskedFor("恋爱"), testing::Contains("1"));
    EXPECT_THAT(pagesAskedFor("恋爱"), testing::Each("1"));
    EXPECT_EQ(ids(list->searchResultArr), range(3, 60, 3));
}

TEST_F(SubjectListTest, BadRepliesAndFailuresEndTheControlsAndKeepTheRows)
{
    struct Case {
        const char* name;
        CannedReply reply;
        const char* hint;
    };
    // A refused reply shows the server's message; for the other cases, any non-empty error
    // description is accepted.
    const Case cases[] = {
        {"refused", CannedReply::json(R"({"success": 0, "message": "查询太频繁"})"), "查询太频繁"},
        // The search client takes only a dictionary as a reply: anything else fails with its reason.
        {"not a dictionary", CannedReply::json(R"(["success", 1])"), nullptr},
        {"string", CannedReply::json(R"("ok")"), nullptr},
        {"status 500", CannedReply::failure(500), nullptr},
    };
    serveSubjects(45);
    auto list = openList();
    // Two pages, 40 rows, are loaded first so that the failures can be checked against rows
    // already shown.
    pullUp(*list);
    ASSERT_EQ(list->subjetcPastEventsArr.size(), 40u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server().reply("POST", "/a2a/news/dissertation", c.reply);
        // Each bad reply is tried once through load-more and once through pull-down.
        for (bool more : {true, false}) {
            if (more) {
                pullUp(*list);
                // Page 3 is asked for each time, because a failed page does not advance the page
                // count.
                EXPECT_EQ(requestsTo("news/dissertation").back().parameter("page"), "3");
            } else {
                pullDown(*list);
            }
            // Neither a failed load-more nor a failed pull-down removes the 40 rows already
            // loaded.
            EXPECT_EQ(list->subjetcPastEventsArr.size(), 40u);
            EXPECT_FALSE(list->refreshHeader->isRefreshing());
            EXPECT_FALSE(list->loadMoreFooter->isRefreshing());
            auto shown = hints();
            ASSERT_EQ(shown.size(), 1u);
            if (c.hint) {
                EXPECT_EQ(shown[0], c.hint);
            } else {
                EXPECT_FALSE(shown[0].empty()) << "the error's description";
            }
            clearHints();
        }
    }
    // The page that did not come is asked for again.
    serveSubjects(45);
    pullUp(*list);
    EXPECT_EQ(requestsTo("news/dissertation").back().parameter("page"), "3");
    EXPECT_EQ(ids(list->subjetcPastEventsArr), range(1, 45));

    // A "data" of null or of the wrong type is no subjects.
    for (const char* body : {R"({"success": 1, "data": null})", R"({"success": 1, "data": {"id": 1}})"}) {
        server().reply("POST", "/a2a/news/dissertation", CannedReply::json(body));
        pullDown(*list);
        EXPECT_TRUE(list->subjetcPastEventsArr.empty()) << body;
        EXPECT_TRUE(list->loadMoreFooter->isShowingNoMoreData());
        EXPECT_TRUE(hints().empty());
    }
}

TEST_F(SubjectListTest, AReplyForACancelledRequestArrivingLateChangesNothing)
{
    serveSubjects(45);
    auto list = openList();
    // A 0.4 delay keeps the first loadSubject request out while the second call is made.
    serveSubjects(45, 0.4);
    const size_t before = requestsTo("news/dissertation").size();
    list->loadSubject();
    ASSERT_TRUE(waitFor([&] { return requestsTo("news/dissertation").size() > before; }));
    // Keeps the first request to check what became of it once the second one replaced it.
    auto superseded = list->task;
    // The second call is answered with three subjects, so the 20 rows of a late first reply would
    // show up in the check below.
    serveSubjects(3);
    list->loadSubject();
    finishRequests();
    // The first task is either cancelling or already finished; either way, only the second reply's
    // three rows are shown, and no hint appears.
    EXPECT_TRUE(superseded->isCancelling() || superseded->isFinished());
    EXPECT_NE(list->task, superseded);
    EXPECT_EQ(ids(list->subjetcPastEventsArr), range(1, 3));
    EXPECT_TRUE(hints().empty());
}

}  // namespace
