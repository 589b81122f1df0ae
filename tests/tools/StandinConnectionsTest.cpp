// What a client of the stand-in service cannot do to it through its
// connections: hold it with slow requests, make it keep heads, fields or
// log lines of any size, or have it read a body longer than any upload.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Json.h"
#include "tests/tools/StandinPost.h"
#include "tools/standin/StandinService.h"

using platform::Json;
using standin::StandinService;

namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// A connection to the service that sends exactly what a test gives it.
class RawConnection {
public:
    explicit RawConnection(int port) : socket_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(uint16_t(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = socket_ >= 0 && connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
        // A service that neither reads nor closes fails the test instead of holding it.
        timeval patience{kStandinReplySeconds, 0};
        setsockopt(socket_, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof(patience));
    }
    ~RawConnection()
    {
        if (socket_ >= 0) {
            close(socket_);
        }
    }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return connected_; }

    // Sends the bytes; false once the service closed the connection.
    bool send(const std::string& bytes)
    {
        size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::send(socket_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) {
                return false;
            }
            sent += size_t(n);
        }
        return true;
    }

    // Reads what the service sends until it closes the connection, or until
    // `seconds` pass with nothing new (an answer on a connection it keeps).
    std::string read(std::chrono::seconds seconds)
    {
        std::string received;
        char buffer[16 * 1024];
        pollfd polled{socket_, POLLIN, 0};
        while (::poll(&polled, 1, int(std::chrono::milliseconds(seconds).count())) > 0) {
            const ssize_t n = recv(socket_, buffer, sizeof(buffer), 0);
            if (n <= 0) {
                closed_ = true;
                break;
            }
            received.append(buffer, size_t(n));
            if (answerIsWhole(received)) {
                break;
            }
        }
        return received;
    }

    // Whether the service closed the connection: waits up to `seconds` for its end.
    bool closedWithin(std::chrono::seconds seconds)
    {
        const auto end = std::chrono::steady_clock::now() + seconds;
        while (!closed_ && std::chrono::steady_clock::now() < end) {
            pollfd polled{socket_, POLLIN, 0};
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (::poll(&polled, 1, int(std::max<int64_t>(left.count(), 0))) > 0) {
                char buffer[4096];
                const ssize_t n = recv(socket_, buffer, sizeof(buffer), 0);
                closed_ = n <= 0;
            }
        }
        return closed_;
    }
    // The same, without waiting.
    bool closedNow()
    {
        pollfd polled{socket_, POLLIN, 0};
        if (!closed_ && ::poll(&polled, 1, 0) > 0) {
            char buffer[4096];
            closed_ = recv(socket_, buffer, sizeof(buffer), MSG_PEEK) <= 0;
        }
        return closed_;
    }

    // The status of an answer ("HTTP/1.1 431 ..."), 0 for none.
    static int statusOf(const std::string& answer)
    {
        return answer.rfind("HTTP/1.", 0) == 0 && answer.size() > 12 ? std::atoi(answer.c_str() + 9) : 0;
    }
    // The body of a whole answer.
    static std::string bodyOf(const std::string& answer)
    {
        const size_t end = answer.find("\r\n\r\n");
        return end == std::string::npos ? std::string() : answer.substr(end + 4);
    }

private:
    static bool answerIsWhole(const std::string& answer)
    {
        const size_t end = answer.find("\r\n\r\n");
        if (end == std::string::npos) {
            return false;
        }
        const size_t length = answer.find("Content-Length: ");
        return length != std::string::npos && length < end &&
               answer.size() >= end + 4 + std::stoul(answer.substr(length + 16));
    }

    int socket_ = -1;
    bool connected_ = false;
    bool closed_ = false;
};

std::string formOf(const Fields& fields)
{
    std::string body;
    for (const auto& [name, value] : fields) {
        body += (body.empty() ? "" : "&") + name + "=" + httplib::detail::encode_query_param(value);
    }
    return body;
}

Fields signedFields(Fields fields)
{
    fields.emplace_back("ts", "1700000001");
    fields.emplace_back("sign", StandinService::expectedSign(fields));
    return fields;
}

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
// still open; each is closed once its request's deadline passes.
TEST_F(StandinConnectionsTest, FortySlowClientsLeaveOtherRequestsAnsweredAndAreClosedAtTheirDeadline)
{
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

    service_->setRequestDeadline(std::chrono::milliseconds(500));
    for (size_t i = 0; i < slow.size(); ++i) {
        EXPECT_TRUE(slow[i]->closedWithin(std::chrono::seconds(60))) << "slow client " << i << " is still open";
    }
    {
        std::lock_guard lock(mutex);
        done = true;
    }
    changed.notify_all();
    trickle.join();
    service_->setRequestDeadline(StandinService::kRequestDeadline);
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
    const std::string query = "/a2a/echo?" + formOf(signedFields({}));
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
    EXPECT_EQ(postToStandin(port(), "echo", {{"a", "1"}})["data"], Json::array({{"a", "1"}, {"ts", "1700000001"},
                                                                                 {"sign", signedFields({{"a", "1"}}).back().second}}));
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
    const std::string body = formOf(signedFields(large));
    for (size_t i = 0; i < 150; ++i) {
        ASSERT_EQ(standinReply(client.Post("/a2a/echo", headers, body, "application/x-www-form-urlencoded"),
                               "a large form")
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
        for (const auto& [name, value] : signedFields(fields)) {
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
            for (const auto& [name, value] : signedFields(tricky)) {
                expected.push_back({name, value});
            }
            EXPECT_EQ(reply["data"], expected);
        } else {
            EXPECT_EQ(reply.value("success", 1), 0);
            EXPECT_EQ(reply.value("message", ""), c.message);
        }
    }
}

}  // namespace
