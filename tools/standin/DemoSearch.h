#pragma once

#include <memory>
#include <string>

#include "platform/core/JsonFwd.h"

namespace standin {

class DemoWorld;
class StandinService;
struct DemoMember;

// The user search of the demo service over the demo members (the asking
// member left out): "pomar/user/query2" with "queryData" (found in the
// member number, the name or the signature; empty finds everyone),
// "gender" ("1", "2"; empty for any), "occId" (an occupation id of the
// demo menu; empty for any) and "labels" (label ids joined by ","; a
// member with any of them), in pages of "pageSize" (10 unless given);
// a page past the end is empty.
//
// The recommendations: "friend/album/randFriend" answers "row" (5 unless
// given) random members with a short intro in "message"; "friend/online"
// the members online (every other demo member) and "friend/twenty" up to
// twenty members. Members are found and shown as `world` knows them now.
void installDemoSearch(StandinService& service, std::shared_ptr<DemoWorld> world);

// One member as a search result or recommendation (a showcase item).
platform::Json demoShowItem(const DemoMember& member);

}  // namespace standin
