/*
 * Installs the "sysUser/allUserInfo" handler, which takes the member's record from the world by
 * the "pomar" parameter (as seen by the requester) and trims it before sending.
 */
#include "tools/standin/DemoMemberProfile.h"

#include "platform/core/Json.h"
#include "tools/standin/DemoReplies.h"
#include "tools/standin/DemoWorld.h"
#include "tools/standin/StandinService.h"

namespace standin {

void installDemoMemberProfile(StandinService& service, std::shared_ptr<DemoWorld> world)
{
    service.setHandler("sysUser/allUserInfo", [world](const ServiceRequest& request, platform::Json& reply) {
        const std::string pomar = request.parameter("pomar");
        // An empty "pomar" never reaches the world: it becomes null, so it gets the same not-found
        // reply as an unknown number.
        platform::Json record = pomar.empty() ? platform::Json(nullptr) : world->record(pomar, requester(request));
        if (!record.is_object()) {
            reply = {{"success", 0}, {"code", 0}, {"message", "该用户不存在"}, {"data", nullptr}};
            return;
        }
        record.erase("message");
        // For the few-facts member, the age is forced to "0" and the constellation is removed,
        // whatever the world holds for her.
        if (pomar == kDemoFewFactsPomar) {
            record["age"] = "0";
            record.erase("constellation");
        }
        reply = {{"success", 1}, {"code", 1}, {"message", ""}, {"data", std::move(record)}};
    });
}

}  // namespace standin
