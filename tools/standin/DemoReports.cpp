#include "tools/standin/DemoReports.h"

#include "platform/core/Json.h"
#include "tools/standin/DemoReplies.h"
#include "tools/standin/DemoWorld.h"
#include "tools/standin/StandinService.h"

namespace standin {

std::vector<DemoReport> demoReports(const DemoWorld& world)
{
    std::vector<DemoReport> reports;
    for (const auto& row : world.reports()) {
        reports.push_back({textMember(row, "member"), textMember(row, "content"), textMember(row, "complainType"),
                           textMember(row, "forumId"), textMember(row, "pomar"), textMember(row, "groupId")});
    }
    return reports;
}

void installDemoReports(StandinService& service, std::shared_ptr<DemoWorld> world)
{
    service.setMemberHandler("complaint/complain", [world](const ServiceRequest& request, platform::Json& reply) {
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
        world->keepReport({{"member", report.member},
                           {"content", report.content},
                           {"complainType", report.complainType},
                           {"forumId", report.forumId},
                           {"pomar", report.pomar},
                           {"groupId", report.groupId}});
        succeed(reply, platform::Json::object(), "举报成功");
    });
}

}  // namespace standin
