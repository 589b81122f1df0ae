#include <gtest/gtest.h>

#include <vector>

#include "platform/net/ReachabilityMonitor.h"
#include "tests/support/LoopTest.h"

using platform::ReachabilityMonitor;
using Status = ReachabilityMonitor::Status;

namespace {

class ReachabilityMonitorTest : public testing_support::LoopTest {
protected:
    void SetUp() override
    {
        LoopTest::SetUp();
        monitor().setStatusChangeCallback([this](Status status) {
            reports.push_back(status);
            onMainThread = onMainThread && platform::isMainThread();
        });
    }
    void TearDown() override
    {
        monitor().stopMonitoring();
        monitor().setStatusChangeCallback(nullptr);
        LoopTest::TearDown();
    }
    static ReachabilityMonitor& monitor() { return ReachabilityMonitor::shared(); }

    std::vector<Status> reports;
    bool onMainThread = true;
};

TEST_F(ReachabilityMonitorTest, StartingReportsTheInterfacesOnTheMainLoop)
{
    monitor().startMonitoring();
    EXPECT_TRUE(reports.empty()) << "reported before the run loop turned";
    settle();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0] == Status::WiFi || reports[0] == Status::NotReachable);
    EXPECT_EQ(monitor().status(), reports[0]);
    EXPECT_TRUE(onMainThread);
}

TEST_F(ReachabilityMonitorTest, ChangesAreReportedWhileMonitoring)
{
    monitor().startMonitoring();
    settle();
    reports.clear();

    // The interfaces never report cellular, so the first change is always one.
    monitor().setStatus(Status::Cellular);
    monitor().setStatus(Status::Cellular);
    monitor().setStatus(Status::NotReachable);
    monitor().setStatus(Status::WiFi);
    settle();
    EXPECT_EQ(reports, (std::vector<Status>{Status::Cellular, Status::NotReachable, Status::WiFi}));

    monitor().stopMonitoring();
    reports.clear();
    monitor().setStatus(Status::NotReachable);
    settle();
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(monitor().status(), Status::NotReachable);
}

}  // namespace
