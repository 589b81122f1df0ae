#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tools/standin/DemoReplies.h"

namespace platform {
class JsonRowStore;
}

namespace standin {

class DemoWorld;

// One reply under a demo comment.
struct DemoReply {
    int64_t id = 0;
    std::string from;  // member numbers
    std::string to;
    std::string content;
    int64_t time = 0;
};

// One comment of an item, with its replies oldest first.
struct DemoComment {
    int64_t id = 0;
    std::string author;
    std::string content;
    int64_t time = 0;
    std::vector<DemoReply> replies;
};

// The offline events, numbered from 1; their reviews are numbered by event.
inline constexpr int64_t kDemoEventCount = 999;

// A few reviews of an offline event, the same for every event, their ages
// counted back from `now`; oldest first.
std::vector<DemoComment> makeDemoReviews(int64_t eventId, int64_t now);

// The comment lists by kind (0 news, 1 impression, 2 offline-event review)
// and item id, each oldest first (a new comment joins the end; the lists are
// shown from it): the news and impression lists are made by the first request
// that comes, the reviews of an event when one of them first changes.
//
// From its first change (a comment or a reply published or deleted) a list
// is kept in the world's store: the list noted in the part "commentLists",
// each comment a row of its own ("comment") and each reply too
// ("commentReply"), so a new comment writes its own row whatever the length
// of its list. A store of an older run that kept each list in one row (the
// part "comments") is converted when the lists are first opened.
struct DemoCommentStore {
    // Locks the store, its lists made (or read again after a reload).
    std::unique_lock<std::mutex> open();

    struct Found {
        std::vector<DemoComment>* list = nullptr;
        DemoComment* comment = nullptr;
        int64_t itemId = 0;
    };
    // The comment of the kind with the id, in whichever list it is (an
    // event's reviews are made among the lists when one is looked for).
    std::optional<Found> findComment(int kind, int64_t id);
    struct FoundReply {
        Found comment;
        size_t index = 0;  // in the comment's replies
        const DemoReply& reply() const { return comment.comment->replies[index]; }
    };
    std::optional<FoundReply> findReply(int kind, int64_t id);

    // A new id for a comment or a reply: above those of the made comments and their replies.
    int64_t newId() { return ids.take(*store); }
    // A new comment at the end of its item's list, a new reply at the end of
    // its comment's, each kept: its own row, or every row of the list at its
    // first change. Answers what was added.
    const DemoComment& add(int kind, int64_t itemId, DemoComment comment);
    const DemoReply& add(int kind, const Found& found, DemoReply reply);
    // Takes a comment out of its list (its replies with it), a reply out of its comment.
    void remove(int kind, const Found& found);
    void remove(int kind, const FoundReply& found);
    // Makes the lists again at the next open (what a refused request changed is undone).
    void forget();

    std::mutex mutex;
    int64_t madeAt = 0;  // the time the made lists' ages count back from (the same when made again)
    std::map<std::pair<int, int64_t>, std::vector<DemoComment>> lists;
    std::shared_ptr<DemoWorld> world;
    std::shared_ptr<platform::JsonRowStore> store;

private:
    using Key = std::pair<int, int64_t>;  // (kind, id)
    // Puts the made reviews of the event a review id belongs to among the
    // lists, unless they are there.
    void makeReviewsOf(int64_t reviewId);
    // Notes where the comments of a list, and their replies, are.
    void index(int kind, int64_t itemId);
    // Notes the list as kept and writes each of its comments and replies.
    void keepList(int kind, int64_t itemId);
    void putComment(int kind, int64_t itemId, const DemoComment& comment) const;
    void putReply(int kind, const DemoComment& comment, const DemoReply& reply) const;
    // The kept lists from the store, over the made ones.
    void readKeptLists();
    void convertOlderRows();

    bool made_ = false;
    std::set<Key> kept_;                // the lists the store holds, by (kind, item)
    std::set<int64_t> reviewsMade_;     // the events whose reviews are among the lists
    std::map<Key, int64_t> itemOf_;     // a comment's item
    std::map<Key, int64_t> commentOf_;  // a reply's comment
    DemoIdCounter ids{"nextCommentId", 100'000'000};
};

}  // namespace standin
