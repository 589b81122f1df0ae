// A signed form POST round trip on loopback: the parameters signed, then sent
// through HttpClient (the multi handle driven on the main run loop, the reply
// decoded and delivered there) against the same request, its header lines
// included, signed by hand and sent on one reused bare libcurl easy handle
// with the same JSON decoding.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <string>
#include <vector>

#include <openssl/evp.h>

#include "foundation/requests/TvHttpTool.h"
#include "platform/core/Json.h"
#include "platform/core/RunLoop.h"
#include "platform/net/HttpClient.h"
#include "tests/support/LoopbackServer.h"

namespace {

// The route both benchmarks post to; the loopback server answers it with kDetailReply, and each
// loop counts a round trip only when that reply's "success" reads 1.
const char* const kPath = "/a2a/home/info/detail";
const char* const kDetailReply =
    R"({"success":1,"code":1,"message":"","data":{"id":10086,"userName":"小月","gender":"2","pomar":"10086",)"
    R"("hxKey":"3f2a9c0d8e7b6a5f4e3d2c1b0a9f8e7dzz","ranking":12,"fansCount":340,"labels":["读书","电影"]}})";

// The request's parameters; both sides sign them on every request.
const platform::Json& parameters()
{
    // A function-local static built on first call, so every iteration signs the same Json without
    // rebuilding it.
    static const platform::Json set{{"pomar", "10086"}, {"keyWord", "月亮"}, {"page", 1}, {"pageSize", 20}};
    return set;
}

// The bare floor of signing: the values, the time and the salt digested by hand.
platform::HttpFields bareSignedFields()
{
    static const char* hex = "0123456789ABCDEF";
    // The fields in the order they are form-encoded: the four parameters as strings, then the
    // fixed time stamp, with the signature appended last.
    platform::HttpFields fields = {{"pomar", "10086"}, {"keyWord", "月亮"}, {"page", "1"}, {"pageSize", "20"},
                                   {"ts", "1700000001"}};
    // The digest input is the parameter values joined in field order with no separators, then the
    // time, then a fixed salt.
    std::string text = "10086月亮1201700000001Lp7Rw2Nx(TK4#Hzd_mVb%9Q";
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // MD5 yields 16 bytes, so the loop below fills all 32 characters of sign with two uppercase
    // hex digits per byte, high nibble first; a byte 0xA7, for example, becomes "A7".
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
    std::string sign(32, '0');
    for (unsigned int k = 0; k < length; ++k) {
        sign[2 * k] = hex[digest[k] >> 4];
        sign[2 * k + 1] = hex[digest[k] & 15];
    }
    fields.emplace_back("sign", std::move(sign));
    return fields;
}

testing_support::LoopbackServer& roundTripServer()
{
    // Made on first use and shared by both benchmarks and by applicationHeaderLines, so every
    // request reaches one server with its one canned POST reply.
    static testing_support::LoopbackServer* loopback = [] {
        auto* s = new testing_support::LoopbackServer;
        s->reply("POST", kPath, testing_support::CannedReply::json(kDetailReply));
        return s;
    }();
    return *loopback;
}

void BM_HttpClientPostForm(benchmark::State& state)
{
    auto& loop = platform::RunLoop::main();
    loop.bindToCurrentThread();
    const std::string url = roundTripServer().url(kPath);
    int64_t n = 0;
    for (auto _ : state) {
        bool done = false;
        bool ok = false;
        platform::HttpClient client;
        // Set on every iteration because each iteration builds a fresh HttpClient; the bare side
        // sends the same two header lines.
        client.headerFields = {{"token", "0123456789abcdef"}, {"communityId", "1"}};
        client.postForm(
            url, TvHttpTool::signedParameterFields(parameters(), 1700000000.5),
            [&](const platform::Json& reply) {
                ok = reply.value("success", 0) == 1;
                done = true;
            },
            [&](const platform::HttpError&) { done = true; });
        // Runs the main loop until either callback fires; the failure callback leaves ok false, so
        // the run stops with an error instead of timing failures.
        loop.runUntil([&] { return done; });
        if (!ok) {
            state.SkipWithError("request failed");
            break;
        }
        // The server records each request it sees; clearing every 1000 round trips keeps that
        // record bounded.
        if (++n % 1000 == 0) {
            roundTripServer().clearRequests();
        }
    }
    // After the last iteration, waits for HttpClient's transfers to drain and the loop to go idle,
    // so none outlives the benchmark.
    loop.runUntil([] { return platform::HttpClient::transfersInFlight() == 0; });
    loop.runUntilIdle();
}
// Wall time, since most of each round trip is spent waiting in the run loop rather than computing
// on this thread.
BENCHMARK(BM_HttpClientPostForm)->UseRealTime();

// The header lines every request of the application carries that the bare
// side would not send by itself (the user agent, the language), as the
// server saw them on one request sent through HttpClient.
const std::vector<std::string>& applicationHeaderLines()
{
    // Computed once, by sending one empty, unsigned POST through HttpClient and reading the
    // server's record of it.
    static const std::vector<std::string> lines = [] {
        auto& loop = platform::RunLoop::main();
        loop.bindToCurrentThread();
        bool done = false;
        platform::HttpClient client;
        client.postForm(
            roundTripServer().url(kPath), {}, [&](const platform::Json&) { done = true; },
            [&](const platform::HttpError&) { done = true; });
        loop.runUntil([&] { return done; });
        std::vector<std::string> found;
        const auto requests = roundTripServer().requests();
        for (const char* name : {"User-Agent", "Accept-Language"}) {
            // A header is taken only if the last recorded request carries it; a missing one
            // shortens the list, which the bare benchmark checks.
            if (!requests.empty() && requests.back().hasHeader(name)) {
                found.push_back(std::string(name) + ": " + requests.back().header(name));
            }
        }
        // Cleared so this probe does not remain among the server's recorded requests.
        roundTripServer().clearRequests();
        return found;
    }();
    return lines;
}

// Appends each chunk to the std::string given as WRITEDATA; returning size*count tells libcurl the
// whole chunk was taken.
size_t collect(char* data, size_t size, size_t count, void* context)
{
    static_cast<std::string*>(context)->append(data, size * count);
    return size * count;
}

void BM_BareCurlReusedHandle(benchmark::State& state)
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
    CURL* easy = curl_easy_init();
    const std::string url = roundTripServer().url(kPath);
    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, "token: 0123456789abcdef");
    headers = curl_slist_append(headers, "communityId: 1");
    headers = curl_slist_append(headers, "Content-Type: application/x-www-form-urlencoded");
    // An empty "Expect:" line suppresses the Expect header libcurl could otherwise add to a POST.
    headers = curl_slist_append(headers, "Expect:");
    for (const auto& line : applicationHeaderLines()) {
        headers = curl_slist_append(headers, line.c_str());
    }
    // Without both lines the bare request would differ from HttpClient's, so the run is marked
    // skipped with an error.
    if (applicationHeaderLines().size() != 2) {
        state.SkipWithError("the application's header lines were not seen");
    }
    std::string received;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Bypasses any proxy set in the environment, so requests go straight to the loopback server.
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &received);
    int64_t n = 0;
    for (auto _ : state) {
        // POSTFIELDS keeps the pointer without copying, so body must outlive curl_easy_perform; it
        // lives to the end of the iteration.
        const std::string body = platform::formEncode(bareSignedFields());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.c_str());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        received.clear();
        CURLcode result = curl_easy_perform(easy);
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        // The third argument makes parsing report malformed text instead of throwing.
        auto reply = platform::Json::parse(received, nullptr, false);
        if (result != CURLE_OK || status != 200 || reply.value("success", 0) != 1) {
            state.SkipWithError("request failed");
            break;
        }
        if (++n % 1000 == 0) {
            roundTripServer().clearRequests();
        }
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(easy);
    curl_global_cleanup();
}
BENCHMARK(BM_BareCurlReusedHandle)->UseRealTime();

}  // namespace
