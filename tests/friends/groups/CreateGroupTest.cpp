/*
 * Tests the group creation screen. Each test either pushes a CreateGroupViewController via the
 * fixture's push, or reaches it from the group list. The test sets the name, description and two
 * switches, then calls the screen's viewController(picker, chosen) as the picker's completion,
 * which asks the member's client to create the group. finishAll lets the service answer, and
 * newest() reads the created group from myImGroups. The checks cover the style chosen by the
 * switches, the invitee limit, blank names, failures and a screen gone before the answer.
 */
#include "foundation/input/EMTextView.h"
#include "friends/groups/CreateGroupViewController.h"
#include "friends/groups/GroupListViewController.h"
#include "friends/picker/ContactSelectionViewController.h"
#include "platform/core/Json.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Testing.h"
#include "tests/friends/groups/GroupScreensTest.h"

namespace friends_testing {
namespace {

using platform::ImClient;

// Adds opening the screen, reading the newest group and making long lists of invitees.
class CreateGroupTest : public GroupScreensTest {
protected:
    std::shared_ptr<CreateGroupViewController> open()
    {
        auto screen = std::make_shared<CreateGroupViewController>();
        push(screen);
        return screen;
    }

    // The group the member's client got last, or null.
    platform::ImGroupPtr newest() const
    {
        auto groups = ImClient::shared().myImGroups();
        // The last of myImGroups. Null when the member has no group, which the checks treat as
        // nothing created.
        return groups.empty() ? nullptr : groups.back();
    }

    std::vector<FriendDataPtr> manyUsers(size_t count)
    {
        std::vector<FriendDataPtr> list;
        for (size_t i = 0; i < count; ++i) {
            // Ids run from 200000 up. With count 200, that is 200000 to 200199, named 成员0 to
            // 成员199.
            list.push_back(user(std::to_string(200000 + i), "成员" + std::to_string(i)));
        }
        return list;
    }
};

TEST_F(CreateGroupTest, EachSwitchCombinationGivesItsStyle)
{
    struct Case {
        bool typeOn;
        bool memberOn;
        platform::ImGroupStyle style;
        std::string typeLabel;
        std::string memberTitle;
        std::string memberLabel;
    };
    // The two switches map to four styles: type off or on chooses private or public, and the
    // member switch chooses invite rights or open joining.
    const std::vector<Case> cases = {
        {false, false, platform::ImGroupStylePrivateOnlyOwnerInvite, "group.create.private",
         "group.create.occupantPermissions", "group.create.unallowedOccupantInvite"},
        {false, true, platform::ImGroupStylePrivateMemberCanInvite, "group.create.private",
         "group.create.occupantPermissions", "group.create.allowedOccupantInvite"},
        {true, false, platform::ImGroupStylePublicJoinNeedApproval, "group.create.public",
         "group.create.occupantJoinPermissions", "group.create.needApply"},
        {true, true, platform::ImGroupStylePublicOpenJoin, "group.create.public",
         "group.create.occupantJoinPermissions", "group.create.open"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "public " << c.typeOn << ", member switch " << c.memberOn);
        auto screen = open();
        if (c.typeOn) {
            // The type switch is tapped before the member switch. Tapping type resets member, so
            // the other order would lose the member switch.
            driver.tap(*screen->groupTypeSwitch);
        }
        if (c.memberOn) {
            driver.tap(*screen->groupMemberSwitch);
        }
        driver.settle();
        EXPECT_EQ(screen->isPublic, c.typeOn);
        EXPECT_EQ(screen->isMemberOn, c.memberOn);
        EXPECT_EQ(screen->groupTypeLabel->text(), c.typeLabel);
        EXPECT_EQ(screen->groupMemberTitleLabel->text(), c.memberTitle);
        EXPECT_EQ(screen->groupMemberLabel->text(), c.memberLabel);
        EXPECT_EQ(CreateGroupViewController::styleFor(c.typeOn, c.memberOn), c.style);

        driver.type(*screen->textField(), "周末群");
        auto picker = std::make_shared<ContactSelectionViewController>();
        // Called directly with nobody chosen, as the picker's completion would. True means
        // creation was started.
        ASSERT_TRUE(screen->viewController(*picker, {}));
        finishAll();
        auto group = newest();
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->groupSetting().groupStyle, c.style);
        // Every style creates a group of at most 200 users.
        EXPECT_EQ(group->groupSetting().maxUsersCount, 200);
        EXPECT_EQ(group->occupants(), std::vector<std::string>{me}) << "nobody chosen: no invitees";
        // Each case opens a fresh screen and clears hints, so one case's messages do not reach the
        // next.
        clearHints();
    }
}

TEST_F(CreateGroupTest, TheTypeSwitchResetsTheMemberSwitch)
{
    auto screen = open();
    driver.tap(*screen->groupMemberSwitch);
    driver.settle();
    EXPECT_TRUE(screen->isMemberOn);
    EXPECT_EQ(screen->groupMemberLabel->text(), "group.create.allowedOccupantInvite");

    // Public now: the member switch is off again, so joining needs approval.
    driver.tap(*screen->groupTypeSwitch);
    driver.settle();
    EXPECT_TRUE(screen->isPublic);
    EXPECT_FALSE(screen->groupMemberSwitch->isOn());
    EXPECT_FALSE(screen->isMemberOn);
    EXPECT_EQ(screen->groupMemberLabel->text(), "group.create.needApply");

    // Member on, then type off again: the member switch is reset once more and the labels return
    // to the private wording.
    driver.tap(*screen->groupMemberSwitch);
    driver.tap(*screen->groupTypeSwitch);
    driver.settle();
    EXPECT_FALSE(screen->isPublic);
    EXPECT_FALSE(screen->isMemberOn);
    EXPECT_EQ(screen->groupMemberTitleLabel->text(), "group.create.occupantPermissions");
    EXPECT_EQ(screen->groupMemberLabel->text(), "group.create.unallowedOccupantInvite");
}

TEST_F(CreateGroupTest, AnEmptyOrBlankNameIsRefusedBeforeThePicker)
{
    auto screen = open();
    // Spaces of every kind, line breaks and invisible format characters show no name, as nothing does.
    for (const std::string name : {"", "   ", "\u3000", " \n ", "\u200F\u200E\u200F", "\u2060\uFEFF", "\u202A "}) {
        SCOPED_TRACE("[" + name + "]");
        // The field is cleared each round so names do not add up.
        driver.clearText(*screen->textField());
        if (!name.empty()) {
            driver.type(*screen->textField(), name);
        }
        driver.tap("group.create.addOccupant");
        driver.settle();
        ASSERT_TRUE(driver.isAlertShown());
        EXPECT_TRUE(driver.hasText("提示"));
        // The prompt text shows twice, once as the field's placeholder and once in the alert.
        EXPECT_EQ(driver.findAll("group.create.inputName").size(), 2u) << "the field's placeholder and the alert's message";
        driver.tapAlertButton("确定");
        finishAll();
        EXPECT_EQ(top<CreateGroupViewController>(), screen) << "no picker";
    }

    driver.clearText(*screen->textField());
    // A name with spaces around it is accepted. Only names with nothing visible are refused.
    driver.type(*screen->textField(), " 周末 ");
    driver.tap("group.create.addOccupant");
    finishAll();
    EXPECT_FALSE(driver.isAlertShown());
    EXPECT_NE(top<ContactSelectionViewController>(), nullptr) << driver.dump();
    EXPECT_FALSE(screen->textField()->isEditing());
}

TEST_F(CreateGroupTest, TwoHundredChosenAreRefusedAndOneHundredNinetyNineAccepted)
{
    auto screen = open();
    driver.type(*screen->textField(), "大群");
    auto picker = std::make_shared<ContactSelectionViewController>();
    // 200 invitees plus the owner would be 201, so the screen refuses before creating anything and
    // shows group.maxUserCount.
    EXPECT_FALSE(screen->viewController(*picker, manyUsers(200)));
    driver.settle();
    EXPECT_TRUE(driver.hasText("group.maxUserCount")) << driver.dump();
    driver.tapAlertButton("确定");
    EXPECT_TRUE(ImClient::shared().myImGroups().empty()) << "nothing created";

    // 199 invitees plus the owner make exactly 200.
    EXPECT_TRUE(screen->viewController(*picker, manyUsers(199)));
    finishAll();
    auto group = newest();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->groupOccupantsCount(), 200) << "the owner and the 199 invited";
}

TEST_F(CreateGroupTest, ThePickerCreatesTheGroupWithItsEntriesAndTheMemberDisplayName)
{
    std::shared_ptr<GroupListener> heard;
    // A second client for 100003 whose listener collects the welcome text.
    otherClient("100003", &heard);
    followUsers({userJson("100002", "周知远"), userJson("100003", "苏晴")});
    auto root = std::make_shared<GroupListViewController>();
    showInTab(root);
    // The creation screen is reached from the group list, which must later list the new group.
    root->createGroup();
    finishAll();
    auto screen = top<CreateGroupViewController>();
    ASSERT_NE(screen, nullptr) << driver.dump();
    EXPECT_EQ(screen->title(), "title.createGroup");
    EXPECT_TRUE(screen->textView()->isShowingPlaceholder());

    driver.type(*screen->textField(), "读书会");
    driver.tap("group.create.addOccupant");
    finishAll();
    ASSERT_NE(top<ContactSelectionViewController>(), nullptr);
    driver.tap("苏晴");
    driver.tap("周知远");
    driver.settle();
    // "确定(2)" is doneWithCount for two chosen people.
    driver.tap("确定(2)");
    finishAll();

    EXPECT_EQ(hints(), std::vector<std::string>{"group.create.success"});
    EXPECT_EQ(top<GroupListViewController>(), root) << "the picker and the creation screen are gone";
    auto group = newest();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->groupSubject(), "读书会");
    EXPECT_EQ(group->groupDescription(), "") << "the placeholder is not sent";
    EXPECT_EQ(group->owner(), me);
    // Occupants are the owner, then the invitees in the order they were tapped.
    EXPECT_EQ(group->occupants(), (std::vector<std::string>{me, hx("100003"), hx("100002")})) << "in the chosen order";
    EXPECT_EQ(group->groupSetting().groupStyle, platform::ImGroupStylePrivateOnlyOwnerInvite);
    // The welcome names the inviter as people know her, not by her account name.
    ASSERT_TRUE(waitFor([&] { return !heard->welcomes.empty(); }));
    // group.somebodyInvite filled with the member's display name and the subject.
    EXPECT_EQ(heard->welcomes.front(), "林小月邀请你加入群组 读书会");
    EXPECT_EQ(root->dataSource.size(), 1u) << "My groups hears of it from the client";
}

TEST_F(CreateGroupTest, AFailedCreationHintsAndKeepsTheEntries)
{
    auto screen = open();
    driver.type(*screen->textField(), "夜跑群");
    driver.type(*screen->textView(), "每周三晚");
    driver.tap(*screen->groupTypeSwitch);
    driver.settle();
    // Offline, creation fails with a hint. The screen stays on top with the name, description and
    // public switch as entered, so the user can retry.
    setOnline(false);
    auto picker = std::make_shared<ContactSelectionViewController>();
    EXPECT_TRUE(screen->viewController(*picker, {user("100002", "周知远")}));
    finishAll();
    EXPECT_EQ(hints(), std::vector<std::string>{"group.create.fail"});
    EXPECT_EQ(top<CreateGroupViewController>(), screen);
    EXPECT_EQ(screen->textField()->text(), "夜跑群");
    EXPECT_EQ(screen->textView()->text(), "每周三晚");
    EXPECT_TRUE(screen->isPublic);
    EXPECT_TRUE(ImClient::shared().myImGroups().empty());

    // Another try once back online.
    clearHints();
    setOnline(true);
    // The same screen retries. The kept description and public-with-approval style reach the
    // created group.
    EXPECT_TRUE(screen->viewController(*picker, {user("100002", "周知远")}));
    finishAll();
    auto group = ImClient::shared().myImGroups();
    ASSERT_EQ(group.size(), 1u);
    EXPECT_EQ(group[0]->groupDescription(), "每周三晚");
    EXPECT_EQ(group[0]->groupSetting().groupStyle, platform::ImGroupStylePublicJoinNeedApproval);
}

TEST_F(CreateGroupTest, AnAnswerForAScreenThatIsGoneIsIgnored)
{
    auto screen = std::make_shared<CreateGroupViewController>();
    std::weak_ptr<CreateGroupViewController> weak = screen;
    push(screen);
    driver.type(*screen->textField(), "走开的群");
    auto picker = std::make_shared<ContactSelectionViewController>();
    EXPECT_TRUE(screen->viewController(*picker, {}));
    // The screen is popped and released before the service answers. The group is still made, but
    // no hint shows.
    screen->navigationController()->popViewController(false);
    screen.reset();
    finishAll();
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(hints().empty());
    EXPECT_EQ(ImClient::shared().myImGroups().size(), 1u) << "the group is made all the same";
}

}  // namespace
}  // namespace friends_testing
