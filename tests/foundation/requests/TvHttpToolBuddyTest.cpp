/*
 * Tests the buddy helpers of the HTTP tool against a fixture that fakes the messaging state, the
 * UI and the server's canned replies. A user is stored before each test so requests carry an
 * account. The buddyProfiles helper calls GetBuddyInfoByHxKeyArr, waits for either callback and
 * then for cache refills. It also opens the local buddy cache, which direct edits need first.
 * Tests cover buddy membership, asking once and then caching, refusals and network failures,
 * single-profile lookups and direct cache edits.
 */
#include <gtest/gtest.h>

#include "foundation/stores/JsonTableStore.h"
#include "foundation/requests/TvHttpTool.h"
#include "foundation/account/TvTools.h"
#include "platform/core/Json.h"
#include "tests/foundation/FoundationTest.h"

namespace {

using foundation_testing::FoundationTest;
using platform::Json;
using testing_support::CannedReply;

class TvHttpToolBuddyTest : public FoundationTest {
protected:
    void SetUp() override
    {
        FoundationTest::SetUp();
        storeUser("1001", "tok");
    }

    // Builds a success reply with one record per name, whose userName is name- plus the name, so
    // tests can tell rows apart.
    std::string usersInfoReply(const std::vector<std::string>& names)
    {
        Json data = Json::array();
        for (const auto& n : names) {
            data.push_back(Json{{"hxKey", n}, {"userName", "name-" + n}});
        }
        return Json{{"success", 1}, {"data", data}}.dump();
    }

    // Opens the buddy cache through the buddies' profiles; answers what success got.
    std::vector<FriendDataPtr> buddyProfiles(const std::vector<std::string>& names)
    {
        std::vector<FriendDataPtr> got;
        bool called = false;
        TvHttpTool::GetBuddyInfoByHxKeyArr(
            names,
            [&](const std::vector<FriendDataPtr>& records) {
                got = records;
                called = true;
            },
            [&](const platform::HttpError&, const std::vector<FriendDataPtr>& cached) {
                got = cached;
                called = true;
            });
        waitUntil([&] { return called; });
        // Waits for background cache writes so that the next call sees them.
        waitForRefills();
        return got;
    }
};

TEST_F(TvHttpToolBuddyTest, BuddyTestCountsOwnAccountAndDropsBlockedNames)
{
    im().buddies = {platform::ImBuddy("alice", platform::ImFollowStateFollowedBoth),
                    platform::ImBuddy("bob", platform::ImFollowStateFollowedBoth)};
    im().blocked = {"bob"};
    im().accountName = "me";
    struct Case {
        const char* name;
        bool buddy;
    };
    // Matching is exact and case-sensitive, so ALICE fails; bob is a buddy but blocked; the own
    // account name counts without being a buddy.
    const Case cases[] = {{"alice", true}, {"bob", false}, {"me", true}, {"ALICE", false}, {"carol", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(TvHttpTool::isMemberOfBuddiesWithhxKey(c.name), c.buddy) << c.name;
    }
    im().buddies.clear();
    // The own account counts even with an empty buddy list, but an empty name no longer matches
    // once the account name is empty too.
    EXPECT_TRUE(TvHttpTool::isMemberOfBuddiesWithhxKey("me"));
    im().accountName.clear();
    EXPECT_FALSE(TvHttpTool::isMemberOfBuddiesWithhxKey(""));
}

TEST_F(TvHttpToolBuddyTest, BuddyProfilesAskOnceThenComeFromTheCache)
{
    replyJson("friend/usersInfo", usersInfoReply({"a", "b", "c"}));
    auto first = buddyProfiles({"a", "b", "c"});
    ASSERT_EQ(first.size(), 3u);
    auto asked = requestsTo("friend/usersInfo");
    ASSERT_EQ(asked.size(), 1u);
    // The names go as one comma-joined parameter in the order given.
    EXPECT_EQ(asked[0].parameter("hxkeys"), "a,b,c");

    // As many rows as buddies: no request; the profiles in buddy order.
    auto cached = buddyProfiles({"c", "a", "b"});
    ASSERT_EQ(cached.size(), 3u);
    EXPECT_EQ(cached[0]->userName, "name-c");
    EXPECT_EQ(requestsTo("friend/usersInfo").size(), 1u);

    // One buddy more than rows: one request with every name; a single name has no comma.
    replyJson("friend/usersInfo", usersInfoReply({"a", "b", "c", "d"}));
    buddyProfiles({"a", "b", "c", "d"});
    buddyProfiles({"e"});
    asked = requestsTo("friend/usersInfo");
    // Three requests in all: the first, the four-name ask, and the single name, which asks because
    // one name does not match four cached rows.
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[1].parameter("hxkeys"), "a,b,c,d");
    EXPECT_EQ(asked[2].parameter("hxkeys"), "e");
}

TEST_F(TvHttpToolBuddyTest, RefusedBuddyProfilesShowTheMessageAndCallNothing)
{
    // A reply with success 0 shows the server's message as a hint and calls neither callback.
    replyJson("friend/usersInfo", R"({"success":0,"message":"稍后再试"})");
    bool called = false;
    TvHttpTool::GetBuddyInfoByHxKeyArr({"a"}, [&](const std::vector<FriendDataPtr>&) { called = true; },
                                       [&](const platform::HttpError&, const std::vector<FriendDataPtr>&) {
                                           called = true;
                                       });
    // Waits on the shown hint, since no callback will fire.
    waitUntil([&] { return !ui().shown.empty(); });
    EXPECT_EQ(ui().shown, std::vector<std::string>{"hint:稍后再试"});
    EXPECT_FALSE(called);

    // A network failure hands over the cached rows.
    replyJson("friend/usersInfo", usersInfoReply({"a", "b"}));
    buddyProfiles({"a", "b"});
    // A 500 reply makes the three-name ask fail, and the two cached rows come back through the
    // failure path.
    server().reply("POST", "/a2a/friend/usersInfo", CannedReply::failure(500));
    EXPECT_EQ(buddyProfiles({"a", "b", "c"}).size(), 2u);
}

TEST_F(TvHttpToolBuddyTest, ProfileByNameUsesTheCacheUnlessAnUpdateIsAsked)
{
    im().buddies = {platform::ImBuddy("ab", platform::ImFollowStateFollowedBoth)};
    replyJson("friend/usersInfo", usersInfoReply({"ab"}));
    buddyProfiles({"ab"});
    // The query reply names the record in upper case, yet the cache row is written under the
    // lower-case name.
    replyJson("pomar/user/query", R"({"success":1,"data":{"hxKey":"AB","userName":"新名字"}})");

    auto lookUp = [&](const std::string& name, bool update) {
        FriendDataPtr got;
        bool called = false;
        TvHttpTool::GetUserDetailInfo(
            name, update,
            [&](const FriendDataPtr& record) {
                got = record;
                called = true;
            },
            nullptr);
        waitUntil([&] { return called; });
        return got;
    };
    EXPECT_EQ(lookUp("ab", false)->userName, "name-ab");  // cached, synchronously
    EXPECT_TRUE(requestsTo("pomar/user/query").empty());

    // An update asks the service and refreshes the row under the record's name in lower case.
    EXPECT_EQ(lookUp("ab", true)->userName, "新名字");
    // The query sends id as its first form parameter, with the name as hxKey.
    auto query = requestsTo("pomar/user/query").at(0);
    EXPECT_EQ(query.formParameters.at(0).first, "id");
    EXPECT_EQ(query.parameter("hxKey"), "ab");
    EXPECT_EQ(TvHttpTool::buddyStore()->getObjectById("ab", "buddyTable")->value("userName", ""), "新名字");

    // A refusal gives nothing; a stranger's profile is not cached.
    replyJson("pomar/user/query", R"({"success":0,"message":"无此用户"})");
    // A refused lookup still calls the success callback, with an empty record, which is why the
    // wait returns.
    EXPECT_FALSE(lookUp("zz", false));
    replyJson("pomar/user/query", R"({"success":1,"data":{"hxKey":"zz","userName":"路人"}})");
    EXPECT_EQ(lookUp("zz", false)->userName, "路人");
    // zz is not a buddy, so its profile is not stored.
    EXPECT_FALSE(TvHttpTool::buddyStore()->getObjectById("zz", "buddyTable"));

    // By number and name: both are sent, nothing cached.
    FriendDataPtr found;
    // The number and the name are sent as pomar and hxKey.
    TvHttpTool::getSearchUserDetailInfoWithPomarStr("3003", "zz", [&](const FriendDataPtr& r) { found = r; },
                                                    nullptr);
    waitUntil([&] { return found != nullptr; });
    auto search = requestsTo("pomar/user/query").back();
    EXPECT_EQ(search.parameter("pomar"), "3003");
    EXPECT_EQ(search.parameter("hxKey"), "zz");
}

TEST_F(TvHttpToolBuddyTest, DirectEditsNeedAnOpenCache)
{
    // Before the cache is opened, edits are dropped.
    TvHttpTool::UpdateLocalBuddyTabelByhxKey("x", Json{{"userName", "甲"}}, 0);
    replyJson("friend/usersInfo", usersInfoReply({}));
    // Asking for profiles opens the cache; the empty reply stores nothing, so the edit made before
    // opening is still absent.
    buddyProfiles({"nobody"});
    EXPECT_FALSE(TvHttpTool::buddyStore()->getObjectById("x", "buddyTable"));

    TvHttpTool::UpdateLocalBuddyTabelByhxKey("x", Json{{"userName", "甲"}}, 0);
    EXPECT_EQ(*TvHttpTool::buddyStore()->getObjectById("x", "buddyTable"), Json({{"userName", "甲"}}));
    // Mode 1 with an empty value deletes the row, while mode 0 writes the value given.
    TvHttpTool::UpdateLocalBuddyTabelByhxKey("x", Json(), 1);
    EXPECT_FALSE(TvHttpTool::buddyStore()->getObjectById("x", "buddyTable"));
}

}  // namespace
