#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "news/records/newsReplyMutualList.h"
#include "news/records/replyInnerModel.h"
#include "platform/core/Json.h"

// The comment requests of the three item kinds (`replytype`: 0 news article,
// also interviews, slow-life articles and subjects; 1 impression; 2
// offline-event review), as one table: the path of each operation and its
// parameter names in the order they are sent. Ids of comments and replies go
// as numbers, item ids as the text the opener gave, "page" and "pageSize"
// as numbers. An operation a kind does not have (a comment on a review, any
// operation of an unknown kind) gives nothing.
namespace comment_wire {

inline constexpr int64_t kPageSize = 20;

enum class Operation { List, PublishComment, PublishReply, DeleteComment, DeleteReply };

struct Request {
    std::string path;            // below the service prefix
    platform::Json parameters;   // in the order sent
};

std::optional<Request> listComments(uint64_t kind, const std::string& itemId, int64_t page);
std::optional<Request> publishComment(uint64_t kind, const std::string& itemId, const std::string& content);
// `toPomar` is the member answered: the comment's author or the replier of the tapped reply.
std::optional<Request> publishReply(uint64_t kind, const replyInnerModel& comment, const std::string& toPomar,
                                    const std::string& content);
std::optional<Request> deleteComment(uint64_t kind, const replyInnerModel& comment);
std::optional<Request> deleteReply(uint64_t kind, int64_t replyId);

// The comment's id in the requests of its kind (`oecmtId` for reviews, `ID` otherwise).
int64_t commentId(uint64_t kind, const replyInnerModel& comment);
// The reply's id as a number: the leading digits of `oecmtrId` for reviews,
// of `nrmId` otherwise; 0 when there are none.
int64_t replyId(uint64_t kind, const newsReplyMutualList& reply);

// The review id as one path segment: every byte but letters, digits, "-",
// "_" and "~" percent-encoded, so that no "/", "?" or ".." reaches the path.
std::string pathSegment(const std::string& id);

}  // namespace comment_wire
