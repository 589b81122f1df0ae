#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace platform {
class ImService;
}

namespace standin {

// Whom the demo members other than the demo account follow when a run
// starts, so that "attention/list" for their numbers lists someone.
const std::map<std::string, std::set<std::string>>& demoMemberFollows();

// The demo member on the demo account's blacklist.
inline constexpr const char* kDemoBlockedPomar = "100006";

// The demo member banned from the demo account's own group.
inline constexpr const char* kDemoBannedPomar = "100006";
// How many public groups the demo members own: more than one page of 50.
inline constexpr size_t kDemoPublicGroupCount = 64;

// The friends side of the in-process instant-messaging service: at its
// first login every account but `partner`'s own (registered ones and the
// demo members' too) joins a group "周末骑行群" owned by `partner` and gets a
// group of its own, "读书会", with two demo members; the demo account also
// finds kDemoBlockedPomar on its blacklist and banned from its group.
void installDemoFriends(const std::shared_ptr<platform::ImService>& service, const std::string& partner);

// Public groups of the demo members, in styles 3 (open) and 2 (approval) by
// turns, kDemoPublicGroupCount of them; made once (a service restored from
// an earlier run has them already).
void installDemoPublicGroups(const std::shared_ptr<platform::ImService>& service);

}  // namespace standin
