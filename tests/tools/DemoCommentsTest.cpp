/*
 * Drives three kinds of demo comments through one table of request paths and field names, acting
 * as the logged-in demo account. For each kind it reads the list and tries to delete another
 * member's comment. It then publishes a reply, finds it at the end of the first comment's replies,
 * and deletes it, first once and then again. Publishing needs to come first, since the reply's id
 * comes only from its answer. Lastly it publishes an own news comment and deletes it.
 */
#include <gtest/gtest.h>

#include <httplib.h>

#include <memory>

#include "platform/core/Json.h"
#include "tests/tools/DemoServiceFixture.h"
#include "tools/standin/DemoHandlers.h"
#include "tools/standin/DemoNews.h"
#include "tools/standin/StandinService.h"

using platform::Json;
using standin::StandinService;

namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// The replies and deletions of the demo comments behind the stand-in service,
// acting as the demo account, logged in.
class DemoCommentsTest : public DemoAccountFixture {
protected:
    // Gives the first demo news item of that kind, or 0 when none matches, which the test would
    // then send as "0".
    static int64_t itemOf(standin::DemoNewsKind kind)
    {
        for (const auto& item : standin::demoNewsItems()) {
            if (item.kind == kind) {
                return item.id;
            }
        }
        return 0;
    }

};

// One row per comment kind: the list path and its parameters, the keys by which that list names
// comment ids, replies and reply ids, and each endpoint with the field it reads its id from.
struct Kind {
    int kind;
    std::string list;        // path
    Fields listParams;
    const char* commentKey;  // the comment's id in the list
    const char* repliesKey;
    const char* replyIdKey;  // a reply's id
    const char* publish;
    const char* publishId;
    const char* deleteReply;
    const char* deleteReplyId;
    const char* deleteComment;
    const char* deleteCommentId;
};

// Ids may come back as numbers or strings: a string gives its content and anything else its JSON
// text, so 42 and "42" both become 42 for sending back and comparing.
std::string text(const Json& value)
{
    return value.is_string() ? value.get<std::string>() : value.dump();
}

TEST_F(DemoCommentsTest, RepliesAndDeletionsOfEachKindChangeLaterLists)
{
    const std::string news = std::to_string(itemOf(standin::DemoNewsKind::SlowLife));
    const std::string impression = std::to_string(itemOf(standin::DemoNewsKind::Impression));
    // The third kind's path alone picks its list, so its parameters carry only the page.
    const Kind kinds[] = {
        {0, "news/comment", {{"page", "1"}, {"pageSize", "20"}, {"newsId", news}}, "id", "newsReplyMutualList", "nrmId",
         "newsReplyMutual/publish", "newsReplyId", "news/reply/delete", "replyId", "news/comment/delete", "commentId"},
        {1, "impressCommentApi/list", {{"page", "1"}, {"pageSize", "20"}, {"impressEditId", impression}},
         "impressCommentId", "impressReplyList", "impressReplyId", "impressReplyApi/publish", "impressCommentId",
         "impressReplyApi/delete", "impressReplyId", "impressCommentApi/delete", "impressCommentId"},
        {2, "oeyApi/comment/list/9", {{"page", "1"}, {"pageSize", "20"}}, "oecmtId", "newsReplyMutualList", "oecmtrId",
         "oeyApi/comment/reply", "oecmtId", "oeyApi/delete/comment/reply", "oecmtrId", "oeyApi/delete/comment",
         "oecmtId"},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.list);
        auto list = [&] { return post(k.list, k.listParams)["data"]; };
        const Json before = list();
        ASSERT_FALSE(before.empty());
        // Every step works on the first comment of the list as read before any change.
        const std::string commentId = text(before[0][k.commentKey]);
        const size_t replies = before[0][k.repliesKey].size();

        // Another member's comment cannot be deleted.
        Json refused = post(k.deleteComment, {{k.deleteCommentId, commentId}});
        EXPECT_EQ(refused["success"], 0);
        EXPECT_FALSE(text(refused["message"]).empty());

        // A reply answers with itself, by the demo account, and joins the end.
        Json published = post(k.publish, {{k.publishId, commentId}, {"toPomar", "100003"}, {"content", "同去[:D]"}});
        ASSERT_EQ(published["success"], 1) << published.dump();
        const Json& reply = published["data"];
        ASSERT_TRUE(reply.is_object());
        EXPECT_EQ(reply["content"], "同去[:D]");
        EXPECT_EQ(reply["userName"], "林小月");
        EXPECT_EQ(reply["toPomar"], "100003");
        // Kind 1 names the author "pomar" and the others "fromPomar"; either must be the demo
        // account.
        EXPECT_EQ(reply[k.kind == 1 ? "pomar" : "fromPomar"], "10086");
        const std::string replyId = text(reply[k.replyIdKey]);
        Json after = list();
        ASSERT_EQ(after[0][k.repliesKey].size(), replies + 1);
        EXPECT_EQ(text(after[0][k.repliesKey].back()[k.replyIdKey]), replyId);
        // A reply with empty content is refused.
        EXPECT_EQ(post(k.publish, {{k.publishId, commentId}, {"toPomar", "100003"}, {"content", ""}})["success"], 0);

        // The own reply goes; another member's stays.
        if (replies > 0) {
            // The first earlier reply is another member's, so deleting it is refused.
            const std::string other = text(before[0][k.repliesKey][0][k.replyIdKey]);
            EXPECT_EQ(post(k.deleteReply, {{k.deleteReplyId, other}})["success"], 0);
        }
        EXPECT_EQ(post(k.deleteReply, {{k.deleteReplyId, replyId}})["success"], 1);
        EXPECT_EQ(list()[0][k.repliesKey].size(), replies);
        // Deleting the same reply a second time is refused, as it is gone.
        EXPECT_EQ(post(k.deleteReply, {{k.deleteReplyId, replyId}})["success"], 0);
    }

    // An own comment is deleted, and later lists no longer have it.
    const Fields listParams = {{"page", "1"}, {"pageSize", "20"}, {"newsId", news}};
    ASSERT_EQ(post("news/publish", {{"id", news}, {"content", "我的评论"}})["success"], 1);
    // The own comment is expected first in the list right after publishing.
    Json first = post("news/comment", listParams)["data"][0];
    ASSERT_EQ(first["content"], "我的评论");
    EXPECT_EQ(post("news/comment/delete", {{"commentId", text(first["id"])}})["success"], 1);
    // Only the first entry is checked for no longer holding the deleted text.
    EXPECT_NE(post("news/comment", listParams)["data"][0]["content"], "我的评论");
}

}  // namespace
