#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>

namespace platform {
class ImService;
}

namespace standin {

// Whom the demo members other than the demo account follow when a run
// starts, so that "attention/list" for their numbers lists someone.
const std::map<std::string, std::set<std::string>>& demoMemberFollows();

// The demo member on the demo account's blacklist.
inline constexpr const char* kDemoBlockedPomar = "100006";

// The friends side of the in-process instant-messaging service: at its
// first login every account joins a group owned by `partner` and gets a
// group of its own with two demo members; the demo account also finds
// kDemoBlockedPomar on its blacklist.
void installDemoFriends(const std::shared_ptr<platform::ImService>& service, const std::string& partner);

}  // namespace standin
