/*
 * Tests the news and impression detail page through the item-page fixture. It covers the layout of
 * the web view, bottom toolbar and author header by page type and screen width, and likes sent by
 * item kind with their animation, hints and one-like rule. It also covers comment counts kept in
 * step with the ReplySuccessful and ReplyDeleted notifications, following and chatting with the
 * author through the shared follow store, and sharing with its report per target. The last tests
 * check the loading indicator, the cache-model setting and the web view's teardown when the page
 * goes. Cases open pages with openPage, drive them through the driver and pop back to the root
 * between cases.
 */
#include <gtest/gtest.h>

#include "foundation/requests/TvHttpTool.h"
#include "foundation/account/TvTools.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "foundation/controls/WebPageLoading.h"
#include "news/ItemLikeRequest.h"
#include "news/columns/OldCommunityVC.h"
#include "news/comments/QvNewsAllReplyCell.h"
#include "news/comments/ReplyDetailVC.h"
#include "news/comments/ReplyViewController.h"
#include "platform/core/Json.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "platform/services/OutsideServices.h"
#include "platform/ui/Animation.h"
#include "platform/ui/NavigationBar.h"
#include "tests/news/ItemPageTest.h"

using namespace item_testing;
using platform::Json;
using testing_support::CannedReply;
using Params = std::vector<std::pair<std::string, std::string>>;

namespace {

class QantoNewsDetailTest : public ItemPageTest {
protected:
    // The toolbar's buttons from the left.
    static std::vector<std::shared_ptr<ui::Button>> toolButtons(const QantoNewsDetailViewController& page)
    {
        std::vector<std::shared_ptr<ui::Button>> buttons;
        for (const auto& sub : page.toolBar->subviews()) {
            if (auto button = std::dynamic_pointer_cast<ui::Button>(sub)) {
                buttons.push_back(button);
            }
        }
        return buttons;
    }
    static std::string pictureOf(const ui::Button& button, unsigned state = ui::ControlStateNormal)
    {
        auto image = button.imageForState(state);
        return image ? image->name() : std::string();
    }
    void postReply(const Json& info)
    {
        // The info is the notification's object; settling lets the page's observer update its
        // label.
        platform::NotificationCenter::defaultCenter().post("ReplySuccessful", {}, std::make_shared<Json>(info));
        driver.settle();
    }
};

TEST_F(QantoNewsDetailTest, LayoutsByTypeAndScreenWidth)
{
    struct Case {
        int64_t type;
        double width;
        bool header;
        bool passed;
        std::vector<double> buttonX;
    };
    // The buttons are 30 wide and spread evenly over the width minus twice the first offset. Type
    // 0 has four buttons from x 30: on 375 the gap is (375 - 60 - 120) / 3 = 65, on 320 it is 140
    // / 3. Types 1 and 2 have three buttons from x 60: (375 - 120 - 90) / 2 = 82.5, and 55 on 320.
    // Only type 0 shows the author header, and only type 1 shows the passed-issues item.
    const Case cases[] = {
        {0, 375, true, false, {30, 30 + 30 + 65, 30 + 2 * (30 + 65), 30 + 3 * (30 + 65)}},
        {0, 320, true, false, {30, 30 + 30 + 140.0 / 3, 30 + 2 * (30 + 140.0 / 3), 30 + 3 * (30 + 140.0 / 3)}},
        {1, 375, false, true, {60, 60 + 30 + 82.5, 60 + 2 * (30 + 82.5)}},
        {1, 320, false, true, {60, 60 + 30 + 55, 60 + 2 * (30 + 55)}},
        {2, 375, false, false, {60, 60 + 30 + 82.5, 60 + 2 * (30 + 82.5)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + " width " + std::to_string(c.width));
        ui::Screen::setBounds(ui::Rect(0, 0, c.width, 667));
        auto page = openPage(makeItem("31", "12", "4", "100003"), c.type, false);
        // The web view takes the height minus the 56-point toolbar and the 64-point top: 667 - 120
        // = 547.
        EXPECT_EQ(page->webView->frame(), ui::Rect(0, 0, c.width, 667 - 56 - 64));
        EXPECT_EQ(page->toolBar->frame(), ui::Rect(0, 667 - 56 - 64, c.width, 56));
        auto buttons = toolButtons(*page);
        ASSERT_EQ(buttons.size(), c.buttonX.size());
        for (size_t i = 0; i < buttons.size(); ++i) {
            EXPECT_NEAR(buttons[i]->x(), c.buttonX[i], 1e-9) << i;
            EXPECT_EQ(buttons[i]->frame().size, ui::Size(30, 30));
            EXPECT_EQ(buttons[i]->y(), 4);
        }
        EXPECT_EQ(pictureOf(*buttons[0]), "community_detail_share");
        EXPECT_EQ(pictureOf(*buttons[0], ui::ControlStateHighlighted), "community_detail_share_pressed");
        EXPECT_EQ(pictureOf(*buttons[1]), "community_detail_comment");
        EXPECT_EQ(page->starBtn, buttons[2]);
        EXPECT_TRUE(driver.hasText("分享"));
        EXPECT_EQ(page->commentLabel->text(), "4");
        EXPECT_EQ(page->likeLabel->text(), "12");
        // The like count sits under the star button, 34 points down the toolbar.
        EXPECT_EQ(page->likeLabel->frame(), ui::Rect(buttons[2]->x(), 34, 30, 15));
        EXPECT_EQ(page->navigationItem().rightBarButtonItem() != nullptr, c.passed);
        EXPECT_EQ(driver.hasText("往期"), c.passed);
        EXPECT_EQ(page->userImageView != nullptr, c.header);
        if (c.header) {
            EXPECT_EQ(pictureOf(*buttons[3]), "community_detail_add");
            EXPECT_EQ(page->addOrContactLabel->text(), "加关注");
            // The follow caption is 40 wide, centred under its 30-wide button, hence 5 points to
            // the left.
            EXPECT_EQ(page->addOrContactLabel->frame(), ui::Rect(buttons[3]->x() - 5, 34, 40, 15));
            auto* bar = dynamic_cast<ui::NavigationBar*>(page->userImageView->superview());
            ASSERT_NE(bar, nullptr) << "the author sits in the page's navigation bar: "
                                    << (page->userImageView->superview() ? page->userImageView->superview()->className() : "none");
            // The 40-point avatar sits 66 points in from the right edge and 3 points above the
            // bar's bottom; the round shape comes from the radius of half its side.
            EXPECT_EQ(page->userImageView->frame(), ui::Rect(c.width - 66, bar->height() - 3 - 40, 40, 40));
            EXPECT_EQ(page->userImageView->cornerRadius(), 20);
            EXPECT_EQ(page->userNameLabel->text(), "作者100003");
            // Name and introduction end 10 points left of the avatar, at width - 76.
            EXPECT_NEAR(page->userNameLabel->right(), c.width - 76, 1e-9);
            EXPECT_EQ(page->userNameLabel->y(), page->userImageView->y() + 3);
            EXPECT_EQ(page->introlLabel->text(), "园艺设计师");
            EXPECT_NEAR(page->introlLabel->right(), c.width - 76, 1e-9);
            EXPECT_EQ(page->introlLabel->y(), page->userNameLabel->bottom() + 5);
            EXPECT_TRUE(driver.isVisible(*page->userNameLabel));
        }
        // Popping to the root leaves the next case a clean stack with the same window and tab.
        root->navigationController()->popToRootViewController(false);
        driver.settle();
    }
}

TEST_F(QantoNewsDetailTest, ALongAuthorNameEndsBesideTheAvatarAndLeavesTheBackItemItsRoom)
{
    for (double width : {320.0, 375.0, 414.0}) {
        SCOPED_TRACE(width);
        ui::Screen::setBounds(ui::Rect(0, 0, width, 667));
        auto item = makeItem("34", "0", "0", "100003");
        item->poMarUser->userName = "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十AB";
        auto page = openPage(item, 0, false);
        const auto& name = *page->userNameLabel;
        EXPECT_EQ(name.text(), item->poMarUser->userName);
        EXPECT_EQ(name.numberOfLines(), 1);
        // A long name stays on one line, still ending at width - 76 and starting no further left
        // than 80, so the back item keeps its room.
        EXPECT_NEAR(name.right(), width - 76, 1e-9);
        EXPECT_GE(name.left(), 80 - 1e-9) << "the back item keeps its room";
        root->navigationController()->popToRootViewController(false);
        driver.settle();
    }
}

TEST_F(QantoNewsDetailTest, AnInterviewWithoutAuthorShowsThePlaceholderAndEmptyTexts)
{
    // No author pomar, so the header shows the placeholder picture and empty texts.
    auto item = makeItem("32", "", "");
    auto page = openPage(item, 0, false);
    ASSERT_NE(page->userImageView, nullptr);
    ASSERT_NE(page->userImageView->image(), nullptr);
    EXPECT_EQ(page->userImageView->image()->name(), "PlaceHolder");
    EXPECT_EQ(page->userNameLabel->text(), "");
    EXPECT_EQ(page->introlLabel->text(), "");
    EXPECT_NEAR(page->userNameLabel->right(), ui::Screen::bounds().width() - 76, 1e-9);
    // Without an author there is nobody to follow: the tap sends nothing.
    storeUser();
    // The fourth toolbar button is the follow button; with no author it sends no attention request
    // even when logged in.
    driver.tap(*toolButtons(*page)[3]);
    finishRequests();
    EXPECT_TRUE(requestsTo("attention/add").empty());
}

TEST_F(QantoNewsDetailTest, TheAuthorHeaderHidesWhileAnotherScreenShowsAndTheAvatarOpensTheProfile)
{
    storeUser();
    auto page = openPage(makeItem("33", "1", "2", "100003"), 0, false);
    replyJson("news/comment", R"({"success": 1, "data": []})");
    driver.tap(*toolButtons(*page)[1]);  // comments
    finishRequests();
    EXPECT_EQ(driver.topScreen()->className(), "ReplyViewController");
    // While the comment screen is on top the author header is hidden; going back shows it again.
    EXPECT_TRUE(page->userImageView->isHidden());
    EXPECT_TRUE(page->userNameLabel->isHidden());
    EXPECT_TRUE(page->introlLabel->isHidden());
    driver.pressBack();
    driver.settle();
    EXPECT_FALSE(page->userImageView->isHidden());
    EXPECT_FALSE(page->introlLabel->isHidden());

    driver.tap(*page->userImageView);
    driver.settle();
    // The avatar opens the author's profile with their pomar.
    EXPECT_EQ(*opened, std::vector<std::string>{"profile 100003"});
    EXPECT_EQ(driver.topScreen()->className(), "RecordingProfile");
}

TEST_F(QantoNewsDetailTest, PassedListOpensTheSlowLifeColumn)
{
    auto page = openPage(makeItem("34", "1", "2"), 1, false, "两性百科");
    driver.tap("往期");
    driver.settle();
    auto list = dynamic_cast<OldCommunityVC*>(driver.topScreen());
    ASSERT_NE(list, nullptr);
    // The passed-issues item opens the column list with the page's own title.
    EXPECT_EQ(list->title(), "两性百科");
}

TEST_F(QantoNewsDetailTest, ALikeWhileLoggedOutPresentsTheLoginAndSendsNothing)
{
    storeUser(false);
    auto page = openPage(makeItem("35", "3", "0"), 1, false);
    driver.tap(*page->starBtn);
    driver.settle();
    finishRequests();
    // Logged out, a like presents the login in a navigation container of its own, sends no request
    // on either like path and leaves the count as it was.
    EXPECT_EQ(*opened, std::vector<std::string>{"login"});
    auto* presented = tabs->presentedViewController();
    ASSERT_NE(presented, nullptr);
    EXPECT_NE(dynamic_cast<NqNavigationController*>(presented), nullptr) << "the login comes in its own container";
    EXPECT_EQ(driver.topScreen()->className(), "RecordingLogin");
    EXPECT_TRUE(requestsTo("news/star").empty());
    EXPECT_TRUE(requestsTo("impressApi/star").empty());
    EXPECT_EQ(page->likeLabel->text(), "3");
}

TEST_F(QantoNewsDetailTest, ASuccessfulLikeGoesToTheItemsKindAndCountsOnce)
{
    struct Case {
        bool isImpression;
        const char* path;
        const char* other;
        Params params;
        std::string star;
        std::string after;
    };
    // News likes go to news/star with "id"; impression likes go to impressApi/star with
    // "impressEditId". An empty star counts as 0, so it becomes "1".
    const Case cases[] = {
        {false, "news/star", "impressApi/star", {{"id", "41"}}, "12", "13"},
        {true, "impressApi/star", "news/star", {{"impressEditId", "41"}}, "", "1"},
    };
    storeUser();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        server().clearRequests();
        replyJson(c.path, R"({"success":1,"code":1,"message":"ok"})");
        auto item = makeItem("41", c.star, "0", "100003");
        auto page = openPage(item, 0, c.isImpression);
        driver.tap(*page->starBtn);
        finishRequests();
        auto requests = requestsTo(c.path);
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(sent(requests[0]), c.params);
        // The header token is the one storeUser saved.
        EXPECT_EQ(requests[0].header("token"), "TOKEN");
        EXPECT_TRUE(requestsTo(c.other).empty());

        EXPECT_EQ(pictureOf(*page->starBtn), "community_detail_like_selected");
        auto animation = page->starBtn->layer().animationForKey(ItemLikeRequest::kAnimationKey);
        ASSERT_NE(animation, nullptr);
        EXPECT_EQ(animation->keyPath, "transform.scale");
        // The star scales 1 to 2 to 1.5 and back to 1, at key times 0, 0.5, 0.8 and 1.
        EXPECT_EQ(animation->values, (std::vector<double>{1, 2, 1.5, 1}));
        EXPECT_EQ(animation->keyTimes, (std::vector<double>{0, 0.5, 0.8, 1}));
        EXPECT_EQ(animation->timingFunction, "linear");
        EXPECT_EQ(hints(), std::vector<std::string>{"点赞成功"});
        EXPECT_EQ(page->likeLabel->text(), c.after);
        // The page raises the count on the item record too, so the list that passed it sees the
        // like.
        EXPECT_EQ(item->star, c.after) << "the list's record counts the like too";

        // One like per visit.
        driver.tryTap(*page->starBtn);
        finishRequests();
        EXPECT_EQ(requestsTo(c.path).size(), 1u);
        EXPECT_EQ(item->star, c.after);
        clearHints();
        root->navigationController()->popToRootViewController(false);
        driver.settle();
    }
}

TEST_F(QantoNewsDetailTest, AnUnsuccessfulOrFailedLikeShowsWhyAndTheButtonWorksAgain)
{
    struct Case {
        const char* name;
        CannedReply reply;
        std::string hint;
    };
    // A refusal shows the server's message; a body that is not a dictionary, an unparsable body or
    // an HTTP error shows the generic network hint.
    const Case cases[] = {
        {"refused", CannedReply::json(R"({"success":0,"message":"已经赞过了"})"), "已经赞过了"},
        {"not a dictionary", CannedReply::json(R"([1,2])"), "网络错误"},
        {"malformed", CannedReply::malformedJson(), "网络错误"},
        {"server error", CannedReply::failure(500), "网络错误"},
    };
    storeUser();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server().clearRequests();
        server().reply("POST", "/a2a/news/star", c.reply);
        auto item = makeItem("42", "7", "0");
        auto page = openPage(item, 1, false);
        driver.tap(*page->starBtn);
        finishRequests();
        EXPECT_EQ(hints(), std::vector<std::string>{c.hint});
        EXPECT_EQ(page->likeLabel->text(), "7");
        EXPECT_EQ(item->star, "7");
        EXPECT_EQ(pictureOf(*page->starBtn), "community_detail_like");
        // A failed like leaves the normal picture, the count and no running animation.
        EXPECT_TRUE(page->starBtn->layer().animationKeys().empty());
        clearHints();
        // The button takes the next tap.
        driver.tap(*page->starBtn);
        finishRequests();
        // After a failure the button sends again, making two requests in the case.
        EXPECT_EQ(requestsTo("news/star").size(), 2u);
        clearHints();
        root->navigationController()->popToRootViewController(false);
        driver.settle();
    }
}

TEST_F(QantoNewsDetailTest, TapsWhileALikeIsOnItsWaySendNothingMore)
{
    storeUser();
    // Held back so the later taps happen while the first like is still waiting.
    server().reply("POST", "/a2a/news/star", CannedReply::json(R"({"success":1})").heldBack());
    auto page = openPage(makeItem("43", "2", "0"), 1, false);
    driver.tap(*page->starBtn);
    ASSERT_TRUE(server().waitForRequests(1));
    driver.tryTap(*page->starBtn);
    driver.tryTap(*page->starBtn);
    server().releaseHeld();
    finishRequests();
    EXPECT_EQ(requestsTo("news/star").size(), 1u);
    // Only the first tap's request went out, and the count rose once, from 2 to 3.
    EXPECT_EQ(page->likeLabel->text(), "3");
}

TEST_F(QantoNewsDetailTest, AnOfflineRecordShowsItsPageAndCountsButSendsNothing)
{
    storeUser();
    // An empty id marks a record kept offline.
    auto item = makeItem("", "5", "6");
    auto page = openPage(item, 1, false, "新闻详情");
    EXPECT_EQ(page->likeLabel->text(), "5");
    EXPECT_EQ(page->commentLabel->text(), "6");
    finishRequests();
    // The page still loads the record's address and shows its counts.
    EXPECT_EQ(page->webView->request().url, item->url);
    driver.tap(*page->starBtn);
    driver.tap(*toolButtons(*page)[1]);
    finishRequests();
    EXPECT_TRUE(requestsTo("news/star").empty());
    EXPECT_EQ(driver.topScreen(), page.get()) << "no comment list without an id";
    // A successful share of a record without an id reports nothing.
    page->onShareFinished({200, {{"wxsession", ""}}, ""});
    finishRequests();
    EXPECT_TRUE(requestsTo("share/out").empty());
    // A comment notice with the empty id does not raise the count.
    postReply({{"newsId", ""}, {"replytype", 0}});
    EXPECT_EQ(page->commentLabel->text(), "6");
}

TEST_F(QantoNewsDetailTest, TheCommentButtonOpensTheItemsCommentsByKind)
{
    for (bool impression : {false, true}) {
        SCOPED_TRACE(impression ? "impression" : "news");
        auto page = openPage(makeItem("51", "0", "3"), 0, impression);
        driver.tap(*toolButtons(*page)[1]);
        driver.settle();
        auto reply = dynamic_cast<ReplyViewController*>(driver.topScreen());
        ASSERT_NE(reply, nullptr);
        EXPECT_EQ(reply->title(), "查看评论");
        EXPECT_EQ(reply->newsId, "51");
        // Reply type 1 for impressions, 0 for news; the news id is the item's ID either way.
        EXPECT_EQ(reply->replytype, impression ? 1 : 0);
        root->navigationController()->popToRootViewController(false);
        driver.settle();
    }
}

TEST_F(QantoNewsDetailTest, APublishedCommentCountsOnlyOnThePageOfItsItem)
{
    auto news = makeItem("61", "0", "3");
    auto impression = makeItem("61", "0", "9");
    auto other = makeItem("62", "0", "");
    auto newsPage = openPage(news, 1, false);
    auto impressionPage = openPage(impression, 0, true);
    auto otherPage = openPage(other, 1, false);

    // A notice counts only on the page whose item matches both the id and the kind: news 61 goes
    // from 3 to 4, while impression 61 keeps 9.
    postReply({{"newsId", "61"}, {"replytype", 0}});
    EXPECT_EQ(news->replyTimes, "4");
    EXPECT_EQ(newsPage->commentLabel->text(), "4");
    EXPECT_EQ(impression->replyTimes, "9") << "an impression with the same id is another item";
    EXPECT_EQ(other->replyTimes, "");

    postReply({{"newsId", "61"}, {"replytype", 1}});
    EXPECT_EQ(impression->replyTimes, "10");
    EXPECT_EQ(impressionPage->commentLabel->text(), "10");
    EXPECT_EQ(news->replyTimes, "4");

    // Numeric and text values match alike: news id 62 as a number with reply type "0" raises the
    // empty count to "1".
    postReply({{"newsId", 62}, {"replytype", "0"}});  // numbers and texts alike
    EXPECT_EQ(otherPage->commentLabel->text(), "1");

    // A notification that names no item, or another kind, counts nowhere.
    platform::NotificationCenter::defaultCenter().post("ReplySuccessful");
    postReply({{"newsId", "61"}, {"replytype", 2}});
    EXPECT_EQ(news->replyTimes, "4");
    EXPECT_EQ(impression->replyTimes, "10");
    EXPECT_EQ(other->replyTimes, "1");
}

// The article's count follows the member's own comment, posted and then
// deleted through the comment screens the page opens.
TEST_F(QantoNewsDetailTest, TheCountFollowsACommentPostedAndDeletedThroughTheCommentScreens)
{
    storeUser();
    const auto comment = [](int64_t id, const std::string& pomar, const std::string& name, const std::string& text) {
        return Json{{"id", id},     {"img", ""},          {"content", text}, {"newsReplyMutualList", Json::array()},
                    {"hxKey", ""},  {"time", 1700000000000LL}, {"name", name},  {"pomar", pomar}, {"star", 0}};
    };
    // The first listing has two comments by others; the second puts the member's own new comment
    // on top.
    const Json before = Json::array({comment(2, "100003", "苏晴", "写得好"), comment(1, "100004", "阿青", "同意")});
    Json after = before;
    after.insert(after.begin(), comment(9, "10086", "小月", "我的评论"));
    replyJson("news/comment", Json{{"success", 1}, {"code", 1}, {"message", ""}, {"data", before}}.dump());
    replyJson("news/publish", R"({"success": 1, "message": "发表成功"})");
    replyJson("news/comment/delete", R"({"success": 1, "message": "删除成功"})");

    auto item = makeItem("81", "0", "3");
    auto page = openPage(item, 1, false);
    EXPECT_EQ(page->commentLabel->text(), "3");
    driver.tap(*toolButtons(*page)[1]);
    driver.settle();
    finishRequests();
    auto list = dynamic_cast<ReplyViewController*>(driver.topScreen());
    ASSERT_NE(list, nullptr);

    // Posted: the list reloads with it, and the page counts it.
    replyJson("news/comment", Json{{"success", 1}, {"code", 1}, {"message", ""}, {"data", after}}.dump());
    auto input = list->commentToolBar()->inputTextView();
    driver.tap(*input);
    driver.type(*input, "我的评论");
    driver.pressReturn(*input);
    driver.settle();
    finishRequests();
    ASSERT_EQ(requestsTo("news/publish").size(), 1u);
    // Publishing raised the page's count from 3 to 4 and updated the item record too.
    EXPECT_EQ(page->commentLabel->text(), "4");
    EXPECT_EQ(item->replyTimes, "4");

    // Deleted from its detail: the page counts one less.
    clearHints();
    // Tapping the member's own comment opens its detail screen.
    driver.tap("我的评论");
    driver.settle();
    auto detail = dynamic_cast<ReplyDetailVC*>(driver.topScreen());
    ASSERT_NE(detail, nullptr) << driver.dump();
    auto cell = std::dynamic_pointer_cast<QvNewsAllReplyCell>(detail->tableView->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(cell);
    // The first cell's chatBtn sends the delete request here, and the count falls back to 3.
    driver.tap(*cell->chatBtn);
    driver.settle();
    finishRequests();
    ASSERT_EQ(requestsTo("news/comment/delete").size(), 1u);
    EXPECT_EQ(page->commentLabel->text(), "3");
    EXPECT_EQ(item->replyTimes, "3");
    // Another item's deletion counts nowhere here.
    platform::NotificationCenter::defaultCenter().post(
        "ReplyDeleted", {}, std::make_shared<Json>(Json{{"newsId", "82"}, {"replytype", 0}}));
    EXPECT_EQ(page->commentLabel->text(), "3");
}

TEST_F(QantoNewsDetailTest, FollowThenChatWithTheAuthor)
{
    storeUser();
    // Opening the store with someone else followed means the author starts unfollowed.
    openFollowStore({"100002"});
    replyJson("attention/add", R"({"success":1,"message":""})");
    auto item = makeItem("71", "0", "0", "100003");
    auto page = openPage(item, 0, false);
    EXPECT_EQ(page->addOrContactLabel->text(), "加关注");
    driver.tap(*page->addOrContactBtn);
    finishRequests();
    auto requests = requestsTo("attention/add");
    ASSERT_EQ(requests.size(), 1u);
    // The follow request names the author's pomar as "friend".
    EXPECT_EQ(sent(requests[0]), (Params{{"friend", "100003"}}));
    EXPECT_EQ(hints(), std::vector<std::string>{"关注成功"});
    EXPECT_EQ(page->addOrContactLabel->text(), "发消息");
    EXPECT_EQ(pictureOf(*page->addOrContactBtn), "community_detail_sendmsg");
    EXPECT_EQ(pictureOf(*page->addOrContactBtn, ui::ControlStateHighlighted), "community_detail_sendmsg_pressed");
    // A successful follow stores the author in the follow store, with the record's name, gender as
    // text and message.
    EXPECT_TRUE(TvTools::isMemberOfFollowingPeopleWithHxKey(TvTools::GetHxKey("100003")));
    auto stored = TvTools::getOneFollowingPeopleByHxKey(TvTools::GetHxKey("100003"));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->userName.value_or(""), "作者100003");
    EXPECT_EQ(stored->gender.value_or(""), "2");
    EXPECT_EQ(stored->message.value_or(""), "园艺设计师");

    // The same button now opens the chat.
    driver.tap(*page->addOrContactBtn);
    driver.settle();
    EXPECT_EQ(requestsTo("attention/add").size(), 1u);
    EXPECT_EQ(opened->back(), "chat " + TvTools::GetHxKey("100003"));
    auto chat = dynamic_cast<RecordingChat*>(driver.topScreen());
    ASSERT_NE(chat, nullptr);
    EXPECT_FALSE(chat->isGroup);
    EXPECT_EQ(chat->title(), "作者100003");
    EXPECT_EQ(chat->pomar, "100003");
    // The chat's delegate is the page, which the chat uses to look up profiles.
    EXPECT_EQ(chat->delegate.lock().get(), static_cast<ChatViewControllerDelegate*>(page.get()));
}

// Followed on the interview, unfollowed on the author's profile: back on the
// interview the button says "加关注" again, and "发消息" after a follow elsewhere.
TEST_F(QantoNewsDetailTest, TheFollowButtonFollowsAChangeMadeElsewhereWhenThePageShowsAgain)
{
    storeUser();
    openFollowStore({"100002"});
    replyJson("attention/add", R"({"success":1,"message":""})");
    replyJson("attention/del", R"({"success":1,"message":""})");
    auto item = makeItem("74", "0", "0", "100003");
    auto page = openPage(item, 0, false);
    driver.tap(*page->addOrContactBtn);
    finishRequests();
    ASSERT_EQ(page->addOrContactLabel->text(), "发消息");

    struct Step {
        const char* name;
        int64_t type;  // 0 follow, 1 unfollow, as the profile's follow button sends them
        const char* caption;
        const char* picture;
    };
    const Step steps[] = {{"unfollowed on the profile", 1, "加关注", "community_detail_add"},
                          {"followed again on the profile", 0, "发消息", "community_detail_sendmsg"}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        driver.tap(*page->userImageView);
        driver.settle();
        ASSERT_EQ(driver.topScreen()->className(), "RecordingProfile");
        bool done = false;
        // The author's record is converted from poMarUser the way the page converts it.
        auto author = QantoNewsDetailViewController::transFormFromPomarUserModel(*item->poMarUser);
        // The follow store changes while the profile screen is on top, not through the page.
        TvTools::addOrDeleteLocalFollowingPeopleByPomarStr(
            "100003", step.type, author, [&done](bool ok, const std::optional<std::string>&) { done = ok; }, {});
        finishRequests();
        ASSERT_TRUE(done);
        driver.pressBack();
        driver.settle();
        ASSERT_EQ(driver.topScreen(), page.get());
        // Shown again, the page reads the store afresh and its caption and picture follow the
        // change.
        EXPECT_EQ(page->addOrContactLabel->text(), step.caption);
        EXPECT_EQ(pictureOf(*page->addOrContactBtn), step.picture);
    }
    // The button does what it says.
    driver.tap(*page->addOrContactBtn);
    driver.settle();
    // After the follow made elsewhere the button opens the chat.
    EXPECT_EQ(opened->back(), "chat " + TvTools::GetHxKey("100003"));
}

TEST_F(QantoNewsDetailTest, AFollowedAuthorOpensTheChatAtOnce)
{
    storeUser();
    openFollowStore({"100003"});
    auto page = openPage(makeItem("72", "0", "0", "100003"), 0, false);
    EXPECT_EQ(page->addOrContactLabel->text(), "发消息");
    EXPECT_EQ(pictureOf(*page->addOrContactBtn), "community_detail_sendmsg");
    driver.tap(*page->addOrContactBtn);
    driver.settle();
    // An already followed author shows the chat caption and picture, and the first tap opens the
    // chat.
    EXPECT_EQ(*opened, std::vector<std::string>{"chat " + TvTools::GetHxKey("100003")});
}

TEST_F(QantoNewsDetailTest, ARefusedOrFailedFollowSaysWhyAndKeepsTheButton)
{
    // Exactly compares the hint text, Description only needs one non-empty hint, Any skips the
    // hint check.
    enum class Hint { Exactly, Description, Any };
    struct Case {
        const char* name;
        CannedReply reply;
        Hint check;
        std::string hint;
    };
    const Case cases[] = {
        {"refused", CannedReply::json(R"({"success":0,"message":"不能关注自己"})"), Hint::Exactly, "不能关注自己"},
        {"not a dictionary", CannedReply::json(R"("ok")"), Hint::Any, ""},
        {"failed", CannedReply::failure(503), Hint::Description, ""},
    };
    storeUser();
    openFollowStore({});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server().reply("POST", "/a2a/attention/add", c.reply);
        auto page = openPage(makeItem("73", "0", "0", "100004"), 0, false);
        driver.tap(*page->addOrContactBtn);
        finishRequests();
        auto shown = hints();
        if (c.check == Hint::Exactly) {
            EXPECT_EQ(shown, std::vector<std::string>{c.hint});
        } else if (c.check == Hint::Description) {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_FALSE(shown[0].empty()) << "the error's description";
        }
        EXPECT_EQ(page->addOrContactLabel->text(), "加关注");
        // A failed follow leaves the author out of the store and keeps the follow caption.
        EXPECT_FALSE(TvTools::isMemberOfFollowingPeopleWithHxKey(TvTools::GetHxKey("100004")));
        clearHints();
        root->navigationController()->popToRootViewController(false);
        driver.settle();
    }
}

TEST_F(QantoNewsDetailTest, TheChatAsksThePageForProfilesThroughTheLookUp)
{
    storeUser();
    server().reply("POST", "/a2a/pomar/user/query",
                   CannedReply::json(Json{{"success", 1},
                                          {"data", {{"pomar", "100003"}, {"userName", "小林"},
                                                    {"hxKey", TvTools::GetHxKey("100003")}}}}
                                         .dump()));
    auto page = openPage(makeItem("74", "0", "0", "100003"), 0, false);
    FriendDataPtr found;
    bool failed = false;
    // The page looks up a chatter by hxKey through the user query; success passes the record to
    // the first block.
    page->avatarWithChatter(
        TvTools::GetHxKey("100003"), [&](const FriendDataPtr& record) { found = record; },
        [&](const platform::HttpError&) { failed = true; });
    finishRequests();
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->userName.value_or(""), "小林");
    EXPECT_FALSE(failed);

    server().reply("POST", "/a2a/pomar/user/query", CannedReply::failure(500));
    found.reset();
    page->avatarWithChatter(
        TvTools::GetHxKey("100009"), [&](const FriendDataPtr& record) { found = record; },
        [&](const platform::HttpError&) { failed = true; });
    finishRequests();
    // A failed query calls the error block.
    EXPECT_TRUE(failed);
    // Callers may leave either block out.
    page->avatarWithChatter(TvTools::GetHxKey("100009"), {}, {});
    finishRequests();
}

TEST_F(QantoNewsDetailTest, ShareSendsTheLinkWithItsMarkAndTheTextPerTarget)
{
    auto& share = platform::ShareService::shared();
    for (auto target : {platform::SharePlatform::Weibo, platform::SharePlatform::WeChatSession,
                        platform::SharePlatform::WeChatTimeline, platform::SharePlatform::QQ,
                        platform::SharePlatform::Qzone}) {
        share.setInstalled(target, true);
    }
    replyJson("share/out", R"({"success":1})");
    auto item = makeItem("81", "0", "0");
    auto page = openPage(item, 1, false);
    // The shared link is the item's address with "&vz=1" appended.
    const std::string link = item->url + "&vz=1";
    struct Case {
        const char* title;
        const char* name;
        std::string text;
        std::string shareWith;
    };
    // Weibo carries the summary followed by the link in its text; the other targets carry the link
    // and title in their own target entry. shareWith runs 1 to 4 for the WeChat session, timeline,
    // QQ and Qzone, and 5 for Weibo.
    const Case cases[] = {
        {"新浪微博", "sina", "摘要81 " + link, "5"},
        {"微信好友", "wxsession", "摘要81", "1"},
        {"微信朋友圈", "wxtimeline", "摘要81", "2"},
        {"QQ", "qq", "摘要81", "3"},
        {"QQ空间", "qzone", "摘要81", "4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server().clearRequests();
        driver.tap(*toolButtons(*page)[0]);
        driver.settle();
        driver.tap(c.title);
        driver.settle();
        EXPECT_EQ(share.lastSharePlatform(), c.name);
        const auto content = share.lastShareContent();
        EXPECT_EQ(content.text, c.text);
        EXPECT_EQ(content.imageUrl, item->img);
        EXPECT_EQ(content.resourceType, 1);
        EXPECT_EQ(page->Yurl, link);
        EXPECT_EQ(page->Ytitle, "标题81");
        if (std::string(c.name) != "sina") {
            ASSERT_TRUE(content.targets.count(c.name));
            EXPECT_EQ(content.targets.at(c.name).url, link);
            EXPECT_EQ(content.targets.at(c.name).title, "标题81");
        }
        // Only a share that finishes Ok sends the report, with shareType 1 and the item id as
        // typeId.
        ASSERT_TRUE(share.finishShare(platform::ShareOutcome::Ok));
        finishRequests();
        auto reports = requestsTo("share/out");
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(sent(reports[0]), (Params{{"shareType", "1"}, {"shareWith", c.shareWith}, {"typeId", "81"}}));
    }
    const auto content = share.lastShareContent();
    // The message types are only compared, not interpreted here.
    EXPECT_EQ(content.targets.at("wxsession").messageType, 4);
    EXPECT_EQ(content.targets.at("wxtimeline").messageType, 4);
    EXPECT_EQ(content.targets.at("qq").messageType, 0);
}

TEST_F(QantoNewsDetailTest, AShareThatDidNotGoOutReportsNothing)
{
    auto& share = platform::ShareService::shared();
    share.setInstalled(platform::SharePlatform::QQ, true);
    replyJson("share/out", R"({"success":1})");
    auto page = openPage(makeItem("82", "0", "0"), 1, false);
    // A cancelled or failed share sends no report.
    for (auto outcome : {platform::ShareOutcome::Cancel, platform::ShareOutcome::Fail}) {
        driver.tap(*toolButtons(*page)[0]);
        driver.settle();
        driver.tap("QQ");
        driver.settle();
        ASSERT_TRUE(share.finishShare(outcome));
        finishRequests();
    }
    // A finished share that names no target, and another app's code.
    page->onShareFinished({200, {}, ""});
    // A result with no target, or with a code other than 200, reports nothing either.
    page->onShareFinished({404, {{"qq", ""}}, ""});
    finishRequests();
    EXPECT_TRUE(requestsTo("share/out").empty());
    // An unknown target reports as Qzone.
    page->onShareFinished({200, {{"douban", ""}}, ""});
    finishRequests();
    auto reports = requestsTo("share/out");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].parameter("shareWith"), "4");
}

TEST_F(QantoNewsDetailTest, WebEventsAndTheTearDownWhenThePageGoes)
{
    auto& defaults = platform::UserDefaults::standard();
    // Set to 5 beforehand; the finished load must reset it to 0.
    defaults.setInteger(WebPageLoading::kCacheModelKey, 5);
    auto item = makeItem("91", "0", "0");
    server().reply("GET", "/files/news/item-91.html",
                   CannedReply::text("<html><body><p>正文</p></body></html>", "text/html").heldBack());
    auto page = openPage(item, 1, false, "", false);
    // The load started: a progress indicator without text.
    auto hud = HUD(*page);
    ASSERT_NE(hud, nullptr);
    EXPECT_FALSE(hud->isHidden());
    EXPECT_EQ(hud->labelText(), "");
    server().releaseHeld();
    finishRequests();
    EXPECT_EQ(page->webView->request().url, item->url);
    EXPECT_TRUE(page->webView->pageText().find("正文") != std::string::npos) << page->webView->pageText();
    EXPECT_TRUE(HUD(*page)->isHidden());
    EXPECT_EQ(defaults.integerForKey(WebPageLoading::kCacheModelKey), 0);
    EXPECT_GT(ui::UrlCache::shared().responseCount(), 0u);

    // A failed load.
    server().reply("GET", "/files/news/broken.html", CannedReply::failure(500));
    page->webView->loadRequest(std::string("http://") + TvHttpTool::kServiceHost + "/files/news/broken.html");
    finishRequests();
    // A failed load shows the network hint and hides the indicator.
    EXPECT_EQ(hints(), std::vector<std::string>{"网络错误"});
    EXPECT_TRUE(HUD(*page)->isHidden());

    // Going away mid-load: the web view is emptied, stopped and let go, the cache emptied.
    server().holdAgain();
    server().reply("GET", "/files/news/slow.html", CannedReply::text("<p>x</p>", "text/html").heldBack());
    page->webView->loadRequest(std::string("http://") + TvHttpTool::kServiceHost + "/files/news/slow.html");
    driver.settle(0);
    auto web = page->webView;
    // The page has one ReplySuccessful observer while it lives.
    ASSERT_EQ(platform::NotificationCenter::defaultCenter().observerCount("ReplySuccessful"), 1u);
    // Closed mid-load, the page clears the web view's delegate, loads a blank request, stops
    // loading, removes the view, empties the URL cache and removes its observer.
    ASSERT_TRUE(closePage(page)) << "nothing keeps the page alive";
    EXPECT_EQ(web->delegate(), nullptr);
    EXPECT_EQ(web->request().url, "") << "an empty page without address went in";
    EXPECT_FALSE(web->isLoading());
    EXPECT_EQ(web->superview(), nullptr);
    EXPECT_EQ(ui::UrlCache::shared().responseCount(), 0u);
    EXPECT_EQ(platform::NotificationCenter::defaultCenter().observerCount("ReplySuccessful"), 0u);
}

TEST_F(QantoNewsDetailTest, ARecordWithoutAddressOrModelStillOpens)
{
    auto item = makeItem("92", "1", "1");
    // An item without an address still opens and shows its counts.
    item->url.clear();
    auto page = openPage(item, 1, false);
    finishRequests();
    EXPECT_EQ(page->likeLabel->text(), "1");
    // A page opened by name, without a record.
    auto bare = openPage(nullptr, 0, false);
    finishRequests();
    EXPECT_EQ(bare->likeLabel->text(), "");
    EXPECT_EQ(bare->userNameLabel->text(), "");
}

}  // namespace
