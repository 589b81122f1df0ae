#include <gtest/gtest.h>

#include <httplib.h>

#include <memory>

#include "platform/core/Json.h"
#include "tools/standin/DemoFriends.h"
#include "tools/standin/DemoHandlers.h"
#include "tools/standin/DemoMemberProfile.h"
#include "tools/standin/DemoMembers.h"
#include "tools/standin/StandinService.h"

using platform::Json;
using standin::StandinService;

namespace {

// The member profile replies of the stand-in service, as the runner starts it.
class DemoMemberProfileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        service_ = std::make_unique<StandinService>(std::string(LUNAVY_SOURCE_DIR) + "/resources/demo");
        installDemoHandlers(*service_);
        ASSERT_TRUE(service_->start());
    }
    void TearDown() override { service_->stop(); }

    Json post(const std::string& path, std::vector<std::pair<std::string, std::string>> params,
              const std::string& token = "demo-token-10086")
    {
        params.emplace_back("ts", "1700000001");
        params.emplace_back("sign", StandinService::expectedSign(params));
        std::string body;
        for (const auto& [k, v] : params) {
            body += (body.empty() ? "" : "&") + k + "=" + httplib::detail::encode_query_param(v);
        }
        httplib::Client client("127.0.0.1", service_->port());
        auto res = client.Post(("/a2a/" + path).c_str(), httplib::Headers{{"token", token}}, body,
                               "application/x-www-form-urlencoded");
        return res ? Json::parse(res->body, nullptr, false) : Json();
    }

    std::unique_ptr<StandinService> service_;
};

TEST_F(DemoMemberProfileTest, ProfilesByNumberWithFullOrFewFactsAndUnknownNumbersRefused)
{
    Json full = post("sysUser/allUserInfo", {{"pomar", "100002"}});
    ASSERT_EQ(full.value("success", 0), 1);
    EXPECT_EQ(full["data"]["userName"], "周知远");
    EXPECT_EQ(full["data"]["hxKey"], standin::demoHxKey("100002"));
    EXPECT_EQ(full["data"]["constellation"], "处女座");
    EXPECT_EQ(full["data"]["attentionCount"], "3");

    Json few = post("sysUser/allUserInfo", {{"pomar", standin::kDemoFewFactsPomar}});
    ASSERT_EQ(few.value("success", 0), 1);
    EXPECT_EQ(few["data"]["age"], "0");
    EXPECT_FALSE(few["data"].contains("constellation"));
    EXPECT_EQ(few["data"]["emotionStage"], "2");

    for (const std::string pomar : {"999999", ""}) {
        Json unknown = post("sysUser/allUserInfo", {{"pomar", pomar}});
        EXPECT_EQ(unknown.value("success", 1), 0) << pomar;
        EXPECT_EQ(unknown.value("message", ""), "该用户不存在");
        EXPECT_TRUE(unknown["data"].is_null());
    }
}

TEST_F(DemoMemberProfileTest, FollowCountFollowsTheDemoAccountsFollows)
{
    const std::string own = standin::demoMembers().front().pomar;
    const std::string before = post("sysUser/allUserInfo", {{"pomar", own}})["data"]["attentionCount"];
    ASSERT_EQ(post("attention/add", {{"friend", "100005"}}).value("success", 0), 1);
    EXPECT_EQ(post("sysUser/allUserInfo", {{"pomar", own}})["data"]["attentionCount"],
              std::to_string(std::stoi(before) + 1));
    // The demo account's own record carries no token.
    EXPECT_FALSE(post("sysUser/allUserInfo", {{"pomar", own}})["data"].contains("message"));
}

}  // namespace
