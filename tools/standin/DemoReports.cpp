/*
 * Takes members' reports and reads them back. The handler reads the report's kind and only the
 * keys that kind uses, then checks through namesSomething that they point at something. It stores
 * the non-empty fields with world->keepReport, and demoReports turns the world's stored rows back
 * into DemoReport values.
 */
#include "tools/standin/DemoReports.h"

#include "platform/core/Json.h"
#include "tools/standin/DemoReplies.h"
#include "tools/standin/DemoTextBounds.h"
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

namespace {

// Whether the report names something of its kind: a topic by its number, a
// member (her album or herself) by a member number someone has, a group by
// an id of a group's length.
bool namesSomething(const DemoReport& report, const DemoWorld& world)
{
    if (report.complainType == "forum") {
        // A forum report is accepted for any positive topic number; the topic itself is not looked
        // up.
        return number(report.forumId, 0) > 0;
    }
    if (report.complainType == "album" || report.complainType == "member") {
        return !report.pomar.empty() && world.member(report.pomar).has_value();
    }
    // Any kind other than the four, including an empty one, names nothing.
    return report.complainType == "group" && !report.groupId.empty() &&
           report.groupId.size() <= kDemoReportGroupIdLimit && demoTextValid(report.groupId);
}

}  // namespace

void installDemoReports(StandinService& service, std::shared_ptr<DemoWorld> world)
{
    service.setMemberHandler("complaint/complain", [world](const ServiceRequest& request, platform::Json& reply) {
        DemoReport report;
        report.member = requester(request);
        report.content = request.parameter("content");
        report.complainType = request.parameter("complainType");
        // An empty reason is refused before the length bound is checked.
        if (report.content.empty()) {
            refuse(reply, "请选择举报原因");
            return;
        }
        if (const char* refusal = demoTextRefusal(report.content, kDemoReportReasonBound)) {
            refuse(reply, refusal);
            return;
        }
        // Only the key of the report's kind is kept.
        if (report.complainType == "forum") {
            // The topic's number as a number is, whatever the text it came in.
            const int64_t topic = number(request.parameter("forumId"), 0);
            // The value is written back from the parsed number, so "007" is kept as "7". Inputs
            // such as "-3" or "+5" leave it empty, and namesSomething then refuses the report.
            report.forumId = topic > 0 ? std::to_string(topic) : std::string();
            report.pomar = request.parameter("pomar");
        } else if (report.complainType == "album" || report.complainType == "member") {
            report.pomar = request.parameter("pomar");
        } else if (report.complainType == "group") {
            report.groupId = request.parameter("groupId");
        }
        // The second test also covers forum reports: a pomar sent with one must be a known member,
        // though it may be left out.
        if (!namesSomething(report, *world) || (!report.pomar.empty() && !world->member(report.pomar))) {
            refuse(reply, kDemoReportNamesNothing);
            return;
        }
        platform::Json kept = {
            {"member", report.member}, {"content", report.content}, {"complainType", report.complainType}};
        for (const auto& [key, value] : {std::pair{"forumId", &report.forumId}, std::pair{"pomar", &report.pomar},
                                         std::pair{"groupId", &report.groupId}}) {
            // Empty keys are left out, so a stored row has only the keys its kind filled.
            if (!value->empty()) {
                kept[key] = *value;
            }
        }
        if (!world->keepReport(report.member, kept)) {
            refuse(reply, StandinService::kNotKeptMessage);
            return;
        }
        // Success carries an empty object as data, where a refusal carries null.
        succeed(reply, platform::Json::object(), "举报成功");
    });
}

}  // namespace standin
