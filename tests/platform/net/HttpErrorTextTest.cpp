// What a failed request says: the phone's own words for each reason, in the
// interface's language, read from the bundle's strings table.

#include <gtest/gtest.h>
#include <curl/curl.h>

#include <regex>
#include <string>
#include <vector>

#include "platform/core/LocalizedStrings.h"
#include "platform/core/Sandbox.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpErrorText.h"
#include "platform/net/ReachabilityMonitor.h"
#include "tests/support/ServerTest.h"

using platform::HttpClient;
using platform::HttpError;
using platform::HttpFailure;
using testing_support::CannedReply;

namespace {

// Two English words in a row ("The Internet", "timed out"): the Chinese texts
// have none (a lone "SSL" or a format's "%d" is no English sentence).
bool hasEnglishWords(const std::string& text)
{
    static const std::regex words(R"([A-Za-z]{2,}[ ,:]+[A-Za-z]{2,})");
    return std::regex_search(text, words);
}

class HttpErrorTextTest : public testing_support::ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        // The bundle's own table, as the application reads it.
        platform::reloadLocalizedStrings();
    }
    void TearDown() override
    {
        platform::ReachabilityMonitor::shared().setStatus(platform::ReachabilityMonitor::Status::WiFi);
        platform::reloadLocalizedStrings();
        ServerTest::TearDown();
    }

    // The failure of one GET of `path`, the task handed to `started` first.
    HttpError failureOf(HttpClient& client, const std::string& path,
                        const std::function<void(const platform::HttpTaskPtr&)>& started = {})
    {
        bool done = false;
        HttpError error;
        auto task = client.fetchJson(
            server().url(path), {}, [&](const platform::Json&) { done = true; },
            [&](const HttpError& failure) {
                error = failure;
                done = true;
            });
        if (started) {
            started(task);
        }
        EXPECT_TRUE(waitFor([&] { return done; })) << "the request's answer";
        waitForTransfers();
        return error;
    }
};

// The requests of a Chinese interface fail with the words a phone set to
// Simplified Chinese shows, whatever went wrong.
TEST_F(HttpErrorTextTest, RequestsFailInTheInterfacesLanguage)
{
    struct Case {
        const char* name;
        std::function<void(HttpClient&)> prepare;
        std::function<void(const platform::HttpTaskPtr&)> started;
        HttpError::Kind kind;
        std::string description;
    };
    const std::vector<Case> cases = {
        {"no network",
         [](HttpClient&) {
             platform::ReachabilityMonitor::shared().setStatus(platform::ReachabilityMonitor::Status::NotReachable);
         },
         {}, HttpError::Kind::Network, "似乎已断开与互联网的连接。"},
        {"no answer in time",
         [this](HttpClient& client) {
             server().reply("GET", "/case", CannedReply::json("{}").heldBack());
             client.timeoutInterval = 0.3;
         },
         // The deadline is on the test's clock.
         [this](const platform::HttpTaskPtr&) { advance(1); }, HttpError::Kind::TimedOut, "请求超时。"},
        {"cancelled", [this](HttpClient&) { server().reply("GET", "/case", CannedReply::json("{}").heldBack()); },
         [](const platform::HttpTaskPtr& task) { task->cancel(); }, HttpError::Kind::Cancelled, "已取消"},
        {"connection dropped", [this](HttpClient&) { server().reply("GET", "/case", CannedReply::dropped()); }, {},
         HttpError::Kind::Network, "网络连接已中断。"},
        {"a status of 500", [this](HttpClient&) { server().reply("GET", "/case", CannedReply::failure(500)); }, {},
         HttpError::Kind::BadStatus, "请求失败：服务器返回了状态码 500。"},
        {"not JSON", [this](HttpClient&) { server().reply("GET", "/case", CannedReply::malformedJson()); }, {},
         HttpError::Kind::BadJson, "未能读取数据，因为它的格式不正确。"},
        {"redirected for ever", [this](HttpClient&) { server().reply("GET", "/case", CannedReply::redirect("/case")); },
         {}, HttpError::Kind::BadStatus, "重定向次数过多。"},
        {"too large",
         [this](HttpClient& client) {
             server().reply("GET", "/case", CannedReply::json(R"({"text":")" + std::string(4096, 'x') + R"("})"));
             client.maxReplyBytes = 1024;
         },
         {}, HttpError::Kind::TooLarge, "资源超过了允许的最大大小。"},
        {"a header field with a line break",
         [](HttpClient& client) { client.headerFields = {{"token", "T\r\nX-Injected: 1"}}; }, {},
         HttpError::Kind::Refused, "请求未发出：网址或头字段中含有换行符或空字符。"},
        // Last: the server does not come back.
        {"nobody listens", [this](HttpClient&) { server().stop(); }, {}, HttpError::Kind::Network,
         "未能连接到服务器。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server().holdAgain();
        HttpClient client;
        c.prepare(client);
        const HttpError error = failureOf(client, "/case", c.started);
        server().releaseHeld();
        EXPECT_EQ(error.kind, c.kind);
        EXPECT_EQ(error.description, c.description);
        EXPECT_FALSE(hasEnglishWords(error.description)) << error.description;
        platform::ReachabilityMonitor::shared().setStatus(platform::ReachabilityMonitor::Status::WiFi);
    }
}

// A content type the client does not take is named as the server gave it.
TEST_F(HttpErrorTextTest, AnUnacceptableContentTypeIsNamed)
{
    server().reply("GET", "/case", CannedReply::text("{}", "application/octet-stream"));
    HttpClient client(HttpClient::Profile::Tuned);
    const HttpError error = failureOf(client, "/case");
    EXPECT_EQ(error.kind, HttpError::Kind::UnacceptableContent);
    EXPECT_EQ(error.description, "请求失败：无法接受的内容类型：application/octet-stream");
}

// Every reason has its text in the bundle's table; a table without them gives
// the development language's text, never an empty one or a bare key.
TEST_F(HttpErrorTextTest, EveryReasonHasItsTextAndATableWithoutItFallsBackToEnglish)
{
    const std::vector<HttpFailure> every = {
        HttpFailure::NotConnectedToInternet, HttpFailure::TimedOut,
        HttpFailure::CannotFindHost,         HttpFailure::CannotConnectToHost,
        HttpFailure::NetworkConnectionLost,  HttpFailure::SecureConnectionFailed,
        HttpFailure::Cancelled,              HttpFailure::BadServerResponse,
        HttpFailure::BadStatus,              HttpFailure::HttpTooManyRedirects,
        HttpFailure::BadURL,                 HttpFailure::UnsupportedURL,
        HttpFailure::DataLengthExceedsMaximum, HttpFailure::CannotParseResponse,
        HttpFailure::UnacceptableContentType, HttpFailure::CannotWriteToFile,
        HttpFailure::RequestNotSent,         HttpFailure::CannotStartRequest,
        HttpFailure::Unknown,
    };
    for (HttpFailure failure : every) {
        const std::string text = platform::describeHttpFailure(failure);
        EXPECT_FALSE(text.empty());
        EXPECT_FALSE(hasEnglishWords(text)) << text;
    }
    platform::setLocalizedStrings("{}");
    EXPECT_EQ(platform::describeHttpFailure(HttpFailure::NotConnectedToInternet),
              "The Internet connection appears to be offline.");
    EXPECT_EQ(platform::offlineError().description, "The Internet connection appears to be offline.");
    EXPECT_EQ(platform::describeBadStatus(404), "Request failed: the server answered 404.");
    for (HttpFailure failure : every) {
        const std::string text = platform::describeHttpFailure(failure);
        EXPECT_EQ(text.rfind("NSURLError.", 0), std::string::npos) << text;
    }
    platform::reloadLocalizedStrings();
    EXPECT_EQ(platform::offlineError().description, "似乎已断开与互联网的连接。");
}

// The texts that take a value fill it as every format of the table is filled:
// a translation that writes the status as "%ld", or a percent sign as "%%", reads whole.
TEST_F(HttpErrorTextTest, TheValueOfATextIsFilledWhicheverConversionTheTableWrites)
{
    EXPECT_EQ(platform::describeBadStatus(404), "请求失败：服务器返回了状态码 404。");
    EXPECT_EQ(platform::describeUnacceptableContentType(""), "请求失败：无法接受的内容类型：(none)");
    platform::setLocalizedStrings(R"json({"NSURLError.badStatus": "状态码 %ld (100%%)",
                                          "NSURLError.unacceptableContentType": "类型 %s"})json");
    EXPECT_EQ(platform::describeBadStatus(503), "状态码 503 (100%)");
    EXPECT_EQ(platform::describeUnacceptableContentType("text/x"), "类型 text/x");
    platform::reloadLocalizedStrings();
}

// libcurl's results come to the phone's reasons.
TEST(HttpFailureOfCurlTest, CurlResultsComeToThePhonesReasons)
{
    const std::vector<std::pair<CURLcode, HttpFailure>> cases = {
        {CURLE_OPERATION_TIMEDOUT, HttpFailure::TimedOut},
        {CURLE_COULDNT_RESOLVE_HOST, HttpFailure::CannotFindHost},
        {CURLE_COULDNT_CONNECT, HttpFailure::CannotConnectToHost},
        {CURLE_RECV_ERROR, HttpFailure::NetworkConnectionLost},
        {CURLE_GOT_NOTHING, HttpFailure::NetworkConnectionLost},
        {CURLE_PARTIAL_FILE, HttpFailure::NetworkConnectionLost},
        {CURLE_SSL_CONNECT_ERROR, HttpFailure::SecureConnectionFailed},
        {CURLE_TOO_MANY_REDIRECTS, HttpFailure::HttpTooManyRedirects},
        {CURLE_URL_MALFORMAT, HttpFailure::BadURL},
        {CURLE_UNSUPPORTED_PROTOCOL, HttpFailure::UnsupportedURL},
        {CURLE_WRITE_ERROR, HttpFailure::CannotWriteToFile},
        {CURLE_OUT_OF_MEMORY, HttpFailure::Unknown},
    };
    for (const auto& [code, failure] : cases) {
        EXPECT_EQ(platform::failureOfCurlCode(code), failure) << curl_easy_strerror(code);
    }
}

}  // namespace
