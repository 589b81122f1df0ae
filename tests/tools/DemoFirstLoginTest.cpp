// What the stand-in does for a member at her first chat login, for every
// account alike, and the sender of the service's own welcome.

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/core/Json.h"
#include "platform/im/ImClient.h"
#include "platform/im/ImService.h"
#include "tests/support/LoopTest.h"
#include "tests/tools/DemoServiceFixture.h"
#include "tools/standin/DemoFriends.h"
#include "tools/standin/DemoMembers.h"

namespace {

using namespace platform;

class DemoFirstLoginTest : public testing_support::LoopTest {
protected:
    // After her first login: the subjects of the groups `name` owns, how many
    // "周末骑行群" of the partner she is in, and the members of her own group besides her.
    struct Groups {
        std::vector<std::string> subjects;
        int riding = 0;
        std::string ridingId;
        std::vector<std::string> readers;
    };
    Groups firstLogin(const std::shared_ptr<ImService>& service, const std::string& name)
    {
        auto client = ImClient::create(service, home() + "/" + name.substr(0, 8));
        client->loginImAccount(name, name);
        settle();
        EXPECT_TRUE(client->isLoggedIn());
        client->refreshMyImGroups();
        settle();
        Groups groups;
        for (const auto& group : client->myImGroups()) {
            // The public groups a demo member owns are not the first login's.
            if (group->isPublic()) {
                continue;
            }
            if (group->groupSubject() == "周末骑行群" && group->owner() == standin::demoHxKey("100002")) {
                ++groups.riding;
                groups.ridingId = group->groupId();
            }
            if (group->owner() == name) {
                groups.subjects.push_back(group->groupSubject());
                for (const auto& occupant : group->occupants()) {
                    if (occupant != name) {
                        groups.readers.push_back(occupant);
                    }
                }
            }
        }
        std::sort(groups.subjects.begin(), groups.subjects.end());
        std::sort(groups.readers.begin(), groups.readers.end());
        client->logoutImAccount(false);
        settle();
        return groups;
    }
};

// The README's promise to every member: at her first login she is in the
// partner's "周末骑行群" and has a "读书会" of her own with two demo members
// (never herself); the demo account alone finds 王一帆 banned and blocked.
TEST_F(DemoFirstLoginTest, EveryAccountJoinsTheRidingGroupAndGetsAReadingGroup)
{
    auto service = ImService::create(home() + "/service");
    const std::string partner = standin::demoHxKey("100002");
    standin::installDemoFriends(service, partner);
    service->registerAccount("registered-20481", "registered-20481");
    using standin::demoHxKey;
    struct Case {
        std::string name;
        std::vector<std::string> readers;
    };
    const Case cases[] = {
        {demoHxKey("10086"), {demoHxKey("100003"), demoHxKey("100004")}},
        {demoHxKey("100003"), {demoHxKey("100004"), demoHxKey("100005")}},
        {"registered-20481", {demoHxKey("100003"), demoHxKey("100004")}},
    };
    std::string ridingId;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto groups = firstLogin(service, c.name);
        EXPECT_EQ(groups.riding, 1);
        // One riding group for all: the first account's, joined by the next ones.
        if (ridingId.empty()) {
            ridingId = groups.ridingId;
        }
        EXPECT_EQ(groups.ridingId, ridingId);
        EXPECT_EQ(groups.subjects, std::vector<std::string>{"读书会"});
        auto readers = c.readers;
        std::sort(readers.begin(), readers.end());
        EXPECT_EQ(groups.readers, readers);
        // A second login is no first one: nothing more.
        auto again = firstLogin(service, c.name);
        EXPECT_EQ(again.riding, 1);
        EXPECT_EQ(again.subjects.size(), 1u);
    }
    // The partner's own first login gives him no group of his own making.
    auto partnerGroups = firstLogin(service, partner);
    EXPECT_EQ(std::count(partnerGroups.subjects.begin(), partnerGroups.subjects.end(), "读书会"), 0);
    // Only the demo account's reading group bans 王一帆, and only she blocks him.
    for (const auto& c : cases) {
        for (const auto& id : service->groupIdsOwnedBy(c.name)) {
            auto client = ImClient::create(service, home() + "/check");
            client->loginImAccount(c.name, c.name);
            settle();
            std::vector<std::string> bans;
            client->fetchImGroupBans(id, [&bans](const std::vector<std::string>& found, const ImErrorOpt&) { bans = found; });
            settle();
            EXPECT_EQ(!bans.empty(), c.name == demoHxKey("10086")) << c.name;
            client->logoutImAccount(false);
            settle();
        }
    }
}

class DemoMascotTest : public DemoServiceFixture {};

// The welcome a new account finds comes from member "520": the service
// knows her, by number and by chat account, with a picture.
TEST_F(DemoMascotTest, TheSenderOfTheWelcomeIsAMemberTheServiceKnows)
{
    const std::string hxKey = standin::demoHxKey("520");
    for (const auto& asked : {Fields{{"id", ""}, {"hxKey", ""}, {"pomar", "520"}},
                              Fields{{"id", ""}, {"hxKey", hxKey}, {"pomar", ""}}}) {
        auto reply = post("pomar/user/query", asked);
        ASSERT_EQ(reply.value("success", 0), 1) << reply.dump();
        EXPECT_EQ(reply["data"].value("userName", ""), "Corisa");
        EXPECT_EQ(reply["data"].value("hxKey", ""), hxKey);
        EXPECT_EQ(reply["data"].value("userImg", ""), "http://api.lunavy.app/pictures/avatar/520.png");
    }
    auto listed = post("friend/usersInfo", {{"hxkeys", hxKey}});
    ASSERT_EQ(listed["data"].size(), 1u) << listed.dump();
    EXPECT_EQ(listed["data"][0].value("userName", ""), "Corisa");
    // The picture is there to be served.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::string(LUNAVY_SOURCE_DIR) +
                                                 "/resources/demo/pictures/avatar/520.png"));
}

}  // namespace
