/*
 * Tests the report, block and unblock helpers against a canned HTTP server and a recording IM
 * client, with member 1001 stored before each test. Outcomes are read back as tagged strings in
 * ui().shown (sheet, hud, alert, hint, hideHud) and as call records in im(). A block also sends an
 * unfollow request only when the member is in the follow cache, so those tests fill the cache
 * first through openFollowCache. Replies arrive asynchronously, which is why every helper callback
 * is awaited with waitUntil before anything is checked.
 */
#include <gtest/gtest.h>

#include <map>

#include "foundation/account/TvClaimTools.h"
#include "foundation/account/TvTools.h"
#include "foundation/account/TvuserInfoTool.h"
#include "platform/core/Json.h"
#include "platform/core/NotificationCenter.h"
#include "tests/foundation/FoundationTest.h"

namespace {

using foundation_testing::FoundationTest;
using platform::Json;
using testing_support::CannedReply;

class TvClaimToolsTest : public FoundationTest {
protected:
    void SetUp() override
    {
        FoundationTest::SetUp();
        storeUser("1001", "tok", "3");
    }

    // Builds an attention/list reply with one record per member number, its hxKey derived by
    // GetHxKey, and asks the service. Waiting for the request, then for transfers and refills,
    // leaves the cache filled before the test goes on. An empty vector gives an empty data array,
    // so the cache holds no rows.
    void openFollowCache(const std::vector<std::string>& followed)
    {
        Json data = Json::array();
        for (const auto& p : followed) {
            data.push_back(Json{{"pomar", p}, {"hxKey", TvTools::GetHxKey(p)}});
        }
        replyJson("attention/list", Json{{"success", 1}, {"data", data}}.dump());
        TvTools::getAllFollowingPeopleFromServer();
        waitUntil([&] { return !requestsTo("attention/list").empty(); });
        waitForTransfers();
        waitForRefills();
    }

    // Derives hxKey from pomar the same way openFollowCache does, so a member put in the cache is
    // recognised when this record is blocked.
    FriendData memberRecord(const std::string& pomar)
    {
        FriendData record;
        record.pomar = pomar;
        record.hxKey = TvTools::GetHxKey(pomar);
        return record;
    }

    // Holds both kinds of result, so a test can check that only one kind of callback fired and
    // which failure text it carried.
    struct Outcome {
        int successes = 0;
        std::vector<std::string> failures;
    };

    void block(const FriendData& record, Outcome& outcome)
    {
        TvClaimTools::blockSbWithFriendData(
            record, [&](bool done) { outcome.successes += done ? 1 : 0; },
            [&](const TvClaimFailure& f) { outcome.failures.push_back(f.description()); });
        // The sum turns positive on the first callback of either kind; whether a second callback
        // follows is left to the caller to check.
        waitUntil([&] { return outcome.successes + outcome.failures.size() > 0; });
    }
};

TEST_F(TvClaimToolsTest, ReportSheetSendsTheChosenReasonWithWhatIsReported)
{
    replyJson("complaint/complain", R"({"success":1})");
    TvClaimTools::claim(TvClaimTarget::member("2001"));
    // The sheet entry joins the title, the prompt, the four reasons and Cancel with '|'.
    ASSERT_EQ(ui().shown,
              std::vector<std::string>{"sheet:举报|请选择举报原因|色情低俗|政治敏感|广告骚扰|垃圾信息|取消"});
    // Index 2 picks the third reason, "广告骚扰", which is the content expected in the request below.
    ui().sheet(2);
    // Four entries in all: the sheet, the progress hud, the success alert and hideHud.
    waitUntil([&] { return ui().shown.size() == 4; });
    auto reports = requestsTo("complaint/complain");
    ASSERT_EQ(reports.size(), 1u);
    using Field = std::pair<std::string, std::string>;
    // The last two fields, ts and sign, change with each request, so only the first three are
    // compared, in their order.
    const std::vector<Field> fields(reports[0].formParameters.begin(), reports[0].formParameters.end() - 2);
    EXPECT_EQ(fields, (std::vector<Field>{{"content", "广告骚扰"}, {"complainType", "member"}, {"pomar", "2001"}}));
    EXPECT_EQ(reports[0].formParameters.size(), 5u);  // and ts, sign
    EXPECT_EQ(ui().shown[1], "hud:正在举报...");
    EXPECT_EQ(ui().shown[2], "alert:提示|你的举报已提交审核,我们会在24小时之内尽快处理,感谢你的支持|确定");
    EXPECT_EQ(ui().shown[3], "hideHud");

    // Cancelling the sheet sends nothing.
    TvClaimTools::claim(TvClaimTarget::member("2001"));
    // Index -1 dismisses the sheet without a reason, so the report count stays at the one sent
    // above.
    ui().sheet(-1);
    settle();
    EXPECT_EQ(requestsTo("complaint/complain").size(), 1u);
}

TEST_F(TvClaimToolsTest, EachKindOfReportNamesItsItemUnderTheServiceKeys)
{
    using Fields = std::map<std::string, std::string>;
    struct Case {
        TvClaimTarget target;
        Fields fields;
    };
    // Each kind of target has its own complainType and id keys: a topic sends forum with forumId
    // and pomar, while a group sends groupId and no pomar.
    const std::vector<Case> cases = {
        {TvClaimTarget::topic(7, "2001"), {{"complainType", "forum"}, {"forumId", "7"}, {"pomar", "2001"}}},
        {TvClaimTarget::album("2002"), {{"complainType", "album"}, {"pomar", "2002"}}},
        {TvClaimTarget::member("2003"), {{"complainType", "member"}, {"pomar", "2003"}}},
        {TvClaimTarget::group("g-1"), {{"complainType", "group"}, {"groupId", "g-1"}}},
    };
    replyJson("complaint/complain", R"({"success":1})");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target.complainType);
        // Cleared for each case, so each case sees only its own report.
        server().clearRequests();
        bool answered = false;
        TvClaimTools::sendClaim(
            "垃圾信息", c.target, [&](const Json&) { answered = true; }, [&](const platform::HttpError&) {});
        waitUntil([&] { return answered; });
        auto reports = requestsTo("complaint/complain");
        ASSERT_EQ(reports.size(), 1u);
        Fields sent;
        // ts and sign are left out because they change per request; a map ignores order, so the
        // first field is checked separately below.
        for (const auto& [key, value] : reports[0].formParameters) {
            if (key != "ts" && key != "sign") {
                sent[key] = value;
            }
        }
        Fields expected = c.fields;
        expected["content"] = "垃圾信息";
        EXPECT_EQ(sent, expected);
        EXPECT_EQ(reports[0].formParameters.front().first, "content") << "the reason stays first";
    }
}

TEST_F(TvClaimToolsTest, RefusedOrFailedReportOnlyHints)
{
    // A refusal shows the service's message as a hint between the hud and hideHud.
    replyJson("complaint/complain", R"({"success":0,"message":"举报太频繁"})");
    TvClaimTools::startClaimsWithContent("垃圾信息", TvClaimTarget::member("2001"));
    waitUntil([&] { return ui().shown.size() == 3; });
    EXPECT_EQ(ui().shown, (std::vector<std::string>{"hud:正在举报...", "hint:举报太频繁", "hideHud"}));

    ui().shown.clear();
    // With an HTTP failure the hud is hidden before the hint, the reverse of the refusal case.
    // Only the "hint:" prefix is checked, because the error text is not fixed.
    server().reply("POST", "/a2a/complaint/complain", CannedReply::failure(500));
    TvClaimTools::startClaimsWithContent("垃圾信息", TvClaimTarget::member("2001"));
    waitUntil([&] { return ui().shown.size() == 3; });
    EXPECT_EQ(ui().shown[1], "hideHud");
    EXPECT_EQ(ui().shown[2].rfind("hint:", 0), 0u);
}

TEST_F(TvClaimToolsTest, BlockingAMemberNotFollowedNeedsNoRequest)
{
    // With an empty cache the block goes to the IM client alone and no attention/del request is
    // sent.
    openFollowCache({});
    Outcome outcome;
    block(memberRecord("2001"), outcome);
    EXPECT_EQ(outcome.successes, 1);
    EXPECT_EQ(im().calls, std::vector<std::string>{"block:" + TvTools::GetHxKey("2001")});
    EXPECT_TRUE(requestsTo("attention/del").empty());
    EXPECT_EQ(ui().shown, (std::vector<std::string>{"hud:请稍候", "hideHud"}));
}

TEST_F(TvClaimToolsTest, BlockingAFollowedMemberUnfollowsAfterTheBlacklist)
{
    // Member 2001 is cached, so the block also unfollows: one attention/del request for 2001, the
    // stored attentionCount going from "3" to "2", and one reloadFollowingUser notification.
    openFollowCache({"2001"});
    replyJson("attention/del", R"({"success":1})");
    int reloads = 0;
    auto observer = platform::NotificationCenter::defaultCenter().observe(
        this, "reloadFollowingUser", [&](const platform::Notification&) { ++reloads; });
    Outcome outcome;
    block(memberRecord("2001"), outcome);
    EXPECT_EQ(outcome.successes, 1);
    EXPECT_TRUE(outcome.failures.empty());
    auto unfollow = requestsTo("attention/del");
    ASSERT_EQ(unfollow.size(), 1u);
    EXPECT_EQ(unfollow[0].parameter("friend"), "2001");
    EXPECT_EQ(TvuserInfoTool::GetUserInfo()["attentionCount"], "2");
    EXPECT_EQ(reloads, 1);
    EXPECT_FALSE(TvTools::isMemberOfFollowingPeopleWithHxKey(TvTools::GetHxKey("2001")));
}

TEST_F(TvClaimToolsTest, BlockFailuresReachTheFailureCallbackOnce)
{
    openFollowCache({"2001"});
    // The service refuses the unfollow: the member stays blocked and followed.
    replyJson("attention/del", R"({"success":0,"message":"操作失败"})");
    Outcome refused;
    block(memberRecord("2001"), refused);
    EXPECT_EQ(refused.successes, 0);
    EXPECT_EQ(refused.failures, std::vector<std::string>{"操作失败"});
    EXPECT_EQ(ui().shown.back(), "hint:操作失败");
    EXPECT_TRUE(TvTools::isMemberOfFollowingPeopleWithHxKey(TvTools::GetHxKey("2001")));

    // The IM client refuses: its description, and no request.
    im().blockError = platform::ImError::make(platform::ImErrorNotConnected, "not connected");
    Outcome imRefused;
    block(memberRecord("2002"), imRefused);
    EXPECT_EQ(imRefused.failures, std::vector<std::string>{"not connected"});
    // Still only the one request from the first block, because the IM refusal ends the block
    // before any unfollow.
    EXPECT_EQ(requestsTo("attention/del").size(), 1u);

    Outcome unblock;
    TvClaimTools::unBlockSbWithhxKey(
        "x", [&](bool) { ++unblock.successes; },
        [&](const TvClaimFailure& f) { unblock.failures.push_back(f.description()); });
    waitUntil([&] { return !unblock.failures.empty(); });
    // Settling after the first failure gives a second callback the chance to arrive before the
    // count is checked.
    settle();
    EXPECT_EQ(unblock.successes, 0);
    EXPECT_EQ(unblock.failures.size(), 1u);
    EXPECT_EQ(ui().shown.back(), "hint:not connected");
}

TEST_F(TvClaimToolsTest, UnblockSucceedsThroughTheImClient)
{
    // With no error set, the recording client accepts the unblock and logs it as "unblock:x".
    int successes = 0;
    TvClaimTools::unBlockSbWithhxKey("x", [&](bool done) { successes += done; }, nullptr);
    waitUntil([&] { return successes == 1; });
    EXPECT_EQ(im().calls, std::vector<std::string>{"unblock:x"});
    EXPECT_EQ(ui().shown, (std::vector<std::string>{"hud:请稍候", "hideHud"}));
}

}  // namespace
