#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/JsonFwd.h"
#include "tools/standin/DemoReplies.h"
#include "tools/standin/DemoRequestNumbers.h"

namespace platform {
class JsonRowStore;
}

namespace standin {

class DemoWorld;
class StandinService;

// One picture of the demo forum: a file below the service host's pictures
// ("pictures/forum/<name>.png", small form "pictures/forum/mini/<name>.png").
struct DemoForumPicture {
    std::string name;
    int width = 0;
    int height = 0;
};

// The pictures the topics use; the generator draws exactly these.
const std::vector<DemoForumPicture>& demoForumPictures();

// A picture uploaded during the run (its address on the service host).
struct DemoUploadedPicture {
    std::string url;
    int width = 0;
    int height = 0;
};

// One topic of the demo forum.
struct DemoTopic {
    int64_t id = 0;
    int64_t forumType = 0;
    std::string title;
    std::string content;        // emoji as bracketed text codes
    std::vector<size_t> pictures;  // indexes into demoForumPictures()
    std::vector<DemoUploadedPicture> uploaded;  // pictures uploaded with a topic published during the run
    std::string pomar;          // author (a demo member)
    bool anonymous = false;
    int replyTimes = 0;
    int nice = 0;
    int64_t createTime = 0;     // milliseconds since 1970
    int64_t updateTime = 0;
    int recommendStage = 0;     // 1 or 2: hand-picked for that relationship stage; 0: not hand-picked
};

// The topics of a service's demo forum, shared by the forum's handlers
// (the lists, the topic page's likes, replies and deletions), each change
// written to the world's store as it is made (the part "topics", one row a
// topic). Members' names come from the world.
struct DemoForumStore {
    std::mutex mutex;
    std::vector<DemoTopic> topics;  // newest first
    std::shared_ptr<DemoWorld> world;
    std::shared_ptr<platform::JsonRowStore> store;
    DemoIdCounter topicIds{"nextTopicId"};

    // Writes the topic as it is now; forgets a deleted one.
    void keep(const DemoTopic& topic) const;
    void forget(int64_t id) const;
    // The id of a new topic: above every topic's there has been, deleted ones too.
    int64_t newTopicId() { return topicIds.take(*store); }
};

// A topic as the forum keeps it, and back (false when `kept` is no topic).
platform::Json demoTopicToJson(const DemoTopic& topic);
bool demoTopicFromJson(const platform::Json& kept, DemoTopic& topic);

// The demo forum for the life of the run: topics of sections 1..15, written
// by the demo members but the last (some anonymously), with 0..6 pictures each. `now` is
// the time the topics' ages count back from (milliseconds since 1970).
std::vector<DemoTopic> makeDemoTopics(int64_t now);

// Orders topics as the lists' "sort" asks: 1 latest update, 3 replies, 4
// likes, any other value posting time; newest (or most) first, ties by id.
void sortDemoTopics(std::vector<const DemoTopic*>& topics, int64_t sort);

// A list reply with the page `page` of the topics, as `viewer` sees them.
platform::Json demoTopicPageReply(const std::vector<const DemoTopic*>& topics, const DemoPage& page,
                                  const DemoWorld& world, const std::string& viewer);

// A topic as the service sends it in a list to `viewer` (a member number, ""
// for a request without a member), its author as `world` knows the member
// now. An anonymous topic names its author ("pomar", "userId") to the author
// herself only (what her own delete needs); to anyone else it has none.
platform::Json demoTopicRecord(const DemoTopic& topic, const DemoWorld& world, const std::string& viewer);

// The ids of the topics published during a run start here; the forum's own
// topics come before it.
inline constexpr int64_t kDemoFirstPublishedTopicId = 1065;

// The item a topic's likes are kept under (DemoWorld::like).
inline std::string demoTopicLikeKey(int64_t topicId)
{
    return "topic:" + std::to_string(topicId);
}

// What a topic and a floor are called among the holders of the uploads they
// show (DemoWorld::showUploads).
inline std::string demoTopicHolder(int64_t topicId)
{
    return "topic:" + std::to_string(topicId);
}
inline std::string demoFloorHolder(int64_t floorId)
{
    return "floor:" + std::to_string(floorId);
}

// The name an anonymous author is given in what the service sends.
inline constexpr const char* kDemoAnonymousName = "匿名用户";

// Whether what `pomar` posts in `topic` is sent to `viewer` without its
// author: the author of an anonymous topic, to everyone but herself. Her
// floors and sub-replies in it, the notices they make and the sub-replies
// addressed to her there then carry no member number, name or avatar.
bool demoAuthorHidden(const DemoTopic& topic, const std::string& pomar, const std::string& viewer);

// Answers "forum/recommend/withIndexImg" (the stage's hand-picked topics,
// page by page), "forum/allTypeList" (topics of the listed sections,
// sorted and paged) and "forum/recommend" (the older sections' most liked
// topics with pictures) from the service's forum: the topics `world` kept
// (those of makeDemoTopics when it has none yet), which it answers.
std::shared_ptr<DemoForumStore> installDemoForum(StandinService& service, std::shared_ptr<DemoWorld> world);

}  // namespace standin
