/*
 * Tests the reachability monitor's reports and offline flag. SetUp installs a callback that
 * records every reported status and whether each report ran on the main thread. The tests drive
 * the monitor through startMonitoring, setStatus and stopMonitoring, then turn the loop with
 * settle() before reading the reports. TearDown restores WiFi, stops monitoring and clears the
 * callback, so the next test starts from that state.
 */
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
            // The AND keeps this true only while every report so far has arrived on the main
            // thread.
            onMainThread = onMainThread && platform::isMainThread();
        });
    }
    void TearDown() override
    {
        // The network is back for the tests that follow.
        monitor().setStatus(Status::WiFi);
        monitor().stopMonitoring();
        monitor().setStatusChangeCallback(nullptr);
        LoopTest::TearDown();
    }
    static ReachabilityMonitor& monitor() { return ReachabilityMonitor::shared(); }

    std::vector<Status> reports;
    // Stays true when no report comes at all.
    bool onMainThread = true;
};

TEST_F(ReachabilityMonitorTest, StartingReportsTheInterfacesOnTheMainLoop)
{
    monitor().startMonitoring();
    // startMonitoring does not call back at once; the first report waits for settle().
    EXPECT_TRUE(reports.empty()) << "reported before the run loop turned";
    settle();
    ASSERT_EQ(reports.size(), 1u);
    // The actual interfaces decide which of these two comes.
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
    // This repeat is dropped, so four calls give only three reports.
    monitor().setStatus(Status::Cellular);
    monitor().setStatus(Status::NotReachable);
    monitor().setStatus(Status::WiFi);
    settle();
    EXPECT_EQ(reports, (std::vector<Status>{Status::Cellular, Status::NotReachable, Status::WiFi}));

    // Once stopped, setStatus still changes status() but reports nothing.
    monitor().stopMonitoring();
    reports.clear();
    monitor().setStatus(Status::NotReachable);
    settle();
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(monitor().status(), Status::NotReachable);
}

// Only a status set from outside takes the network away; starting to
// monitor while it is away keeps it away.
TEST_F(ReachabilityMonitorTest, OfflineWhileTheSetStatusSaysNoNetwork)
{
    const struct {
        Status set;
        bool offline;
    } cases[] = {{Status::NotReachable, true}, {Status::WiFi, false}, {Status::NotReachable, true},
                 {Status::Cellular, false}, {Status::NotReachable, true}, {Status::NotDetermined, false}};
    for (const auto& c : cases) {
        monitor().setStatus(c.set);
        EXPECT_EQ(monitor().offline(), c.offline) << int(c.set);
    }
    monitor().setStatus(Status::NotReachable);
    monitor().startMonitoring();
    settle();
    EXPECT_EQ(monitor().status(), Status::NotReachable);
    EXPECT_TRUE(monitor().offline());
    // Starting while NotReachable reports that status once, instead of what the interfaces say.
    EXPECT_EQ(reports, std::vector<Status>{Status::NotReachable});
}

}  // namespace
