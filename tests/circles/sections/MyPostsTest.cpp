/*
 * Exercises MyPostsViewController, which lists a member's topics, or the user's own, from
 * forum/myForum in pages of 20. openPosts sets the member number before show when one is given,
 * then finishes the first request. The cases check the sent parameters and the no-post picture on
 * an empty first page. They also cover appending pages and retrying an empty one, failures that
 * keep rows and page, opening topics from a card and removing a deleted one, and building the
 * screen through the route registry.
 */
#include <gtest/gtest.h>

#include "circles/CirclesRoutes.h"
#include "circles/sections/MyPostsViewController.h"
#include "foundation/routes/ScreenRegistry.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "platform/core/Json.h"
#include "tests/circles/sections/SectionScreenTest.h"

using namespace sections_testing;
using forum_testing::topicJson;
using platform::Json;
using testing_support::CannedReply;

namespace {

using Params = std::vector<std::pair<std::string, std::string>>;

class MyPostsTest : public SectionScreenTest {
protected:
    // A null pomar leaves the number unset, as on the own-posts tab. It must be set before show
    // because showing sends the first request.
    std::shared_ptr<MyPostsViewController> openPosts(const std::string* pomar)
    {
        auto posts = std::make_shared<MyPostsViewController>();
        if (pomar) {
            posts->setPomarId(*pomar);
        }
        show(posts);
        finishRequests();
        return posts;
    }
    bool showsEmptyPicture(MyPostsViewController& posts)
    {
        auto empty = posts.emptyView();
        // The picture counts as shown only when it is a direct subview of the screen's view and
        // the topmost one.
        return empty->superview() == posts.view().get() && posts.view()->subviews().back() == empty;
    }
    static std::vector<int64_t> ids(const MyPostsViewController& posts)
    {
        std::vector<int64_t> out;
        for (const auto& topic : posts.mineDataArr) {
            out.push_back(topic->ID);
        }
        return out;
    }
};

TEST_F(MyPostsTest, AsksForTheMemberOrWithAnEmptyNumberForTheOwnTopics)
{
    const std::string member = "100003";
    struct Case {
        const char* name;
        const std::string* pomar;
        const char* sent;
    };
    const Case cases[] = {{"a profile page", &member, "100003"}, {"the Me tab", nullptr, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared per case so requestsTo sees only this screen's request.
        server().clearRequests();
        auto posts = openPosts(c.pomar);
        auto requests = requestsTo("forum/myForum");
        ASSERT_EQ(requests.size(), 1u);
        // The parameters must match in this exact order; the own-posts case sends pomar as an
        // empty string rather than leaving it out.
        EXPECT_EQ(sentParameters(requests[0]), (Params{{"pomar", c.sent}, {"page", "1"}, {"pageSize", "20"}}));
        EXPECT_EQ(requests[0].header("token"), "TOKEN");
        EXPECT_EQ(posts->pomarId, c.sent);
    }
}

TEST_F(MyPostsTest, AnEmptyFirstPageShowsTheNoPostPicture)
{
    auto posts = openPosts(nullptr);
    EXPECT_TRUE(showsEmptyPicture(*posts));
    EXPECT_EQ(posts->emptyView()->image()->name(), "noPost");
    // It covers the screen's view and its picture fills it whole.
    EXPECT_EQ(posts->emptyView()->frame(), posts->view()->bounds());
    EXPECT_EQ(posts->emptyView()->imageView()->frame(), posts->emptyView()->bounds());
    // An empty first page does not advance the pager, so the next request asks for page 1 again.
    EXPECT_EQ(posts->pager.nextPage(), 1);
    EXPECT_FALSE(posts->loadMoreFooter->isRefreshing());
    EXPECT_FALSE(HUD(*posts) && !HUD(*posts)->isHidden());
}

TEST_F(MyPostsTest, PagesAppendUntilAnEmptyPageWhichIsAskedForAgain)
{
    // Pages 1 and 2 carry 20 ids each (1–20 and 21–40), and every later page is empty.
    server().handle("POST", "/a2a/forum/myForum", [](const testing_support::RecordedRequest& request) {
        const int64_t page = std::stoll(request.parameter("page"));
        return CannedReply::json(topicsReply(page <= 2 ? idRange(1 + (page - 1) * 20, 20) : std::vector<int64_t>{}));
    });
    const std::string member = "100002";
    auto posts = openPosts(&member);
    EXPECT_FALSE(posts->emptyView()->superview());
    // The initial load plus three pull-ups make four requests: pages 1, 2 and 3, then 3 again. The
    // repeat happens because the empty page 3 does not advance the pager, which stays at 3.
    pullUp(*posts->tableView);
    pullUp(*posts->tableView);
    pullUp(*posts->tableView);
    EXPECT_EQ(posts->mineDataArr.size(), 40u);
    EXPECT_EQ(posts->pager.nextPage(), 3);
    std::vector<std::string> pages;
    for (const auto& request : requestsTo("forum/myForum")) {
        pages.push_back(request.parameter("page"));
        EXPECT_EQ(request.parameter("pomar"), "100002");
    }
    EXPECT_EQ(pages, (std::vector<std::string>{"1", "2", "3", "3"}));
    EXPECT_EQ(ids(*posts).front(), 1);
    EXPECT_EQ(ids(*posts).back(), 40);
    // An empty later page does not bring up the no-post picture while rows exist.
    EXPECT_FALSE(posts->emptyView()->superview());
}

TEST_F(MyPostsTest, FailuresKeepRowsPageAndPicture)
{
    replyJson("forum/myForum", topicsReply(idRange(1, 3)));
    auto posts = openPosts(nullptr);
    ASSERT_EQ(posts->mineDataArr.size(), 3u);
    struct Case {
        const char* name;
        CannedReply reply;
        std::vector<std::string> hints;
    };
    // Each reply fails in its own way. A dropped connection gives no hint at all, and malformed
    // JSON hints the system's parse message.
    const Case cases[] = {
        {"unsuccessful", CannedReply::json(R"({"success":0,"message":"帖子暂不可用"})"), {"帖子暂不可用"}},
        {"data null", CannedReply::json(R"({"success":1,"data":null})"), {"网络错误"}},
        {"data not a list", CannedReply::json(R"({"success":1,"data":"none"})"), {"网络错误"}},
        {"network failure", CannedReply::dropped(), {}},
        {"not JSON", CannedReply::malformedJson(), {"未能读取数据，因为它的格式不正确。"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearHints();
        server().reply("POST", "/a2a/forum/myForum", c.reply);
        pullUp(*posts->tableView);
        EXPECT_EQ(ids(*posts), (std::vector<int64_t>{1, 2, 3}));
        // Page 1 succeeded with three ids, so the next page stays 2 after every failure.
        EXPECT_EQ(posts->pager.nextPage(), 2);
        EXPECT_EQ(hints(), c.hints);
        EXPECT_FALSE(posts->loadMoreFooter->isRefreshing());
        EXPECT_FALSE(posts->emptyView()->superview());
        EXPECT_FALSE(HUD(*posts) && !HUD(*posts)->isHidden());
    }
    // An unsuccessful first answer does not show the picture either.
    replyJson("forum/myForum", R"({"success":0,"message":"帖子暂不可用"})");
    auto fresh = openPosts(nullptr);
    EXPECT_FALSE(fresh->emptyView()->superview());
}

TEST_F(MyPostsTest, CardsOpenTheirTopicsAndADeletedLastCardLeavesNoPicture)
{
    // Topic 7, with no pictures, in section 11.
    Json page = Json::array({topicJson(7, 0, 11)});
    replyJson("forum/myForum", Json{{"success", 1}, {"data", page}}.dump());
    auto posts = openPosts(nullptr);
    ASSERT_EQ(posts->mineDataArr.size(), 1u);

    auto cell = std::dynamic_pointer_cast<ForumListCodeCell>(posts->tableView->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(cell);
    // The comment button opens the topic screen without a refreshBlock, so that route cannot
    // remove the row.
    driver.tap(*cell->commentBtn);
    driver.settle();
    auto byButton = shownTopic();
    ASSERT_TRUE(byButton);
    EXPECT_EQ(byButton->title(), "主题帖");
    EXPECT_EQ(byButton->forumType, 11);
    EXPECT_FALSE(byButton->refreshBlock);
    finishRequests();
    driver.pressBack();
    driver.settle();

    // Selecting the row opens the same topic with its row number and a refreshBlock.
    driver.selectRow(0);
    driver.settle();
    auto topic = shownTopic();
    ASSERT_TRUE(topic);
    EXPECT_EQ(topic->title(), "主题帖");
    EXPECT_EQ(topic->model->ID, 7);
    EXPECT_EQ(topic->forumType, 11);
    EXPECT_EQ(topic->row, 0);
    ASSERT_TRUE(topic->refreshBlock);
    finishRequests();
    // Calling refreshBlock for row 0 removes that topic; once the last one is gone, no no-post
    // picture appears.
    topic->refreshBlock(0);
    driver.pressBack();
    driver.settle();
    EXPECT_TRUE(posts->mineDataArr.empty());
    EXPECT_EQ(posts->tableView->numberOfRowsInSection(0), 0);
    EXPECT_FALSE(posts->emptyView()->superview());
    // A second report for a topic no longer listed changes nothing.
    topic->refreshBlock(0);
    EXPECT_TRUE(posts->mineDataArr.empty());
}

TEST_F(MyPostsTest, TheRunnerOpensAMembersOrTheOwnTopicsTitledAsTheirOpeners)
{
    registerCirclesRoutes();
    registerRoutedScreens();
    struct Case {
        const char* text;
        const char* title;
        const char* sent;
    };
    // A non-empty text opens that member's topics under the other-person title; an empty one opens
    // the user's own topics.
    const Case cases[] = {{"100004", "Ta的帖子", "100004"}, {"", "我的帖子", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        server().clearRequests();
        auto screen = ScreenRegistry::make("MyPostsViewController", c.text);
        ASSERT_TRUE(std::dynamic_pointer_cast<MyPostsViewController>(screen));
        EXPECT_EQ(screen->title(), c.title);
        show(screen);
        finishRequests();
        ASSERT_EQ(requestsTo("forum/myForum").size(), 1u);
        EXPECT_EQ(requestsTo("forum/myForum")[0].parameter("pomar"), c.sent);
    }
    // Resets the registry and the routes registered above, so later tests start without them.
    ScreenRegistry::reset();
    routes::resetAll();
}

}  // namespace
