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
#include "platform/core/JsonRowStore.h"
#include "tools/standin/DemoHome.h"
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

struct DemoReply {
    int64_t id = 0;
    std::string from;  // member numbers
    std::string to;
    std::string content;
    int64_t time = 0;
};

struct DemoComment {
    int64_t id = 0;
    std::string author;
    std::string content;
    int64_t time = 0;
    std::vector<DemoReply> replies;
};

// Comment lists by kind (0 news, 1 impression, 2 offline-event review) and
// item id: the news and impression lists are made by the first request that
// comes, the reviews of an event when it is first asked for.
struct DemoCommentStore {
    // Locks the store, its lists made.
    std::unique_lock<std::mutex> open();

    struct Found {
        std::vector<DemoComment>* list = nullptr;
        DemoComment* comment = nullptr;
        int64_t itemId = 0;
    };
    // The comment of the kind with the id, in whichever list it is (an
    // event's reviews are kept from the first change of one of them).
    std::optional<Found> findComment(int kind, int64_t id)
    {
        if (kind == 2) {
            keepReviewsOf(id);
        }
        for (auto& [key, comments] : lists) {
            if (key.first != kind) {
                continue;
            }
            for (auto& comment : comments) {
                if (comment.id == id) {
                    return Found{&comments, &comment, key.second};
                }
            }
        }
        return std::nullopt;
    }

    // Puts the made reviews of the event a review id belongs to among the
    // lists, unless they are there.
    void keepReviewsOf(int64_t reviewId);

    // A new id for a comment or a reply: above those of the made comments and their replies.
    int64_t newId() { return ids.take(*store); }
    // Writes the list of the kind and item as it is now.
    void keep(int kind, int64_t itemId) const;

    std::mutex mutex;
    bool made = false;
    int64_t madeAt = 0;  // the time the made lists' ages count back from (the same when made again)
    std::map<std::pair<int, int64_t>, std::vector<DemoComment>> lists;
    std::set<int64_t> reviewsMade;
    DemoIdCounter ids{"nextCommentId", 100'000'000};
    std::shared_ptr<DemoWorld> world;
    std::shared_ptr<platform::JsonRowStore> store;
};

constexpr const char* kCommentPart = "comments";

std::string listKey(int kind, int64_t itemId)
{
    return std::to_string(kind) + ":" + std::to_string(itemId);
}

Json commentsToJson(const std::vector<DemoComment>& comments)
{
    Json list = Json::array();
    for (const auto& comment : comments) {
        Json replies = Json::array();
        for (const auto& reply : comment.replies) {
            replies.push_back({{"id", reply.id},
                               {"from", reply.from},
                               {"to", reply.to},
                               {"content", reply.content},
                               {"time", reply.time}});
        }
        list.push_back({{"id", comment.id},
                        {"author", comment.author},
                        {"content", comment.content},
                        {"time", comment.time},
                        {"replies", std::move(replies)}});
    }
    return list;
}

std::vector<DemoComment> commentsFromJson(const Json& kept)
{
    std::vector<DemoComment> comments;
    if (!kept.is_array()) {
        return comments;
    }
    for (const auto& row : kept) {
        DemoComment comment;
        comment.id = int64Member(row, "id", -1);
        comment.author = textMember(row, "author");
        if (comment.id < 0 || comment.author.empty()) {
            continue;
        }
        comment.content = textMember(row, "content");
        comment.time = int64Member(row, "time");
        if (auto replies = row.find("replies"); replies != row.end() && replies->is_array()) {
            for (const auto& kept : *replies) {
                DemoReply reply{int64Member(kept, "id", -1), textMember(kept, "from"), textMember(kept, "to"),
                                textMember(kept, "content"), int64Member(kept, "time")};
                if (reply.id >= 0 && !reply.from.empty()) {
                    comment.replies.push_back(std::move(reply));
                }
            }
        }
        comments.push_back(std::move(comment));
    }
    return comments;
}

void DemoCommentStore::keep(int kind, int64_t itemId) const
{
    auto it = lists.find({kind, itemId});
    if (it != lists.end()) {
        store->put(kCommentPart, listKey(kind, itemId), commentsToJson(it->second));
    }
}

constexpr int kCommentsPerItem = 26;  // a full page and a short one
constexpr int64_t kHour = 3600 * 1000;

// The demo members other than the demo account, in turn.
const DemoMember& commenter(int index)
{
    const auto& members = demoMembers();
    return members[1 + size_t(index) % (members.size() - 1)];
}

std::vector<DemoComment> makeComments(int64_t itemId, int64_t now)
{
    static const char* const kTexts[] = {
        "写得真好[:D]", "同意，慢慢来才看得清楚。", "周末想去试试[;)]", "收藏了，晚上再细读。",
        "这样的生活态度很喜欢[+o(]", "有同感，身边也有这样的人。", "请问活动还能报名吗？", "看完心情很好[:p]",
    };
    // The second page's comments say something of their own.
    static const char* const kLaterTexts[] = {"后排留名", "路过，点个赞", "希望多写一些这样的文章",
                                              "第一次留言，请多关照[:D]", "转给朋友看了", "期待下一篇"};
    static const char* const kReplyTexts[] = {"说得对[:D]", "我也这么想", "一起呀", "哈哈哈[;)]", "谢谢分享",
                                              "有道理", "同去同去", "+1"};
    std::vector<DemoComment> comments;
    for (int k = 1; k <= kCommentsPerItem; ++k) {
        DemoComment comment;
        comment.id = itemId * 1000 + k;
        comment.author = commenter(k).pomar;
        comment.content = k > 20 ? kLaterTexts[size_t(k - 21) % std::size(kLaterTexts)]
                                 : kTexts[size_t(k) % std::size(kTexts)];
        comment.time = now - k * kHour;
        int replies = k % 3 == 0 ? 2 : 0;
        if (k == 1) {
            replies = 7;
        } else if (k == 4) {
            replies = 6;
        }
        for (int j = 0; j < replies; ++j) {
            DemoReply reply;
            reply.id = comment.id * 10 + j;
            reply.from = commenter(k + j + 1).pomar;
            // Every other reply answers the one before it.
            reply.to = j % 2 == 1 ? commenter(k + j).pomar : comment.author;
            reply.content = kReplyTexts[size_t(j + k) % std::size(kReplyTexts)];
            reply.time = comment.time + (j + 1) * 60 * 1000;
            comment.replies.push_back(reply);
        }
        if (k == 2) {
            // The demo account answers, and the author answers back in the short form.
            comment.replies.push_back({comment.id * 10, demoMembers().front().pomar, comment.author, "我也想去[:D]",
                                       comment.time + 60 * 1000});
            comment.replies.push_back({comment.id * 10 + 1, comment.author, comment.author, "欢迎一起",
                                       comment.time + 2 * 60 * 1000});
        }
        comments.push_back(std::move(comment));
    }
    return comments;
}

std::unique_lock<std::mutex> DemoCommentStore::open()
{
    std::unique_lock lock(mutex);
    if (!made) {
        made = true;
        if (madeAt == 0) {
            madeAt = nowMilliseconds();
        }
        for (const auto& item : demoNewsItems()) {
            const int kind = item.kind == DemoNewsKind::Impression ? 1 : 0;
            lists[{kind, item.id}] = makeComments(item.id, madeAt);
        }
        for (const auto& subject : demoSubjectItems()) {
            lists[{0, subject.id}] = makeComments(subject.id, madeAt);
        }
        for (const auto& impression : demoListImpressions()) {
            lists[{1, impression.id}] = makeComments(impression.id, madeAt);
        }
        // The lists that changed in earlier runs, as they were left.
        for (const auto& [key, kept] : store->rows(kCommentPart)) {
            const auto colon = key.find(':');
            if (colon == std::string::npos || !kept.is_array()) {
                continue;
            }
            const int kind = int(numberOrZero(key.substr(0, colon)));
            const int64_t itemId = numberOrZero(key.substr(colon + 1));
            lists[{kind, itemId}] = commentsFromJson(kept);
            if (kind == 2) {
                reviewsMade.insert(itemId);
            }
        }
        ids.load(*store, 0);
    }
    return lock;
}

// One reply as the list and the publish answer send it: news and reviews in
// the common form (`nrmId` or `oecmtrId`), impressions in their own.
Json replyJson(int kind, const DemoComment& comment, const DemoReply& reply, const DemoWorld& world)
{
    const DemoMember from = world.memberOrDemo(reply.from);
    const DemoMember to = world.memberOrDemo(reply.to);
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
    Json out = {{"toUserName", to.userName},   {"content", reply.content},  {"toUserImg", to.avatarURL()},
                {"userName", from.userName},   {"createTime", reply.time},  {"toPomar", to.pomar},
                {"userImg", from.avatarURL()}, {"fromPomar", from.pomar},   {"status", "1"}};
    if (kind == 2) {
        out["oecmtId"] = std::to_string(comment.id);
        out["oecmtrId"] = std::to_string(reply.id);
    } else {
        out["newsReplyId"] = std::to_string(comment.id);
        out["nrmId"] = std::to_string(reply.id);
    }
    return out;
}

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

// The offline events, numbered from 1; their reviews are numbered by event.
constexpr int64_t kEventCount = 999;
constexpr int64_t kFirstReviewId = 7000;
constexpr int64_t kReviewsPerEvent = 3;

// A few reviews of an offline event, the same for every event.
std::vector<DemoComment> makeReviews(int64_t eventId, int64_t now)
{
    static const char* const kReviews[kReviewsPerEvent] = {"活动组织得很用心[:D]", "主持人很有趣，下次还来",
                                                           "认识了好几个新朋友"};
    std::vector<DemoComment> reviews;
    for (int k = 0; k < int(std::size(kReviews)); ++k) {
        DemoComment review;
        review.id = kFirstReviewId + eventId % (kEventCount + 1) * 10 + k;
        review.author = commenter(k).pomar;
        review.content = kReviews[k];
        review.time = now - (k + 1) * kHour;
        reviews.push_back(std::move(review));
    }
    return reviews;
}

void DemoCommentStore::keepReviewsOf(int64_t reviewId)
{
    const int64_t eventId = (reviewId - kFirstReviewId) / 10;
    if (reviewId < kFirstReviewId || (reviewId - kFirstReviewId) % 10 >= kReviewsPerEvent || eventId < 1 ||
        eventId > kEventCount || reviewsMade.count(eventId)) {
        return;
    }
    reviewsMade.insert(eventId);
    lists[{2, eventId}] = makeReviews(eventId, madeAt);
}

void answer(Json& reply, bool success, Json data, const std::string& message)
{
    reply = {{"success", success ? 1 : 0}, {"code", success ? 1 : 0}, {"message", message}, {"data", std::move(data)}};
}

// The requested page of a list (page from 1, pageSize 20 when absent).
std::pair<size_t, size_t> pageRange(const ServiceRequest& request, size_t count)
{
    const DemoPage page = demoPage(request, 20);
    return {page.first(count), page.last(count)};
}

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
    const auto lock = store.open();
    const int64_t itemId = numberOrZero(request.parameter(idName));
    Json data = Json::array();
    auto it = store.lists.find({kind, itemId});
    if (it != store.lists.end()) {
        const auto [first, last] = pageRange(request, it->second.size());
        for (size_t i = first; i < last; ++i) {
            data.push_back(kind == 1 ? impressionComment(it->second[i], itemId, *store.world)
                                     : newsComment(it->second[i], *store.world));
        }
    }
    answer(reply, true, std::move(data), "");
}

// "news/publish" and "impressCommentApi/publish": a new comment of the member at the top of the item's list.
void publishComment(DemoCommentStore& store, int kind, const char* idName, const ServiceRequest& request, Json& reply)
{
    const int64_t itemId = numberOrZero(request.parameter(idName));
    const std::string content = request.parameter("content");
    if (content.empty()) {
        answer(reply, false, nullptr, "评论内容不能为空");
        return;
    }
    if (!demoTextFits(content, kDemoCommentBound)) {
        answer(reply, false, nullptr, kDemoCommentBound.refusal);
        return;
    }
    const bool known = kind == 1 ? demoNewsItem(DemoNewsKind::Impression, itemId) != nullptr : isNewsItem(itemId);
    if (!known) {
        answer(reply, false, nullptr, "内容不存在");
        return;
    }
    const auto lock = store.open();
    DemoComment comment;
    comment.id = store.newId();
    comment.author = store.world->memberOf(request);
    comment.content = content;
    comment.time = nowMilliseconds();
    auto& comments = store.lists[{kind, itemId}];
    comments.insert(comments.begin(), std::move(comment));
    store.keep(kind, itemId);
    answer(reply, true, Json::object(), "发表成功");
}

// "oeyApi/comment/list/<id>": a page of the event's reviews. A read keeps
// nothing: the reviews of an event are made as they are asked for until one
// of them changes; an event the service does not have has none.
void listReviews(DemoCommentStore& store, int, const char*, const ServiceRequest& request, Json& reply)
{
    const auto lock = store.open();
    const int64_t eventId = boundedNumber(request.path.substr(request.path.rfind('/') + 1), 0,
                                          std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
    std::vector<DemoComment> made;
    auto kept = store.lists.find({2, eventId});
    if (kept == store.lists.end() && eventId >= 1 && eventId <= kEventCount) {
        made = makeReviews(eventId, store.madeAt);
    }
    const std::vector<DemoComment>& reviews = kept != store.lists.end() ? kept->second : made;
    const auto [first, last] = pageRange(request, reviews.size());
    Json data = Json::array();
    for (size_t i = first; i < last; ++i) {
        data.push_back(reviewComment(reviews[i], eventId, *store.world));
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
    if (!demoTextFits(content, kDemoReplyBound)) {
        answer(reply, false, nullptr, kDemoReplyBound.refusal);
        return;
    }
    const std::string member = store.world->memberOf(request);
    const auto lock = store.open();
    const auto found = store.findComment(kind, numberOrZero(request.parameter(idName)));
    if (!found) {
        answer(reply, false, nullptr, "评论不存在");
        return;
    }
    DemoComment& comment = *found->comment;
    DemoReply added;
    added.id = store.newId();
    added.from = member;
    added.to = request.parameter("toPomar").empty() ? comment.author : request.parameter("toPomar");
    added.content = content;
    added.time = nowMilliseconds();
    comment.replies.push_back(added);
    store.keep(kind, found->itemId);
    answer(reply, true, replyJson(kind, comment, added, *store.world), "回复成功");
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
    if (found->comment->author != member) {
        answer(reply, false, nullptr, "只能删除自己的评论");
        return;
    }
    found->list->erase(found->list->begin() + (found->comment - found->list->data()));
    store.keep(kind, found->itemId);
    answer(reply, true, nullptr, "删除成功");
}

// The member's own reply of each kind.
void deleteReply(DemoCommentStore& store, int kind, const char* idName, const ServiceRequest& request, Json& reply)
{
    const std::string member = store.world->memberOf(request);
    const int64_t replyId = numberOrZero(request.parameter(idName));
    const auto lock = store.open();
    for (auto& [key, comments] : store.lists) {
        if (key.first != kind) {
            continue;
        }
        for (auto& comment : comments) {
            auto it = std::find_if(comment.replies.begin(), comment.replies.end(),
                                   [replyId](const DemoReply& r) { return r.id == replyId; });
            if (it == comment.replies.end()) {
                continue;
            }
            if (it->from != member) {
                answer(reply, false, nullptr, "只能删除自己的回复");
                return;
            }
            comment.replies.erase(it);
            store.keep(kind, key.second);
            answer(reply, true, nullptr, "删除成功");
            return;
        }
    }
    answer(reply, false, nullptr, "回复不存在");
}

// The routes of the comments: kind 0 news, 1 impression, 2 offline-event
// review, each with the name of its id parameter.
struct CommentRoute {
    const char* path;
    bool forMember;
    CommentAnswer answer;
    int kind;
    const char* idName;
};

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
    world.setCommentCounter(
        [weak = std::weak_ptr<DemoCommentStore>(store)](int kind, int64_t itemId) -> std::optional<int> {
            auto store = weak.lock();
            if (!store) {
                return std::nullopt;
            }
            const auto lock = store->open();
            // An item without a list (a column's own item nobody commented on) has none.
            auto it = store->lists.find({kind, itemId});
            return it == store->lists.end() ? 0 : int(it->second.size());
        });
}

}  // namespace

std::function<size_t()> installDemoComments(StandinService& service, std::shared_ptr<DemoWorld> world)
{
    auto store = std::make_shared<DemoCommentStore>();
    store->world = world;
    store->store = world->store();
    // Undone changes: the lists are made again from the store at the next request.
    world->addReloader([weak = std::weak_ptr<DemoCommentStore>(store)] {
        if (auto store = weak.lock()) {
            std::lock_guard lock(store->mutex);
            store->made = false;
            store->lists.clear();
            store->reviewsMade.clear();
        }
    });
    countCommentsFor(*world, store);
    for (const auto& route : kCommentRoutes) {
        StandinService::Handler handler = [store, route](const ServiceRequest& request, Json& reply) {
            route.answer(*store, route.kind, route.idName, request, reply);
        };
        if (route.forMember) {
            service.setMemberHandler(route.path, std::move(handler));
        } else {
            service.setHandler(route.path, std::move(handler));
        }
    }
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
