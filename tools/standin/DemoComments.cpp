/*
 * Serves the demo comment routes for three kinds of item over one shared DemoCommentStore: news
 * (kind 0), impressions (kind 1) and offline-event reviews (kind 2). installDemoComments makes the
 * store and ties it to the world's reloader and comment counter. It registers each row of
 * kCommentRoutes as a handler that passes the store, the row's kind and its id parameter name to
 * one of five answer functions. Those functions find, add or remove comments and replies in
 * store.lists under the store's lock. replyJson and the three *Comment functions turn a stored
 * comment into the record of its kind. Lists are held oldest first and answered newest first, one
 * page at a time.
 */
#include "tools/standin/DemoComments.h"

#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

#include "platform/core/Json.h"
#include "tools/standin/DemoCommentStore.h"
#include "tools/standin/DemoImpressions.h"
#include "tools/standin/DemoMembers.h"
#include "tools/standin/DemoNews.h"
#include "tools/standin/DemoReplies.h"
#include "tools/standin/DemoRequestNumbers.h"
#include "tools/standin/DemoTextBounds.h"
#include "tools/standin/DemoWorld.h"
#include "tools/standin/StandinService.h"

namespace standin {
namespace {

using platform::Json;

// One reply as the list and the publish answer send it: news and reviews in
// the common form (`nrmId` or `oecmtrId`), impressions in their own.
Json replyJson(int kind, const DemoComment& comment, const DemoReply& reply, const DemoWorld& world)
{
    const DemoMember from = world.memberOrDemo(reply.from);
    const DemoMember to = world.memberOrDemo(reply.to);
    // Impression replies use their own field names. Ids go out as text here, while the impression
    // comment record sends its ids as numbers.
    if (kind == 1) {
        return {{"status", "1"},
                {"content", reply.content},
                {"impressReplyId", std::to_string(reply.id)},
                {"toPomar", to.pomar},
                {"userName", from.userName},
                {"toUserName", to.userName},
                {"userImg", from.avatarURL()},
                {"toUserImg", to.avatarURL()},
                {"impressCommentId", std::to_string(comment.id)},
                {"createTime", reply.time},
                {"pomar", from.pomar}};
    }
    // Fields shared by news and review replies; the two id fields added below depend on the kind.
    Json out = {{"toUserName", to.userName},   {"content", reply.content},  {"toUserImg", to.avatarURL()},
                {"userName", from.userName},   {"createTime", reply.time},  {"toPomar", to.pomar},
                {"userImg", from.avatarURL()}, {"fromPomar", from.pomar},   {"status", "1"}};
    // Reviews name the comment and reply ids oecmtId and oecmtrId. Every other kind reaching here
    // (news) puts the comment's id under newsReplyId and the reply's id under nrmId.
    if (kind == 2) {
        out["oecmtId"] = std::to_string(comment.id);
        out["oecmtrId"] = std::to_string(reply.id);
    } else {
        out["newsReplyId"] = std::to_string(comment.id);
        out["nrmId"] = std::to_string(reply.id);
    }
    return out;
}

// A news comment with its replies in stored order (oldest first), each rendered as kind 0; star is
// always 0.
Json newsComment(const DemoComment& comment, const DemoWorld& world)
{
    const DemoMember author = world.memberOrDemo(comment.author);
    Json replies = Json::array();
    for (const auto& reply : comment.replies) {
        replies.push_back(replyJson(0, comment, reply, world));
    }
    return {{"id", comment.id},         {"img", author.avatarURL()}, {"content", comment.content},
            {"newsReplyMutualList", replies}, {"hxKey", author.hxKey()}, {"time", comment.time},
            {"name", author.userName},  {"pomar", author.pomar},     {"star", 0}};
}

// The item id is passed in because the record names it as impressEditId, and the comment itself
// does not hold it.
Json impressionComment(const DemoComment& comment, int64_t itemId, const DemoWorld& world)
{
    const DemoMember author = world.memberOrDemo(comment.author);
    Json replies = Json::array();
    for (const auto& reply : comment.replies) {
        replies.push_back(replyJson(1, comment, reply, world));
    }
    return {{"remark", ""},           {"content", comment.content},   {"userName", author.userName},
            {"status", 1},            {"hxKey", author.hxKey()},       {"impressCommentId", comment.id},
            {"userImg", author.avatarURL()}, {"impressReplyList", replies}, {"impressEditId", itemId},
            {"createTime", comment.time}, {"pomar", author.pomar}};
}

// Scores are fixed apart from eventScore, which follows the id's parity: comment 7 scores 5 and
// comment 8 scores 4.
Json reviewComment(const DemoComment& comment, int64_t eventId, const DemoWorld& world)
{
    const DemoMember author = world.memberOrDemo(comment.author);
    Json replies = Json::array();
    for (const auto& reply : comment.replies) {
        replies.push_back(replyJson(2, comment, reply, world));
    }
    return {{"oecmtId", comment.id},      {"userName", author.userName}, {"userImg", author.avatarURL()},
            {"content", comment.content}, {"createTime", comment.time},  {"pomar", author.pomar},
            {"hxKey", author.hxKey()},    {"compereScore", 5},           {"eventScore", 4 + comment.id % 2},
            {"oeyId", std::to_string(eventId)}, {"newsReplyMutualList", replies}};
}

// Replaces the whole reply object; success and code are both 1 on success and both 0 otherwise.
void answer(Json& reply, bool success, Json data, const std::string& message)
{
    reply = {{"success", success ? 1 : 0}, {"code", success ? 1 : 0}, {"message", message}, {"data", std::move(data)}};
}

// The requested page of a list (page from 1, pageSize 20 when absent).
std::pair<size_t, size_t> pageRange(const ServiceRequest& request, size_t count)
{
    // The pair is used as a half-open index range [first, last) into a list of `count` entries.
    const DemoPage page = demoPage(request, 20);
    return {page.first(count), page.last(count)};
}

// True when any of the four news kinds has an item with this id; impressions are not checked here.
bool isNewsItem(int64_t id)
{
    for (auto kind : {DemoNewsKind::Headline, DemoNewsKind::Interview, DemoNewsKind::SlowLife, DemoNewsKind::Subject}) {
        if (demoNewsItem(kind, id)) {
            return true;
        }
    }
    return false;
}

using CommentAnswer = void (*)(DemoCommentStore& store, int kind, const char* idName, const ServiceRequest& request,
                               Json& reply);

// "news/comment" and "impressCommentApi/list": a page of the item's comments.
void listComments(DemoCommentStore& store, int kind, const char* idName, const ServiceRequest& request, Json& reply)
{
    // The lock is held while the records are built, since they are read straight from the stored
    // list.
    const auto lock = store.open();
    const int64_t itemId = numberOrZero(request.parameter(idName));
    Json data = Json::array();
    auto it = store.lists.find({kind, itemId});
    // An item with no list answers an empty array, still as a success.
    if (it != store.lists.end()) {
        const auto& comments = it->second;
        const auto [first, last] = pageRange(request, comments.size());
        // Newest first: from the end of the list.
        for (size_t i = first; i < last; ++i) {
            // Index i counts from the newest: with 25 comments, i = 0 reads comments[24].
            const DemoComment& comment = comments[comments.size() - 1 - i];
            data.push_back(kind == 1 ? impressionComment(comment, itemId, *store.world)
                                     : newsComment(comment, *store.world));
        }
    }
    answer(reply, true, std::move(data), "");
}

// "news/publish" and "impressCommentApi/publish": a new comment of the member at the top of the item's list.
void publishComment(DemoCommentStore& store, int kind, const char* idName, const ServiceRequest& request, Json& reply)
{
    const int64_t itemId = numberOrZero(request.parameter(idName));
    const std::string content = request.parameter("content");
    // All three refusals below are answered before the store is locked or touched.
    if (content.empty()) {
        answer(reply, false, nullptr, "评论内容不能为空");
        return;
    }
    if (const char* refusal = demoTextRefusal(content, kDemoCommentBound)) {
        answer(reply, false, nullptr, refusal);
        return;
    }
    // Kind 1 must name an existing impression; any other kind must name an item of one of the news
    // kinds.
    const bool known = kind == 1 ? demoNewsItem(DemoNewsKind::Impression, itemId) != nullptr : isNewsItem(itemId);
    if (!known) {
        answer(reply, false, nullptr, "内容不存在");
        return;
    }
    // The new id, the author and the append all happen under one lock.
    const auto lock = store.open();
    DemoComment comment;
    comment.id = store.newId();
    comment.author = store.world->memberOf(request);
    comment.content = content;
    comment.time = nowMilliseconds();
    // The comment is appended at the end, and lists are read from the end, so it heads page one.
    // The answer carries an empty object.
    store.add(kind, itemId, std::move(comment));
    answer(reply, true, Json::object(), "发表成功");
}

// "oeyApi/comment/list/<id>": a page of the event's reviews. A read keeps
// nothing: the reviews of an event are made as they are asked for until one
// of them changes; an event the service does not have has none.
void listReviews(DemoCommentStore& store, int, const char*, const ServiceRequest& request, Json& reply)
{
    const auto lock = store.open();
    // The event id is whatever follows the last '/' in the path; the id parameter name is unused
    // here.
    const int64_t eventId = boundedNumber(request.path.substr(request.path.rfind('/') + 1), 0,
                                          std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
    std::vector<DemoComment> made;
    auto kept = store.lists.find({2, eventId});
    // Reviews are made only when nothing is kept and the id lies in 1..kDemoEventCount. `made` is
    // local and dropped after the answer, so a read stores nothing.
    if (kept == store.lists.end() && eventId >= 1 && eventId <= kDemoEventCount) {
        made = makeDemoReviews(eventId, store.madeAt);
    }
    // `made` outlives this reference, because both live until the function returns.
    const std::vector<DemoComment>& reviews = kept != store.lists.end() ? kept->second : made;
    const auto [first, last] = pageRange(request, reviews.size());
    Json data = Json::array();
    for (size_t i = first; i < last; ++i) {
        data.push_back(reviewComment(reviews[reviews.size() - 1 - i], eventId, *store.world));
    }
    answer(reply, true, std::move(data), "");
}

// A reply of each kind: by the member, to "toPomar", at the end of the comment's replies.
void publishReply(DemoCommentStore& store, int kind, const char* idName, const ServiceRequest& request, Json& reply)
{
    const std::string content = request.parameter("content");
    if (content.empty()) {
        answer(reply, false, nullptr, "回复内容不能为空");
        return;
    }
    if (const char* refusal = demoTextRefusal(content, kDemoReplyBound)) {
        answer(reply, false, nullptr, refusal);
        return;
    }
    // The member is resolved before the store is locked.
    const std::string member = store.world->memberOf(request);
    const auto lock = store.open();
    // `found` gives both the comment and the position that store.add and store.remove need later.
    const auto found = store.findComment(kind, numberOrZero(request.parameter(idName)));
    if (!found) {
        answer(reply, false, nullptr, "评论不存在");
        return;
    }
    DemoComment& comment = *found->comment;
    // A reply goes to a member: the one named, who has that number, or the comment's author.
    const std::string to = request.parameter("toPomar").empty() ? comment.author : request.parameter("toPomar");
    // An explicit toPomar that no member has is refused; the comment's author is checked the same
    // way.
    if (!store.world->member(to)) {
        answer(reply, false, nullptr, kDemoUnknownMember);
        return;
    }
    DemoReply added;
    added.id = store.newId();
    added.from = member;
    added.to = to;
    added.content = content;
    added.time = nowMilliseconds();
    // The answer renders the reply as store.add returned it, in the record form of the comment's
    // kind.
    answer(reply, true, replyJson(kind, comment, store.add(kind, *found, std::move(added)), *store.world), "回复成功");
}

// The member's own comment of each kind, its replies with it.
void deleteComment(DemoCommentStore& store, int kind, const char* idName, const ServiceRequest& request, Json& reply)
{
    const std::string member = store.world->memberOf(request);
    const auto lock = store.open();
    const auto found = store.findComment(kind, numberOrZero(request.parameter(idName)));
    if (!found) {
        answer(reply, false, nullptr, "评论不存在");
        return;
    }
    // Only the comment's author may delete it; any other requester is refused before anything
    // changes.
    if (found->comment->author != member) {
        answer(reply, false, nullptr, "只能删除自己的评论");
        return;
    }
    store.remove(kind, *found);
    answer(reply, true, nullptr, "删除成功");
}

// The member's own reply of each kind.
void deleteReply(DemoCommentStore& store, int kind, const char* idName, const ServiceRequest& request, Json& reply)
{
    const std::string member = store.world->memberOf(request);
    const int64_t replyId = numberOrZero(request.parameter(idName));
    const auto lock = store.open();
    // The reply is looked up by its own id alone, with no comment id.
    const auto found = store.findReply(kind, replyId);
    if (!found) {
        answer(reply, false, nullptr, "回复不存在");
        return;
    }
    // The reply's sender must be the requester; its addressee cannot delete it.
    if (found->reply().from != member) {
        answer(reply, false, nullptr, "只能删除自己的回复");
        return;
    }
    store.remove(kind, *found);
    answer(reply, true, nullptr, "删除成功");
}

// The routes of the comments: kind 0 news, 1 impression, 2 offline-event
// review, each with the name of its id parameter.
struct CommentRoute {
    const char* path;
    // True for routes registered through setMemberHandler, false for setHandler.
    bool forMember;
    CommentAnswer answer;
    int kind;
    // Empty for the review list, which takes its event id from the path.
    const char* idName;
};

// Each row becomes one handler in installDemoComments.
const CommentRoute kCommentRoutes[] = {
    {"news/comment", false, listComments, 0, "newsId"},
    {"impressCommentApi/list", false, listComments, 1, "impressEditId"},
    {"oeyApi/comment/list/*", false, listReviews, 2, ""},
    {"news/publish", true, publishComment, 0, "id"},
    {"impressCommentApi/publish", true, publishComment, 1, "impressEditId"},
    {"newsReplyMutual/publish", true, publishReply, 0, "newsReplyId"},
    {"impressReplyApi/publish", true, publishReply, 1, "impressCommentId"},
    {"oeyApi/comment/reply", true, publishReply, 2, "oecmtId"},
    {"news/comment/delete", true, deleteComment, 0, "commentId"},
    {"impressCommentApi/delete", true, deleteComment, 1, "impressCommentId"},
    {"oeyApi/delete/comment", true, deleteComment, 2, "oecmtId"},
    {"news/reply/delete", true, deleteReply, 0, "replyId"},
    {"impressReplyApi/delete", true, deleteReply, 1, "impressReplyId"},
    {"oeyApi/delete/comment/reply", true, deleteReply, 2, "oecmtrId"},
};

// Every record of an item counts the comments its list holds now.
void countCommentsFor(DemoWorld& world, const std::shared_ptr<DemoCommentStore>& store)
{
    // The counter holds only a weak pointer, so the world does not keep the store alive. Once the
    // store is gone it answers nullopt.
    world.setCommentCounter(
        [weak = std::weak_ptr<DemoCommentStore>(store)](int kind, int64_t itemId) -> std::optional<int> {
            auto store = weak.lock();
            if (!store) {
                return std::nullopt;
            }
            const auto lock = store->open();
            // An item without a list (a column's own item nobody commented on) has none.
            auto it = store->lists.find({kind, itemId});
            // Only lists in store.lists are counted, so reviews made on demand for an event with
            // no kept list count 0.
            return it == store->lists.end() ? 0 : int(it->second.size());
        });
}

}  // namespace

std::function<size_t()> installDemoComments(StandinService& service, std::shared_ptr<DemoWorld> world)
{
    // The store's links to the world are set before any handler can run.
    auto store = std::make_shared<DemoCommentStore>();
    store->world = world;
    store->store = world->store();
    // Undone changes: the lists are made again from the store at the next request.
    world->addReloader([weak = std::weak_ptr<DemoCommentStore>(store)] {
        if (auto store = weak.lock()) {
            store->forget();
        }
    });
    countCommentsFor(*world, store);
    for (const auto& route : kCommentRoutes) {
        // Each handler copies the shared store pointer and its route row, so registered handlers
        // keep the store alive.
        StandinService::Handler handler = [store, route](const ServiceRequest& request, Json& reply) {
            route.answer(*store, route.kind, route.idName, request, reply);
        };
        if (route.forMember) {
            service.setMemberHandler(route.path, std::move(handler));
        } else {
            service.setHandler(route.path, std::move(handler));
        }
    }
    // The returned counter is weak as well and answers 0 after the store is gone. Kept review
    // lists are counted, made ones are not.
    return [weak = std::weak_ptr<DemoCommentStore>(store)] {
        auto store = weak.lock();
        if (!store) {
            return size_t(0);
        }
        std::lock_guard lock(store->mutex);
        return store->lists.size();
    };
}

}  // namespace standin
