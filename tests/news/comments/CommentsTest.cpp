/*
 * Fixture behind the comment screen tests, with canned comment JSON. Each SetUp points the service
 * host at the loopback server, routes member profile screens to a recorder that logs into
 * `profiles`, and puts a root controller in a navigation container in a new window. openScreen
 * pushes a ReplyViewController onto that root. pullDown, pullUp and typeAndSend-style helpers
 * drive it and finish with finishRequests, which waits for transfers and the global queue with
 * settles in between. TearDown undoes SetUp in reverse: it waits for transfers, drops the window,
 * resets routes and UI state, and drains the loop and the global queue before the server shuts
 * down.
 */
#include "tests/news/comments/CommentsTest.h"

#include "tests/support/CommentBarChecks.h"

#include <functional>

#include "foundation/routes/ScreenRoutes.h"
#include "foundation/requests/TvHttpTool.h"
#include "foundation/screens/NqNavigationController.h"
#include "platform/core/DispatchQueue.h"
#include "platform/ui/TableDriver.h"
#include "platform/ui/LoadingOverlay.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Testing.h"

namespace comments_testing {

namespace {

// Logs the member number of each profile the screens open into the shared log.
class RecordingProfile : public ui::ViewController, public routes::OtherPeopleViewController {
public:
    explicit RecordingProfile(std::shared_ptr<std::vector<std::string>> log) : log_(std::move(log)) {}
    std::string className() const override { return "RecordingProfile"; }
    void setPomarId(const std::string& pomarId) override { log_->push_back(pomarId); }

private:
    std::shared_ptr<std::vector<std::string>> log_;
};

}  // namespace

platform::Json commentJson(int64_t id, int replies)
{
    // The member number is 100000 + id, so comment 3 belongs to "100003".
    const std::string pomar = std::to_string(100000 + id);
    platform::Json comment = {{"id", id},
                              {"name", "评论者" + std::to_string(id)},
                              {"img", "http://" + std::string(TvHttpTool::kServiceHost) + "/pictures/avatar/" + pomar + ".png"},
                              {"content", "第" + std::to_string(id) + "条评论"},
                              {"pomar", pomar},
                              {"hxKey", "hx" + pomar},
                              {"time", 1700000000000LL}};
    platform::Json list = platform::Json::array();
    for (int i = 0; i < replies; ++i) {
        // The reply id is the comment id, a "0", then the reply index: comment 1, reply 3 gives
        // "103". Reply i comes from member 200000 + i and targets the comment's author.
        list.push_back({{"nrmId", std::to_string(id) + "0" + std::to_string(i)},
                        {"userName", "回复者" + std::to_string(i)},
                        {"fromPomar", std::to_string(200000 + i)},
                        {"toUserName", comment["name"]},
                        {"toPomar", pomar},
                        {"content", "回复" + std::to_string(i)},
                        {"createTime", 1700000000000LL}});
    }
    comment["newsReplyMutualList"] = list;
    return comment;
}

std::string commentPage(int64_t first, int count, int replies)
{
    platform::Json data = platform::Json::array();
    // Ids first..first+count-1; a count of 0 gives an empty "data" array.
    for (int64_t id = first; id < first + count; ++id) {
        data.push_back(commentJson(id, replies));
    }
    return platform::Json{{"success", 1}, {"code", 1}, {"message", ""}, {"data", data}}.dump();
}

void CommentsTest::SetUp()
{
    ServerTest::SetUp();
    ui::resetUiState();
    // Requests to the service host and port now reach the loopback server.
    server().redirectServiceHost(std::string(TvHttpTool::kServiceHost) + ":" + TvHttpTool::kServicePort);
    // The factory captures a copy of the shared pointer, so every profile it makes logs into the
    // same vector the tests read.
    auto log = profiles;
    routes::fill<routes::OtherPeopleViewController>(
        [log] { return routes::made<routes::OtherPeopleViewController>(std::make_shared<RecordingProfile>(log)); });
    window = std::make_shared<ui::Window>();
    root = std::make_shared<ui::ViewController>();
    window->makeKeyAndVisible();
    window->setRootViewController(NqNavigationController::create(root));
    driver.settle();
}

void CommentsTest::TearDown()
{
    // Outstanding transfers finish before the window and controllers they could reach are dropped.
    waitForTransfers();
    if (window) {
        window->setRootViewController(nullptr);
        window->setVisible(false);
    }
    window.reset();
    root.reset();
    routes::resetAll();
    ui::resetUiState();
    // The main loop and the global queue are drained before the server's own teardown.
    loop().runUntilIdle();
    platform::DispatchQueue::global().waitUntilIdle();
    ServerTest::TearDown();
}

void CommentsTest::replyJson(const std::string& path, const std::string& body)
{
    server().reply("POST", "/a2a/" + path, testing_support::CannedReply::json(body));
}

std::vector<std::pair<std::string, std::string>> CommentsTest::sent(const testing_support::RecordedRequest& request)
{
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& [name, value] : request.formParameters) {
        // "ts" and "sign" are dropped so that comparisons see only the parameters that matter. The
        // order of the rest is kept.
        if (name != "ts" && name != "sign") {
            out.emplace_back(name, value);
        }
    }
    return out;
}

void CommentsTest::finishRequests()
{
    // A transfer that does not finish fails the test here and ends this helper.
    ASSERT_TRUE(waitForTransfers());
    driver.settle();
    // Settles again after the global queue is idle, so work it handed back runs before the test
    // reads the screen.
    platform::DispatchQueue::global().waitUntilIdle();
    driver.settle();
}

std::shared_ptr<ReplyViewController> CommentsTest::openScreen(const std::string& newsId, int64_t kind,
                                                              bool waitForLoad)
{
    auto screen = std::make_shared<ReplyViewController>();
    screen->setTitle("查看评论");
    // Id and kind are set before the push, so the screen has them when it first appears.
    screen->setNewsId(newsId);
    screen->setReplytype(kind);
    root->navigationController()->pushViewController(screen, false);
    driver.settle();
    // With waitForLoad false the first page's request is left outstanding, and the caller decides
    // when it is answered.
    if (waitForLoad) {
        finishRequests();
    }
    return screen;
}

void CommentsTest::pullDown(ReplyViewController& screen)
{
    // From the top of the list, a drag of 120 down sets off the refresh header.
    screen.tableView->setContentOffset({0, screen.tableView->minContentOffset().y});
    screen.tableView->drag({0, 120});
    driver.settle();
    finishRequests();
}

void CommentsTest::pullUp(ReplyViewController& screen)
{
    // To the end of the list, as a user scrolls there: rows measured as they
    // come into view move the end until the last ones show.
    auto& table = *screen.tableView;
    ui::scrollToMeasuredEnd(table);
    table.drag({0, -120});
    driver.settle();
    finishRequests();
}

std::vector<int64_t> CommentsTest::ids(const ReplyViewController& screen)
{
    std::vector<int64_t> out;
    for (const auto& comment : screen.dataArr) {
        out.push_back(comment->ID);
    }
    return out;
}

std::vector<std::string> CommentsTest::hints() const
{
    return driver.hints();
}

void CommentsTest::clearHints()
{
    driver.waitOutHints();
}

void CommentsTest::expectTheEmptiedBarIsOneLineAgain(ReplyViewController& screen)
{
    testing_support::expectTheEmptiedBarIsOneLineAgain(
        driver,
        [&] {
            auto bar = screen.commentToolBar();
            driver.tap(*bar->inputTextView());
            driver.settle();
            return bar;
        },
        [this] { finishRequests(); });
}

}  // namespace comments_testing
