/*
 * Registers the two client-report handlers. Each writes one row per member into the world's store,
 * and a later request overwrites the earlier row.
 */
#include "tools/standin/DemoClientReports.h"

#include <string>

#include "platform/core/Json.h"
#include "platform/core/JsonRowStore.h"
#include "tools/standin/DemoReplies.h"
#include "tools/standin/DemoTextBounds.h"
#include "tools/standin/DemoWorld.h"
#include "tools/standin/StandinService.h"

namespace standin {

using platform::Json;

void installDemoClientReports(StandinService& service, std::shared_ptr<DemoWorld> world)
{
    service.setMemberHandler("baiduPushInfo/add", [world](const ServiceRequest& request, Json& reply) {
        Json binding = Json::object();
        // All three values are checked for length, then for valid text, before anything is stored,
        // so a refusal on the third value stores nothing.
        for (const char* name : {"userId", "channelId", "deviceType"}) {
            const std::string value = request.parameter(name);
            if (value.size() > kDemoPushValueLimit) {
                refuse(reply, kDemoPushValueTooLong);
                return;
            }
            if (!demoTextValid(value)) {
                refuse(reply, kDemoTextInvalid);
                return;
            }
            binding[name] = value;
        }
        world->store()->put("pushBindings", request.member, binding);
        succeed(reply, nullptr, "绑定成功");
    });
    service.setMemberHandler("logs/login", [world](const ServiceRequest& request, Json& reply) {
        // Only the latest time is kept, in milliseconds as nowMilliseconds gives it.
        world->store()->put("loginReports", request.member, Json{{"time", nowMilliseconds()}});
        succeed(reply, nullptr);
    });
}

}  // namespace standin
