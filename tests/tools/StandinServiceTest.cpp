#include <gtest/gtest.h>

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/core/Json.h"
#include "platform/core/JsonRowStore.h"
#include "tests/support/LoopTest.h"
#include "tests/tools/RawConnection.h"
#include "tests/tools/StandinPost.h"
#include "tools/standin/StandinService.h"

using platform::Json;
using standin::StandinService;

namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// Runs one service per test over its own temporary folder, which holds one demo answer file and
// one file that is not JSON.
class StandinServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = testing_support::makeTempFolder("standin");
        std::filesystem::create_directories(folder_ + "/home/login");
        // The login path's answer: home/login/index is answered from home/login/index.json, as the
        // first test shows by its message.
        std::ofstream(folder_ + "/home/login/index.json") << R"({"success":1,"message":"TOKEN","data":{"pomar":"1001"}})";
        // A file whose text does not parse, there to show that such a file is answered kNotFound
        // and not sent as a reply.
        std::ofstream(folder_ + "/broken.json") << "{not json";
        // The service gets only the temporary folder, so its demo answers come from the two files
        // written above.
        service_ = std::make_unique<StandinService>(folder_);
        ASSERT_TRUE(service_->start());
    }
    void TearDown() override
    {
        // The service stops before the folder is removed, so the folder is no longer served while
        // it is deleted.
        service_->stop();
        std::filesystem::remove_all(folder_);
    }

    // Sends a form POST the way the REST client does, signed unless `sign` is false.
    Json post(const std::string& path, Fields params, bool sign = true)
    {
        // ts goes after the caller's fields and sign after ts, because the sign covers the values
        // in order, ts included. For example, {page=2} is sent as
        // page=2&ts=1700000001&sign=<expectedSign of those two pairs>.
        if (sign) {
            params.emplace_back("ts", "1700000001");
            params.emplace_back("sign", StandinService::expectedSign(params));
        }
        std::string body;
        for (const auto& [k, v] : params) {
            // Each value is percent-encoded, so a value such as 中文 reaches the service intact;
            // keys are sent as written.
            body += (body.empty() ? "" : "&") + k + "=" + httplib::detail::encode_query_param(v);
        }
        httplib::Client client("127.0.0.1", service_->port());
        waitGenerously(client);
        // The PMR header lets the first test check that headers are logged with their request.
        return standinReply(client.Post(("/a2a/" + path).c_str(), {{"PMR", "dev#x86_64#1.0#1.0"}}, body,
                                        "application/x-www-form-urlencoded"),
                            "POST /a2a/" + path);
    }

    std::string folder_;
    std::unique_ptr<StandinService> service_;
};

TEST_F(StandinServiceTest, AnswersFromDemoFilesAndHandlersAndLogsRequests)
{
    Json login = post("home/login/index", {{"staffCode", "13800000000"}, {"password", "ABC"}});
    EXPECT_EQ(login["message"], "TOKEN");

    // A handler set for a path with no demo file answers that path; this one echoes its page field
    // back.
    service_->setHandler("forum/typeList", [](const standin::ServiceRequest& request, Json& reply) {
        reply = {{"success", 1}, {"data", {{"page", request.parameter("page")}}}};
    });
    EXPECT_EQ(post("forum/typeList", {{"page", "2"}})["data"]["page"], "2");

    // Unknown paths, demo files that are not JSON and unsafe paths are not found.
    for (const char* path : {"not/there", "broken", "../secret"}) {
        // '../secret' tries to leave the demo folder; like a missing file or broken.json, it gets
        // kNotFound with success 0.
        SCOPED_TRACE(path);
        const Json reply = post(path, {});
        EXPECT_EQ(reply["success"], 0);
        EXPECT_EQ(reply["message"], StandinService::kNotFound);
    }

    // The log keeps requests in the order they came, so the login is first. Its header is found by
    // the lower-case name although it was sent as PMR.
    auto requests = service_->requests();
    ASSERT_GE(requests.size(), 2u);
    EXPECT_EQ(requests[0].path, "home/login/index");
    EXPECT_EQ(requests[0].parameter("staffCode"), "13800000000");
    EXPECT_EQ(requests[0].header("pmr"), "dev#x86_64#1.0#1.0");
    EXPECT_TRUE(requests[0].signatureValid);
}

TEST_F(StandinServiceTest, RefusesRequestsWithAMissingOrWrongSign)
{
    // Unsigned: with no ts or sign field, the request gets the sign refusal message.
    EXPECT_EQ(post("home/login/index", {{"staffCode", "中文"}}, false)["message"], "签名错误");
    // A sign of the wrong length and value is refused even though the other fields are sound.
    Fields tampered = {{"staffCode", "1"}, {"ts", "1700000001"}, {"sign", "0123"}};
    EXPECT_EQ(post("home/login/index", tampered, false)["success"], 0);
    // The same non-ASCII field, signed this time, is answered from the demo file.
    EXPECT_EQ(post("home/login/index", {{"staffCode", "中文"}})["success"], 1);
    // Only the signed request is logged as valid. The unsigned one has a sign of length 0, and the
    // tampered one has staffCode 1 and a four-character sign, so both fail this condition.
    for (const auto& request : service_->requests()) {
        EXPECT_EQ(request.signatureValid, request.parameter("staffCode") == "中文" && request.parameter("sign").size() == 32);
    }
}

TEST_F(StandinServiceTest, ServesTheAgreementPageAsAPlainWebPage)
{
    httplib::Client client("127.0.0.1", service_->port());
    waitGenerously(client);
    // This GET carries no sign, yet the agreement page comes back as HTML and not as the sign
    // refusal checked below.
    auto res = client.Get("/a2a/h/i/pomar/agreement");
    ASSERT_TRUE(answered(res, "the agreement page"));
    EXPECT_EQ(res->status, 200);
    // rfind at position 0 checks that the type begins with text/html, so a charset may follow.
    EXPECT_EQ(res->get_header_value("Content-Type").rfind("text/html", 0), 0u);
    EXPECT_NE(res->body.find("<title>Lunavy用户协议</title>"), std::string::npos);
    EXPECT_EQ(res->body.find("签名错误"), std::string::npos);
}

// Pages answer at their exact path, also when added while the service runs;
// any other address outside the service's own is not there.
TEST_F(StandinServiceTest, WebPagesAnswerAtTheirExactPathOnly)
{
    // The page is added after start, so it must be found by a lookup made when the request comes.
    service_->setPage("/files/news/n1.html", "<p>第一篇</p>");
    httplib::Client client("127.0.0.1", service_->port());
    waitGenerously(client);
    // n1xhtml would match if the dot acted as a wildcard, and the trailing slash would match if
    // paths matched by prefix. /nowhere lies outside every page and folder.
    const std::pair<const char*, int> cases[] = {
        {"/files/news/n1.html", 200}, {"/files/news/n1xhtml", 404}, {"/files/news/n1.html/", 404}, {"/nowhere", 404}};
    for (const auto& [path, status] : cases) {
        auto res = client.Get(path);
        ASSERT_TRUE(answered(res, path));
        EXPECT_EQ(res->status, status) << path;
        // Only the 200 case may carry the page's body.
        EXPECT_EQ(res->body == "<p>第一篇</p>", status == 200) << path;
    }
    // Under /a2a/ an unknown path gets no 404 page: an unsigned GET is refused for its sign first.
    EXPECT_EQ(standinReply(client.Get("/a2a/not/there"), "an unsigned GET")["message"], "签名错误");
}

// A page given by its maker is made by the first request for it, once.
TEST_F(StandinServiceTest, APageMadeWhenFirstAskedForIsMadeOnce)
{
    std::atomic<int> made{0};
    // The maker counts its calls. None at setup and one after three requests shows the page is
    // made when first asked for and then reused.
    service_->setPage("/files/news/n2.html", [&made] {
        ++made;
        return std::string("<p>第二篇</p>");
    });
    EXPECT_EQ(made, 0);
    httplib::Client client("127.0.0.1", service_->port());
    waitGenerously(client);
    for (int i = 0; i < 3; ++i) {
        auto res = client.Get("/files/news/n2.html");
        ASSERT_TRUE(answered(res, "the page made when first asked for"));
        EXPECT_EQ(res->status, 200);
        EXPECT_EQ(res->body, "<p>第二篇</p>");
    }
    EXPECT_EQ(made, 1);
}

// Counts this process's threads as the entries of /proc/self/task, one per thread, so it works
// only on Linux.
size_t threadsOfTheProcess()
{
    size_t count = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        ++count;
    }
    return count;
}

// The service makes its workers as requests come: none before the first
// (one thread polls every connection), and as many as the requests it
// answers at once (eight requests are all in their handler together).
TEST_F(StandinServiceTest, WorkersAreMadeAsRequestsComeAndAnswerThemTogether)
{
    // The fixture's own service is already running when this count is taken, so only the second
    // service's threads add to it.
    const size_t before = threadsOfTheProcess();
    StandinService second(folder_);
    ASSERT_TRUE(second.start());
    // At most one new thread, the poller: no worker is made before any request.
    EXPECT_LE(threadsOfTheProcess(), before + 1);  // the thread that polls
    second.stop();

    std::mutex mutex;
    std::condition_variable changed;
    int inside = 0;
    bool release = false;
    // Each call records itself and waits for release, so eight calls inside at once need eight
    // workers running together.
    service_->setHandler("slow", [&](const standin::ServiceRequest&, Json& reply) {
        std::unique_lock lock(mutex);
        ++inside;
        changed.notify_all();
        changed.wait_for(lock, std::chrono::seconds(10), [&] { return release; });
        reply = {{"success", 1}, {"message", ""}, {"data", Json::object()}};
    });
    std::vector<std::thread> clients;
    std::atomic<int> answered{0};
    for (int i = 0; i < 8; ++i) {
        clients.emplace_back([&] {
            if (post("slow", {}).value("success", 0) == 1) {
                ++answered;
            }
        });
    }
    {
        std::unique_lock lock(mutex);
        // If fewer than eight handlers can run together, inside stays below eight and this check
        // fails after 10 s. release is set either way, so the clients still end.
        EXPECT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return inside == 8; }));
        release = true;
    }
    changed.notify_all();
    for (auto& client : clients) {
        client.join();
    }
    EXPECT_EQ(answered.load(), 8);
}

// Setters called while the service runs: a request under way is answered
// as the setup was when it came; the requests after a setter see what it
// set (a handler, a member lookup, a folder).
TEST_F(StandinServiceTest, SettersWhileTheServiceRunsChangeTheRequestsAfterThemAndNoneUnderWay)
{
    std::mutex mutex;
    std::condition_variable changed;
    bool inside = false;
    bool release = false;
    auto answering = [](const std::string& text) {
        return [text](const standin::ServiceRequest& request, Json& reply) {
            reply = {{"success", 1}, {"message", request.member}, {"data", text}};
        };
    };
    // Holds the first request inside the old handler until every setter below has run.
    service_->setHandler("held", [&](const standin::ServiceRequest&, Json& reply) {
        std::unique_lock lock(mutex);
        inside = true;
        changed.notify_all();
        changed.wait_for(lock, std::chrono::seconds(60), [&] { return release; });
        reply = {{"success", 1}, {"message", ""}, {"data", "first"}};
    });
    Json first;
    // Runs on its own thread because post blocks until the held handler returns.
    std::thread underWay([&] { first = post("held", {}); });
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(60), [&] { return inside; }));
    }
    // While the first request is in its handler.
    const std::string late = folder_ + "/late";
    std::filesystem::create_directories(late);
    std::ofstream(late + "/a.txt") << "served late";
    // Each setter here runs while the held request is still in its handler, and the test checks
    // that this request's answer does not change.
    service_->setHandler("held", answering("second"));
    service_->setMemberHandler("whoami", answering("member"));
    // The lookup gives member 1001 for token t-1 only; any other token, or none, gives an empty
    // member.
    service_->setMemberLookup([](const std::string& token) { return token == "t-1" ? std::string("1001") : ""; });
    ASSERT_TRUE(service_->serveFolder("/late", late));
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    changed.notify_all();
    underWay.join();
    EXPECT_EQ(first["data"], "first") << "the request under way keeps the handler it came to";
    EXPECT_EQ(post("held", {})["data"], "second");
    httplib::Client client("127.0.0.1", service_->port());
    waitGenerously(client);
    // The sign covers ts alone because this body has no other field. ts and a hex sign need no
    // encoding, so the body is written by hand to add the token header that post cannot send.
    Fields signedFields = {{"ts", "1700000001"}};
    signedFields.emplace_back("sign", StandinService::expectedSign(signedFields));
    const std::string body = "ts=1700000001&sign=" + signedFields.back().second;
    // The member handler answers with request.member as its message, so 1001 shows the new lookup
    // ran.
    EXPECT_EQ(standinReply(client.Post("/a2a/whoami", {{"token", "t-1"}}, body, "application/x-www-form-urlencoded"),
                           "the member request")
                  .value("message", ""),
              "1001");
    // With no token the lookup gives no member, and the member path answers kLoginFirst instead of
    // running its handler.
    EXPECT_EQ(post("whoami", {}).value("message", ""), StandinService::kLoginFirst);
    auto file = client.Get("/late/a.txt");
    ASSERT_TRUE(answered(file, "the folder served late"));
    EXPECT_EQ(file->body, "served late");
}

// A page made when first asked for holds no other request while it is made;
// setters called on another thread while requests come leave every request
// answered.
TEST_F(StandinServiceTest, APageIsMadeOutsideEveryLockAndSettersMayRunBesideRequests)
{
    std::mutex mutex;
    std::condition_variable changed;
    auto answering = [](const std::string& text) {
        return [text](const standin::ServiceRequest&, Json& reply) {
            reply = {{"success", 1}, {"message", ""}, {"data", text}};
        };
    };
    service_->setHandler("other", answering("other"));
    bool making = false;
    bool otherAnswered = false;
    bool madeAfterOther = false;
    // The maker waits until another request has been answered. If making the page held a lock that
    // request needed, the post below would block until this wait timed out after 60 s, and
    // madeAfterOther would be false.
    service_->setPage("/files/news/slow.html", [&] {
        std::unique_lock lock(mutex);
        making = true;
        changed.notify_all();
        madeAfterOther = changed.wait_for(lock, std::chrono::seconds(60), [&] { return otherAnswered; });
        return std::string("<p>慢</p>");
    });
    std::string page;
    std::thread pageReader([&] {
        httplib::Client reader("127.0.0.1", service_->port());
        waitGenerously(reader);
        auto res = reader.Get("/files/news/slow.html");
        // An unanswered request leaves page empty, and the last check then fails.
        page = res ? res->body : "";
    });
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(60), [&] { return making; }));
    }
    // Sent only after the maker has started, so this request overlaps the making of the page.
    const Json other = post("other", {});
    {
        std::lock_guard lock(mutex);
        otherAnswered = true;
    }
    changed.notify_all();
    pageReader.join();
    EXPECT_EQ(other["data"], "other");
    EXPECT_TRUE(madeAfterOther) << "the other request waited for the page";
    EXPECT_EQ(page, "<p>慢</p>");

    // Setters on another thread while requests come.
    std::atomic<bool> done{false};
    // Keeps replacing fifty handlers and fifty pages, chosen by index modulo 50, until all forty
    // posts below have been answered.
    std::thread setting([&] {
        for (int i = 0; !done; ++i) {
            service_->setHandler("extra/" + std::to_string(i % 50), answering("extra"));
            service_->setPage("/files/news/extra" + std::to_string(i % 50) + ".html", "<p>extra</p>");
        }
    });
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(post("other", {})["data"], "other");
    }
    done = true;
    setting.join();
    // extra/7 is one of the paths the loop sets, and it is asked for after the setter thread has
    // ended.
    EXPECT_EQ(post("extra/7", {})["data"], "extra");
}

// The service stops cleanly with requests out: one in its handler on a
// worker, three in their turns (a preparation of three paths, each its own
// share of the turns), one waiting for its turn, one whose body is half
// sent. The one waiting is answered kServiceBusy at once; the others are
// answered as they end, and the stop waits for them.
TEST_F(StandinServiceTest, StopsCleanlyWithRequestsInItsWorkersAndTurns)
{
    std::mutex mutex;
    std::condition_variable changed;
    int inHandler = 0;
    int inTurn = 0;
    bool release = false;
    // Counts one more held call under the mutex, wakes the test, then waits for release for at
    // most 60 s.
    auto hold = [&](int& count) {
        std::unique_lock lock(mutex);
        ++count;
        changed.notify_all();
        changed.wait_for(lock, std::chrono::seconds(60), [&] { return release; });
    };
    auto answered = [](const standin::ServiceRequest&, Json& reply) {
        reply = {{"success", 1}, {"message", ""}, {"data", "answered"}};
    };
    service_->setHandler("held", [&](const standin::ServiceRequest& request, Json& reply) {
        hold(inHandler);
        answered(request, reply);
    });
    // Wraps i modulo kPreparations, so client kPreparations and the later waiting request both use
    // prepared(0).
    auto prepared = [](size_t i) { return "prepared" + std::to_string(i % StandinService::kPreparations); };
    for (size_t i = 0; i < StandinService::kPreparations; ++i) {
        service_->setHandler(prepared(i), answered);
        // Each path gets its own preparation, which holds its request inside a turn until release.
        service_->setPreparation(prepared(i), [&](standin::ServiceRequest&) { hold(inTurn); });
    }
    // Slot 0 is for the held handler, slots 1 to kPreparations for the prepared paths, and the
    // last slot for the request that waits.
    std::vector<Json> replies(StandinService::kPreparations + 2);
    std::vector<std::thread> clients;
    clients.emplace_back([&] { replies[0] = post("held", {}); });
    for (size_t i = 1; i <= StandinService::kPreparations; ++i) {
        clients.emplace_back([&, i] { replies[i] = post(prepared(i), {}); });
    }
    {
        std::unique_lock lock(mutex);
        // Waits until every turn is taken and the handler is busy, so the next request to
        // prepared(0) has to wait for its turn.
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(60),
                                     [&] { return inHandler == 1 && inTurn == StandinService::kPreparations; }));
    }
    Json& waiting = replies.back();
    std::atomic<bool> waitingAnswered{false};
    clients.emplace_back([&] {
        // Uses the same path as a request whose turn is still held, so it queues; once stop begins
        // it should get kServiceBusy.
        waiting = post(prepared(0), {});
        waitingAnswered = true;
        changed.notify_all();
    });
    // Declares 1000 body bytes but sends only three, so the service is left reading a body that
    // never completes.
    RawConnection halfSent(service_->port());
    ASSERT_TRUE(
        halfSent.send("POST /a2a/held HTTP/1.1\r\nHost: a\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                      "Content-Length: 1000\r\n\r\nts="));
    // Stop begins only once the service reports exactly one request waiting for its turn.
    ASSERT_TRUE(standinEventually([&] { return service_->load().waitingForTurn == 1; }));
    // Stop runs on its own thread because it waits for the held requests, and those are released
    // only below.
    std::thread stopping([&] { service_->stop(); });
    {
        std::unique_lock lock(mutex);
        // release stays false until the waiting request is answered, so its busy answer must come
        // while the other requests are still held.
        EXPECT_TRUE(changed.wait_for(lock, std::chrono::seconds(60), [&] { return waitingAnswered.load(); }))
            << "the request waiting for its turn was not answered";
        release = true;
    }
    changed.notify_all();
    stopping.join();
    for (auto& client : clients) {
        client.join();
    }
    EXPECT_EQ(waiting.value("message", ""), StandinService::kServiceBusy);
    // Every held request, whether in its handler or in a turn, is still answered as usual after
    // stop began.
    for (size_t i = 0; i <= StandinService::kPreparations; ++i) {
        EXPECT_EQ(replies[i].value("data", ""), "answered") << "request " << i;
    }
    // The service must close the half-sent connection within the timeout and not leave it open.
    EXPECT_TRUE(halfSent.closedWithin(std::chrono::seconds(60)));
}

// A sign field among the pairs does not change the sign: the first check adds sign=x and still
// gets the same result.
TEST(StandinSignTest, SignIsUpperMd5OfValuesThenTsThenSalt)
{
    // Values in order, keys ignored; no parameters signs ts and the salt alone.
    EXPECT_EQ(StandinService::expectedSign({{"page", "1"}, {"ts", "1700000001"}}),
              StandinService::expectedSign({{"other", "1"}, {"ts", "1700000001"}, {"sign", "x"}}));
    // The same values in swapped order sign differently, so their order counts, not just which
    // values are present.
    EXPECT_NE(StandinService::expectedSign({{"a", "1"}, {"b", "2"}, {"ts", "5"}}),
              StandinService::expectedSign({{"b", "2"}, {"a", "1"}, {"ts", "5"}}));
    // 32 characters, the length of an MD5 digest written in hex.
    EXPECT_EQ(StandinService::expectedSign({{"ts", "5"}}).size(), 32u);
}

}  // namespace

// A request keeps its writes only when its handler answers success: a
// handler that refuses after its first write, or throws after it (the
// server answers an error), keeps none of them, in this run and the next,
// and what mirrors the store is read again; a refusal that wrote nothing
// has nothing to read again. The next request is kept as usual.
TEST(StandinKeptRequestTest, AHandlerKeepsItsWritesOnlyWhenItAnswersSuccess)
{
    const std::string folder = testing_support::makeTempFolder("standin-kept");
    const std::string file = folder + "/world.db";
    // One request per case; each ends its handler in its own way and writes under its own key,
    // album/<end>.
    struct Case {
        const char* end;  // how the handler ends
        bool kept;
        int undone;  // times what mirrors the store is read again
    };
    // The cases run in order against one store, so each later case also shows that a refused
    // earlier one does not stop the next from being kept.
    const std::vector<Case> cases = {{"throw", false, 1},  {"refuse", false, 1}, {"refuseFirst", false, 0},
                                     {"succeed", true, 0}, {"true", true, 0}};
    {
        auto store = platform::JsonRowStore::open(file);
        StandinService service(folder);
        int undone = 0;
        // The callback counts how often the service asks for what mirrors the store to be read
        // again after writes are undone.
        service.keepRequestsWhole(store, [&] { ++undone; });
        service.setHandler("album/add", [store](const standin::ServiceRequest& request, Json& reply) {
            const std::string end = request.parameter("end");
            // Refuses before any write, so nothing is undone and the callback is not called.
            if (end == "refuseFirst") {
                reply = {{"success", 0}, {"code", 0}, {"message", "相册已满"}, {"data", nullptr}};
                return;
            }
            // The write comes before the throw or the refusal, so those cases have a write to
            // undo.
            store->put("album", end, Json{{"id", end}});
            if (end == "throw") {
                throw std::runtime_error("the handler failed halfway");
            }
            if (end == "refuse") {
                reply = {{"success", 0}, {"code", 0}, {"message", "相册已满"}, {"data", nullptr}};
                return;
            }
            // A success of JSON true keeps the writes just as 1 does.
            reply = {{"success", end == "true" ? Json(true) : Json(1)}};
        });
        ASSERT_TRUE(service.start());
        httplib::Client client("127.0.0.1", service.port());
        waitGenerously(client);
        auto send = [&](const std::string& end) {
            Fields params = {{"end", end}, {"ts", "1700000001"}};
            params.emplace_back("sign", StandinService::expectedSign(params));
            std::string body;
            for (const auto& [k, v] : params) {
                // Values are sent unencoded; all of them are plain ASCII words and digits.
                body += (body.empty() ? "" : "&") + k + "=" + v;
            }
            return client.Post("/a2a/album/add", body, "application/x-www-form-urlencoded");
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.end);
            // Reset for each case, so undone counts only this request's calls.
            undone = 0;
            auto res = send(c.end);
            ASSERT_TRUE(answered(res, std::string("the request that ends with ") + c.end));
            // A throwing handler gets a status other than 200; the other cases, refusals included,
            // get 200 with the handler's own body.
            if (std::string(c.end) == "throw") {
                EXPECT_NE(res->status, 200);
            } else {
                EXPECT_EQ(res->status, 200);
                // Only refusals carry the handler's refusal message, so the message appears
                // exactly in the cases that are not kept.
                EXPECT_EQ(Json::parse(res->body, nullptr, false).value("message", "") == "相册已满", !c.kept)
                    << "a refusal answers as its handler did";
            }
            EXPECT_EQ(undone, c.undone);
            // Checked in the same store the handler wrote to, right after the answer.
            EXPECT_EQ(store->row("album", c.end).has_value(), c.kept) << "in this run";
        }
        service.stop();
    }
    // The block has ended the service and the first store handle, so reopening the file shows what
    // actually reached it.
    auto reopened = platform::JsonRowStore::open(file);
    for (const auto& c : cases) {
        EXPECT_EQ(reopened->row("album", c.end).has_value(), c.kept) << c.end << ", in the next run";
    }
    std::filesystem::remove_all(folder);
}
