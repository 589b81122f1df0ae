#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace standin {

class StandinService;
struct DemoForumStore;

// Posts a section had before the demo forum's own topics (added to the
// count of its topics); section 10's reaches five digits.
int64_t demoSectionHistoricCount(int64_t forumType);

// The demo member who has written no topic.
const char* demoMemberWithoutTopics();

// Answers from the service's forum:
// - "forum/counts": the post count of each section 1..15 as text;
// - "forum/typeTop": a section's pinned topics (the most liked ones of
//   sections 10..13: two, one, three and two of them);
// - "forum/typeList": a section's topics in "sort" order (1 latest update,
//   2 posting time, 3 replies, 4 likes), page by page;
// - "forum/myForum": the topics of the member "pomar", or when it is empty
//   of the member of the request's token (refused without one), newest
//   first, without the anonymous ones; "img" carries the first small picture.
void installDemoSections(StandinService& service, std::shared_ptr<DemoForumStore> forum);

}  // namespace standin
