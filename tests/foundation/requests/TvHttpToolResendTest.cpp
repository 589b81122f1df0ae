// Requests against a service that resets the connection after reading each
// request (an overloaded server, a flaky mobile network): a call that changes
// something reaches the service once and fails through its failure callback.
#include <gtest/gtest.h>

#include <set>

#include "foundation/requests/TvHttpTool.h"
#include "platform/core/Json.h"
#include "platform/graphics/Image.h"
#include "platform/net/HttpClient.h"
#include "tests/foundation/FoundationTest.h"
#include "tests/support/ResettingServer.h"

namespace {

using foundation_testing::FoundationTest;
using platform::Json;
using testing_support::RawAnswer;
using testing_support::RecordedRequest;

// The peer takes over the service host, so TvHttpTool's real URLs reach a server that answers GETs
// and resets every other request.
class TvHttpToolResendTest : public FoundationTest {
protected:
    enum class Call { Form, SignedList, Upload };

    void SetUp() override
    {
        FoundationTest::SetUp();
        storeUser("1001", "tok");
        peer = std::make_unique<testing_support::ResettingServer>();
        // Redirecting host:port sends requests to the peer without changing the URLs TvHttpTool
        // builds.
        peer->redirectServiceHost(std::string(TvHttpTool::kServiceHost) + ":" + TvHttpTool::kServicePort);
        peer->handle([](const RecordedRequest& request, int) {
            // Every POST, upload included, is read in full and then reset, so the service has its
            // data but the client never gets a reply.
            return request.method == "GET" ? RawAnswer::answer() : RawAnswer::reset();
        });
    }
    void TearDown() override
    {
        // The peer goes first so its connections close while the base fixture is still in place.
        peer.reset();
        FoundationTest::TearDown();
    }

    // Forgets the requests so far and leaves `count` idle connections in the
    // pool the call runs on (uploads run on the worker); their ports.
    std::set<int> warm(Call call, int count, bool closeAfterwards = false)
    {
        using Pool = testing_support::ResettingServer::Pool;
        peer->clearRequests();
        // Uploads run on the worker pool and the other calls on the main loop, so the connections
        // are warmed in the pool the call will draw from.
        auto ports = peer->warmUp(count, call == Call::Upload ? Pool::Worker : Pool::MainLoop, closeAfterwards,
                                  "http://" + std::string(TvHttpTool::kServiceHost));
        EXPECT_EQ(ports.size(), static_cast<size_t>(count));
        return ports;
    }

    void send(Call call, const std::string& path)
    {
        auto failed = [this](const platform::HttpError& error) { errors.push_back(error); };
        switch (call) {
        case Call::Form:
            TvHttpTool::requestPOSTWithURL(
                path, Json{{"newsReplyId", "1"}, {"content", "同意"}}, [this](const Json&) { ++successes; }, failed);
            break;
        case Call::SignedList:
            TvHttpTool::requestNSArrayPOSTWithURL(
                path, Json::array({Json{{"newsReplyId", "1"}}, Json{{"content", "同意"}}}),
                [this](const Json&) { ++successes; }, failed);
            break;
        case Call::Upload:
            TvHttpTool::startUploadSingleWithURL(
                path, platform::Image::fromPixels(4, 4, std::vector<uint32_t>(16, 0xff336699u)), "file",
                Json{{"type", 2}}, 0.5f, [this](const platform::HttpTaskPtr&, const std::string&) { ++successes; },
                [failed](const platform::HttpTaskPtr&, const platform::HttpError& error) { failed(error); });
            break;
        }
        // Waiting for the transfers as well as the first callback makes sure any resend would
        // already be recorded before requests are counted.
        EXPECT_TRUE(waitFor([&] { return successes + errors.size() > 0; }));
        EXPECT_TRUE(waitForTransfers());
    }

    std::unique_ptr<testing_support::ResettingServer> peer;
    int successes = 0;
    std::vector<platform::HttpError> errors;
};

TEST_F(TvHttpToolResendTest, EachCallThatChangesSomethingReachesTheServiceOnceAndFailsOnce)
{
    struct Case {
        Call call;
        const char* path;
    };
    const Case cases[] = {
        {Call::Form, "newsReplyMutual/publish"},
        {Call::SignedList, "newsReplyMutual/publish"},
        {Call::Upload, "img/uploads"},
    };
    for (const auto& c : cases) {
        for (bool reused : {true, false}) {
            SCOPED_TRACE(std::string(c.path) + " " + std::to_string(static_cast<int>(c.call)) +
                         (reused ? " on a reused connection" : " on a fresh connection"));
            // Six idle connections for the reused case, none for the fresh one; the port check
            // below tells which one carried the request.
            const std::set<int> idle = warm(c.call, reused ? 6 : 0);
            successes = 0;
            errors.clear();
            send(c.call, c.path);
            const auto requests = peer->requestsTo(std::string("/a2a/") + c.path);
            // Exactly one request arrives: after a reset the call is not sent again, whether the
            // connection was reused or fresh.
            ASSERT_EQ(requests.size(), 1u);
            EXPECT_EQ(idle.count(requests[0].remotePort), reused ? 1u : 0u);
            // The body holds the sign field, so the request that arrived is the signed one.
            EXPECT_NE(requests[0].body.find("sign"), std::string::npos) << "signed";
            EXPECT_EQ(successes, 0);
            ASSERT_EQ(errors.size(), 1u);
            // The reset comes back as a Network failure, once, with no success.
            EXPECT_EQ(errors[0].kind, platform::HttpError::Kind::Network) << errors[0].description;
        }
    }
}

TEST_F(TvHttpToolResendTest, AGetOnAConnectionTheServiceClosedWhileIdleSucceeds)
{
    for (bool toldAtOnce : {true, false}) {
        SCOPED_TRACE(toldAtOnce ? "closed while idle" : "lost while idle, reset when the request arrives");
        // The handler answers when onConnection is 1 and resets above that; after the warm-up
        // request, the GET on the idle connection is reset and the one sent again on a new
        // connection is answered, hence two requests.
        const std::set<int> idle = warm(Call::Form, 1, toldAtOnce);
        if (!toldAtOnce) {
            peer->handle([](const RecordedRequest&, int onConnection) {
                return onConnection > 1 ? RawAnswer::reset() : RawAnswer::answer();
            });
        }
        successes = 0;
        errors.clear();
        TvHttpTool::requestGETWithURL(
            "news/list", Json{{"page", 1}}, [this](const Json&) { ++successes; },
            [this](const platform::HttpError& error) { errors.push_back(error); });
        EXPECT_TRUE(waitFor([&] { return successes + errors.size() > 0; }));
        EXPECT_TRUE(waitForTransfers());
        EXPECT_EQ(successes, 1);
        EXPECT_TRUE(errors.empty());
        const auto requests = peer->requestsTo("/a2a/news/list");
        ASSERT_EQ(requests.size(), toldAtOnce ? 1u : 2u);
        // The request that succeeded never ran on the idle connection, in either case.
        EXPECT_EQ(idle.count(requests.back().remotePort), 0u);
    }
}

}  // namespace
