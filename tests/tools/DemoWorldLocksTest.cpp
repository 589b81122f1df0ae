// The stand-in's locks as any client meets them: a password's hash holds no
// other request and waits behind no picture, a call of the world from another thread while a request is
// inside its transaction waits for it without a deadlock, and a refusal
// keeps nothing in memory even when the service keeps nothing in a folder.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Json.h"
#include "platform/core/JsonRowStore.h"
#include "platform/graphics/Image.h"
#include "platform/services/Crypto.h"
#include "tests/tools/DemoServiceFixture.h"
#include "tools/standin/DemoCodes.h"
#include "tools/standin/DemoReplies.h"
#include "tools/standin/DemoWorld.h"
#include "tools/standin/StandinService.h"

namespace {

using platform::Json;
using namespace std::chrono_literals;

// What a test waits for at most before it fails, saying what it awaited.
constexpr auto kGenerously = 120s;

class DemoWorldLocksTest : public DemoServiceFixture {
protected:
    // Waits until `ready` holds, yielding; false after kGenerously.
    static bool eventually(const std::function<bool()>& ready)
    {
        const auto deadline = std::chrono::steady_clock::now() + kGenerously;
        while (!ready()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::yield();
        }
        return true;
    }
};

// Twenty logins at once: while the first one's password is being prepared
// (held there until the read is answered), another client's read is
// answered, so no read waits for a hash. Every login then goes through.
TEST_F(DemoWorldLocksTest, AReadAnswersWhileABurstOfLoginsIsHashing)
{
    std::mutex mutex;
    std::condition_variable changed;
    int preparations = 0;
    bool readAnswered = false;
    bool heldUntilGivenUp = false;
    service_->setPreparationHook([&](const standin::ServiceRequest& request) {
        std::unique_lock lock(mutex);
        const bool first = preparations++ == 0;
        changed.notify_all();
        if (first && !changed.wait_for(lock, kGenerously, [&] { return readAnswered; })) {
            // The read waited for this preparation: let the burst end, and fail below.
            heldUntilGivenUp = true;
        }
    });
    const std::string md5 = platform::crypto::hex(platform::crypto::md5("123456"), true);
    std::vector<std::future<Json>> logins;
    for (int i = 0; i < 20; ++i) {
        logins.push_back(std::async(std::launch::async, [&] {
            return post("home/login/index", {{"staffCode", "13800138000"}, {"password", md5}});
        }));
    }
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, kGenerously, [&] { return preparations > 0; }))
            << "awaited the first login's preparation";
    }
    const Json read = post("forum/counts", {});
    {
        std::lock_guard lock(mutex);
        readAnswered = true;
        EXPECT_GE(preparations, 1);
    }
    changed.notify_all();
    EXPECT_EQ(read.value("success", 0), 1) << read.dump();
    for (auto& login : logins) {
        const Json reply = login.get();
        EXPECT_EQ(reply.value("success", 0), 1) << reply.dump();
        EXPECT_FALSE(reply.value("message", "").empty());
    }
    std::lock_guard lock(mutex);
    EXPECT_EQ(preparations, 20);
    EXPECT_FALSE(heldUntilGivenUp) << "the read was answered only once the held preparation gave up";
}

// A handler inside its request's transaction lets another thread call the
// world (a token issued, as the in-process demo does): that call waits for
// the request's batch without holding the world, so the handler's own call
// of the world goes through, and then the other one does.
TEST_F(DemoWorldLocksTest, AWorldCallFromAnotherThreadWhileAHandlerIsInsideItsBatchCompletes)
{
    std::promise<void> inside;
    std::promise<void> otherCalled;
    auto otherCall = otherCalled.get_future().share();
    service_->setHandler("test/insideABatch", [&](const standin::ServiceRequest&, Json& reply) {
        inside.set_value();
        const auto store = world_->store();
        // The other thread's call reaches the store, waiting for this batch.
        if (!eventually([&] { return store->waiting() > 0; })) {
            standin::refuse(reply, "the other thread's call never waited for the batch");
            return;
        }
        const std::string refusal = world_->follow("100004", "100005");
        if (!refusal.empty()) {
            standin::refuse(reply, refusal);
            return;
        }
        standin::succeed(reply, Json::object(), "ok");
    });
    auto request = std::async(std::launch::async, [&] { return post("test/insideABatch", {}); });
    ASSERT_EQ(inside.get_future().wait_for(kGenerously), std::future_status::ready) << "awaited the handler";
    auto token = std::async(std::launch::async, [&] { return world_->issueToken("100003"); });
    ASSERT_EQ(request.wait_for(kGenerously), std::future_status::ready) << "awaited the request's answer";
    ASSERT_EQ(token.wait_for(kGenerously), std::future_status::ready) << "awaited the other thread's call";
    const Json reply = request.get();
    EXPECT_EQ(reply.value("success", 0), 1) << reply.dump();
    const std::string issued = token.get();
    EXPECT_EQ(world_->memberOfToken(issued), "100003");
    const auto followed = world_->followed("100004");
    EXPECT_NE(std::find(followed.begin(), followed.end(), "100005"), followed.end());
}

// Without a state folder a refused request keeps nothing in memory either:
// what its handler changed before it refused is undone, and a success keeps.
TEST_F(DemoWorldLocksTest, ARefusalKeepsNothingWithoutAStateFolder)
{
    auto follows = [&](const std::string& member, const std::string& other) {
        const auto followed = world_->followed(member);
        return std::find(followed.begin(), followed.end(), other) != followed.end();
    };
    for (const bool refused : {true, false}) {
        SCOPED_TRACE(refused ? "refused" : "answered with success");
        service_->setHandler("test/changeThenAnswer", [&, refused](const standin::ServiceRequest&, Json& reply) {
            if (!world_->follow("100004", "100006").empty() ||
                !world_->changeProfile("100004", Json{{"signature", "changed"}})) {
                standin::refuse(reply, "not kept");
                return;
            }
            if (refused) {
                standin::refuse(reply, "refused after its changes");
            } else {
                standin::succeed(reply, Json::object(), "ok");
            }
        });
        const Json reply = post("test/changeThenAnswer", {});
        EXPECT_EQ(reply.value("success", -1), refused ? 0 : 1);
        EXPECT_EQ(follows("100004", "100006"), !refused);
        EXPECT_EQ(world_->record("100004", "100004").value("signature", "") == "changed", !refused);
    }
}

// Registrations hash a password only once every cheaper check passed:
// many at once of new numbers with a wrong code, and one of a number whose
// codes wrong ones spent (its right code with it), are refused for their
// code without a salt drawn, and a plain read beside them is answered; a
// registration with its code is hashed once.
TEST_F(DemoWorldLocksTest, RegistrationsWithAWrongCodeHashNoPassword)
{
    const std::string codeRefusal = "验证码错误或已失效，请重新获取验证码";
    std::atomic<int> salts{0};
    world_->setRandomSource([&](size_t count) {
        salts += count == 16 ? 1 : 0;  // a password's salt (no upload's name is drawn here)
        return platform::crypto::randomBytes(count);
    });
    auto registration = [&](const std::string& phone, const std::string& code) {
        return post("home/register/newConfirm",
                    {{"no", phone}, {"pwd", "secret"}, {"userName", "新人"}, {"code", code}});
    };
    const std::string spent = "13900139500";
    post("home/register/newIndex", {{"no", spent}});
    for (int i = 0; i < standin::DemoCodes::kWrongTries; ++i) {
        ASSERT_EQ(registration(spent, "000000")["message"], codeRefusal);
    }
    std::vector<std::future<Json>> refused;
    for (int i = 0; i < 100; ++i) {
        refused.push_back(std::async(std::launch::async,
                                     [&, i] { return registration("1390014" + std::to_string(1000 + i), "654321"); }));
    }
    refused.push_back(
        std::async(std::launch::async, [&] { return registration(spent, standin::DemoCodes::kDemoCode); }));
    const Json read = post("forum/counts", {});
    EXPECT_EQ(read.value("success", 0), 1) << read.dump();
    for (auto& reply : refused) {
        const Json answer = reply.get();
        EXPECT_EQ(answer.value("success", 1), 0);
        EXPECT_EQ(answer.value("message", ""), codeRefusal);
    }
    EXPECT_EQ(salts, 0) << "a password was hashed for a registration refused for its code";

    post("home/register/newIndex", {{"no", "13900139600"}});
    const Json registered = registration("13900139600", standin::DemoCodes::kDemoCode);
    EXPECT_EQ(registered.value("success", 0), 1) << registered.dump();
    EXPECT_EQ(salts, 1);
}

// Every turn of pictures taken by an upload held there (three members',
// each member's own part of the turns), and two more uploads waiting for
// theirs: a login, a registration, a password change and
// a reset, each hashing a password in a turn apart from the pictures', are
// answered meanwhile. The uploads are answered once let go.
TEST_F(DemoWorldLocksTest, APasswordsHashWaitsBehindNoPicture)
{
    // The uploads held in their turns until released; a hold that gave up is noted.
    struct {
        std::mutex mutex;
        std::condition_variable changed;
        int inTurn = 0;
        bool released = false;
        bool givenUp = false;
    } held;
    service_->setPreparationHook([&](const standin::ServiceRequest& request) {
        if (request.path != "img/uploads") {
            return;
        }
        std::unique_lock lock(held.mutex);
        ++held.inTurn;
        held.changed.notify_all();
        if (!held.changed.wait_for(lock, kGenerously, [&] { return held.released; })) {
            held.givenUp = true;  // a request waited for this turn: let it go, and fail below
        }
    });
    const std::vector<std::string> tokens = {demoToken(), tokenOf("100003"), tokenOf("100004")};
    const std::string picture = platform::Image::solid(platform::Color::rgb(40, 90, 160), {64, 48}, 1)->pngData();
    std::vector<std::future<Json>> uploads;
    for (size_t i = 0; i < standin::StandinService::kPreparations + 2; ++i) {
        uploads.push_back(std::async(std::launch::async, [&, i] {
            return postFiles("img/uploads", {}, {{"imgs", picture}}, tokens[i % tokens.size()]);
        }));
    }
    ASSERT_TRUE(eventually([&] {
        std::lock_guard lock(held.mutex);
        return held.inTurn == standin::StandinService::kPreparations && service_->load().waitingForTurn == 2;
    })) << "awaited the uploads in every turn of pictures and two more waiting";

    auto md5 = [](const std::string& text) { return platform::crypto::hex(platform::crypto::md5(text), true); };
    const std::string phone = "13900139321";
    std::string registered;
    const struct {
        const char* what;
        std::function<Json()> send;
    } passwords[] = {
        {"a login",
         [&] {
             return post("home/login/index", {{"staffCode", "13800138000"}, {"password", md5("123456")}});
         }},
        {"a registration",
         [&] {
             const Json reply = registerAccount(phone, "abc123", "图片之间");
             registered = reply.value("message", "");
             return reply;
         }},
        {"a password change",
         [&] {
             return post("home/info/change/pwd", {{"old", md5("abc123")}, {"new", "abc456"}}, registered);
         }},
        {"a reset",
         [&] {
             post("home/fp/newMsg", {{"no", phone}});
             return post("home/fp/change", {{"no", phone}, {"new", "abc789"}, {"code", standin::DemoCodes::kDemoCode}});
         }},
    };
    for (const auto& request : passwords) {
        const Json reply = request.send();
        EXPECT_EQ(reply.value("success", 0), 1) << request.what << ": " << reply.dump();
        std::lock_guard lock(held.mutex);
        EXPECT_FALSE(held.givenUp) << request.what << " waited for a turn of pictures";
    }
    {
        std::lock_guard lock(held.mutex);
        held.released = true;
    }
    held.changed.notify_all();
    for (auto& upload : uploads) {
        const Json reply = upload.get();
        EXPECT_NE(reply.value("message", ""), standin::StandinService::kServiceBusy) << reply.dump();
    }
    std::lock_guard lock(held.mutex);
    EXPECT_EQ(held.inTurn, standin::StandinService::kPreparations + 2);
}

}  // namespace
