/*
 * Tests the demo service's member profile route "sysUser/allUserInfo" through the fixture's post
 * helper. The first test looks a member up by number and checks a full profile, a profile with few
 * facts, and the refusal given for an unknown or empty number. The second test follows a member
 * and reads the demo account's follow count again to see it rise by one.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/Json.h"
#include "tests/tools/DemoServiceFixture.h"
#include "tools/standin/DemoFriends.h"
#include "tools/standin/DemoMemberProfile.h"
#include "tools/standin/DemoMembers.h"
#include "tools/standin/StandinService.h"

using platform::Json;
using standin::StandinService;

namespace {

// The member profile replies of the stand-in service, as the runner starts it.
class DemoMemberProfileTest : public DemoAccountFixture {
protected:
};

TEST_F(DemoMemberProfileTest, ProfilesByNumberWithFullOrFewFactsAndUnknownNumbersRefused)
{
    // The number is sent as text, and the expected facts come from the demo member data.
    Json full = post("sysUser/allUserInfo", {{"pomar", "100002"}});
    ASSERT_EQ(full.value("success", 0), 1);
    EXPECT_EQ(full["data"]["userName"], "周知远");
    EXPECT_EQ(full["data"]["hxKey"], standin::demoHxKey("100002"));
    EXPECT_EQ(full["data"]["constellation"], "处女座");
    EXPECT_EQ(full["data"]["attentionCount"], "3");

    // This record leaves facts out in two ways: age comes as the text "0", and constellation is
    // missing entirely rather than empty, while emotionStage is still set.
    Json few = post("sysUser/allUserInfo", {{"pomar", standin::kDemoFewFactsPomar}});
    ASSERT_EQ(few.value("success", 0), 1);
    EXPECT_EQ(few["data"]["age"], "0");
    EXPECT_FALSE(few["data"].contains("constellation"));
    EXPECT_EQ(few["data"]["emotionStage"], "2");

    // An unknown number and an empty one get the same refusal; success defaults to 1 here, so a
    // reply without the key fails the check.
    for (const std::string pomar : {"999999", ""}) {
        Json unknown = post("sysUser/allUserInfo", {{"pomar", pomar}});
        EXPECT_EQ(unknown.value("success", 1), 0) << pomar;
        EXPECT_EQ(unknown.value("message", ""), "该用户不存在");
        EXPECT_TRUE(unknown["data"].is_null());
    }
}

TEST_F(DemoMemberProfileTest, FollowCountFollowsTheDemoAccountsFollows)
{
    // The first demo member is the account the follow count is read for.
    const std::string own = standin::demoMembers().front().pomar;
    // attentionCount comes as text, so it is compared as text after adding one through stoi; for
    // example, "3" must become "4".
    const std::string before = post("sysUser/allUserInfo", {{"pomar", own}})["data"]["attentionCount"];
    ASSERT_EQ(post("attention/add", {{"friend", "100005"}}).value("success", 0), 1);
    EXPECT_EQ(post("sysUser/allUserInfo", {{"pomar", own}})["data"]["attentionCount"],
              std::to_string(std::stoi(before) + 1));
    // The demo account's own record carries no token.
    EXPECT_FALSE(post("sysUser/allUserInfo", {{"pomar", own}})["data"].contains("message"));
}

}  // namespace
