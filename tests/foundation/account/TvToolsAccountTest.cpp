/*
 * Tests TvTools' daily login report, the friend-request flow through alerts, prompt and IM client,
 * the pending-request check, the day count and new-version detection. SetUp stores member 1001 and
 * routes the shared TvTools resultBlock into `results`. TearDown clears that block again because
 * it captures `this`, which no longer exists after the test. The checks compare the recorded UI
 * entries and IM requests with expected strings.
 */
#include <gtest/gtest.h>

#include "foundation/account/TvTools.h"
#include "foundation/account/TvuserInfoTool.h"
#include "platform/core/Json.h"
#include "platform/core/Sandbox.h"
#include "platform/core/UserDefaults.h"
#include "tests/foundation/FoundationTest.h"

namespace {

using foundation_testing::FoundationTest;
using platform::Json;
using testing_support::CannedReply;

class TvToolsAccountTest : public FoundationTest {
protected:
    void SetUp() override
    {
        FoundationTest::SetUp();
        storeUser("1001", "tok");
        TvTools::shareTvTools().resultBlock = [this](bool sent, const std::string& hint) {
            results.emplace_back(sent, hint);
        };
    }
    void TearDown() override
    {
        TvTools::shareTvTools().resultBlock = nullptr;
        FoundationTest::TearDown();
    }

    std::vector<std::pair<bool, std::string>> results;
};

TEST_F(TvToolsAccountTest, DailyLoginReportGoesOutOncePerDay)
{
    replyJson("logs/login", R"({"success":0})");  // any answer counts as reported
    // One hour before the year ends, so moving the clock below crosses into both a new day and a
    // new year.
    setLocalTime(2026, 12, 31, 23, 0);
    TvTools::logslogin();
    waitUntil([] { return !TvuserInfoTool::isEmptyBootTime(); });
    auto reports = requestsTo("logs/login");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].method, "POST");
    EXPECT_EQ(reports[0].header("token"), "tok");
    // No parameters but the signature.
    ASSERT_EQ(reports[0].formParameters.size(), 2u);
    // The two fields are ts and its signature; no member data is sent.
    EXPECT_EQ(reports[0].formParameters[0].first, "ts");

    TvTools::logslogin();  // the same day: nothing
    settle();
    EXPECT_EQ(requestsTo("logs/login").size(), 1u);

    // The first screen of 1 January sends again.
    setLocalTime(2027, 1, 1, 0, 5);
    // value_or("") lets an absent boot time compare as an empty string.
    std::string before = TvuserInfoTool::getBootTime().value_or("");
    TvTools::logslogin();
    waitUntil([&] { return TvuserInfoTool::getBootTime().value_or("") != before; });
    EXPECT_EQ(requestsTo("logs/login").size(), 2u);
    // The stored boot time is the new local day written as year, month and day digits.
    EXPECT_EQ(TvuserInfoTool::getBootTime(), "20270101");
}

TEST_F(TvToolsAccountTest, FailedReportShowsTheErrorAndTriesAgainNextScreen)
{
    // The failed reply shows a hint and stores no boot time, so the next call reports again.
    server().reply("POST", "/a2a/logs/login", CannedReply::failure(502));
    TvTools::logslogin();
    waitUntil([&] { return !ui().shown.empty(); });
    EXPECT_EQ(ui().shown.at(0).rfind("hint:", 0), 0u);
    EXPECT_TRUE(TvuserInfoTool::isEmptyBootTime());
    // Two screens loading before an answer each send their own report.
    replyJson("logs/login", R"({"success":1})");
    TvTools::logslogin();
    TvTools::logslogin();
    // One failed request and two later ones make three.
    waitUntil([&] { return requestsTo("logs/login").size() == 3; });
    waitUntil([] { return !TvuserInfoTool::isEmptyBootTime(); });
}

TEST_F(TvToolsAccountTest, AddFriendToABuddyAPendingOrABlockedTargetOnlyAlerts)
{
    im().accountName = TvTools::GetHxKey("1001");
    // "pending" carries the approval flag; "blockedBuddy" is on the buddy list and on the
    // blacklist at once.
    im().buddies = {platform::ImBuddy("buddy", platform::ImFollowStateFollowedBoth),
                    platform::ImBuddy("blockedBuddy", platform::ImFollowStateFollowedBoth),
                    platform::ImBuddy("pending", platform::ImFollowStateNotFollowed, true)};
    im().blocked = {"blockedBuddy"};
    struct Case {
        std::string name;
        std::string shown;
    };
    const Case cases[] = {
        {TvTools::GetHxKey("1001"), "alert:小李已经是你的好友了||确定"},  // the own account counts as a buddy
        {"buddy", "alert:小李已经是你的好友了||确定"},
        // An entry waiting for approval is on the buddy list, so the buddy test answers first.
        {"pending", "alert:小李已经是你的好友了||确定"},
        // Blocked: not a buddy, and on the own blacklist, which is said before any request.
        {"blockedBuddy", "alert:小李在你的黑名单中||确定"},
        {"stranger", "prompt:说点什么|取消|确定"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui().shown.clear();
        TvTools::shareTvTools().addFriendsWithIdentifier(c.name, "小李");
        // Each case must produce exactly one entry, and only the stranger gets the message prompt.
        EXPECT_EQ(ui().shown, std::vector<std::string>{c.shown});
    }
    // None of the alert cases sends a request to the IM client.
    EXPECT_TRUE(im().sentRequests.empty());
}

TEST_F(TvToolsAccountTest, MessagePromptSendsTheFriendRequest)
{
    struct Case {
        int button;
        std::string text;
        std::optional<std::string> message;  // nothing: no request
    };
    // Button 1 confirms and button 0 cancels. An empty text sends a default invitation naming the
    // own user, while whitespace is kept as it is and sent behind the prefix.
    const Case cases[] = {
        {1, "你好", "附加消息：你好"},
        {1, "", "小明邀请你成为好友"},  // the own user name
        {1, "  ", "附加消息：  "},
        {0, "你好", std::nullopt},      // cancel
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        im().sentRequests.clear();
        ui().shown.clear();
        results.clear();
        TvTools::shareTvTools().addFriendsWithIdentifier("stranger", "小李");
        ASSERT_TRUE(ui().prompt);
        ui().prompt(c.button, c.text);
        if (!c.message) {
            EXPECT_TRUE(im().sentRequests.empty());
            continue;
        }
        ASSERT_EQ(im().sentRequests.size(), 1u);
        EXPECT_EQ(im().sentRequests[0], (std::pair<std::string, std::string>{"stranger", *c.message}));
        // A sent request shows the prompt, a hud while sending, hideHud and the success hint, and
        // it reports (true, success text) through resultBlock exactly once.
        EXPECT_EQ(ui().shown,
                  (std::vector<std::string>{"prompt:说点什么|取消|确定", "hud:正在发送", "hideHud", "hint:发送成功"}));
        EXPECT_EQ(results, (std::vector<std::pair<bool, std::string>>{{true, "发送成功"}}));
    }

    // The IM client refuses: the failure hint, and the result says so.
    im().requestError = platform::ImError::make(platform::ImErrorGeneral, "refused");
    results.clear();
    TvTools::shareTvTools().sendFriendApplyWithMessage("hi");
    EXPECT_EQ(results, (std::vector<std::pair<bool, std::string>>{{false, "发送失败"}}));
}

TEST_F(TvToolsAccountTest, PendingRequestNeedsNoRelationAndTheApprovalFlag)
{
    // "a" is listed twice, and the unfollowed, flagged entry is enough. "b" is flagged but
    // followed, and "A" differs in case, so both give false.
    im().buddies = {platform::ImBuddy("a", platform::ImFollowStateNotFollowed, false),
                    platform::ImBuddy("a", platform::ImFollowStateNotFollowed, true),
                    platform::ImBuddy("b", platform::ImFollowStateFollowed, true)};
    EXPECT_TRUE(TvTools::hasSendBuddyRequest("a"));
    EXPECT_FALSE(TvTools::hasSendBuddyRequest("b"));
    EXPECT_FALSE(TvTools::hasSendBuddyRequest("A"));
}

TEST_F(TvToolsAccountTest, DayCountToADate)
{
    setLocalTime(2026, 6, 15, 10, 30);
    // For example, at(20, 12, false) is the base plus 5·86400 + 4·3600 = 446400 seconds. The
    // millisecond form is the same moment times 1000, and both forms must give the same count.
    auto at = [&](int day, int hour, bool milliseconds) {
        // A moment on 2026-06-<day> in Asia/Shanghai (UTC+8).
        double seconds = 1781481600.0 + (day - 15) * 86400.0 + (hour - 8) * 3600.0;  // 2026-06-15 08:00 local
        return static_cast<int64_t>(milliseconds ? seconds * 1000 : seconds);
    };
    struct Case {
        int day;
        int hour;
        int64_t count;
    };
    const Case cases[] = {{15, 23, 1}, {16, 1, 1}, {17, 0, 2}, {20, 12, 5}, {14, 23, 0}, {12, 9, -2}};
    for (const auto& c : cases) {
        for (bool ms : {false, true}) {
            SCOPED_TRACE(std::to_string(c.day) + (ms ? " ms" : " s"));
            EXPECT_EQ(TvTools::intervalSinceNow1(at(c.day, c.hour, ms)), c.count);
        }
    }
}

TEST_F(TvToolsAccountTest, NewVersionIsReportedOnceAfterAnUpdate)
{
    // The first call after setup reports true. The reload shows that the recorded version
    // persists. Changing CFBundleVersion makes the next call true once more.
    EXPECT_TRUE(TvTools::IsNewVersionProperties());
    EXPECT_FALSE(TvTools::IsNewVersionProperties());
    platform::UserDefaults::standard().reload();
    EXPECT_FALSE(TvTools::IsNewVersionProperties());
    platform::BundleInfo::setValue("CFBundleVersion", "232");
    EXPECT_TRUE(TvTools::IsNewVersionProperties());
    EXPECT_FALSE(TvTools::IsNewVersionProperties());
}

}  // namespace
