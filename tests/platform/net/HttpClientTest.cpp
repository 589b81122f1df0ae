/*
 * Tests the HTTP client against a loopback server. Covered are the form-encoding helpers, JSON
 * fetches and form posts with their header fields, and how replies are judged by status, content
 * type, size and body. Also covered are cancellation, deadlines on the manual and the system
 * clock, multipart uploads and downloads with progress, redirects kept within the origin, offline
 * failures, and resends after connection resets. Each request reports into a Result, and finish()
 * waits for it and then for every transfer to end; it requires exactly one closure to have run, on
 * the main thread. Requests run on two engines, one driven by the main loop and one on a worker.
 * Progress reports come from the worker.
 */
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "platform/core/Json.h"
#include "platform/core/Sandbox.h"
#include "platform/net/HttpClient.h"
#include "platform/net/ReachabilityMonitor.h"
#include "tests/support/ResettingServer.h"
#include "tests/support/ServerTest.h"

using platform::HttpClient;
using platform::HttpError;
using platform::HttpFields;
using platform::HttpFilePart;
using platform::Json;
using testing_support::CannedReply;
using testing_support::RawAnswer;
using testing_support::RecordedRequest;

namespace {

// What reached the caller of one request.
struct Result {
    // successes and failures count the calls of the two closures. finish() requires their sum to
    // be exactly one.
    int successes = 0;
    int failures = 0;
    // Starts true and is ANDed by each closure, so any call off the main thread leaves it false.
    bool onMainThread = true;
    Json json;
    std::string bytes;
    std::string path;
    HttpError error;

    // True once either closure has run.
    bool done() const { return successes + failures > 0; }
};

// Progress reports as they arrived on the worker thread.
struct ProgressLog {
    // Reports arrive on the worker while the test thread reads them, so both sides take this lock.
    std::mutex mutex;
    std::vector<std::pair<int64_t, int64_t>> reports;
    // Starts false and is ORed by each report, so one report on the main thread is enough to set
    // it.
    bool onMainThread = false;

    // The returned function captures this log, so the log must outlive the transfer. Every test
    // keeps it on the stack until finish() has returned.
    HttpClient::Progress callback()
    {
        return [this](int64_t done, int64_t total) {
            std::lock_guard lock(mutex);
            reports.emplace_back(done, total);
            onMainThread = onMainThread || platform::isMainThread();
        };
    }
};

class HttpClientTest : public testing_support::ServerTest {
protected:
    // The closure holds the Result by reference. The Result must stay alive until finish() has
    // waited out the transfer.
    HttpClient::JsonSuccess jsonInto(Result& result)
    {
        return [&result](const Json& reply) {
            ++result.successes;
            result.json = reply;
            result.onMainThread = result.onMainThread && platform::isMainThread();
        };
    }
    HttpClient::Failure failureInto(Result& result)
    {
        return [&result](const HttpError& error) {
            ++result.failures;
            result.error = error;
            result.onMainThread = result.onMainThread && platform::isMainThread();
        };
    }

    Result fetch(HttpClient& client, const std::string& path, const HttpFields& parameters = {})
    {
        Result result;
        // The parameters go into the URL's query; post() sends them as the body instead.
        client.fetchJson(server().url(path), parameters, jsonInto(result), failureInto(result));
        finish(result);
        return result;
    }

    Result post(HttpClient& client, const std::string& path, const HttpFields& parameters)
    {
        Result result;
        // The parameters become the form-encoded body, and the URL keeps no query.
        client.postForm(server().url(path), parameters, jsonInto(result), failureInto(result));
        finish(result);
        return result;
    }

    void finish(const Result& result)
    {
        // Waits for one closure to run.
        EXPECT_TRUE(waitFor([&] { return result.done(); }));
        // Waits for every transfer to end, so none still refers to the Result when the caller's
        // stack frame goes.
        waitForTransfers();
        // Exactly one closure ran: a success and a failure together, or two of either, fail the
        // test.
        EXPECT_EQ(result.successes + result.failures, 1);
        EXPECT_TRUE(result.onMainThread);
    }

};

// A name outside ASCII, an emoji, reserved characters and a repeated "page" field. Order and
// duplicates must survive each round trip.
const HttpFields kChineseFields = {
    {"keyWord", "你好 世界"},
    {"page", "1"},
    {"note", "a&b=c+d/e?f%"},
    {"表情", "😀"},
    {"page", "2"},
};

TEST(FormEncodeTest, PercentEncodesUtf8AndKeepsOrder)
{
    struct Case {
        HttpFields fields;
        std::string encoded;
    };
    // Space is encoded as %20, never as +, and + itself as %2B. Unreserved -._~ pass as they are.
    // An empty value keeps its "=". Duplicates keep their order. 你 is E4 BD A0 in UTF-8 and is
    // written %E4%BD%A0.
    const Case cases[] = {
        {{}, ""},
        {{{"a", "1"}, {"b", ""}}, "a=1&b="},
        {{{"q", "你好"}}, "q=%E4%BD%A0%E5%A5%BD"},
        {{{"s", "a b+c&d=e"}}, "s=a%20b%2Bc%26d%3De"},
        {{{"k", "-._~"}, {"z", "/?#%"}}, "k=-._~&z=%2F%3F%23%25"},
        {{{"z", "2"}, {"a", "1"}, {"z", "3"}}, "z=2&a=1&z=3"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::formEncode(c.fields), c.encoded);
    }
}

TEST(FormEncodeTest, ANameOrValueDecodesAsAServerReadsIt)
{
    // Both + and %20 decode to a space. A % without two hex digits after it, as in "100%" or
    // "%zz%4", stays literal. %00 gives a NUL byte, so the expected string is built with length 3.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"a+b%20c", "a b c"},
        {"a%2Bb", "a+b"},
        {"%E4%BD%A0%E5%A5%BD", "你好"},
        {"100%", "100%"},
        {"%zz%4", "%zz%4"},
        {"a%00b", std::string("a\0b", 3)},
    };
    for (const auto& [encoded, decoded] : cases) {
        EXPECT_EQ(platform::formDecode(encoded), decoded) << encoded;
    }
    // What the client encodes, a server reads back as it was.
    for (const auto& [name, value] : kChineseFields) {
        const std::string encoded = platform::formEncode({{name, value}});
        // The first "=" separates name from value. An "=" inside a name would have been encoded as
        // %3D, so it cannot end the name early.
        const size_t equals = encoded.find('=');
        EXPECT_EQ(platform::formDecode(std::string_view(encoded).substr(0, equals)), name);
        EXPECT_EQ(platform::formDecode(std::string_view(encoded).substr(equals + 1)), value);
    }
}

// A form splits into its fields in order, each decoded; empty pairs are
// passed over, a pair without "=" is a name with an empty value, and past
// the limit the fields before it are kept.
TEST(FormEncodeTest, AFormSplitsIntoItsFieldsInOrderUpToALimit)
{
    // In "a=1&&b=&c&=4&", the empty pair between && and the one after the final & are skipped. "c"
    // becomes a name with an empty value, and "=4" an empty name with the value 4.
    const struct {
        const char* form;
        platform::HttpFields fields;
    } cases[] = {
        {"", {}},
        {"a=1&&b=&c&=4&", {{"a", "1"}, {"b", ""}, {"c", ""}, {"", "4"}}},
        {"z=2&a=1&z=3", {{"z", "2"}, {"a", "1"}, {"z", "3"}}},
        {"k%3D=v%26w&s=a+b%2Bc", {{"k=", "v&w"}, {"s", "a b+c"}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::formFields(c.form), c.fields) << c.form;
    }
    // Encoding and then splitting gives back the sample fields, their duplicate and order
    // included.
    EXPECT_EQ(platform::formFields(platform::formEncode(kChineseFields)), kChineseFields);
    // The overload appends to fields that are already there, and the limit counts them as well.
    platform::HttpFields fields = {{"before", "0"}};
    // 1 field present plus a and b gives 3, which fits within 3, so the call returns true.
    EXPECT_TRUE(platform::formFields("a=1&&b=2", fields, 3));
    // With 3 present and a limit of 4, c fits and d does not. The call returns false and keeps c.
    EXPECT_FALSE(platform::formFields("c=3&d=4", fields, 4));
    EXPECT_EQ(fields, (platform::HttpFields{{"before", "0"}, {"a", "1"}, {"b", "2"}, {"c", "3"}}));
}

TEST_F(HttpClientTest, FetchJsonSendsQueryAndHeaderFieldsAndDecodesTheReply)
{
    server().reply("GET", "/a2a/forum/typeList", CannedReply::json(R"({"success":1,"data":[{"id":7,"title":"标题"}]})"));
    HttpClient client;
    // Values are sent verbatim, '#' included.
    client.headerFields = {{"token", "T-1"}, {"communityId", "1"}, {"PMR", "ABC#x86_64#1.0#1.0"}};
    Result result = fetch(client, "/a2a/forum/typeList", kChineseFields);

    ASSERT_EQ(result.successes, 1) << result.error.description;
    EXPECT_EQ(result.json["data"][0]["title"], "标题");
    EXPECT_EQ(result.json["data"][0]["id"], 7);

    auto requests = server().requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto& request = requests[0];
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, "/a2a/forum/typeList");
    // The server decodes the query back into the same fields in the same order, and the raw query
    // is exactly what formEncode gives.
    EXPECT_EQ(request.queryParameters, kChineseFields);
    EXPECT_EQ(request.query, platform::formEncode(kChineseFields));
    EXPECT_EQ(request.header("token"), "T-1");
    EXPECT_EQ(request.header("communityId"), "1");
    EXPECT_EQ(request.header("PMR"), "ABC#x86_64#1.0#1.0");
    // A GET carries neither an Expect header nor a body.
    EXPECT_FALSE(request.hasHeader("Expect"));
    EXPECT_TRUE(request.body.empty());
}

TEST_F(HttpClientTest, PostFormSendsAnUtf8FormBodyOfAnySize)
{
    server().reply("POST", "/a2a/home/login/index", CannedReply::json(R"({"success":1,"message":"tok"})"));
    HttpFields big = kChineseFields;
    // Over 20000 bytes of content. libcurl may add an Expect header to large POST bodies, and the
    // test requires none at either size.
    big.emplace_back("content", std::string(20000, 'x') + "长文");

    // The requests are cleared before each size, so each check sees only its own post.
    for (const HttpFields& fields : {kChineseFields, big}) {
        server().clearRequests();
        HttpClient client;
        Result result = post(client, "/a2a/home/login/index", fields);
        ASSERT_EQ(result.successes, 1) << result.error.description;
        EXPECT_EQ(result.json["message"], "tok");

        auto requests = server().requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].method, "POST");
        // The form body is sent as application/x-www-form-urlencoded.
        EXPECT_EQ(requests[0].header("Content-Type"), "application/x-www-form-urlencoded");
        EXPECT_EQ(requests[0].formParameters, fields);
        EXPECT_EQ(requests[0].body, platform::formEncode(fields));
        EXPECT_TRUE(requests[0].query.empty());
        EXPECT_FALSE(requests[0].hasHeader("Expect"));
    }
}

TEST_F(HttpClientTest, HeaderFieldsBelongToOneClientOnly)
{
    // Every path gets the same empty JSON object.
    server().replyToAll(CannedReply::json("{}"));
    HttpClient withToken;
    withToken.headerFields = {{"token", "T-2"}, {"communityId", "1"}};
    HttpClient plain;

    fetch(withToken, "/one");
    post(plain, "/two", {{"a", "1"}});
    fetch(withToken, "/three");

    auto requests = server().requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].header("token"), "T-2");
    EXPECT_FALSE(requests[1].hasHeader("token"));
    EXPECT_FALSE(requests[1].hasHeader("communityId"));
    EXPECT_EQ(requests[2].header("token"), "T-2");
    EXPECT_EQ(requests[2].header("communityId"), "1");
    // Separate clients, one pooled connection.
    EXPECT_EQ(requests[1].remotePort, requests[0].remotePort);
    EXPECT_EQ(requests[2].remotePort, requests[0].remotePort);
}

// The defaults go once with every request, whatever set of header fields a
// client has, and a client's own field of the same name takes their place;
// the lists of lines are kept between requests, so one set must not leak
// into the next.
TEST_F(HttpClientTest, DefaultHeaderFieldsGoOnceAndGiveWayToTheClientsOwn)
{
    // Every request gets the same empty JSON object.
    server().replyToAll(CannedReply::json("{}"));
    struct Case {
        HttpFields fields;
        bool form;
        std::string agent;     // "" for the default one
        std::string language;  // "" for the default one
    };
    const std::vector<Case> cases = {
        {{}, false, "", ""},
        {{}, true, "", ""},
        {{{"token", "T-1"}}, true, "", ""},
        {{{"token", "T-2"}, {"User-Agent", "probe/1"}}, false, "probe/1", ""},
        {{{"Accept-Language", "en;q=1"}, {"token", "T-2"}}, true, "", "en;q=1"},
        {{{"token", "T-1"}}, false, "", ""},
    };
    // Header names are compared without regard to case, so a duplicate spelled differently still
    // counts twice.
    auto count = [](const auto& request, const std::string& name) {
        return std::count_if(request.headers.begin(), request.headers.end(),
                             [&](const auto& field) { return strcasecmp(field.first.c_str(), name.c_str()) == 0; });
    };
    // The cases alternate between fetch and post, and the last one follows cases that set their
    // own User-Agent or Accept-Language. A line kept from an earlier request would show here as a
    // second or wrong value.
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        const Case& c = cases[i];
        server().clearRequests();
        HttpClient client;
        client.headerFields = c.fields;
        Result result = c.form ? post(client, "/headers", {{"a", "1"}}) : fetch(client, "/headers");
        ASSERT_EQ(result.successes, 1) << result.error.description;
        auto requests = server().requests();
        ASSERT_EQ(requests.size(), 1u);
        const auto& request = requests[0];
        // Exactly one of each default appears, whether or not the client supplied its own.
        EXPECT_EQ(count(request, "User-Agent"), 1);
        EXPECT_EQ(count(request, "Accept-Language"), 1);
        if (c.agent.empty()) {
            // rfind with position 0 matches only at the start. The check therefore means the agent
            // begins with the client's default prefix.
            EXPECT_EQ(request.header("User-Agent").rfind("lunavy/", 0), 0u) << request.header("User-Agent");
        } else {
            EXPECT_EQ(request.header("User-Agent"), c.agent);
        }
        // The default language is sent unless the client supplies its own.
        EXPECT_EQ(request.header("Accept-Language"), c.language.empty() ? "zh-Hans-CN;q=1" : c.language);
        EXPECT_EQ(request.hasHeader("Content-Type"), c.form);
        // Every case that sets fields includes a token, so the count is 1 there and 0 for the
        // empty sets.
        EXPECT_EQ(count(request, "token"), c.fields.empty() ? 0 : 1);
        for (const auto& [name, value] : c.fields) {
            EXPECT_EQ(request.header(name), value) << name;
        }
        EXPECT_FALSE(request.hasHeader("Expect"));
    }
}

// The loopback server drops header lines without a value, so this one reads the raw request.
TEST_F(HttpClientTest, AnEmptyHeaderValueIsSentAsAnEmptyField)
{
    // A bare listening socket stands in for the server so the test can see the request's head byte
    // for byte.
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    // The port is left at zero, so bind takes any free port, which getsockname then reads back.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    std::string head;
    // The head is written on this thread and read on the test thread only after join(), and the
    // join orders the two.
    std::thread peer([&] {
        int connection = ::accept(listener, nullptr, nullptr);
        char buffer[4096];
        // Reads until the blank line that ends the head, or until the client closes.
        while (head.find("\r\n\r\n") == std::string::npos) {
            ssize_t got = ::read(connection, buffer, sizeof(buffer));
            if (got <= 0) {
                break;
            }
            head.append(buffer, static_cast<size_t>(got));
        }
        // Connection: close and a body of exactly 2 bytes let the client finish without waiting
        // for more. The result of write is cast away.
        const std::string reply =
            "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}";
        (void)!::write(connection, reply.data(), reply.size());
        ::close(connection);
    });

    HttpClient client;
    // An empty token next to a normal field.
    client.headerFields = {{"token", ""}, {"communityId", "1"}};
    Result result;
    client.fetchJson("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/a2a/x", {},
                     jsonInto(result), failureInto(result));
    finish(result);
    // The peer thread is joined before the head is read.
    peer.join();
    ::close(listener);

    EXPECT_EQ(result.successes, 1) << result.error.description;
    // The empty value goes out as a name followed by a colon and nothing after it.
    EXPECT_NE(head.find("\r\ntoken:\r\n"), std::string::npos) << head;
    EXPECT_NE(head.find("\r\ncommunityId: 1\r\n"), std::string::npos) << head;
}

TEST_F(HttpClientTest, RepliesAreJudgedByStatusContentTypeAndBody)
{
    using Kind = HttpError::Kind;
    struct Case {
        const char* name;
        HttpClient::Profile profile;
        CannedReply reply;
        bool succeeds;
        Kind kind;
        int status;
    };
    // Default accepts JSON, text/json and text/javascript and refuses other types with
    // UnacceptableContent and status 200. Tuned also accepts HTML, XML and image types, but not
    // octet streams.
    const auto Default = HttpClient::Profile::Default;
    const auto Tuned = HttpClient::Profile::Tuned;
    // Any status outside success fails with BadStatus and that status, even with a JSON body. Only
    // an object or an array counts as a JSON reply, so a bare number is BadJson. Nesting 256
    // levels deep parses, and nesting 100,000 levels deep is BadJson. In the succeeding cases,
    // kind and status go unused.
    const Case cases[] = {
        {"json", Default, CannedReply::json(R"({"success":0})"), true, Kind::Network, 0},
        {"text/json", Default, CannedReply::text("[1,2]", "text/json; charset=utf-8"), true, Kind::Network, 0},
        {"text/javascript", Default, CannedReply::text("{}", "text/javascript"), true, Kind::Network, 0},
        {"html refused", Default, CannedReply::text("{}", "text/html"), false, Kind::UnacceptableContent, 200},
        {"plain refused", Default, CannedReply::text("{}", "text/plain"), false, Kind::UnacceptableContent, 200},
        {"html tuned", Tuned, CannedReply::text(R"({"a":1})", "text/html; charset=UTF-8"), true, Kind::Network, 0},
        {"image tuned", Tuned, CannedReply::text(R"({"a":1})", "image/png"), true, Kind::Network, 0},
        {"xml tuned", Tuned, CannedReply::text(R"({"a":1})", "text/xml"), true, Kind::Network, 0},
        {"octets tuned", Tuned, CannedReply::text("{}", "application/octet-stream"), false,
         Kind::UnacceptableContent, 200},
        {"500", Default, CannedReply::failure(500), false, Kind::BadStatus, 500},
        {"503 busy with a JSON refusal", Default,
         [] {
             // A 503 with a JSON body and Retry-After still fails with the status alone.
             auto reply = CannedReply::json(R"({"success":0,"message":"服务器忙，请稍后再试"})", 503);
             reply.headers.emplace_back("Retry-After", "5");
             return reply;
         }(),
         false, Kind::BadStatus, 503},
        {"404 html", Tuned,
         [] {
             auto reply = CannedReply::text("<html/>", "text/html");
             reply.status = 404;
             return reply;
         }(),
         false, Kind::BadStatus, 404},
        {"302 without place", Default, CannedReply::failure(302), false, Kind::BadStatus, 302},
        {"malformed", Default, CannedReply::malformedJson(), false, Kind::BadJson, 200},
        {"html as json", Tuned, CannedReply::text("<html>忙</html>", "text/html"), false, Kind::BadJson, 200},
        {"bare number", Default, CannedReply::json("42"), false, Kind::BadJson, 200},
        {"nested 256 deep", Default, CannedReply::json(std::string(256, '[') + std::string(256, ']')), true,
         Kind::Network, 0},
        {"nested 100,000 deep", Default, CannedReply::json(std::string(100000, '[') + std::string(100000, ']')), false,
         Kind::BadJson, 200},
        {"dropped", Default, CannedReply::dropped(), false, Kind::Network, 200},
    };
    // Each case replaces the reply for /case before its request.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server().reply("GET", "/case", c.reply);
        // A new client per case with that case's profile.
        HttpClient client(c.profile);
        Result result = fetch(client, "/case");
        if (c.succeeds) {
            EXPECT_EQ(result.successes, 1) << result.error.description;
            EXPECT_TRUE(result.json.is_object() || result.json.is_array());
        } else {
            ASSERT_EQ(result.failures, 1);
            EXPECT_EQ(result.error.kind, c.kind) << result.error.description;
            EXPECT_EQ(result.error.status, c.status);
            EXPECT_FALSE(result.error.description.empty());
        }
    }
}

// In seconds: 60 for Default and 10 for Tuned.
TEST_F(HttpClientTest, ProfilesChooseTheirTimeOut)
{
    EXPECT_EQ(HttpClient().timeoutInterval, 60);
    EXPECT_EQ(HttpClient(HttpClient::Profile::Tuned).timeoutInterval, 10);
}

TEST_F(HttpClientTest, ANetworkFailureIsReported)
{
    // With the server stopped, the connection fails, which is reported as a Network error with a
    // description.
    server().stop();
    HttpClient client;
    Result result = fetch(client, "/gone");
    ASSERT_EQ(result.failures, 1);
    EXPECT_EQ(result.error.kind, HttpError::Kind::Network);
    EXPECT_FALSE(result.error.description.empty());
}

// A request made on another thread begins on the main loop; one the loop
// drops before it began (a reset) is no longer counted as running.
TEST_F(HttpClientTest, ARequestFromAnotherThreadBeginsOnTheMainLoopOrIsUncountedWhenDropped)
{
    // The server's replies are set again in each round, and its requests are cleared at the end of
    // each round.
    for (bool dropped : {false, true}) {
        SCOPED_TRACE(dropped);
        server().reply("POST", "/search", CannedReply::json(R"({"success":1})"));
        HttpClient client;
        Result result;
        // The request is made on a short-lived thread and joined at once. The transfer must
        // therefore begin later, on the main loop.
        std::thread([&] {
            client.postForm(server().url("/search"), {{"keyWord", "月亮"}}, jsonInto(result), failureInto(result));
        }).join();
        // The request counts as in flight before the main loop has run at all.
        EXPECT_EQ(HttpClient::transfersInFlight(), 1u);
        if (dropped) {
            // Resetting the loop drops the queued start. The count goes back to 0, no closure
            // runs, and nothing reaches the server.
            platform::RunLoop::main().reset();
            EXPECT_EQ(HttpClient::transfersInFlight(), 0u);
            EXPECT_FALSE(result.done());
            EXPECT_TRUE(server().requestsTo("/search").empty());
        } else {
            finish(result);
            EXPECT_EQ(result.successes, 1);
            EXPECT_EQ(server().requestsTo("/search").size(), 1u);
        }
        server().clearRequests();
    }
}

TEST_F(HttpClientTest, ACancelledTaskReachesOnlyItsFailure)
{
    // Before anything was sent, before the reply arrives, and after it finished.
    enum class When { BeforeSent, BeforeReply, AfterCallback };
    // For BeforeReply the reply is delayed, so there is time to cancel after the server has the
    // request.
    for (When when : {When::BeforeSent, When::BeforeReply, When::AfterCallback}) {
        SCOPED_TRACE(static_cast<int>(when));
        server().reply("POST", "/search",
                       CannedReply::json(R"({"success":1})").after(when == When::BeforeReply ? 5 : 0));
        HttpClient client(HttpClient::Profile::Tuned);
        Result result;
        auto task = client.postForm(server().url("/search"), {{"keyWord", "月亮"}}, jsonInto(result),
                                    failureInto(result));
        EXPECT_FALSE(task->isCancelling());
        // BeforeSent cancels before the loop runs, with the transfer only counted. BeforeReply
        // waits for the server to have the request. AfterCallback waits until a closure has run.
        if (when == When::BeforeReply) {
            ASSERT_TRUE(server().waitForRequests(1));
        } else if (when == When::BeforeSent) {
            EXPECT_EQ(HttpClient::transfersInFlight(), 1u);
        } else {
            ASSERT_TRUE(waitFor([&] { return result.done(); }));
        }
        // A cancel that comes after a closure ran does nothing further. Otherwise only the failure
        // runs, with Cancelled.
        task->cancel();
        EXPECT_TRUE(waitFor([&] { return result.done(); }));
        waitForTransfers();

        // Once the success has run, the task is not marked cancelling, and no failure follows it.
        if (when == When::AfterCallback) {
            EXPECT_EQ(result.successes, 1);
            EXPECT_EQ(result.failures, 0);
            EXPECT_FALSE(task->isCancelling());
        } else {
            EXPECT_TRUE(task->isCancelling());
            EXPECT_EQ(result.successes, 0);
            ASSERT_EQ(result.failures, 1);
            EXPECT_EQ(result.error.kind, HttpError::Kind::Cancelled);
        }
        EXPECT_TRUE(task->isFinished());
        EXPECT_TRUE(result.onMainThread);
        if (when == When::BeforeSent) {
            EXPECT_TRUE(server().requestsTo("/search").empty()) << "a request cancelled before it went out stays home";
        }
        server().clearRequests();
    }
}

// A request of each kind to a server that holds its reply back: on the main
// loop's engine (a form, a JSON fetch) and on the worker's (an upload, a byte
// fetch with progress, a download to a file). The transfers without progress
// have no progress function: their deadline and a cancel end them all the same.
class SilentTransferTest : public HttpClientTest {
protected:
    // A kind of request: its name, its HTTP method, and a function that sends it and returns its
    // task.
    struct Kind {
        const char* name;
        const char* method;
        std::function<platform::HttpTaskPtr(HttpClient&, const std::string&, Result&)> send;
    };

    // /silent holds back its reply for both methods, so those transfers end only by deadline,
    // cancel or endTransfers(). /witness answers at once.
    void SetUp() override
    {
        HttpClientTest::SetUp();
        destination = home() + "/silent.bin";
        for (const char* method : {"GET", "POST"}) {
            server().reply(method, "/silent", CannedReply::json("{}").heldBack());
        }
        server().reply("GET", "/witness", CannedReply::json("{}"));
    }

    std::vector<Kind> kinds()
    {
        // Makes a closure that stores raw bytes in the given Result, held by reference.
        auto bytesInto = [](Result& result) {
            return [&result](const std::string& bytes) {
                ++result.successes;
                result.bytes = bytes;
            };
        };
        return {
            {"form", "POST",
             [&](HttpClient& client, const std::string& url, Result& result) {
                 return client.postForm(url, {{"a", "1"}}, jsonInto(result), failureInto(result));
             }},
            {"json", "GET",
             [&](HttpClient& client, const std::string& url, Result& result) {
                 return client.fetchJson(url, {}, jsonInto(result), failureInto(result));
             }},
            {"upload", "POST",
             [&, bytesInto](HttpClient& client, const std::string& url, Result& result) {
                 return client.postMultipart(url, {{"a", "1"}}, {{"imgs", "a.jpg", "image/*", std::string(1000, 'j')}},
                                             nullptr, bytesInto(result), failureInto(result));
             }},
            {"bytes with progress", "GET",
             [&, bytesInto](HttpClient& client, const std::string& url, Result& result) {
                 // The empty progress function gives this kind a progress function, unlike the
                 // upload and the download.
                 return client.fetchData(
                     url, {}, [](int64_t, int64_t) {}, bytesInto(result), failureInto(result));
             }},
            {"download", "GET",
             [&](HttpClient& client, const std::string& url, Result& result) {
                 return client.downloadToFile(
                     url, destination, nullptr,
                     [&result](const std::string& path) {
                         ++result.successes;
                         result.path = path;
                     },
                     failureInto(result));
             }},
        };
    }

    // A whole request answered on the main loop: the loop ran in real time
    // for as long as it took, driving the silent transfer's engine meanwhile.
    void sendAWitness()
    {
        HttpClient client;
        Result witness;
        client.fetchJson(server().url("/witness"), {}, jsonInto(witness), failureInto(witness));
        // kGenerousWait bounds the wait so that a stuck loop fails the test instead of hanging it.
        ASSERT_TRUE(waitFor([&] { return witness.done(); }, testing_support::kGenerousWait, "the witness's reply"));
        EXPECT_EQ(witness.successes, 1) << witness.error.description;
    }

    // The silent request's failure, its file gone; the held reply let go for the next case.
    void expectFailedWith(const Result& result, HttpError::Kind kind)
    {
        EXPECT_EQ(result.successes, 0);
        ASSERT_EQ(result.failures, 1);
        EXPECT_EQ(result.error.kind, kind) << result.error.description;
        EXPECT_TRUE(result.onMainThread);
        // For kinds other than the download, the file never existed, so this check passes
        // trivially.
        EXPECT_FALSE(std::filesystem::exists(destination));
    }

    void nextCase()
    {
        // Letting the held reply go lets the server's handler for this case finish.
        server().releaseHeld();
        ASSERT_TRUE(waitForTransfers());
        // Clearing the requests makes waitForRequests(1) in the next case count only that case's
        // request.
        server().clearRequests();
        // Sets the hold again, so the next case's /silent reply is held too.
        server().holdAgain();
    }

    std::string destination;
};

// On a manual clock a request's deadline is that clock's: the request times
// out when the clock passes it, and not before, however long it is out in
// wall time (here several times its deadline of a millisecond, while other
// requests go and come back).
TEST_F(SilentTransferTest, OnAManualClockATransferTimesOutOnlyWhenTheClockPassesItsDeadline)
{
    // A deadline of 1 ms on the manual clock.
    constexpr double kDeadline = 0.001;
    for (const auto& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        HttpClient client;
        client.timeoutInterval = kDeadline;
        Result result;
        const auto sent = std::chrono::steady_clock::now();
        // Each kind's transfer is made with the same client and deadline.
        auto task = kind.send(client, server().url("/silent"), result);
        ASSERT_TRUE(server().waitForRequests(1)) << "the request reaches the server";
        // Whole requests go and come back until the request has been out for
        // its deadline several times over in wall time.
        auto outFor = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count(); };
        // Stops once the request has been out more than 3 ms of wall time. The cap of 1000
        // witnesses bounds the loop.
        for (int witnesses = 0; witnesses < 1000 && outFor() <= 3 * kDeadline; ++witnesses) {
            sendAWitness();
        }
        EXPECT_GT(outFor(), 3 * kDeadline);
        EXPECT_FALSE(result.done()) << result.error.description;

        // 0.5 ms on the clock, half the deadline. The witness gives the engine a turn, and the
        // transfer is still out.
        advance(kDeadline / 2);
        sendAWitness();
        EXPECT_FALSE(result.done()) << "half the deadline on the clock: " << result.error.description;

        // 1.5 ms in all, past the 1 ms deadline, so the transfer now times out.
        advance(kDeadline);
        ASSERT_TRUE(waitFor([&] { return result.done(); }, testing_support::kGenerousWait, "the transfer's end"));
        expectFailedWith(result, HttpError::Kind::TimedOut);
        EXPECT_TRUE(task->isFinished());
        // No loop timer is left behind after the transfer ends.
        EXPECT_EQ(loop().pendingTimerCount(), 0u) << "the deadline's timer goes with its transfer";
        nextCase();
    }
}

// On the system clock the deadline is libcurl's own, in wall time, whether
// the transfer has a progress function or not.
TEST_F(SilentTransferTest, OnTheSystemClockATransferTimesOutInWallTime)
{
    // The system clock, so deadlines fall in wall time.
    loop().useSystemClock();
    for (const auto& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        HttpClient client;
        // A deadline of 0.3 s, well inside kGenerousWait.
        client.timeoutInterval = 0.3;
        Result result;
        kind.send(client, server().url("/silent"), result);
        // The held reply never comes: only the deadline ends the request.
        ASSERT_TRUE(waitFor([&] { return result.done(); }, testing_support::kGenerousWait, "the transfer's end"));
        expectFailedWith(result, HttpError::Kind::TimedOut);
        // The loop holds no timer at all for these transfers.
        EXPECT_EQ(loop().pendingTimerCount(), 0u) << "no timer of the loop's: the deadline is libcurl's";
        nextCase();
    }
}

// A cancelled transfer ends at once, long before its deadline (a minute).
TEST_F(SilentTransferTest, ACancelledTransferEndsAtOnce)
{
    for (const auto& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        HttpClient client;
        Result result;
        // The default client's deadline is 60 s, as ProfilesChooseTheirTimeOut shows, so only the
        // cancel can end the request within the wait.
        auto task = kind.send(client, server().url("/silent"), result);
        ASSERT_TRUE(server().waitForRequests(1));
        // Sent only once the server has the request, so the cancel interrupts a transfer that is
        // already out.
        task->cancel();
        ASSERT_TRUE(waitFor([&] { return result.done(); }, testing_support::kGenerousWait, "the transfer's end"));
        expectFailedWith(result, HttpError::Kind::Cancelled);
        nextCase();
    }
}

// At the program's end every transfer still out ends unanswered: each kind
// on either engine with its request at the server, one not sent yet, and
// one whose answer waits on the main loop. Their closures go at once, none
// is called, no download leaves a file, and requests made afterwards go out
// as usual.
TEST_F(SilentTransferTest, AtTheProgramsEndEveryTransferEndsUnansweredAndItsClosuresGo)
{
    // One held-back transfer per kind, each with its own Result slot.
    const auto all = kinds();
    std::vector<Result> results(all.size());
    std::vector<platform::HttpTaskPtr> tasks;
    for (size_t i = 0; i < all.size(); ++i) {
        HttpClient client;
        // The client is a local of the loop and goes before the transfer ends. The task outlives
        // it.
        tasks.push_back(all[i].send(client, server().url("/silent"), results[i]));
    }
    // Every silent request has reached the server before the transfers are ended.
    ASSERT_TRUE(server().waitForRequests(all.size()));

    // Only the two witness closures below hold copies of the canary. Once the local is reset, the
    // weak pointer expires exactly when those closures are destroyed.
    auto canary = std::make_shared<int>(0);
    const std::weak_ptr<int> closures = canary;
    // Answered on the worker: its answer is posted to the main loop, which does not run it yet.
    Result answered;
    // A byte fetch with a progress function answers on the worker. Its answer is posted to the
    // main loop, which does not run during this wait.
    tasks.push_back(HttpClient().fetchData(
        server().url("/witness"), {}, [](int64_t, int64_t) {},
        [canary, &answered](const std::string&) { ++answered.successes; },
        [canary, &answered](const HttpError&) { ++answered.failures; }));
    // On the main loop's engine, not sent while the loop does not run.
    Result unsent;
    // A JSON fetch runs on the main loop's engine, so it stays unsent while the loop does not run.
    tasks.push_back(HttpClient().fetchJson(
        server().url("/witness"), {}, [canary, &unsent](const Json&) { ++unsent.successes; },
        [canary, &unsent](const HttpError&) { ++unsent.failures; }));
    canary.reset();
    // All seven begin in flight. The byte fetch stops counting once its answer is posted, which
    // leaves the five silent transfers and the unsent one.
    const size_t stillOut = all.size() + 1;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Gives up after 60 s of wall time; the assertion after the loop then fails.
    while (HttpClient::transfersInFlight() > stillOut && std::chrono::steady_clock::now() < until) {
        std::this_thread::yield();  // the worker's answer, awaited without running the loop
    }
    ASSERT_EQ(HttpClient::transfersInFlight(), stillOut);
    // The closures are still alive while their transfers are out.
    EXPECT_FALSE(closures.expired());

    // Ends every remaining transfer, the unsent one and the posted answer included.
    HttpClient::endTransfers(testing_support::kGenerousWait);
    EXPECT_TRUE(closures.expired()) << "the closures go at the end, on this thread";
    EXPECT_EQ(HttpClient::transfersInFlight(), 0u);
    // Running the loop now would run any answer still queued, and none runs.
    settle();
    for (size_t i = 0; i < results.size(); ++i) {
        EXPECT_FALSE(results[i].done()) << all[i].name;
    }
    EXPECT_FALSE(answered.done());
    EXPECT_FALSE(unsent.done());
    EXPECT_FALSE(std::filesystem::exists(destination));
    // The held reply is let go, and then a witness shows that requests go out as usual after
    // endTransfers().
    nextCase();
    sendAWitness();
}

TEST_F(HttpClientTest, MultipartSendsFieldsThenFilePartsWithUploadProgress)
{
    server().reply("POST", "/a2a/upload", CannedReply::text("stored/a.jpg", "text/html"));
    // 300 KiB of varied bytes, so a body cut short or reordered would show.
    std::string jpeg(300 * 1024, '\0');
    for (size_t i = 0; i < jpeg.size(); ++i) {
        // The cast keeps the low 8 bits, so NUL bytes occur among the others.
        jpeg[i] = static_cast<char>(i * 31 + 7);
    }
    const HttpFields fields = {{"ts", "1700000001"}, {"title", "照片"}, {"sign", "ABCDEF"}};
    // Two parts share a field name and a file name. Both must arrive, in order. The second is five
    // bytes, with its length given so its NUL byte is kept.
    std::vector<HttpFilePart> parts = {
        {"imgs", "20240101120000.jpg", "image/*", jpeg},
        {"imgs", "20240101120000.jpg", "image/*", std::string("\xFF\xD8\x00\xFF\xD9", 5)},
    };

    HttpClient client;
    client.headerFields = {{"token", "T"}};
    ProgressLog progress;
    Result result;
    // This closure sets onMainThread directly rather than ANDing it. finish() still requires it to
    // be true.
    client.postMultipart(
        server().url("/a2a/upload"), fields, parts, progress.callback(),
        [&](const std::string& bytes) {
            ++result.successes;
            result.bytes = bytes;
            result.onMainThread = platform::isMainThread();
        },
        failureInto(result));
    finish(result);

    ASSERT_EQ(result.successes, 1) << result.error.description;
    EXPECT_EQ(result.bytes, "stored/a.jpg");

    auto requests = server().requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto& request = requests[0];
    // rfind with position 0 checks that the type begins with the multipart prefix and its boundary
    // parameter.
    EXPECT_EQ(request.header("Content-Type").rfind("multipart/form-data; boundary=", 0), 0u);
    EXPECT_EQ(request.header("token"), "T");
    EXPECT_EQ(request.formParameters, fields);
    // Plain fields come first, in order, with no file names, followed by the file parts in the
    // order given.
    ASSERT_EQ(request.parts.size(), fields.size() + parts.size());
    for (size_t i = 0; i < fields.size(); ++i) {
        EXPECT_EQ(request.parts[i].name, fields[i].first);
        EXPECT_EQ(request.parts[i].data, fields[i].second);
        EXPECT_TRUE(request.parts[i].fileName.empty());
    }
    for (size_t i = 0; i < parts.size(); ++i) {
        const auto& sent = request.parts[fields.size() + i];
        EXPECT_EQ(sent.name, parts[i].fieldName);
        EXPECT_EQ(sent.fileName, parts[i].fileName);
        EXPECT_EQ(sent.contentType, parts[i].contentType);
        // EXPECT_TRUE on the comparison, so a failure prints the part index instead of both
        // strings.
        EXPECT_TRUE(sent.data == parts[i].data) << "part " << i << " bytes differ";
    }

    // finish() has waited out every transfer, so the log is complete. The lock still pairs with
    // the worker's writes.
    std::lock_guard lock(progress.mutex);
    ASSERT_FALSE(progress.reports.empty());
    EXPECT_FALSE(progress.onMainThread);
    // Progress never goes backwards and never passes the total.
    int64_t previous = 0;
    for (const auto& [done, total] : progress.reports) {
        EXPECT_GE(done, previous);
        EXPECT_LE(done, total);
        previous = done;
    }
    EXPECT_EQ(progress.reports.back().first, progress.reports.back().second);
    // The total covers the whole multipart body, so it exceeds the large part's size. The last
    // report has sent all of it.
    EXPECT_GT(progress.reports.back().second, static_cast<int64_t>(jpeg.size()));
}

TEST_F(HttpClientTest, MultipartRepliesAreRawBytesButStatusStillCounts)
{
    server().reply("POST", "/up", CannedReply::failure(500, "oops"));
    HttpClient client;
    Result result;
    // The success closure takes raw bytes, so no JSON or content type check applies. A 500 status
    // still ends in the failure, with BadStatus and the status.
    client.postMultipart(
        server().url("/up"), {}, {{"f", "a.jpg", "image/*", "x"}}, nullptr,
        [&](const std::string&) { ++result.successes; }, failureInto(result));
    finish(result);
    ASSERT_EQ(result.failures, 1);
    EXPECT_EQ(result.error.kind, HttpError::Kind::BadStatus);
    EXPECT_EQ(result.error.status, 500);
}

TEST_F(HttpClientTest, RedirectedConnectionsKeepTheUrlAndHostHeader)
{
    server().reply("GET", "/a2a/news/list", CannedReply::json(R"({"success":1})"));
    // Connections meant for the service host go to the loopback server. The client's URL keeps the
    // service host.
    server().redirectServiceHost("api.lunavy.test:80");
    HttpClient client;
    Result result;
    client.fetchJson("http://api.lunavy.test:80/a2a/news/list", {{"page", "1"}}, jsonInto(result),
                     failureInto(result));
    finish(result);

    ASSERT_EQ(result.successes, 1) << result.error.description;
    auto requests = server().requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/a2a/news/list");
    EXPECT_EQ(requests[0].parameter("page"), "1");
    const std::string host = requests[0].header("Host");
    // The default port 80 may or may not appear in the Host header.
    EXPECT_TRUE(host == "api.lunavy.test" || host == "api.lunavy.test:80") << host;
}

TEST_F(HttpClientTest, ATricklingReplyEndsAtTheDeadline)
{
    // One byte every 50 ms: never idle, but far from done when the deadline comes.
    CannedReply trickled = CannedReply::json("{\"data\":\"" + std::string(200, 'x') + "\"}");
    // The body is 9 + 200 + 2 = 211 bytes. At one byte every 0.05 s it would take about 10.5 s,
    // far past the 0.5 s deadline.
    trickled.trickle = 0.05;
    server().reply("GET", "/trickle", trickled);
    // The wall-clock deadline of the system clock.
    loop().useSystemClock();
    HttpClient client;
    client.timeoutInterval = 0.5;
    auto started = std::chrono::steady_clock::now();
    Result result = fetch(client, "/trickle");
    ASSERT_EQ(result.failures, 1);
    EXPECT_EQ(result.error.kind, HttpError::Kind::TimedOut) << result.error.description;
    // The timeout ends the request long before the body could have finished.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}

// A JSON reply beyond the client's cap fails, with its length announced or
// counted as the chunks come; one at the cap is read. The cap here is the
// client's own small one, so the test moves kilobytes, not the 16 MB of the
// default cap.
TEST_F(HttpClientTest, JsonRepliesBeyondTheCapFail)
{
    // Without changes, the cap is the library-wide constant.
    EXPECT_EQ(HttpClient().maxReplyBytes, platform::kMaxJsonReplyBytes);
    constexpr size_t kCap = 64 * 1024;
    // The string's two brackets and two quotes add 4 bytes. kCap - 3 x's make 65537 bytes, and
    // kCap - 4 make exactly 65536.
    const std::string huge = "[\"" + std::string(kCap - 3, 'x') + "\"]";  // one byte over
    const std::string fits = "[\"" + std::string(kCap - 4, 'x') + "\"]";  // the cap itself
    server().reply("GET", "/huge", CannedReply::json(huge));
    CannedReply chunked = CannedReply::json(huge);
    chunked.chunked = true;  // no length announced: the bytes are counted as they come
    server().reply("GET", "/hugeChunked", chunked);
    server().reply("GET", "/fits", CannedReply::json(fits));
    HttpClient client;
    // This client's cap is lowered to 64 KiB.
    client.maxReplyBytes = kCap;
    for (const char* path : {"/huge", "/hugeChunked"}) {
        SCOPED_TRACE(path);
        Result tooLarge = fetch(client, path);
        ASSERT_EQ(tooLarge.failures, 1);
        EXPECT_EQ(tooLarge.error.kind, HttpError::Kind::TooLarge) << tooLarge.error.description;
    }
    Result atTheCap = fetch(client, "/fits");
    ASSERT_EQ(atTheCap.successes, 1) << atTheCap.error.description;
    EXPECT_EQ(atTheCap.json[0].get<std::string>().size(), kCap - 4);
}

TEST_F(HttpClientTest, RedirectsStayWithinTheOrigin)
{
    // A second server on another port stands for a different origin. It must receive nothing.
    testing_support::LoopbackServer elsewhere;
    elsewhere.replyToAll(CannedReply::json(R"({"where":"elsewhere"})"));
    server().redirectServiceHost("api.lunavy.test:80");
    const std::string service = "http://api.lunavy.test:80";
    server().reply("GET", "/a2a/final", CannedReply::json(R"({"where":"final"})"));
    server().reply("POST", "/a2a/final", CannedReply::json(R"({"where":"final"})"));
    server().reply("GET", "/a2a/otherPort", CannedReply::redirect(elsewhere.url("/steal")));
    // A 307 from a POST to another origin would carry the password body along with it.
    server().reply("POST", "/a2a/otherPort", CannedReply::redirect(elsewhere.url("/steal"), 307));
    server().reply("GET", "/a2a/otherScheme", CannedReply::redirect("https://api.lunavy.test:80/a2a/final"));
    server().reply("GET", "/a2a/otherHost", CannedReply::redirect("http://other.lunavy.test:80/a2a/final"));
    server().reply("GET", "/a2a/same", CannedReply::redirect("/a2a/final"));
    server().reply("POST", "/a2a/see", CannedReply::redirect(service + "/a2a/final", 303));
    server().reply("POST", "/a2a/keep", CannedReply::redirect(service + "/a2a/final", 307));
    // A path that redirects to itself. Following it never ends on its own.
    server().reply("GET", "/a2a/loop", CannedReply::redirect("/a2a/loop"));

    struct Case {
        const char* path;
        bool post;
        bool followed;
        const char* finalMethod;  // followed only
        bool bodyResent;
    };
    // Other port, scheme or host are refused. A relative redirect is followed as a GET. A 303
    // turns a POST into a GET without its body. A 307 keeps the POST and its body. A self-redirect
    // ends in failure.
    const Case cases[] = {
        {"/a2a/otherPort", false, false, "", false},
        {"/a2a/otherPort", true, false, "", false},
        {"/a2a/otherScheme", false, false, "", false},
        {"/a2a/otherHost", false, false, "", false},
        {"/a2a/same", false, true, "GET", false},
        {"/a2a/see", true, true, "GET", false},
        {"/a2a/keep", true, true, "POST", true},
        {"/a2a/loop", false, false, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        server().clearRequests();
        HttpClient client;
        client.headerFields = {{"token", "SESSION"}};
        Result result;
        if (c.post) {
            client.postForm(service + c.path, {{"password", "secret"}}, jsonInto(result), failureInto(result));
        } else {
            client.fetchJson(service + c.path, {}, jsonInto(result), failureInto(result));
        }
        finish(result);
        // A refused redirect fails with BadStatus and the 3xx status, and the final path is never
        // requested.
        if (!c.followed) {
            ASSERT_EQ(result.failures, 1);
            EXPECT_EQ(result.error.kind, HttpError::Kind::BadStatus) << result.error.description;
            EXPECT_GE(result.error.status, 300);
            EXPECT_TRUE(server().requestsTo("/a2a/final").empty());
            continue;
        }
        ASSERT_EQ(result.successes, 1) << result.error.description;
        EXPECT_EQ(result.json["where"], "final");
        auto finals = server().requestsTo("/a2a/final");
        ASSERT_EQ(finals.size(), 1u);
        EXPECT_EQ(finals[0].method, c.finalMethod);
        EXPECT_EQ(finals[0].header("token"), "SESSION");
        // The password arrives only when the body was resent. Otherwise the lookup gives an empty
        // value, and no Content-Type is sent.
        EXPECT_EQ(finals[0].parameter("password"), c.bodyResent ? "secret" : "");
        EXPECT_EQ(finals[0].hasHeader("Content-Type"), c.bodyResent);
    }
    EXPECT_TRUE(elsewhere.requests().empty());
}

TEST_F(HttpClientTest, HeaderValuesWithLineBreaksOrNulAreNeverSent)
{
    server().replyToAll(CannedReply::json("{}"));
    // A CR, an LF or a NUL in a value, or a CR LF in a name. Both GET and form requests are
    // refused with Refused before anything is sent.
    const HttpFields unsafe[] = {
        {{"token", "T\r\nX-Injected: 1"}},
        {{"token", "T\nX-Injected: 1"}},
        {{"token", std::string("T\0X", 3)}},
        {{"to\r\nken", "T"}},
    };
    for (const auto& fields : unsafe) {
        HttpClient client;
        client.headerFields = fields;
        Result get = fetch(client, "/a2a/x");
        Result form = post(client, "/a2a/y", {{"a", "1"}});
        for (const Result* result : {&get, &form}) {
            ASSERT_EQ(result->failures, 1);
            EXPECT_EQ(result->error.kind, HttpError::Kind::Refused);
            EXPECT_EQ(result->error.description.find("X-Injected"), std::string::npos);
        }
    }
    // None of the refused requests reached the server.
    EXPECT_TRUE(server().requests().empty());
}

TEST(UrlTest, QueriesAreAppendedAndOriginsCompared)
{
    // The separator is "?" without a query and "&" after one. An empty query leaves the URL
    // unchanged.
    EXPECT_EQ(platform::appendQuery("http://h:80/a2a/x", "a=1"), "http://h:80/a2a/x?a=1");
    EXPECT_EQ(platform::appendQuery("http://h:80/a2a/x?b=2", "a=1"), "http://h:80/a2a/x?b=2&a=1");
    EXPECT_EQ(platform::appendQuery("http://h:80/a2a/x", ""), "http://h:80/a2a/x");
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    // Hosts are compared without regard to case, and an omitted port equals the scheme's default,
    // 80 or 443. Scheme, port or host differing, or an unparsable URL, means a different origin.
    // In the userinfo case the host after "@" counts, which is the other host.
    const Case cases[] = {
        {"http://h.test/a", "http://H.TEST:80/b?c", true},
        {"http://h.test:80/a", "http://h.test:8080/a", false},
        {"http://h.test/a", "https://h.test/a", false},
        {"https://h.test/a", "https://h.test:443/b", true},
        {"http://h.test/a", "http://g.test/a", false},
        {"http://h.test/a", "not a url", false},
        {"http://h.test/a", "http://h.test@evil.test/a", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::sameOrigin(c.a, c.b), c.same) << c.a << " vs " << c.b;
    }
}

class DownloadTest : public HttpClientTest {
protected:
    // Downloads use the Tuned profile. The success closure records the written path and whether it
    // ran on the main thread.
    Result download(const std::string& path, const std::string& destination, ProgressLog* progress = nullptr)
    {
        HttpClient client(HttpClient::Profile::Tuned);
        Result result;
        client.downloadToFile(
            server().url(path), destination, progress ? progress->callback() : nullptr,
            [&](const std::string& written) {
                ++result.successes;
                result.path = written;
                result.onMainThread = platform::isMainThread();
            },
            failureInto(result));
        finish(result);
        return result;
    }

    // A file that does not exist reads as an empty string, which the failed download cases rely
    // on.
    static std::string contents(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }

    // Files left in a folder (no temporary files may stay behind).
    static std::vector<std::string> filesIn(const std::string& folder)
    {
        std::vector<std::string> names;
        // The listing comes in no fixed order. The tests compare only lists of zero or one name.
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }
};

TEST_F(DownloadTest, WritesTheFileInPlaceWithProgress)
{
    std::string audio(200 * 1024, 'a');
    // A NUL inside the data shows that it is written as binary.
    audio[100] = '\0';
    server().reply("GET", "/audio/1.mp3", CannedReply::text(audio, "audio/mpeg"));
    const std::string folder = platform::Sandbox::documents();
    const std::string destination = folder + "/1.mp3";
    {
        // An older copy at the destination, which the download must replace.
        std::ofstream old(destination);
        old << "an older copy";
    }
    ProgressLog progress;
    Result result = download("/audio/1.mp3", destination, &progress);

    ASSERT_EQ(result.successes, 1) << result.error.description;
    EXPECT_EQ(result.path, destination);
    EXPECT_TRUE(contents(destination) == audio);
    // The folder holds only the downloaded file, with no temporary file left beside it.
    EXPECT_EQ(filesIn(folder), std::vector<std::string>{"1.mp3"});
    std::lock_guard lock(progress.mutex);
    ASSERT_FALSE(progress.reports.empty());
    EXPECT_FALSE(progress.onMainThread);
    const auto size = static_cast<int64_t>(audio.size());
    // The last report has all bytes done, and the total equals the size.
    EXPECT_EQ(progress.reports.back().first, size);
    EXPECT_EQ(progress.reports.back().second, size);
}

TEST_F(DownloadTest, FailuresLeaveNoFileBehind)
{
    server().reply("GET", "/missing.mp3", CannedReply::failure(404, "no"));
    server().reply("GET", "/cut.mp3", CannedReply::dropped());
    server().reply("GET", "/ok.mp3", CannedReply::text("data", "audio/mpeg"));
    const std::string folder = platform::Sandbox::documents();
    struct Case {
        const char* path;
        std::string destination;
        HttpError::Kind kind;
    };
    // A 404 gives BadStatus, a dropped connection gives Network, and a missing folder gives File.
    const Case cases[] = {
        {"/missing.mp3", folder + "/missing.mp3", HttpError::Kind::BadStatus},
        {"/cut.mp3", folder + "/cut.mp3", HttpError::Kind::Network},
        {"/ok.mp3", folder + "/no/such/folder/ok.mp3", HttpError::Kind::File},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        Result result = download(c.path, c.destination);
        ASSERT_EQ(result.failures, 1);
        EXPECT_EQ(result.error.kind, c.kind) << result.error.description;
    }
    // No case leaves a file or a partial file in the documents folder.
    EXPECT_TRUE(filesIn(folder).empty());
}

// A device without a network: every kind of request fails with the
// network error and reaches nobody, until the network is back.
TEST_F(DownloadTest, WithoutANetworkEveryRequestFailsUnsentUntilTheNetworkIsBack)
{
    using Status = platform::ReachabilityMonitor::Status;
    auto& network = platform::ReachabilityMonitor::shared();
    // The destructor puts the network back on WiFi even when an assertion ends the test early.
    struct Online {
        ~Online() { platform::ReachabilityMonitor::shared().setStatus(Status::WiFi); }
    } online;
    server().reply("GET", "/a2a/list", CannedReply::json(R"({"success":1})"));
    server().reply("POST", "/a2a/star", CannedReply::json(R"({"success":1})"));
    server().reply("POST", "/a2a/img/uploads", CannedReply::text("{}", "text/html"));
    server().reply("GET", "/pictures/1.png", CannedReply::text("PNG", "image/png"));
    server().reply("GET", "/audio/1.mp3", CannedReply::text("MP3", "audio/mpeg"));
    const std::string destination = platform::Sandbox::documents() + "/1.mp3";
    ProgressLog progress;
    struct Case {
        const char* name;
        const char* path;
        std::function<void(HttpClient&, Result&)> send;
    };
    auto bytesInto = [](Result& result) {
        return [&result](const std::string& bytes) {
            ++result.successes;
            result.bytes = bytes;
        };
    };
    const Case cases[] = {
        {"JSON", "/a2a/list",
         [&](HttpClient& c, Result& r) { c.fetchJson(server().url("/a2a/list"), {}, jsonInto(r), failureInto(r)); }},
        {"form", "/a2a/star",
         [&](HttpClient& c, Result& r) {
             c.postForm(server().url("/a2a/star"), {{"id", "1"}}, jsonInto(r), failureInto(r));
         }},
        {"upload", "/a2a/img/uploads",
         [&](HttpClient& c, Result& r) {
             c.postMultipart(server().url("/a2a/img/uploads"), {}, {{"imgs", "a.jpg", "image/jpeg", "JPEG"}}, nullptr,
                             bytesInto(r), failureInto(r));
         }},
        {"picture", "/pictures/1.png",
         [&](HttpClient& c, Result& r) {
             c.fetchData(server().url("/pictures/1.png"), {}, nullptr, bytesInto(r), failureInto(r));
         }},
        {"picture with progress", "/pictures/1.png",
         [&](HttpClient& c, Result& r) {
             c.fetchData(server().url("/pictures/1.png"), {}, progress.callback(), bytesInto(r), failureInto(r));
         }},
        {"download", "/audio/1.mp3",
         [&](HttpClient& c, Result& r) {
             c.downloadToFile(
                 server().url("/audio/1.mp3"), destination, nullptr,
                 [&r](const std::string& path) {
                     ++r.successes;
                     r.path = path;
                 },
                 failureInto(r));
         }},
    };
    // Cellular counts as online. Going offline a second time shows that the check holds after the
    // network has been back.
    for (const Status status : {Status::NotReachable, Status::Cellular, Status::NotReachable, Status::WiFi}) {
        network.setStatus(status);
        // Offline, every kind fails at once with the offline error. Online, none fails, and each
        // reaches the server exactly once.
        const bool offline = status == Status::NotReachable;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (offline ? " offline" : " online"));
            server().clearRequests();
            HttpClient client(HttpClient::Profile::Tuned);
            Result result;
            c.send(client, result);
            finish(result);
            EXPECT_EQ(result.failures, offline ? 1 : 0) << result.error.description;
            if (offline) {
                EXPECT_EQ(result.error.kind, HttpError::Kind::Network);
                EXPECT_EQ(result.error.description, platform::offlineError().description);
            }
            // An offline request never reaches the server.
            EXPECT_EQ(server().requestsTo(c.path).size(), offline ? 0u : 1u);
        }
        // The download's file exists only after an online round. It is removed so the next round
        // starts without it.
        EXPECT_EQ(std::filesystem::exists(destination), !offline);
        std::filesystem::remove(destination);
    }
}

TEST_F(DownloadTest, RedirectsAreFollowedOnlyWithinTheOrigin)
{
    testing_support::LoopbackServer elsewhere;
    elsewhere.replyToAll(CannedReply::text("stolen", "audio/mpeg"));
    // A 301 to a relative path on the same server.
    server().reply("GET", "/moved.mp3", CannedReply::redirect("/real.mp3", 301));
    server().reply("GET", "/away.mp3", CannedReply::redirect(elsewhere.url("/real.mp3")));
    server().reply("GET", "/real.mp3", CannedReply::text("real audio", "audio/mpeg"));
    const std::string folder = platform::Sandbox::documents();

    Result moved = download("/moved.mp3", folder + "/moved.mp3");
    ASSERT_EQ(moved.successes, 1) << moved.error.description;
    EXPECT_EQ(contents(folder + "/moved.mp3"), "real audio");

    Result away = download("/away.mp3", folder + "/away.mp3");
    ASSERT_EQ(away.failures, 1);
    EXPECT_EQ(away.error.kind, HttpError::Kind::BadStatus);
    EXPECT_FALSE(std::filesystem::exists(folder + "/away.mp3"));
    EXPECT_TRUE(elsewhere.requests().empty());
}


// ---- Connections that die before the reply --------------------------------------------------------

// Requests against a server that resets connections after reading a request
// (an overloaded server, a flaky mobile network). Each case starts with empty
// pools; warm() leaves idle connections in the pool of the engine a kind of
// request runs on.
class ResendTest : public DownloadTest {
protected:
    // Upload and Download run on the worker's engine, and Form and Get on the main loop's.
    enum class Kind { Form, Upload, Get, Download };

    // Unless a test sets its own handler, the peer resets every connection after reading a
    // request.
    void SetUp() override
    {
        DownloadTest::SetUp();
        peer = std::make_unique<testing_support::ResettingServer>();
        peer->handle([](const RecordedRequest&, int) { return RawAnswer::reset(); });
    }
    // The peer goes first, while the base fixture's loop and client still exist.
    void TearDown() override
    {
        peer.reset();
        DownloadTest::TearDown();
    }

    // Forgets the requests so far and leaves `count` idle connections in the
    // pool `kind` runs on; their ports.
    std::set<int> warm(Kind kind, int count, bool closeAfterwards = false)
    {
        // The warmed connections go into the pool that this kind of request runs on.
        const bool worker = kind == Kind::Upload || kind == Kind::Download;
        peer->clearRequests();
        // With closeAfterwards, the server closes the warmed connections while they are idle.
        auto ports = peer->warmUp(count, worker ? Pool::Worker : Pool::MainLoop, closeAfterwards);
        EXPECT_EQ(ports.size(), static_cast<size_t>(count));
        return ports;
    }

    // A new client for each call, with two header fields, and one request of the given kind sent
    // to the peer.
    Result send(Kind kind, const std::string& path)
    {
        HttpClient client;
        client.headerFields = {{"token", "T"}, {"communityId", "1"}};
        Result result;
        auto bytesInto = [&result](const std::string& bytes) {
            ++result.successes;
            result.bytes = bytes;
        };
        // The form and the upload change something on the server, and the GET and the download do
        // not.
        switch (kind) {
        case Kind::Form:
            client.postForm(peer->url(path), {{"content", "同意"}, {"ts", "1700000001"}, {"sign", "AB12"}},
                            jsonInto(result), failureInto(result));
            break;
        case Kind::Upload:
            client.postMultipart(peer->url(path), {{"ts", "1700000001"}}, {{"imgs", "a.jpg", "image/*", "JPEG"}},
                                 nullptr, bytesInto, failureInto(result));
            break;
        case Kind::Get:
            client.fetchJson(peer->url(path), {{"page", "1"}}, jsonInto(result), failureInto(result));
            break;
        case Kind::Download:
            client.downloadToFile(
                peer->url(path), destination(), nullptr,
                [&result](const std::string& written) {
                    ++result.successes;
                    result.path = written;
                },
                failureInto(result));
            break;
        }
        finish(result);
        return result;
    }

    std::string destination() const { return platform::Sandbox::documents() + "/picture.jpg"; }

    // What a server that answers gives: a picture to downloads, JSON to the rest.
    static RawAnswer answerFor(const RecordedRequest& request)
    {
        // The picture path gets image bytes, and every other path gets a JSON success.
        return RawAnswer::answer(request.path == "/pictures/a.jpg" ? CannedReply::text("JPEG bytes", "image/jpeg")
                                                                   : CannedReply::json(R"({"success":1})"));
    }
    static std::string pathOf(Kind kind) { return kind == Kind::Download ? "/pictures/a.jpg" : "/a2a/list"; }

    using Pool = testing_support::ResettingServer::Pool;
    std::unique_ptr<testing_support::ResettingServer> peer;
};

// libcurl itself sent such a request again on the next idle connection, up
// to six times in all: a reply to a comment went out six times.
TEST_F(ResendTest, ARequestThatChangesSomethingReachesTheServiceOncePerCall)
{
    for (Kind kind : {Kind::Form, Kind::Upload}) {
        for (bool reused : {true, false}) {
            SCOPED_TRACE(std::string(kind == Kind::Form ? "form" : "upload") + (reused ? ", reused" : ", fresh"));
            // With 0 idle connections, the call still clears the requests. The fresh case then
            // goes on a new connection.
            const std::set<int> idle = warm(kind, reused ? 6 : 0);
            Result result = send(kind, "/a2a/newsReplyMutual/publish");
            EXPECT_EQ(result.successes, 0);
            ASSERT_EQ(result.failures, 1);
            EXPECT_EQ(result.error.kind, HttpError::Kind::Network) << result.error.description;
            const auto requests = peer->requestsTo("/a2a/newsReplyMutual/publish");
            ASSERT_EQ(requests.size(), 1u);
            // The one request reached the server on a warmed port when reused, and on a new one
            // when fresh.
            EXPECT_EQ(idle.count(requests[0].remotePort), reused ? 1u : 0u);
        }
    }
}

// A connection kept for the next request stays in the main loop's set while
// it is idle; its peer closing it wakes the loop once, takes it out of the
// set (a descriptor that stayed would wake every wait at once), and the next
// request goes on a new connection.
TEST_F(ResendTest, AKeptConnectionItsPeerClosesWakesTheLoopOnce)
{
    // This peer answers requests, and warm() below has it close the warmed connections while they
    // are idle.
    peer->handle([](const RecordedRequest& request, int) { return answerFor(request); });
    const std::set<int> idle = warm(Kind::Get, 3, true);
    const uint64_t before = loop().wakeCount();
    loop().runFor(0.2);
    // Fewer than 20 wakes in 0.2 s shows that the closed connections did not keep waking the loop.
    EXPECT_LT(loop().wakeCount() - before, 20u) << "a closed connection kept waking the loop";
    Result result = send(Kind::Get, pathOf(Kind::Get));
    EXPECT_EQ(result.successes, 1) << result.error.description;
    const auto requests = peer->requestsTo(pathOf(Kind::Get));
    ASSERT_EQ(requests.size(), 1u);
    // The request went on a new connection and on none of the closed ones.
    EXPECT_EQ(idle.count(requests[0].remotePort), 0u);
}

// libcurl resolves a host name on a thread of its own and has the loop watch
// one end of a socket pair meanwhile; it closes the pair itself, without the
// close callback. Once the answer came and the server closed the connection,
// nothing is left in the loop's set: a number kept there for a closed pair
// would never wake the loop, nor would a later descriptor given that number.
TEST_F(ResendTest, AHostResolvedOnItsOwnThreadLeavesNothingWatched)
{
    peer->handle([](const RecordedRequest&, int) { return RawAnswer::answerAndClose(); });
    struct Case {
        const char* name;
        std::string host;
        bool answered;
    };
    const Case cases[] = {
        // Not an address as libcurl reads one (a zero before the last part),
        // so it goes to the resolver, which reads it as 127.0.0.1.
        {"resolved to the server", "127.0.0.01", true},
        // A part longer than 63 characters: no name server can be asked for
        // it, so it fails on the resolver's thread without a packet sent.
        {"not resolved", std::string(64, 'x') + ".lunavy.test", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Points the test host at the peer's port by way of the case's host string.
        HttpClient::redirect("resolved.lunavy.test:80", c.host + ":" + std::to_string(peer->port()));
        HttpClient client;
        Result result;
        client.fetchJson("http://resolved.lunavy.test/a2a/list", {}, jsonInto(result), failureInto(result));
        finish(result);
        EXPECT_EQ(result.successes, c.answered ? 1 : 0) << result.error.description;
        // Waits until the loop watches no descriptor, which covers one left from the resolver's
        // socket pair.
        EXPECT_TRUE(
            waitFor([&] { return loop().watchCount() == 0; }, testing_support::kGenerousWait, "no descriptor watched"))
            << loop().watchCount() << " descriptors still watched";
    }
    // The loop holds only EXPECTs, so this line always runs and the next test sees no redirect.
    HttpClient::removeRedirect("resolved.lunavy.test:80");
}

// A request that changes nothing may go once more, on a new connection, when
// a reused one turns out to be closed; the server sees it at most twice.
TEST_F(ResendTest, AGetGoesOnceMoreOnANewConnectionAndOnlyThen)
{
    // onConnection above 1 means the request is not the first on its connection, as on a warmed
    // one. Those are reset, and a first request is answered.
    auto resetReused = [](const RecordedRequest& request, int onConnection) {
        return onConnection > 1 ? RawAnswer::reset() : answerFor(request);
    };
    // Resets every request, so the retry fails too.
    auto resetAll = [](const RecordedRequest&, int) { return RawAnswer::reset(); };
    auto answerAll = [](const RecordedRequest& request, int) { return answerFor(request); };
    struct Case {
        const char* name;
        Kind kind;
        std::function<RawAnswer(const RecordedRequest&, int)> policy;
        bool closedWhileIdle;
        bool succeeds;
        size_t requests;
    };
    // A GET or download reset on a reused connection goes once more on a new one: 2 requests,
    // answered. Reset everywhere, it also stops at 2 requests and fails. An idle connection closed
    // in advance needs no retry. A form POST goes once and fails.
    const Case cases[] = {
        {"reset on a reused connection, answered on a new one", Kind::Get, resetReused, false, true, 2},
        {"the same for a download", Kind::Download, resetReused, false, true, 2},
        {"reset on every connection", Kind::Get, resetAll, false, false, 2},
        {"the same for a download", Kind::Download, resetAll, false, false, 2},
        {"closed while idle", Kind::Get, answerAll, true, true, 1},
        {"a form POST against the first server", Kind::Form, resetReused, false, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        peer->handle(c.policy);
        // Three idle connections per case, closed while idle only in the case marked so.
        const std::set<int> idle = warm(c.kind, 3, c.closedWhileIdle);
        Result result = send(c.kind, pathOf(c.kind));
        const auto requests = peer->requestsTo(pathOf(c.kind));
        ASSERT_EQ(requests.size(), c.requests);
        EXPECT_EQ(result.successes, c.succeeds ? 1 : 0) << result.error.description;
        if (c.succeeds) {
            // requests.back() is the last try, and it came on a port the warming did not open.
            EXPECT_EQ(idle.count(requests.back().remotePort), 0u) << "the last try goes on a new connection";
        } else {
            EXPECT_EQ(result.error.kind, HttpError::Kind::Network) << result.error.description;
        }
        // Whatever the outcome, the destination is removed so the next case starts without a file.
        if (c.kind == Kind::Download) {
            // Written once, from its first byte; a failure leaves nothing behind.
            EXPECT_EQ(filesIn(platform::Sandbox::documents()),
                      c.succeeds ? std::vector<std::string>{"picture.jpg"} : std::vector<std::string>{});
            // On success, the file holds the picture's bytes once, with nothing from the failed
            // try. On failure, it reads as empty because it does not exist.
            EXPECT_EQ(contents(destination()), c.succeeds ? "JPEG bytes" : "");
            std::filesystem::remove(destination());
        }
    }
}

}  // namespace
