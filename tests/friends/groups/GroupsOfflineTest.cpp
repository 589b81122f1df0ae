// The group screens on a phone without a network: each chat request fails
// at once, and the screen shows what its failure shows.

#include <functional>
#include <string>
#include <vector>

#include "friends/groups/CreateGroupViewController.h"
#include "friends/groups/GroupChatDetailController.h"
#include "friends/picker/ContactSelectionViewController.h"
#include "friends/publicgroups/GettingMoreFooterView.h"
#include "friends/publicgroups/PublicGroupDetailViewController.h"
#include "friends/publicgroups/PublicGroupListViewController.h"
#include "platform/net/ReachabilityMonitor.h"
#include "platform/ui/Testing.h"
#include "tests/friends/groups/GroupScreensTest.h"

namespace friends_testing {
namespace {

using platform::ImClient;
using Status = platform::ReachabilityMonitor::Status;

class GroupsOfflineTest : public GroupScreensTest {
protected:
    void TearDown() override
    {
        network(Status::WiFi);
        GroupScreensTest::TearDown();
    }
    // The device's network switched as the runner's `network` switches it.
    void network(Status status)
    {
        platform::ReachabilityMonitor::shared().setStatus(status);
        settle();
    }
};

// With `network none` after the screen loaded (or before, for the screens
// that ask as they open): the group details, the group creation, the public
// groups and a public group's join each fail with their own words, and the
// service keeps the member's groups as they were.
TEST_F(GroupsOfflineTest, EachGroupScreenShowsItsFailureWithoutANetwork)
{
    platform::ImGroupSetting open;
    open.groupStyle = platform::ImGroupStylePublicOpenJoin;
    const std::string publicGroup = imService->createGroupAs(hx("100002"), "公开群", {}, open, "简介");
    const std::string riding =
        groupOf("100002", {"10086"}, platform::ImGroupStylePrivateMemberCanInvite, "周末骑行群")->groupId();
    const size_t groups = ImClient::shared().myImGroups().size();
    const struct {
        const char* screen;
        std::function<std::vector<std::string>()> shows;  // what it shows once it failed
        std::vector<std::string> expected;
    } cases[] = {
        {"the group details as they open",
         [&] {
             network(Status::NotReachable);
             push(GroupChatDetailController::create("GroupChatDetailController", "", riding));
             finishAll();
             return hints();
         },
         {"group.fetchInfoFail"}},
        {"leaving the group",
         [&] {
             push(GroupChatDetailController::create("GroupChatDetailController", "", riding));
             finishAll();
             network(Status::NotReachable);
             driver.tap(GroupChatDetailController::kLeaveTitle);
             finishAll();
             return hints();
         },
         {"group.leaveFail"}},
        {"creating a group",
         [&] {
             auto screen = std::make_shared<CreateGroupViewController>();
             push(screen);
             driver.type(*screen->textField(), "夜跑群");
             network(Status::NotReachable);
             auto picker = std::make_shared<ContactSelectionViewController>();
             screen->viewController(*picker, {user("100002", "周知远")});
             finishAll();
             return hints();
         },
         {"group.create.fail"}},
        {"the public groups as they open",
         [&] {
             network(Status::NotReachable);
             auto list = std::make_shared<PublicGroupListViewController>();
             push(list);
             finishAll();
             return std::vector<std::string>{list->footerView()->label()->text()};
         },
         {"loadDataFailed"}},
        {"joining a public group",
         [&] {
             push(std::make_shared<PublicGroupDetailViewController>(publicGroup));
             finishAll();
             network(Status::NotReachable);
             driver.tap("group.join");
             finishAll();
             return hints();
         },
         {"group.join.fail"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        EXPECT_EQ(c.shows(), c.expected);
        network(Status::WiFi);
        clearHints();
    }
    ASSERT_EQ(ImClient::shared().myImGroups().size(), groups) << "no group joined, made or left";
    EXPECT_EQ(imService->groupOwnedBy(hx("10086"), "夜跑群"), "");
}

}  // namespace
}  // namespace friends_testing
