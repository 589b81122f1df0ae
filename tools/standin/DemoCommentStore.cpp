/*
 * Keeps the demo comment lists, by (kind, item), in memory and in a JsonRowStore. open() builds
 * them under the mutex: each list is made from fixed texts with times counted back from madeAt,
 * and lists the store already holds replace the made ones. It then converts an older run's one-row
 * lists and rebuilds two indexes, comment to item and reply to comment. Lookups go through those
 * indexes and answer pointers into the lists, which a caller uses while holding the lock from
 * open() and before the list changes again. The first change to a list writes every row of it;
 * later changes write or erase only the one row.
 */
#include "tools/standin/DemoCommentStore.h"

#include <algorithm>
#include <iterator>

#include "platform/core/Json.h"
#include "platform/core/JsonRowStore.h"
#include "platform/core/Log.h"
#include "tools/standin/DemoHome.h"
#include "tools/standin/DemoImpressions.h"
#include "tools/standin/DemoMembers.h"
#include "tools/standin/DemoNews.h"

namespace standin {
namespace {

using platform::Json;

// The parts of the store the comments are kept in.
constexpr const char* kCommentListPart = "commentLists";
constexpr const char* kCommentPart = "comment";
constexpr const char* kCommentReplyPart = "commentReply";
// An older run's part: one row a list, its comments with their replies in it.
constexpr const char* kOlderCommentPart = "comments";

// A list's key, and a comment's or a reply's row id (ids are unique within a kind).
std::string keyOf(int kind, int64_t id)
{
    // Kind 1 and id 42 give "1:42"; the same text names a list in kCommentListPart and a comment
    // or reply row in the other parts.
    return std::to_string(kind) + ":" + std::to_string(id);
}

// The kind and id of a key, nothing for a text that is no key.
std::optional<std::pair<int, int64_t>> parseKey(const std::string& key)
{
    // Text with no colon, a kind outside 0 to 2, or an id that number reads below zero (it is
    // given -1 as the fallback) is no key.
    const auto colon = key.find(':');
    if (colon == std::string::npos) {
        return std::nullopt;
    }
    const int64_t kind = number(key.substr(0, colon), -1);
    const int64_t id = number(key.substr(colon + 1), -1);
    if (kind < 0 || kind > 2 || id < 0) {
        return std::nullopt;
    }
    return std::pair{int(kind), id};
}

// A row without an id of zero or more, or without an author, is refused, and the callers skip it.
bool commentFromJson(const Json& row, DemoComment& comment)
{
    comment.id = int64Member(row, "id", -1);
    comment.author = textMember(row, "author");
    comment.content = textMember(row, "content");
    comment.time = int64Member(row, "time");
    return comment.id >= 0 && !comment.author.empty();
}

bool replyFromJson(const Json& row, DemoReply& reply)
{
    reply = DemoReply{int64Member(row, "id", -1), textMember(row, "from"), textMember(row, "to"),
                      textMember(row, "content"), int64Member(row, "time")};
    return reply.id >= 0 && !reply.from.empty();
}

// The comments of an older run's row (newest first there), their replies in
// them; oldest first.
std::vector<DemoComment> olderCommentsFromJson(const Json& kept)
{
    // A comment that fails commentFromJson is dropped along with all its replies; a reply that
    // fails is dropped on its own.
    std::vector<DemoComment> comments;
    for (const auto& row : kept) {
        DemoComment comment;
        if (!commentFromJson(row, comment)) {
            continue;
        }
        if (auto replies = row.find("replies"); replies != row.end() && replies->is_array()) {
            for (const auto& keptReply : *replies) {
                DemoReply reply;
                if (replyFromJson(keptReply, reply)) {
                    comment.replies.push_back(std::move(reply));
                }
            }
        }
        comments.push_back(std::move(comment));
    }
    std::reverse(comments.begin(), comments.end());
    return comments;
}

constexpr int kCommentsPerItem = 26;  // a full page and a short one
constexpr int64_t kHour = 3600 * 1000;

// The demo members other than the demo account, in turn.
const DemoMember& commenter(int index)
{
    // Index 0, the demo account, is skipped: with five members, index 7 gives member 1 + 7 % 4 =
    // 4. This needs at least two members.
    const auto& members = demoMembers();
    return members[1 + size_t(index) % (members.size() - 1)];
}

std::vector<DemoComment> makeComments(int64_t itemId, int64_t now)
{
    static const char* const kTexts[] = {
        "写得真好[:D]",         "同意，慢慢来才看得清楚。",  "周末想去试试[;)]",
        "收藏了，晚上再细读。", "这样的生活态度很喜欢[+o(]", "有同感，身边也有这样的人。",
        "请问活动还能报名吗？", "看完心情很好[:p]",
    };
    // The second page's comments say something of their own.
    static const char* const kLaterTexts[] = {
        "后排留名", "路过，点个赞", "希望多写一些这样的文章", "第一次留言，请多关照[:D]", "转给朋友看了", "期待下一篇"};
    static const char* const kReplyTexts[] = {"说得对[:D]", "我也这么想", "一起呀",   "哈哈哈[;)]",
                                              "谢谢分享",   "有道理",     "同去同去", "+1"};
    std::vector<DemoComment> comments;
    for (int k = 1; k <= kCommentsPerItem; ++k) {
        DemoComment comment;
        // Ids are the item id times 1000 plus k, so item 12 gets 12001 to 12026. k = 1 is the
        // newest, an hour old, and k = 26 is the oldest.
        comment.id = itemId * 1000 + k;
        comment.author = commenter(k).pomar;
        comment.content =
            k > 20 ? kLaterTexts[size_t(k - 21) % std::size(kLaterTexts)] : kTexts[size_t(k) % std::size(kTexts)];
        comment.time = now - k * kHour;
        // Every third comment gets two replies, and comments 1 and 4 get seven and six; comment 2
        // gets its two replies below.
        int replies = k % 3 == 0 ? 2 : 0;
        if (k == 1) {
            replies = 7;
        } else if (k == 4) {
            replies = 6;
        }
        for (int j = 0; j < replies; ++j) {
            DemoReply reply;
            // Reply ids are the comment id times 10 plus j, so comment 12001 has replies 120010 to
            // 120016. Keeping each comment under ten replies keeps these ids apart from the next
            // comment's.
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
            comment.replies.push_back(
                {comment.id * 10 + 1, comment.author, comment.author, "欢迎一起", comment.time + 2 * 60 * 1000});
        }
        comments.push_back(std::move(comment));
    }
    // Made newest first, kept oldest first.
    std::reverse(comments.begin(), comments.end());
    return comments;
}

constexpr int64_t kFirstReviewId = 7000;
constexpr int64_t kReviewsPerEvent = 3;

}  // namespace

std::vector<DemoComment> makeDemoReviews(int64_t eventId, int64_t now)
{
    static const char* const kReviews[kReviewsPerEvent] = {"活动组织得很用心[:D]", "主持人很有趣，下次还来",
                                                           "认识了好几个新朋友"};
    std::vector<DemoComment> reviews;
    for (int k = 0; k < int(std::size(kReviews)); ++k) {
        DemoComment review;
        // Review ids are 7000 + (event % 1000) * 10 + k: event 5 gets 7050, 7051 and 7052, which
        // makeReviewsOf reads back as event 5.
        review.id = kFirstReviewId + eventId % (kDemoEventCount + 1) * 10 + k;
        review.author = commenter(k).pomar;
        review.content = kReviews[k];
        review.time = now - (k + 1) * kHour;
        reviews.push_back(std::move(review));
    }
    std::reverse(reviews.begin(), reviews.end());
    return reviews;
}

std::unique_lock<std::mutex> DemoCommentStore::open()
{
    std::unique_lock lock(mutex);
    // Once made, the lists stay until forget(); either way the lock is returned held.
    if (made_) {
        return lock;
    }
    made_ = true;
    // madeAt is set only once, so lists made again after forget() carry the same times.
    if (madeAt == 0) {
        madeAt = nowMilliseconds();
    }
    lists.clear();
    kept_.clear();
    reviewsMade_.clear();
    for (const auto& item : demoNewsItems()) {
        // Impression items go in kind 1 and every other news item in kind 0.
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
    readKeptLists();
    ids.load(*store, 0);
    // Runs after the kept lists are read, so a list already kept in the newer rows is not
    // overwritten by its older one-row copy.
    convertOlderRows();
    itemOf_.clear();
    commentOf_.clear();
    for (const auto& [list, comments] : lists) {
        index(list.first, list.second);
    }
    return lock;
}

void DemoCommentStore::index(int kind, int64_t itemId)
{
    // lists[] creates an empty list for a key it lacks. A comment id seen twice in a kind points
    // to the list indexed last.
    for (const auto& comment : lists[{kind, itemId}]) {
        itemOf_[{kind, comment.id}] = itemId;
        for (const auto& reply : comment.replies) {
            commentOf_[{kind, reply.id}] = comment.id;
        }
    }
}

void DemoCommentStore::forget()
{
    std::lock_guard lock(mutex);
    // Only the flag is dropped: the next open() rebuilds every list from the made texts and the
    // store.
    made_ = false;
}

void DemoCommentStore::readKeptLists()
{
    for (const auto& [key, row] : store->rows(kCommentListPart)) {
        if (const auto list = parseKey(key)) {
            kept_.insert(*list);
            // A kept list is emptied first, so a list whose comments were all deleted stays empty
            // rather than falling back to the made comments.
            lists[*list].clear();
            if (list->first == 2) {
                // Kept review lists are marked as made, so makeReviewsOf does not replace them.
                reviewsMade_.insert(list->second);
            }
        }
    }
    // The rows were written oldest first, as the lists hold them.
    for (const auto& [key, row] : store->rows(kCommentPart)) {
        DemoComment comment;
        const std::pair list{intMember(row, "kind", -1), int64Member(row, "itemId", -1)};
        if (commentFromJson(row, comment) && kept_.count(list)) {
            lists[list].push_back(std::move(comment));
        }
    }
    // The pointers are taken only after every comment row is in, so no later push_back moves the
    // vectors under them. A reply whose comment is unknown is dropped.
    std::map<std::pair<int, int64_t>, DemoComment*> byId;  // (kind, comment id) -> the comment
    for (const auto& list : kept_) {
        for (auto& comment : lists[list]) {
            byId[{list.first, comment.id}] = &comment;
        }
    }
    for (const auto& [key, row] : store->rows(kCommentReplyPart)) {
        DemoReply reply;
        auto comment = byId.find({intMember(row, "kind", -1), int64Member(row, "commentId", -1)});
        if (replyFromJson(row, reply) && comment != byId.end()) {
            comment->second->replies.push_back(std::move(reply));
        }
    }
}

void DemoCommentStore::convertOlderRows()
{
    const auto older = store->rows(kOlderCommentPart);
    if (older.empty()) {
        return;
    }
    // All of it or none: an older row goes only with its comments written as rows.
    platform::JsonRowStore::Batch batch(store);
    for (const auto& [key, kept] : older) {
        const auto list = parseKey(key);
        if (!list || !kept.is_array()) {
            continue;  // no comments of an item: left as it was found
        }
        // A list already kept in the newer rows wins; the older row is erased either way.
        if (!kept_.count(*list)) {
            lists[*list] = olderCommentsFromJson(kept);
            if (list->first == 2) {
                reviewsMade_.insert(list->second);
            }
            keepList(list->first, list->second);
        }
        store->erase(kOlderCommentPart, key);
    }
    // On failure only a warning is logged; the lists in memory keep the converted comments for
    // this run.
    if (!batch.commit()) {
        platform::debugLog(platform::LogLevel::Warning, "standin: the older comment lists could not be converted");
    }
}

std::optional<DemoCommentStore::Found> DemoCommentStore::findComment(int kind, int64_t id)
{
    // A review's event list is made first, so a review of an event nobody has opened yet can still
    // be found.
    if (kind == 2) {
        makeReviewsOf(id);
    }
    auto item = itemOf_.find({kind, id});
    if (item == itemOf_.end()) {
        return std::nullopt;
    }
    // Found holds raw pointers into this vector; they stay good only until the list gains or loses
    // a comment or the lists are made again.
    auto& comments = lists[{kind, item->second}];
    // Newest first: the comments most often answered or deleted.
    for (auto comment = comments.rbegin(); comment != comments.rend(); ++comment) {
        if (comment->id == id) {
            return Found{&comments, &*comment, item->second};
        }
    }
    return std::nullopt;
}

std::optional<DemoCommentStore::FoundReply> DemoCommentStore::findReply(int kind, int64_t id)
{
    auto comment = commentOf_.find({kind, id});
    // A reply whose comment id is not indexed, or whose comment is gone, answers nothing.
    const auto found = comment == commentOf_.end() ? std::nullopt : findComment(kind, comment->second);
    if (!found) {
        return std::nullopt;
    }
    const auto& replies = found->comment->replies;
    for (size_t i = replies.size(); i-- > 0;) {
        if (replies[i].id == id) {
            return FoundReply{*found, i};
        }
    }
    return std::nullopt;
}

const DemoComment& DemoCommentStore::add(int kind, int64_t itemId, DemoComment comment)
{
    auto& comments = lists[{kind, itemId}];
    itemOf_[{kind, comment.id}] = itemId;
    comments.push_back(std::move(comment));
    // At a list's first change, keepList writes the whole list, the new comment included; after
    // that only the new row is written.
    if (!kept_.count({kind, itemId})) {
        keepList(kind, itemId);
    } else {
        putComment(kind, itemId, comments.back());
    }
    // The reference points into the vector and stays good only until the vector next grows.
    return comments.back();
}

const DemoReply& DemoCommentStore::add(int kind, const Found& found, DemoReply reply)
{
    DemoComment& comment = *found.comment;
    commentOf_[{kind, reply.id}] = comment.id;
    comment.replies.push_back(std::move(reply));
    if (!kept_.count({kind, found.itemId})) {
        keepList(kind, found.itemId);
    } else {
        putReply(kind, comment, comment.replies.back());
    }
    return comment.replies.back();
}

void DemoCommentStore::remove(int kind, const Found& found)
{
    // The comment is moved out before the erase, so its id and replies can still be unindexed and
    // erased from the store; its position is the pointer's offset from the vector's start.
    const DemoComment gone = std::move(*found.comment);
    found.list->erase(found.list->begin() + (found.comment - found.list->data()));
    itemOf_.erase({kind, gone.id});
    for (const auto& reply : gone.replies) {
        commentOf_.erase({kind, reply.id});
    }
    // If the list is not kept yet, none of it is in the store to erase, so keepList writes what
    // remains.
    if (!kept_.count({kind, found.itemId})) {
        // The made comments that stay are kept from now on.
        keepList(kind, found.itemId);
        return;
    }
    store->erase(kCommentPart, keyOf(kind, gone.id));
    for (const auto& reply : gone.replies) {
        store->erase(kCommentReplyPart, keyOf(kind, reply.id));
    }
}

void DemoCommentStore::remove(int kind, const FoundReply& found)
{
    auto& replies = found.comment.comment->replies;
    const int64_t id = replies[found.index].id;
    // found.index counts from the start of the replies, so it must come from a findReply made
    // since the replies last changed.
    replies.erase(replies.begin() + std::ptrdiff_t(found.index));
    commentOf_.erase({kind, id});
    if (!kept_.count({kind, found.comment.itemId})) {
        keepList(kind, found.comment.itemId);
    } else {
        store->erase(kCommentReplyPart, keyOf(kind, id));
    }
}

void DemoCommentStore::makeReviewsOf(int64_t reviewId)
{
    // Undoes makeDemoReviews' numbering: 7052 gives event 5 and place 2 and is taken. 7053 (place
    // 3), ids below 7000, event 0, events above kDemoEventCount and events already made are not.
    const int64_t eventId = (reviewId - kFirstReviewId) / 10;
    if (reviewId < kFirstReviewId || (reviewId - kFirstReviewId) % 10 >= kReviewsPerEvent || eventId < 1 ||
        eventId > kDemoEventCount || reviewsMade_.count(eventId)) {
        return;
    }
    reviewsMade_.insert(eventId);
    // Made from madeAt, so the reviews carry the same times whenever they are made.
    lists[{2, eventId}] = makeDemoReviews(eventId, madeAt);
    index(2, eventId);
}

void DemoCommentStore::putComment(int kind, int64_t itemId, const DemoComment& comment) const
{
    // The row names its kind and item so readKeptLists can put it back in its list; writing the
    // same comment again replaces its row.
    store->put(kCommentPart, keyOf(kind, comment.id),
               Json{{"kind", kind},
                    {"itemId", itemId},
                    {"id", comment.id},
                    {"author", comment.author},
                    {"content", comment.content},
                    {"time", comment.time}});
}

void DemoCommentStore::putReply(int kind, const DemoComment& comment, const DemoReply& reply) const
{
    // A reply row names its comment's id, the link readKeptLists follows to reattach the reply.
    store->put(kCommentReplyPart, keyOf(kind, reply.id),
               Json{{"kind", kind},
                    {"commentId", comment.id},
                    {"id", reply.id},
                    {"from", reply.from},
                    {"to", reply.to},
                    {"content", reply.content},
                    {"time", reply.time}});
}

void DemoCommentStore::keepList(int kind, int64_t itemId)
{
    kept_.insert({kind, itemId});
    // The empty row marks the list as kept, so a list emptied of comments is still known as kept
    // when it is read back.
    store->put(kCommentListPart, keyOf(kind, itemId), Json::object());
    // Oldest first, as later comments follow them.
    for (const auto& comment : lists[{kind, itemId}]) {
        putComment(kind, itemId, comment);
        for (const auto& reply : comment.replies) {
            putReply(kind, comment, reply);
        }
    }
}

}  // namespace standin
