#include "tools/standin/DemoMemberProfile.h"

#include "platform/core/Json.h"
#include "tools/standin/StandinService.h"

namespace standin {

void installDemoMemberProfile(StandinService& service, std::function<platform::Json(const std::string& pomar)> recordOf)
{
    service.setHandler("sysUser/allUserInfo", [recordOf](const ServiceRequest& request, platform::Json& reply) {
        const std::string pomar = request.parameter("pomar");
        platform::Json record = pomar.empty() || !recordOf ? platform::Json(nullptr) : recordOf(pomar);
        if (!record.is_object()) {
            reply = {{"success", 0}, {"code", 0}, {"message", "该用户不存在"}, {"data", nullptr}};
            return;
        }
        record.erase("message");
        if (pomar == kDemoFewFactsPomar) {
            record["age"] = "0";
            record.erase("constellation");
        }
        reply = {{"success", 1}, {"code", 1}, {"message", ""}, {"data", std::move(record)}};
    });
}

}  // namespace standin
