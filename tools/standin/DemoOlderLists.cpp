#include "tools/standin/DemoOlderLists.h"

#include "platform/im/ImService.h"

namespace standin {

void installDemoOlderLists(const std::shared_ptr<platform::ImService>& service, const std::string& partner)
{
    std::weak_ptr<platform::ImService> weak = service;
    service->addFirstLoginHandler([weak, partner](const std::string& name) {
        auto im = weak.lock();
        // Not the partner's own client; a repeated request (already buddies) is refused by the service.
        if (!im || name == partner) {
            return;
        }
        im->sendBuddyRequestAs(name, partner, "");
    });
    service->addRobot(kDemoRobotName, kDemoRobotNick);
}

}  // namespace standin
