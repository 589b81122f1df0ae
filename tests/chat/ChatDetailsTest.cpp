// The chat details: the one-to-one details screen with its cell, and the chat
// screen's details buttons, clearing and leaving.

#include <gtest/gtest.h>

#include <algorithm>

#include "chat/MessageViewController.h"
#include "chat/details/WJSingleChatDetailVc.h"
#include "chat/details/WJSingleChatTableViewCell.h"
#include "chat/screen/ChatViewController.h"
#include "foundation/text/Localized.h"
#include "foundation/routes/ScreenRoutes.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "foundation/screens/BaseViewController.h"
#include "foundation/screens/NqNavigationController.h"
#include "platform/net/HttpErrorText.h"
#include "platform/core/Json.h"
#include "platform/core/NotificationCenter.h"
#include "platform/im/ImClient.h"
#include "platform/ui/NavigationController.h"
#include "tests/chat/ChatScreenSupport.h"
#include "tests/chat/MessagesTestSupport.h"

using namespace messages_test;

namespace {

// The contact picker as the details open it: it keeps what it was given.
class RecordingMemberPicker : public BaseViewController, public routes::ContactSelectionViewController {
public:
    std::string className() const override { return "RecordingPicker"; }
    // Keeps the contacts the details preset in the picker. The test expects the partner alone.
    void setSelectedArray(const std::vector<FriendDataPtr>& value) override { presets = value; }
    // The delegate is held weakly. The test locks it to check it is the details screen and to
    // answer for the picker.
    void setDelegate(std::weak_ptr<EMChooseViewDelegate> value) override { delegate = value; }
    std::vector<FriendDataPtr> presets;
    std::weak_ptr<EMChooseViewDelegate> delegate;
};

// The group details as the chat screen opens them.
class RecordingGroupDetails : public BaseViewController, public routes::GroupChatDetailController {
public:
    // Keeps the group id the route factory was called with, so the chat screen's button can be
    // checked for passing its chatter.
    explicit RecordingGroupDetails(std::string groupId) : groupId(std::move(groupId)) {}
    std::string className() const override { return "RecordingGroupDetails"; }
    std::string groupId;
};

class RecordingProfile : public BaseViewController, public routes::OtherPeopleViewController {
public:
    std::string className() const override { return "RecordingProfile"; }
    void setPomarId(const std::string& value) override { pomarId = value; }
    std::string pomarId;
};

// The name and hx key come from the shared test-support lookups, so records match the ones the
// loopback server returns.
FriendDataPtr contact(const std::string& pomar)
{
    auto record = std::make_shared<FriendData>();
    record->pomar = pomar;
    record->userName = nameOf(pomar);
    record->hxKey = hxKeyOf(pomar);
    return record;
}

class ChatDetailsTest : public ChatScreenFixture {
protected:
    // Fills the picker, group-details and profile routes, so the screens under test open recording
    // screens the test can inspect.
    void SetUp() override
    {
        ChatScreenFixture::SetUp();
        routes::fill<routes::ContactSelectionViewController>([] {
            return routes::made<routes::ContactSelectionViewController>(std::make_shared<RecordingMemberPicker>());
        });
        routes::fill<routes::GroupChatDetailController>([](const std::string& groupId) {
            return routes::made<routes::GroupChatDetailController>(std::make_shared<RecordingGroupDetails>(groupId));
        });
        routes::fill<routes::OtherPeopleViewController>(
            [] { return routes::made<routes::OtherPeopleViewController>(std::make_shared<RecordingProfile>()); });
    }

    // A chat with `pomar` (or a group) pushed on the selected tab over `root`.
    std::shared_ptr<ChatViewController> openChat(const std::string& chatter, ImConversationType type,
                                                 const std::string& pomar = {},
                                                 std::shared_ptr<ui::ViewController> root = nullptr)
    {
        // A tab is shown only when none exists yet. A test that wants a fresh stack resets tabs
        // first. settleChat lets the chat load its rows after the push.
        auto chat = std::make_shared<ChatViewController>(chatter, type);
        chat->setDelelgate(opener);
        chat->setPomar(pomar);
        if (!tabs) {
            showInTab(root ? root : std::make_shared<ui::ViewController>(), 0);
        }
        push(chat);
        settleChat(*chat);
        return chat;
    }
    // Pushes through the front screen's own navigation controller, as screens do.
    void push(std::shared_ptr<ui::ViewController> screen)
    {
        // Push without animation, then settle, so topScreen reflects the push right away.
        topScreen()->navigationController()->pushViewController(std::move(screen), false);
        driver.settle();
    }
    // The one-to-one details opened by the chat's bar button, the profile answered.
    std::shared_ptr<WJSingleChatDetailVc> openDetails(ChatViewController& chat)
    {
        // The bar's details button (msg_dialog_single_navbar_details).
        driver.tap(*chat.navigationItem().rightBarButtonItem()->customView());
        // finish lets the profile request the details start complete before the top screen is
        // read.
        finish();
        auto details = std::dynamic_pointer_cast<WJSingleChatDetailVc>(topScreen());
        // On failure, prints the stack's class names and the driver's view dump.
        EXPECT_NE(details, nullptr) << testing::PrintToString(stackNames()) << driver.dump();
        return details;
    }
    // The hints of these screens (not those of requests no test answers: the
    // loopback server answers them 404).
    std::vector<std::string> ownHints() const
    {
        // Requests that no test answers get 404, and their hint text is dropped here so each test
        // counts only its own hints.
        const std::string unanswered = platform::describeBadStatus(404);
        std::vector<std::string> shown;
        for (const auto& text : hints()) {
            if (text != unanswered) {
                shown.push_back(text);
            }
        }
        return shown;
    }
    std::vector<std::string> stackNames()
    {
        std::vector<std::string> names;
        // Gives an empty list when the selected tab is not an NqNavigationController.
        if (auto* container = dynamic_cast<NqNavigationController*>(tabs->selectedViewController())) {
            for (const auto& screen : container->nq_viewControllers()) {
                names.push_back(screen->className());
            }
        }
        return names;
    }
    int noMessageHints() const
    {
        const auto shown = hints();
        // Counts only exact matches of the localized no-message text.
        return int(std::count(shown.begin(), shown.end(), Localized("message.noMessage")));
    }
    void clearHints()
    {
        // Moves the driver clock 3 ahead and settles, so the hints shown so far go away before the
        // next count.
        driver.advance(3);
        driver.settle();
    }
};

// ---- One-to-one details -------------------------------------------------------------------

TEST_F(ChatDetailsTest, TheDetailsShowThePartnerAndTheirRows)
{
    // The chatter is the partner's hx key, while the pomar passed beside it is what the details
    // screen reports as userPomar.
    auto chat = openChat(hxKeyOf(kPartner), ImConversationTypeChat, kPartner);
    auto details = openDetails(*chat);
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(details->title(), "聊天详情");
    EXPECT_EQ(details->userPomar(), kPartner);
    ASSERT_NE(details->friendData, nullptr);
    EXPECT_TRUE(driver.hasText("周知远"));
    EXPECT_TRUE(driver.hasText("邀请"));
    auto& table = *details->SingleChatTable();
    EXPECT_EQ(table.numberOfSections(), 3);
    // Section 0 is the 100-point person row and section 2 the 45-point clear row. Only section 0
    // has a 20-point header, and only section 2 a 20-point footer.
    EXPECT_EQ(details->heightForRowAtIndexPath(table, ui::IndexPath::forRow(0, 0)), 100);
    EXPECT_EQ(details->heightForRowAtIndexPath(table, ui::IndexPath::forRow(0, 2)), 45);
    EXPECT_EQ(details->heightForHeaderInSection(table, 0), 20);
    EXPECT_LT(details->heightForHeaderInSection(table, 1), 1e-6);
    EXPECT_LT(details->heightForHeaderInSection(table, 2), 1e-6);
    EXPECT_EQ(details->heightForFooterInSection(table, 2), 20);
    auto report = table.cellForRowAtIndexPath(ui::IndexPath::forRow(0, 1));
    auto clear = table.cellForRowAtIndexPath(ui::IndexPath::forRow(0, 2));
    ASSERT_TRUE(report && clear);
    EXPECT_EQ(report->textLabel()->text(), "举报");
    EXPECT_EQ(report->accessoryType(), ui::TableViewCellAccessoryType::DisclosureIndicator);
    EXPECT_EQ(clear->textLabel()->text(), "清空聊天记录");
    EXPECT_EQ(clear->accessoryType(), ui::TableViewCellAccessoryType::None);

    // The cell's geometry.
    auto cell = std::dynamic_pointer_cast<WJSingleChatTableViewCell>(table.cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
    ASSERT_NE(cell, nullptr);
    // The avatar sits at 20,15, 50x50, with the name centred under it at x 45. The invite image is
    // 70 points further right, and its caption is centred at 115.
    EXPECT_EQ(cell->SinglepersonImage->frame(), ui::Rect(20, 15, 50, 50));
    EXPECT_EQ(cell->SinglepersonName->center(), ui::Point(45, 78));
    EXPECT_EQ(cell->SingleInvitationImage->frame(), ui::Rect(90, 15, 50, 50));
    EXPECT_EQ(cell->SingleInvitation->center(), ui::Point(115, 78));

    // The avatar opens the partner's profile page.
    driver.tap(*cell->SinglepersonImage);
    driver.settle();
    auto profile = std::dynamic_pointer_cast<RecordingProfile>(topScreen());
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->pomarId, kPartner);
}

TEST_F(ChatDetailsTest, ARefusedOrFailedProfileLeavesTheRowEmptyAndTheInviteDoesNothing)
{
    struct Case {
        std::string pomar;
        bool dropped;
        bool hinted;
    };
    // An unknown pomar loads no record and shows no hint. A dropped reply for a known pomar leaves
    // no record and shows one hint.
    for (const Case& c : {Case{"100099", false, false}, Case{"100003", true, true}}) {
        SCOPED_TRACE(c.pomar);
        if (c.dropped) {
            server().reply("POST", "/a2a/pomar/user/query", testing_support::CannedReply::dropped());
        }
        // Resetting tabs makes openChat build a fresh tab, so each case starts from its own stack.
        tabs.reset();
        auto chat = openChat(hxKeyOf(c.pomar), ImConversationTypeChat, c.pomar);
        auto details = openDetails(*chat);
        ASSERT_NE(details, nullptr);
        EXPECT_EQ(details->friendData, nullptr);
        EXPECT_EQ(ownHints().size(), c.hinted ? 1u : 0u) << testing::PrintToString(hints());
        auto hud = HUD(*details);
        // The HUD exists and is hidden again after the refusal or failure.
        EXPECT_TRUE(hud && hud->isHidden());
        // Inviting without a loaded record pushes no picker.
        details->addMembers();
        driver.settle();
        EXPECT_EQ(topScreen(), details) << "no picker before the profile";
        // Clears the hints so the next case counts only its own.
        clearHints();
    }
}

TEST_F(ChatDetailsTest, TheReportRowReportsThePartner)
{
    // The complaint request is answered with success.
    server().reply("POST", "/a2a/complaint/complain", testing_support::CannedReply::json(R"({"success": 1})"));
    auto chat = openChat(hxKeyOf(kPartner), ImConversationTypeChat, kPartner);
    openDetails(*chat);
    driver.tap("举报");
    driver.settle();
    EXPECT_TRUE(driver.hasText("请选择举报原因")) << driver.dump();
    driver.tap("垃圾信息");
    // The sheet goes away first, then the report is sent.
    driver.settle();
    finish();
    auto requests = server().requestsTo("/a2a/complaint/complain");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].parameter("content"), "垃圾信息");
    EXPECT_EQ(requests[0].parameter("complainType"), "member");
    EXPECT_EQ(requests[0].parameter("pomar"), kPartner);
}

TEST_F(ChatDetailsTest, ClearingAsksWhenThereAreRowsAndClearsThePartnersChat)
{
    // Two stored messages, so the chat opens with rows and clearing takes the asking path.
    store(hxKeyOf(kPartner), "早", 300);
    store(hxKeyOf(kPartner), "你好", 200, true);
    auto chat = openChat(hxKeyOf(kPartner), ImConversationTypeChat, kPartner);
    ASSERT_FALSE(chat->dataSource().empty());
    auto details = openDetails(*chat);
    driver.tap("清空聊天记录");
    driver.settle();
    EXPECT_TRUE(driver.hasText("是否要清空聊天记录"));
    // Cancelling leaves both the screen's rows and the stored messages.
    driver.tapAlertButton("取消");
    settleChat(*chat);
    EXPECT_FALSE(chat->dataSource().empty());

    driver.tap("清空聊天记录");
    driver.settle();
    driver.tapAlertButton("是");
    settleChat(*chat);
    EXPECT_TRUE(chat->dataSource().empty());
    EXPECT_TRUE(chat->messages().empty());
    // Loading from the largest id returns nothing, so the stored conversation was emptied, not
    // only the screen.
    EXPECT_TRUE(chat->conversation()->loadEarlierImMessages(INT64_MAX, 20).empty());
    // One no-message hint follows a successful clear.
    EXPECT_EQ(ownHints(), std::vector<std::string>{Localized("message.noMessage")});
    EXPECT_EQ(topScreen(), details) << "the details stay";
    clearHints();

    // Now empty: a hint and no alert.
    driver.tap("清空聊天记录");
    driver.settle();
    EXPECT_FALSE(driver.isAlertShown());
    EXPECT_EQ(ownHints(), std::vector<std::string>{Localized("message.noMessage")});
}

// The subject joins the caller's name and the partner's with the chosen names, three names at
// most. The invitees are the partner's hx key first and then every chosen one, however many.
TEST_F(ChatDetailsTest, ANewGroupNamesAtMostThreePeopleAndInvitesThePartnerFirst)
{
    FriendData partnerRecord = *contact(kPartner);
    struct Case {
        std::vector<std::string> chosen;
        std::string subject;
        std::vector<std::string> invitees;
    };
    const std::vector<Case> cases = {
        {{}, "林小月,周知远", {kPartner}},
        {{"100003"}, "林小月,周知远,苏晴", {kPartner, "100003"}},
        {{"100003", "100004", "100005"}, "林小月,周知远,苏晴", {kPartner, "100003", "100004", "100005"}},
    };
    for (const auto& c : cases) {
        std::vector<FriendDataPtr> chosen;
        std::vector<std::string> invitees;
        for (const auto& pomar : c.chosen) {
            chosen.push_back(contact(pomar));
        }
        for (const auto& pomar : c.invitees) {
            invitees.push_back(hxKeyOf(pomar));
        }
        auto group = WJSingleChatDetailVc::newGroupFor("林小月", partnerRecord, chosen);
        EXPECT_EQ(group.subject, c.subject);
        EXPECT_EQ(group.invitees, invitees);
        EXPECT_EQ(group.welcome, "林小月邀请你加入群组");
        EXPECT_EQ(group.setting.maxUsersCount, 200);
        EXPECT_EQ(group.setting.groupStyle, ImGroupStylePrivateMemberCanInvite);
    }
}

TEST_F(ChatDetailsTest, AGroupFromChosenContactsEndsOnTheMessagesScreen)
{
    auto chat = openChat(hxKeyOf(kPartner), ImConversationTypeChat, kPartner);
    auto details = openDetails(*chat);
    auto cell = std::dynamic_pointer_cast<WJSingleChatTableViewCell>(
        details->SingleChatTable()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
    ASSERT_NE(cell, nullptr);
    driver.tap(*cell->SingleInvitationImage);
    driver.settle();
    auto picker = std::dynamic_pointer_cast<RecordingMemberPicker>(topScreen());
    ASSERT_NE(picker, nullptr) << driver.dump();
    ASSERT_EQ(picker->presets.size(), 1u);
    EXPECT_EQ(picker->presets[0]->pomar, kPartner);
    ASSERT_EQ(picker->delegate.lock().get(), static_cast<EMChooseViewDelegate*>(details.get()));
    // The delegate answers true for the choice. The test then pops the picker, since the recording
    // picker does not close itself.
    EXPECT_TRUE(picker->delegate.lock()->viewController(*picker, {contact("100003"), contact("100004")}));
    topScreen()->navigationController()->popViewController(false);  // the picker closes itself on true
    // The first finish lets the group creation complete, the settle runs the navigation that
    // follows, and the last finish drains what that starts.
    finish();
    settle();
    finish();

    EXPECT_EQ(stackNames().back(), "MessageViewController");
    auto groups = me->myImGroups();
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0]->groupSubject(), "林小月,周知远,苏晴");
    EXPECT_EQ(groups[0]->groupSetting().maxUsersCount, 200);
    EXPECT_EQ(groups[0]->groupSetting().groupStyle, ImGroupStylePrivateMemberCanInvite);
    // The occupants are the own account followed by the invitees in order. A group-chat
    // conversation with the new group's id exists as well.
    EXPECT_EQ(groups[0]->occupants(), (std::vector<std::string>{me->currentImAccountName(), hxKeyOf(kPartner),
                                                                hxKeyOf("100003"), hxKeyOf("100004")}));
    auto conversations = me->allImConversations();
    EXPECT_TRUE(std::any_of(conversations.begin(), conversations.end(), [&](const ImConversationPtr& c) {
        return c->chatter() == groups[0]->groupId() && c->conversationType() == ImConversationTypeGroupChat;
    }));
}

TEST_F(ChatDetailsTest, AFailedGroupIsHintedAndTheDetailsStay)
{
    auto chat = openChat(hxKeyOf(kPartner), ImConversationTypeChat, kPartner);
    auto details = openDetails(*chat);
    // Disconnecting makes the creation fail, so the failure hint shows and the details stay with
    // their HUD hidden.
    service->setConnectionState(me->currentImAccountName(), ImConnectionDisconnected);
    settle();
    auto picker = std::make_shared<RecordingMemberPicker>();
    EXPECT_TRUE(details->viewController(*picker, {contact("100003")}));
    finish();
    settle();
    EXPECT_EQ(ownHints(), std::vector<std::string>{WJSingleChatDetailVc::kCreateFailed});
    EXPECT_EQ(topScreen(), details);
    auto hud = HUD(*details);
    EXPECT_TRUE(hud && hud->isHidden());
}

TEST_F(ChatDetailsTest, AMessagesScreenAlreadyOnTheStackIsReturnedToNotPushedAgain)
{
    // The messages screen is already on the stack under the chat. After the group is made, the
    // stack ends on it, with the chat and details popped instead of a second copy pushed.
    auto messages = MessageViewController::shareIntance();
    showInTab(std::make_shared<ui::ViewController>(), 0);
    push(messages);
    auto chat = openChat(hxKeyOf(kPartner), ImConversationTypeChat, kPartner);
    auto details = openDetails(*chat);
    EXPECT_TRUE(details->viewController(*std::make_shared<RecordingMemberPicker>(), {contact("100003")}));
    finish();
    settle();
    finish();
    EXPECT_EQ(stackNames(), (std::vector<std::string>{"ViewController", "MessageViewController"}));
}

// ---- The chat screen's buttons and notifications ------------------------------------------------

TEST_F(ChatDetailsTest, TheDetailsButtonOpensWhatTheConversationTypeCallsFor)
{
    auto group = openChat("group-1", ImConversationTypeGroupChat);
    // A group chat's button opens the group-details route with the chat's id.
    driver.tap(*group->navigationItem().rightBarButtonItem()->customView());  // msg_navbar_groupsetting
    driver.settle();
    auto details = std::dynamic_pointer_cast<RecordingGroupDetails>(topScreen());
    ASSERT_NE(details, nullptr) << driver.dump();
    EXPECT_EQ(details->groupId, "group-1");
    EXPECT_EQ(details->title(), "群组详情");
    topScreen()->navigationController()->popViewController(false);
    driver.settle();

    // A chat room's button only ends editing.
    service->createChatRoom("room-1", "大厅");
    auto room = openChat("room-1", ImConversationTypeChatRoom);
    room->chatToolBar()->inputTextView->becomeFirstResponder();
    driver.settle();
    room->showRoomContact();
    driver.settle();
    EXPECT_EQ(topScreen(), room);
    EXPECT_FALSE(room->chatToolBar()->inputTextView->isFirstResponder());
}

TEST_F(ChatDetailsTest, ClearingResetsTheTimeRowsSoTheNextMessageGetsOne)
{
    store(hxKeyOf(kPartner), "早", 30);
    auto chat = openChat(hxKeyOf(kPartner), ImConversationTypeChat, kPartner);
    // shape gives "T" for a time row and "M" for a message row. After the clear, the next message
    // sent gets its time row again.
    ASSERT_EQ(shape(chat->dataSource()), (std::vector<std::string>{"T", "M"}));
    platform::NotificationCenter::defaultCenter().post("RemoveAllMessages", std::string(kPartner));
    settleChat(*chat);
    EXPECT_TRUE(chat->dataSource().empty());
    chat->sendTextMessage("又见面了");
    settleChat(*chat);
    EXPECT_EQ(shape(chat->dataSource()), (std::vector<std::string>{"T", "M"}));
}

TEST_F(ChatDetailsTest, TheNotificationsReachOnlyTheScreensTheyName)
{
    store(hxKeyOf(kPartner), "早", 30);
    store("group-1", "群里好", 30, false, ImConversationTypeGroupChat);
    auto single = openChat(hxKeyOf(kPartner), ImConversationTypeChat, kPartner);
    auto group = openChat("group-1", ImConversationTypeGroupChat);
    auto& center = platform::NotificationCenter::defaultCenter();

    // Another member or group: untouched, not hinted.
    center.post("RemoveAllMessages", std::string("100003"));
    center.post("RemoveAllMessages", std::string("group-2"));
    settleChat(*single);
    settleChat(*group);
    EXPECT_FALSE(single->dataSource().empty());
    EXPECT_FALSE(group->dataSource().empty());
    EXPECT_EQ(noMessageHints(), 0);

    center.post("RemoveAllMessages", std::string("group-1"));
    settleChat(*group);
    EXPECT_TRUE(group->dataSource().empty());
    EXPECT_FALSE(single->dataSource().empty());
    EXPECT_EQ(noMessageHints(), 1);
    clearHints();
    // Named again while empty: the hint alone.
    center.post("RemoveAllMessages", std::string("group-1"));
    driver.settle();
    EXPECT_EQ(noMessageHints(), 1);

    // Leaving another group closes nothing; leaving this one closes its chat
    // and everything above it, the one-to-one chat staying.
    push(std::make_shared<RecordingGroupDetails>("group-1"));
    center.post("ExitGroup", std::string("group-2"));
    driver.settle();
    EXPECT_EQ(stackNames().size(), 4u);
    // Leaving group-1 pops its chat and the details above it. The one-to-one chat becomes the top
    // screen.
    center.post("ExitGroup", std::string("group-1"));
    driver.settle();
    EXPECT_EQ(stackNames(), (std::vector<std::string>{"ViewController", "ChatViewController"}));
    EXPECT_EQ(topScreen(), single);
}

}  // namespace
