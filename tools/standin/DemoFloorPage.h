#pragma once

#include <memory>

namespace standin {

class DemoWorld;
class StandinService;
struct DemoForumStore;
struct DemoFloorStore;

// Answers the floor page and the forum notices from the demo forum:
// "forumReply/floorShow" (a floor's sub-replies), "forumReplyMutual/publish"
// (a new sub-reply; in an anonymous topic addressed only to someone its
// sender sees in the floor), "forumReplyMutual/delMutual" and "forumReply/delReply"
// (the author's own sub-reply or floor only); the notices of the requesting
// member ("forumMsgPush/pushOut": replies by others to the member's topics
// and to the member's floors, newest first, at most 16), "forumMsgPush/count"
// (the unread ones), "forumMsgPush/changeStatus" (marks one read) and
// "forum/forumAndFloor" (the topic of a floor with that floor in "frList").
// A member's notices, once one is marked read, are kept in the world's store
// (the part "notices", one row a member).
void installDemoFloorPage(StandinService& service, std::shared_ptr<DemoForumStore> forum,
                          std::shared_ptr<DemoFloorStore> floors, std::shared_ptr<DemoWorld> world);

}  // namespace standin
