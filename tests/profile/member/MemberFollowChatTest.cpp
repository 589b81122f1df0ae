/*
 * Tests the follow button and the message button on another member's profile page. Each test opens
 * the page, taps through `driver` and calls `finish()` so that sheets close and requests complete.
 * It then checks the recorded requests, the hints, the loading indicator, the count of
 * `reloadFollowingUser` notifications, the follow-store cache and the stored user record. The
 * fixture adds `followTitle` to read the follow button's title and `storedWithCount` to build the
 * expected stored record. The last test checks that the chat screen's delegate answers avatar
 * lookups from the cache when it can and from `pomar/user/query` when it cannot.
 */
#include "foundation/account/TvTools.h"
#include "platform/core/Json.h"
#include "tests/profile/member/MemberProfileTest.h"

namespace member_testing {
namespace {

using platform::Json;
using testing_support::CannedReply;

class MemberFollowChatTest : public MemberProfileTest {
protected:
    // Returns the follow button's normal-state title. A page whose profile never loaded has no
    // title, which gives an empty optional.
    std::optional<std::string> followTitle(OtherPeopleViewController& page)
    {
        return page.addBtn->titleForState(ui::ControlStateNormal);
    }
    // The stored record with its follow count put back to `count`.
    Json storedWithCount(const Json& record, const std::string& count)
    {
        // The copy keeps the caller's snapshot unchanged, so it can still be compared as it was.
        Json copy = record;
        copy["attentionCount"] = count;
        return copy;
    }
};

TEST_F(MemberFollowChatTest, FollowThenUnfollowThroughTheSheet)
{
    // SetUp saves the logged-in member with an `attentionCount` of "3", so one successful follow
    // is expected to store "4".
    const Json before = stored();
    auto page = openProfile(kOtherPomar);
    ASSERT_EQ(followTitle(*page), "关注Ta");

    // The tap finds the button by its title. The indicator shows at once and stays up until
    // `finish()` lets the request complete.
    driver.tap("关注Ta");
    EXPECT_TRUE(hudShown(*page));
    finish();
    // `sent` drops the `ts` and `sign` parameters, so only `friend` is left to compare.
    auto added = requestsTo("attention/add");
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(sent(added[0]), (std::map<std::string, std::string>{{"friend", kOtherPomar}}));
    EXPECT_EQ(followTitle(*page), "已关注");
    EXPECT_EQ(hints(), (std::vector<std::string>{"关注成功"}));
    EXPECT_FALSE(hudShown(*page));
    // `reloads` counts the `reloadFollowingUser` notifications observed in SetUp. Each successful
    // follow change adds one.
    EXPECT_EQ(reloads, 1);
    // After a follow, the member's row is expected in `followingTable` of the follow store.
    EXPECT_EQ(cachedRow(kOtherPomar, "followingTable").value("userName", ""), kOtherName);
    // The own count alone moved; every other stored key is kept.
    EXPECT_EQ(stored(), storedWithCount(before, "4"));
    // The header shows the member's own count, untouched.
    EXPECT_EQ(ui::Driver::textOf(*page->headView()->attentionLabel), "12");
    // The hints are waited out so that the empty-hints check after the unfollow sees only what the
    // unfollow showed.
    clearHints();

    // "取消" in the sheet sends nothing.
    driver.tap("已关注");
    // Tapping "已关注" opens a sheet. Settling lets it appear, so its items can be found by text.
    driver.settle();
    EXPECT_TRUE(driver.hasText("取消关注"));
    driver.tap("取消");
    // A sheet's action runs only after the sheet is gone, so `finish()` is needed before any
    // request can be counted.
    finish();
    EXPECT_TRUE(requestsTo("attention/del").empty());
    EXPECT_EQ(followTitle(*page), "已关注");

    driver.tap("已关注");
    driver.settle();
    driver.tap("取消关注");
    finish();
    auto deleted = requestsTo("attention/del");
    ASSERT_EQ(deleted.size(), 1u);
    EXPECT_EQ(sent(deleted[0]), (std::map<std::string, std::string>{{"friend", kOtherPomar}}));
    EXPECT_EQ(followTitle(*page), "关注Ta");
    // The canned unfollow reply carries a message, yet no hint is expected for it.
    EXPECT_TRUE(hints().empty());
    EXPECT_FALSE(hudShown(*page));
    EXPECT_EQ(reloads, 2);
    EXPECT_TRUE(cachedRow(kOtherPomar, "followingTable").is_null());
    // The stored count goes back to "3", so the whole record equals the first snapshot.
    EXPECT_EQ(stored(), before);
}

TEST_F(MemberFollowChatTest, RefusedOrFailedFollowKeepsTheTitle)
{
    const Json before = stored();
    auto page = openProfile(kOtherPomar);

    // A refusal with `success` 0 shows the reply's own message as the hint, word for word.
    replyJson("attention/add", R"({"success":0,"code":0,"message":"关注太频繁，请稍后再试","data":null})");
    driver.tap("关注Ta");
    finish();
    EXPECT_EQ(hints(), (std::vector<std::string>{"关注太频繁，请稍后再试"}));
    EXPECT_EQ(followTitle(*page), "关注Ta");
    EXPECT_FALSE(hudShown(*page));
    clearHints();

    // With the connection dropped, the test only requires one non-empty hint that differs from the
    // success text.
    reply("attention/add", CannedReply::dropped());
    driver.tap("关注Ta");
    finish();
    auto shown = hints();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0], "关注成功");
    EXPECT_FALSE(shown[0].empty());
    EXPECT_EQ(followTitle(*page), "关注Ta");
    EXPECT_FALSE(hudShown(*page));
    // Neither failure posts the reload notification or touches the stored record.
    EXPECT_EQ(reloads, 0);
    EXPECT_EQ(stored(), before);
    EXPECT_TRUE(cachedRow(kOtherPomar, "followingTable").is_null());
}

TEST_F(MemberFollowChatTest, RefusedOrFailedUnfollowKeepsTheTitle)
{
    // Seeds the followed list through `attention/list`, so the page opens with "已关注".
    follow({kFollowedPomar});
    auto page = openProfile(kFollowedPomar);

    replyJson("attention/del", R"({"success":0,"message":"操作失败"})");
    driver.tap("已关注");
    driver.settle();
    driver.tap("取消关注");
    finish();
    EXPECT_EQ(hints(), (std::vector<std::string>{"操作失败"}));
    EXPECT_EQ(followTitle(*page), "已关注");
    clearHints();

    reply("attention/del", CannedReply::dropped());
    driver.tap("已关注");
    driver.settle();
    driver.tap("取消关注");
    finish();
    EXPECT_EQ(hints().size(), 1u);
    EXPECT_EQ(followTitle(*page), "已关注");
    EXPECT_FALSE(hudShown(*page));
    // A failed unfollow leaves the member's row in `followingTable`.
    EXPECT_FALSE(cachedRow(kFollowedPomar, "followingTable").is_null());
}

TEST_F(MemberFollowChatTest, ButtonsDoNothingBeforeTheProfileOrAfterItFailed)
{
    // The profile reply is delayed by 1.5 seconds, so the topics reply lands first.
    reply("sysUser/allUserInfo", CannedReply::json(
                                     Json{{"success", 1}, {"data", profileJson(kOtherPomar)}}.dump())
                                     .after(1.5));
    // Passing `false` returns the page while the profile request is still in flight.
    auto page = openProfile(kOtherPomar, false);
    // The topics' reply hides the indicator while the profile is still on its way.
    ASSERT_TRUE(waitFor([&] {
        driver.settle(0.3);
        return !hudShown(*page);
    }));
    // No profile model exists yet, so both taps below happen before the profile arrives.
    ASSERT_FALSE(page->friendModel);
    driver.tap(*page->addBtn);
    driver.tap("发消息");
    driver.settle(0);
    EXPECT_TRUE(chats.empty());
    // The delayed profile arrives here. The earlier follow tap still has sent nothing, and the
    // title is the one for a member not followed.
    finish();
    EXPECT_TRUE(requestsTo("attention/add").empty());
    EXPECT_EQ(followTitle(*page), "关注Ta");

    // Two failure modes, a refusal and a dropped connection. Each one opens a fresh page against
    // the failing reply.
    for (auto canned : {CannedReply::json(R"({"success":0,"message":"该用户已注销"})"), CannedReply::dropped()}) {
        reply("sysUser/allUserInfo", canned);
        auto failed = openProfile(kOtherPomar);
        driver.tap(*failed->addBtn);
        driver.tap("发消息");
        finish();
        EXPECT_TRUE(requestsTo("attention/add").empty());
        EXPECT_TRUE(requestsTo("attention/del").empty());
        EXPECT_TRUE(chats.empty());
        // Tapping the follow button on a failed page must not even open the unfollow sheet.
        EXPECT_FALSE(driver.hasText("取消关注"));
        clearHints();
    }
}

TEST_F(MemberFollowChatTest, MessageOpensTheChatWhoseDelegateAnswersFromCacheAndService)
{
    auto page = openProfile(kOtherPomar);
    driver.tap("发消息");
    driver.settle();
    ASSERT_EQ(chats.size(), 1u);
    const auto& chat = chats[0];
    // The chat partner is the hx key that `TvTools::GetHxKey` derives from the member's number.
    EXPECT_EQ(chat->chatter, TvTools::GetHxKey(kOtherPomar));
    EXPECT_FALSE(chat->isGroup);
    EXPECT_EQ(chat->title(), kOtherName);
    EXPECT_EQ(chat->pomar, kOtherPomar);
    EXPECT_EQ(driver.topScreen(), chat.get());
    // The chat holds its delegate weakly. Locking it must yield the profile page itself.
    auto delegate = chat->delegate.lock();
    ASSERT_TRUE(delegate);
    EXPECT_EQ(dynamic_cast<OtherPeopleViewController*>(delegate.get()), page.get());

    // The member shown is in the cache since the page wrote it: no request.
    server().clearRequests();
    FriendDataPtr answered;
    bool called = false;
    delegate->avatarWithChatter(
        TvTools::GetHxKey(kOtherPomar),
        [&](const FriendDataPtr& record) {
            called = true;
            answered = record;
        },
        [&](const platform::HttpError&) { ADD_FAILURE() << "no failure expected"; });
    // `called` is checked without waiting, so the cached answer must arrive before
    // `avatarWithChatter` returns.
    EXPECT_TRUE(called);
    ASSERT_TRUE(answered);
    EXPECT_EQ(answered->userName, kOtherName);
    EXPECT_TRUE(requestsTo("pomar/user/query").empty());

    // Another account comes from the service.
    called = false;
    answered = nullptr;
    delegate->avatarWithChatter(
        TvTools::GetHxKey(kFewPomar),
        [&](const FriendDataPtr& record) {
            called = true;
            answered = record;
        },
        [&](const platform::HttpError&) { ADD_FAILURE() << "no failure expected"; });
    // The service path answers asynchronously, and `waitUntil` pumps the run loop until the
    // callback fires.
    waitUntil([&] { return called; });
    ASSERT_TRUE(answered);
    EXPECT_EQ(answered->userName, "苏晴");
    EXPECT_EQ(requestsTo("pomar/user/query").size(), 1u);

    // An unknown account: the success callback without a record; a network failure: the failure callback.
    called = false;
    // `answered` is preset to a non-null record, so the check below proves the callback really
    // passed null.
    answered = std::make_shared<FriendData>();
    delegate->avatarWithChatter(
        "nobody", [&](const FriendDataPtr& record) { called = true; answered = record; },
        [&](const platform::HttpError&) { ADD_FAILURE(); });
    waitUntil([&] { return called; });
    EXPECT_FALSE(answered);

    // A dropped query reply must reach only the failure callback.
    reply("pomar/user/query", CannedReply::dropped());
    bool failed = false;
    delegate->avatarWithChatter(
        "someone", [&](const FriendDataPtr&) { ADD_FAILURE(); }, [&](const platform::HttpError&) { failed = true; });
    waitUntil([&] { return failed; });
}

}  // namespace
}  // namespace member_testing
