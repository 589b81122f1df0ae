/*
 * Runs a StandinService with the demo handlers on a chosen folder and posts signed form requests
 * to the topic-card endpoints. start must come before post, and TearDown stops whichever service
 * is current. One test draws many cards from the committed demo table and checks their shape. The
 * other checks that a missing table, and a table whose entries carry no question, both answer
 * success 0.
 */
#include <gtest/gtest.h>

#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "platform/core/Json.h"
#include "tests/support/LoopTest.h"
#include "tools/standin/DemoHandlers.h"
#include "tools/standin/StandinService.h"

using platform::Json;
using standin::StandinService;

namespace {

// The chat cards' questions of the stand-in service.
class DemoCardsTest : public ::testing::Test {
protected:
    // The test may call start again after stop. Each call replaces service_ with a new service on
    // the given folder.
    void start(const std::string& folder)
    {
        service_ = std::make_unique<StandinService>(folder);
        installDemoHandlers(*service_);
        ASSERT_TRUE(service_->start());
    }
    void TearDown() override
    {
        if (service_) {
            service_->stop();
        }
    }
    Json post(const std::string& path)
    {
        // A fixed ts goes together with the sign that expectedSign computes over it, so the
        // service's signature check accepts the request. The body becomes "ts=1700000001&sign=…".
        std::vector<std::pair<std::string, std::string>> params{{"ts", "1700000001"}};
        params.emplace_back("sign", StandinService::expectedSign(params));
        std::string body;
        for (const auto& [k, v] : params) {
            body += (body.empty() ? "" : "&") + k + "=" + v;
        }
        httplib::Client client("127.0.0.1", service_->port());
        auto res = client.Post(("/a2a/" + path).c_str(), body, "application/x-www-form-urlencoded");
        // A failed request yields an empty Json, so the field checks in the tests fail instead of
        // dereferencing a missing result.
        return res ? Json::parse(res->body, nullptr, false) : Json();
    }

    std::unique_ptr<StandinService> service_;
};

TEST_F(DemoCardsTest, TopicsAndGamesComeFromTheTable)
{
    // Twenty rounds are drawn. A topic ("not") has an empty answer, and a game ("has") has an
    // answer beginning with "答案：". More than one distinct topic over the rounds shows the choice
    // varies.
    start(std::string(LUNAVY_SOURCE_DIR) + "/resources/demo");
    std::set<std::string> topics;
    for (int i = 0; i < 20; ++i) {
        Json topic = post("topic/topicRand/not");
        ASSERT_EQ(topic["success"], 1);
        ASSERT_TRUE(topic["data"].is_object());
        EXPECT_FALSE(topic["data"]["topicQuestion"].get<std::string>().empty());
        EXPECT_EQ(topic["data"]["topicAnswer"], "");
        topics.insert(topic["data"]["topicQuestion"].get<std::string>());

        Json game = post("topic/topicRand/has");
        ASSERT_EQ(game["success"], 1);
        EXPECT_FALSE(game["data"]["topicQuestion"].get<std::string>().empty());
        EXPECT_EQ(game["data"]["topicAnswer"].get<std::string>().rfind("答案：", 0), 0u);
    }
    EXPECT_GT(topics.size(), 1u) << "a random question each time";
}

TEST_F(DemoCardsTest, AMissingOrBrokenTableAnswersAFailure)
{
    // The temporary folder starts empty, so the first service finds no topic/questions.json and
    // answers success 0.
    const std::string folder = testing_support::makeTempFolder("cards");
    start(folder);
    EXPECT_EQ(post("topic/topicRand/has")["success"], 0);
    // The first service is stopped before start replaces it, so two services never run at once.
    service_->stop();
    std::filesystem::create_directories(folder + "/topic");
    // Here topics is not a list, and games holds null and 3, neither an object with a question, so
    // both endpoints must still answer success 0.
    std::ofstream(folder + "/topic/questions.json") << R"({"topics": "not a list", "games": [null, 3]})";
    start(folder);
    EXPECT_EQ(post("topic/topicRand/not")["success"], 0);
    EXPECT_EQ(post("topic/topicRand/has")["success"], 0) << "entries without a question";
    std::filesystem::remove_all(folder);
}

}  // namespace
