#pragma once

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

// Answers "complaint/complain": a report needs a reason ("content") and names
// what it reports under "complainType" and that kind's key; it is kept with
// the world (and in its store).
void installDemoReports(StandinService& service, std::shared_ptr<DemoWorld> world);

}  // namespace standin
