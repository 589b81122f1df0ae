#pragma once

#include <gtest/gtest.h>

#include <httplib.h>
#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/Json.h"
#include "platform/core/RunLoop.h"
#include "platform/services/Crypto.h"
#include "platform/services/OutsideServices.h"
#include "tests/support/LoopTest.h"
#include "tests/tools/StandinPost.h"
#include "tools/standin/DemoHandlers.h"
#include "tools/standin/DemoMembers.h"
#include "tools/standin/DemoWorld.h"
#include "tools/standin/StandinService.h"

// A value of a reply as text, whether the service sends it as a text or as a
// number (an id, a member fact).
inline std::string replyText(const platform::Json& value)
{
    return value.is_string() ? value.get<std::string>() : value.dump();
}

// The stand-in service with every demo handler, as the runner starts it, and
// signed form requests to it.
class DemoServiceFixture : public ::testing::Test {
protected:
    using Fields = std::vector<std::pair<std::string, std::string>>;

    // A request that gives member records, and its fields.
    struct MemberReader {
        const char* path;
        Fields fields;
    };
    // The requests that give the demo account's record, by number or by chat account.
    static std::vector<MemberReader> demoAccountReaders()
    {
        const std::string hxKey = standin::demoHxKey("10086");
        return {
            {"pomar/user/query", {{"id", ""}, {"hxKey", ""}, {"pomar", "10086"}}},
            {"pomar/user/query", {{"id", ""}, {"hxKey", hxKey}, {"pomar", ""}}},
            {"sysUser/allUserInfo", {{"pomar", "10086"}}},
            {"friend/usersInfo", {{"hxkeys", hxKey}}},
            {"attention/list", {{"pomar", "100003"}}},
        };
    }

    void SetUp() override { startService(); }
    void TearDown() override
    {
        if (service_) {
            service_->stop();
        }
    }

    // Starts the service; `stateFolder` keeps what its handlers store (none when empty).
    void startService(const std::string& stateFolder = {})
    {
        service_ = std::make_unique<standin::StandinService>(std::string(LUNAVY_SOURCE_DIR) + "/resources/demo");
        world_ = installDemoHandlers(*service_, stateFolder);
        demoToken_.clear();
        ASSERT_TRUE(service_->start());
    }

    // Stops the service and lets its world go (its store closed).
    void stopService()
    {
        if (service_) {
            service_->stop();
        }
        service_.reset();
        world_.reset();
        demoToken_.clear();
    }

    // A signed form POST to "/a2a/PATH" (with the "token" header when one is
    // given); the reply's JSON (standinReply).
    platform::Json post(const std::string& path, Fields params, const std::string& token = {})
    {
        return postToStandin(service_->port(), path, std::move(params), token);
    }

    // A registration as the client makes it: a code asked for the number,
    // then the account with the demo's code.
    platform::Json registerAccount(const std::string& phone, const std::string& password,
                                   const std::string& userName)
    {
        post("home/register/newIndex", {{"no", phone}});
        return post("home/register/newConfirm",
                    {{"no", phone}, {"pwd", password}, {"userName", userName}, {"code", "123456"}});
    }

    // The token a login of the account answers ("" when refused).
    std::string login(const std::string& phone, const std::string& password)
    {
        const platform::Json reply =
            post("home/login/index",
                 {{"staffCode", phone}, {"password", platform::crypto::hex(platform::crypto::md5(password), true)}});
        return reply.is_object() && reply.value("success", 0) == 1 ? reply.value("message", std::string()) : "";
    }
    // The demo account's token, from its login (one login for each start of the service).
    const std::string& demoToken()
    {
        if (demoToken_.empty()) {
            demoToken_ = login("13800138000", "123456");
        }
        return demoToken_;
    }
    // The code the phone's WeChat returns with when its member confirms an
    // authorisation the app asked for (the service's WeChat side issues it).
    static std::string weChatCode()
    {
        auto& weChat = platform::WeChatClient::shared();
        weChat.sendWeChatAuthRequest("snsapi_userinfo", "123");
        return platform::parseUrl(weChat.confirmAuthorisation()).queryValue("code");
    }
    // A token of the member, as her login would give it (the demo members
    // besides the demo account have no phone to log in with).
    std::string tokenOf(const std::string& pomar) { return world_->issueToken(pomar); }

    // A signed multipart POST to "/a2a/PATH": the fields, then the file
    // parts (form field, content); the reply's JSON (standinReply).
    platform::Json postFiles(const std::string& path, Fields fields,
                          const std::vector<std::pair<std::string, std::string>>& files, const std::string& token)
    {
        fields.emplace_back("ts", "1700000001");
        fields.emplace_back("sign", standin::StandinService::expectedSign(fields));
        httplib::MultipartFormDataItems items;
        for (const auto& [name, value] : fields) {
            items.push_back({name, value, "", ""});
        }
        for (const auto& [name, content] : files) {
            items.push_back({name, content, "20240101120000.jpg", "image/*"});
        }
        httplib::Headers headers;
        if (!token.empty()) {
            headers.emplace("token", token);
        }
        httplib::Client client("127.0.0.1", service_->port());
        waitGenerously(client);
        return standinReply(client.Post(("/a2a/" + path).c_str(), headers, items), "the upload to /a2a/" + path);
    }

    // Whether a picture's address on the service host answers with its picture.
    bool pictureAnswers(const std::string& url)
    {
        const std::string prefix = std::string("http://") + standin::kDemoServiceHost;
        httplib::Client client("127.0.0.1", service_->port());
        waitGenerously(client);
        auto res = client.Get(url.substr(prefix.size()).c_str());
        return res && res->status == 200;
    }

    // Every row the world kept in the state folder's store, as "part/id=json", in the order written.
    static std::vector<std::string> keptRows(const std::string& stateFolder)
    {
        std::vector<std::string> rows;
        sqlite3* db = nullptr;
        if (sqlite3_open_v2((stateFolder + "/world.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_exec(
                db, "SELECT part, id, json FROM kept ORDER BY rowid",
                [](void* out, int, char** values, char**) {
                    static_cast<std::vector<std::string>*>(out)->push_back(std::string(values[0]) + "/" + values[1] +
                                                                           "=" + values[2]);
                    return 0;
                },
                &rows, nullptr);
        }
        sqlite3_close(db);
        return rows;
    }

    std::shared_ptr<standin::DemoWorld> world_;  // what the service's handlers share
    std::unique_ptr<standin::StandinService> service_;

private:
    std::string demoToken_;
};

// The same with every request sent as the demo account, logged in, unless
// another token (or "" for none) is given.
class DemoAccountFixture : public DemoServiceFixture {
protected:
    platform::Json post(const std::string& path, Fields params)
    {
        return DemoServiceFixture::post(path, std::move(params), demoToken());
    }
    platform::Json post(const std::string& path, Fields params, const std::string& token)
    {
        return DemoServiceFixture::post(path, std::move(params), token);
    }
};

// The main run loop's clock made a manual one the test moves, for as long as
// this lives (the service reads that clock; a fixture's member outlives its
// service): the system clock again after.
class ManualServiceClock {
public:
    ManualServiceClock() : clock_(platform::RunLoop::main().useManualClock()) {}
    ~ManualServiceClock() { platform::RunLoop::main().useSystemClock(); }
    ManualServiceClock(const ManualServiceClock&) = delete;
    ManualServiceClock& operator=(const ManualServiceClock&) = delete;

    double now() const { return clock_.now(); }
    void passSeconds(double seconds) { clock_.set(clock_.now() + seconds); }

private:
    platform::ManualClock& clock_;
};

// The service on a state folder of its own (what it keeps outlives a restart
// on it), removed at the end.
class DemoStateFixture : public DemoServiceFixture {
protected:
    void SetUp() override
    {
        state_ = testing_support::makeTempFolder("demo-state");
        startService(state_);
    }
    void TearDown() override
    {
        DemoServiceFixture::TearDown();
        std::filesystem::remove_all(state_);
    }
    // The next run on the same folder.
    void restart()
    {
        stopService();
        startService(state_);
    }

    std::string state_;
};
