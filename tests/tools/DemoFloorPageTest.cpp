#include <gtest/gtest.h>

#include <httplib.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include "platform/core/Json.h"
#include "tests/support/LoopTest.h"
#include "tests/tools/DemoServiceFixture.h"
#include "tools/standin/DemoHandlers.h"
#include "tools/standin/StandinService.h"

using platform::Json;
using standin::StandinService;

namespace {

// The floor page's and the notices' requests against the demo forum, as the demo account (10086) and 100002.
class DemoFloorPageTest : public DemoStateFixture {
protected:

    // As the member, logged in; "" for a request without a token.
    Json post(const std::string& path, Fields params, const std::string& member = "10086")
    {
        // The token is fetched only on a member's first post and reused after that; an empty
        // member skips both the lookup and the cache, so the request goes out without a token.
        if (!member.empty() && !tokens_.count(member)) {
            tokens_[member] = tokenOf(member);
        }
        return DemoServiceFixture::post(path, std::move(params), member.empty() ? "" : tokens_[member]);
    }
    static std::string floorOf(const Json& notice)
    {
        // A type 1 notice names its floor in childId and any other type names it in parentId; the
        // id comes back as a decimal string, ready to be a request field.
        return std::to_string(notice["msgType"] == 1 ? notice["childId"].get<int64_t>() : notice["parentId"].get<int64_t>());
    }

    // Cached tokens keyed by member id; post fills this lazily and it lasts for the fixture's
    // life.
    std::map<std::string, std::string> tokens_;  // by member
};

TEST_F(DemoFloorPageTest, NoticesOfBothKindsCountUnreadAndResolveToTheirFloor)
{
    const Json list = post("forumMsgPush/pushOut", {});
    ASSERT_EQ(list["success"], 1);
    const Json& notices = list["data"];
    ASSERT_TRUE(notices.is_array());
    ASSERT_GE(notices.size(), 4u);
    ASSERT_LE(notices.size(), 16u);
    std::set<int64_t> kinds, sections, ids;
    for (const auto& n : notices) {
        kinds.insert(n["msgType"].get<int64_t>());
        sections.insert(n["forumType"].get<int64_t>());
        ids.insert(n["fmpId"].get<int64_t>());
        EXPECT_EQ(n["toPomar"], "10086");
        EXPECT_NE(n["fromPomar"], "10086");
        EXPECT_FALSE(n["fromUserName"].get<std::string>().empty());
    }
    EXPECT_EQ(kinds, (std::set<int64_t>{1, 2}));
    EXPECT_GE(sections.size(), 2u);
    // The set holds as many fmpIds as there are notices only if no id repeats.
    EXPECT_EQ(ids.size(), notices.size());

    // Before anything is marked, every notice counts as unread.
    EXPECT_EQ(post("forumMsgPush/count", {})["data"], notices.size());
    const std::string first = std::to_string(notices[0]["fmpId"].get<int64_t>());
    EXPECT_EQ(post("forumMsgPush/changeStatus", {{"fmpId", first}})["success"], 1);
    // Marking the same notice a second time still succeeds, yet the count below drops by one only.
    EXPECT_EQ(post("forumMsgPush/changeStatus", {{"fmpId", first}})["success"], 1);
    EXPECT_EQ(post("forumMsgPush/count", {})["data"], notices.size() - 1);
    // The list still begins with the notice just marked, and it now carries readed 1.
    EXPECT_EQ(post("forumMsgPush/pushOut", {})["data"][0]["readed"], 1);
    // The service answers success 0 for an fmpId it does not accept as one of this account's
    // notices.
    EXPECT_EQ(post("forumMsgPush/changeStatus", {{"fmpId", "1"}})["success"], 0);

    for (const auto& n : notices) {
        // The floor resolves to its topic, with exactly that one floor in frList.
        const Json resolved = post("forum/forumAndFloor", {{"forumReplyId", floorOf(n)}});
        ASSERT_EQ(resolved["success"], 1);
        ASSERT_EQ(resolved["data"]["frList"].size(), 1u);
        EXPECT_EQ(std::to_string(resolved["data"]["frList"][0]["id"].get<int64_t>()), floorOf(n));
        EXPECT_EQ(resolved["data"]["forumType"], n["forumType"]);
        // A type 1 notice resolves to a topic owned by the demo account; the other kind resolves
        // to a floor the demo account wrote.
        if (n["msgType"] == 1) {
            EXPECT_EQ(resolved["data"]["pomar"], "10086");
        } else {
            EXPECT_EQ(resolved["data"]["frList"][0]["pomar"], "10086");
        }
    }
    EXPECT_EQ(post("forum/forumAndFloor", {{"forumReplyId", "1"}})["success"], 0);
}

TEST_F(DemoFloorPageTest, SubRepliesArePublishedAndDeletedByTheirAuthorOnly)
{
    const Json notices = post("forumMsgPush/pushOut", {})["data"];
    ASSERT_FALSE(notices.empty());
    const std::string floor = floorOf(notices[0]);
    // The count is taken first so the checks below compare against it and not against the seeded
    // total.
    const size_t before = post("forumReply/floorShow", {{"forumReplyId", floor}})["data"].size();

    // Empty content is refused with success 0 and adds no sub-reply.
    EXPECT_EQ(post("forumReplyMutual/publish", {{"content", ""}, {"forumReplyId", floor}, {"forumType", "12"},
                                                {"toPomar", "100003"}, {"toUserName", "x"}})["success"],
              0);
    const Json published = post("forumReplyMutual/publish", {{"content", "谢谢[:D]"}, {"forumReplyId", floor},
                                                            {"forumType", "12"}, {"toPomar", "100003"},
                                                            {"toUserName", "x"}});
    ASSERT_EQ(published["success"], 1);
    EXPECT_EQ(published["data"]["fromPomar"], "10086");
    EXPECT_EQ(published["data"]["toPomar"], "100003");
    const Json shown = post("forumReply/floorShow", {{"forumReplyId", floor}})["data"];
    // A published sub-reply is appended last on its floor.
    ASSERT_EQ(shown.size(), before + 1);
    EXPECT_EQ(shown.back()["content"], "谢谢[:D]");
    EXPECT_EQ(shown.back()["id"], published["data"]["id"]);

    const std::string id = std::to_string(published["data"]["id"].get<int64_t>());
    // Member 100002 is not the author, so this delete is refused and the author's own delete can
    // then succeed.
    EXPECT_EQ(post("forumReplyMutual/delMutual", {{"forumReplyMutualId", id}}, "100002")["success"], 0);
    EXPECT_EQ(post("forumReplyMutual/delMutual", {{"forumReplyMutualId", id}})["success"], 1);
    EXPECT_EQ(post("forumReply/floorShow", {{"forumReplyId", floor}})["data"].size(), before);
}

TEST_F(DemoFloorPageTest, AFloorIsDeletedByItsAuthorOnly)
{
    const Json notices = post("forumMsgPush/pushOut", {})["data"];
    std::string own, others;
    // Type 1 notices point at other members' floors and the other kind at the account's own
    // floors; the last floor of each kind wins.
    for (const auto& n : notices) {
        (n["msgType"] == 1 ? others : own) = floorOf(n);
    }
    ASSERT_FALSE(own.empty());
    ASSERT_FALSE(others.empty());
    EXPECT_EQ(post("forumReply/delReply", {{"forumReplyId", others}})["success"], 0);
    EXPECT_EQ(post("forumReply/delReply", {{"forumReplyId", own}}, "100002")["success"], 0);
    EXPECT_EQ(post("forumReply/delReply", {{"forumReplyId", own}})["success"], 1);
    // Once deleted, the floor can be neither shown nor resolved to its topic.
    EXPECT_EQ(post("forumReply/floorShow", {{"forumReplyId", own}})["success"], 0);
    EXPECT_EQ(post("forum/forumAndFloor", {{"forumReplyId", own}})["success"], 0);
}

}  // namespace
