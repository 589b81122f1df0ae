#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/JsonFwd.h"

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
// after the forum's own lock. The floors of a topic that changed (a floor or
// a sub-reply published or deleted) are written to the world's store (the
// part "floors", one row a topic) and read from it in the next run.
struct DemoFloorStore {
    std::mutex mutex;
    std::map<int64_t, std::vector<DemoFloor>> byTopic;
    int64_t nextFloorId = 900000;
    std::shared_ptr<platform::JsonRowStore> store;

    // A new id for a floor or a sub-reply (the counter kept with the floors).
    int64_t newId();
    // Writes the floors of the topic as they are now.
    void keep(int64_t topicId) const;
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
