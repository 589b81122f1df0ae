// What a client of the stand-in service cannot do to it through its
// connections: hold it with slow requests, make it keep heads, fields or
// log lines of any size, or have it read a body longer than any upload.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Json.h"
#include "tests/tools/RawConnection.h"
#include "tests/tools/StandinPost.h"
#include "tools/standin/StandinService.h"

using platform::Json;
using standin::StandinService;

namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// A bare service with a handler that echoes what it was sent.
class StandinConnectionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        service_ = std::make_unique<StandinService>(LUNAVY_SOURCE_DIR "/resources/demo");
        service_->setHandler("echo", [](const standin::ServiceRequest& request, Json& reply) {
            Json fields = Json::array();
            for (const auto& [name, value] : request.parameters) {
                fields.push_back({name, value});
            }
            reply = {{"success", 1}, {"code", 1}, {"message", ""}, {"data", fields}};
        });
        ASSERT_TRUE(service_->start());
    }
    void TearDown() override { service_->stop(); }

    int port() const { return service_->port(); }

    // A multipart POST of `body` (as given) to "/a2a/echo".
    Json postMultipart(const std::string& contentType, const std::string& body)
    {
        httplib::Client client("127.0.0.1", port());
        waitGenerously(client);
        return standinReply(client.Post("/a2a/echo", body, contentType.c_str()), "the multipart POST");
    }

    std::unique_ptr<StandinService> service_;
};

// Forty clients that each send a byte of their head or body every second
// hold no worker: a request beside them is answered while they are all
// still open (under time limits long enough to see it); each is closed once
// its head's deadline passes, or its body's window without the minimum rate.
TEST_F(StandinConnectionsTest, FortySlowClientsLeaveOtherRequestsAnsweredAndAreClosedAtTheirDeadline)
{
    service_->setTimeLimits({std::chrono::seconds(kStandinReplySeconds), std::chrono::seconds(kStandinReplySeconds)});
    const std::string head =
        "POST /a2a/echo HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
        "Content-Length: 1000\r\n\r\n";
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < 40; ++i) {
        slow.push_back(std::make_unique<RawConnection>(port()));
        ASSERT_TRUE(slow.back()->connected());
        // Half of them send their head whole, then their body a byte at a time.
        if (i % 2 == 1) {
            ASSERT_TRUE(slow.back()->send(head));
        }
    }
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;
    int rounds = 0;
    std::thread trickle([&] {
        for (size_t at = 0;; ++at) {
            for (size_t i = 0; i < slow.size(); ++i) {
                // A head never ends: its last line break is not sent, a
                // line that never ends comes instead.
                slow[i]->send(std::string(1, i % 2 == 1 || at >= head.size() - 2 ? 'a' : head[at]));
            }
            std::unique_lock lock(mutex);
            ++rounds;
            changed.notify_all();
            // A slow client's pace, not a wait for an event.
            if (changed.wait_for(lock, std::chrono::seconds(1), [&] { return done; })) {
                return;
            }
        }
    });
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(60), [&] { return rounds >= 2; }))
            << "the slow clients' second bytes were not sent";
    }
    const Json other = postToStandin(port(), "echo", {{"page", "1"}});
    EXPECT_EQ(other.value("success", 0), 1) << other.dump();
    for (size_t i = 0; i < slow.size(); ++i) {
        EXPECT_FALSE(slow[i]->closedNow()) << "slow client " << i << " was closed before the other request's answer";
    }

    service_->setTimeLimits({std::chrono::milliseconds(500), std::chrono::milliseconds(500)});
    for (size_t i = 0; i < slow.size(); ++i) {
        EXPECT_TRUE(slow[i]->closedWithin(std::chrono::seconds(60))) << "slow client " << i << " is still open";
    }
    {
        std::lock_guard lock(mutex);
        done = true;
    }
    changed.notify_all();
    trickle.join();
    service_->setTimeLimits({});
    EXPECT_EQ(postToStandin(port(), "echo", {}).value("success", 0), 1) << "the next request is answered";
}

// A head of too many lines, or with a line too long, is refused with HTTP
// 431; one larger than a connection's memory is refused or closed by the
// server, unread; a body longer than any upload is refused from its
// length, unread. None of them reaches a handler, and the service goes on.
TEST_F(StandinConnectionsTest, HeadsTooLargeAndBodiesLongerThanAnyUploadAreRefusedUnread)
{
    std::string manyLines;
    for (size_t i = 0; i <= StandinService::kHeadLines; ++i) {
        manyLines += "X-Line-" + std::to_string(i) + ": 1\r\n";
    }
    const std::string longLine = "X-Long: " + std::string(StandinService::kHeadLineLimit, 'l') + "\r\n";
    std::string huge;
    for (int i = 0; i < 2500; ++i) {
        huge += "X-Huge-" + std::to_string(i) + ": " + std::string(8000, 'h') + "\r\n";
    }
    const std::string query = "/a2a/echo?" + standinFormOf(signedStandinFields({}));
    const struct {
        const char* name;
        std::string request;
        int status;  // 0: the library's refusal, or the connection closed
        const char* message;
    } cases[] = {
        {"many header lines", "GET " + query + " HTTP/1.1\r\nHost: a\r\n" + manyLines + "\r\n", 431,
         StandinService::kHeadTooLarge},
        {"a header line too long", "GET " + query + " HTTP/1.1\r\nHost: a\r\n" + longLine + "\r\n", 431,
         StandinService::kHeadTooLarge},
        {"a head over a connection's memory", "GET " + query + " HTTP/1.1\r\nHost: a\r\n" + huge + "\r\n", 0, ""},
        {"a body longer than any upload",
         "POST /a2a/echo HTTP/1.1\r\nHost: a\r\nContent-Type: multipart/form-data; boundary=b\r\nContent-Length: " +
             std::to_string(StandinService::kBodyLimit + 1) + "\r\n\r\n--b\r\n",
         200, StandinService::kUploadTooLarge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawConnection connection(port());
        ASSERT_TRUE(connection.connected());
        // A refusal may close the connection before all of it is sent.
        connection.send(c.request);
        const std::string answer = connection.read(std::chrono::seconds(kStandinReplySeconds));
        const int status = RawConnection::statusOf(answer);
        if (c.status == 0) {
            EXPECT_TRUE(status == 0 || status == 431 || status == 413) << answer.substr(0, 200);
            EXPECT_TRUE(connection.closedWithin(std::chrono::seconds(kStandinReplySeconds)));
        } else {
            ASSERT_EQ(status, c.status) << answer.substr(0, 200);
            EXPECT_EQ(Json::parse(RawConnection::bodyOf(answer), nullptr, false).value("message", ""), c.message);
        }
    }
    for (const auto& request : service_->requests()) {
        EXPECT_LE(request.headers.size(), StandinService::kLoggedHeaders);
    }
    EXPECT_EQ(
        postToStandin(port(), "echo", {{"a", "1"}})["data"],
        Json::array({{"a", "1"}, {"ts", "1700000001"}, {"sign", signedStandinFields({{"a", "1"}}).back().second}}));
}

// A body declared longer than its method's bound is refused from its
// length before any of it comes, on every method and path: each request
// below sends its head alone and is answered, the connection then closed,
// its body never read. A GET's body sent in chunks is cut off where it
// passes its bound; a plain read beside it is answered while it is sent.
TEST_F(StandinConnectionsTest, ABodyDeclaredPastItsBoundIsRefusedUnreadOnEveryMethod)
{
    const std::string huge = "Content-Length: 100000000000\r\n";
    const std::string query = "/a2a/echo?" + standinFormOf(signedStandinFields({}));
    const struct {
        const char* name;
        std::string head;
        int status;
        const char* message;  // the JSON refusal's, "" for none
    } cases[] = {
        {"a GET of a service path", "GET " + query + " HTTP/1.1\r\nHost: a\r\n" + huge + "\r\n", 413,
         StandinService::kFormTooLong},
        {"a GET of a file", "GET /files/broadcast/1.wav HTTP/1.1\r\nHost: a\r\n" + huge + "\r\n", 413, ""},
        {"a HEAD of a file", "HEAD /files/broadcast/1.wav HTTP/1.1\r\nHost: a\r\n" + huge + "\r\n", 413, ""},
        {"a PUT", "PUT /a2a/echo HTTP/1.1\r\nHost: a\r\n" + huge + "\r\n", 413, StandinService::kFormTooLong},
        {"a DELETE elsewhere", "DELETE /elsewhere HTTP/1.1\r\nHost: a\r\n" + huge + "\r\n", 413, ""},
        {"a POST of a form",
         "POST /a2a/echo HTTP/1.1\r\nHost: a\r\nContent-Type: application/x-www-form-urlencoded\r\n" + huge + "\r\n",
         200, StandinService::kUploadTooLarge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawConnection connection(port());
        ASSERT_TRUE(connection.connected());
        ASSERT_TRUE(connection.send(c.head));
        const std::string answer = connection.read(std::chrono::seconds(kStandinReplySeconds));
        ASSERT_EQ(RawConnection::statusOf(answer), c.status) << answer.substr(0, 200);
        if (std::string(c.message).empty()) {
            EXPECT_EQ(answer.find("application/json"), std::string::npos) << answer.substr(0, 200);
        } else {
            EXPECT_EQ(Json::parse(RawConnection::bodyOf(answer), nullptr, false).value("message", ""), c.message);
        }
        EXPECT_TRUE(connection.closedWithin(std::chrono::seconds(kStandinReplySeconds)));
    }
    // A GET whose body comes in chunks: read and passed over within its bound.
    RawConnection chunked(port());
    ASSERT_TRUE(chunked.connected());
    ASSERT_TRUE(chunked.send("GET " + query + " HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\n\r\n"));
    const std::string chunk = "10000\r\n" + std::string(0x10000, 'g') + "\r\n";
    for (size_t sent = 0; sent < StandinService::kFormLimit / 2; sent += 0x10000) {
        ASSERT_TRUE(chunked.send(chunk));
    }
    EXPECT_EQ(postToStandin(port(), "echo", {{"beside", "1"}}).value("success", 0), 1);
    EXPECT_FALSE(chunked.closedNow());
    bool cutOff = false;
    for (size_t sent = 0; sent <= StandinService::kFormLimit && !cutOff; sent += 0x10000) {
        cutOff = !chunked.send(chunk);
    }
    EXPECT_TRUE(cutOff || chunked.closedWithin(std::chrono::seconds(kStandinReplySeconds)));
    EXPECT_EQ(postToStandin(port(), "echo", {{"after", "1"}}).value("success", 0), 1);
}

// A client that sends its head a byte at a time, or its body, or reads its
// answers a little at a time, however often, is cut off at the deadline
// bytes do not extend: its head's, or its body's or answer's minimum rate;
// a plain read beside them is answered while they are open.
TEST_F(StandinConnectionsTest, DripsAndSlowReadsAreCutOffHoweverOftenTheyCome)
{
    // Rates and windows of a second, for a short test.
    service_->setTimeLimits({std::chrono::seconds(1), std::chrono::seconds(1), 64 * 1024});
    RawConnection head(port());
    RawConnection body(port());
    // Forty pipelined broadcasts (240 KB each), read at 10 KB a second.
    RawConnection reader(port(), 4096);
    ASSERT_TRUE(head.connected() && body.connected() && reader.connected());
    ASSERT_TRUE(head.send("POST /a2a/echo HTTP/1.1\r\nHost: a\r\nX-Endless: "));
    ASSERT_TRUE(
        body.send("POST /a2a/echo HTTP/1.1\r\nHost: a\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                  "Content-Length: 100000\r\n\r\n"));
    std::string pipelined;
    for (int i = 0; i < 40; ++i) {
        pipelined += "GET /files/broadcast/3.wav HTTP/1.1\r\nHost: a\r\n\r\n";
    }
    ASSERT_TRUE(reader.send(pipelined));
    std::mutex mutex;
    std::condition_variable changed;
    bool headOpen = true;
    bool bodyOpen = true;
    bool readerOpen = true;
    size_t readBytes = 0;
    bool stop = false;
    std::thread trickle([&] {
        std::unique_lock lock(mutex);
        // A slow client's pace, not a wait for an event: every 50 ms.
        while (!changed.wait_for(lock, std::chrono::milliseconds(50), [&] { return stop; })) {
            headOpen = headOpen && head.send("a");
            bodyOpen = bodyOpen && body.send("b");
            const int read = readerOpen ? reader.readSome(512) : -1;
            readerOpen = read >= 0;
            readBytes += size_t(std::max(read, 0));
            changed.notify_all();
        }
    });
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(60), [&] { return readBytes > 0; }));
    }
    const Json beside = postToStandin(port(), "echo", {{"beside", "1"}});
    {
        std::unique_lock lock(mutex);
        EXPECT_TRUE(headOpen || bodyOpen || readerOpen) << "all were cut before the read beside them was answered";
        EXPECT_TRUE(changed.wait_for(lock, std::chrono::seconds(60), [&] { return !headOpen; })) << "the head";
        EXPECT_TRUE(changed.wait_for(lock, std::chrono::seconds(60), [&] { return !bodyOpen; })) << "the body";
        EXPECT_TRUE(changed.wait_for(lock, std::chrono::seconds(60), [&] { return !readerOpen; })) << "the reader";
        stop = true;
    }
    changed.notify_all();
    trickle.join();
    EXPECT_EQ(beside.value("success", 0), 1);
    EXPECT_LT(readBytes, 40u * 240 * 1024) << "the reader was cut off before it read every answer";
    service_->setTimeLimits({});
}

// Thousands of empty fields with long names (the names count towards the
// form's bytes), sent as a multipart or a url-encoded form, are refused;
// what the log keeps of any request is a bounded summary, and all of it
// together stays under its bound however many large requests come.
TEST_F(StandinConnectionsTest, OversizedFormsAreRefusedAndTheLogStaysBounded)
{
    const std::string name(8000, 'n');
    httplib::MultipartFormDataItems items;
    std::string form;
    for (int i = 0; i < 2500; ++i) {
        items.push_back({name + std::to_string(i), "", "", ""});
        form += name + std::to_string(i) + "=&";
    }
    std::string manyEmpty;
    for (size_t i = 0; i <= StandinService::kFormFields; ++i) {
        manyEmpty += "f=&";
    }
    httplib::Client client("127.0.0.1", port());
    waitGenerously(client);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(standinReply(client.Post("/a2a/echo", items), "the multipart form").value("message", ""),
                  StandinService::kFormTooLong);
        EXPECT_EQ(standinReply(client.Post("/a2a/echo", form, "application/x-www-form-urlencoded"), "the form")
                      .value("message", ""),
                  StandinService::kFormTooLong);
        EXPECT_EQ(standinReply(client.Post("/a2a/echo", manyEmpty, "application/x-www-form-urlencoded"),
                               "the form of many fields")
                      .value("message", ""),
                  StandinService::kFormTooLong);
    }
    // Requests the service takes, each as large as a summary may be.
    Fields large;
    for (size_t i = 0; i < StandinService::kLoggedParameters + 10; ++i) {
        large.emplace_back(std::string(StandinService::kLoggedText + 100, 'k') + std::to_string(i),
                           std::string(StandinService::kLoggedText + 100, 'v'));
    }
    httplib::Headers headers;
    for (size_t i = 0; i < StandinService::kLoggedHeaders + 10; ++i) {
        headers.emplace("X-" + std::to_string(i), std::string(StandinService::kLoggedText + 100, 'h'));
    }
    const std::string body = standinFormOf(signedStandinFields(large));
    for (size_t i = 0; i < 150; ++i) {
        ASSERT_EQ(
            standinReply(client.Post("/a2a/echo", headers, body, "application/x-www-form-urlencoded"), "a large form")
                .value("success", 0),
            1);
    }
    const auto logged = service_->requests();
    ASSERT_FALSE(logged.empty());
    size_t held = 0;
    for (const auto& request : logged) {
        EXPECT_LE(request.parameters.size(), StandinService::kLoggedParameters);
        EXPECT_LE(request.headers.size(), StandinService::kLoggedHeaders);
        for (const auto* list : {&request.parameters, &request.headers}) {
            for (const auto& [key, value] : *list) {
                EXPECT_LE(key.size(), StandinService::kLoggedText);
                EXPECT_LE(value.size(), StandinService::kLoggedText);
                held += key.size() + value.size();
            }
        }
    }
    EXPECT_LE(held, service_->loggedBytes());
    EXPECT_LE(service_->loggedBytes(), StandinService::kLoggedBytes);
    EXPECT_LT(logged.size(), 150u) << "the bound on the log's bytes lets the oldest go";
    EXPECT_EQ(logged.back().parameters.front().first.size(), StandinService::kLoggedText);
}

// The multipart bodies a client may send: the boundary quoted or not, a
// field's value holding line breaks and what looks like a delimiter; a body
// that ends early, has no boundary or a part head too long is refused with
// a clear message.
TEST_F(StandinConnectionsTest, MultipartBodiesAreReadAsSentOrRefusedClearly)
{
    const auto partOf = [](const std::string& boundary, const std::string& name, const std::string& value) {
        return "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
    };
    const auto signedParts = [&](const std::string& boundary, const Fields& fields) {
        std::string body = "preamble\r\n";
        for (const auto& [name, value] : signedStandinFields(fields)) {
            body += partOf(boundary, name, value);
        }
        return body;
    };
    const Fields tricky = {{"a", "line\r\nbreak"}, {"b", "\r\n--xyQ not the end"}, {"c", ""}, {"名", "值"}};
    const struct {
        const char* name;
        std::string contentType;
        std::string body;
        const char* message;  // "" when the fields are read as sent
    } cases[] = {
        {"plain", "multipart/form-data; boundary=xyz", signedParts("xyz", tricky) + "--xyz--\r\nepilogue", ""},
        {"quoted boundary", "multipart/form-data; charset=utf-8; boundary=\"x:y z\"",
         signedParts("x:y z", tricky) + "--x:y z--", ""},
        {"ends early", "multipart/form-data; boundary=xyz", signedParts("xyz", tricky), "请求内容不完整"},
        {"no boundary", "multipart/form-data", signedParts("xyz", tricky) + "--xyz--\r\n", "请求内容不完整"},
        {"a part head too long", "multipart/form-data; boundary=xyz",
         signedParts("xyz", tricky) + partOf("xyz", std::string(20000, 'n'), "") + "--xyz--\r\n",
         StandinService::kFormTooLong},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Json reply = postMultipart(c.contentType, c.body);
        if (std::string(c.message).empty()) {
            ASSERT_EQ(reply.value("success", 0), 1) << reply.dump();
            Json expected = Json::array();
            for (const auto& [name, value] : signedStandinFields(tricky)) {
                expected.push_back({name, value});
            }
            EXPECT_EQ(reply["data"], expected);
        } else {
            EXPECT_EQ(reply.value("success", 1), 0);
            EXPECT_EQ(reply.value("message", ""), c.message);
        }
    }
}

// A form of a megabyte sent at 17 and at 20 KB a second beside 16 (1.0625
// and 1.25 times the minimum rate) in steps, each sending at once what the
// rate brings over three quarters of a window, so a window sees one step
// or two: each is read whole and answered, its rate judged since its body
// began (judged over each window alone, the second window, which sees one
// step, cut it). Scaled: 128 KB a second the minimum rate, a second its window.
TEST_F(StandinConnectionsTest, ABodySentInStepsAboveTheMinimumRateIsReadWhole)
{
    constexpr uint64_t kRate = 128 * 1024;
    constexpr auto kStep = std::chrono::milliseconds(750);
    service_->setTimeLimits({std::chrono::seconds(kStandinReplySeconds), std::chrono::seconds(1), kRate});
    const std::string body = standinFormOf(signedStandinFields({{"a", std::string(1000000, 'b')}}));
    for (const uint64_t rate : {kRate * 17 / 16, kRate * 20 / 16}) {
        SCOPED_TRACE(rate);
        RawConnection sender(port());
        ASSERT_TRUE(sender.connected());
        ASSERT_TRUE(
            sender.send("POST /a2a/echo HTTP/1.1\r\nHost: a\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                        "Content-Length: " +
                        std::to_string(body.size()) + "\r\n\r\n"));
        const auto start = std::chrono::steady_clock::now();
        size_t sent = 0;
        bool open = true;
        for (int step = 1; open && sent < body.size(); ++step) {
            const size_t due = std::min<size_t>(body.size(), rate * uint64_t(step * kStep.count()) / 1000);
            open = sender.send(body.substr(sent, due - sent));
            sent = due;
            // A slow link's pace, not a wait for an event.
            std::this_thread::sleep_until(start + step * kStep);
        }
        EXPECT_TRUE(open) << "the body was cut after " << sent << " bytes";
        const std::string answer = sender.read(std::chrono::seconds(kStandinReplySeconds));
        EXPECT_EQ(RawConnection::statusOf(answer), 200) << answer.substr(0, 200);
        EXPECT_NE(answer.find("\"success\":1"), std::string::npos) << answer.substr(0, 200);
    }
    service_->setTimeLimits({});
}

// The files the process has open now.
size_t openFiles()
{
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

// In a process of its own: starts a service under a limit of `soft` and
// `hard` open files, and ends with 0 when the connections it takes, each
// with a file answer, stay within the files the process may open then, with
// room to spare, and are not far fewer (all it may take when the hard limit
// leaves room for them).
[[noreturn]] void startUnder(rlim_t soft, rlim_t hard)
{
    const rlimit lowered{soft, hard};
    StandinService service(LUNAVY_SOURCE_DIR "/resources/demo");
    if (setrlimit(RLIMIT_NOFILE, &lowered) != 0 || !service.start()) {
        std::fprintf(stderr, "the service did not start\n");
        _exit(1);
    }
    const size_t limit = service.load().connectionLimit;
    const size_t open = openFiles();
    rlimit now{};
    getrlimit(RLIMIT_NOFILE, &now);
    service.stop();
    const rlim_t may = now.rlim_cur;
    const size_t most = StandinService::kConnectionLimit;
    const bool within = 2 * limit + open + 256 <= may;
    const bool notFewer = 2 * limit + 1024 >= std::min<rlim_t>(may, 2 * most);
    const bool all = hard == RLIM_INFINITY || hard >= 2 * most + 1024 ? limit == most : true;
    std::fprintf(stderr, "%zu connections, %zu files open, %llu may be\n", limit, open,
                 static_cast<unsigned long long>(may));
    _exit(within && notFewer && all ? 0 : 1);
}

// The connections the service takes follow the files the process may open:
// each connection holds two at most (its socket, and the file it answers
// while its reader takes it), beside what the service has open as it
// starts and a spare for its stores, so every connection answering a file
// stays within the limit; the soft limit is raised towards the hard one for
// them (under 1024/4096 it took 4096 connections, 8192 descriptors with a
// file each). Each case in a process of its own, whose hard limit may only
// go down.
TEST(StandinOpenFilesTest, TheConnectionLimitLeavesAFileAnswerForEveryConnectionWithinTheOpenFiles)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    rlimit ours{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &ours), 0);
    const struct {
        const char* name;
        rlim_t soft;
        rlim_t hard;
    } cases[] = {
        {"1024 and 1024", 1024, 1024},
        {"1024 and 4096", 1024, 4096},
        {"as the test runs", ours.rlim_cur, ours.rlim_max},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (ours.rlim_max != RLIM_INFINITY && (c.hard == RLIM_INFINITY || c.hard > ours.rlim_max)) {
            continue;  // the hard limit cannot go up
        }
        EXPECT_EXIT(startUnder(c.soft, c.hard), ::testing::ExitedWithCode(0), "");
    }
}

}  // namespace
