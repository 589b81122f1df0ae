/*
 * Checks how comment requests are built and sent and how comment records are read from JSON. The
 * fixture's test server records each posted request; each case builds a request with comment_wire,
 * posts it through TvHttpTool, drives it with finishRequests and compares the recorded path and
 * parameters. The later tests need no server: they parse envelopes from loose JSON, read reply ids
 * from text, and convert impression records into the shared comment and reply records.
 */
#include <gtest/gtest.h>

#include "foundation/requests/TvHttpTool.h"
#include "news/comments/CommentWire.h"
#include "news/comments/ReplyViewController.h"
#include "news/records/QSImpressionReplyModel.h"
#include "news/records/ReplyRichModel.h"
#include "platform/core/Json.h"
#include "tests/news/comments/CommentsTest.h"

using comments_testing::CommentsTest;
using platform::Json;
using Params = std::vector<std::pair<std::string, std::string>>;

namespace {

// Deriving from CommentsTest gives each case server(), finishRequests() and sent().
class CommentWireTest : public CommentsTest {};

// Every operation of every kind, sent for real: path, parameter names in
// order, which values are numbers.
TEST_F(CommentWireTest, EveryOperationOfEveryKindGoesOutAsTheTableSays)
{
    // ID and oecmtId differ so each case shows which field its kind reads: kind 2 sends 81 for
    // publish reply and delete comment, kinds 0 and 1 send 71.
    replyInnerModel comment;
    comment.ID = 71;
    comment.oecmtId = 81;
    comment.name = "作者";
    comment.img = "http://a/1.png";
    struct Case {
        const char* name;
        std::optional<comment_wire::Request> request;
        const char* path;  // null: the kind has no such operation
        Params params;
        std::vector<bool> numbers;  // per parameter: sent as a number
    };
    // A case whose request is empty must have a null path. The last case shows that kind 3 yields
    // no request at all.
    const Case cases[] = {
        {"list 0", comment_wire::listComments(0, "31", 2), "news/comment",
         {{"page", "2"}, {"pageSize", "20"}, {"newsId", "31"}}, {true, true, false}},
        {"list 1", comment_wire::listComments(1, "501", 1), "impressCommentApi/list",
         {{"page", "1"}, {"pageSize", "20"}, {"impressEditId", "501"}}, {true, true, false}},
        {"list 2", comment_wire::listComments(2, "88", 3), "oeyApi/comment/list/88",
         {{"page", "3"}, {"pageSize", "20"}}, {true, true}},
        {"list 2, id with / and ?", comment_wire::listComments(2, "a/b?c=1&..", 1),
         "oeyApi/comment/list/a%2Fb%3Fc%3D1%26%2E%2E", {{"page", "1"}, {"pageSize", "20"}}, {true, true}},
        {"list 2, id of .. only", comment_wire::listComments(2, "..", 1), "oeyApi/comment/list/%2E%2E",
         {{"page", "1"}, {"pageSize", "20"}}, {true, true}},
        {"publish comment 0", comment_wire::publishComment(0, "31", "好[:D]"), "news/publish",
         {{"id", "31"}, {"content", "好[:D]"}}, {false, false}},
        {"publish comment 1", comment_wire::publishComment(1, "501", "赞"), "impressCommentApi/publish",
         {{"impressEditId", "501"}, {"content", "赞"}}, {false, false}},
        {"publish comment 2", comment_wire::publishComment(2, "88", "x"), nullptr, {}, {}},
        {"publish reply 0", comment_wire::publishReply(0, comment, "100009", "嗯"), "newsReplyMutual/publish",
         {{"newsReplyId", "71"}, {"toPomar", "100009"}, {"content", "嗯"}}, {true, false, false}},
        {"publish reply 1", comment_wire::publishReply(1, comment, "100009", "嗯"), "impressReplyApi/publish",
         {{"impressCommentId", "71"}, {"toPomar", "100009"}, {"content", "嗯"}, {"toUserName", "作者"},
          {"toUserImg", "http://a/1.png"}},
         {true, false, false, false, false}},
        {"publish reply 2", comment_wire::publishReply(2, comment, "100009", "嗯"), "oeyApi/comment/reply",
         {{"oecmtId", "81"}, {"toPomar", "100009"}, {"content", "嗯"}}, {true, false, false}},
        {"delete comment 0", comment_wire::deleteComment(0, comment), "news/comment/delete", {{"commentId", "71"}},
         {true}},
        {"delete comment 1", comment_wire::deleteComment(1, comment), "impressCommentApi/delete",
         {{"impressCommentId", "71"}}, {true}},
        {"delete comment 2", comment_wire::deleteComment(2, comment), "oeyApi/delete/comment", {{"oecmtId", "81"}},
         {true}},
        {"delete reply 0", comment_wire::deleteReply(0, 7101), "news/reply/delete", {{"replyId", "7101"}}, {true}},
        {"delete reply 1", comment_wire::deleteReply(1, 7101), "impressReplyApi/delete", {{"impressReplyId", "7101"}},
         {true}},
        {"delete reply 2", comment_wire::deleteReply(2, 7101), "oeyApi/delete/comment/reply", {{"oecmtrId", "7101"}},
         {true}},
        {"unknown kind", comment_wire::listComments(3, "31", 1), nullptr, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An absent request means nothing is posted, so the server checks are skipped.
        if (!c.path) {
            EXPECT_FALSE(c.request.has_value());
            continue;
        }
        ASSERT_TRUE(c.request.has_value());
        EXPECT_EQ(c.request->path, c.path);
        size_t i = 0;
        // The number flags are matched by position in the order items() yields the parameters.
        // ASSERT_LT stops the loop if the request carries more parameters than the case lists.
        for (const auto& [name, value] : c.request->parameters.items()) {
            ASSERT_LT(i, c.numbers.size());
            EXPECT_EQ(value.is_number(), c.numbers[i]) << name;
            ++i;
        }
        // Clearing first means the single recorded request belongs to this case alone.
        server().clearRequests();
        // The callbacks are empty because only what the server records is checked.
        TvHttpTool::requestPOSTWithURL(c.request->path, c.request->parameters, [](const Json&) {},
                                       [](const platform::HttpError&) {});
        finishRequests();
        auto requests = server().requests();
        ASSERT_EQ(requests.size(), 1u);
        // The path as it reached the server, decoded: one segment after the list path.
        EXPECT_EQ(requests[0].path.rfind("/a2a/", 0), 0u) << requests[0].path;
        // The server holds every value as text, so numeric parameters are compared as strings such
        // as "2".
        EXPECT_EQ(sent(requests[0]), c.params);
    }
    // The review id arrives as one segment, decoded back to what the opener gave.
    server().clearRequests();
    // The '/' and '?' in the id are escaped in the request path, so the server sees one decoded
    // segment and an empty query rather than a split at '?'.
    auto odd = comment_wire::listComments(2, "a/b?c", 1);
    TvHttpTool::requestPOSTWithURL(odd->path, odd->parameters, [](const Json&) {}, [](const platform::HttpError&) {});
    finishRequests();
    ASSERT_EQ(server().requests().size(), 1u);
    EXPECT_EQ(server().requests()[0].path, "/a2a/oeyApi/comment/list/a/b?c");
    EXPECT_EQ(server().requests()[0].query, "");
}

TEST(CommentRecords, EnvelopesMapWithNullsAndMissingData)
{
    // The body mixes types on purpose. success 1 reads as true and a null message as "". The null
    // and "junk" entries in data are dropped, leaving two records. The string "6" and "9" are read
    // as numbers, while the numbers 100005 and 3 are read as strings. The stray 7 in the reply
    // list is dropped.
    auto news = ReplyRichModel::fromJson(Json::parse(R"({"code": 1, "success": 1, "message": null, "height": null,
        "data": [{"id": 5, "name": "甲", "content": "[:D]", "time": 1700000000000, "pomar": 100005,
                  "newsReplyMutualList": null, "star": null, "oecmtId": "9", "oeyId": 3},
                 null, "junk",
                 {"id": "6", "newsReplyMutualList": [{"nrmId": 61, "userName": "乙", "createTime": "12"}, 7]}]})"));
    ASSERT_NE(news, nullptr);
    EXPECT_TRUE(news->success);
    EXPECT_EQ(news->message, "");
    ASSERT_EQ(news->data.size(), 2u);
    EXPECT_EQ(news->data[0]->ID, 5);
    EXPECT_EQ(news->data[0]->pomar, "100005");
    EXPECT_EQ(news->data[0]->oecmtId, 9);
    EXPECT_EQ(news->data[0]->oeyId, "3");
    EXPECT_TRUE(news->data[0]->newsReplyMutualList.empty());
    EXPECT_EQ(news->data[1]->ID, 6);
    ASSERT_EQ(news->data[1]->newsReplyMutualList.size(), 1u);
    EXPECT_EQ(news->data[1]->newsReplyMutualList[0]->nrmId, "61");
    EXPECT_EQ(news->data[1]->newsReplyMutualList[0]->createTime, 12);

    // Missing, null and object-valued data all give a non-null envelope with an empty list, for
    // both envelope types.
    for (const char* body : {R"({"success": 1})", R"({"success": 1, "data": null})", R"({"success": 1, "data": {}})"}) {
        SCOPED_TRACE(body);
        auto missing = ReplyRichModel::fromJson(Json::parse(body));
        ASSERT_NE(missing, nullptr);
        EXPECT_TRUE(missing->data.empty());
        auto impressions = QSImpressionReplyModel::fromJson(Json::parse(body));
        ASSERT_NE(impressions, nullptr);
        EXPECT_TRUE(impressions->data.empty());
    }
    // A top-level value that is not an object gives nullptr rather than an empty envelope.
    EXPECT_EQ(ReplyRichModel::fromJson(Json::parse("[1]")), nullptr);
    EXPECT_EQ(QSImpressionReplyModel::fromJson(Json::parse("\"x\"")), nullptr);
}

// replyId reads nrmId for kinds 0 and 1 and oecmtrId for kind 2.
TEST(CommentRecords, ReplyIdsReadTheirLeadingDigits)
{
    struct Case {
        const char* text;
        int64_t value;
    };
    // Only leading digits count: "12ab" gives 12, while "x12", "abc" and "" give 0.
    const Case cases[] = {{"7101", 7101}, {"", 0}, {"abc", 0}, {"12ab", 12}, {"x12", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        newsReplyMutualList reply;
        reply.nrmId = c.text;
        reply.oecmtrId = "99";
        EXPECT_EQ(comment_wire::replyId(0, reply), c.value);
        EXPECT_EQ(comment_wire::replyId(1, reply), c.value);
        EXPECT_EQ(comment_wire::replyId(2, reply), 99);
        // After the swap, the case text sits in oecmtrId, so kind 2 now returns the case value.
        std::swap(reply.nrmId, reply.oecmtrId);
        EXPECT_EQ(comment_wire::replyId(2, reply), c.value);
    }
}

TEST(CommentRecords, ImpressionCommentsConvertIntoTheCommonRecords)
{
    auto envelope = QSImpressionReplyModel::fromJson(Json::parse(R"({"success": 1, "data": [
        {"impressCommentId": 41, "userName": "丙", "userImg": "http://a/c.png", "content": "好",
         "hxKey": "hxc", "pomar": "100007", "createTime": 1700000000000, "impressEditId": 501, "remark": "r",
         "impressReplyList": [{"impressReplyId": "4101", "userName": "丁", "toUserName": "丙", "toPomar": "100007",
                               "pomar": "100008", "userImg": "u", "toUserImg": "t", "content": "嗯",
                               "createTime": 5, "status": "1", "impressCommentId": "41"}]},
        {"impressCommentId": 42, "impressReplyList": null}]})"));
    ASSERT_NE(envelope, nullptr);
    ASSERT_EQ(envelope->data.size(), 2u);
    // impressCommentId becomes ID, and userImg fills both img and headImg. createTime goes to
    // time, leaving createTime at 0. The name lands in name, leaving userName empty.
    auto comment = ReplyViewController::toReplyInnerModelWithQSImpressionReplyDataModel(*envelope->data[0]);
    EXPECT_EQ(comment->ID, 41);
    EXPECT_EQ(comment->img, "http://a/c.png");
    EXPECT_EQ(comment->headImg, "http://a/c.png");
    EXPECT_EQ(comment->name, "丙");
    EXPECT_EQ(comment->pomar, "100007");
    EXPECT_EQ(comment->content, "好");
    EXPECT_EQ(comment->hxKey, "hxc");
    EXPECT_EQ(comment->time, 1700000000000);
    EXPECT_EQ(comment->createTime, 0);
    EXPECT_EQ(comment->userName, "");
    ASSERT_EQ(comment->newsReplyMutualList.size(), 1u);
    // impressReplyId fills both nrmId and newsReplyId, and pomar fills both fromPomar and pomar.
    // oecmtrId stays empty, so replyId for kind 2 would read 0 here.
    const auto& reply = *comment->newsReplyMutualList[0];
    EXPECT_EQ(reply.nrmId, "4101");
    EXPECT_EQ(reply.newsReplyId, "4101");
    EXPECT_EQ(reply.fromPomar, "100008");
    EXPECT_EQ(reply.pomar, "100008");
    EXPECT_EQ(reply.userName, "丁");
    EXPECT_EQ(reply.toUserName, "丙");
    EXPECT_EQ(reply.toPomar, "100007");
    EXPECT_EQ(reply.userImg, "u");
    EXPECT_EQ(reply.toUserImg, "t");
    EXPECT_EQ(reply.content, "嗯");
    EXPECT_EQ(reply.createTime, 5);
    EXPECT_EQ(reply.status, "1");
    EXPECT_EQ(reply.oecmtrId, "");
    // The screen's reply conversion is the same one.
    auto alone = ReplyViewController::toNewsReplyMutualListModelWithQSImpressionReplyDataModel(
        *envelope->data[0]->impressReplyList[0]);
    EXPECT_EQ(alone->nrmId, "4101");
    // No replies: an empty list.
    auto bare = ReplyViewController::toReplyInnerModelWithQSImpressionReplyDataModel(*envelope->data[1]);
    EXPECT_EQ(bare->ID, 42);
    EXPECT_TRUE(bare->newsReplyMutualList.empty());
}

}  // namespace
