#include "tools/standin/DemoReports.h"

#include <map>

#include "platform/core/Json.h"
#include "tools/standin/DemoReplies.h"
#include "tools/standin/StandinService.h"

namespace standin {

std::shared_ptr<DemoReportStore> demoReportStore(StandinService& service)
{
    static std::mutex mutex;
    static std::map<StandinService*, std::weak_ptr<DemoReportStore>> stores;
    std::lock_guard lock(mutex);
    auto& slot = stores[&service];
    if (auto store = slot.lock()) {
        return store;
    }
    auto store = std::make_shared<DemoReportStore>();
    slot = store;
    return store;
}

std::shared_ptr<DemoReportStore> installDemoReports(StandinService& service)
{
    auto store = demoReportStore(service);
    service.setHandler("complaint/complain", [store](const ServiceRequest& request, platform::Json& reply) {
        DemoReport report;
        report.member = requester(request);
        report.content = request.parameter("content");
        report.complainType = request.parameter("complainType");
        report.forumId = request.parameter("forumId");
        report.pomar = request.parameter("pomar");
        report.groupId = request.parameter("groupId");
        if (report.content.empty()) {
            refuse(reply, "请选择举报原因");
            return;
        }
        const bool named =
            (report.complainType == "forum" && number(report.forumId, 0) > 0) ||
            ((report.complainType == "album" || report.complainType == "member") && !report.pomar.empty()) ||
            (report.complainType == "group" && !report.groupId.empty());
        if (!named) {
            refuse(reply, "举报对象不存在");
            return;
        }
        std::lock_guard lock(store->mutex);
        store->reports.push_back(std::move(report));
        succeed(reply, platform::Json::object(), "举报成功");
    });
    return store;
}

}  // namespace standin
