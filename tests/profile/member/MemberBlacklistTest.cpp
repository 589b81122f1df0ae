/*
 * Tests the blacklist flow on another member's profile page, built on the MemberProfileTest
 * fixture and the shared instant-messaging client. blocked() reads the client's block list, and
 * blockOnService blocks directly and waits for the callback; both work with the key
 * TvTools::GetHxKey derives from a pomar. The tests open a profile and check for the
 * PromptBlackListView overlay. They drive the report sheet and its alert through
 * blacklistFromHeader, and check hints when the unfollow or the block fails.
 */
#include <algorithm>

#include "foundation/account/TvTools.h"
#include "platform/core/Json.h"
#include "platform/im/ImClient.h"
#include "friends/blacklist/PromptBlackListView.h"
#include "tests/profile/member/MemberProfileTest.h"

namespace member_testing {
namespace {

using platform::Json;
using testing_support::CannedReply;

class MemberBlacklistTest : public MemberProfileTest {
protected:
    bool blocked(const std::string& pomar)
    {
        auto names = platform::ImClient::shared().imBlockedNames();
        // The list holds keys made by GetHxKey, not raw pomars, so the pomar is converted before
        // the search.
        return std::find(names.begin(), names.end(), TvTools::GetHxKey(pomar)) != names.end();
    }
    void blockOnService(const std::string& pomar)
    {
        bool done = false;
        // Waits for the callback whatever error it reports, so the test goes on even if the block
        // failed.
        platform::ImClient::shared().blockImBuddy(TvTools::GetHxKey(pomar), 0,
                                                 [&](const platform::ImErrorOpt&) { done = true; });
        waitUntil([&] { return done; });
    }
    // The report button, then "黑名单该人" and "确定" in the alert.
    void blacklistFromHeader()
    {
        driver.tap("举报");
        driver.settle();
        driver.tap("黑名单该人");
        driver.settle();
        // An ASSERT here only returns from this helper; the calling test goes on running.
        ASSERT_TRUE(driver.hasText("拉黑说明"));
        ASSERT_TRUE(driver.hasText("拉黑对方后，你们将看不到对方发送给你的消息，也无法查看对方的资料"));
        driver.tap("确定");
        finish();
    }
};

TEST_F(MemberBlacklistTest, BlockedMemberIsCoveredAtViewLoadBeforeAnyReplyAndUnblockUncovers)
{
    blockOnService(kOtherPomar);
    // Both replies are held back, so the page's view loads before any profile data arrives.
    reply("sysUser/allUserInfo",
          CannedReply::json(Json{{"success", 1}, {"data", profileJson(kOtherPomar)}}.dump()).heldBack());
    reply("forum/myForum", CannedReply::json(topicsReply(1)).heldBack());
    auto page = openProfile(kOtherPomar, false);
    auto overlay = overlayOn(*page);
    ASSERT_TRUE(overlay);
    // With no profile yet, the title is empty, and the overlay is already the topmost subview,
    // covering the whole screen.
    EXPECT_TRUE(page->title().empty());
    EXPECT_EQ(page->view()->subviews().back(), overlay);
    EXPECT_EQ(overlay->frame(), ui::Screen::bounds());

    // The profile fills in behind the overlay, which takes the name.
    server().releaseHeld();
    finish();
    // Once the held replies arrive, the title is filled in and the overlay stays on top.
    EXPECT_EQ(page->title(), kOtherName);
    EXPECT_TRUE(driver.hasText(kOtherName));
    EXPECT_EQ(page->view()->subviews().back(), overlay);
    EXPECT_EQ(page->mineDataArr->size(), 1u);

    // The overlay's own button takes the member off the list and removes the cover.
    driver.tap("移除黑名单");
    finish();
    EXPECT_FALSE(overlayOn(*page));
    EXPECT_FALSE(blocked(kOtherPomar));
}

// A blocked member's page at each width: the crossed-out picture below the
// prompt's bar, its two texts below the picture and the button below them,
// all on screen; the button takes the member off the list.
TEST_F(MemberBlacklistTest, ThePromptsTextsSitBelowThePictureAtEveryHeight)
{
    // Three screen sizes, each with a fresh window and a new block, so the prompt is laid out anew
    // for that size.
    for (const ui::Size size : {ui::Size{320, 568}, ui::Size{375, 667}, ui::Size{414, 736}}) {
        SCOPED_TRACE(testing::PrintToString(size.width));
        ui::Screen::setBounds(ui::Rect({0, 0}, size));
        // The old window drops its root and is hidden before a new window replaces it.
        window->setRootViewController(nullptr);
        window->setVisible(false);
        window = std::make_shared<ui::Window>();
        blockOnService(kOtherPomar);
        auto page = openProfile(kOtherPomar);
        ASSERT_TRUE(overlayOn(*page));
        // Converts a view's bounds into window coordinates (the nullptr target), or gives an empty
        // rect for a missing view.
        auto onScreen = [](const std::shared_ptr<ui::View>& view) {
            return view ? view->convertRectToView(view->bounds(), nullptr) : ui::Rect();
        };
        auto prompt = driver.findOf<::PromptBlackListView>();
        ASSERT_TRUE(prompt) << driver.dump();
        const ui::Rect picture = onScreen(prompt->pictureView);
        const ui::Rect first = onScreen(driver.find(::PromptBlackListView::kFirstText));
        const ui::Rect second = onScreen(driver.find(::PromptBlackListView::kSecondText));
        const ui::Rect button = onScreen(driver.find(::PromptBlackListView::kButtonTitle));
        EXPECT_GE(picture.minY(), 64) << "below the bar";
        EXPECT_GE(first.minY(), picture.maxY()) << "the first text below the picture";
        EXPECT_GE(second.minY(), first.maxY());
        EXPECT_GE(button.minY(), second.maxY());
        EXPECT_LE(button.maxY(), size.height);
        EXPECT_FALSE(first.intersects(picture));
        driver.tap(::PromptBlackListView::kButtonTitle);
        finish();
        EXPECT_FALSE(overlayOn(*page));
        EXPECT_FALSE(blocked(kOtherPomar));
    }
}

TEST_F(MemberBlacklistTest, MemberNotBlockedOrAFailingFetchPutsNoOverlay)
{
    // Blocking a different member leaves this member's page uncovered.
    blockOnService(kFewPomar);
    auto page = openProfile(kOtherPomar);
    EXPECT_FALSE(overlayOn(*page));

    // Logged out, the fetch fails: the page loads all the same.
    bool done = false;
    // After logout the block-list fetch fails, but the page still loads its title and gets no
    // overlay.
    platform::ImClient::shared().logoutImAccount(true, [&](const platform::ImErrorOpt&) { done = true; });
    waitUntil([&] { return done; });
    auto again = openProfile(kOtherPomar);
    EXPECT_EQ(again->title(), kOtherName);
    EXPECT_FALSE(overlayOn(*again));
}

TEST_F(MemberBlacklistTest, BlacklistingFromTheHeaderCoversThePage)
{
    auto page = openProfile(kOtherPomar);
    // "取消" in the alert sends nothing.
    driver.tap("举报");
    driver.settle();
    driver.tap("黑名单该人");
    driver.settle();
    driver.tap("取消");
    finish();
    EXPECT_FALSE(blocked(kOtherPomar));
    EXPECT_FALSE(overlayOn(*page));

    blacklistFromHeader();
    EXPECT_TRUE(blocked(kOtherPomar));
    auto overlay = overlayOn(*page);
    ASSERT_TRUE(overlay);
    auto prompt = std::dynamic_pointer_cast<::PromptBlackListView>(overlay);
    EXPECT_EQ(prompt->userName(), kOtherName);
    // The overlay holds the member's name and the key its button unblocks.
    EXPECT_EQ(prompt->unblockHxkey(), TvTools::GetHxKey(kOtherPomar));
    // A member who is not followed is blocked without any unfollow request.
    EXPECT_TRUE(requestsTo("attention/del").empty());
}

TEST_F(MemberBlacklistTest, FollowedMemberIsUnfollowedFirst)
{
    // A followed member gets one attention/del request with friend set to their pomar, and the
    // local following list no longer has them.
    follow({kFollowedPomar});
    auto page = openProfile(kFollowedPomar);
    blacklistFromHeader();
    auto deleted = requestsTo("attention/del");
    ASSERT_EQ(deleted.size(), 1u);
    EXPECT_EQ(deleted[0].parameter("friend"), kFollowedPomar);
    EXPECT_TRUE(overlayOn(*page));
    EXPECT_FALSE(TvTools::isMemberOfFollowingPeopleWithHxKey(TvTools::GetHxKey(kFollowedPomar)));
}

TEST_F(MemberBlacklistTest, RefusedUnfollowOrInstantMessagingErrorShowsTheReasonAndNoOverlay)
{
    follow({kFollowedPomar});
    // The service's refusal message becomes the only hint, and the block never happens.
    replyJson("attention/del", R"({"success":0,"message":"取消关注失败"})");
    auto page = openProfile(kFollowedPomar);
    blacklistFromHeader();
    EXPECT_EQ(hints(), (std::vector<std::string>{"取消关注失败"}));
    EXPECT_FALSE(overlayOn(*page));
    // Cleared so that the next check sees only the block failure's hint.
    clearHints();

    // A bridge whose block fails; its error shows as the fixed 拉黑失败 hint.
    TvImBridge::install(std::make_shared<FailingBlockBridge>());
    auto other = openProfile(kOtherPomar);
    blacklistFromHeader();
    EXPECT_EQ(hints(), (std::vector<std::string>{"拉黑失败：服务器开小差了"}));
    EXPECT_FALSE(overlayOn(*other));
}

// Blacklisting while the chat client is logged out: the hint gives the
// client's reason in the member's words, and the page stays uncovered.
TEST_F(MemberBlacklistTest, BlacklistingWhileTheChatIsLoggedOutSaysWhyInTheMembersWords)
{
    bool done = false;
    // Logged out of the chat client, the block fails with the hint "尚未登录".
    platform::ImClient::shared().logoutImAccount(false, [&](const platform::ImErrorOpt&) { done = true; });
    waitUntil([&] { return done; });
    auto page = openProfile(kOtherPomar);
    blacklistFromHeader();
    EXPECT_EQ(hints(), (std::vector<std::string>{"尚未登录"}));
    EXPECT_FALSE(overlayOn(*page));
}

TEST_F(MemberBlacklistTest, ReportSheetSendsTheReasonWithTheMember)
{
    auto page = openProfile(kOtherPomar);
    driver.tap("举报");
    driver.settle();
    EXPECT_TRUE(driver.hasText("黑名单该人"));
    EXPECT_TRUE(driver.hasText("举报该人"));
    // Cancelling the sheet closes it, so its options leave the screen.
    driver.tap("取消");
    driver.settle();
    EXPECT_FALSE(driver.hasText("举报该人"));

    driver.tap("举报");
    driver.settle();
    driver.tap("举报该人");
    driver.settle();
    EXPECT_TRUE(driver.hasText("请选择举报原因"));
    driver.tap("广告骚扰");
    finish();
    auto complaints = requestsTo("complaint/complain");
    ASSERT_EQ(complaints.size(), 1u);
    // The complaint carries exactly the reason text, complainType "member" and the member's pomar.
    EXPECT_EQ(sent(complaints[0]), (std::map<std::string, std::string>{
                                       {"content", "广告骚扰"}, {"complainType", "member"}, {"pomar", kOtherPomar}}));
    EXPECT_TRUE(driver.hasText("你的举报已提交审核,我们会在24小时之内尽快处理,感谢你的支持"));
}

}  // namespace
}  // namespace member_testing
