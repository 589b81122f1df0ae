/*
 * Builds the comment service requests from one static table indexed by operation and item kind.
 * make looks up the entry, drops the request when the kind has no such operation, and fills a "%@"
 * in the path with the item id, encoded as a single path segment. It then pairs the entry's
 * parameter names with the values in order. The public functions only choose the values each
 * operation sends and pick the id field that belongs to the kind.
 */
#include "news/comments/CommentWire.h"

#include <array>
#include <cctype>
#include <vector>

#include "news/ItemCounts.h"

namespace comment_wire {
namespace {

struct Entry {
    const char* path = nullptr;  // null: the kind has no such operation
    std::vector<const char*> names;
};

// Rows: the operations in the order of `Operation`; columns: kinds 0, 1, 2.
// A list path holding "%@" takes the item id in its place.
const std::array<std::array<Entry, 3>, 5>& table()
{
    // Row order must match the Operation enum, since a row is picked with size_t(operation).
    static const std::array<std::array<Entry, 3>, 5> rows = {{
        {{{"news/comment", {"page", "pageSize", "newsId"}},
          {"impressCommentApi/list", {"page", "pageSize", "impressEditId"}},
          {"oeyApi/comment/list/%@", {"page", "pageSize"}}}},
        {{{"news/publish", {"id", "content"}},
          {"impressCommentApi/publish", {"impressEditId", "content"}},
          {nullptr, {}}}},
        {{{"newsReplyMutual/publish", {"newsReplyId", "toPomar", "content"}},
          {"impressReplyApi/publish", {"impressCommentId", "toPomar", "content", "toUserName", "toUserImg"}},
          {"oeyApi/comment/reply", {"oecmtId", "toPomar", "content"}}}},
        {{{"news/comment/delete", {"commentId"}},
          {"impressCommentApi/delete", {"impressCommentId"}},
          {"oeyApi/delete/comment", {"oecmtId"}}}},
        {{{"news/reply/delete", {"replyId"}},
          {"impressReplyApi/delete", {"impressReplyId"}},
          {"oeyApi/delete/comment/reply", {"oecmtrId"}}}},
    }};
    return rows;
}

// The request of the table entry with its parameters named in order; the
// entry takes as many of `values` as it has names.
std::optional<Request> make(Operation operation, uint64_t kind, const std::vector<platform::Json>& values,
                            const std::string& itemId = "")
{
    // An unknown kind returns nothing, before any table index could overrun.
    if (kind > 2) {
        return std::nullopt;
    }
    const Entry& entry = table()[size_t(operation)][size_t(kind)];
    if (!entry.path) {
        return std::nullopt;
    }
    Request request;
    request.path = entry.path;
    if (const size_t at = request.path.find("%@"); at != std::string::npos) {
        request.path.replace(at, 2, pathSegment(itemId));
    }
    request.parameters = platform::Json::object();
    // Surplus values are dropped. For example, a kind 2 list gets {page, pageSize, id}, but its
    // entry has two names, so the id only goes into the path, as "oeyApi/comment/list/7".
    for (size_t i = 0; i < entry.names.size() && i < values.size(); ++i) {
        request.parameters[entry.names[i]] = values[i];
    }
    return request;
}

}  // namespace

std::optional<Request> listComments(uint64_t kind, const std::string& itemId, int64_t page)
{
    // The item id is passed twice: as a parameter for kinds 0 and 1, and as the path segment for
    // kind 2.
    return make(Operation::List, kind, {page, kPageSize, itemId}, itemId);
}

std::optional<Request> publishComment(uint64_t kind, const std::string& itemId, const std::string& content)
{
    // For kind 2 the entry's path is null, so this returns nothing.
    return make(Operation::PublishComment, kind, {itemId, content});
}

std::optional<Request> publishReply(uint64_t kind, const replyInnerModel& comment, const std::string& toPomar,
                                    const std::string& content)
{
    // Impression replies name the comment's author, whoever they answer.
    return make(Operation::PublishReply, kind, {commentId(kind, comment), toPomar, content, comment.name, comment.img});
}

std::optional<Request> deleteComment(uint64_t kind, const replyInnerModel& comment)
{
    return make(Operation::DeleteComment, kind, {commentId(kind, comment)});
}

std::optional<Request> deleteReply(uint64_t kind, int64_t replyId)
{
    return make(Operation::DeleteReply, kind, {replyId});
}

int64_t commentId(uint64_t kind, const replyInnerModel& comment)
{
    return kind == 2 ? comment.oecmtId : comment.ID;
}

int64_t replyId(uint64_t kind, const newsReplyMutualList& reply)
{
    return ItemCounts::integerValue(kind == 2 ? reply.oecmtrId : reply.nrmId);
}

std::string pathSegment(const std::string& id)
{
    static const char* const kHex = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : id) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            // Each byte becomes two uppercase hex digits: "/" (0x2F) gives "%2F", so "a/b" becomes
            // "a%2Fb".
            out += kHex[c & 15];
        }
    }
    return out;
}

}  // namespace comment_wire
