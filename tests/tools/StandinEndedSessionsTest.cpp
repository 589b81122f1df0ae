// A session ended is ended for every request it began: a request whose body
// is still coming, or that waits for its turn, when its token's session ends
// (her password changed from another session, a reset, her later logins)
// acts for nothing once its handler would act; one whose session goes on is
// answered as ever.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/Json.h"
#include "platform/core/JsonRowStore.h"
#include "platform/graphics/Image.h"
#include "platform/services/Crypto.h"
#include "tests/tools/DemoServiceFixture.h"
#include "tests/tools/RawConnection.h"
#include "tools/standin/DemoWorld.h"
#include "tools/standin/StandinService.h"

using platform::Json;
using standin::StandinService;

namespace {

namespace fs = std::filesystem;

constexpr const char* kHeldPhone = "13800138000";
constexpr const char* kHeldPomar = "10086";
constexpr const char* kHeldBoundary = "held-body";
// Far past the body's buffer: the body waits in the spool, its member looked
// up from its head, while its second half has not come.
constexpr size_t kHeldPadding = 200 * 1024;

std::string passwordMd5(const std::string& text)
{
    return platform::crypto::hex(platform::crypto::md5(text), true);
}

// A request held open: its head and the first half of its body sent.
struct HeldRequest {
    std::unique_ptr<RawConnection> connection;
    std::string rest;
};

class StandinEndedSessionsTest : public DemoStateFixture {
protected:
    // A request to hold, its fields made from the password the account has
    // when its body comes whole; `upload` sends them with a picture as a
    // multipart body; `shown` reads what it would change.
    struct Held {
        const char* name;
        const char* path;
        std::function<Fields(const std::string& password)> fields;
        bool upload;
        std::function<Json()> shown;
    };
    std::vector<Held> heldRequests()
    {
        return {
            {"a topic", "forum/publish",
             [](const std::string&) {
                 return Fields{{"title", "搁置的帖子"},
                               {"content", "会话结束后才送完"},
                               {"forumType", "13"},
                               {"anonymous", "0"},
                               {"imgs", ""}};
             },
             false, [&] { return newestTopic(); }},
            {"a signature", "home/info/change/is",
             [](const std::string&) {
                 return Fields{{"is", "搁置的签名"}};
             },
             false,
             [&] {
                 return post("sysUser/allUserInfo", {{"pomar", kHeldPomar}})["data"]["signature"];
             }},
            {"a password change", "home/info/change/pwd",
             [](const std::string& password) {
                 return Fields{{"old", passwordMd5(password)}, {"new", "held4321"}};
             },
             false, [&] { return world_->store()->row("accounts", kHeldPhone).value_or(Json()); }},
            {"an upload", "img/upload", [](const std::string&) { return Fields{}; }, true,
             [&] { return Json(keptFiles().size()); }},
        };
    }

    Json newestTopic()
    {
        return post("forum/allTypeList",
                    {{"forumType", ""}, {"sort", "2"}, {"page", "1"}, {"pageSize", "20"}})["data"][0]["id"];
    }
    // Every file the service keeps beside its store (the bodies' spool aside).
    std::set<std::string> keptFiles() const
    {
        std::set<std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(state_)) {
            const std::string path = entry.path().string();
            if (entry.is_regular_file() && entry.path().filename().string().rfind("world.db", 0) != 0 &&
                path.find("/spool/") == std::string::npos) {
                files.insert(path);
            }
        }
        return files;
    }
    // A read of the member's own data with the token: whether it names her still.
    bool acts(const std::string& token)
    {
        return post("authentication/self", {}, token).value("message", "") != StandinService::kLoginFirst;
    }

    // Sends the held request's head and half its body with `token`; returns
    // once the service looked her up and spooled what came.
    HeldRequest hold(const Held& held, const std::string& token, const std::string& passwordThen)
    {
        Fields fields = {{"pad", std::string(kHeldPadding, 'p')}};
        for (auto& field : held.fields(passwordThen)) {
            fields.push_back(std::move(field));
        }
        fields = signedStandinFields(std::move(fields));
        std::string body;
        std::string type = "application/x-www-form-urlencoded";
        if (held.upload) {
            type = std::string("multipart/form-data; boundary=") + kHeldBoundary;
            for (const auto& [name, value] : fields) {
                body += std::string("--") + kHeldBoundary + "\r\nContent-Disposition: form-data; name=\"" + name +
                        "\"\r\n\r\n" + value + "\r\n";
            }
            const std::string picture =
                platform::Image::solid(platform::Color::rgb(90, 120, 40), {24, 18}, 1)->jpegData(0.9);
            body += std::string("--") + kHeldBoundary +
                    "\r\nContent-Disposition: form-data; name=\"img\"; filename=\"held.jpg\"\r\nContent-Type: "
                    "image/jpeg\r\n\r\n" +
                    picture + "\r\n--" + kHeldBoundary + "--\r\n";
        } else {
            body = standinFormOf(fields);
        }
        const std::string head = std::string("POST /a2a/") + held.path +
                                 " HTTP/1.1\r\nHost: 127.0.0.1\r\ntoken: " + token + "\r\nContent-Type: " + type +
                                 "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n";
        const size_t half = body.size() / 2;
        const uint64_t before = service_->load().spooledBytes;
        HeldRequest request{std::make_unique<RawConnection>(service_->port()), body.substr(half)};
        EXPECT_TRUE(request.connection->connected() && request.connection->send(head + body.substr(0, half)));
        EXPECT_TRUE(standinEventually([&] {
            return service_->load().spooledBytes + StandinService::kBodyBuffer + 1024 >= before + half;
        })) << "the service spooled "
            << service_->load().spooledBytes - before << " bytes of the held request";
        return request;
    }
    // The rest of its body sent: the answer's JSON.
    static Json finish(HeldRequest& request)
    {
        EXPECT_TRUE(request.connection->send(request.rest));
        const std::string answer = request.connection->read(std::chrono::seconds(kStandinReplySeconds));
        Json reply = Json::parse(RawConnection::bodyOf(answer), nullptr, false);
        EXPECT_TRUE(reply.is_object()) << answer.substr(0, 200);
        return reply.is_object() ? reply : Json::object();
    }

    // The password of the demo account now.
    std::string password_ = "123456";
};

// Her session ends while a request it began is held open (its member looked
// up from its head, its body half sent): a password change from her other
// session, a reset of her password, as many later sessions of hers as push
// it out. Once its body is whole it is answered as any request with an
// ended token (kLoginFirst), and nothing of it is kept: no topic, no
// signature, no password, no upload's file; its body leaves the spool.
TEST_F(StandinEndedSessionsTest, AHeldRequestWhoseSessionEndedActsForNothing)
{
    struct Ending {
        const char* name;
        std::function<void(const std::string& other)> end;
    };
    const Ending endings[] = {
        {"her password changed from her other session",
         [&](const std::string& other) {
             const std::string next = password_ + "x";
             ASSERT_EQ(post("home/info/change/pwd", {{"old", passwordMd5(password_)}, {"new", next}}, other)
                           .value("success", 0),
                       1);
             password_ = next;
         }},
        {"her password reset with a code",
         [&](const std::string&) {
             const std::string next = password_ + "r";
             ASSERT_EQ(post("home/fp/newMsg", {{"no", kHeldPhone}}).value("success", 0), 1);
             ASSERT_EQ(
                 post("home/fp/change", {{"no", kHeldPhone}, {"new", next}, {"code", "123456"}}).value("success", 0),
                 1);
             password_ = next;
         }},
        {"as many later sessions of hers as a member keeps",
         [&](const std::string&) {
             for (size_t i = 0; i < standin::DemoWorld::kTokensPerMember; ++i) {
                 ASSERT_FALSE(tokenOf(kHeldPomar).empty());
             }
         }},
    };
    for (const auto& ending : endings) {
        SCOPED_TRACE(ending.name);
        for (const auto& held : heldRequests()) {
            SCOPED_TRACE(held.name);
            const std::string token = login(kHeldPhone, password_);
            const std::string other = login(kHeldPhone, password_);
            ASSERT_FALSE(token.empty());
            ASSERT_FALSE(other.empty());
            HeldRequest request = hold(held, token, password_);
            ending.end(other);
            ASSERT_FALSE(acts(token));
            const Json before = held.shown();
            const Json reply = finish(request);
            EXPECT_EQ(reply.value("success", -1), 0) << reply.dump();
            EXPECT_EQ(reply.value("message", ""), StandinService::kLoginFirst);
            EXPECT_EQ(held.shown(), before);
            EXPECT_TRUE(standinEventually([&] { return service_->load().spooledBytes == 0; }));
        }
    }
}

// Her session ends while a whole request of hers waits in its turn (an
// upload's pictures to decode, a password change's hash): it acts for
// nothing once its turn comes, no upload's file kept, no password changed.
TEST_F(StandinEndedSessionsTest, ARequestWhoseSessionEndedInItsTurnActsForNothing)
{
    std::mutex mutex;
    std::condition_variable changed;
    std::string waiting;  // the path whose turn has begun and waits
    bool released = false;
    service_->setPreparationHook([&](const standin::ServiceRequest& request) {
        if (request.path != "img/upload" && request.path != "home/info/change/pwd") {
            return;
        }
        std::unique_lock lock(mutex);
        waiting = request.path;
        changed.notify_all();
        changed.wait(lock, [&] { return released; });
    });
    const auto release = [&] {
        std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    };
    const std::string picture = platform::Image::solid(platform::Color::rgb(90, 120, 40), {24, 18}, 1)->jpegData(0.9);
    struct Turn {
        const char* path;
        std::function<Json(const std::string& token)> send;
        std::function<Json()> shown;
    };
    const Turn turns[] = {
        {"img/upload",
         [&](const std::string& token) {
             return postFiles("img/upload", {}, {{"img", picture}}, token);
         },
         [&] { return Json(keptFiles().size()); }},
        {"home/info/change/pwd",
         [&](const std::string& token) {
             return post("home/info/change/pwd", {{"old", passwordMd5(password_)}, {"new", "turn4321"}}, token);
         },
         [&] { return world_->store()->row("accounts", kHeldPhone).value_or(Json()); }},
    };
    for (const auto& turn : turns) {
        SCOPED_TRACE(turn.path);
        {
            std::lock_guard lock(mutex);
            waiting.clear();
            released = false;
        }
        const std::string token = login(kHeldPhone, password_);
        ASSERT_FALSE(token.empty());
        const Json before = turn.shown();
        std::thread sender;
        Json reply;
        sender = std::thread([&] { reply = turn.send(token); });
        {
            std::unique_lock lock(mutex);
            EXPECT_TRUE(changed.wait_for(lock, std::chrono::seconds(kStandinReplySeconds),
                                         [&] { return waiting == turn.path; }));
        }
        for (size_t i = 0; i < standin::DemoWorld::kTokensPerMember; ++i) {
            EXPECT_FALSE(tokenOf(kHeldPomar).empty());
        }
        EXPECT_FALSE(acts(token));
        release();
        sender.join();
        EXPECT_EQ(reply.value("success", -1), 0) << reply.dump();
        EXPECT_EQ(reply.value("message", ""), StandinService::kLoginFirst);
        EXPECT_EQ(turn.shown(), before);
    }
}

// A held request whose session goes on (the one the password was changed
// from, which the change keeps) acts once its body is whole.
TEST_F(StandinEndedSessionsTest, AHeldRequestWhoseSessionGoesOnActs)
{
    for (const auto& held : heldRequests()) {
        SCOPED_TRACE(held.name);
        const std::string ended = login(kHeldPhone, password_);
        const std::string token = login(kHeldPhone, password_);
        ASSERT_FALSE(token.empty());
        const Json before = held.shown();
        const std::string next = password_ + "x";
        HeldRequest request = hold(held, token, next);
        ASSERT_EQ(
            post("home/info/change/pwd", {{"old", passwordMd5(password_)}, {"new", next}}, token).value("success", 0),
            1);
        password_ = next;
        ASSERT_FALSE(acts(ended));
        ASSERT_TRUE(acts(token));
        const Json reply = finish(request);
        EXPECT_EQ(reply.value("success", 0), 1) << reply.dump();
        EXPECT_NE(held.shown(), before);
        if (std::string(held.path) == "home/info/change/pwd") {
            password_ = "held4321";
        }
    }
}

}  // namespace
