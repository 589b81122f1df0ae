#include "tests/support/ServerTest.h"

#include <chrono>
#include <thread>

#include "platform/net/HttpClient.h"

namespace testing_support {

void ServerTest::SetUp()
{
    LoopTest::SetUp();
    server_ = std::make_unique<LoopbackServer>();
}

void ServerTest::TearDown()
{
    server_->stop();
    // Not through the run loop: callbacks must not run after the test body.
    // The main loop's transfers, which only the loop drives, are dropped
    // unanswered; those on other threads end against the stopped server (their
    // answers go with the loop's queue).
    bool ended = platform::HttpClient::closeIdleConnections(kGenerousWait);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kGenerousWait);
    while (ended && platform::HttpClient::transfersInFlight() > 0) {
        ended = std::chrono::steady_clock::now() < deadline;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!ended) {
        ADD_FAILURE() << "waited " << kGenerousWait << " s of real time in vain for the HTTP transfers to end ("
                      << platform::HttpClient::transfersInFlight() << " still in flight)";
    }
    loop().reset();
    server_.reset();
    LoopTest::TearDown();
}

bool ServerTest::waitForTransfers(double timeout)
{
    // A transfer's answer is queued before its count drops, so once none is
    // in flight, running what is queued runs every answer; one that sends
    // another request shows in the count again.
    bool done = waitFor(
        [this] {
            if (platform::HttpClient::transfersInFlight() > 0) {
                return false;
            }
            settle();
            return platform::HttpClient::transfersInFlight() == 0;
        },
        timeout, "the HTTP client's transfers to end");
    settle();
    return done;
}

}  // namespace testing_support
