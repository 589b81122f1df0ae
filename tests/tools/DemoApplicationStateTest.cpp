#include <gtest/gtest.h>

#include <httplib.h>

#include <set>
#include <string>

#include "tests/tools/DemoServiceFixture.h"
#include "tools/standin/DemoImpressions.h"
#include "tools/standin/DemoMembers.h"

using platform::Json;

namespace {

using DemoApplicationStateTest = DemoServiceFixture;

// The state follows the member behind the token: nothing applied, an
// application of this run, and the two demo members of states 2 and 3.
TEST_F(DemoApplicationStateTest, EachMemberHasItsState)
{
    // A number that no other test applies with keeps its state at 0 until this test stores an
    // application for it, so other tests' runs cannot shift the expected values.
    const std::string fresh = "910001";  // a member number no other test applies with
    struct Case {
        const char* name;
        std::string token;
        int status;
    };
    // A member's own state is told to her alone.
    for (const std::string token : {"", "someone-else", "demo-token-10086"}) {
        SCOPED_TRACE(token);
        const Json reply = post("impressApi/applyStatus", {}, token);
        EXPECT_EQ(reply.value("success", 1), 0);
        EXPECT_EQ(reply.value("message", ""), standin::StandinService::kLoginFirst);
    }
    // These are the states before anything is applied in this test: 0 for the demo account and the
    // fresh member, and 2 for the turned-down demo member.
    const Case before[] = {
        {"the demo account", demoToken(), 0},
        {"a member who never applied", tokenOf(fresh), 0},
        {"turned down", tokenOf(standin::kDemoTurnedDownMember), 2},
    };
    for (const auto& c : before) {
        SCOPED_TRACE(c.name);
        const Json reply = post("impressApi/applyStatus", {}, c.token);
        // A successful status reply uses code 1, not success. The defaults 0 and -1 make a missing
        // field fail, and the size check allows the status key alone.
        EXPECT_EQ(reply.value("code", 0), 1);
        ASSERT_TRUE(reply.at("data").is_object());
        EXPECT_EQ(reply["data"].value("status", -1), c.status);
        EXPECT_EQ(reply["data"].size(), 1u) << "only an approval carries an impression";
    }

    // Storing an empty application for fresh moves only that member to state 1. The demo account,
    // read again below, must still be 0.
    ASSERT_TRUE(world_->keepImpressionApplication(fresh, Json::object()));
    EXPECT_EQ(post("impressApi/applyStatus", {}, tokenOf(fresh))["data"]["status"], 1);
    EXPECT_EQ(post("impressApi/applyStatus", {}, demoToken())["data"]["status"], 0) << "others stay as they were";
}

TEST_F(DemoApplicationStateTest, TheApprovedMemberGetsHisOwnImpression)
{
    const Json reply = post("impressApi/applyStatus", {}, tokenOf(standin::kDemoApprovedMember));
    const Json& data = reply.at("data");
    EXPECT_EQ(data.value("status", -1), 3);
    EXPECT_EQ(data.value("userNmae", std::string()), "陈默");
    // The type is checked separately because comparing with 34 alone would not show whether the
    // age came as a string.
    EXPECT_TRUE(data.at("userAge").is_number()) << "the age comes as a number";
    EXPECT_EQ(data.at("userAge"), 34);
    EXPECT_NE(data.value("title", std::string()), "");

    // The page and the picture are served.
    httplib::Client client("127.0.0.1", service_->port());
    for (const char* key : {"url", "img"}) {
        SCOPED_TRACE(key);
        const std::string address = data.value(key, std::string());
        const std::string prefix = std::string("http://") + standin::kDemoServiceHost;
        ASSERT_EQ(address.rfind(prefix, 0), 0u) << address;
        auto res = client.Get(address.substr(prefix.size()).c_str());
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
    }
}

// The home strip needs more than six impressions of each sex, with pictures and ages.
TEST_F(DemoApplicationStateTest, TheFirstPageHoldsPicturesAndAgesOfEachSex)
{
    for (const char* gender : {"1", "2"}) {
        SCOPED_TRACE(gender);
        // Each sex asks for page 1 with 20 records, and the reply must fill all 20.
        const Json reply = post("impressApi/news/mergeList", {{"gender", gender}, {"page", "1"}, {"pageSize", "20"}});
        ASSERT_EQ(reply.value("success", 0), 1);
        const Json& data = reply.at("data");
        ASSERT_EQ(data.size(), 20u);
        std::set<std::string> pictures;
        for (const auto& record : data) {
            // Every field is read with an empty-string default, so a record missing any of them
            // fails.
            EXPECT_NE(record.value("userAge", std::string()), "");
            EXPECT_NE(record.value("userName", std::string()), "");
            EXPECT_NE(record.value("img", std::string()), "");
            // The set keeps distinct userImg values, so the check below needs at least six
            // different pictures among the 20 records, not just six records.
            pictures.insert(record.value("userImg", std::string()));
        }
        EXPECT_GE(pictures.size(), 6u);
    }
}

}  // namespace
