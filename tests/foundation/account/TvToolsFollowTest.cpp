/*
 * Tests the per-member followed cache in TvTools: a table filled from the attention/list reply and
 * kept in a database file named after the stored member number. Follow and unfollow calls update
 * that table together with the stored attentionCount and a reloadFollowingUser notification.
 * member and followedListReply build records and replies whose hxKey comes from the member number.
 * openStore and follow wrap the asynchronous calls so each test reads settled state, while the
 * fixture counts notifications. The tests cover malformed replies, service failures, switching
 * between members, and a member number with parent-directory parts.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "foundation/account/TvTools.h"
#include "foundation/account/TvuserInfoTool.h"
#include "platform/core/Json.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Sandbox.h"
#include "tests/foundation/FoundationTest.h"

namespace {

using foundation_testing::FoundationTest;
using platform::Json;
using testing_support::CannedReply;

// The record passed when following; userName is set so it can be read back from the table
// afterwards.
FriendDataPtr member(const std::string& pomar, const std::string& name)
{
    auto record = std::make_shared<FriendData>();
    record->pomar = pomar;
    record->userName = name;
    record->hxKey = TvTools::GetHxKey(pomar);
    return record;
}

// Gives each member the name "u" plus its number, so a lookup can be checked against a known name.
std::string followedListReply(const std::vector<std::string>& pomars)
{
    Json data = Json::array();
    for (const auto& p : pomars) {
        data.push_back(Json{{"pomar", p}, {"hxKey", TvTools::GetHxKey(p)}, {"userName", "u" + p}});
    }
    return Json{{"success", 1}, {"data", data}}.dump();
}

class TvToolsFollowTest : public FoundationTest {
protected:
    void SetUp() override
    {
        FoundationTest::SetUp();
        // The "3" stored here is the attentionCount that follows move to "4" and back, and that
        // refused calls must leave as it is.
        storeUser("1001", "tok", "3");
        reloads = 0;
        // Counts reloadFollowingUser notifications; each one must carry an object that reads as
        // true.
        observer = platform::NotificationCenter::defaultCenter().observe(
            this, "reloadFollowingUser", [this](const platform::Notification& n) {
                EXPECT_TRUE(n.objectAs<bool>(false));
                ++reloads;
            });
    }

    // Opens the store of the stored member, filled by the service's followed list.
    void openStore(const std::vector<std::string>& followed)
    {
        replyJson("attention/list", followedListReply(followed));
        // Recording the count first lets a second openStore in the same test wait for its own
        // request instead of an earlier one.
        size_t before = requestsTo("attention/list").size();
        TvTools::getAllFollowingPeopleFromServer();
        waitUntil([&] { return requestsTo("attention/list").size() > before; });
        // Transfers and then refills are awaited, so the table has been written before any check
        // runs.
        waitForTransfers();
        waitForRefills();
    }

    struct FollowOutcome {
        bool called = false;
        bool done = false;
        std::optional<std::string> message;
        bool failed = false;
    };

    // Type 0 follows and passes a record named "u" plus the number; type 1 unfollows with no
    // record. Both callbacks set `called`, so the wait ends on success, refusal or HTTP failure.
    // The lambdas capture `outcome` by reference, which is why the wait has to finish before
    // `outcome` is returned.
    FollowOutcome follow(const std::string& pomar, int type)
    {
        FollowOutcome outcome;
        TvTools::addOrDeleteLocalFollowingPeopleByPomarStr(
            pomar, type, type == 0 ? member(pomar, "u" + pomar) : nullptr,
            [&](bool done, const std::optional<std::string>& message) {
                outcome.called = true;
                outcome.done = done;
                outcome.message = message;
            },
            [&](const platform::HttpError&) {
                outcome.called = true;
                outcome.failed = true;
            });
        waitUntil([&] { return outcome.called; });
        return outcome;
    }

    // Gives an empty string when the stored user info has no attentionCount.
    std::string storedCount() { return TvuserInfoTool::GetUserInfo().value("attentionCount", ""); }

    int reloads = 0;
    platform::ObserverToken observer;
};

TEST_F(TvToolsFollowTest, OpeningFillsTheFollowedTableOfTheStoredMember)
{
    openStore({"2001", "2002"});
    auto list = requestsTo("attention/list");
    ASSERT_EQ(list.size(), 1u);
    // The list is asked for the stored member, and the table's file in documents is named after
    // that member number.
    EXPECT_EQ(list[0].parameter("pomar"), "1001");
    EXPECT_TRUE(std::filesystem::exists(platform::Sandbox::documents() + "/1001.db"));
    EXPECT_TRUE(TvTools::isMemberOfFollowingPeopleWithHxKey(TvTools::GetHxKey("2001")));
    EXPECT_TRUE(TvTools::isMemberOfFollowingPeopleWithHxKey(TvTools::GetHxKey("2002")));
    EXPECT_FALSE(TvTools::isMemberOfFollowingPeopleWithHxKey(TvTools::GetHxKey("2003")));
    // Exact comparison of the name.
    std::string upper = TvTools::GetHxKey("2001");
    // The upper-cased name must not match, which shows that names are compared exactly.
    for (char& c : upper) {
        c = static_cast<char>(toupper(c));
    }
    EXPECT_FALSE(TvTools::isMemberOfFollowingPeopleWithHxKey(upper));
}

TEST_F(TvToolsFollowTest, FollowAndUnfollowKeepCacheCounterAndNotificationInStep)
{
    openStore({});
    replyJson("attention/add", R"({"success":1})");
    replyJson("attention/del", R"({"success":1})");

    // A follow turns the count "3" into "4", keeps the record's name in its row and posts one
    // notification.
    FollowOutcome followed = follow("2005", 0);
    EXPECT_TRUE(followed.done);
    EXPECT_FALSE(followed.message);
    EXPECT_EQ(requestsTo("attention/add").at(0).parameter("friend"), "2005");
    EXPECT_TRUE(TvTools::isMemberOfFollowingPeopleWithHxKey(TvTools::GetHxKey("2005")));
    EXPECT_EQ(TvTools::getOneFollowingPeopleByHxKey(TvTools::GetHxKey("2005"))->userName, "u2005");
    EXPECT_EQ(storedCount(), "4");
    EXPECT_EQ(reloads, 1);

    FollowOutcome unfollowed = follow("2005", 1);
    EXPECT_TRUE(unfollowed.done);
    EXPECT_EQ(requestsTo("attention/del").at(0).parameter("friend"), "2005");
    EXPECT_FALSE(TvTools::isMemberOfFollowingPeopleWithHxKey(TvTools::GetHxKey("2005")));
    EXPECT_EQ(storedCount(), "3");

    // An accepted unfollow of a member without a row still moves the counter.
    EXPECT_TRUE(follow("2999", 1).done);
    // The unfollow of 2999, which has no row, is accepted by the service and still lowers the
    // count to "2". Three accepted calls give three notifications.
    EXPECT_EQ(storedCount(), "2");
    EXPECT_EQ(reloads, 3);
}

TEST_F(TvToolsFollowTest, FollowCountIsWrittenAloneEveryOtherStoredKeyKept)
{
    // The editors store keys the user record lacks; a follow must not lose them.
    Json stored = TvuserInfoTool::GetUserInfo();
    // These keys are missing from the user record itself. Only attentionCount may change, so
    // restoring that one key must give back the stored object. After the unfollow the whole object
    // matches again.
    stored["occId"] = "7";
    stored["is"] = "慢慢来";
    stored["labelsList"] = Json::array({Json{{"labelId", "3"}, {"labelName", "旅行"}}});
    stored["workDescript"] = "做面包的";
    TvuserInfoTool::SaveUserInfo(stored);
    openStore({});
    replyJson("attention/add", R"({"success":1})");
    replyJson("attention/del", R"({"success":1})");

    ASSERT_TRUE(follow("2005", 0).done);
    Json after = TvuserInfoTool::GetUserInfo();
    EXPECT_EQ(after["attentionCount"], "4");
    after["attentionCount"] = stored["attentionCount"];
    EXPECT_EQ(after, stored);

    ASSERT_TRUE(follow("2005", 1).done);
    EXPECT_EQ(TvuserInfoTool::GetUserInfo(), stored);
}

TEST_F(TvToolsFollowTest, RefusedOrFailedFollowChangesNothing)
{
    openStore({"2001"});
    replyJson("attention/add", R"({"success":0,"message":"关注失败"})");
    // attention/add is refused with a message, while attention/del fails at the HTTP level and so
    // reaches the failure callback.
    server().reply("POST", "/a2a/attention/del", CannedReply::failure(500));

    FollowOutcome refused = follow("2005", 0);
    EXPECT_FALSE(refused.done);
    EXPECT_EQ(refused.message, "关注失败");
    EXPECT_FALSE(TvTools::isMemberOfFollowingPeopleWithHxKey(TvTools::GetHxKey("2005")));

    FollowOutcome failed = follow("2001", 1);
    EXPECT_TRUE(failed.failed);
    EXPECT_TRUE(TvTools::isMemberOfFollowingPeopleWithHxKey(TvTools::GetHxKey("2001")));

    // A reply that is not a dictionary is a refusal without message.
    server().reply("POST", "/a2a/attention/add", CannedReply::json("[]"));
    // A top-level array counts as a refusal: done is false and no message is given.
    FollowOutcome odd = follow("2005", 0);
    EXPECT_FALSE(odd.done);
    EXPECT_FALSE(odd.message);

    // None of the three calls moved the counter or posted a notification.
    EXPECT_EQ(storedCount(), "3");
    EXPECT_EQ(reloads, 0);
}

TEST_F(TvToolsFollowTest, FollowedListComesFromTheTableWhileItHasRows)
{
    openStore({"2001"});
    std::vector<FriendDataPtr> got;
    bool called = false;
    // While the table has rows, the callback runs before the call returns, with the table's single
    // row, and no new list request is sent.
    TvTools::getAllFollowingPeopleSucceedBlock(
        [&](const std::vector<FriendDataPtr>& records) {
            got = records;
            called = true;
        },
        nullptr);
    // Synchronously, from the table, even though the service now lists more.
    EXPECT_TRUE(called);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]->pomar, "2001");
    EXPECT_EQ(requestsTo("attention/list").size(), 1u);

    // An empty refill empties the table: the next call asks the service again.
    TvTools::insertJsonIntoFollowingTabelWithDataSource({});
    replyJson("attention/list", followedListReply({"2001", "2002"}));
    // Once the table is empty the call must ask the service, so the callback is awaited. Waiting
    // for refills then shows that the reply was written back into the table.
    called = false;
    TvTools::getAllFollowingPeopleSucceedBlock(
        [&](const std::vector<FriendDataPtr>& records) {
            got = records;
            called = true;
        },
        nullptr);
    waitUntil([&] { return called; });
    EXPECT_EQ(got.size(), 2u);
    waitForRefills();
    EXPECT_TRUE(TvTools::isMemberOfFollowingPeopleWithHxKey(TvTools::GetHxKey("2002")));
}

TEST_F(TvToolsFollowTest, MalformedFollowedListNeverEmptiesTheCache)
{
    openStore({"2001"});
    // Each reply is malformed in its own way: data missing or null, a top-level array, a string,
    // numbers, a null entry, or a record mixed with a string. After every one of them, 2001 must
    // still be cached.
    for (const char* reply : {R"({"success":1,"data":null})", R"({"success":1})", R"([{"success":1}])",
                              R"({"success":1,"data":"x"})", R"({"success":1,"data":[1,2,3]})",
                              R"({"success":1,"data":[null]})", R"({"success":1,"data":[{"hxKey":"k"},"y"]})"}) {
        SCOPED_TRACE(reply);
        replyJson("attention/list", reply);
        size_t before = requestsTo("attention/list").size();
        TvTools::getAllFollowingPeopleFromServer();
        waitUntil([&] { return requestsTo("attention/list").size() > before; });
        waitForTransfers();
        waitForRefills();
        EXPECT_TRUE(TvTools::isMemberOfFollowingPeopleWithHxKey(TvTools::GetHxKey("2001")));
    }
}

TEST_F(TvToolsFollowTest, RecordsWithoutAnAccountNameAreSkipped)
{
    const std::string valid = TvTools::GetHxKey("2001");
    // Of the four records only the first has a usable hxKey; the absent, empty and null names are
    // all skipped.
    replyJson("attention/list", Json{{"success", 1},
                                     {"data", Json::array({Json{{"pomar", "2001"}, {"hxKey", valid}},
                                                           Json{{"pomar", "2002"}},
                                                           Json{{"pomar", "2003"}, {"hxKey", ""}},
                                                           Json{{"pomar", "2004"}, {"hxKey", nullptr}}})}}
                                        .dump());
    size_t before = requestsTo("attention/list").size();
    TvTools::getAllFollowingPeopleFromServer();
    waitUntil([&] { return requestsTo("attention/list").size() > before; });
    waitForTransfers();
    waitForRefills();
    ASSERT_TRUE(TvTools::followStore());
    auto rows = TvTools::followStore()->getAllItemsFromTable("followingTable");
    ASSERT_EQ(rows.size(), 1u);
    // Rows are keyed by hxKey.
    EXPECT_EQ(rows[0].id, valid);
    EXPECT_FALSE(TvTools::isMemberOfFollowingPeopleWithHxKey(""));
}

TEST_F(TvToolsFollowTest, FollowedListFailureReportsTheCachedRows)
{
    openStore({});
    server().reply("POST", "/a2a/attention/list", CannedReply::failure(503));
    bool failed = false;
    // Starting at 99 shows whether the callback passed any row count; the store was opened empty,
    // so 0 is expected.
    size_t cached = 99;
    TvTools::getAllFollowingPeopleSucceedBlock(nullptr,
                                              [&](const platform::HttpError&, const std::vector<FriendDataPtr>& rows) {
                                                  failed = true;
                                                  cached = rows.size();
                                              });
    waitUntil([&] { return failed; });
    EXPECT_EQ(cached, 0u);
}

TEST_F(TvToolsFollowTest, LookUpOfAnUnfollowedUserIsCachedAndNotAskedAgain)
{
    openStore({"2001"});
    replyJson("pomar/user/query", R"({"success":1,"data":{"pomar":"3003","userName":"丙"}})");
    std::string name = TvTools::GetHxKey("3003");
    // Two rounds for the same unfollowed name: the first asks the service and the second must come
    // from the cached record, so one query is sent in all.
    for (int round = 0; round < 2; ++round) {
        FriendDataPtr got;
        bool called = false;
        TvTools::getOneUserInfomationByHxKey(
            name,
            [&](const FriendDataPtr& record, const std::optional<std::string>&) {
                got = record;
                called = true;
            },
            nullptr);
        waitUntil([&] { return called; });
        ASSERT_TRUE(got);
        EXPECT_EQ(got->userName, "丙");
    }
    auto queries = requestsTo("pomar/user/query");
    ASSERT_EQ(queries.size(), 1u);
    // The query sends an empty id as its first field and the name under hxKey.
    EXPECT_EQ(queries[0].formParameters.at(0), (std::pair<std::string, std::string>{"id", ""}));
    EXPECT_EQ(queries[0].parameter("hxKey"), name);

    // A followed user is answered from the followed table.
    bool called = false;
    // There is no wait here, because a followed name is answered synchronously from the table.
    TvTools::getOneUserInfomationByHxKey(
        TvTools::GetHxKey("2001"),
        [&](const FriendDataPtr& record, const std::optional<std::string>&) {
            called = record && record->pomar == "2001";
        },
        nullptr);
    EXPECT_TRUE(called);

    // A refusal gives no record and the service's message; nothing is cached.
    replyJson("pomar/user/query", R"({"success":0,"message":"用户不存在"})");
    std::optional<std::string> message;
    // Starts non-null, so the null record given with the refusal can be seen.
    FriendDataPtr none = std::make_shared<FriendData>();
    TvTools::getOneUserInfomationByHxKey(
        "nobody",
        [&](const FriendDataPtr& record, const std::optional<std::string>& m) {
            none = record;
            message = m;
        },
        nullptr);
    waitUntil([&] { return message.has_value(); });
    EXPECT_FALSE(none);
    EXPECT_EQ(message, "用户不存在");
}

TEST_F(TvToolsFollowTest, TwoMembersKeepTwoFiles)
{
    openStore({"2001"});
    // Switching the stored member opens a second file, so 2001 belongs to the first member only.
    storeUser("1002", "tok2");
    openStore({"2002"});
    EXPECT_FALSE(TvTools::isMemberOfFollowingPeopleWithHxKey(TvTools::GetHxKey("2001")));
    EXPECT_TRUE(TvTools::isMemberOfFollowingPeopleWithHxKey(TvTools::GetHxKey("2002")));

    // Back to the first member (the service now fails): the first file's rows are used again.
    storeUser("1001", "tok");
    // The list request fails, and the check right after the call does not wait, so the first
    // member's file must be reopened and read at once.
    server().reply("POST", "/a2a/attention/list", CannedReply::failure(500));
    TvTools::getAllFollowingPeopleFromServer();
    EXPECT_TRUE(TvTools::isMemberOfFollowingPeopleWithHxKey(TvTools::GetHxKey("2001")));
}

TEST_F(TvToolsFollowTest, UnsafeMemberNumberLeavesTheHandleEmptyACorruptFileIsMovedAside)
{
    std::string corrupt = platform::Sandbox::documents() + "/1001.db";
    // Puts 4096 'x' bytes where the first member's database file would be.
    std::ofstream(corrupt, std::ios::binary) << std::string(4096, 'x');
    // A member number with parent-directory parts gives no store at all, so membership checks
    // answer false.
    storeUser("../../1001", "tok");
    openStore({"2001"});
    EXPECT_FALSE(TvTools::followStore());
    EXPECT_FALSE(TvTools::isMemberOfFollowingPeopleWithHxKey(TvTools::GetHxKey("2001")));
    // The service still answers follows.
    replyJson("attention/add", R"({"success":1})");
    // The follow still reaches the service and succeeds, and no 1001.db appears in the home
    // directory.
    EXPECT_TRUE(follow("2005", 0).done);
    EXPECT_FALSE(std::filesystem::exists(platform::Sandbox::home() + "/1001.db"));

    // The damaged file is kept aside intact; a new store takes its place.
    storeUser("1001", "tok");
    // With a plain member number the damaged file is renamed with the ".corrupt-1" suffix, its
    // size unchanged, and a new store is filled from the list.
    openStore({"2001"});
    EXPECT_TRUE(TvTools::followStore());
    EXPECT_TRUE(TvTools::isMemberOfFollowingPeopleWithHxKey(TvTools::GetHxKey("2001")));
    EXPECT_EQ(std::filesystem::file_size(corrupt + ".corrupt-1"), 4096u);
}

}  // namespace
