/*
 * Serves a topic's page: its floors and their sub-replies, publishing a floor, liking a topic and
 * deleting it. DemoFloorStore keeps each topic's floors in byTopic by topic id. The topics the
 * forum starts with get made floors on demand. A topic's floors are written to the row store only
 * once one of them changes; from then on, each change is written row by row. Handlers that touch
 * floors take the forum mutex and the floor mutex together. installDemoTopicDetail loads the
 * store, reports the floors' pictures to the world, and registers a reloader before it installs
 * the routes.
 */
#include "tools/standin/DemoTopicDetail.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

#include "platform/core/Json.h"
#include "platform/core/JsonRowStore.h"
#include "platform/core/Log.h"
#include "tools/standin/DemoForum.h"
#include "tools/standin/DemoMembers.h"
#include "tools/standin/DemoReplies.h"
#include "tools/standin/DemoRequestNumbers.h"
#include "tools/standin/DemoTextBounds.h"
#include "tools/standin/DemoWorld.h"
#include "tools/standin/StandinService.h"

namespace standin {
namespace {

using platform::Json;

// Index 3 is the only empty text. A floor with i % 8 == 3 also has i % 4 == 3, so an empty made
// floor always carries pictures.
const char* const kFloorTexts[] = {
    "沙发！写得真好[:D]",
    "同感，去年也是这样过来的。",
    "楼主加油，看好你们",
    "",
    "我也想去，下次带上我[:p]",
    "这个问题我来回答一下：先从小事做起，慢慢就熟悉了。多聊聊彼此的日常，周末一起出去走走，比什么都强。",
    "顶一下",
    "图片拍得不错",
};

const char* const kReplyTexts[] = {"哈哈哈", "说得对", "+1", "真的吗？", "我也这么觉得", "谢谢分享[:D]", "同问", "周末见"};

// An unknown member is shown as "会员" followed by their number.
std::string nameOf(const std::string& pomar, const DemoWorld& world)
{
    const std::optional<DemoMember> member = world.member(pomar);
    return member ? member->userName : "会员" + pomar;
}

// The parts of the store the floors are kept in.
constexpr const char* kFloorTopicPart = "floorTopics";
// Rows in this part are keyed by floor id and carry "topicId"; reply rows are keyed by reply id
// and carry "topicId" and "floorId". load uses these fields to rebuild the lists.
constexpr const char* kFloorPart = "floor";
constexpr const char* kFloorReplyPart = "floorReply";
// An older run's part: one row a topic, its floors with their sub-replies in it.
constexpr const char* kOlderFloorPart = "floors";

Json floorReplyToJson(const DemoFloorReply& reply)
{
    return {{"id", reply.id},
            {"fromPomar", reply.fromPomar},
            {"toPomar", reply.toPomar},
            {"content", reply.content},
            {"createTime", reply.createTime}};
}

bool floorReplyFromJson(const Json& kept, DemoFloorReply& reply)
{
    // A reply needs an id of 0 or more and a sender; rows without them are skipped wherever this
    // is used.
    reply.id = int64Member(kept, "id", -1);
    reply.fromPomar = textMember(kept, "fromPomar");
    reply.toPomar = textMember(kept, "toPomar");
    reply.content = textMember(kept, "content");
    reply.createTime = int64Member(kept, "createTime");
    return reply.id >= 0 && !reply.fromPomar.empty();
}

// A floor's row, without its sub-replies (rows of their own).
Json floorToJson(const DemoFloor& floor)
{
    return {{"id", floor.id},
            {"pomar", floor.pomar},
            {"content", floor.content},
            {"pictures", floor.pictures},
            {"createTime", floor.createTime}};
}

bool floorFromJson(const Json& kept, DemoFloor& floor)
{
    // The same rule holds for a floor: an id of 0 or more and an author. A floor that fails it is
    // dropped together with its nested replies.
    floor.id = int64Member(kept, "id", -1);
    floor.pomar = textMember(kept, "pomar");
    floor.content = textMember(kept, "content");
    floor.pictures = textsMember(kept, "pictures");
    floor.createTime = int64Member(kept, "createTime");
    return floor.id >= 0 && !floor.pomar.empty();
}

// The floors of an older run's row, their sub-replies in them.
std::vector<DemoFloor> olderFloorsFromJson(const Json& kept)
{
    std::vector<DemoFloor> floors;
    // A row that is not an array yields no floors.
    if (!kept.is_array()) {
        return floors;
    }
    for (const auto& row : kept) {
        DemoFloor floor;
        if (!floorFromJson(row, floor)) {
            continue;
        }
        if (auto replies = row.find("replies"); replies != row.end() && replies->is_array()) {
            for (const auto& keptReply : *replies) {
                DemoFloorReply reply;
                if (floorReplyFromJson(keptReply, reply)) {
                    floor.replies.push_back(std::move(reply));
                }
            }
        }
        floors.push_back(std::move(floor));
    }
    return floors;
}

}  // namespace

// The floors are derived only from the topic's fields and the fixed demo tables, so an unkept
// topic gets the same floors after every load. A topic with id 7 and three replies gets floors
// 701, 702 and 703.
std::vector<DemoFloor> makeDemoFloors(const DemoTopic& topic)
{
    std::vector<DemoFloor> floors;
    const auto& members = demoMembers();
    const auto& pictures = demoForumPictures();
    for (int i = 0; i < topic.replyTimes; ++i) {
        DemoFloor floor;
        floor.id = topic.id * 100 + i + 1;
        // Every third floor is the author's own.
        floor.pomar = i % 3 == 1 ? topic.pomar : members[size_t(i + topic.id) % members.size()].pomar;
        floor.content = kFloorTexts[size_t(i) % std::size(kFloorTexts)];
        // Floors at i = 3, 7 and 11 carry one, two and three pictures (1 + i % 3).
        if (i % 4 == 3) {
            for (int p = 0; p < 1 + i % 3; ++p) {
                floor.pictures.push_back(
                    demoServiceURL("pictures/forum/" + pictures[size_t(i + p) % pictures.size()].name + ".png"));
            }
        }
        // 0, 5 and more inline replies in turn.
        const int replies[] = {0, 2, 5, 0, 8, 1};
        // The counts cycle by floor index: floor i = 4 gets 8 sub-replies, and i = 6 starts over
        // with 0.
        const int count = replies[size_t(i) % std::size(replies)];
        for (int r = 0; r < count; ++r) {
            DemoFloorReply reply;
            // Floor 701's sub-replies are numbered 70101, 70102, and so on.
            reply.id = floor.id * 100 + r + 1;
            reply.fromPomar = r % 2 == 0 ? members[size_t(r + i) % members.size()].pomar : topic.pomar;
            // The first sub-reply addresses no one. r = 3 and 6 address the topic's author, and
            // the rest address the floor's author. A reply addressed to its own sender is cleared
            // to no one.
            reply.toPomar = r == 0 ? "" : (r % 3 == 0 ? topic.pomar : floor.pomar);
            if (reply.toPomar == reply.fromPomar) {
                reply.toPomar.clear();
            }
            reply.content = kReplyTexts[size_t(r + i) % std::size(kReplyTexts)];
            // Sub-reply r of floor i is dated (i*10 + r + 1) minutes after the topic; floor i is
            // dated (i+1)*10 minutes after it.
            reply.createTime = topic.createTime + int64_t(i * 10 + r + 1) * 60 * 1000;
            floor.replies.push_back(std::move(reply));
        }
        floor.createTime = topic.createTime + int64_t(i + 1) * 10 * 60 * 1000;
        floors.push_back(std::move(floor));
    }
    return floors;
}

void DemoFloorStore::putFloor(int64_t topicId, const DemoFloor& floor) const
{
    // "topicId" lets load put the floor back in its topic's list.
    Json row = floorToJson(floor);
    row["topicId"] = topicId;
    // Keyed by floor id, so writing the same floor again replaces its row.
    store->put(kFloorPart, std::to_string(floor.id), row);
}

void DemoFloorStore::putReply(int64_t topicId, const DemoFloorReply& reply, const DemoFloor& floor) const
{
    Json row = floorReplyToJson(reply);
    row["topicId"] = topicId;
    row["floorId"] = floor.id;
    store->put(kFloorReplyPart, std::to_string(reply.id), row);
}

void DemoFloorStore::keepTopic(int64_t topicId)
{
    // The empty marker row records that this topic's floors now live in the store. Every floor and
    // reply then in byTopic is written, and an absent list is created empty.
    keptTopics.insert(topicId);
    store->put(kFloorTopicPart, std::to_string(topicId), Json::object());
    for (const auto& floor : byTopic[topicId]) {
        putFloor(topicId, floor);
        for (const auto& reply : floor.replies) {
            putReply(topicId, reply, floor);
        }
    }
}

void DemoFloorStore::keepFloor(int64_t topicId, const DemoFloor& floor)
{
    // On a topic's first change, keepTopic writes the whole list. The floor must already be in
    // byTopic, as publishFloor ensures by adding it before this call.
    if (!keptTopics.count(topicId)) {
        keepTopic(topicId);
    } else {
        putFloor(topicId, floor);
    }
}

void DemoFloorStore::keepReply(int64_t topicId, const DemoFloorReply& reply, const DemoFloor& floor)
{
    // The same rule holds for a sub-reply: it must already be in its floor in byTopic.
    if (!keptTopics.count(topicId)) {
        keepTopic(topicId);
    } else {
        putReply(topicId, reply, floor);
    }
}

void DemoFloorStore::forgetFloor(int64_t topicId, const DemoFloor& floor)
{
    // The ids are gathered first, so the callback can be told every row that goes.
    std::vector<int64_t> replyIds;
    for (const auto& reply : floor.replies) {
        replyIds.push_back(reply.id);
    }
    // keepTopic writes the topic's list as byTopic holds it at this moment.
    if (!keptTopics.count(topicId)) {
        // The made floors that stay are kept from now on.
        keepTopic(topicId);
    } else {
        store->erase(kFloorPart, std::to_string(floor.id));
        for (int64_t id : replyIds) {
            store->erase(kFloorReplyPart, std::to_string(id));
        }
    }
    // The callback is told the removed floor and its replies; without a callback, nothing is told.
    if (forgotten) {
        forgotten({floor.id}, replyIds);
    }
}

void DemoFloorStore::forgetReply(int64_t topicId, const DemoFloorReply& reply)
{
    if (!keptTopics.count(topicId)) {
        keepTopic(topicId);
    } else {
        store->erase(kFloorReplyPart, std::to_string(reply.id));
    }
    if (forgotten) {
        forgotten({}, {reply.id});
    }
}

void DemoFloorStore::forgetTopic(int64_t topicId)
{
    std::vector<int64_t> floorIds;
    std::vector<int64_t> replyIds;
    // Ids come from the in-memory list, which is then dropped, so a later demoFloorsOf call makes
    // a made topic's floors again.
    if (auto it = byTopic.find(topicId); it != byTopic.end()) {
        for (const auto& floor : it->second) {
            floorIds.push_back(floor.id);
            for (const auto& reply : floor.replies) {
                replyIds.push_back(reply.id);
            }
        }
        byTopic.erase(it);
    }
    // Rows exist only for a kept topic; an unkept topic's floors lived in memory alone.
    if (keptTopics.erase(topicId)) {
        store->erase(kFloorTopicPart, std::to_string(topicId));
        for (int64_t id : floorIds) {
            store->erase(kFloorPart, std::to_string(id));
        }
        for (int64_t id : replyIds) {
            store->erase(kFloorReplyPart, std::to_string(id));
        }
    }
    // A topic that had no floors in memory reports nothing.
    if (forgotten && !(floorIds.empty() && replyIds.empty())) {
        forgotten(floorIds, replyIds);
    }
}

void DemoFloorStore::convertOlderRows()
{
    // Older data keeps one row per topic with every floor nested in it; this converts those rows
    // into the three parts.
    const auto older = store->rows(kOlderFloorPart);
    if (older.empty()) {
        return;
    }
    // All of it or none: an older row goes only with its floors written as rows.
    platform::JsonRowStore::Batch batch(store);
    // The conversion runs inside the batch, so that a row is erased only with its floors written
    // as rows.
    for (const auto& [topicKey, kept] : older) {
        const int64_t topicId = numberOrZero(topicKey);
        // A row with a bad key or a non-array value is neither converted nor erased.
        if (topicId <= 0 || !kept.is_array()) {
            continue;  // no floors of a topic: left as it was found
        }
        // A topic already kept in the new parts keeps its new rows; only its older row is erased.
        if (!keptTopics.count(topicId)) {
            byTopic[topicId] = olderFloorsFromJson(kept);
            keepTopic(topicId);
        }
        store->erase(kOlderFloorPart, topicKey);
    }
    // A failed commit is only logged. byTopic already holds the converted floors for this run.
    if (!batch.commit()) {
        platform::debugLog(platform::LogLevel::Warning, "standin: the older floors could not be converted");
    }
}

void DemoFloorStore::load()
{
    // load starts from nothing, so a reload drops unsaved made floors; they are made again on
    // demand.
    byTopic.clear();
    keptTopics.clear();
    for (const auto& [topicKey, kept] : store->rows(kFloorTopicPart)) {
        if (const int64_t topicId = numberOrZero(topicKey); topicId > 0) {
            keptTopics.insert(topicId);
            // An empty list is placed for each kept topic, so demoFloorsOf finds it and does not
            // make floors for a kept topic that has none.
            byTopic[topicId];
        }
    }
    // Places are held as indexes rather than pointers because the lists may reallocate as floors
    // are added.
    std::map<int64_t, std::pair<int64_t, size_t>> floorPlaces;  // floor id -> (topic, place in its list)
    for (const auto& [id, kept] : store->rows(kFloorPart)) {
        DemoFloor floor;
        const int64_t topicId = int64Member(kept, "topicId");
        // Floor rows of topics without a marker row are ignored.
        if (floorFromJson(kept, floor) && keptTopics.count(topicId)) {
            auto& list = byTopic[topicId];
            floorPlaces[floor.id] = {topicId, list.size()};
            list.push_back(std::move(floor));
        }
    }
    for (const auto& [id, kept] : store->rows(kFloorReplyPart)) {
        DemoFloorReply reply;
        // A reply whose floor was not loaded finds no place and is dropped.
        auto place = floorPlaces.find(int64Member(kept, "floorId", -1));
        if (floorReplyFromJson(kept, reply) && place != floorPlaces.end()) {
            byTopic[place->second.first][place->second.second].replies.push_back(std::move(reply));
        }
    }
    // Conversion runs after the new parts load, so topics already kept there are not overwritten.
    convertOlderRows();
    // The made floors' ids, and their sub-replies', stay below the first id given.
    ids.load(*store, 0);
}

Json demoFloorReplyRecord(const DemoFloorReply& reply, const DemoFloor& floor, const DemoTopic& topic,
                          const DemoWorld& world, const std::string& viewer)
{
    // Whether to hide a name is decided for each person and each viewer. A hidden sender shows
    // user id 0, no number and the anonymous name.
    const bool fromHidden = demoAuthorHidden(topic, reply.fromPomar, viewer);
    // A reply to no one stays empty in both "toPomar" and "toUserName".
    const bool toHidden = !reply.toPomar.empty() && demoAuthorHidden(topic, reply.toPomar, viewer);
    return {{"id", reply.id},
            {"userId", fromHidden ? 0 : number(reply.fromPomar, 0)},
            {"content", reply.content},
            {"fromPomar", fromHidden ? "" : reply.fromPomar},
            {"toPomar", toHidden ? "" : reply.toPomar},
            {"userName", fromHidden ? kDemoAnonymousName : nameOf(reply.fromPomar, world)},
            {"toUserName", reply.toPomar.empty() ? ""
                           : toHidden            ? kDemoAnonymousName
                                                 : nameOf(reply.toPomar, world)},
            {"forumReplyId", floor.id},
            {"status", 1},
            {"createTime", reply.createTime}};
}

// The list is returned by reference and is mutable, so callers can add floors to it in place.
std::vector<DemoFloor>& demoFloorsOf(DemoFloorStore& store, const DemoTopic& topic)
{
    auto it = store.byTopic.find(topic.id);
    if (it == store.byTopic.end()) {
        // Only the topics the forum starts with have floors it did not keep.
        it = store.byTopic
                 .emplace(topic.id,
                          topic.id < kDemoFirstPublishedTopicId ? makeDemoFloors(topic) : std::vector<DemoFloor>())
                 .first;
    }
    // The reference stays usable until this topic's entry is erased or the store is reloaded.
    return it->second;
}

Json demoFloorRecord(const DemoFloor& floor, const DemoTopic& topic, size_t place, const DemoWorld& world,
                     const std::string& viewer)
{
    // A hidden author gets no member lookup, so "headImg" is empty.
    const bool hidden = demoAuthorHidden(topic, floor.pomar, viewer);
    const std::optional<DemoMember> author = hidden ? std::nullopt : world.member(floor.pomar);
    Json imgs = Json::array();
    for (const auto& address : floor.pictures) {
        std::string mini = address;
        // ".../pictures/forum/a.png" becomes ".../pictures/forum/mini/a.png". An address without
        // that segment is used as is for both sizes.
        if (auto at = mini.find("/pictures/forum/"); at != std::string::npos) {
            mini.insert(at + std::string("/pictures/forum/").size(), "mini/");
        }
        imgs.push_back({{"originalImg", address}, {"miniImg", mini}, {"width", 0}, {"height", 0}});
    }
    Json replies = Json::array();
    for (const auto& reply : floor.replies) {
        replies.push_back(demoFloorReplyRecord(reply, floor, topic, world, viewer));
    }
    // "host" compares the real authors, so it is set even when the name is hidden. "floor" shows
    // the place, so 3 becomes "3楼".
    return {{"id", floor.id},
            {"headImg", author ? author->avatarURL() : ""},
            {"pomar", hidden ? "" : floor.pomar},
            {"floorReplyTimes", floor.replies.size()},
            {"content", floor.content},
            {"status", 1},
            {"host", floor.pomar == topic.pomar ? 1 : 0},
            {"userId", hidden ? 0 : number(floor.pomar, 0)},
            {"createTime", floor.createTime},
            {"frmList", replies},
            {"userName", hidden ? kDemoAnonymousName : nameOf(floor.pomar, world)},
            {"floor", std::to_string(place) + "楼"},
            {"imgs", imgs},
            {"forumId", topic.id},
            {"phone", "iPhone"}};
}

namespace {

// What the topic page's handlers share.
struct TopicPage {
    // One instance is shared by every route of this page.
    std::shared_ptr<DemoForumStore> forum;
    std::shared_ptr<DemoFloorStore> floors;
    std::shared_ptr<DemoWorld> world;

    // A linear search. The pointer is valid only under the forum mutex and until the topic list
    // changes.
    DemoTopic* topicOf(int64_t id) const
    {
        for (auto& topic : forum->topics) {
            if (topic.id == id) {
                return &topic;
            }
        }
        return nullptr;
    }
};

constexpr const char* kNoTopic = "帖子不存在或已删除";

// "forumReply/detailedShow" (every floor) and "forumReply/showOwner" (the author's only).
void showFloors(TopicPage& page, const ServiceRequest& request, Json& reply, bool ownerOnly)
{
    // scoped_lock takes both mutexes together without deadlock, whatever order other handlers lock
    // in.
    std::scoped_lock lock(page.forum->mutex, page.floors->mutex);
    // A missing or unreadable id becomes 0 and is refused unless a topic has that id.
    const DemoTopic* topic = page.topicOf(number(request.parameter("id"), 0));
    if (!topic) {
        refuse(reply, kNoTopic);
        return;
    }
    const auto& all = demoFloorsOf(*page.floors, *topic);
    // Each floor keeps its number counted from the oldest, so the author-only view still shows
    // "2楼" and "5楼" for the author's floors.
    std::vector<std::pair<size_t, const DemoFloor*>> chosen;  // (number from the oldest, floor)
    for (size_t i = 0; i < all.size(); ++i) {
        if (!ownerOnly || all[i].pomar == topic->pomar) {
            chosen.emplace_back(i + 1, &all[i]);
        }
    }
    // Sort 2 gives newest first; any other value gives oldest first.
    if (number(request.parameter("sort"), 1) == 2) {
        std::reverse(chosen.begin(), chosen.end());
    }
    const DemoPage wanted = demoPage(request, 20);
    Json data = Json::array();
    // Paging runs after filtering and ordering.
    for (size_t i = wanted.first(chosen.size()); i < wanted.last(chosen.size()); ++i) {
        data.push_back(demoFloorRecord(*chosen[i].second, *topic, chosen[i].first, *page.world, requester(request)));
    }
    succeed(reply, std::move(data));
}

void showAllFloors(TopicPage& page, const ServiceRequest& request, Json& reply)
{
    showFloors(page, request, reply, false);
}

void showOwnerFloors(TopicPage& page, const ServiceRequest& request, Json& reply)
{
    showFloors(page, request, reply, true);
}

// "forumReply/publish": a new floor, the topic's reply count raised.
void publishFloor(TopicPage& page, const ServiceRequest& request, Json& reply)
{
    // The requester is read before locking; the floor's author and the upload check both use it.
    const std::string member = requester(request);
    std::scoped_lock lock(page.forum->mutex, page.floors->mutex);
    DemoTopic* topic = page.topicOf(number(request.parameter("id"), 0));
    if (!topic) {
        refuse(reply, kNoTopic);
        return;
    }
    const std::string content = request.parameter("content");
    const std::vector<std::string>& pictures = request.list("imgs");
    // A floor needs text, pictures, or both. The checks run in order: emptiness, text bound,
    // picture count, then ownership of each picture.
    if (content.empty() && pictures.empty()) {
        refuse(reply, "回复内容不能为空");
        return;
    }
    if (const char* refusal = demoTextRefusal(content, kDemoReplyBound)) {
        refuse(reply, refusal);
        return;
    }
    if (pictures.size() > kDemoPostPictures) {
        refuse(reply, kDemoPostPicturesTooMany);
        return;
    }
    for (const auto& address : pictures) {
        // Each picture must be one of this member's own uploads.
        if (!page.world->uploadOf(member, address)) {
            refuse(reply, kDemoNotOwnUpload);
            return;
        }
    }
    DemoFloor floor;
    // The id is taken before the picture step, which can still refuse.
    floor.id = page.floors->newId();
    floor.pomar = member;
    floor.content = content;
    floor.pictures = pictures;
    floor.createTime = nowMilliseconds();
    // The pictures are tied to the floor's holder before anything is stored; on failure, no floor
    // is added.
    if (!page.world->showUploads({{demoFloorHolder(floor.id), floor.pictures}})) {
        refuse(reply, StandinService::kNotKeptMessage);
        return;
    }
    // For a starting topic, this makes its floors first, so the new floor follows them.
    auto& list = demoFloorsOf(*page.floors, *topic);
    list.push_back(std::move(floor));
    // The count and update time go up only after every check has passed.
    topic->replyTimes += 1;
    topic->updateTime = list.back().createTime;
    // The floor is written first, then the topic with its new count.
    page.floors->keepFloor(topic->id, list.back());
    page.forum->keep(*topic);
    // The record's place is the list's new length, so a ninth floor reads "9楼".
    succeed(reply, demoFloorRecord(list.back(), *topic, list.size(), *page.world, member), "发表成功");
}

// "forum/star": a like, one for each member.
void likeTopic(TopicPage& page, const ServiceRequest& request, Json& reply)
{
    // Only the forum mutex is taken, because floors are not touched here.
    std::lock_guard lock(page.forum->mutex);
    DemoTopic* topic = page.topicOf(number(request.parameter("id"), 0));
    if (!topic) {
        refuse(reply, kNoTopic);
        return;
    }
    // The world allows one like per member and key; a non-empty answer is the refusal.
    if (const std::string refusal = page.world->like(requester(request), demoTopicLikeKey(topic->id));
        !refusal.empty()) {
        refuse(reply, refusal);
        return;
    }
    // The like count rises only after the world has accepted the like.
    topic->nice += 1;
    page.forum->keep(*topic);
    succeed(reply, Json::object(), "点赞成功");
}

// "forum/delForum": the requester's own topic, with all that hangs off it
// (its floors and their sub-replies, the notices they made, its likes).
void deleteTopic(TopicPage& page, const ServiceRequest& request, Json& reply)
{
    // A request without a member is refused below, since the topic's author is never empty.
    const std::string member = requester(request);
    std::scoped_lock lock(page.forum->mutex, page.floors->mutex);
    const int64_t id = number(request.parameter("forumId"), 0);
    DemoTopic* topic = page.topicOf(id);
    if (!topic) {
        refuse(reply, kNoTopic);
        return;
    }
    if (member.empty() || topic->pomar != member) {
        refuse(reply, "只能删除自己的帖子");
        return;
    }
    // Its pictures and its floors' go where nothing else shows them.
    DemoWorld::ShownUploads pictures = {{demoTopicHolder(id), {}}};
    for (const auto& picture : topic->uploaded) {
        pictures.front().second.push_back(picture.url);
    }
    if (auto floors = page.floors->byTopic.find(id); floors != page.floors->byTopic.end()) {
        for (const auto& floor : floors->second) {
            pictures.emplace_back(demoFloorHolder(floor.id), floor.pictures);
        }
    }
    auto& topics = page.forum->topics;
    // After this the topic pointer is invalid, so only `id` is used from here on.
    topics.erase(std::remove_if(topics.begin(), topics.end(), [id](const DemoTopic& t) { return t.id == id; }),
                 topics.end());
    page.forum->forget(id);
    page.floors->forgetTopic(id);
    // By this point the topic and its floors are already removed. If forgetting the likes fails,
    // the uploads are not released, and only the reply changes.
    if (!page.world->forgetLikes(demoTopicLikeKey(id)) || !page.world->releaseUploads(pictures)) {
        refuse(reply, StandinService::kNotKeptMessage);
        return;
    }
    succeed(reply, Json::object(), "删除成功");
}

// The second field is true for the three routes that change state.
const DemoRoute<TopicPage> kTopicPageRoutes[] = {
    {"forumReply/detailedShow", false, showAllFloors},
    {"forumReply/showOwner", false, showOwnerFloors},
    {"forumReply/publish", true, publishFloor},
    {"forum/star", true, likeTopic},
    {"forum/delForum", true, deleteTopic},
};

}  // namespace

std::shared_ptr<DemoFloorStore> installDemoTopicDetail(StandinService& service, std::shared_ptr<DemoForumStore> forum,
                                                       std::shared_ptr<DemoWorld> world)
{
    // The store is loaded before any handler can run.
    auto floors = std::make_shared<DemoFloorStore>();
    floors->store = world->store();
    floors->load();
    // Each floor's pictures are reported under that floor's holder, so the world counts them as
    // shown from the start.
    DemoWorld::ShownUploads shown;
    for (const auto& [topic, list] : floors->byTopic) {
        for (const auto& floor : list) {
            shown.push_back({demoFloorHolder(floor.id), floor.pictures});
        }
    }
    world->showsAtStart(shown);
    // A weak pointer lets the store be freed even while the world still holds this reloader. A
    // reload takes the floor mutex.
    world->addReloader([weak = std::weak_ptr<DemoFloorStore>(floors)] {
        if (auto floors = weak.lock()) {
            std::lock_guard lock(floors->mutex);
            floors->load();
        }
    });
    installDemoRoutes(service, std::make_shared<TopicPage>(TopicPage{forum, floors, world}), kTopicPageRoutes);
    // The caller gets the same store the handlers use.
    return floors;
}

}  // namespace standin
