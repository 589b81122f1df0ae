/*
 * Serves the demo album routes from posts held in memory and mirrored into the world's row store,
 * with one "album" row per post and one "albumComment" row per comment. installDemoAlbum loads the
 * posts, making the demo set on a first run, and tells the world which uploads each post shows. It
 * then registers a reloader and installs the five routes. Handlers lock the shared Albums before
 * touching its posts, change the vector and write or erase the matching rows. Loading also turns
 * comments that older post rows still carried into comment rows, inside one batch.
 */
#include "tools/standin/DemoAlbum.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>

#include "platform/core/Json.h"
#include "platform/core/JsonRowStore.h"
#include "platform/core/Log.h"
#include "tools/standin/DemoMembers.h"
#include "tools/standin/DemoReplies.h"
#include "tools/standin/DemoTextBounds.h"
#include "tools/standin/DemoRequestNumbers.h"
#include "tools/standin/DemoWorld.h"
#include "tools/standin/StandinService.h"

namespace standin {
namespace {

using platform::Json;

// makeDemoAlbumPosts indexes this modulo its size, so a post's index picks its text. The empty
// entries give the posts without text.
const char* const kPostTexts[] = {
    "周末去西湖边骑车，风很舒服",
    "今天做的戚风终于没有塌[:D]",
    "",
    "下班路上的晚霞，停下来拍了几张。城市的灯一盏一盏亮起来，突然觉得今天也没那么累了。",
    "新买的多肉，希望这次能养活",
    "",
    "和朋友去看了一场展览，每一幅都想带回家",
    "雨后的街道",
};

// Picked modulo its size from the post index plus the comment's position, so neighbouring comments
// differ.
const char* const kComments[] = {
    "好美啊！", "下次带上我[:p]", "这是哪里？", "拍得真好", "羡慕了", "周末一起去吧", "看起来好好吃",
};

// An album change carried out: its message, and an empty object as data.
void succeedWithMessage(Json& reply, const std::string& message)
{
    // Every album change answers with this shape, so a client reads "message" and finds "data" an
    // object, never null.
    reply = {{"success", 1}, {"code", 1}, {"message", message}, {"data", Json::object()}};
}

// These are the store's table names. Rows kept under other names would not be read back by
// loadAlbums.
constexpr const char* kAlbumPart = "album";
constexpr const char* kAlbumCommentPart = "albumComment";

Json albumCommentToJson(int64_t postId, const DemoAlbumComment& comment)
{
    return {{"postId", postId}, {"pomar", comment.pomar}, {"message", comment.message}};
}

// What an album post is called among the holders of the uploads it shows.
std::string albumHolder(int64_t postId)
{
    // For example, post 512 becomes "album:512". Showing, releasing and the start-up report all
    // name a post's uploads through this, so the holder given when showing matches the one given
    // when releasing.
    return "album:" + std::to_string(postId);
}

// The album state shared by the routes and the reloader. The mutex guards posts and the id
// counters' use.
struct Albums {
    std::mutex mutex;
    // Kept newest first by the sort in makeDemoAlbumPosts and by addPost inserting at the front.
    // listPosts pages in this order.
    std::vector<DemoAlbumPost> posts;  // newest first
    std::shared_ptr<platform::JsonRowStore> store;
    std::shared_ptr<DemoWorld> world;
    // Each counter is loaded with the highest id found when loading, and take hands out new ids
    // through the store.
    DemoIdCounter postIds{"nextAlbumPostId"};
    DemoIdCounter commentIds{"nextAlbumCommentId"};

    // The pointer points into the vector, so any insert or erase invalidates it. Use it only under
    // the mutex and before such changes.
    DemoAlbumPost* find(int64_t id)
    {
        auto it = std::find_if(posts.begin(), posts.end(), [id](const DemoAlbumPost& p) { return p.id == id; });
        return it == posts.end() ? nullptr : &*it;
    }
    // Writes the post's own row; its comments are rows of their own.
    void keep(const DemoAlbumPost& post) { store->put(kAlbumPart, std::to_string(post.id), demoAlbumPostToJson(post)); }
    // Only the comment's own row is written; the post row stays as it is.
    void keepComment(int64_t postId, const DemoAlbumComment& comment)
    {
        store->put(kAlbumCommentPart, std::to_string(comment.id), albumCommentToJson(postId, comment));
    }
    // Forgets a deleted post, its comments with it.
    void forget(const DemoAlbumPost& post)
    {
        // Erases the post row and each of its comment rows. Callers must do this before erasing
        // the post from the vector.
        store->erase(kAlbumPart, std::to_string(post.id));
        for (const auto& comment : post.comments) {
            store->erase(kAlbumCommentPart, std::to_string(comment.id));
        }
    }
};

}  // namespace

// Kept posts store indexes into this list, so reordering or removing names changes or drops
// pictures of already stored posts.
const std::vector<std::string>& demoAlbumPictures()
{
    static const std::vector<std::string> names = {"sunrise", "meadow", "ocean", "dusk",    "snow",  "lantern",
                                                   "tea",     "garden", "stars", "rain",    "kite",  "autumn"};
    return names;
}

// The result depends only on demoMembers() and `now`. Post ids count up from 500 and comment ids
// from 1. The demo account, members.front(), gets the first 24 posts. The result is sorted newest
// first.
std::vector<DemoAlbumPost> makeDemoAlbumPosts(int64_t now)
{
    const auto& members = demoMembers();
    const size_t pictureCount = demoAlbumPictures().size();
    std::vector<DemoAlbumPost> posts;
    int64_t id = 500;
    int64_t commentId = 0;
    int64_t age = 0;
    // For example, with twelve pictures, index 5 and three pictures give the indexes 5, 6 and 7.
    // The first comment is written by member (5+0+1) % size. The stars start at (5*3) % 11 = 4,
    // and one more when the demo account liked the post.
    auto add = [&](const std::string& owner, size_t index, size_t pictures, size_t comments, bool likedByDemo) {
        DemoAlbumPost post;
        post.id = id++;
        post.owner = owner;
        post.content = kPostTexts[index % std::size(kPostTexts)];
        for (size_t i = 0; i < pictures; ++i) {
            post.pictures.push_back((index + i) % pictureCount);
        }
        for (size_t i = 0; i < comments; ++i) {
            const DemoMember& by = members[(index + i + 1) % members.size()];
            post.comments.push_back({++commentId, by.pomar, kComments[(index + i) % std::size(kComments)]});
        }
        post.star = int64_t((index * 3) % 11);
        if (likedByDemo) {
            post.starredBy.push_back(members.front().pomar);
            post.star += 1;
        }
        // The age only grows: post 0 is 5 h (18,000,000 ms) old, and post 1 is 18,000,000 + 5 h +
        // 1*7 min = 36,420,000 ms old. Each added post is therefore older than every earlier one.
        age += 5 * 3600 * 1000LL + int64_t(index) * 7 * 60 * 1000;
        post.createTime = now - age;
        posts.push_back(std::move(post));
    };
    // The demo account: 24 posts, two pages; the second post carries twelve addresses.
    const std::string demo = members.front().pomar;
    // There are 24 counts, one per demo post. The second, 12, uses every picture and is the one
    // post with more than nine.
    const size_t demoPictures[] = {3, 12, 1, 9, 0, 4, 6, 7, 2, 5, 8, 3, 1, 2, 4, 9, 6, 1, 3, 2, 5, 7, 1, 4};
    for (size_t i = 0; i < std::size(demoPictures); ++i) {
        // Gives 0 to 3 comments (i % 4), and the demo account likes posts 1, 4, 7 and so on (i % 3
        // == 1).
        add(demo, i, demoPictures[i], i % 4, i % 3 == 1);
    }
    // Everyone else: a few posts each.
    for (size_t m = 1; m < members.size(); ++m) {
        // Member m gets 3 + m % 3 posts, that is three to five, with their indexes starting at m.
        for (size_t i = 0; i < 3 + m % 3; ++i) {
            add(members[m].pomar, m + i, 1 + (m * 2 + i * 3) % 9, (m + i) % 3, (m + i) % 2 == 0);
        }
    }
    std::stable_sort(posts.begin(), posts.end(),
                     [](const DemoAlbumPost& a, const DemoAlbumPost& b) { return a.createTime > b.createTime; });
    return posts;
}

Json demoAlbumPostToJson(const DemoAlbumPost& post)
{
    return {{"id", post.id},
            {"owner", post.owner},
            {"content", post.content},
            {"pictures", post.pictures},
            {"uploadedPictures", post.uploadedPictures},
            {"star", post.star},
            {"starredBy", post.starredBy},
            {"createTime", post.createTime}};
}

// The post is reset first, so a rejected row leaves an empty post. A negative or missing id or an
// empty owner rejects the row.
bool demoAlbumPostFromJson(const Json& kept, DemoAlbumPost& post)
{
    post = DemoAlbumPost();
    post.id = int64Member(kept, "id", -1);
    post.owner = textMember(kept, "owner");
    if (post.id < 0 || post.owner.empty()) {
        return false;
    }
    post.content = textMember(kept, "content");
    if (auto pictures = kept.find("pictures"); pictures != kept.end() && pictures->is_array()) {
        for (const auto& index : *pictures) {
            // Non-integer, negative or out-of-range picture indexes are skipped rather than
            // failing the row.
            if (index.is_number_unsigned() && index.get<size_t>() < demoAlbumPictures().size()) {
                post.pictures.push_back(index.get<size_t>());
            }
        }
    }
    post.uploadedPictures = textsMember(kept, "uploadedPictures");
    if (auto comments = kept.find("comments"); comments != kept.end() && comments->is_array()) {
        for (const auto& comment : *comments) {
            if (!textMember(comment, "pomar").empty()) {
                // Comments from an older row get id 0 here. loadAlbumComments then gives them real
                // ids and rows of their own; entries without a commenter are dropped.
                post.comments.push_back({0, textMember(comment, "pomar"), textMember(comment, "message")});
            }
        }
    }
    post.star = int64Member(kept, "star");
    post.starredBy = textsMember(kept, "starredBy");
    post.createTime = int64Member(kept, "createTime");
    return true;
}

// Built-in pictures come first as service addresses, then the uploaded addresses as stored.
Json demoAlbumRecord(const DemoAlbumPost& post, const std::string& viewer, const DemoWorld& world)
{
    Json imgs = Json::array();
    for (size_t index : post.pictures) {
        imgs.push_back(demoServiceURL("pictures/album/" + demoAlbumPictures()[index] + ".png"));
    }
    for (const auto& url : post.uploadedPictures) {
        imgs.push_back(url);
    }
    Json comments = Json::array();
    for (const auto& comment : post.comments) {
        // A commenter the world no longer knows still shows: gender "1", the pomar as the name, no
        // avatar and ranking 0.
        const std::optional<DemoMember> by = world.member(comment.pomar);
        comments.push_back({{"gender", by ? by->gender : "1"},
                            {"userName", by ? by->userName : comment.pomar},
                            {"hxKey", demoHxKey(comment.pomar)},
                            {"message", comment.message},
                            {"userImg", by ? by->avatarURL() : ""},
                            {"ranking", by ? by->ranking : 0},
                            {"pomar", comment.pomar}});
    }
    // "hasStar" is true only if this viewer is among starredBy.
    const bool starred = std::find(post.starredBy.begin(), post.starredBy.end(), viewer) != post.starredBy.end();
    return {{"id", post.id},          {"content", post.content}, {"imgs", imgs},
            {"comment", comments},    {"star", post.star},       {"hasStar", starred},
            {"createTime", post.createTime}};
}

namespace {

// "friend/album/index": a page of the member's posts, newest first.
void listPosts(Albums& albums, const ServiceRequest& request, Json& reply)
{
    // The owner's posts are gathered in vector order, newest first. The page bounds are taken
    // against that count, and the records are built under the lock.
    const std::string viewer = albums.world->memberOf(request);
    const std::string owner = request.parameter("pomar");
    const DemoPage page = demoPage(request, 20);
    std::lock_guard lock(albums.mutex);
    std::vector<const DemoAlbumPost*> owned;
    for (const auto& post : albums.posts) {
        if (post.owner == owner) {
            owned.push_back(&post);
        }
    }
    Json data = Json::array();
    for (size_t i = page.first(owned.size()); i < page.last(owned.size()); ++i) {
        data.push_back(demoAlbumRecord(*owned[i], viewer, *albums.world));
    }
    reply = {{"success", 1}, {"code", 1}, {"message", ""}, {"data", data}};
}

// "friend/album/star": a like, once per member.
void likePost(Albums& albums, const ServiceRequest& request, Json& reply)
{
    const std::string viewer = albums.world->memberOf(request);
    std::lock_guard lock(albums.mutex);
    // A missing or non-numeric id becomes -1 and is answered as a missing post unless a post has
    // that id.
    DemoAlbumPost* post = albums.find(number(request.parameter("id"), -1));
    if (!post) {
        refuse(reply, "动态不存在");
        return;
    }
    // One like per member: a second one is refused and the count stays the same.
    if (std::find(post->starredBy.begin(), post->starredBy.end(), viewer) != post->starredBy.end()) {
        refuse(reply, kDemoAlreadyLiked);
        return;
    }
    post->starredBy.push_back(viewer);
    post->star += 1;
    // The whole post row is rewritten, carrying the new starredBy and star.
    albums.keep(*post);
    succeedWithMessage(reply, "点赞成功");
}

// "friend/album/del": the owner's post, its likes (in its row), its comments
// and its pictures (where nothing else shows them) with it.
void deletePost(Albums& albums, const ServiceRequest& request, Json& reply)
{
    const std::string viewer = albums.world->memberOf(request);
    std::lock_guard lock(albums.mutex);
    const int64_t id = number(request.parameter("id"), -1);
    DemoAlbumPost* post = albums.find(id);
    if (!post) {
        refuse(reply, "动态不存在");
        return;
    }
    if (post->owner != viewer) {
        refuse(reply, "只能删除自己的动态");
        return;
    }
    // The uploads are released before anything else changes. If the world cannot keep that, the
    // post stays in memory and in the store.
    if (!albums.world->releaseUploads({{albumHolder(id), post->uploadedPictures}})) {
        refuse(reply, StandinService::kNotKeptMessage);
        return;
    }
    // The rows are forgotten while `post` is still valid; the erase below invalidates it.
    albums.forget(*post);
    albums.posts.erase(
        std::remove_if(albums.posts.begin(), albums.posts.end(), [id](const DemoAlbumPost& p) { return p.id == id; }),
        albums.posts.end());
    succeedWithMessage(reply, "删除成功");
}

// "friend/album/publish": a comment of the member under the post.
void commentPost(Albums& albums, const ServiceRequest& request, Json& reply)
{
    const std::string viewer = albums.world->memberOf(request);
    const std::string content = request.parameter("content");
    std::lock_guard lock(albums.mutex);
    DemoAlbumPost* post = albums.find(number(request.parameter("id"), -1));
    if (!post) {
        refuse(reply, "动态不存在");
        return;
    }
    // The checks run in order: missing post, empty text, text bound, comment limit. The first that
    // fails decides the message.
    if (content.empty()) {
        refuse(reply, "评论内容不能为空");
        return;
    }
    if (const char* refusal = demoTextRefusal(content, kDemoCommentBound)) {
        refuse(reply, refusal);
        return;
    }
    // The limit is 100, so once a post has 100 comments the 101st is refused.
    if (post->comments.size() >= kAlbumCommentLimit) {
        refuse(reply, kAlbumCommentsFull);
        return;
    }
    post->comments.push_back({albums.commentIds.take(*albums.store), viewer, content});
    albums.keepComment(post->id, post->comments.back());
    succeedWithMessage(reply, "评论成功");
}

// "friend/album/add": a new post of the member with its uploaded pictures, newest first.
void addPost(Albums& albums, const ServiceRequest& request, Json& reply)
{
    // The checks before the lock read only the request and the world. The lock is taken just for
    // the id and the insert.
    const std::string viewer = albums.world->memberOf(request);
    const std::string content = request.parameter("content");
    std::vector<std::string> urls = request.list("imgs");
    if (urls.empty()) {
        refuse(reply, "请上传图片");
        return;
    }
    if (urls.size() > kDemoPostPictures) {
        refuse(reply, kDemoPostPicturesTooMany);
        return;
    }
    // Every address must be one of the viewer's own uploads; one foreign address refuses the whole
    // post.
    for (const auto& url : urls) {
        if (!albums.world->uploadOf(viewer, url)) {
            refuse(reply, kDemoNotOwnUpload);
            return;
        }
    }
    // Only an exact match of the whole text is refused here; other text goes through
    // demoTextRefusal.
    if (content == kRefusedAlbumText) {
        refuse(reply, kRefusedAlbumMessage);
        return;
    }
    if (const char* refusal = demoTextRefusal(content, kDemoAlbumPostBound)) {
        refuse(reply, refusal);
        return;
    }
    std::lock_guard lock(albums.mutex);
    DemoAlbumPost post;
    post.id = albums.postIds.take(*albums.store);
    post.owner = viewer;
    post.content = content;
    post.uploadedPictures = std::move(urls);
    post.createTime = nowMilliseconds();
    // If the world cannot record what this post shows, nothing is written or inserted for the
    // post.
    if (!albums.world->showUploads({{albumHolder(post.id), post.uploadedPictures}})) {
        refuse(reply, StandinService::kNotKeptMessage);
        return;
    }
    albums.keep(post);
    // Inserted at the front so that posts stays newest first.
    albums.posts.insert(albums.posts.begin(), std::move(post));
    succeedWithMessage(reply, "发表成功");
}

// Only the listing route is marked false here; the four changing routes are marked true.
const DemoRoute<Albums> kAlbumRoutes[] = {
    {"friend/album/index", false, listPosts}, {"friend/album/star", true, likePost},
    {"friend/album/del", true, deletePost},   {"friend/album/publish", true, commentPost},
    {"friend/album/add", true, addPost},
};

// The comments of the posts from their rows, after those an older post row
// still carried (written as rows now, its post's row without them).
void loadAlbumComments(Albums& albums)
{
    // The comment rows are read first, and their highest id counts even for rows dropped as
    // invalid. A non-numeric row id becomes 0 and is dropped.
    auto& store = *albums.store;
    std::vector<std::pair<int64_t, DemoAlbumComment>> kept;  // (post id, comment)
    int64_t highest = 0;
    for (const auto& [id, row] : store.rows(kAlbumCommentPart)) {
        DemoAlbumComment comment{number(id, 0), textMember(row, "pomar"), textMember(row, "message")};
        highest = std::max(highest, comment.id);
        if (comment.id > 0 && !comment.pomar.empty()) {
            kept.emplace_back(int64Member(row, "postId"), std::move(comment));
        }
    }
    // The counter is loaded before the loop below takes ids from it for converted comments.
    albums.commentIds.load(store, highest);
    std::map<int64_t, DemoAlbumPost*> byId;
    for (auto& post : albums.posts) {
        byId[post.id] = &post;
        if (post.comments.empty()) {
            continue;
        }
        // Any comment a post already holds here, such as one from an older row, gets a fresh id
        // and its own row.
        for (auto& comment : post.comments) {
            comment.id = albums.commentIds.take(store);
            albums.keepComment(post.id, comment);
        }
        // demoAlbumPostToJson writes no comments, so the rewritten post row no longer carries
        // them. This is done only for posts that held comments.
        albums.keep(post);
    }
    for (auto& [postId, comment] : kept) {
        // A comment row whose post is not loaded is left in the store but attached to nothing.
        if (auto post = byId.find(postId); post != byId.end()) {
            post->second->comments.push_back(std::move(comment));
        }
    }
    // In the order they were made, converted ones as well.
    for (auto& post : albums.posts) {
        // The ids follow the order of making, so the converted comments sort in among the kept
        // ones by their new ids.
        std::stable_sort(post.comments.begin(), post.comments.end(),
                         [](const DemoAlbumComment& a, const DemoAlbumComment& b) { return a.id < b.id; });
    }
}

// Also called by the reloader with the mutex held, so it replaces posts and reloads both counters
// from the store.
void loadAlbums(Albums& albums)
{
    auto& store = *albums.store;
    std::vector<DemoAlbumPost> made;
    // The demo set is built at most once per load, with one `now`. The comment rows written below
    // and the posts given to loadKeptItems are the same set.
    auto make = [&made] {
        if (made.empty()) {
            made = makeDemoAlbumPosts(nowMilliseconds());
        }
        return made;
    };
    // Runs only when the store keeps rows and has no album rows yet. The made comments become rows
    // before the posts are loaded.
    if (store.keeps() && !store.filled(kAlbumPart)) {
        // The first run: the made posts' comments are rows of their own, as every later one.
        std::vector<platform::JsonRowStore::Row> rows;
        for (const auto& post : make()) {
            for (const auto& comment : post.comments) {
                rows.emplace_back(std::to_string(comment.id), albumCommentToJson(post.id, comment));
            }
        }
        store.fill(kAlbumCommentPart, rows);
    }
    albums.posts = loadKeptItems<DemoAlbumPost>(store, kAlbumPart, make, demoAlbumPostToJson, demoAlbumPostFromJson);
    int64_t highest = 0;
    for (const auto& post : albums.posts) {
        highest = std::max(highest, post.id);
    }
    albums.postIds.load(store, highest);
    if (store.keeps()) {
        // The conversion's writes are grouped in a batch committed at the end. A failed commit is
        // only logged, and the converted posts stay in memory.
        platform::JsonRowStore::Batch converting(albums.store);
        loadAlbumComments(albums);
        if (!converting.commit()) {
            platform::debugLog(platform::LogLevel::Warning, "standin: the older album comments could not be converted");
        }
    }
}

}  // namespace

// Loading runs without the lock because Albums is not shared yet. The routes are installed only
// after the posts and the shown uploads are in place.
void installDemoAlbum(StandinService& service, std::shared_ptr<DemoWorld> world)
{
    auto albums = std::make_shared<Albums>();
    albums->store = world->store();
    albums->world = world;
    loadAlbums(*albums);
    DemoWorld::ShownUploads shown;
    for (const auto& post : albums->posts) {
        shown.push_back({albumHolder(post.id), post.uploadedPictures});
    }
    world->showsAtStart(shown);
    // A weak pointer keeps the reloader from holding Albums alive. The reload locks the mutex so
    // no route sees a half-loaded album.
    world->addReloader([weak = std::weak_ptr<Albums>(albums)] {
        if (auto albums = weak.lock()) {
            std::lock_guard lock(albums->mutex);
            loadAlbums(*albums);
        }
    });
    installDemoRoutes(service, albums, kAlbumRoutes);
}

}  // namespace standin
