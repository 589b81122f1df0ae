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

}  // namespace

void installDemoFloorPage(StandinService& service, std::shared_ptr<DemoForumStore> forum,
                          std::shared_ptr<DemoFloorStore> floors, std::shared_ptr<DemoWorld> world)
{
    auto notices = std::make_shared<Notices>();
    auto load = [store = world->store()](Notices& notices) {
        notices.readByMember.clear();
        notices.olderRead.clear();
        for (const auto& [member, kept] : store->rows(kNoticePart)) {
            KeptRead read = readFromJson(kept);
            notices.readByMember[member] = std::move(read.ids);
            if (!read.older.empty()) {
                notices.olderRead[member] = std::move(read.older);
            }
        }
    };
    load(*notices);
    world->addReloader([load, weak = std::weak_ptr<Notices>(notices)] {
        if (auto notices = weak.lock()) {
            std::lock_guard lock(notices->mutex);
            load(*notices);
        }
    });

    // The floor with the id among the topics opened so far, and its topic; both locks held.
    struct Found {
        DemoTopic* topic = nullptr;
        std::vector<DemoFloor>* list = nullptr;
        size_t index = 0;
    };
    auto findFloor = [forum, floors](int64_t id) -> Found {
        for (auto& [topicId, list] : floors->byTopic) {
            for (size_t i = 0; i < list.size(); ++i) {
                if (list[i].id != id) {
                    continue;
                }
                for (auto& topic : forum->topics) {
                    if (topic.id == topicId) {
                        return {&topic, &list, i};
                    }
                }
            }
        }
        return {};
    };

    // The member's notices as the forum is now: every floor by someone else in
    // the member's topics, and every sub-reply by someone else in the member's
    // floors, newest first, each with the member's read mark. All three locks held.
    auto noticesOf = [forum, floors, notices, world](const std::string& member) -> std::vector<Notice> {
        std::vector<Notice> made;
        for (const auto& topic : forum->topics) {
            const bool ownTopic = topic.pomar == member;
            for (const auto& floor : demoFloorsOf(*floors, topic)) {
                if (ownTopic && floor.pomar != member) {
                    Notice n;
                    n.fmpId = noticeId(1, floor.id);
                    n.msgType = 1;
                    n.floorId = floor.id;
                    n.forumType = topic.forumType;
                    n.fromPomar = floor.pomar;
                    n.fromHidden = demoAuthorHidden(topic, floor.pomar, member);
                    n.childMsg = floor.content.empty() ? "[图片]" : floor.content;
                    n.parentMsg = topic.title;
                    n.createTime = floor.createTime;
                    made.push_back(n);
                }
                if (floor.pomar != member) {
                    continue;
                }
                for (const auto& reply : floor.replies) {
                    if (reply.fromPomar == member) {
                        continue;
                    }
                    Notice n;
                    n.fmpId = noticeId(2, reply.id);
                    n.msgType = 2;
                    n.floorId = floor.id;
                    n.forumType = topic.forumType;
                    n.fromPomar = reply.fromPomar;
                    n.fromHidden = demoAuthorHidden(topic, reply.fromPomar, member);
                    n.childMsg = reply.content;
                    n.parentMsg = floor.content.empty() ? "[图片]" : floor.content;
                    n.createTime = reply.createTime;
                    made.push_back(n);
                }
            }
        }
        // The newest of each kind, half the list each at most, then newest first.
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
        std::set<int64_t>& read = notices->readByMember[member];
        if (auto it = notices->olderRead.find(member); it != notices->olderRead.end()) {
            for (const auto& was : it->second) {
                for (const auto& n : kept) {
                    if (n.msgType == was.msgType && n.floorId == was.floorId && n.fromPomar == was.fromPomar &&
                        n.createTime == was.createTime) {
                        read.insert(n.fmpId);
                    }
                }
            }
            if (world->store()->put(kNoticePart, member, readToJson(read))) {
                notices->olderRead.erase(it);
            }
        }
        for (auto& n : kept) {
            n.toPomar = member;
            n.read = read.count(n.fmpId) > 0;
        }
        return kept;
    };

    service.setHandler("forumReply/floorShow", [forum, floors, findFloor, world](const ServiceRequest& request, Json& reply) {
        std::scoped_lock lock(forum->mutex, floors->mutex);
        const Found found = findFloor(number(request.parameter("forumReplyId"), 0));
        if (!found.list) {
            refuse(reply, "该楼层不存在或已删除");
            return;
        }
        const DemoFloor& floor = (*found.list)[found.index];
        Json data = Json::array();
        for (const auto& sub : floor.replies) {
            data.push_back(demoFloorReplyRecord(sub, floor, *found.topic, *world, requester(request)));
        }
        succeed(reply, std::move(data));
        reply["height"] = 0;
        reply["width"] = 0;
    });

    service.setMemberHandler("forumReplyMutual/publish", [forum, floors, findFloor, world](const ServiceRequest& request, Json& reply) {
        const std::string member = requester(request);
        const std::string content = request.parameter("content");
        if (content.empty()) {
            refuse(reply, "回复内容不能为空");
            return;
        }
        std::scoped_lock lock(forum->mutex, floors->mutex);
        const Found found = findFloor(number(request.parameter("forumReplyId"), 0));
        if (!found.list) {
            refuse(reply, "该楼层不存在或已删除");
            return;
        }
        DemoFloor& floor = (*found.list)[found.index];
        DemoFloorReply sub;
        sub.id = floors->newId();
        sub.fromPomar = member;
        sub.toPomar = request.parameter("toPomar");
        if (sub.toPomar == member) {
            sub.toPomar.clear();
        }
        // In an anonymous topic an answer goes only to someone its sender sees
        // in the floor; any other number (her author's, unseen, among them)
        // makes it an answer to the floor, so that no guess of who she is
        // comes back different from a guess of anyone else.
        if (found.topic->anonymous && !sub.toPomar.empty()) {
            const bool seen = !demoAuthorHidden(*found.topic, sub.toPomar, member) &&
                              (floor.pomar == sub.toPomar ||
                               std::any_of(floor.replies.begin(), floor.replies.end(),
                                           [&](const DemoFloorReply& r) { return r.fromPomar == sub.toPomar; }));
            if (!seen) {
                sub.toPomar.clear();
            }
        }
        sub.content = content;
        sub.createTime = nowMilliseconds();
        floor.replies.push_back(sub);
        floors->keep(found.topic->id);
        succeed(reply, demoFloorReplyRecord(floor.replies.back(), floor, *found.topic, *world, member), "回复成功");
    });

    service.setMemberHandler("forumReplyMutual/delMutual", [forum, floors](const ServiceRequest& request, Json& reply) {
        const std::string member = requester(request);
        const int64_t id = number(request.parameter("forumReplyMutualId"), 0);
        std::scoped_lock lock(forum->mutex, floors->mutex);
        for (auto& [topicId, list] : floors->byTopic) {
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
                floor.replies.erase(it);
                floors->keep(topicId);
                succeed(reply, Json::object(), "删除成功");
                return;
            }
        }
        refuse(reply, "该回复不存在或已删除");
    });

    service.setMemberHandler("forumReply/delReply", [forum, floors, findFloor](const ServiceRequest& request, Json& reply) {
        const std::string member = requester(request);
        std::scoped_lock lock(forum->mutex, floors->mutex);
        const Found found = findFloor(number(request.parameter("forumReplyId"), 0));
        if (!found.list) {
            refuse(reply, "该楼层不存在或已删除");
            return;
        }
        if (member.empty() || (*found.list)[found.index].pomar != member) {
            refuse(reply, "只能删除自己的回复");
            return;
        }
        found.list->erase(found.list->begin() + std::ptrdiff_t(found.index));
        found.topic->replyTimes = std::max(0, found.topic->replyTimes - 1);
        floors->keep(found.topic->id);
        forum->keep(*found.topic);
        succeed(reply, Json::object(), "删除成功");
    });

    // The notices are the member's own: the service's gate refuses any other request.
    service.setMemberHandler("forumMsgPush/pushOut", [forum, floors, notices, noticesOf, world](const ServiceRequest& request, Json& reply) {
        const std::string member = requester(request);
        std::scoped_lock lock(forum->mutex, floors->mutex, notices->mutex);
        Json data = Json::array();
        for (const auto& notice : noticesOf(member)) {
            data.push_back(noticeRecord(notice, *world));
        }
        succeed(reply, std::move(data));
    });

    service.setMemberHandler("forumMsgPush/count", [forum, floors, notices, noticesOf](const ServiceRequest& request, Json& reply) {
        const std::string member = requester(request);
        std::scoped_lock lock(forum->mutex, floors->mutex, notices->mutex);
        const auto list = noticesOf(member);
        succeed(reply, int64_t(std::count_if(list.begin(), list.end(), [](const Notice& n) { return !n.read; })));
    });

    service.setMemberHandler("forumMsgPush/changeStatus", [forum, floors, notices, noticesOf, world](const ServiceRequest& request, Json& reply) {
        const std::string member = requester(request);
        const int64_t id = number(request.parameter("fmpId"), 0);
        std::scoped_lock lock(forum->mutex, floors->mutex, notices->mutex);
        for (const auto& notice : noticesOf(member)) {
            if (notice.fmpId == id) {
                std::set<int64_t>& read = notices->readByMember[member];
                if (read.insert(id).second) {
                    world->store()->put(kNoticePart, member, readToJson(read));
                }
                succeed(reply, Json::object());
                return;
            }
        }
        refuse(reply, "消息不存在");
    });

    service.setHandler("forum/forumAndFloor", [forum, floors, findFloor, world](const ServiceRequest& request, Json& reply) {
        std::scoped_lock lock(forum->mutex, floors->mutex);
        const Found found = findFloor(number(request.parameter("forumReplyId"), 0));
        if (!found.list) {
            refuse(reply, "帖子不存在或已删除");
            return;
        }
        Json topic = demoTopicRecord(*found.topic, *world, requester(request));
        topic["frList"] = Json::array(
            {demoFloorRecord((*found.list)[found.index], *found.topic, found.index + 1, *world, requester(request))});
        succeed(reply, std::move(topic));
    });
}

}  // namespace standin
