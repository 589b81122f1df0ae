#include "tools/standin/DemoTopicDetail.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>

#include "platform/core/Json.h"
#include "platform/core/JsonRowStore.h"
#include "tools/standin/DemoForum.h"
#include "tools/standin/DemoMembers.h"
#include "tools/standin/DemoReplies.h"
#include "tools/standin/DemoRequestNumbers.h"
#include "tools/standin/DemoWorld.h"
#include "tools/standin/StandinService.h"

namespace standin {
namespace {

using platform::Json;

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

std::string nameOf(const std::string& pomar, const DemoWorld& world)
{
    const std::optional<DemoMember> member = world.member(pomar);
    return member ? member->userName : "会员" + pomar;
}

constexpr const char* kFloorPart = "floors";

Json floorReplyToJson(const DemoFloorReply& reply)
{
    return {{"id", reply.id},
            {"fromPomar", reply.fromPomar},
            {"toPomar", reply.toPomar},
            {"content", reply.content},
            {"createTime", reply.createTime}};
}

Json floorToJson(const DemoFloor& floor)
{
    Json replies = Json::array();
    for (const auto& reply : floor.replies) {
        replies.push_back(floorReplyToJson(reply));
    }
    return {{"id", floor.id},
            {"pomar", floor.pomar},
            {"content", floor.content},
            {"pictures", floor.pictures},
            {"replies", std::move(replies)},
            {"createTime", floor.createTime}};
}

std::vector<DemoFloor> floorsFromJson(const Json& kept)
{
    std::vector<DemoFloor> floors;
    if (!kept.is_array()) {
        return floors;
    }
    for (const auto& row : kept) {
        DemoFloor floor;
        floor.id = int64Member(row, "id", -1);
        floor.pomar = textMember(row, "pomar");
        if (floor.id < 0 || floor.pomar.empty()) {
            continue;
        }
        floor.content = textMember(row, "content");
        floor.pictures = textsMember(row, "pictures");
        floor.createTime = int64Member(row, "createTime");
        if (auto replies = row.find("replies"); replies != row.end() && replies->is_array()) {
            for (const auto& kept : *replies) {
                DemoFloorReply reply;
                reply.id = int64Member(kept, "id", -1);
                reply.fromPomar = textMember(kept, "fromPomar");
                if (reply.id < 0 || reply.fromPomar.empty()) {
                    continue;
                }
                reply.toPomar = textMember(kept, "toPomar");
                reply.content = textMember(kept, "content");
                reply.createTime = int64Member(kept, "createTime");
                floor.replies.push_back(std::move(reply));
            }
        }
        floors.push_back(std::move(floor));
    }
    return floors;
}

std::vector<std::string> splitAddresses(const std::string& text)
{
    std::vector<std::string> out;
    std::stringstream list(text);
    std::string item;
    while (std::getline(list, item, ',')) {
        if (!item.empty()) {
            out.push_back(item);
        }
    }
    return out;
}

}  // namespace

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
        if (i % 4 == 3) {
            for (int p = 0; p < 1 + i % 3; ++p) {
                floor.pictures.push_back(
                    demoServiceURL("pictures/forum/" + pictures[size_t(i + p) % pictures.size()].name + ".png"));
            }
        }
        // 0, 5 and more inline replies in turn.
        const int replies[] = {0, 2, 5, 0, 8, 1};
        const int count = replies[size_t(i) % std::size(replies)];
        for (int r = 0; r < count; ++r) {
            DemoFloorReply reply;
            reply.id = floor.id * 100 + r + 1;
            reply.fromPomar = r % 2 == 0 ? members[size_t(r + i) % members.size()].pomar : topic.pomar;
            reply.toPomar = r == 0 ? "" : (r % 3 == 0 ? topic.pomar : floor.pomar);
            if (reply.toPomar == reply.fromPomar) {
                reply.toPomar.clear();
            }
            reply.content = kReplyTexts[size_t(r + i) % std::size(kReplyTexts)];
            reply.createTime = topic.createTime + int64_t(i * 10 + r + 1) * 60 * 1000;
            floor.replies.push_back(std::move(reply));
        }
        floor.createTime = topic.createTime + int64_t(i + 1) * 10 * 60 * 1000;
        floors.push_back(std::move(floor));
    }
    return floors;
}

int64_t DemoFloorStore::newId()
{
    ++nextFloorId;
    store->put("counters", "nextFloorId", nextFloorId);
    return nextFloorId;
}

void DemoFloorStore::keep(int64_t topicId) const
{
    auto it = byTopic.find(topicId);
    if (it == byTopic.end()) {
        return;
    }
    Json floors = Json::array();
    for (const auto& floor : it->second) {
        floors.push_back(floorToJson(floor));
    }
    store->put(kFloorPart, std::to_string(topicId), floors);
}

Json demoFloorReplyRecord(const DemoFloorReply& reply, const DemoFloor& floor, const DemoTopic& topic,
                          const DemoWorld& world, const std::string& viewer)
{
    const bool fromHidden = demoAuthorHidden(topic, reply.fromPomar, viewer);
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

std::vector<DemoFloor>& demoFloorsOf(DemoFloorStore& store, const DemoTopic& topic)
{
    auto it = store.byTopic.find(topic.id);
    if (it == store.byTopic.end()) {
        it = store.byTopic.emplace(topic.id, makeDemoFloors(topic)).first;
    }
    return it->second;
}

Json demoFloorRecord(const DemoFloor& floor, const DemoTopic& topic, size_t place, const DemoWorld& world,
                     const std::string& viewer)
{
    const bool hidden = demoAuthorHidden(topic, floor.pomar, viewer);
    const std::optional<DemoMember> author = hidden ? std::nullopt : world.member(floor.pomar);
    Json imgs = Json::array();
    for (const auto& address : floor.pictures) {
        std::string mini = address;
        if (auto at = mini.find("/pictures/forum/"); at != std::string::npos) {
            mini.insert(at + std::string("/pictures/forum/").size(), "mini/");
        }
        imgs.push_back({{"originalImg", address}, {"miniImg", mini}, {"width", 0}, {"height", 0}});
    }
    Json replies = Json::array();
    for (const auto& reply : floor.replies) {
        replies.push_back(demoFloorReplyRecord(reply, floor, topic, world, viewer));
    }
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

std::shared_ptr<DemoFloorStore> installDemoTopicDetail(StandinService& service, std::shared_ptr<DemoForumStore> forum,
                                                       std::shared_ptr<DemoWorld> world)
{
    auto floors = std::make_shared<DemoFloorStore>();
    floors->store = world->store();
    auto load = [](DemoFloorStore& floors) {
        floors.byTopic.clear();
        for (const auto& [topicId, kept] : floors.store->rows(kFloorPart)) {
            const int64_t id = numberOrZero(topicId);
            if (id > 0 && kept.is_array()) {
                floors.byTopic[id] = floorsFromJson(kept);
            }
        }
        if (auto next = floors.store->row("counters", "nextFloorId"); next && next->is_number_integer()) {
            floors.nextFloorId = std::max(DemoFloorStore().nextFloorId, next->get<int64_t>());
        }
    };
    load(*floors);
    world->addReloader([load, weak = std::weak_ptr<DemoFloorStore>(floors)] {
        if (auto floors = weak.lock()) {
            std::lock_guard lock(floors->mutex);
            load(*floors);
        }
    });

    // The floors of a topic (made on first use); both locks held by the caller.
    auto floorsOf = [floors](const DemoTopic& topic) -> std::vector<DemoFloor>& { return demoFloorsOf(*floors, topic); };
    auto topicOf = [forum](int64_t id) -> DemoTopic* {
        for (auto& topic : forum->topics) {
            if (topic.id == id) {
                return &topic;
            }
        }
        return nullptr;
    };

    auto showFloors = [forum, floors, floorsOf, topicOf, world](bool ownerOnly) {
        return [=](const ServiceRequest& request, Json& reply) {
            std::scoped_lock lock(forum->mutex, floors->mutex);
            const DemoTopic* topic = topicOf(number(request.parameter("id"), 0));
            if (!topic) {
                refuse(reply, "帖子不存在或已删除");
                return;
            }
            const auto& all = floorsOf(*topic);
            std::vector<std::pair<size_t, const DemoFloor*>> chosen;  // (number from the oldest, floor)
            for (size_t i = 0; i < all.size(); ++i) {
                if (!ownerOnly || all[i].pomar == topic->pomar) {
                    chosen.emplace_back(i + 1, &all[i]);
                }
            }
            if (number(request.parameter("sort"), 1) == 2) {
                std::reverse(chosen.begin(), chosen.end());
            }
            const DemoPage page = demoPage(request, 20);
            Json data = Json::array();
            for (size_t i = page.first(chosen.size()); i < page.last(chosen.size()); ++i) {
                data.push_back(
                    demoFloorRecord(*chosen[i].second, *topic, chosen[i].first, *world, requester(request)));
            }
            succeed(reply, std::move(data));
        };
    };
    service.setHandler("forumReply/detailedShow", showFloors(false));
    service.setHandler("forumReply/showOwner", showFloors(true));

    service.setMemberHandler("forumReply/publish", [forum, floors, floorsOf, topicOf, world](const ServiceRequest& request, Json& reply) {
        const std::string member = requester(request);
        std::scoped_lock lock(forum->mutex, floors->mutex);
        DemoTopic* topic = topicOf(number(request.parameter("id"), 0));
        if (!topic) {
            refuse(reply, "帖子不存在或已删除");
            return;
        }
        const std::string content = request.parameter("content");
        const auto pictures = splitAddresses(request.parameter("imgs"));
        if (content.empty() && pictures.empty()) {
            refuse(reply, "回复内容不能为空");
            return;
        }
        for (const auto& address : pictures) {
            if (!world->uploadOf(member, address)) {
                refuse(reply, kDemoNotOwnUpload);
                return;
            }
        }
        DemoFloor floor;
        floor.id = floors->newId();
        floor.pomar = member;
        floor.content = content;
        floor.pictures = pictures;
        floor.createTime = nowMilliseconds();
        auto& list = floorsOf(*topic);
        list.push_back(std::move(floor));
        topic->replyTimes += 1;
        topic->updateTime = list.back().createTime;
        floors->keep(topic->id);
        forum->keep(*topic);
        succeed(reply, demoFloorRecord(list.back(), *topic, list.size(), *world, member),
                "发表成功");
    });

    service.setMemberHandler("forum/star", [forum, topicOf, world](const ServiceRequest& request, Json& reply) {
        std::lock_guard lock(forum->mutex);
        DemoTopic* topic = topicOf(number(request.parameter("id"), 0));
        if (!topic) {
            refuse(reply, "帖子不存在或已删除");
            return;
        }
        if (!world->like(requester(request), "topic:" + std::to_string(topic->id))) {
            refuse(reply, kDemoAlreadyLiked);
            return;
        }
        topic->nice += 1;
        forum->keep(*topic);
        succeed(reply, Json::object(), "点赞成功");
    });

    service.setMemberHandler("forum/delForum", [forum, floors, topicOf](const ServiceRequest& request, Json& reply) {
        const std::string member = requester(request);
        std::lock_guard lock(forum->mutex);
        const int64_t id = number(request.parameter("forumId"), 0);
        DemoTopic* topic = topicOf(id);
        if (!topic) {
            refuse(reply, "帖子不存在或已删除");
            return;
        }
        if (member.empty() || topic->pomar != member) {
            refuse(reply, "只能删除自己的帖子");
            return;
        }
        forum->topics.erase(std::remove_if(forum->topics.begin(), forum->topics.end(),
                                           [id](const DemoTopic& t) { return t.id == id; }),
                            forum->topics.end());
        forum->forget(id);
        floors->store->erase(kFloorPart, std::to_string(id));
        succeed(reply, Json::object(), "删除成功");
    });

    return floors;
}

}  // namespace standin
