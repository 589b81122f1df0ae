/*
 * Tests the group details screen against groups created directly in the in-process
 * instant-messaging service. Each test builds a group with groupOf, opens the details screen
 * through open, and drives it with taps, typing and alert buttons through the driver. The fixture
 * answers "friend/usersInfo" itself: it splits the "hxkeys" parameter and returns the kNames
 * entries whose account names match. If membersReply has been set under the mutex, it returns that
 * fixed body instead. Failure paths are reached mostly by setting the member's connection state to
 * disconnected and, where the test goes on, back to connected.
 */
#include <algorithm>
#include <mutex>

#include "foundation/alerts/EMAlertView.h"
#include "foundation/text/Localized.h"
#include "foundation/account/KeptGroupNames.h"
#include "foundation/account/TvTools.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "foundation/screens/BaseViewController.h"
#include "friends/groups/GroupChatDetailController.h"
#include "friends/picker/ContactSelectionViewController.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Json.h"
#include "platform/core/NotificationCenter.h"
#include "platform/im/ImClient.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/PopupAlert.h"
#include "platform/ui/PopupOverlay.h"
#include "platform/ui/PopupSheet.h"
#include "platform/ui/Testing.h"
#include "tests/friends/FriendsTest.h"

namespace friends_testing {
namespace {

using platform::ImClient;

// Member numbers with their display names, for the usersInfo handler and the picker's users. A
// number missing from this map is never answered by the handler.
const std::map<std::string, std::string> kNames = {{"10086", "林小月"}, {"100002", "周知远"}, {"100003", "苏晴"},
                                                   {"100004", "陈默"},   {"100005", "Ann"},    {"100006", "王一帆"}};

// Hears group invitations on another member's client.
class InvitationListener : public platform::ImChatDelegate {
public:
    // The message text of each group invitation, in the order the invitations arrive.
    std::vector<std::string> welcomes;
    void onImGroupInvitation(const std::string&, const std::string&, const std::string& message) override
    {
        welcomes.push_back(message);
    }
};

class GroupDetailsTest : public FriendsTest {
protected:
    void SetUp() override
    {
        FriendsTest::SetUp();
        // These strings replace the base set for this suite. The screen fills the "%@" and "%d"
        // slots itself. For example, the welcome expected in the invitation test is
        // group.somebodyInvite filled with the inviter's name and the group's subject.
        setLocalizedStrings(R"json({"ok": "确定", "cancel": "取消", "prompt": "提示", "sureToDelete": "确定要删除吗？",
                              "doneWithCount": "确定(%d)", "group.somebodyInvite": "%@邀请你加入群组 %@",
                              "group.create.inputName": "请输入群组名称"})json");
        // `me` is the logged-in member's account name, used for connection states and ownership
        // queries.
        me = logInIm();
        // The members' profiles, by account name, in the order asked; "null" and "[]" as asked.
        server().handle("POST", "/a2a/friend/usersInfo", [this](const testing_support::RecordedRequest& request) {
            // Takes the same mutex that a test holds when it writes membersReply.
            std::lock_guard lock(mutex);
            if (!membersReply.empty()) {
                return testing_support::CannedReply::json(membersReply);
            }
            platform::Json list = platform::Json::array();
            std::string names = request.parameter("hxkeys");
            size_t start = 0;
            // The `<=` and the clamped find also handle the last name after the final comma. For
            // "a,b": the first comma is at 1, giving "a"; the next find clamps to 3, giving "b";
            // start becomes 4 and the loop stops. An empty parameter yields one empty name, which
            // matches nothing, so the list stays empty.
            while (start <= names.size()) {
                const size_t comma = std::min(names.find(',', start), names.size());
                const std::string name = names.substr(start, comma - start);
                for (const auto& [pomar, userName] : kNames) {
                    if (hx(pomar) == name) {
                        list.push_back(userJson(pomar, userName));
                    }
                }
                start = comma + 1;
            }
            return testing_support::CannedReply::json(listReply(list));
        });
    }

    // The member numbers become account names. The subject is always "读书会", and the style and
    // maximum default to a group of 200 where members may invite. The settle lets the shared
    // client see the new group before a screen asks for it.
    std::string groupOf(const std::string& ownerPomar, const std::vector<std::string>& memberPomars,
                        platform::ImGroupStyle style = platform::ImGroupStylePrivateMemberCanInvite, int maximum = 200)
    {
        std::vector<std::string> members;
        for (const auto& pomar : memberPomars) {
            members.push_back(hx(pomar));
        }
        platform::ImGroupSetting setting;
        setting.groupStyle = style;
        setting.maxUsersCount = maximum;
        const std::string id = imService->createGroupAs(hx(ownerPomar), "读书会", members, setting);
        settle();
        return id;
    }

    // A plain root screen is shown first, and the details screen is pushed over it without
    // animation. The stack is then the root followed by the details screen.
    std::shared_ptr<GroupChatDetailController> open(const std::string& groupId)
    {
        auto root = std::make_shared<BaseViewController>();
        showInTab(root);
        auto details = GroupChatDetailController::create("GroupChatDetailController", "", groupId);
        details->setTitle("群组详情");
        root->navigationController()->pushViewController(details, false);
        finishAll();
        return details;
    }

    void finishAll()
    {
        // Each round waits for the requests in flight and then settles. A request that a
        // completion starts in one round is finished by a later round, up to three rounds.
        for (int i = 0; i < 3; ++i) {
            finishRequests();
            settle();
        }
    }

    // Collects the non-empty label texts of each cell in the header, in subview order. The invite
    // cell adds "邀请", and a cell whose labels are all empty adds nothing.
    static std::vector<std::string> gridNames(GroupChatDetailController& details)
    {
        std::vector<std::string> names;
        for (const auto& cell : details.headView->subviews()) {
            for (const auto& part : cell->subviews()) {
                auto label = std::dynamic_pointer_cast<ui::Label>(part);
                if (label && !label->text().empty()) {
                    names.push_back(label->text());
                }
            }
        }
        return names;
    }

    std::string me;
    std::mutex mutex;
    // While this string is empty, the handler builds its reply from kNames.
    std::string membersReply;
};

// The owner's screen asks usersInfo once, with the owner's account first and then the members in
// creation order. occupantType 0 marks the owner. Four members and the invite cell make five
// cells, which fit in one row, so the header is 105 high.
TEST_F(GroupDetailsTest, TheOwnerSeesTheGridTheInviteCellTheArrowAndDismiss)
{
    const std::string id = groupOf("10086", {"100002", "100003", "100004"});
    auto details = open(id);
    EXPECT_EQ(details->groupName->text(), "读书会");
    EXPECT_EQ(details->occupantType, 0);
    auto requests = requestsTo("friend/usersInfo");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].parameter("hxkeys"),
              hx("10086") + "," + hx("100002") + "," + hx("100003") + "," + hx("100004"));
    EXPECT_EQ(gridNames(*details), (std::vector<std::string>{"林小月", "周知远", "苏晴", "陈默", "邀请"}));
    EXPECT_EQ(details->loginOutBtn->currentTitle(), GroupChatDetailController::kDismissTitle);
    EXPECT_FALSE(details->rightArrow->isHidden());
    EXPECT_EQ(details->headViewHeight, 105);
    EXPECT_EQ(details->segeMentViewHeight, 0.5);
    auto hud = HUD(*details);
    EXPECT_TRUE(hud && hud->isHidden());
}

// Five cells go in a row. The gap is 11 at 320 points wide and 20 at 375. One row gives a header
// 105 high, and a second row adds 90, giving 195.
TEST_F(GroupDetailsTest, TheGridHasFiveCellsARowOnNarrowAndWideScreens)
{
    struct Case {
        double width;
        std::vector<std::string> members;  // besides the owner
        int gap;
        double height;
    };
    const std::vector<Case> cases = {
        {320, {"100002", "100003", "100004"}, 11, 105},
        {375, {"100002", "100003", "100004"}, 20, 105},
        {320, {"100002", "100003", "100004", "100005"}, 11, 195},
        {375, {"100002", "100003", "100004", "100005"}, 20, 195},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " wide, " << c.members.size() + 1 << " members");
        ui::Screen::setBounds(ui::Rect(0, 0, c.width, 568));
        window = std::make_shared<ui::Window>();
        auto details = open(groupOf("10086", c.members));
        EXPECT_EQ(GroupChatDetailController::gridGap(c.width), c.gap);
        EXPECT_EQ(details->headViewHeight, c.height);
        EXPECT_EQ(details->headView->height(), c.height);
        const auto cells = details->headView->subviews();
        ASSERT_EQ(cells.size(), c.members.size() + 2) << "members and the invite cell";
        // The second cell starts one gap plus one cell and gap further along. At 320 points that
        // is 11 + 61 = 72.
        EXPECT_EQ(cells[1]->frame(), ui::Rect(c.gap + (c.gap + 50), 15, 50, 75));
        const size_t invite = c.members.size() + 1;
        // The owner sits at index 0, so the invite cell's index is the member count plus one. With
        // three members at 375 points: index 4, x = 20 + 70·4 = 300, y = 15. With four members:
        // index 5, which wraps to row 1 at x = gap, y = 105.
        EXPECT_EQ(cells[invite]->frame(),
                  ui::Rect(c.gap + (c.gap + 50) * double(invite % 5), double(invite / 5) * 90 + 15, 50, 75));
        EXPECT_GT(details->midView->frame().y(), c.height);
    }
    // Puts back the bounds the other tests expect.
    ui::Screen::setBounds(ui::Rect(0, 0, 375, 667));
}

TEST_F(GroupDetailsTest, AMemberSeesTheInviteCellOnlyWhereMembersInvite)
{
    struct Case {
        platform::ImGroupStyle style;
        bool invite;
    };
    // In each case the group belongs to 100002, so the logged-in member is an occupant, not the
    // owner.
    for (const Case& c : {Case{platform::ImGroupStylePrivateMemberCanInvite, true},
                          Case{platform::ImGroupStylePrivateOnlyOwnerInvite, false},
                          Case{platform::ImGroupStylePublicOpenJoin, false}}) {
        SCOPED_TRACE(int(c.style));
        auto details = open(groupOf("100002", {"10086", "100003", "100004"}, c.style));
        EXPECT_EQ(details->occupantType, 1);
        EXPECT_EQ(details->loginOutBtn->currentTitle(), GroupChatDetailController::kLeaveTitle);
        EXPECT_TRUE(details->rightArrow->isHidden());
        const auto names = gridNames(*details);
        EXPECT_EQ(std::count(names.begin(), names.end(), "邀请"), c.invite ? 1 : 0);
        EXPECT_EQ(details->headViewHeight, 105) << "the invite cell's place counts all the same";
        // A member's tap on the name row asks nothing.
        details->changeGroupName(nullptr);
        driver.settle();
        EXPECT_FALSE(driver.isAlertShown());
    }
}

TEST_F(GroupDetailsTest, AMemberTapOpensTheProfileByMemberNumber)
{
    auto details = open(groupOf("10086", {"100002", "100003"}));
    // Subview 2 is the second member after the owner, which is 100003. The profile route receives
    // the member number, not the chat account name.
    driver.tap(*details->headView->subviews()[2]);
    driver.settle();
    auto profile = top<RecordingProfile>();
    ASSERT_NE(profile, nullptr) << driver.dump();
    EXPECT_EQ(profile->pomarId, "100003");
}

TEST_F(GroupDetailsTest, AFailedFetchHintsAndLeavesTheLayout)
{
    // Disconnecting before opening makes the group fetch fail, so usersInfo is never asked. The
    // connection is set back to connected at the end, so teardown finds it online.
    imService->setConnectionState(me, platform::ImConnectionDisconnected);
    settle();
    auto details = open(groupOf("100002", {"10086"}));
    EXPECT_EQ(hints(), std::vector<std::string>{"group.fetchInfoFail"});
    EXPECT_TRUE(details->headView->subviews().empty());
    EXPECT_TRUE(requestsTo("friend/usersInfo").empty());
    EXPECT_EQ(details->loginOutBtn->currentTitle(), GroupChatDetailController::kLeaveTitle);
    imService->setConnectionState(me, platform::ImConnectionConnected);
    settle();
}

// A group that is not the member's any more (left, or dissolved while she
// was away) says so in place of the leave button, and offers nothing that
// needs membership: no leaving (which could only fail), no inviting, no
// push setting.
TEST_F(GroupDetailsTest, AGroupOneIsNoLongerInSaysSoAndOffersNothingOfAMember)
{
    // The first group is left through its own screen. The second is then destroyed by its owner,
    // and the assertion expects a false result from destroyGroupAs.
    const std::string left = groupOf("100002", {"10086", "100003"});
    auto details = open(left);
    driver.tap(GroupChatDetailController::kLeaveTitle);
    finishAll();
    ASSERT_TRUE(hints().empty());
    clearHints();
    const std::string dissolved = groupOf("100002", {"10086"});
    ASSERT_FALSE(imService->destroyGroupAs(hx("100002"), dissolved));
    settle();

    struct Case {
        std::string groupId;
        std::string says;
        bool listsMembers;
    };
    // A group that was left still lists its members, while a dissolved one lists none. In both,
    // the leave and dismiss titles are absent and the push switch is disabled.
    for (const auto& c : {Case{left, "group.notMember", true}, Case{dissolved, "group.dissolved", false}}) {
        SCOPED_TRACE(c.says);
        details = open(c.groupId);
        EXPECT_TRUE(hints().empty());
        ASSERT_NE(details->notMemberLabel, nullptr) << driver.dump();
        EXPECT_EQ(details->notMemberLabel->text(), c.says);
        EXPECT_TRUE(driver.hasText(c.says));
        EXPECT_TRUE(details->loginOutBtn->isHidden());
        EXPECT_FALSE(driver.hasText(GroupChatDetailController::kLeaveTitle));
        EXPECT_FALSE(driver.hasText(GroupChatDetailController::kDismissTitle));
        EXPECT_FALSE(details->open->isEnabled());
        const auto names = gridNames(*details);
        EXPECT_EQ(std::count(names.begin(), names.end(), "邀请"), 0);
        EXPECT_EQ(!names.empty(), c.listsMembers);
    }
}

// A group she is no longer in, whichever way it went (her own leave through
// this screen, the owner's dissolution): its details show its last name
// under 群聊名称 and the push switch off (and out of reach), at every width.
TEST_F(GroupDetailsTest, AGroupSheLeftOrThatWasDissolvedShowsItsLastNameAndThePushSwitchOff)
{
    // The application's keeper of group names, listening as it does.
    auto keeper = std::make_shared<kept_group_names::Keeper>();
    // The keeper listens on the shared client for this test only and is removed at the end.
    ImClient::shared().addImListener(keeper);
    platform::ImGroupSetting setting;
    const std::string left = imService->createGroupAs(hx("100002"), "周末露营群", {me}, setting);
    const std::string dissolved = imService->createGroupAs(hx("100002"), "读书会", {me}, setting);
    for (const auto& id : {left, dissolved}) {
        // Before refreshing, each group gets one incoming text message from its owner. The
        // assertion then expects both groups in the client's list.
        auto message = platform::makeImMessage(id, {platform::makeImTextBody("大家好")});
        message->from = hx("100002");
        message->messageType = platform::ImConversationTypeGroupChat;
        imService->injectMessage(*message, false);
    }
    ImClient::shared().refreshMyImGroups();
    settle();
    ASSERT_EQ(ImClient::shared().myImGroups().size(), 2u);

    auto details = open(left);
    // The tap on the leave title below, followed by the owner's destroyGroupAs, empties the
    // member's group list, as the assertion after them checks.
    EXPECT_TRUE(details->open->isOn()) << "a member's pushes are on";
    driver.tap(GroupChatDetailController::kLeaveTitle);
    finishAll();
    ASSERT_FALSE(imService->destroyGroupAs(hx("100002"), dissolved));
    settle();
    ASSERT_TRUE(ImClient::shared().myImGroups().empty());

    struct Case {
        std::string groupId;
        std::string name;
        std::string says;
    };
    const Case cases[] = {{left, "周末露营群", "group.notMember"}, {dissolved, "读书会", "group.dissolved"}};
    for (const double width : {320.0, 375.0, 414.0}) {
        // Each width has its own screen height: 568 at 320 points, 667 at 375 and 736 at 414.
        ui::Screen::setBounds(ui::Rect(0, 0, width, width == 320 ? 568 : width == 375 ? 667 : 736));
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name + " at " + std::to_string(int(width)));
            details = open(c.groupId);
            EXPECT_EQ(details->notMemberLabel ? details->notMemberLabel->text() : "", c.says);
            EXPECT_EQ(details->groupName->text(), c.name);
            EXPECT_TRUE(driver.hasText(c.name));
            EXPECT_FALSE(details->open->isOn());
            EXPECT_FALSE(details->open->isEnabled());
            // Both the push switch and the name label must end within the screen width.
            EXPECT_LE(details->open->frame().maxX(), width);
            EXPECT_LE(details->groupName->frame().maxX(), width);
        }
    }
    ui::Screen::setBounds(ui::Rect(0, 0, 375, 667));
    ImClient::shared().removeImListener(keeper);
}

// Malformed usersInfo bodies: object data, null data, an array with a null and a number around one
// valid user, and a bare array instead of an envelope. Only the valid user and the invite cell
// reach the grid, and the owner's button still reads dismiss.
TEST_F(GroupDetailsTest, BadMemberRepliesGiveAClearGrid)
{
    struct Case {
        std::string reply;
        std::vector<std::string> names;
    };
    const std::vector<Case> cases = {
        {listReply(platform::Json::object()), {"邀请"}},
        {listReply(nullptr), {"邀请"}},
        {listReply(platform::Json::array({nullptr, userJson("100002", "周知远"), 7})), {"周知远", "邀请"}},
        {"[1,2]", {"邀请"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        {
            std::lock_guard lock(mutex);
            membersReply = c.reply;
        }
        auto details = open(groupOf("10086", {"100002"}));
        EXPECT_EQ(gridNames(*details), c.names);
        EXPECT_EQ(details->loginOutBtn->currentTitle(), GroupChatDetailController::kDismissTitle);
    }
    // A failed request hides the indicator and changes nothing.
    reply("friend/usersInfo", testing_support::CannedReply::dropped());
    auto details = open(groupOf("10086", {"100002"}));
    EXPECT_TRUE(details->headView->subviews().empty());
    auto hud = HUD(*details);
    EXPECT_TRUE(hud && hud->isHidden());
}

TEST_F(GroupDetailsTest, AGroupWithoutOwnerOrOccupantsRequestsNothing)
{
    // This group has only an id, with no owner and no occupants. The data source is reloaded
    // directly rather than through open.
    auto group = std::make_shared<platform::ImGroup>("lost");
    auto details = std::make_shared<GroupChatDetailController>(group);
    details->loadViewIfNeeded();
    details->reloadDataSource();
    settle();
    EXPECT_EQ(details->occupantType, 1) << "no owner: not the member's own";
    EXPECT_TRUE(details->dataSource.empty());
    EXPECT_EQ(gridNames(*details), std::vector<std::string>{"邀请"}) << "members of style 1 may invite";
    EXPECT_TRUE(requestsTo("friend/usersInfo").empty());
}

TEST_F(GroupDetailsTest, InvitingChecksTheMaximumAndWelcomesTheInvitees)
{
    // A second client on the same service, logged in as 100005, receives the invitation that the
    // owner's screen sends.
    auto invitee = platform::ImClient::create(imService, home() + "/invitee");
    bool loggedIn = false;
    invitee->loginImAccount(hx("100005"), hx("100005"),
                            [&](const platform::ImLoginInfo&, const platform::ImErrorOpt&) { loggedIn = true; });
    ASSERT_TRUE(waitFor([&] { return loggedIn; }));
    auto listener = std::make_shared<InvitationListener>();
    invitee->addImListener(listener);

    // Three occupants in a group of at most five.
    auto details = open(groupOf("10086", {"100002", "100003"}, platform::ImGroupStylePrivateMemberCanInvite, 5));
    auto picker = std::make_shared<ContactSelectionViewController>();
    // Converts member numbers into picker entries through the same JSON shape the service sends.
    auto users = [](std::vector<std::string> pomars) {
        std::vector<FriendDataPtr> list;
        for (const auto& pomar : pomars) {
            list.push_back(FriendData::fromDictionary(userJson(pomar, kNames.at(pomar))));
        }
        return list;
    };
    // One above the limit: refused with the alert, the picker stays.
    EXPECT_FALSE(details->viewController(*picker, users({"100004", "100005", "100006"})));
    driver.settle();
    EXPECT_TRUE(driver.hasText("群组人数已达上限") || driver.hasText("group.maxUserCount")) << driver.dump();
    driver.tapAlertButton("确定");
    // Nobody chosen: nothing happens.
    EXPECT_FALSE(details->viewController(*picker, {}));
    EXPECT_FALSE(driver.isAlertShown());

    // Exactly full is allowed.
    EXPECT_TRUE(details->viewController(*picker, users({"100005", "100004"})));
    platform::DispatchQueue::global().waitUntilIdle();
    finishAll();
    EXPECT_EQ(gridNames(*details),
              (std::vector<std::string>{"林小月", "周知远", "苏晴", "Ann", "陈默", "邀请"}));
    EXPECT_EQ(details->headViewHeight, 195);
    ASSERT_TRUE(waitFor([&] { return !listener->welcomes.empty(); }));
    EXPECT_EQ(listener->welcomes.front(), "林小月邀请你加入群组 读书会");
    // This listener is removed by raw pointer, whereas it was added as a shared pointer.
    invitee->removeImListener(listener.get());
}

TEST_F(GroupDetailsTest, AFailedInvitationKeepsTheGroupAndTheGrid)
{
    auto details = open(groupOf("10086", {"100002"}));
    auto shown = details->chatGroup;
    const auto before = gridNames(*details);
    // Offline, the picker still accepts the invitee, but the shown group object and the grid stay
    // the same and one hint appears.
    imService->setConnectionState(me, platform::ImConnectionDisconnected);
    settle();
    auto picker = std::make_shared<ContactSelectionViewController>();
    EXPECT_TRUE(details->viewController(*picker, {FriendData::fromDictionary(userJson("100003", "苏晴"))}));
    platform::DispatchQueue::global().waitUntilIdle();
    finishAll();
    EXPECT_EQ(details->chatGroup, shown);
    EXPECT_EQ(gridNames(*details), before);
    EXPECT_EQ(hints().size(), 1u);
    auto hud = HUD(*details);
    EXPECT_TRUE(hud && hud->isHidden());
}

TEST_F(GroupDetailsTest, TheInviteCellOpensThePickerWithTheMembersPreset)
{
    // Two followed users are available for the picker, and one of them (100002) is already in the
    // group.
    followUsers({userJson("100002", "周知远"), userJson("100005", "Ann")});
    auto details = open(groupOf("10086", {"100002"}));
    driver.tap("邀请");
    finishAll();
    auto picker = top<ContactSelectionViewController>();
    ASSERT_NE(picker, nullptr) << driver.dump();
    EXPECT_EQ(picker->selectedContacts.size(), 1u) << "周知远 is already in";
    EXPECT_EQ(picker->SelectedArray().size(), 2u);
}

TEST_F(GroupDetailsTest, ThePushSwitchSavesAndHintsWithoutTurningBack)
{
    auto details = open(groupOf("100002", {"10086"}));
    EXPECT_TRUE(details->open->isOn());
    // Turning pushes off is saved on the group and gives the success hint. The offline tap later
    // leaves the switch on and gives the fail hint.
    driver.tap(*details->open);
    finishAll();
    EXPECT_FALSE(details->open->isOn());
    EXPECT_EQ(hints(), std::vector<std::string>{"group.setting.success"});
    EXPECT_FALSE(details->chatGroup->isPushNotificationEnabled());
    clearHints();

    imService->setConnectionState(me, platform::ImConnectionDisconnected);
    settle();
    driver.tap(*details->open);
    finishAll();
    EXPECT_TRUE(details->open->isOn()) << "the switch keeps the member's position";
    EXPECT_EQ(hints(), std::vector<std::string>{"group.setting.fail"});
}

TEST_F(GroupDetailsTest, TheReportSheetSendsTheReasonWithTheGroup)
{
    const std::string id = groupOf("100002", {"10086"});
    auto details = open(id);
    struct Case {
        testing_support::CannedReply reply;
        std::string reason;
        bool alert;
        std::vector<std::string> hints;
    };
    // Three outcomes: a success envelope gives the confirmation alert and no hint; success 0 shows
    // the reply's message "不行" as a hint; a dropped reply gives the network hint.
    const std::vector<Case> cases = {
        {testing_support::CannedReply::json(listReply(platform::Json::object())), "色情低俗", true, {}},
        {testing_support::CannedReply::json(listReply(nullptr, 0)), "垃圾信息", false, {"不行"}},
        {testing_support::CannedReply::dropped(), "政治敏感", false, {"网络错误"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        server().clearRequests();
        reply("complaint/complain", c.reply);
        driver.tap("举报");
        driver.settle();
        EXPECT_TRUE(driver.hasText(GroupChatDetailController::kReportTitle));
        for (const char* choice : {"色情低俗", "政治敏感", "广告骚扰", "垃圾信息"}) {
            EXPECT_TRUE(driver.hasText(choice)) << choice;
        }
        driver.tap(c.reason);
        finishAll();
        auto requests = requestsTo("complaint/complain");
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].parameter("content"), c.reason);
        EXPECT_EQ(requests[0].parameter("complainType"), "group");
        EXPECT_EQ(requests[0].parameter("groupId"), id);
        EXPECT_EQ(requests[0].formParameters.size(), 5u) << "the reason, the kind, the group, ts and sign";
        EXPECT_EQ(driver.hasText("你的举报已提交审核,我们会尽快处理,感谢你的支持"), c.alert);
        EXPECT_EQ(hints(), c.hints);
        if (c.alert) {
            // The confirmation alert is closed before the next case opens the sheet again.
            driver.tapAlertButton(ui::PopupOverlay::defaultConfirmText());
        }
        auto hud = HUD(*details);
        EXPECT_TRUE(hud && hud->isHidden());
        clearHints();
    }
}

TEST_F(GroupDetailsTest, ClearingPostsTheGroupIdOnlyAfterOk)
{
    const std::string id = groupOf("100002", {"10086"});
    auto details = open(id);
    std::vector<std::string> posted;
    // The observer collects the group id carried by each "RemoveAllMessages" post. Cancel posts
    // nothing, and only OK posts, once.
    platform::NotificationCenter::defaultCenter().addObserver(
        this, "RemoveAllMessages",
        [&](const platform::Notification& note) { posted.push_back(note.objectAs<std::string>()); });
    driver.tap("清空聊天记录");
    driver.settle();
    EXPECT_TRUE(driver.hasText("确定要删除吗？"));
    driver.tapAlertButton("取消");
    EXPECT_TRUE(posted.empty());
    driver.tap("清空聊天记录");
    driver.settle();
    driver.tapAlertButton("确定");
    // The observer is removed before the check because its block holds a reference to the local
    // `posted`.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    EXPECT_EQ(posted, std::vector<std::string>{id});
}

TEST_F(GroupDetailsTest, RenamingShowsTheNewSubjectOnceTheClientTookIt)
{
    const std::string id = groupOf("10086", {"100002"});
    auto details = open(id);
    // After OK and the requests, both the label and the client's group subject show the new name.
    driver.tap("群聊名称");
    driver.settle();
    ASSERT_TRUE(driver.isAlertShown());
    auto field = driver.findByClassName("TextField");
    ASSERT_NE(field, nullptr) << driver.dump();
    driver.type(*field, "新读书会");
    driver.tapAlertButton("确定");
    finishAll();
    EXPECT_EQ(details->groupName->text(), "新读书会");
    EXPECT_EQ(ImClient::shared().lookUpImGroup(id)->groupSubject(), "新读书会");

    // Refused: hinted, the old subject stays.
    imService->setConnectionState(me, platform::ImConnectionDisconnected);
    settle();
    driver.tap("群聊名称");
    driver.settle();
    driver.type(*driver.findByClassName("TextField"), "别的名字");
    driver.tapAlertButton("确定");
    finishAll();
    EXPECT_EQ(details->groupName->text(), "新读书会");
    EXPECT_EQ(hints().size(), 1u);
}

TEST_F(GroupDetailsTest, AnEmptyOrBlankNameIsRefusedWithAHintAndNothingSent)
{
    const std::string id = groupOf("10086", {"100002"});
    auto details = open(id);
    // "" is pressing "确定" without typing.
    for (const std::string name : {"", "   ", " \t ", "\u3000\u3000", "\u00a0", "\u200F\u200E\u200F", "\u2028\u2063"}) {
        SCOPED_TRACE("[" + name + "]");
        driver.tap("群聊名称");
        driver.settle();
        ASSERT_TRUE(driver.isAlertShown());
        if (!name.empty()) {
            driver.type(*driver.findByClassName("TextField"), name);
        }
        driver.tapAlertButton("确定");
        finishAll();
        EXPECT_EQ(hints(), std::vector<std::string>{"请输入群组名称"});
        EXPECT_EQ(details->groupName->text(), "读书会");
        EXPECT_EQ(ImClient::shared().lookUpImGroup(id)->groupSubject(), "读书会");
        clearHints();
    }
    // A name with blanks around it goes as typed.
    driver.tap("群聊名称");
    driver.settle();
    // The surrounding spaces are kept, not trimmed, in both the label and the group subject.
    driver.type(*driver.findByClassName("TextField"), " 周六读书会 ");
    driver.tapAlertButton("确定");
    finishAll();
    EXPECT_TRUE(hints().empty());
    EXPECT_EQ(details->groupName->text(), " 周六读书会 ");
    EXPECT_EQ(ImClient::shared().lookUpImGroup(id)->groupSubject(), " 周六读书会 ");
}

TEST_F(GroupDetailsTest, TheOwnerDismissesWhateverTheMembersReplyDoes)
{
    struct Case {
        const char* name;
        testing_support::CannedReply members;
        bool held;
    };
    // The owner's dismissal must work whether the members request is dropped, refused with a 500
    // or held unanswered.
    const std::vector<Case> cases = {
        {"the members' profiles fail", testing_support::CannedReply::dropped(), false},
        {"refused", testing_support::CannedReply::failure(500), false},
        {"not answered yet", testing_support::CannedReply::json(listReply(platform::Json::array())).heldBack(), true},
    };
    // The instant-messaging answers and the main queue, without waiting for a held request.
    auto settleScreens = [this] {
        for (int i = 0; i < 3; ++i) {
            driver.settle();
            platform::DispatchQueue::global().waitUntilIdle();
            driver.settle();
        }
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server().clearRequests();
        server().holdAgain();
        reply("friend/usersInfo", c.members);
        const std::string id = groupOf("10086", {"100002"});
        std::shared_ptr<GroupChatDetailController> details;
        // The held case pushes the screen by hand, since open's finishAll would block on the
        // unanswered request. It then waits until that request has reached the server.
        if (c.held) {
            auto root = std::make_shared<BaseViewController>();
            showInTab(root);
            details = GroupChatDetailController::create("GroupChatDetailController", "", id);
            root->navigationController()->pushViewController(details, false);
            settleScreens();
            ASSERT_TRUE(server().waitForRequests(1));
            settleScreens();
            EXPECT_EQ(requestsTo("friend/usersInfo").size(), 1u);
        } else {
            details = open(id);
        }
        EXPECT_TRUE(details->headView->subviews().empty()) << "no member grid";
        EXPECT_EQ(details->loginOutBtn->currentTitle(), GroupChatDetailController::kDismissTitle);
        EXPECT_FALSE(details->rightArrow->isHidden());
        std::vector<std::string> posted;
        platform::NotificationCenter::defaultCenter().addObserver(
            this, "ExitGroup",
            [&](const platform::Notification& note) { posted.push_back(note.objectAs<std::string>()); });
        driver.tap(GroupChatDetailController::kDismissTitle);
        settleScreens();
        platform::NotificationCenter::defaultCenter().removeObserver(this);
        EXPECT_EQ(posted, std::vector<std::string>{id});
        EXPECT_TRUE(hints().empty());
        // After the tap, the dismissed group is no longer among the groups the member owns.
        const auto owned = imService->groupIdsOwnedBy(me);
        EXPECT_EQ(std::count(owned.begin(), owned.end(), id), 0) << "the group is gone";
        // The held request is let go and finished, so it cannot answer during the next case.
        server().releaseHeld();
        finishAll();
        clearHints();
    }
}

TEST_F(GroupDetailsTest, AMemberLeavesEvenWhenTheButtonSaysOtherwise)
{
    // The button's title does not decide: a member's tap leaves, never dismisses.
    const std::string id = groupOf("100002", {"10086"});
    auto details = open(id);
    // The button's title is changed to dismiss, but the member's tap still leaves: the owner keeps
    // the group, and the group disappears from the member's own list.
    details->loginOutBtn->setTitle(GroupChatDetailController::kDismissTitle);
    driver.tap(*details->loginOutBtn);
    finishAll();
    EXPECT_TRUE(hints().empty());
    const auto owned = imService->groupIdsOwnedBy(hx("100002"));
    EXPECT_EQ(std::count(owned.begin(), owned.end(), id), 1) << "the partner's group stays";
    const auto mine = ImClient::shared().myImGroups();
    EXPECT_TRUE(std::none_of(mine.begin(), mine.end(), [&](const platform::ImGroupPtr& g) {
        return g && g->groupId() == id;
    })) << "the member has left";
}

TEST_F(GroupDetailsTest, LeavingOrDismissingPostsExitGroupWithTheGroupIdOrHints)
{
    struct Case {
        std::string owner;
        bool offline;
        std::string title;
        std::vector<std::string> hints;
    };
    // The owner dismisses and a member leaves, each once online and once offline. Offline, no
    // "ExitGroup" is posted and the matching fail hint appears, and in every case the screen stays
    // on top.
    const std::vector<Case> cases = {
        {"10086", false, GroupChatDetailController::kDismissTitle, {}},
        {"100002", false, GroupChatDetailController::kLeaveTitle, {}},
        {"10086", true, GroupChatDetailController::kDismissTitle, {"group.destroyFail"}},
        {"100002", true, GroupChatDetailController::kLeaveTitle, {"group.leaveFail"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title + (c.offline ? " offline" : ""));
        const std::string id = groupOf(c.owner, c.owner == "10086" ? std::vector<std::string>{"100002"}
                                                                    : std::vector<std::string>{"10086"});
        auto details = open(id);
        std::vector<std::string> posted;
        platform::NotificationCenter::defaultCenter().addObserver(
            this, "ExitGroup", [&](const platform::Notification& note) { posted.push_back(note.objectAs<std::string>()); });
        if (c.offline) {
            imService->setConnectionState(me, platform::ImConnectionDisconnected);
            settle();
        }
        driver.tap(c.title);
        finishAll();
        platform::NotificationCenter::defaultCenter().removeObserver(this);
        EXPECT_EQ(posted, c.offline ? std::vector<std::string>{} : std::vector<std::string>{id});
        EXPECT_EQ(hints(), c.hints);
        EXPECT_EQ(top<GroupChatDetailController>(), details) << "the screen does not pop itself";
        // The connection is restored, so the next case starts online.
        if (c.offline) {
            imService->setConnectionState(me, platform::ImConnectionConnected);
            settle();
        }
        clearHints();
    }
}

}  // namespace
}  // namespace friends_testing
