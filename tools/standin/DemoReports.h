#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace standin {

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

// The reports taken during the run, oldest first.
struct DemoReportStore {
    std::mutex mutex;
    std::vector<DemoReport> reports;
};

// The report store of `service` (made on first use).
std::shared_ptr<DemoReportStore> demoReportStore(StandinService& service);

// Answers "complaint/complain": a report needs a reason ("content") and names
// what it reports under "complainType" and that kind's key; it is kept in the
// store for the rest of the run.
std::shared_ptr<DemoReportStore> installDemoReports(StandinService& service);

}  // namespace standin
