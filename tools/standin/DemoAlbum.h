#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/JsonFwd.h"

namespace standin {

class DemoWorld;
class StandinService;

// The pictures of the demo albums: "pictures/album/<name>.png" below the
// service host; the generator draws exactly these.
const std::vector<std::string>& demoAlbumPictures();

// The post text the demo service refuses, and its message.
inline constexpr const char* kRefusedAlbumText = "广告";
inline constexpr const char* kRefusedAlbumMessage = "动态含有违规内容";

// One comment under a demo album post.
struct DemoAlbumComment {
    int64_t id = 0;     // its row's id in the store
    std::string pomar;  // a demo member
    std::string message;
};

// The comments a post takes: the album's reply carries every comment of each
// post of its page, so a page of twenty posts carries at most 2,000 comments
// of at most 1,000 characters each. One more is refused with kAlbumCommentsFull.
inline constexpr size_t kAlbumCommentLimit = 100;
inline constexpr const char* kAlbumCommentsFull = "评论数已达上限";

// One post of a demo album.
struct DemoAlbumPost {
    int64_t id = 0;
    std::string owner;  // member number
    std::string content;
    std::vector<size_t> pictures;  // indexes into demoAlbumPictures()
    std::vector<std::string> uploadedPictures;  // addresses of pictures uploaded during the run
    std::vector<DemoAlbumComment> comments;
    int64_t star = 0;
    std::vector<std::string> starredBy;  // member numbers
    int64_t createTime = 0;               // milliseconds since 1970
};

// The demo albums for the life of the run: the demo account's album runs
// over two pages; the other demo members have a few posts each. Among them
// are posts without text, with one to nine pictures and one with more than
// nine, with and without comments, liked and not liked by the demo account.
std::vector<DemoAlbumPost> makeDemoAlbumPosts(int64_t now);

// A post as "friend/album/index" sends it, seen by `viewer` (its "hasStar"),
// its comments by the commenters as `world` knows them now.
platform::Json demoAlbumRecord(const DemoAlbumPost& post, const std::string& viewer, const DemoWorld& world);

// A post as the demo world keeps it (its comments are rows of their own),
// and back, with the comments an older row still carried; false when `kept`
// is no post.
platform::Json demoAlbumPostToJson(const DemoAlbumPost& post);
bool demoAlbumPostFromJson(const platform::Json& kept, DemoAlbumPost& post);

// Answers "friend/album/index" (a member's posts, newest first, paged),
// "friend/album/star" (a like, once per member), "friend/album/del" (the
// owner deletes a post, its comments and its pictures with it) and
// "friend/album/publish" (a comment; an empty text is refused, and one past
// kAlbumCommentLimit) and "friend/album/add" (a new post of the member with
// "content" and the comma-joined picture addresses "imgs", newest first; no
// address, or the content kRefusedAlbumText, is refused with a message) from
// the albums of `world`'s store ("album", one row a post, and
// "albumComment", one row a comment; the demo albums when it has none yet;
// an older store whose post rows carried their comments is converted), each
// change written as it is made. The requesting member is the one `world`
// finds for the request.
void installDemoAlbum(StandinService& service, std::shared_ptr<DemoWorld> world);

}  // namespace standin
