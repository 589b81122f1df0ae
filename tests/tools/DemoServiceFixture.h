#pragma once

#include <gtest/gtest.h>

#include <httplib.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Json.h"
#include "tests/tools/StandinPost.h"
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

    std::shared_ptr<standin::DemoWorld> world_;  // what the service's handlers share
    std::unique_ptr<standin::StandinService> service_;
};
