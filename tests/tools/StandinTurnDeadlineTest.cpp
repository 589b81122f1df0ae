// A request that waits for its turn in the stand-in service: past the turn
// deadline it is answered busy (HTTP 503, Retry-After) and never run; once
// its client has gone it leaves its queue without running; at the
// connection limit, with a client waiting to connect, the connection whose
// request has waited longest gives way. What runs is never cut.
#include <gtest/gtest.h>

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/Json.h"
#include "tests/tools/RawConnection.h"
#include "tests/tools/StandinPost.h"
#include "tools/standin/StandinService.h"

using platform::Json;
using standin::StandinService;

namespace {

// A bare service whose path "slow" prepares each request in a turn that is
// held until the test lets the turns go ("slow" takes two turns at most,
// the others wait), and whose path "read" needs no turn.
class StandinTurnDeadlineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        service_ = std::make_unique<StandinService>(LUNAVY_SOURCE_DIR "/resources/demo");
        service_->setHandler("slow", [this](const standin::ServiceRequest& request, Json& reply) {
            ++handled_;
            reply = {{"success", 1}, {"code", 1}, {"message", request.parameter("n")}, {"data", nullptr}};
        });
        service_->setPreparation("slow", [this](standin::ServiceRequest&) {
            std::unique_lock lock(mutex_);
            ++prepared_;
            changed_.notify_all();
            changed_.wait_for(lock, std::chrono::seconds(kStandinReplySeconds), [&] { return letGo_; });
        });
        service_->setHandler("read", [](const standin::ServiceRequest&, Json& reply) {
            reply = {{"success", 1}, {"code", 1}, {"message", "read"}, {"data", nullptr}};
        });
    }
    void TearDown() override
    {
        letTurnsGo();
        service_->stop();
    }

    // The turn deadline `deadline` from now on, the other limits as they are.
    void setTurnDeadline(std::chrono::milliseconds deadline)
    {
        StandinService::TimeLimits limits;
        limits.turnDeadline = deadline;
        service_->setTimeLimits(limits);
    }

    // A signed POST to "/a2a/slow" numbered `n`, as its bytes on the wire.
    static std::string slowRequest(int n)
    {
        const std::string body = standinFormOf(signedStandinFields({{"n", std::to_string(n)}}));
        return "POST /a2a/slow HTTP/1.1\r\nHost: a\r\nContent-Type: application/x-www-form-urlencoded\r\n"
               "Content-Length: " +
               std::to_string(body.size()) + "\r\n\r\n" + body;
    }
    // The same sent by a client of its own, answered later.
    std::future<httplib::Result> postSlow(int n)
    {
        return std::async(std::launch::async, [this, n] {
            httplib::Client client("127.0.0.1", service_->port());
            waitGenerously(client);
            return client.Post("/a2a/slow", standinFormOf(signedStandinFields({{"n", std::to_string(n)}})),
                               "application/x-www-form-urlencoded");
        });
    }

    // Whether `count` turns of "slow" have begun, awaited.
    bool prepared(size_t count)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(kStandinReplySeconds), [&] { return prepared_ >= count; });
    }
    size_t preparedNow()
    {
        std::lock_guard lock(mutex_);
        return prepared_;
    }
    bool waitingForTurn(size_t count)
    {
        return standinEventually([&] { return service_->load().waitingForTurn == count; });
    }
    void letTurnsGo()
    {
        std::lock_guard lock(mutex_);
        letGo_ = true;
        changed_.notify_all();
    }

    // A whole answer of "slow" with success, numbered `n`.
    static void expectAnsweredSlow(const httplib::Result& res, int n)
    {
        ASSERT_TRUE(answered(res, "a request to slow"));
        EXPECT_EQ(res->status, 200);
        const Json reply = Json::parse(res->body, nullptr, false);
        EXPECT_EQ(reply.value("success", 0), 1) << res->body;
        EXPECT_EQ(reply.value("message", ""), std::to_string(n)) << res->body;
    }
    // A busy answer: 503, Retry-After, the service's refusal.
    static void expectBusy(const std::string& answer)
    {
        EXPECT_EQ(RawConnection::statusOf(answer), 503) << answer;
        EXPECT_NE(answer.find("Retry-After: " + std::to_string(StandinService::kRetryAfter.count()) + "\r\n"),
                  std::string::npos)
            << answer;
        const Json reply = Json::parse(RawConnection::bodyOf(answer), nullptr, false);
        EXPECT_EQ(reply.value("success", 1), 0) << answer;
        EXPECT_EQ(reply.value("message", ""), StandinService::kServiceBusy) << answer;
    }

    std::unique_ptr<StandinService> service_;
    std::atomic<size_t> handled_{0};
    std::mutex mutex_;
    std::condition_variable changed_;
    size_t prepared_ = 0;
    bool letGo_ = false;
};

// Two requests hold the path's turns, then the turn deadline becomes a
// fifth of a second; a third request waits for a turn. It is answered busy,
// and never prepared nor handled; the two held are answered in full once
// let go (what runs is never cut), and a request after them is answered as
// usual on the same connection as the busy one. (Without a deadline it
// waited as long as the turns were held.)
TEST_F(StandinTurnDeadlineTest, ARequestPastItsTurnDeadlineIsAnsweredBusyAndNeverRuns)
{
    setTurnDeadline(std::chrono::hours(1));
    ASSERT_TRUE(service_->start());
    auto first = postSlow(1);
    auto second = postSlow(2);
    ASSERT_TRUE(prepared(2));
    setTurnDeadline(std::chrono::milliseconds(200));
    RawConnection third(service_->port());
    ASSERT_TRUE(third.send(slowRequest(3)));
    const std::string busy = third.read(std::chrono::seconds(kStandinReplySeconds));
    expectBusy(busy);
    EXPECT_EQ(service_->load().waitingForTurn, 0u);
    EXPECT_EQ(preparedNow(), 2u);

    setTurnDeadline(std::chrono::hours(1));
    letTurnsGo();
    expectAnsweredSlow(first.get(), 1);
    expectAnsweredSlow(second.get(), 2);
    EXPECT_EQ(handled_, 2u) << "the busy request was handled";
    ASSERT_TRUE(third.send(slowRequest(4)));
    const std::string fourth = third.read(std::chrono::seconds(kStandinReplySeconds));
    EXPECT_EQ(RawConnection::statusOf(fourth), 200) << fourth;
    EXPECT_EQ(preparedNow(), 3u);
}

// Two requests hold the path's turns; a third, on a connection of its own,
// waits for one, and its client goes (its socket closed, or reset): the
// request leaves its queue at once, while the turns are still held, and is
// never prepared nor handled. A fourth client, gone while its request's
// turn runs, has that turn end whole, and its handler never run. The turn
// deadline is far off: only the client's going ends the wait. (Unnoticed,
// the request waited for its turn, then ran for no one.)
TEST_F(StandinTurnDeadlineTest, ARequestWhoseClientHasGoneLeavesItsQueueWithoutRunning)
{
    setTurnDeadline(std::chrono::hours(1));
    ASSERT_TRUE(service_->start());
    struct Case {
        const char* name;
        bool reset;
    };
    for (const Case& going : {Case{"closed", false}, Case{"reset", true}}) {
        SCOPED_TRACE(going.name);
        {
            std::lock_guard lock(mutex_);
            prepared_ = 0;
            letGo_ = false;
        }
        handled_ = 0;
        auto held = postSlow(1);
        auto runningFor = std::make_unique<RawConnection>(service_->port());
        ASSERT_TRUE(runningFor->send(slowRequest(2)));
        ASSERT_TRUE(prepared(2));
        auto waiting = std::make_unique<RawConnection>(service_->port());
        ASSERT_TRUE(waiting->send(slowRequest(3)));
        ASSERT_TRUE(waitingForTurn(1));
        // The running one's client first: its going is seen by the time the
        // waiting one's is.
        if (going.reset) {
            runningFor->reset();
            waiting->reset();
        } else {
            runningFor.reset();
            waiting.reset();
        }
        EXPECT_TRUE(waitingForTurn(0)) << "the gone client's request still waits";
        EXPECT_EQ(preparedNow(), 2u);

        letTurnsGo();
        expectAnsweredSlow(held.get(), 1);
        EXPECT_EQ(preparedNow(), 2u) << "the gone client's request was prepared";
        // The turn that ran for the gone client ended whole; its handler
        // was not run (the held request's alone), awaited as the service
        // answers the next request beside it.
        expectAnsweredSlow(postSlow(5).get(), 5);
        EXPECT_EQ(handled_, 2u) << "a gone client's request was handled";
    }
}

// The service takes four connections: two hold the path's turns, two more
// wait for one (the first sent first). Another client's read, waiting to
// connect, is answered: the connection whose request waited longest gave
// way, answered busy and closed, its request never run; the other waiting
// one keeps its place and is answered once the turns go. (No connection was
// idle, so none was closed for the client waiting: it was never taken.)
TEST_F(StandinTurnDeadlineTest, AtTheConnectionLimitTheRequestWaitingLongestGivesWay)
{
    service_->setConnectionLimit(4);
    setTurnDeadline(std::chrono::hours(1));
    ASSERT_TRUE(service_->start());
    ASSERT_EQ(service_->load().connectionLimit, 4u);
    std::vector<std::unique_ptr<RawConnection>> connections;
    for (int n = 1; n <= 4; ++n) {
        connections.push_back(std::make_unique<RawConnection>(service_->port()));
        ASSERT_TRUE(connections.back()->send(slowRequest(n)));
        if (n <= 2) {
            ASSERT_TRUE(prepared(size_t(n)));
        } else {
            ASSERT_TRUE(waitingForTurn(size_t(n - 2)));
        }
    }

    httplib::Client client("127.0.0.1", service_->port());
    waitGenerously(client);
    const auto read =
        client.Post("/a2a/read", standinFormOf(signedStandinFields({})), "application/x-www-form-urlencoded");
    ASSERT_TRUE(answered(read, "the read beside"));
    EXPECT_EQ(Json::parse(read->body, nullptr, false).value("message", ""), "read") << read->body;
    const std::string gaveWay = connections[2]->read(std::chrono::seconds(kStandinReplySeconds));
    expectBusy(gaveWay);
    EXPECT_NE(gaveWay.find("Connection: close\r\n"), std::string::npos) << gaveWay;
    EXPECT_TRUE(connections[2]->closedWithin(std::chrono::seconds(kStandinReplySeconds)));
    EXPECT_EQ(service_->load().waitingForTurn, 1u);

    letTurnsGo();
    for (const int n : {1, 2, 4}) {
        const std::string answer = connections[size_t(n - 1)]->read(std::chrono::seconds(kStandinReplySeconds));
        EXPECT_EQ(RawConnection::statusOf(answer), 200) << n << ": " << answer;
        EXPECT_EQ(Json::parse(RawConnection::bodyOf(answer), nullptr, false).value("message", ""), std::to_string(n))
            << answer;
    }
    EXPECT_EQ(preparedNow(), 3u) << "the request that gave way was prepared";
}

}  // namespace
