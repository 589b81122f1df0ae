#pragma once

#include <memory>
#include <string>

namespace platform {
class ImService;
}

namespace standin {

// The robot account the in-process instant-messaging service lists (with
// capital letters: robot names are matched without regard to case).
inline constexpr const char* kDemoRobotName = "LunavyHelperBot";
inline constexpr const char* kDemoRobotNick = "小助手";

// For the older conversation list and contacts screen: at its first login
// every account asks `partner` to be friends (the partner accepts at once),
// so its buddy list holds someone besides itself; and the service lists one
// robot with a nickname.
void installDemoOlderLists(const std::shared_ptr<platform::ImService>& service, const std::string& partner);

}  // namespace standin
