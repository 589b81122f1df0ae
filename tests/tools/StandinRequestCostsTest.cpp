// What a request may ask of the stand-in service: a list of names no longer
// than its bound, its repeats dropped, and an answer no longer than its own;
// and what the answers that wait for their readers may hold: their share
// of the answers' memory, no more, so that a request beside them is
// answered as usual.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Json.h"
#include "platform/core/JsonRowStore.h"
#include "tests/support/LoopTest.h"
#include "tests/tools/DemoServiceFixture.h"
#include "tests/tools/RawConnection.h"
#include "tests/tools/StandinPost.h"
#include "tools/standin/DemoMembers.h"
#include "tools/standin/StandinService.h"

using platform::Json;
using standin::StandinService;
using Fields = std::vector<std::pair<std::string, std::string>>;

namespace {

// `count` distinct names ("n0,n1,..."), each `repeats` times over.
std::string namesList(size_t count, size_t repeats = 1, const std::string& prefix = "n")
{
    std::string list;
    for (size_t r = 0; r < repeats; ++r) {
        for (size_t i = 0; i < count; ++i) {
            list += (list.empty() ? "" : ",") + prefix + std::to_string(i);
        }
    }
    return list;
}

// A bare service with a path that takes the list "names" and answers it,
// with whatever the list "other" (not one the path takes) came to.
class StandinListsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        service_ = std::make_unique<StandinService>(LUNAVY_SOURCE_DIR "/resources/demo");
        service_->setHandler("names", [this](const standin::ServiceRequest& request, Json& reply) {
            ++handled_;
            reply = {{"success", 1},
                     {"code", 1},
                     {"message", ""},
                     {"data", {{"names", request.list("names")}, {"other", request.list("other")}}}};
        });
        service_->setLists("names", {"names"});
        ASSERT_TRUE(service_->start());
    }
    void TearDown() override { service_->stop(); }

    std::unique_ptr<StandinService> service_;
    std::atomic<int> handled_{0};
};

// A list reaches its handler with its names in the order sent, each once,
// none empty; one of more than kListLimit names (however many repeats
// beside them) is refused before any handler runs, one of kListLimit taken
// whole. A field the path does not take as a list is no list.
TEST_F(StandinListsTest, AListReachesItsHandlerWithoutRepeatsAndALongerOneIsRefused)
{
    const size_t limit = StandinService::kListLimit;
    const struct {
        const char* name;
        std::string list;
        bool refused;
        std::vector<std::string> names;  // the first of them, when taken
        size_t count;
    } cases[] = {
        {"repeats and empty names", "b,a,,b,c,a,", false, {"b", "a", "c"}, 3},
        {"nothing", "", false, {}, 0},
        {"commas alone", ",,,,", false, {}, 0},
        {"one name 29,000 times", namesList(1, 29000), false, {"n0"}, 1},
        {"the bound's names, each twice", namesList(limit, 2), false, {"n0", "n1"}, limit},
        {"one more than the bound", namesList(limit + 1), true, {}, 0},
        {"29,000 names", namesList(29000), true, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = handled_;
        const Json reply = postToStandin(service_->port(), "names", {{"names", c.list}, {"other", "x,y"}});
        if (c.refused) {
            EXPECT_EQ(reply["message"], StandinService::kListTooLong) << reply.dump().substr(0, 200);
            EXPECT_EQ(reply["success"], 0);
            EXPECT_EQ(handled_, before) << "the handler ran for a list past the bound";
            continue;
        }
        ASSERT_EQ(reply["success"], 1) << reply.dump().substr(0, 200);
        const Json& names = reply["data"]["names"];
        ASSERT_EQ(names.size(), c.count);
        for (size_t i = 0; i < c.names.size(); ++i) {
            EXPECT_EQ(names[i], c.names[i]);
        }
        EXPECT_TRUE(reply["data"]["other"].empty());
    }
}

// A reply longer than kAnswerLimit is answered with kAnswerTooLarge; one
// just within it as it is.
TEST(StandinAnswerBoundTest, AReplyLongerThanTheBoundIsRefused)
{
    StandinService service(LUNAVY_SOURCE_DIR "/resources/demo");
    service.setHandler("long", [](const standin::ServiceRequest& request, Json& reply) {
        const size_t bytes = std::stoul(request.parameter("bytes"));
        reply = {{"success", 1}, {"code", 1}, {"message", ""}, {"data", std::string(bytes, 'x')}};
    });
    ASSERT_TRUE(service.start());
    const size_t envelope = Json{{"success", 1}, {"code", 1}, {"message", ""}, {"data", ""}}.dump().size();
    const struct {
        size_t bytes;
        bool refused;
    } cases[] = {
        {StandinService::kAnswerLimit - envelope, false},
        {StandinService::kAnswerLimit - envelope + 1, true},
        {3 * StandinService::kAnswerLimit, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        const Json reply = postToStandin(service.port(), "long", {{"bytes", std::to_string(c.bytes)}});
        if (c.refused) {
            EXPECT_EQ(reply["message"], StandinService::kAnswerTooLarge);
        } else {
            EXPECT_EQ(reply["success"], 1);
            EXPECT_EQ(reply["data"].get<std::string>().size(), c.bytes);
        }
    }
    service.stop();
}

// Byte ranges of a served file that come to more than kAnswerLimit
// together are answered with the whole file (read from it, not made in
// memory); those within it as ranges.
TEST(StandinAnswerBoundTest, RangesOfAFileLongerThanTheBoundAreAnsweredWithTheWholeFile)
{
    const std::string folder = testing_support::makeTempFolder("standin-long-ranges");
    const uint64_t fileBytes = StandinService::kAnswerLimit + 64 * 1024;
    std::ofstream(folder + "/long.bin", std::ios::binary) << std::string(fileBytes, 'f');
    StandinService service(LUNAVY_SOURCE_DIR "/resources/demo");
    ASSERT_TRUE(service.serveFolder("/long", folder));
    ASSERT_TRUE(service.start());
    const uint64_t limit = StandinService::kAnswerLimit;
    const struct {
        std::string range;
        int status;
        uint64_t length;  // of the whole file's answer; 0 for ranges
    } cases[] = {
        {"bytes=0-99,200-" + std::to_string(limit - 1000), 206, 0},
        {"bytes=0-99,200-" + std::to_string(limit + 200), 200, fileBytes},
        {"bytes=0-99,-" + std::to_string(fileBytes - 1000), 200, fileBytes},
    };
    httplib::Client client("127.0.0.1", service.port());
    waitGenerously(client);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.range);
        const auto res = client.Get("/long/long.bin", {{"Range", c.range}});
        ASSERT_TRUE(answered(res, c.range));
        EXPECT_EQ(res->status, c.status);
        if (c.length > 0) {
            EXPECT_EQ(res->body.size(), c.length);
        } else {
            EXPECT_NE(res->get_header_value("Content-Type").find("multipart/byteranges"), std::string::npos);
        }
    }
    service.stop();
    std::filesystem::remove_all(folder);
}

// Every list the demo takes is bounded: each path refuses one past the
// bound, and a member's records are answered once, however often she is
// named.
class DemoListsTest : public DemoServiceFixture {};

TEST_F(DemoListsTest, EveryListOfTheDemoIsBoundedAndItsRepeatsDropped)
{
    const struct {
        const char* path;
        const char* field;
    } lists[] = {
        {"friend/usersInfo", "hxkeys"},      {"forum/allTypeList", "forumType"}, {"pomar/user/query2", "labels"},
        {"home/info/change/label", "label"}, {"friend/album/add", "imgs"},       {"forum/publish", "imgs"},
        {"forumReply/publish", "imgs"},      {"impressApi/add", "imgs"},
    };
    const std::string token = demoToken();
    ASSERT_FALSE(token.empty());
    for (const auto& list : lists) {
        SCOPED_TRACE(list.path);
        const Json reply = post(list.path, {{list.field, namesList(StandinService::kListLimit + 1)}}, token);
        EXPECT_EQ(reply["message"], StandinService::kListTooLong) << reply.dump().substr(0, 200);
    }
    const std::string demo = standin::demoHxKey("10086");
    const std::string other = standin::demoHxKey("100002");
    std::string named = other;
    for (int i = 0; i < 29000; ++i) {
        named += "," + demo;
    }
    const Json records = post("friend/usersInfo", {{"hxkeys", named}});
    ASSERT_EQ(records["success"], 1) << records.dump().substr(0, 200);
    ASSERT_EQ(records["data"].size(), 2u) << "each member's record once";
    EXPECT_EQ(records["data"][0]["pomar"], "100002");
    EXPECT_EQ(records["data"][1]["pomar"], "10086");
}

// A bare service whose path "long" answers almost kAnswerLimit (more than
// the kernel queues for a reader that takes nothing: its socket's send
// buffer is at most 4 MB, its bytes' bookkeeping included), "short" a few
// bytes, and "change" keeps a row and answers as "long" does; a token
// "member-N" names member N. Its answers' memory is small here: 16 MB, a
// share of 8 MB.
class StandinAnswerMemoryTest : public ::testing::Test {
protected:
    static constexpr uint64_t kLong = StandinService::kAnswerLimit - 1024;
    static constexpr uint64_t kShare = 8 * 1024 * 1024;

    void SetUp() override
    {
        service_ = std::make_unique<StandinService>(LUNAVY_SOURCE_DIR "/resources/demo");
        service_->setHandler("long", [](const standin::ServiceRequest&, Json& reply) {
            reply = {{"success", 1}, {"code", 1}, {"message", ""}, {"data", std::string(kLong, 'x')}};
        });
        service_->keepRequestsWhole(store_, [] {});
        service_->setHandler("change", [store = store_](const standin::ServiceRequest&, Json& reply) {
            store->put("changes", std::to_string(store->rows("changes").size()), Json{{"kept", true}});
            reply = {{"success", 1}, {"code", 1}, {"message", ""}, {"data", std::string(kLong, 'x')}};
        });
        service_->setHandler("short", [](const standin::ServiceRequest& request, Json& reply) {
            reply = {{"success", 1}, {"code", 1}, {"message", request.member}, {"data", nullptr}};
        });
        service_->setMemberLookup(
            [](const std::string& token) { return token.rfind("member-", 0) == 0 ? token : std::string(); });
        service_->setAnswerMemory(2 * kShare);
        service_->setAnswerShare(kShare);
        // Long enough that only what the readers hold is tried here.
        service_->setTimeLimits(
            {std::chrono::seconds(kStandinReplySeconds), std::chrono::seconds(kStandinReplySeconds)});
        ASSERT_TRUE(service_->start());
    }
    void TearDown() override { service_->stop(); }

    // Asks for the long answer on a connection that then takes nothing of it
    // but its first bytes: whether it was answered (else busy).
    bool holdLongAnswer(const std::string& token = {}, const std::string& path = "long")
    {
        held_.push_back(std::make_unique<RawConnection>(service_->port(), 4096));
        RawConnection& reader = *held_.back();
        const std::string body = standinFormOf(signedStandinFields({}));
        if (!reader.connected() || !reader.send("POST /a2a/" + path + " HTTP/1.1\r\nHost: a\r\n" +
                                                (token.empty() ? "" : "token: " + token + "\r\n") +
                                                "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                                                std::to_string(body.size()) + "\r\n\r\n" + body)) {
            ADD_FAILURE() << "the request was not sent";
            return false;
        }
        // Up to the body's first field and its value.
        std::string received;
        EXPECT_TRUE(standinEventually([&] {
            reader.readSome(received.size() < 64 ? 64 : 1, &received);
            const size_t end = received.find("\r\n\r\n");
            return end != std::string::npos && received.find(',', end) != std::string::npos;
        })) << received;
        return received.find("\"success\":1") != std::string::npos;
    }

    std::shared_ptr<platform::JsonRowStore> store_ = platform::JsonRowStore::inMemory();
    std::unique_ptr<StandinService> service_;
    std::vector<std::unique_ptr<RawConnection>> held_;
};

// Readers of no member that take nothing of their long answers hold at most
// the share of no member: past it, the long answer is answered busy; a short
// answer of no member, and a member's long answer, go beside them, and so
// does the long answer of a change that was kept (counted beyond the
// share: the change is not reported as failed). Once the readers go,
// their memory is free and a long answer goes again.
TEST_F(StandinAnswerMemoryTest, LongAnswersWaitingForTheirReadersHoldAtMostTheirShare)
{
    int answered = 0;
    int busy = 0;
    for (int i = 0; i < 8; ++i) {
        (holdLongAnswer() ? answered : busy) += 1;
        EXPECT_LE(service_->load().answerBytes, kShare);
    }
    EXPECT_GE(answered, 1);
    EXPECT_GE(busy, 1) << "no long answer was refused past the share";
    const Json beside = postToStandin(service_->port(), "short", {});
    EXPECT_EQ(beside["success"], 1) << beside.dump();
    EXPECT_TRUE(holdLongAnswer("member-1")) << "a member's long answer beside them";
    EXPECT_EQ(postToStandin(service_->port(), "short", {}, "member-1")["message"], "member-1");
    EXPECT_TRUE(holdLongAnswer({}, "change")) << "a change's long answer past the share";
    EXPECT_EQ(store_->rows("changes").size(), 1u);
    held_.clear();
    EXPECT_TRUE(standinEventually([&] { return service_->load().answerBytes == 0; }))
        << service_->load().answerBytes << " bytes held after the readers went";
    EXPECT_TRUE(holdLongAnswer());
}

}  // namespace
