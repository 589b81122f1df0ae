// Many requests at once from screens that come and go: replies, cancellations
// and screens released before their replies, all on the main loop, with some
// requests started from other threads and uploads on the worker. Built with
// ThreadSanitizer by `make tsan`; under AddressSanitizer in every test run.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <random>
#include <vector>

#include "platform/core/DispatchQueue.h"
#include "platform/core/Json.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/ViewController.h"
#include "tests/support/ServerTest.h"

namespace {

using platform::HttpClient;
using platform::HttpError;
using platform::Json;
using testing_support::CannedReply;

// Every request's callbacks: how often each ran (exactly one of them, once).
struct Tally {
    int successes = 0;
    int failures = 0;
    bool cancelled = false;
    HttpError::Kind kind = HttpError::Kind::Network;
    std::string error;
};

class FeedScreen : public ui::ViewController {
public:
    std::string className() const override { return "FeedScreen"; }

    void load(testing_support::LoopbackServer& server, int count, std::vector<std::shared_ptr<Tally>>& tallies)
    {
        std::weak_ptr<FeedScreen> weak = std::static_pointer_cast<FeedScreen>(sharedController());
        for (int i = 0; i < count; ++i) {
            auto tally = std::make_shared<Tally>();
            tallies.push_back(tally);
            HttpClient client(HttpClient::Profile::Tuned);
            client.headerFields = {{"token", "T" + std::to_string(i)}};
            auto onReply = [weak, tally](const Json& reply) {
                ++tally->successes;
                if (auto screen = weak.lock()) {
                    screen->rows += reply.value("n", 0);
                }
            };
            auto onFailure = [weak, tally](const HttpError& error) {
                ++tally->failures;
                tally->cancelled = error.kind == HttpError::Kind::Cancelled;
                tally->kind = error.kind;
                tally->error = error.description;
                if (auto screen = weak.lock()) {
                    ++screen->errors;
                }
            };
            const std::string path = i % 3 == 0 ? "/slow" : "/feed";
            tasks.push_back(i % 2 ? client.postForm(server.url(path), {{"page", std::to_string(i)}}, onReply, onFailure)
                                  : client.fetchJson(server.url(path), {{"page", std::to_string(i)}}, onReply,
                                                     onFailure));
        }
    }

    std::vector<platform::HttpTaskPtr> tasks;
    int rows = 0;
    int errors = 0;
};

class HttpStressTest : public testing_support::ServerTest {};

TEST_F(HttpStressTest, ManyRequestsCancellationsAndReleasedScreens)
{
    server().reply("GET", "/feed", CannedReply::json(R"({"n":1})"));
    server().reply("POST", "/feed", CannedReply::json(R"({"n":1})"));
    server().reply("GET", "/slow", CannedReply::json(R"({"n":1})").after(0.02));
    server().reply("POST", "/slow", CannedReply::json(R"({"n":1})").after(0.02));
    server().reply("POST", "/upload", CannedReply::json(R"({"n":1})"));

    std::mt19937 random(7);
    std::vector<std::shared_ptr<Tally>> tallies;
    std::vector<std::shared_ptr<FeedScreen>> kept;
    std::atomic<int> fromOtherThreads{0};
    std::atomic<int> uploadProgress{0};
    auto elsewhere = std::make_shared<std::atomic<int>>(0);
    for (int round = 0; round < 8; ++round) {
        for (int s = 0; s < 6; ++s) {
            auto screen = std::make_shared<FeedScreen>();
            screen->load(server(), 6, tallies);
            switch (random() % 3) {
            case 0:  // released at once: its replies find no screen
                break;
            case 1:  // cancels half of its requests, then is released
                for (size_t i = 0; i < screen->tasks.size(); i += 2) {
                    screen->tasks[i]->cancel();
                }
                break;
            default:
                kept.push_back(screen);
            }
        }
        // Requests started on other threads reach the main loop too.
        for (int k = 0; k < 3; ++k) {
            platform::DispatchQueue::global().async([this, elsewhere] {
                HttpClient client;
                client.fetchJson(server().url("/feed"), {}, [elsewhere](const Json&) { ++*elsewhere; },
                                 [elsewhere](const HttpError&) { ++*elsewhere; });
            });
        }
        // An upload runs on the worker and reports progress there.
        HttpClient uploader;
        auto upload = std::make_shared<Tally>();
        tallies.push_back(upload);
        uploader.postMultipart(
            server().url("/upload"), {{"a", "1"}}, {{"file", "a.jpg", "image/jpeg", std::string(64 * 1024, 'x')}},
            [&uploadProgress](int64_t, int64_t) { ++uploadProgress; },
            [upload](const std::string&) { ++upload->successes; }, [upload](const HttpError& error) {
                ++upload->failures;
                upload->error = error.description;
            });
        loop().runOnce();  // some replies of this round interleave with the next
        if (round % 2) {
            kept.erase(kept.begin(), kept.begin() + static_cast<long>(kept.size() / 2));
        }
        fromOtherThreads += 3;
    }
    platform::DispatchQueue::global().waitUntilIdle();
    ASSERT_TRUE(waitFor([&] {
        return HttpClient::transfersInFlight() == 0 && elsewhere->load() == fromOtherThreads.load();
    }, 30));
    settle();
    // Each request is answered exactly once. Under ThreadSanitizer the test
    // server now and then resets a connection under this load: a network
    // failure is an answer too, but the rest must succeed.
    size_t succeeded = 0;
    size_t answered = 0;
    for (const auto& tally : tallies) {
        EXPECT_EQ(tally->successes + tally->failures, 1);
        if (!tally->cancelled) {
            ++answered;
            succeeded += static_cast<size_t>(tally->successes);
            if (tally->failures > 0) {
                // A connection the machine could not keep up: no time-out, no refused reply.
                EXPECT_EQ(tally->kind, HttpError::Kind::Network) << tally->error;
            }
        }
    }
    EXPECT_GE(succeeded * 10, answered * 9);
    for (const auto& screen : kept) {
        EXPECT_EQ(screen->rows + screen->errors, 6);
    }
    EXPECT_GT(uploadProgress.load(), 0);
}

}  // namespace
