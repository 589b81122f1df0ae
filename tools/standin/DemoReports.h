#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace standin {

class DemoWorld;
class StandinService;

// One report as the service took it: who sent it, the reason, and what it
// names ("forum" with the topic's id and its author, "album" or "member" with
// the member number, "group" with the group id).
struct DemoReport {
    std::string member;  // the reporting member, "" without a token
    std::string content;
    std::string complainType;
    std::string forumId;
    std::string pomar;
    std::string groupId;
};

// The reports `world` took, oldest first.
std::vector<DemoReport> demoReports(const DemoWorld& world);

// Answers "complaint/complain": a report needs a reason ("content", within
// kDemoReportReasonBound) and names what it reports under "complainType" and
// that kind's key: a topic's number ("forumId", with its author's "pomar"
// when sent), the member number of someone who has one ("pomar"), or a
// group's id ("groupId", at most kDemoReportGroupIdLimit characters); else
// it is refused with kDemoReportNamesNothing. It is kept with the world, in
// its store (a member's latest DemoWorld::kReportsPerMember), with the key of
// its kind and nothing else the request carried.
void installDemoReports(StandinService& service, std::shared_ptr<DemoWorld> world);
inline constexpr const char* kDemoReportNamesNothing = "举报对象不存在";
inline constexpr size_t kDemoReportGroupIdLimit = 64;

}  // namespace standin
