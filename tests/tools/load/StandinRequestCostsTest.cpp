// What one request may cost the stand-in service, and what the answers of
// many may hold while their readers take nothing: a list of 29,000 names
// is answered at once and small, or refused; twenty readers of the longest
// list of names, and two hundred of the longest answer any route may give,
// grow the service by little, and a read beside them is answered at once.
#include <gtest/gtest.h>

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Json.h"
#include "tests/support/LoopTest.h"
#include "tests/tools/DemoServiceFixture.h"
#include "tests/tools/RawConnection.h"
#include "tests/tools/StandinPost.h"
#include "tests/tools/load/ProcessMemory.h"
#include "tools/standin/DemoMembers.h"
#include "tools/standin/StandinService.h"

using platform::Json;
using standin::StandinService;

namespace {

constexpr uint64_t kCostsMegabyte = 1024 * 1024;
// What "at once" is beside a crowd, on a loaded machine.
constexpr auto kAtOnce = std::chrono::seconds(2);

using Fields = std::vector<std::pair<std::string, std::string>>;

// The signed request of `path` with `fields` as a raw POST (with the "token"
// header when one is given).
std::string rawPost(const std::string& path, const Fields& fields, const std::string& token = {})
{
    const std::string body = standinFormOf(signedStandinFields(fields));
    return "POST /a2a/" + path + " HTTP/1.1\r\nHost: a\r\n" + (token.empty() ? "" : "token: " + token + "\r\n") +
           "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + body;
}

// Reads the first bytes of an answer on `connection` into `received`, up
// to its body's first field and its value; whether they came.
bool replyBegins(RawConnection& connection, std::string& received)
{
    return standinEventually([&] {
        connection.readSome(received.size() < 64 ? 64 : 1, &received);
        const size_t end = received.find("\r\n\r\n");
        return end != std::string::npos && received.find(',', end) != std::string::npos;
    });
}

// Sends each connection its request, and waits until each has the first
// bytes of its answer (and takes nothing more of it): their statuses.
std::vector<int> sendAndAwaitAnswers(std::vector<std::unique_ptr<RawConnection>>& readers, const std::string& request)
{
    std::vector<int> statuses;
    for (auto& reader : readers) {
        if (!reader->connected() || !reader->send(request)) {
            ADD_FAILURE() << "a request was not sent";
            return statuses;
        }
    }
    for (size_t i = 0; i < readers.size(); ++i) {
        std::string received;
        if (!standinEventually([&] {
                readers[i]->readSome(16 - std::min<size_t>(received.size(), 15), &received);
                return received.size() >= 12;
            })) {
            ADD_FAILURE() << "reader " << i << " got no answer";
            return statuses;
        }
        statuses.push_back(RawConnection::statusOf(received));
    }
    return statuses;
}

// How long `ask` takes, and whether it answered.
template <typename Ask>
std::chrono::milliseconds timed(Ask&& ask, bool& answered)
{
    const auto start = std::chrono::steady_clock::now();
    answered = ask();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
}

// The demo service as the runner starts it, its time limits long enough
// that only what the readers hold is tried here.
class StandinNameListsTest : public DemoServiceFixture {
protected:
    void SetUp() override
    {
        DemoServiceFixture::SetUp();
        service_->setTimeLimits(
            {std::chrono::seconds(kStandinReplySeconds), std::chrono::seconds(kStandinReplySeconds)});
    }

    // The demo account's chat account named 29,000 times (the most a form
    // holds of it), no token needed.
    static Fields repeatedNames()
    {
        const std::string name = standin::demoHxKey("10086");
        std::string names = name;
        for (int i = 1; i < 29000; ++i) {
            names += "," + name;
        }
        return {{"hxkeys", names}};
    }

    bool plainReadAnswered() { return post("forum/counts", {}).value("success", 0) == 1; }
};

// A list of 29,000 names, one name repeated or each another, asked of the
// records of chat accounts: answered within two seconds and in less than
// 2 MB, or refused.
TEST_F(StandinNameListsTest, AListOf29000NamesIsAnsweredAtOnceAndSmallOrRefused)
{
    std::string distinct;
    for (int i = 0; i < 29000; ++i) {
        distinct += (distinct.empty() ? "" : ",") + standin::demoHxKey(std::to_string(200000 + i));
    }
    const struct {
        const char* name;
        Fields fields;
    } cases[] = {
        {"one name repeated", repeatedNames()},
        {"distinct names", {{"hxkeys", distinct}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string body = standinFormOf(signedStandinFields(c.fields));
        httplib::Client client("127.0.0.1", service_->port());
        waitGenerously(client);
        const auto start = std::chrono::steady_clock::now();
        const httplib::Result res = client.Post("/a2a/friend/usersInfo", body, "application/x-www-form-urlencoded");
        const auto took =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        ASSERT_TRUE(answered(res, "the list of names"));
        EXPECT_LT(took, kAtOnce) << "answered in " << took.count() << " ms";
        EXPECT_LT(res->body.size(), 2 * kCostsMegabyte);
        const Json reply = Json::parse(res->body, nullptr, false);
        if (reply.value("success", 0) == 1) {
            EXPECT_LE(reply["data"].size(), 1u) << "a record for each name, repeats included";
        } else {
            EXPECT_EQ(reply.value("message", ""), StandinService::kListTooLong) << res->body.substr(0, 200);
        }
    }
}

// Twenty readers that take nothing of the answer to the longest list of
// names (no token needed): the service grows by less than 600 MB, and a
// plain read beside them is answered within two seconds.
TEST_F(StandinNameListsTest, TwentyReadersOfTheLongestNameListGrowTheServiceLittle)
{
    const uint64_t before = residentBytes();
    resetPeak();
    std::vector<std::unique_ptr<RawConnection>> readers;
    for (int i = 0; i < 20; ++i) {
        readers.push_back(std::make_unique<RawConnection>(service_->port(), 4096));
    }
    const std::vector<int> statuses = sendAndAwaitAnswers(readers, rawPost("friend/usersInfo", repeatedNames()));
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 200), long(readers.size()));
    const uint64_t grown = std::max(residentBytes(), peakBytes()) - before;
    EXPECT_LT(grown, 600 * kCostsMegabyte) << "the service grew by " << grown / kCostsMegabyte << " MB";
    bool answered = false;
    const auto took = timed([&] { return plainReadAnswered(); }, answered);
    EXPECT_TRUE(answered);
    EXPECT_LT(took, kAtOnce) << "the read took " << took.count() << " ms";
    for (size_t i = 0; i < readers.size(); ++i) {
        EXPECT_FALSE(readers[i]->closedNow()) << "reader " << i << " was closed before the read was answered";
    }
}

// Two hundred readers that take nothing of the longest answer made in
// memory that a route may give (the byte ranges of a served file, almost
// kAnswerLimit together, more than the kernel queues for a reader): they
// hold at most the share of no member in the answers' memory, the rest are
// answered busy (503), and the service grows by less than 600 MB (without
// the bound, by 800 MB); a read of no member and a member's longest reply
// are answered beside them within two seconds.
TEST(StandinAnswerMemoryLoadTest, TwoHundredReadersOfTheLongestAnswerHoldAtMostTheirShare)
{
    const std::string folder = testing_support::makeTempFolder("standin-answer-memory");
    const uint64_t fileBytes = StandinService::kAnswerLimit;
    std::ofstream(folder + "/large.bin", std::ios::binary) << std::string(fileBytes, 'f');
    StandinService service(LUNAVY_SOURCE_DIR "/resources/demo");
    ASSERT_TRUE(service.serveFolder("/large", folder));
    service.setHandler("long", [](const standin::ServiceRequest&, Json& reply) {
        reply = {{"success", 1},
                 {"code", 1},
                 {"message", ""},
                 {"data", std::string(StandinService::kAnswerLimit - 1024, 'x')}};
    });
    service.setHandler("read", [](const standin::ServiceRequest& request, Json& reply) {
        reply = {{"success", 1}, {"code", 1}, {"message", request.member}, {"data", nullptr}};
    });
    service.setMemberLookup(
        [](const std::string& token) { return token.rfind("member-", 0) == 0 ? token : std::string(); });
    service.setTimeLimits({std::chrono::seconds(kStandinReplySeconds), std::chrono::seconds(kStandinReplySeconds)});
    ASSERT_TRUE(service.start());

    const uint64_t before = residentBytes();
    resetPeak();
    std::vector<std::unique_ptr<RawConnection>> readers;
    for (int i = 0; i < 200; ++i) {
        readers.push_back(std::make_unique<RawConnection>(service.port(), 4096));
    }
    // Two ranges that leave out 4 KB of the file.
    const std::vector<int> statuses =
        sendAndAwaitAnswers(readers, "GET /large/large.bin HTTP/1.1\r\nHost: a\r\nRange: bytes=0-1023,5120-" +
                                         std::to_string(fileBytes - 1) + "\r\n\r\n");
    ASSERT_EQ(statuses.size(), readers.size());
    EXPECT_GE(std::count(statuses.begin(), statuses.end(), 206), 1);
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 206) + std::count(statuses.begin(), statuses.end(), 503),
              long(readers.size()));
    EXPECT_LE(service.load().answerBytes, StandinService::kAnswerShare);
    const uint64_t grown = std::max(residentBytes(), peakBytes()) - before;
    EXPECT_LT(grown, 600 * kCostsMegabyte) << "the service grew by " << grown / kCostsMegabyte << " MB";
    bool answered = false;
    auto took = timed([&] { return postToStandin(service.port(), "read", {}).value("success", 0) == 1; }, answered);
    EXPECT_TRUE(answered);
    EXPECT_LT(took, kAtOnce) << "the read took " << took.count() << " ms";
    std::string memberReceived;
    took = timed(
        [&] {
            RawConnection member(service.port(), 4096);
            return member.send(rawPost("long", {}, "member-1")) && replyBegins(member, memberReceived) &&
                   memberReceived.find("\"success\":1") != std::string::npos;
        },
        answered);
    EXPECT_TRUE(answered) << "the member's longest reply beside them: " << memberReceived;
    EXPECT_LT(took, kAtOnce) << "the member's reply took " << took.count() << " ms";
    for (size_t i = 0; i < readers.size(); ++i) {
        EXPECT_FALSE(readers[i]->closedNow()) << "reader " << i << " was closed before the reads were answered";
    }
    readers.clear();
    service.stop();
    std::filesystem::remove_all(folder);
}

}  // namespace
