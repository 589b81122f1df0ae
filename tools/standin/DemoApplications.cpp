#include "tools/standin/DemoApplications.h"

#include "platform/core/Json.h"
#include "platform/im/ImService.h"
#include "tools/standin/DemoMembers.h"
#include "tools/standin/StandinService.h"

namespace standin {

void installDemoApplications(StandinService& service)
{
    auto succeed = [](const ServiceRequest&, platform::Json& reply) {
        reply = {{"success", 1}, {"code", 1}, {"message", ""}, {"data", platform::Json::object()}};
    };
    service.setHandler("friend/applyRecord", succeed);
    service.setHandler("friend/addByKey", succeed);
}

void installDemoApplications(const std::shared_ptr<platform::ImService>& service)
{
    std::weak_ptr<platform::ImService> weak = service;
    service->addFirstLoginHandler([weak](const std::string& name) {
        auto im = weak.lock();
        const std::string requester = demoHxKey(kDemoFriendRequestPomar);
        const std::string applicant = demoHxKey(kDemoJoinApplicantPomar);
        // Not the demo members' own clients.
        if (!im || name == requester || name == applicant) {
            return;
        }
        im->sendBuddyRequestAs(requester, name, kDemoFriendRequestMessage);
        for (const auto& groupId : im->groupIdsOwnedBy(name)) {
            im->applyToJoinGroupAs(applicant, groupId, kDemoJoinMessage);
        }
    });
}

}  // namespace standin
