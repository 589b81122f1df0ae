/*
 * Drives each TvHttpTool request entry point against FoundationTest's loopback server and checks
 * what arrives: method, path, signed fields in the query or the form body, and the token,
 * communityId and PMR headers. The fixture's send() maps a Kind onto one entry point with the same
 * page=1 parameters. It pushes successes into replies and failures into errors, two vectors shared
 * by every call in a test. sendOne() clears the server's record, sends, waits until one more
 * callback of either sort has fired, and returns the recorded request. Callbacks arrive
 * asynchronously, so every check first waits with waitFor or waitUntil and only then reads these
 * vectors or the server's record. Further tests cover replies and failures being passed on, the
 * bound on long lists, cancelling a keyword search, downloads and their task list, and
 * reachability statuses.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "foundation/requests/MyMD5.h"
#include "foundation/requests/TvHttpTool.h"
#include "foundation/account/TvuserInfoTool.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/net/ReachabilityMonitor.h"
#include "tests/foundation/FoundationTest.h"

namespace {

using foundation_testing::FoundationTest;
using platform::Json;
using testing_support::CannedReply;
using testing_support::RecordedRequest;

// replies and errors are never cleared by the helpers, so within one test they grow across calls;
// sendOne compares against a snapshot of their sizes rather than expecting them to be empty.
class TvHttpToolRequestTest : public FoundationTest {
protected:
    // One value per request entry point; ListGet and ListPost take their parameters as an array of
    // one-key objects instead of one object.
    enum class Kind { Get, Post, ListGet, ListPost, Login };

    void send(Kind kind, const std::string& path)
    {
        // Both callbacks capture this, so they must not fire after the fixture is gone; any reply
        // or error, from any kind, lands in the same two vectors.
        auto success = [this](const Json& reply) { replies.push_back(reply); };
        auto failure = [this](const platform::HttpError& error) { errors.push_back(error); };
        switch (kind) {
        case Kind::Get:
            TvHttpTool::requestGETWithURL(path, Json{{"page", 1}}, success, failure);
            break;
        case Kind::Post:
            TvHttpTool::requestPOSTWithURL(path, Json{{"page", 1}}, success, failure);
            break;
        case Kind::ListGet:
            // The list forms wrap the same page=1 in a one-element array, so the signed fields
            // come out the same as in the dictionary forms and one expected field set serves every
            // kind.
            TvHttpTool::requestNSArrayGETWithURL(path, Json::array({Json{{"page", 1}}}), success, failure);
            break;
        case Kind::ListPost:
            TvHttpTool::requestNSArrayPOSTWithURL(path, Json::array({Json{{"page", 1}}}), success, failure);
            break;
        case Kind::Login:
            TvHttpTool::requestLoginPOSTWithURL(path, Json{{"page", 1}}, success, failure);
            break;
        }
    }

    RecordedRequest sendOne(Kind kind)
    {
        // Clearing first makes requestsTo below see only the request this call sends.
        server().clearRequests();
        // The sum counts successes and failures alike: sendOne only needs some callback to have
        // fired, not which one.
        size_t before = replies.size() + errors.size();
        send(kind, "probe/path");
        EXPECT_TRUE(waitFor([&] { return replies.size() + errors.size() > before; }));
        auto requests = requestsTo("probe/path");
        // If the wait timed out and nothing was recorded, an empty RecordedRequest is returned so
        // the caller's EXPECTs fail instead of reading past an empty vector.
        return requests.empty() ? RecordedRequest{} : requests.front();
    }

    std::vector<Json> replies;
    std::vector<platform::HttpError> errors;
};

TEST_F(TvHttpToolRequestTest, SignedParametersReachTheServiceInTheQueryOrTheBody)
{
    server().replyToAll(CannedReply::json(R"({"success":1})"));
    // With the manual clock at 1700000000.6 the timestamp is now plus one truncated: 1700000001.6
    // gives 1700000001, the "ts" expected below.
    platform::RunLoop::main().useManualClock(1700000000.6);
    // The sign is the MD5 of the parameter value texts in order (here just "1" for page), then the
    // ts text, then the salt.
    const std::string sign = MyMD5::md5(std::string("1") + "1700000001" + "Lp7Rw2Nx(TK4#Hzd_mVb%9Q");
    struct Case {
        Kind kind;
        const char* method;
        bool inQuery;
    };
    // Both GET kinds carry the signed fields in the query string; every POST kind, Login included,
    // carries them in the form body.
    const Case cases[] = {{Kind::Get, "GET", true},
                          {Kind::ListGet, "GET", true},
                          {Kind::Post, "POST", false},
                          {Kind::ListPost, "POST", false},
                          {Kind::Login, "POST", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        RecordedRequest request = sendOne(c.kind);
        EXPECT_EQ(request.method, c.method);
        // The relative path "probe/path" is sent under the "/a2a/" prefix.
        EXPECT_EQ(request.path, "/a2a/probe/path");
        EXPECT_EQ(request.header("Host"), "api.lunavy.app");
        testing_support::Fields expected = {{"page", "1"}, {"ts", "1700000001"}, {"sign", sign}};
        EXPECT_EQ(c.inQuery ? request.queryParameters : request.formParameters, expected);
    }
    // The decoded reply reaches the caller whatever it says.
    EXPECT_EQ(replies.size(), std::size(cases));
}

TEST_F(TvHttpToolRequestTest, TokenHeadersFollowTheStoredRecord)
{
    server().replyToAll(CannedReply::json(R"({"success":1})"));
    struct Expectation {
        Kind kind;
        bool token;
        bool communityId;
    };
    // state only labels the trace; token is the value the token header should carry whenever an
    // expectation asks for one.
    auto check = [this](const char* state, const std::string& token, const std::vector<Expectation>& expectations) {
        for (const auto& e : expectations) {
            SCOPED_TRACE(std::string(state) + " kind " + std::to_string(static_cast<int>(e.kind)));
            RecordedRequest request = sendOne(e.kind);
            // (An empty token cannot be seen here: see below.)
            if (!e.token || !token.empty()) {
                EXPECT_EQ(request.hasHeader("token"), e.token);
                EXPECT_EQ(request.header("token"), e.token ? token : "");
            }
            EXPECT_EQ(request.hasHeader("communityId"), e.communityId);
            if (e.communityId) {
                EXPECT_EQ(request.header("communityId"), "1");
            }
            // PMR goes only with the Login kind, whatever the stored record holds.
            EXPECT_EQ(request.hasHeader("PMR"), e.kind == Kind::Login);
        }
    };

    // No stored record: no token headers at all.
    check("fresh", "", {{Kind::Get, false, false}, {Kind::Post, false, false}, {Kind::ListPost, false, false},
                        {Kind::Login, false, false}});

    storeUser("1001", "tok-123");
    // With a stored token the GET forms send the token alone, the POST forms add communityId, and
    // Login sends neither.
    const std::vector<Expectation> withRecord = {{Kind::Get, true, false},
                                                 {Kind::ListGet, true, false},
                                                 {Kind::Post, true, true},
                                                 {Kind::ListPost, true, true},
                                                 {Kind::Login, false, false}};
    check("logged in", "tok-123", withRecord);

    // Logout keeps the record with an empty token: an empty header still goes out.
    Json user = TvuserInfoTool::GetUserInfo();
    // The record's "message" entry is what the token header follows: blanked here, and erased
    // further down to give a record without a token.
    user["message"] = "";
    TvuserInfoTool::SaveUserInfo(user);
    TvuserInfoTool::logout();
    // The same expectations as when logged in; the token checks for the empty value are skipped by
    // the guard in check.
    check("logged out", "", withRecord);
    // The loopback server drops header fields without a value, so the empty token
    // is checked where the request takes its fields from.
    EXPECT_EQ(TvHttpTool::tokenHeaderFields(true),
              (platform::HttpFields{{"token", ""}, {"communityId", "1"}}));
    // false gives the GET-type fields: the token alone, without communityId.
    EXPECT_EQ(TvHttpTool::tokenHeaderFields(false), (platform::HttpFields{{"token", ""}}));

    // A record without a token at all: no token header, but communityId on POST.
    user.erase("message");
    TvuserInfoTool::SaveUserInfo(user);
    // Without "message" the token header disappears, yet POST still carries communityId.
    check("no token", "", {{Kind::Get, false, false}, {Kind::Post, false, true}});
}

TEST_F(TvHttpToolRequestTest, LoginTypeRequestsIdentifyTheClient)
{
    server().replyToAll(CannedReply::json(R"({"success":1})"));
    storeUser("1001", "tok-123");
    // The recorded 32-character string becomes the first segment of the PMR header.
    TvuserInfoTool::recordArc4RandomStr("ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEF");
    RecordedRequest request = sendOne(Kind::Login);
    // PMR joins the recorded string, the device string and two version texts with '#'.
    EXPECT_EQ(request.header("PMR"),
              "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEF#" + TvuserInfoTool::deviceString() + "#2.3.1#2.3.1");
    EXPECT_FALSE(request.hasHeader("token"));
    EXPECT_FALSE(request.hasHeader("communityId"));
}

TEST_F(TvHttpToolRequestTest, RepliesArePassedOnUnjudgedAndFailuresReported)
{
    // Each path gets its own canned reply, so one send per path yields one known outcome.
    server().reply("POST", "/a2a/refused", CannedReply::json(R"({"success":0,"message":"不行"})"));
    server().reply("POST", "/a2a/list", CannedReply::json(R"([1,2,3])"));
    server().reply("POST", "/a2a/broken", CannedReply::malformedJson());
    server().reply("POST", "/a2a/down", CannedReply::failure(500));
    // A service too busy to take the request in time: its refusal comes
    // with HTTP 503, a failure as any other status outside 2xx.
    CannedReply busy = CannedReply::json(R"({"success":0,"code":0,"message":"服务器忙，请稍后再试","data":null})", 503);
    // The Retry-After header does not change the outcome: the 503 still comes back as one failure,
    // checked below.
    busy.headers.emplace_back("Retry-After", "5");
    server().reply("POST", "/a2a/busy", busy);
    size_t sent = 0;
    for (const char* path : {"refused", "list", "broken", "down", "busy"}) {
        send(Kind::Post, path);
        ++sent;
        // Waiting for the total to reach sent after every send keeps the callbacks in path order,
        // so replies[0] is "refused" and errors[2] is "busy".
        ASSERT_TRUE(waitFor([&] { return replies.size() + errors.size() == sent; }));
    }
    // A body saying "success":0 and a bare array both come back as successes; the malformed body,
    // the 500 and the 503 come back as the three failures.
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[0], Json::parse(R"({"success":0,"message":"不行"})"));
    EXPECT_EQ(replies[1], Json::parse("[1,2,3]"));
    ASSERT_EQ(errors.size(), 3u);
    for (const auto& e : errors) {
        EXPECT_FALSE(e.description.empty());
    }
    // Failures arrive in the order broken, down, busy, so index 2 is the 503.
    EXPECT_EQ(errors[2].kind, platform::HttpError::Kind::BadStatus);
    EXPECT_EQ(errors[2].status, 503);
}

TEST_F(TvHttpToolRequestTest, RepliesKeepAThousandRecordsInEachListWithOneLogLine)
{
    // 1,500 posts, the first of them with 1,200 comments, and a list inside a dictionary.
    Json posts = Json::array();
    // 1,500 posts exceed the bound; the check on element 999 below only passes if kMaxListRecords
    // keeps at least 1,000 records.
    for (int i = 0; i < 1500; ++i) {
        posts.push_back({{"id", i}, {"comment", Json::array()}});
    }
    for (int i = 0; i < 1200; ++i) {
        posts[0]["comment"].push_back({{"message", std::to_string(i)}});
    }
    Json nested = Json::array();
    // 1,001 numbers, one past a thousand, nested under "more" to show that lists inside objects
    // are bounded as well.
    for (int i = 0; i < 1001; ++i) {
        nested.push_back(i);
    }
    // "short" has three elements and must come back untouched next to the cut lists.
    const Json body = {{"success", 1}, {"data", posts}, {"more", {{"list", nested}}}, {"short", {1, 2, 3}}};
    for (const char* method : {"GET", "POST"}) {
        // The same body is served for GET and POST so the GET cases reach the same route.
        server().reply(method, "/a2a/long/list", CannedReply::json(body.dump()));
    }
    std::vector<std::string> lines;
    // setLogSink returns the sink it replaces; it is put back at the end of the test so later
    // tests log as before.
    auto previous = platform::setLogSink([&lines](const std::string& line) { lines.push_back(line); });

    using Send = std::function<void(const TvHttpTool::Success&)>;
    struct Case {
        const char* what;
        Send send;
    };
    // The cases cover every entry point, with and without paging parameters, so the bound cannot
    // depend on the request asking for a page.
    const Case cases[] = {
        {"a page",
         [](auto keep) { TvHttpTool::requestPOSTWithURL("long/list", Json{{"page", 1}, {"pageSize", 20}}, keep, nullptr); }},
        {"a page in list form",
         [](auto keep) {
             TvHttpTool::requestNSArrayPOSTWithURL("long/list", Json::array({Json{{"pomar", "1"}}, Json{{"page", 2}}}),
                                                   keep, nullptr);
         }},
        // Lists the service sends whole (members online, user details, ...) are bounded too.
        {"no page: a whole list",
         [](auto keep) { TvHttpTool::requestPOSTWithURL("long/list", Json{{"pomar", "1"}}, keep, nullptr); }},
        {"no parameters", [](auto keep) { TvHttpTool::requestPOSTWithURL("long/list", Json::object(), keep, nullptr); }},
        {"GET", [](auto keep) { TvHttpTool::requestGETWithURL("long/list", Json{{"pomar", "1"}}, keep, nullptr); }},
        {"GET in list form",
         [](auto keep) { TvHttpTool::requestNSArrayGETWithURL("long/list", Json::array(), keep, nullptr); }},
        {"login kind",
         [](auto keep) { TvHttpTool::requestLoginPOSTWithURL("long/list", Json{{"phone", "1"}}, keep, nullptr); }},
        {"keyword search",
         [](auto keep) { TvHttpTool::searchKeyWordWithUrlStr("long/list", Json::array({Json{{"keyword", "张"}}}), keep, nullptr); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        replies.clear();
        lines.clear();
        // The failure callback is nullptr, so a failed request leaves replies empty and the wait
        // below fails the case.
        c.send([this](const Json& reply) { replies.push_back(reply); });
        ASSERT_TRUE(waitFor([&] { return !replies.empty(); }));
        const Json& reply = replies.front();
        const size_t limit = TvHttpTool::kMaxListRecords;
        EXPECT_EQ(reply["data"].size(), std::min<size_t>(1500, limit));
        EXPECT_EQ(reply["data"][0]["comment"].size(), std::min<size_t>(1200, limit));
        EXPECT_EQ(reply["data"][999], posts[999]);
        EXPECT_EQ(reply["more"]["list"].size(), std::min<size_t>(1001, limit));
        EXPECT_EQ(reply["short"], Json({1, 2, 3}));
        EXPECT_EQ(reply["success"], 1);
        // Exactly one captured line may name both the path and the count 1500, even though three
        // lists in the reply are cut.
        const auto said = std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find("long/list") != std::string::npos && line.find("1500") != std::string::npos;
        });
        EXPECT_EQ(said, 1);
    }
    // A reply within the bound is handed on as it came, without a line.
    server().reply("POST", "/a2a/short/list", CannedReply::json(R"({"success":1,"data":[1,2,3]})"));
    replies.clear();
    lines.clear();
    // A reply whose lists are all within the bound must come back equal to what was sent and leave
    // no log line naming its path.
    TvHttpTool::requestPOSTWithURL("short/list", Json::object(), [this](const Json& reply) { replies.push_back(reply); },
                                   nullptr);
    ASSERT_TRUE(waitFor([&] { return !replies.empty(); }));
    EXPECT_EQ(replies.front(), Json::parse(R"({"success":1,"data":[1,2,3]})"));
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.find("short/list") != std::string::npos; }),
              0);
    platform::setLogSink(previous);
}

TEST_F(TvHttpToolRequestTest, KeywordSearchCancelledBeforeItsReplyNeverSucceeds)
{
    // heldBack keeps the reply from going out until releaseHeld is called, so the request stays in
    // flight.
    server().reply("POST", "/a2a/search", CannedReply::json(R"({"success":1,"data":[]})").heldBack());
    int successes = 0;
    std::vector<platform::HttpError> failures;
    auto task = TvHttpTool::searchKeyWordWithUrlStr(
        "search", Json::array({Json{{"keyword", "张"}}}), [&](const Json&) { ++successes; },
        [&](const platform::HttpError& e) { failures.push_back(e); });
    ASSERT_TRUE(task);
    // Waiting until the server has the request makes the cancel hit a request in flight, not one
    // still queued.
    ASSERT_TRUE(server().waitForRequests(1));
    task->cancel();
    // Cancelling reports through the failure callback; the kind is checked once the probe has run.
    EXPECT_TRUE(waitFor([&] { return !failures.empty(); }));
    // Let the held reply arrive: it must not reach the caller.
    server().releaseHeld();
    // The probe reply is delayed 0.4 s, which gives the released reply time to arrive first;
    // successes reaching exactly 1 then shows it counted only the probe.
    server().reply("POST", "/a2a/probe", CannedReply::json("{}").after(0.4));
    TvHttpTool::requestPOSTWithURL("probe", Json(), [&](const Json&) { ++successes; }, nullptr);
    EXPECT_TRUE(waitFor([&] { return successes == 1; }));
    // Reset so the text/html case below starts counting from zero.
    successes = 0;
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].kind, platform::HttpError::Kind::Cancelled);

    // The tuned client accepts JSON sent as text/html.
    server().reply("POST", "/a2a/search", CannedReply::text(R"({"success":1})", "text/html"));
    // The body is JSON sent with a text/html content type, and it must still reach the success
    // callback.
    TvHttpTool::searchKeyWordWithUrlStr("search", Json::array(), [&](const Json&) { ++successes; }, nullptr);
    EXPECT_TRUE(waitFor([&] { return successes == 1; }));
}

TEST_F(TvHttpToolRequestTest, DownloadOfAnExistingFileSucceedsAtOnceWithoutRequest)
{
    // Downloads are stored under Download/Record in the sandbox documents folder, named by the
    // second argument.
    std::string folder = platform::Sandbox::documents() + "/Download/Record";
    std::filesystem::create_directories(folder);
    // A file already at the target path makes the download skip the network.
    std::ofstream(folder + "/voice.amr") << "#!AMR\n";
    std::vector<std::string> paths;
    auto task = TvHttpTool::downloadWithUrl(server().url("/files/voice.amr"), "voice.amr", nullptr,
                                            [&](const std::string& path) { paths.push_back(path); }, nullptr);
    // No task is returned, and the success callback runs with the local path before
    // downloadWithUrl returns.
    EXPECT_FALSE(task);
    ASSERT_EQ(paths.size(), 1u);  // synchronously
    EXPECT_EQ(paths[0], folder + "/voice.amr");
    EXPECT_TRUE(server().requests().empty());
    // No entry is left in the task list when nothing was started.
    EXPECT_TRUE(TvHttpTool::tasks().empty());
}

TEST_F(TvHttpToolRequestTest, DownloadWritesTheFileAndForgetsItsTask)
{
    server().reply("GET", "/files/a.mp3", CannedReply::text("abcdef", "audio/mpeg"));
    std::vector<std::string> paths;
    std::vector<int64_t> progress;
    auto task = TvHttpTool::downloadWithUrl(
        server().url("/files/a.mp3"), "a.mp3", [&](int64_t done, int64_t) { progress.push_back(done); },
        [&](const std::string& path) { paths.push_back(path); }, nullptr);
    ASSERT_TRUE(task);
    // The task is listed while in flight, and the final check shows it is removed once the file
    // has been written.
    EXPECT_EQ(TvHttpTool::tasks().size(), 1u);
    ASSERT_TRUE(waitFor([&] { return !paths.empty(); }));
    std::ifstream in(paths[0]);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "abcdef");
    EXPECT_TRUE(TvHttpTool::tasks().empty());
}

TEST_F(TvHttpToolRequestTest, ReachabilityStatusesAreStoredOnTheSharedInstance)
{
    using Status = platform::ReachabilityMonitor::Status;
    // settle() lets the run loop deliver the first status before the loop below begins changing
    // it.
    TvHttpTool::startMonitoring();
    settle();
    for (Status s : {Status::WiFi, Status::Cellular, Status::NotReachable, Status::NotDetermined}) {
        platform::ReachabilityMonitor::shared().setStatus(s);
        settle();
        // networkStatus() holds the integer value of the last status delivered, checked after each
        // change has settled.
        EXPECT_EQ(TvHttpTool::sharedTvNetworking().networkStatus(), static_cast<int>(s));
    }
}

}  // namespace
