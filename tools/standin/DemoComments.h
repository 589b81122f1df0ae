#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace standin {

class DemoWorld;
class StandinService;

// Demo comments of the demo items: every article, interview, slow-life
// article and subject ("news/comment", by "newsId") and every impression
// ("impressCommentApi/list", by "impressEditId") has two pages of comments by
// the demo members, some with more than five replies, some with emoji codes,
// one answered by the demo account. "news/publish" and
// "impressCommentApi/publish" put a new comment by the requesting member
// (the one `world` finds for the request) at the top of the item's list.
// "oeyApi/comment/list/<id>" answers a few reviews of each offline event
// (numbered 1 to 999; any other id has none), made as they are asked for and
// kept from the first change of one of them: a read keeps nothing.
// Replies of each kind ("newsReplyMutual/publish", "impressReplyApi/publish",
// "oeyApi/comment/reply") join the end of their comment's replies and are
// answered as one reply object in "data"; the requesting member deletes his
// own comments ("news/comment/delete", "impressCommentApi/delete",
// "oeyApi/delete/comment") and replies ("news/reply/delete",
// "impressReplyApi/delete", "oeyApi/delete/comment/reply"), and later lists
// show every change. A list that changed is kept in the world's store, each
// comment and each reply a row of its own (DemoCommentStore), and read from
// it in the next run. A reply goes to "toPomar", a member number someone has
// (kDemoUnknownMember for any other), or without one to the comment's author.
// Returns how many comment lists the service holds (for its tests).
std::function<size_t()> installDemoComments(StandinService& service, std::shared_ptr<DemoWorld> world);

}  // namespace standin
