#include "tools/standin/DemoMe.h"

#include "platform/core/Json.h"
#include "tools/standin/StandinService.h"

namespace standin {

using platform::Json;

void installDemoMe(StandinService& service)
{
    service.setHandler("feedback/add", [](const ServiceRequest& request, Json& reply) {
        if (request.parameter("content") == kRefusedFeedbackContent) {
            reply = {{"success", 0}, {"code", 0}, {"message", kRefusedFeedbackMessage}, {"data", nullptr}};
            return;
        }
        reply = {{"success", 1}, {"code", 1}, {"message", "反馈成功"}, {"data", nullptr}};
    });
}

}  // namespace standin
