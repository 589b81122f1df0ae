#include "tools/standin/DemoFloorPage.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Json.h"
#include "platform/core/JsonRowStore.h"
#include "tools/standin/DemoForum.h"
#include "tools/standin/DemoMembers.h"
#include "tools/standin/DemoReplies.h"
#include "tools/standin/DemoTextBounds.h"
#include "tools/standin/DemoTopicDetail.h"
#include "tools/standin/DemoWorld.h"
#include "tools/standin/StandinService.h"

namespace standin {
namespace {

using platform::Json;

constexpr size_t kMostNotices = 16;

// One notice of a member, made from the forum as it is now.
struct Notice {
    int64_t fmpId = 0;
    int msgType = 1;
    int64_t floorId = 0;  // childId for a reply to a topic, parentId otherwise
    int64_t forumType = 0;
    std::string fromPomar;
    bool fromHidden = false;  // the replier is the anonymous author of the topic, hidden from the member
    std::string toPomar;
    std::string childMsg;
    std::string parentMsg;
    int64_t createTime = 0;
    bool read = false;
};

// The notices each member has read, by notice id. The notices themselves are
// worked out from the forum on every request, so a new floor or sub-reply makes
// one and a deleted one takes its notice along.
struct Notices {
    std::mutex mutex;
    std::map<std::string, std::set<int64_t>> readByMember;
    // Read marks of an earlier run's rows, matched to notices when the member next asks.
    std::map<std::string, std::vector<Notice>> olderRead;
};

constexpr const char* kNoticePart = "notices";

// A notice's id follows from what it tells of: the floor made in one's topic,
// or the sub-reply made in one's floor (the two kinds never share an id).
int64_t noticeId(int msgType, int64_t sourceId)
{
    return sourceId * 2 + (msgType == 1 ? 0 : 1);
}

Json readToJson(const std::set<int64_t>& read)
{
    return {{"read", Json(std::vector<int64_t>(read.begin(), read.end()))}};
}

// What a kept row holds: the ids read. A row of an earlier run holds the
// notices as they were made then, numbered by their place: their read marks are
// taken over by what each told of (kind, floor, replier and time) once the
// forum's notices are known (`older`).
struct KeptRead {
    std::set<int64_t> ids;
    std::vector<Notice> older;
};

KeptRead readFromJson(const Json& kept)
{
    KeptRead read;
    if (kept.is_object()) {
        const Json ids = kept.value("read", Json::array());
        for (const auto& id : ids) {
            if (id.is_number_integer()) {
                read.ids.insert(id.get<int64_t>());
            }
        }
        return read;
    }
    if (!kept.is_array()) {
        return read;
    }
    for (const auto& row : kept) {
        if (!boolMember(row, "read")) {
            continue;
        }
        Notice n;
        n.msgType = int(int64Member(row, "msgType", 1));
        n.floorId = int64Member(row, "floorId");
        n.fromPomar = textMember(row, "fromPomar");
        n.createTime = int64Member(row, "createTime");
        read.older.push_back(std::move(n));
    }
    return read;
}

Json noticeRecord(const Notice& notice, const DemoWorld& world)
{
    const std::optional<DemoMember> from = notice.fromHidden ? std::nullopt : world.member(notice.fromPomar);
    return {{"fmpId", notice.fmpId},
            {"msgType", notice.msgType},
            {"childId", notice.msgType == 1 ? notice.floorId : 0},
            {"parentId", notice.msgType == 1 ? 0 : notice.floorId},
            {"forumType", notice.forumType},
            {"fromPomar", notice.fromHidden ? "" : notice.fromPomar},
            {"fromUserName", notice.fromHidden ? kDemoAnonymousName
                             : from           ? from->userName
                                              : "会员" + notice.fromPomar},
            {"fromUserImg", from ? from->avatarURL() : ""},
            {"toPomar", notice.toPomar},
            {"childMsg", notice.childMsg},
            {"parentMsg", notice.parentMsg},
            {"createTime", notice.createTime},
            {"readed", notice.read ? 1 : 0},
            {"status", 1}};
}

// What the floor page's handlers share.
struct FloorPage {
    std::shared_ptr<DemoForumStore> forum;
    std::shared_ptr<DemoFloorStore> floors;
    std::shared_ptr<DemoWorld> world;
    std::shared_ptr<Notices> notices;
};

// The floor with the id among the topics opened so far, and its topic; both locks held.
struct Found {
    DemoTopic* topic = nullptr;
    std::vector<DemoFloor>* list = nullptr;
    size_t index = 0;

    DemoFloor& floor() const { return (*list)[index]; }
};

Found findFloor(const FloorPage& page, int64_t id)
{
    for (auto& [topicId, list] : page.floors->byTopic) {
        for (size_t i = 0; i < list.size(); ++i) {
            if (list[i].id != id) {
                continue;
            }
            for (auto& topic : page.forum->topics) {
                if (topic.id == topicId) {
                    return {&topic, &list, i};
                }
            }
        }
    }
    return {};
}

constexpr const char* kNoFloor = "该楼层不存在或已删除";

// The notices of a member's topics (every floor by someone else) and of her
// floors (every sub-reply by someone else), in the forum's order.
std::vector<Notice> madeNotices(const FloorPage& page, const std::string& member)
{
    std::vector<Notice> made;
    for (const auto& topic : page.forum->topics) {
        const bool ownTopic = topic.pomar == member;
        // A notice of kind `msgType` (1 a floor in her topic, 2 a sub-reply to
        // her floor) made by `from` at `time`.
        const auto noticeOf = [&](int msgType, int64_t sourceId, int64_t floorId, const std::string& from,
                                  const std::string& child, const std::string& parent, int64_t time) {
            Notice n;
            n.fmpId = noticeId(msgType, sourceId);
            n.msgType = msgType;
            n.floorId = floorId;
            n.forumType = topic.forumType;
            n.fromPomar = from;
            n.fromHidden = demoAuthorHidden(topic, from, member);
            n.childMsg = child;
            n.parentMsg = parent;
            n.createTime = time;
            return n;
        };
        for (const auto& floor : demoFloorsOf(*page.floors, topic)) {
            const std::string floorText = floor.content.empty() ? "[图片]" : floor.content;
            if (ownTopic && floor.pomar != member) {
                made.push_back(noticeOf(1, floor.id, floor.id, floor.pomar, floorText, topic.title, floor.createTime));
            }
            if (floor.pomar != member) {
                continue;
            }
            for (const auto& reply : floor.replies) {
                if (reply.fromPomar == member) {
                    continue;
                }
                made.push_back(
                    noticeOf(2, reply.id, floor.id, reply.fromPomar, reply.content, floorText, reply.createTime));
            }
        }
    }
    return made;
}

// The member's notices as the forum is now: the newest of each kind, half
// the list each at most, newest first, each with the member's read mark (an
// earlier run's marks taken over on the way). All three locks held.
std::vector<Notice> noticesOf(const FloorPage& page, const std::string& member)
{
    std::vector<Notice> made = madeNotices(page, member);
    auto newest = [](const Notice& a, const Notice& b) { return a.createTime > b.createTime; };
    std::stable_sort(made.begin(), made.end(), newest);
    std::vector<Notice> kept;
    size_t topicReplies = 0, commentReplies = 0;
    for (const auto& n : made) {
        size_t& taken = n.msgType == 1 ? topicReplies : commentReplies;
        if (taken < kMostNotices / 2) {
            ++taken;
            kept.push_back(n);
        }
    }
    Notices& notices = *page.notices;
    std::set<int64_t>& read = notices.readByMember[member];
    if (auto it = notices.olderRead.find(member); it != notices.olderRead.end()) {
        for (const auto& was : it->second) {
            for (const auto& n : kept) {
                if (n.msgType == was.msgType && n.floorId == was.floorId && n.fromPomar == was.fromPomar &&
                    n.createTime == was.createTime) {
                    read.insert(n.fmpId);
                }
            }
        }
        if (page.world->store()->put(kNoticePart, member, readToJson(read))) {
            notices.olderRead.erase(it);
        }
    }
    for (auto& n : kept) {
        n.toPomar = member;
        n.read = read.count(n.fmpId) > 0;
    }
    return kept;
}

// Forgets the read marks of the notices of floors and sub-replies that went.
void forgetReadMarks(const FloorPage& page, const std::vector<int64_t>& floorIds, const std::vector<int64_t>& replyIds)
{
    std::lock_guard lock(page.notices->mutex);
    for (auto& [member, read] : page.notices->readByMember) {
        size_t erased = 0;
        for (int64_t id : floorIds) {
            erased += read.erase(noticeId(1, id));
        }
        for (int64_t id : replyIds) {
            erased += read.erase(noticeId(2, id));
        }
        if (erased > 0) {
            page.world->store()->put(kNoticePart, member, readToJson(read));
        }
    }
}

// "forumReply/floorShow": the floor's sub-replies.
void showFloor(FloorPage& page, const ServiceRequest& request, Json& reply)
{
    std::scoped_lock lock(page.forum->mutex, page.floors->mutex);
    const Found found = findFloor(page, number(request.parameter("forumReplyId"), 0));
    if (!found.list) {
        refuse(reply, kNoFloor);
        return;
    }
    const DemoFloor& floor = found.floor();
    Json data = Json::array();
    for (const auto& sub : floor.replies) {
        data.push_back(demoFloorReplyRecord(sub, floor, *found.topic, *page.world, requester(request)));
    }
    succeed(reply, std::move(data));
    reply["height"] = 0;
    reply["width"] = 0;
}

// Whom a sub-reply of `member` in the floor goes to: "toPomar", unless that
// is herself, or in an anonymous topic someone she does not see in the floor.
std::string addresseeOf(const ServiceRequest& request, const DemoFloor& floor, const DemoTopic& topic,
                        const std::string& member)
{
    std::string to = request.parameter("toPomar");
    if (to == member) {
        return "";
    }
    // In an anonymous topic an answer goes only to someone its sender sees
    // in the floor; any other number (her author's, unseen, among them)
    // makes it an answer to the floor, so that no guess of who she is
    // comes back different from a guess of anyone else.
    if (topic.anonymous && !to.empty()) {
        const bool seen =
            !demoAuthorHidden(topic, to, member) &&
            (floor.pomar == to || std::any_of(floor.replies.begin(), floor.replies.end(),
                                              [&](const DemoFloorReply& r) { return r.fromPomar == to; }));
        if (!seen) {
            return "";
        }
    }
    return to;
}

// "forumReplyMutual/publish": a sub-reply of the member at the end of the floor's.
void publishSubReply(FloorPage& page, const ServiceRequest& request, Json& reply)
{
    const std::string member = requester(request);
    const std::string content = request.parameter("content");
    if (content.empty()) {
        refuse(reply, "回复内容不能为空");
        return;
    }
    if (const char* refusal = demoTextRefusal(content, kDemoReplyBound)) {
        refuse(reply, refusal);
        return;
    }
    std::scoped_lock lock(page.forum->mutex, page.floors->mutex);
    const Found found = findFloor(page, number(request.parameter("forumReplyId"), 0));
    if (!found.list) {
        refuse(reply, kNoFloor);
        return;
    }
    DemoFloor& floor = found.floor();
    // A sub-reply goes to a member who has the number, or to the floor.
    const std::string to = addresseeOf(request, floor, *found.topic, member);
    if (!to.empty() && !page.world->member(to)) {
        refuse(reply, kDemoUnknownMember);
        return;
    }
    DemoFloorReply sub;
    sub.id = page.floors->newId();
    sub.fromPomar = member;
    sub.toPomar = to;
    sub.content = content;
    sub.createTime = nowMilliseconds();
    floor.replies.push_back(sub);
    page.floors->keepReply(found.topic->id, floor.replies.back(), floor);
    succeed(reply, demoFloorReplyRecord(floor.replies.back(), floor, *found.topic, *page.world, member), "回复成功");
}

// "forumReplyMutual/delMutual": the member's own sub-reply, with its notice.
void deleteSubReply(FloorPage& page, const ServiceRequest& request, Json& reply)
{
    const std::string member = requester(request);
    const int64_t id = number(request.parameter("forumReplyMutualId"), 0);
    std::scoped_lock lock(page.forum->mutex, page.floors->mutex);
    for (auto& [topicId, list] : page.floors->byTopic) {
        for (auto& floor : list) {
            auto it = std::find_if(floor.replies.begin(), floor.replies.end(),
                                   [id](const DemoFloorReply& r) { return r.id == id; });
            if (it == floor.replies.end()) {
                continue;
            }
            if (member.empty() || it->fromPomar != member) {
                refuse(reply, "只能删除自己的回复");
                return;
            }
            const DemoFloorReply gone = *it;
            floor.replies.erase(it);
            page.floors->forgetReply(topicId, gone);
            succeed(reply, Json::object(), "删除成功");
            return;
        }
    }
    refuse(reply, "该回复不存在或已删除");
}

// "forumReply/delReply": the member's own floor, with its sub-replies and
// their notices, the topic's reply count lowered.
void deleteFloor(FloorPage& page, const ServiceRequest& request, Json& reply)
{
    const std::string member = requester(request);
    std::scoped_lock lock(page.forum->mutex, page.floors->mutex);
    const Found found = findFloor(page, number(request.parameter("forumReplyId"), 0));
    if (!found.list) {
        refuse(reply, kNoFloor);
        return;
    }
    if (member.empty() || found.floor().pomar != member) {
        refuse(reply, "只能删除自己的回复");
        return;
    }
    const DemoFloor gone = std::move(found.floor());
    found.list->erase(found.list->begin() + std::ptrdiff_t(found.index));
    found.topic->replyTimes = std::max(0, found.topic->replyTimes - 1);
    page.floors->forgetFloor(found.topic->id, gone);
    page.forum->keep(*found.topic);
    if (!page.world->releaseUploads({{demoFloorHolder(gone.id), gone.pictures}})) {
        refuse(reply, StandinService::kNotKeptMessage);
        return;
    }
    succeed(reply, Json::object(), "删除成功");
}

// "forumMsgPush/pushOut": the member's notices (the service's gate refuses any other request).
void listNotices(FloorPage& page, const ServiceRequest& request, Json& reply)
{
    std::scoped_lock lock(page.forum->mutex, page.floors->mutex, page.notices->mutex);
    Json data = Json::array();
    for (const auto& notice : noticesOf(page, requester(request))) {
        data.push_back(noticeRecord(notice, *page.world));
    }
    succeed(reply, std::move(data));
}

// "forumMsgPush/count": how many of them are unread.
void countNotices(FloorPage& page, const ServiceRequest& request, Json& reply)
{
    std::scoped_lock lock(page.forum->mutex, page.floors->mutex, page.notices->mutex);
    const auto list = noticesOf(page, requester(request));
    succeed(reply, int64_t(std::count_if(list.begin(), list.end(), [](const Notice& n) { return !n.read; })));
}

// "forumMsgPush/changeStatus": one of them read.
void markNoticeRead(FloorPage& page, const ServiceRequest& request, Json& reply)
{
    const std::string member = requester(request);
    const int64_t id = number(request.parameter("fmpId"), 0);
    std::scoped_lock lock(page.forum->mutex, page.floors->mutex, page.notices->mutex);
    for (const auto& notice : noticesOf(page, member)) {
        if (notice.fmpId == id) {
            std::set<int64_t>& read = page.notices->readByMember[member];
            if (read.insert(id).second) {
                page.world->store()->put(kNoticePart, member, readToJson(read));
            }
            succeed(reply, Json::object());
            return;
        }
    }
    refuse(reply, "消息不存在");
}

// "forum/forumAndFloor": a floor's topic with the floor alone.
void showTopicAndFloor(FloorPage& page, const ServiceRequest& request, Json& reply)
{
    std::scoped_lock lock(page.forum->mutex, page.floors->mutex);
    const Found found = findFloor(page, number(request.parameter("forumReplyId"), 0));
    if (!found.list) {
        refuse(reply, "帖子不存在或已删除");
        return;
    }
    Json topic = demoTopicRecord(*found.topic, *page.world, requester(request));
    topic["frList"] =
        Json::array({demoFloorRecord(found.floor(), *found.topic, found.index + 1, *page.world, requester(request))});
    succeed(reply, std::move(topic));
}

const DemoRoute<FloorPage> kFloorPageRoutes[] = {
    {"forumReply/floorShow", false, showFloor},           {"forumReplyMutual/publish", true, publishSubReply},
    {"forumReplyMutual/delMutual", true, deleteSubReply}, {"forumReply/delReply", true, deleteFloor},
    {"forumMsgPush/pushOut", true, listNotices},          {"forumMsgPush/count", true, countNotices},
    {"forumMsgPush/changeStatus", true, markNoticeRead},  {"forum/forumAndFloor", false, showTopicAndFloor},
};

void loadNotices(Notices& notices, platform::JsonRowStore& store)
{
    notices.readByMember.clear();
    notices.olderRead.clear();
    for (const auto& [member, kept] : store.rows(kNoticePart)) {
        KeptRead read = readFromJson(kept);
        notices.readByMember[member] = std::move(read.ids);
        if (!read.older.empty()) {
            notices.olderRead[member] = std::move(read.older);
        }
    }
}

}  // namespace

void installDemoFloorPage(StandinService& service, std::shared_ptr<DemoForumStore> forum,
                          std::shared_ptr<DemoFloorStore> floors, std::shared_ptr<DemoWorld> world)
{
    auto notices = std::make_shared<Notices>();
    loadNotices(*notices, *world->store());
    world->addReloader([store = world->store(), weak = std::weak_ptr<Notices>(notices)] {
        if (auto notices = weak.lock()) {
            std::lock_guard lock(notices->mutex);
            loadNotices(*notices, *store);
        }
    });
    auto page = std::make_shared<FloorPage>(FloorPage{forum, floors, world, notices});
    // The floors' lock is held when a floor or sub-reply goes; the read marks follow.
    floors->forgotten = [weak = std::weak_ptr<FloorPage>(page)](const std::vector<int64_t>& floorIds,
                                                                const std::vector<int64_t>& replyIds) {
        if (auto page = weak.lock()) {
            forgetReadMarks(*page, floorIds, replyIds);
        }
    };
    installDemoRoutes(service, page, kFloorPageRoutes);
}

}  // namespace standin
