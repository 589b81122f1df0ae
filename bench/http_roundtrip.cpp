// A signed form POST round trip on loopback: through HttpClient (worker thread,
// multi handle, reply handed to the main run loop, JSON decoded) against the
// same request on one reused bare libcurl easy handle with the same JSON decoding.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <string>

#include "platform/core/Json.h"
#include "platform/core/RunLoop.h"
#include "platform/net/HttpClient.h"
#include "tests/support/LoopbackServer.h"

namespace {

const char* const kPath = "/a2a/home/info/detail";
const char* const kReply =
    R"({"success":1,"code":1,"message":"","data":{"id":10086,"userName":"小月","gender":"2","pomar":"10086",)"
    R"("hxKey":"3f2a9c0d8e7b6a5f4e3d2c1b0a9f8e7dzz","ranking":12,"fansCount":340,"labels":["读书","电影"]}})";

platform::HttpFields signedFields()
{
    return {{"pomar", "10086"},
            {"keyWord", "月亮"},
            {"page", "1"},
            {"pageSize", "20"},
            {"ts", "1700000001"},
            {"sign", "9B2E6C1D4F8A0B3C5D7E9F1A2B4C6D8E"}};
}

testing_support::LoopbackServer& server()
{
    static testing_support::LoopbackServer* loopback = [] {
        auto* s = new testing_support::LoopbackServer;
        s->reply("POST", kPath, testing_support::CannedReply::json(kReply));
        return s;
    }();
    return *loopback;
}

void BM_HttpClientPostForm(benchmark::State& state)
{
    auto& loop = platform::RunLoop::main();
    loop.bindToCurrentThread();
    const std::string url = server().url(kPath);
    const auto fields = signedFields();
    int64_t n = 0;
    for (auto _ : state) {
        bool done = false;
        bool ok = false;
        platform::HttpClient client;
        client.headerFields = {{"token", "0123456789abcdef"}, {"communityId", "1"}};
        client.postForm(
            url, fields,
            [&](const platform::Json& reply) {
                ok = reply.value("success", 0) == 1;
                done = true;
            },
            [&](const platform::HttpError&) { done = true; });
        loop.runUntil([&] { return done; });
        if (!ok) {
            state.SkipWithError("request failed");
            break;
        }
        if (++n % 1000 == 0) {
            server().clearRequests();
        }
    }
    loop.runUntil([] { return platform::HttpClient::transfersInFlight() == 0; });
    loop.runUntilIdle();
}
BENCHMARK(BM_HttpClientPostForm)->UseRealTime();

size_t collect(char* data, size_t size, size_t count, void* context)
{
    static_cast<std::string*>(context)->append(data, size * count);
    return size * count;
}

void BM_BareCurlReusedHandle(benchmark::State& state)
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
    CURL* easy = curl_easy_init();
    const std::string url = server().url(kPath);
    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, "token: 0123456789abcdef");
    headers = curl_slist_append(headers, "communityId: 1");
    headers = curl_slist_append(headers, "Content-Type: application/x-www-form-urlencoded");
    headers = curl_slist_append(headers, "Expect:");
    std::string received;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &received);
    int64_t n = 0;
    for (auto _ : state) {
        const std::string body = platform::formEncode(signedFields());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.c_str());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        received.clear();
        CURLcode result = curl_easy_perform(easy);
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        auto reply = platform::Json::parse(received, nullptr, false);
        if (result != CURLE_OK || status != 200 || reply.value("success", 0) != 1) {
            state.SkipWithError("request failed");
            break;
        }
        if (++n % 1000 == 0) {
            server().clearRequests();
        }
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(easy);
    curl_global_cleanup();
}
BENCHMARK(BM_BareCurlReusedHandle)->UseRealTime();

}  // namespace
