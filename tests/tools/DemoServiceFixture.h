#pragma once

#include <gtest/gtest.h>

#include <httplib.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Json.h"
#include "tools/standin/DemoHandlers.h"
#include "tools/standin/DemoWorld.h"
#include "tools/standin/StandinService.h"

// The stand-in service with every demo handler, as the runner starts it, and
// signed form requests to it.
class DemoServiceFixture : public ::testing::Test {
protected:
    using Fields = std::vector<std::pair<std::string, std::string>>;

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
    }

    // A signed form POST to "/a2a/PATH" (with the "token" header when one is
    // given); the reply's JSON, null when there is none.
    platform::Json post(const std::string& path, Fields params, const std::string& token = {})
    {
        params.emplace_back("ts", "1700000001");
        params.emplace_back("sign", standin::StandinService::expectedSign(params));
        std::string body;
        for (const auto& [k, v] : params) {
            body += (body.empty() ? "" : "&") + k + "=" + httplib::detail::encode_query_param(v);
        }
        httplib::Headers headers;
        if (!token.empty()) {
            headers.emplace("token", token);
        }
        httplib::Client client("127.0.0.1", service_->port());
        auto res = client.Post(("/a2a/" + path).c_str(), headers, body, "application/x-www-form-urlencoded");
        return res ? platform::Json::parse(res->body, nullptr, false) : platform::Json();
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

    std::shared_ptr<standin::DemoWorld> world_;  // what the service's handlers share
    std::unique_ptr<standin::StandinService> service_;
};
