#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/core/JsonFwd.h"
#include "tools/standin/DemoReplies.h"

namespace platform {
class JsonRowStore;
}

namespace standin {

class DemoWorld;
class StandinService;
struct DemoForumStore;
struct DemoTopic;

// One inline reply under a demo floor.
struct DemoFloorReply {
    int64_t id = 0;
    std::string fromPomar;
    std::string toPomar;  // empty: a reply to the floor itself
    std::string content;
    int64_t createTime = 0;
};

// One floor of a demo topic.
struct DemoFloor {
    int64_t id = 0;
    std::string pomar;
    std::string content;
    std::vector<std::string> pictures;  // full picture addresses
    std::vector<DemoFloorReply> replies;
    int64_t createTime = 0;
};

// The floors of the topics opened so far, made on first request; locked
// after the forum's own lock. From the first change of a topic's floors (a
// floor or a sub-reply published or deleted) they are kept in the world's
// store, each floor a row of its own (the part "floor") and each sub-reply
// too ("floorReply"), and read from it in the next run; the topic is noted
// in "floorTopics". A store of an older run that kept a topic's floors in one
// row (the part "floors") is converted when it is read.
struct DemoFloorStore {
    std::mutex mutex;
    std::map<int64_t, std::vector<DemoFloor>> byTopic;
    std::set<int64_t> keptTopics;  // the topics whose floors the store holds
    std::shared_ptr<platform::JsonRowStore> store;
    // The ids of floors and sub-replies: above those of the floors the
    // service makes itself and of their sub-replies.
    DemoIdCounter ids{"nextFloorId", 100'000'000};
    // Told the ids of the floors and sub-replies that went (a floor's
    // sub-replies go with it, a topic's floors with the topic), with both
    // locks held: what hangs off them goes too.
    std::function<void(const std::vector<int64_t>& floorIds, const std::vector<int64_t>& replyIds)> forgotten;

    // A new id for a floor or a sub-reply.
    int64_t newId() { return ids.take(*store); }
    // Writes a floor of the topic (its row only, or the topic's floors at their first change).
    void keepFloor(int64_t topicId, const DemoFloor& floor);
    // Writes a sub-reply of the topic.
    void keepReply(int64_t topicId, const DemoFloorReply& reply, const DemoFloor& floor);
    // Forgets a floor, taken out of its topic's list, with its sub-replies.
    void forgetFloor(int64_t topicId, const DemoFloor& floor);
    // Forgets a sub-reply, taken out of its floor.
    void forgetReply(int64_t topicId, const DemoFloorReply& reply);
    // Forgets the floors of a deleted topic, their sub-replies with them.
    void forgetTopic(int64_t topicId);
    // Reads the floors again from the store (converting an older store's rows).
    void load();

private:
    // Writes the topic's floors and sub-replies as they are now, and notes the topic as kept.
    void keepTopic(int64_t topicId);
    void putFloor(int64_t topicId, const DemoFloor& floor) const;
    void putReply(int64_t topicId, const DemoFloorReply& reply, const DemoFloor& floor) const;
    void convertOlderRows();
};

// The floors of a topic (made on first use); the caller holds both locks.
std::vector<DemoFloor>& demoFloorsOf(DemoFloorStore& store, const DemoTopic& topic);

// A sub-reply of `floor` in `topic` as the service sends it to `viewer`, its
// members as `world` knows them now; an anonymous author hidden from the
// viewer (demoAuthorHidden) is neither its replier nor its addressee by name.
platform::Json demoFloorReplyRecord(const DemoFloorReply& reply, const DemoFloor& floor, const DemoTopic& topic,
                                    const DemoWorld& world, const std::string& viewer);

// The floors a demo topic starts with: as many as its reply count, by the
// demo members in turn (its author among them), with 0, 5 or more inline
// replies and now and then pictures.
std::vector<DemoFloor> makeDemoFloors(const DemoTopic& topic);

// A floor as the service sends it to `viewer`; `place` is its place from the
// oldest (1 for "1楼"). The floor of an anonymous author hidden from the viewer
// keeps its host mark and carries no member number, name or avatar.
platform::Json demoFloorRecord(const DemoFloor& floor, const DemoTopic& topic, size_t place, const DemoWorld& world,
                               const std::string& viewer);

// Answers the topic page's requests from the demo forum: "forumReply/detailedShow"
// and "forumReply/showOwner" (floors by order and page), "forumReply/publish"
// (a new floor, the reply count raised), "forum/star" (a like, one for each
// member: a second one is refused with kDemoAlreadyLiked)
// and "forum/delForum" (the requester's own topic only).
// Answers the floors it keeps.
std::shared_ptr<DemoFloorStore> installDemoTopicDetail(StandinService& service, std::shared_ptr<DemoForumStore> forum,
                                                       std::shared_ptr<DemoWorld> world);

}  // namespace standin
