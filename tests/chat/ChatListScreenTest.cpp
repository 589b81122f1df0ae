// The older conversation list, driven headless through the real view tree:
// the member's client and a partner's on one in-process service, profile
// look-ups answered by the loopback server.

#include <gtest/gtest.h>

#include "chat/MascotWelcome.h"
#include "chat/list/ChatListCell.h"
#include "chat/list/ChatListViewController.h"
#include "chat/screen/ChatViewController.h"
#include "foundation/text/Localized.h"
#include "foundation/controls/QvEmptyView.h"
#include "foundation/routes/ScreenRoutes.h"
#include "foundation/menus/TvDropDownMenuWithImageVc.h"
#include "foundation/menus/TvDropdownMenu.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "platform/ui/LoadingOverlay.h"
#include "foundation/screens/BaseViewController.h"
#include "platform/core/Json.h"
#include "platform/core/NotificationCenter.h"
#include "platform/services/OutsideServices.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "tests/chat/MessagesTestSupport.h"
#include "tests/platform/im/ImTestSupport.h"

using namespace messages_test;

namespace {

// The screens the list opens through routes, recorded.
class RecordingPicker : public BaseViewController, public routes::ContactSelectionViewController {
public:
    // Only the delegate and the secret-friends flag are recorded, so a test can check what the
    // list handed the picker after tapping the menu's group row.
    std::string className() const override { return "RecordingPicker"; }
    void setDelegate(std::weak_ptr<EMChooseViewDelegate> value) override { delegate = value; }
    void setIsSecretFrdsChoose(bool value) override { secret = value; }
    std::weak_ptr<EMChooseViewDelegate> delegate;
    std::optional<bool> secret;
};
class RecordingSearch : public BaseViewController, public routes::SearchFriendsViewController {
public:
    std::string className() const override { return "RecordingSearch"; }
};
class RecordingContacts : public BaseViewController, public routes::ContactsViewController {
public:
    std::string className() const override { return "RecordingContacts"; }
};
// The inbox as the badge counts it.
struct CountingInbox : routes::ApplyViewController {
    explicit CountingInbox(size_t* count) : count(count) {}
    size_t dataSourceCount() override { return *count; }
    size_t* count;
};

// Records the group invitations a client receives.
class InvitationListener : public ImChatDelegate {
public:
    // Keeps only the message text, in arrival order; the group id and inviter are ignored, and
    // tests read the last entry.
    void onImGroupInvitation(const std::string& groupId, const std::string& inviter, const std::string& message) override
    {
        invitations.push_back(message);
    }
    std::vector<std::string> invitations;
};

// Builds a chosen user from one account number, with the key and display name derived from it the
// same way the fixture derives them elsewhere.
FriendDataPtr chosen(const std::string& pomar)
{
    auto user = std::make_shared<FriendData>();
    user->pomar = pomar;
    user->hxKey = hxKeyOf(pomar);
    user->userName = nameOf(pomar);
    return user;
}

class ChatListScreenTest : public MessagesTest {
protected:
    // Each route is filled with a factory before any list exists, so every screen the list opens
    // through a route is one of the recording classes above.
    void SetUp() override
    {
        MessagesTest::SetUp();
        // The list is a shared instance; resetting it here and in TearDown gives every test a
        // freshly built list instead of one carrying an earlier test's rows and listeners.
        ChatListViewController::resetSharedForTesting();
        // Only these two keys are overridden, so hint and preview texts asserted below are the
        // Chinese strings given here.
        setLocalizedStrings(R"({"group.create.success": "群组创建成功", "message.image1": "[图片]"})");
        routes::fill<routes::ContactSelectionViewController>([this] {
            auto picker = std::make_shared<RecordingPicker>();
            // Held weakly so the fixture can reach the last picker made without keeping it alive
            // after it is popped.
            picker_ = picker;
            return routes::made<routes::ContactSelectionViewController>(picker);
        });
        routes::fill<routes::SearchFriendsViewController>(
            [] { return routes::made<routes::SearchFriendsViewController>(std::make_shared<RecordingSearch>()); });
        routes::fill<routes::ContactsViewController>(
            [] { return routes::made<routes::ContactsViewController>(std::make_shared<RecordingContacts>()); });
        routes::fill<routes::ApplyViewController>([this] {
            // The inbox reads the fixture's applications field live, so changing that field
            // changes what the next reloadApplyView sees.
            return routes::made<routes::ApplyViewController>(std::make_shared<BaseViewController>(),
                                                             std::make_shared<CountingInbox>(&applications));
        });
    }
    void TearDown() override
    {
        ChatListViewController::resetSharedForTesting();
        // Puts back the real strings replaced in SetUp.
        reloadLocalizedStrings();
        MessagesTest::TearDown();
    }

    std::shared_ptr<ChatListViewController> showList()
    {
        // The same shared instance is returned each time, so tests that call showList or
        // shareIntance more than once act on one screen.
        auto screen = ChatListViewController::shareIntance();
        showInTab(screen, 1);
        // finish lets the first rebuild and its profile look-ups complete before the caller
        // inspects rows.
        finish();
        return screen;
    }
    std::string groupWith(const std::string& subject)
    {
        std::string id;
        // The callback writes through a reference to id, which is safe only because settle runs it
        // before id goes out of scope; a failed creation leaves id empty and the expectation below
        // reports it.
        me->createImGroup(subject, "", {}, "", ImGroupSetting{},
                          [&](const ImGroupPtr& group, const ImErrorOpt&) { id = group ? group->groupId() : ""; });
        settle();
        EXPECT_FALSE(id.empty());
        return id;
    }
    bool emptyViewShown(ChatListViewController& screen)
    {
        // Shown means attached directly to the screen's root view; a hidden but attached view
        // would still count as shown.
        return screen.emptyView()->superview() == screen.view().get();
    }
    void tapMenuRow(ChatListViewController& screen, const std::string& title)
    {
        // The argument is unused by these tests; the menu appears only after driver.settle, and
        // the dump on failure shows what was on screen instead.
        screen.moreFunc(nullptr);
        driver.settle();
        ASSERT_TRUE(driver.find(title)) << driver.dump();
        driver.tap(title);
        finish();
    }

    size_t applications = 0;
    std::weak_ptr<RecordingPicker> picker_;
};

// Every conversation newest first, groups among them; the clean-up removes
// empty conversations, empty groups included, and chat rooms.
TEST_F(ChatListScreenTest, AllConversationsNewestFirst)
{
    // This group is opened but gets no message, so it is one of the empty conversations the
    // rebuild must drop.
    const std::string emptyGroup = groupWith("空群");
    me->openImConversation(emptyGroup, ImConversationTypeGroupChat);
    const std::string group = groupWith("读书会");
    store(group, "周末见", 300, false, ImConversationTypeGroupChat);
    store(hxKeyOf(kPartner), "你好", 100);
    store(hxKeyOf(kStranger), "在吗", 200);
    me->openImConversation(hxKeyOf(kOther), ImConversationTypeChat);  // empty
    // A chat room with a message is still dropped, unlike the one-to-one and group rows.
    store("room-1", "大家好", 10, false, ImConversationTypeChatRoom);

    auto screen = showList();
    // Rows come out in ascending order of store's third argument: partner at 100, stranger at 200,
    // group at 300; the empty chat, empty group and room are gone.
    EXPECT_EQ(chattersOf(screen->dataSource),
              (std::vector<std::string>{hxKeyOf(kPartner), hxKeyOf(kStranger), group}));
    // Six conversations existed; the rebuild removed three from the client as well, not only from
    // the rows.
    EXPECT_EQ(me->allImConversations().size(), 3u);
    EXPECT_FALSE(emptyViewShown(*screen));

    auto cells = listCells(*screen->tableView());
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells[0]->name(), nameOf(kPartner));
    EXPECT_EQ(cells[0]->imageURL(), "http://api.lunavy.app/pictures/avatar/100002.png");
    EXPECT_EQ(cells[0]->detailMsg(), "你好");
    EXPECT_EQ(cells[1]->name(), nameOf(kStranger));
    EXPECT_EQ(cells[2]->name(), "读书会");
    // A group row carries no avatar address; its picture comes from the placeholder checked in the
    // next test.
    EXPECT_EQ(cells[2]->imageURL(), "");
    for (const auto& cell : cells) {
        EXPECT_EQ(cell->contentView()->backgroundColor(), platform::Color::white());
    }
    // Every row, the first included, can be swiped.
    for (int row = 0; row < 3; ++row) {
        // Swiping is allowed on row 0 as much as on the others.
        EXPECT_TRUE(screen->tableView()->canSwipeRowAtIndexPath(ui::IndexPath::forRow(row, 0)));
    }
}

TEST_F(ChatListScreenTest, TheEmptyPictureCoversTheListUntilAConversationArrives)
{
    auto screen = showList();
    EXPECT_TRUE(screen->dataSource.empty());
    ASSERT_TRUE(emptyViewShown(*screen));
    // The empty picture fills the root view's whole bounds.
    EXPECT_EQ(screen->emptyView()->frame(), ui::Rect(0, 0, screen->view()->width(), screen->view()->height()));

    store(hxKeyOf(kPartner), "你好", 10);
    // A stored message alone does not update the list; the explicit rebuild is what removes the
    // empty picture.
    screen->refreshDataSource();
    driver.settle();
    EXPECT_FALSE(emptyViewShown(*screen));
    EXPECT_EQ(screen->dataSource.size(), 1u);

    me->removeImConversation(hxKeyOf(kPartner), true, true);
    screen->refreshDataSource();
    // No settle is needed here: the empty picture is back as soon as the rebuild returns.
    EXPECT_TRUE(emptyViewShown(*screen));
}

// A group's name: the subject kept in the conversation, else the account's
// group (then kept), else the group id; each with its placeholder.
TEST_F(ChatListScreenTest, GroupNamesAndPlaceholders)
{
    const std::string group = groupWith("读书会");
    store(group, "周末见", 300, false, ImConversationTypeGroupChat);
    // No group with this id exists on the service, so its row can only fall back to the id itself.
    store("unknown-group", "谁的群", 400, false, ImConversationTypeGroupChat);
    auto screen = showList();
    auto cells = listCells(*screen->tableView());
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(cells[0]->name(), "读书会");
    EXPECT_EQ(cells[0]->placeholderImage(), platform::Image::named("group_headportrai"));
    EXPECT_EQ(cells[1]->name(), "unknown-group");
    EXPECT_EQ(cells[1]->placeholderImage(), platform::Image::named("group_headportrait"));
    auto conversation = me->openImConversation(group, ImConversationTypeGroupChat);
    ASSERT_TRUE(conversation->imConversationExt());
    // After the first rebuild the looked-up subject and a false public flag were written into the
    // conversation's extension.
    EXPECT_EQ((*conversation->imConversationExt())["groupSubject"], "读书会");
    EXPECT_EQ((*conversation->imConversationExt())["isPublic"], false);

    struct Case {
        const char* name;
        Json ext;
        std::string shown;
    };
    // Each case replaces the extension and rebuilds; in all of them the row shows the group's
    // current subject and keeps its last message.
    const Case cases[] = {
        // The group's own subject as it is now, not one kept from before.
        {"kept older subject", {{"groupSubject", "旧名字"}, {"isPublic", true}}, "读书会"},
        {"kept subject of a wrong type", {{"groupSubject", 5}, {"isPublic", "x"}}, "读书会"},
        {"null subject", {{"groupSubject", nullptr}, {"isPublic", nullptr}}, "读书会"},
        {"no public flag: looked up again", {{"groupSubject", "旧名字"}}, "读书会"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        conversation->setImConversationExt(std::make_shared<Json>(c.ext));
        screen->refreshDataSource();
        driver.settle();
        auto row = listCells(*screen->tableView())[0];
        EXPECT_EQ(row->name(), c.shown);
        EXPECT_EQ(row->detailMsg(), "周末见");
    }
    // An extension that is an array rather than an object still leaves the name intact.
    conversation->setImConversationExt(std::make_shared<Json>(Json::array({1, 2})));
    screen->refreshDataSource();
    driver.settle();
    EXPECT_EQ(listCells(*screen->tableView())[0]->name(), "读书会");
}

// A group renamed by its owner shows its new name in the row and the chat's
// title, whatever the conversation kept.
TEST_F(ChatListScreenTest, ARenamedOrGoneGroupIsShownByItsName)
{
    const std::string group = groupWith("读书会");
    store(group, "周末见", 300, false, ImConversationTypeGroupChat);
    auto screen = showList();
    ASSERT_EQ(listCells(*screen->tableView())[0]->name(), "读书会");

    // The rename happens on the service side, and the list only sees it after settle and a
    // rebuild.
    service->changeGroupSubjectAs(group, "读书会·春");
    settle();
    screen->refreshDataSource();
    driver.settle();
    EXPECT_EQ(listCells(*screen->tableView())[0]->name(), "读书会·春");
    auto conversation = me->openImConversation(group, ImConversationTypeGroupChat);
    // The rebuild also wrote the new subject back into the conversation's extension.
    EXPECT_EQ((*conversation->imConversationExt())["groupSubject"], "读书会·春");
    // Tapping by the new name proves the row, not just the model, carries it.
    driver.tap("读书会·春");
    finish();
    auto chat = std::dynamic_pointer_cast<ChatViewController>(topScreen());
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->title(), "读书会·春");
}

TEST_F(ChatListScreenTest, OpenedChatsGetTheirTitles)
{
    store(hxKeyOf(kPartner), "你好", 100);
    const std::string group = groupWith("读书会");
    store(group, "周末见", 300, false, ImConversationTypeGroupChat);
    store("unknown-group", "谁的群", 400, false, ImConversationTypeGroupChat);
    auto screen = showList();

    driver.tap(nameOf(kPartner));
    finish();
    auto chat = std::dynamic_pointer_cast<ChatViewController>(topScreen());
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->chatter(), hxKeyOf(kPartner));
    EXPECT_EQ(chat->title(), nameOf(kPartner));
    EXPECT_EQ(chat->pomar(), kPartner);
    // The opened chat reports back to the list itself as its delegate.
    EXPECT_EQ(chat->delelgate().get(), static_cast<ChatViewControllerDelegate*>(screen.get()));

    // Each group row is opened from the list again after going back; the unknown group's title
    // falls back to its id just as its row does.
    for (const auto& [row, title] : {std::pair<std::string, std::string>{"读书会", "读书会"},
                                     std::pair<std::string, std::string>{"unknown-group", "unknown-group"}}) {
        driver.pressBack();
        finish();
        driver.tap(row);
        finish();
        chat = std::dynamic_pointer_cast<ChatViewController>(topScreen());
        ASSERT_TRUE(chat);
        EXPECT_EQ(chat->conversationType(), ImConversationTypeGroupChat);
        EXPECT_EQ(chat->title(), title);
    }
}

TEST_F(ChatListScreenTest, SwipeDeletesAnyRowWithItsMessages)
{
    store(hxKeyOf(kPartner), "你好", 100);
    const std::string group = groupWith("读书会");
    store(group, "周末见", 300, false, ImConversationTypeGroupChat);
    auto screen = showList();
    auto table = screen->tableView();
    // Row 0 is the partner, whose store value of 100 sorts it ahead of the group's 300.
    ASSERT_TRUE(table->swipeToDeleteRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
    driver.settle();
    ASSERT_TRUE(driver.find(ui::TableView::kDefaultDeleteTitle));
    driver.tap(ui::TableView::kDefaultDeleteTitle);
    driver.settle();
    // Only the swiped row went; the group is left as the sole row.
    EXPECT_EQ(chattersOf(screen->dataSource), std::vector<std::string>{group});
    EXPECT_EQ(table->numberOfRowsInSection(0), 1);

    ASSERT_TRUE(table->swipeToDeleteRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
    driver.settle();
    // The second deletion goes through the table's confirmation button instead of tapping the
    // title.
    ASSERT_TRUE(table->tapDeleteConfirmationButton());
    driver.settle();
    EXPECT_TRUE(screen->dataSource.empty());
    EXPECT_TRUE(me->allImConversations().empty());
    // Their messages went with them.
    auto again = me->openImConversation(hxKeyOf(kPartner), ImConversationTypeChat);
    // Loading everything before a moment just after now would return any message still stored, so
    // an empty page shows the messages were deleted too.
    EXPECT_TRUE(again->loadEarlierImMessages(nowMs() + 1, 20).empty());
}

// The friends button logs its analytics event and opens a new contacts screen.
TEST_F(ChatListScreenTest, TheFriendsButtonOpensTheContacts)
{
    auto screen = showList();
    // A baseline, so the check counts only the event this tap adds.
    const auto before = platform::AnalyticsClient::shared().events().size();
    ASSERT_TRUE(screen->navigationItem().leftBarButtonItem());
    screen->MyFriends();
    finish();
    auto events = platform::AnalyticsClient::shared().events();
    ASSERT_EQ(events.size(), before + 1);
    EXPECT_EQ(events.back(), (std::pair<std::string, std::string>{"friend", "好友"}));
    auto contacts = std::dynamic_pointer_cast<RecordingContacts>(topScreen());
    ASSERT_TRUE(contacts);
    EXPECT_EQ(contacts->title(), "通讯录");
}

// The menu's rows: the picker (not in secret-friends mode, the list as its
// delegate) and the user search.
TEST_F(ChatListScreenTest, TheMenuStartsAGroupOrSearchesUsers)
{
    auto screen = showList();
    screen->moreFunc(nullptr);
    driver.settle();
    auto menu = driver.findOf<TvDropdownMenu>();
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->orendation(), 2u);
    EXPECT_EQ(menu->backGroundImage(), platform::Image::named("msg_navbar_dropdownlist"));
    auto list = std::dynamic_pointer_cast<TvDropDownMenuWithImageVc>(menu->contentController());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->titleDataSourceArr, (std::vector<std::string>{"发起群聊", "添加好友"}));
    EXPECT_EQ(list->view()->frame().width(), 130);
    EXPECT_EQ(list->view()->frame().height(), 88);
    driver.tap("发起群聊");
    finish();
    auto picker = std::dynamic_pointer_cast<RecordingPicker>(topScreen());
    ASSERT_TRUE(picker);
    // Comparing the optional with false passes only when the flag was set to false, not when it
    // was left unset.
    EXPECT_EQ(picker->secret, false);
    EXPECT_EQ(picker->delegate.lock().get(), static_cast<EMChooseViewDelegate*>(screen.get()));
    // Picking a row also closes the drop-down.
    EXPECT_FALSE(driver.findOf<TvDropdownMenu>());

    driver.pressBack();
    finish();
    // Going back first puts the list on top again so the menu can be opened a second time.
    tapMenuRow(*screen, "添加好友");
    auto search = std::dynamic_pointer_cast<RecordingSearch>(topScreen());
    ASSERT_TRUE(search);
    EXPECT_EQ(search->title(), "添加好友");
}

// A group from one, two and three chosen users: the subject of the own name
// and the first two names, every chosen user invited with the welcome text,
// a private group whose members invite, up to 200.
TEST_F(ChatListScreenTest, GroupsAreCreatedFromTheChosenUsers)
{
    auto partnerListener = std::make_shared<InvitationListener>();
    partner->addImListener(partnerListener);
    auto others = std::vector<std::shared_ptr<ImClient>>{};
    for (const char* pomar : {kStranger, kOther}) {
        auto client = ImClient::create(service, home() + "/devices/" + pomar);
        client->loginImAccount(hxKeyOf(pomar), hxKeyOf(pomar));
        settle();
        others.push_back(client);
    }
    auto screen = showList();
    struct Case {
        std::vector<std::string> pomars;
        std::string subject;
    };
    const Case cases[] = {
        {{kPartner}, "林小月,周知远"},
        {{kPartner, kStranger}, "林小月,周知远,苏晴"},
        {{kPartner, kStranger, kOther}, "林小月,周知远,苏晴"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.subject + " of " + std::to_string(c.pomars.size()));
        std::vector<FriendDataPtr> users;
        // The member's own key comes first, and the group's occupants are expected in exactly this
        // order.
        std::vector<std::string> invitees = {hxKeyOf(kMe)};
        for (const auto& pomar : c.pomars) {
            users.push_back(chosen(pomar));
            invitees.push_back(hxKeyOf(pomar));
        }
        const auto groupsBefore = me->myImGroups().size();
        // A bare controller is passed as the picker; the list is only given the chosen users.
        ui::ViewController picker;
        EXPECT_TRUE(screen->viewController(picker, users));
        ASSERT_TRUE(HUD(*screen));
        EXPECT_FALSE(HUD(*screen)->isHidden());
        // The HUD with the creating hint is already visible before finish lets the creation
        // complete.
        EXPECT_EQ(HUD(*screen)->labelText(), ChatListViewController::kCreatingHint);
        finish();
        ASSERT_FALSE(hints().empty());
        EXPECT_EQ(hints().back(), "群组创建成功");
        EXPECT_TRUE(!HUD(*screen) || HUD(*screen)->isHidden());
        auto groups = me->myImGroups();
        ASSERT_EQ(groups.size(), groupsBefore + 1);
        ImGroupPtr made;
        for (const auto& g : groups) {
            // Matching on size as well as subject keeps the two-user and three-user groups apart,
            // since both have the same subject.
            if (g->groupSubject() == c.subject && g->occupants().size() == invitees.size()) {
                made = g;
            }
        }
        ASSERT_TRUE(made);
        EXPECT_EQ(made->occupants(), invitees);
        EXPECT_EQ(made->groupSetting().maxUsersCount, 200);
        EXPECT_EQ(made->groupSetting().groupStyle, ImGroupStylePrivateMemberCanInvite);
        EXPECT_EQ(partnerListener->invitations.back(), "林小月邀请你加入群组");
        // The group's conversation (still empty, so last) shows at the next rebuild.
        screen->refreshDataSource();
        EXPECT_EQ(screen->dataSource.back()->chatter(), made->groupId());
        // Time is moved forward before the next case so that case starts with the previous hint
        // and HUD done.
        driver.advance(3);
        driver.settle();
    }
}

TEST_F(ChatListScreenTest, AFailedCreationHintsAndChangesNothing)
{
    auto screen = showList();
    std::vector<FriendDataPtr> crowd;
    for (int i = 0; i < 200; ++i) {
        // Together with the member's own key this makes 201 invitees, one more than the 200 limit
        // the created groups carry.
        crowd.push_back(chosen(std::to_string(200000 + i)));
    }
    ui::ViewController picker;
    screen->viewController(picker, crowd);
    finish();
    ASSERT_FALSE(hints().empty());
    EXPECT_EQ(hints().back(), ChatListViewController::kCreateFailedHint);
    EXPECT_TRUE(!HUD(*screen) || HUD(*screen)->isHidden());
    EXPECT_TRUE(me->myImGroups().empty());
    // A failure neither adds a group on the service nor a row in the list.
    EXPECT_TRUE(screen->dataSource.empty());
}

// The badge counts the inbox: hidden for none, 18 wide for one or two
// digits, wider for three; hidden whenever the list is not shown.
TEST_F(ChatListScreenTest, TheApplicationsBadge)
{
    auto screen = showList();
    // The badge sits on the navigation bar, not inside the list's own view.
    auto badge = screen->unapplyCountLabel();
    ASSERT_TRUE(badge->superview());
    EXPECT_TRUE(dynamic_cast<ui::NavigationBar*>(badge->superview()));
    EXPECT_TRUE(badge->isHidden());

    struct Case {
        size_t count;
        bool wider;
    };
    // One and two digits keep the 18-wide square; three digits, as in 123, widen it while x, y and
    // height stay at 45, 10 and 18.
    for (const auto& c : {Case{1, false}, Case{9, false}, Case{42, false}, Case{123, true}}) {
        SCOPED_TRACE(c.count);
        applications = c.count;
        screen->reloadApplyView();
        EXPECT_FALSE(badge->isHidden());
        EXPECT_EQ(badge->text(), std::to_string(c.count));
        EXPECT_EQ(badge->frame().x(), 45);
        EXPECT_EQ(badge->frame().y(), 10);
        EXPECT_EQ(badge->frame().height(), 18);
        if (c.wider) {
            EXPECT_GT(badge->frame().width(), 18);
        } else {
            EXPECT_EQ(badge->frame().width(), 18);
        }
    }
    applications = 0;
    screen->reloadApplyView();
    EXPECT_TRUE(badge->isHidden());

    // A friend request while the list shows brings the badge up to date.
    applications = 2;
    service->sendBuddyRequestAs(hxKeyOf(kStranger), hxKeyOf(kMe), "你好");
    settle();
    driver.settle();
    EXPECT_FALSE(badge->isHidden());
    EXPECT_EQ(badge->text(), "2");

    // Covering the list with the contacts screen hides the badge, and coming back shows it again
    // with the same count.
    screen->MyFriends();
    finish();
    EXPECT_TRUE(badge->isHidden());
    driver.pressBack();
    finish();
    EXPECT_FALSE(badge->isHidden());
}

// The list listens to the client only while it shows.
TEST_F(ChatListScreenTest, TheListenerIsRegisteredOnlyWhileShown)
{
    auto screen = showList();
    // Each message is sent by the partner and delivered before the driver lets the list react.
    auto say = [this](const std::string& text) {
        partner->sendImMessage(makeImMessage(hxKeyOf(kMe), {makeImTextBody(text)}));
        settle();
        driver.settle();
    };
    say("第一句");
    EXPECT_EQ(screen->dataSource.size(), 1u);

    screen->MyFriends();
    finish();
    // The conversation is removed while the list is covered, so if the list were still listening
    // its rows would change.
    me->removeImConversation(hxKeyOf(kPartner), true, true);
    const auto shown = screen->dataSource;
    say("第二句");
    EXPECT_EQ(screen->dataSource, shown) << "not rebuilt while hidden";

    driver.pressBack();
    finish();
    // Coming back rebuilds from the client, where the second message recreated the partner
    // conversation, so there is one row again.
    ASSERT_EQ(screen->dataSource.size(), 1u);
    say("第三句");
    ASSERT_TRUE(driver.find("第三句")) << driver.dump();
}

// The mend: a profile that answers after its cell went to another row writes
// nothing into that row.
TEST_F(ChatListScreenTest, ALateProfileStaysWithItsConversation)
{
    // The stranger's profile answers 0.3 late and the other's at once; any other account gets a
    // reply with success 0 and null data.
    server().handle("POST", "/a2a/pomar/user/query", [](const testing_support::RecordedRequest& request) {
        const std::string hxKey = request.parameter("hxKey");
        for (const char* pomar : {kStranger, kOther}) {
            if (hxKey == hxKeyOf(pomar)) {
                auto reply = testing_support::CannedReply::json(
                    Json{{"success", 1},
                         {"code", 1},
                         {"message", ""},
                         {"data", {{"pomar", pomar}, {"userName", nameOf(pomar)}, {"hxKey", hxKey}, {"userImg", ""}}}}
                        .dump());
                // The stranger's profile comes late.
                reply.delay = pomar == std::string(kStranger) ? 0.3 : 0;
                return reply;
            }
        }
        return testing_support::CannedReply::json(R"({"success":0,"code":0,"message":"","data":null})");
    });
    store(hxKeyOf(kStranger), "在吗", 200);
    auto screen = ChatListViewController::shareIntance();
    // No finish here, so the stranger's look-up is still pending when the list is rebuilt below.
    showInTab(screen, 1);
    auto first = listCells(*screen->tableView());
    ASSERT_EQ(first.size(), 1u);
    auto reused = first[0];

    // A newer conversation takes row 0 (and its cell) before the stranger's profile came.
    store(hxKeyOf(kOther), "晚安", 50);
    screen->refreshDataSource();
    driver.settle();
    finish();
    auto cells = listCells(*screen->tableView());
    ASSERT_EQ(cells.size(), 2u);
    // The same cell object is reused for row 0, which is what lets a late answer reach the wrong
    // row.
    EXPECT_EQ(cells[0], reused);
    EXPECT_EQ(cells[0]->name(), nameOf(kOther));
    EXPECT_EQ(cells[0]->detailMsg(), "晚安");
    EXPECT_EQ(cells[1]->name(), nameOf(kStranger));
}

// A profile look-up that fails or finds nobody leaves the row with its message.
TEST_F(ChatListScreenTest, BadProfilesLeaveRowsRendering)
{
    // This account is unknown to the loopback profile handler, so its look-up finds nobody.
    store(hxKeyOf("100009"), "没有资料的人", 200);
    auto screen = showList();
    auto cells = listCells(*screen->tableView());
    ASSERT_EQ(cells.size(), 1u);
    // Nobody found: the name from the conversation, its partner's account.
    EXPECT_EQ(cells[0]->name(), hxKeyOf("100009"));
    EXPECT_EQ(cells[0]->detailMsg(), "没有资料的人");
    // From here every look-up gets a reply that is not valid JSON.
    server().handle("POST", "/a2a/pomar/user/query",
                    [](const testing_support::RecordedRequest&) { return testing_support::CannedReply::malformedJson(); });
    store(hxKeyOf("100008"), "坏回复", 100);
    screen->refreshDataSource();
    finish();
    // Both rows still show their messages, the one whose look-up failed and the one whose look-up
    // found nobody.
    EXPECT_TRUE(driver.find("坏回复"));
    EXPECT_TRUE(driver.find("没有资料的人"));
    driver.tap("坏回复");
    finish();
    auto chat = std::dynamic_pointer_cast<ChatViewController>(topScreen());
    ASSERT_TRUE(chat);
    // With no profile the opened chat has no account number.
    EXPECT_EQ(chat->pomar(), "");
}

TEST_F(ChatListScreenTest, TheNetworkHeaderFollowsTheConnection)
{
    auto screen = ChatListViewController::shareIntance();
    // Calls made before the view exists change nothing, even once the view is built.
    screen->isConnect(false);  // before the view was built: nothing
    screen->networkChanged(1);
    EXPECT_FALSE(screen->isNetworkHeaderShown());
    showList();
    // Status 1 shows the header and 2 hides it, the same as isConnect false and true.
    screen->networkChanged(1);
    EXPECT_TRUE(screen->isNetworkHeaderShown());
    screen->networkChanged(2);
    EXPECT_FALSE(screen->isNetworkHeaderShown());
    screen->isConnect(false);
    EXPECT_TRUE(screen->isNetworkHeaderShown());
    screen->isConnect(true);
    EXPECT_FALSE(screen->isNetworkHeaderShown());
}

// A registration before the list was ever made: the list, made afterwards,
// shows the mascot's welcome (stored from the launch on) as its one row,
// never "还没有会话".
TEST_F(ChatListScreenTest, TheWelcomeOfARegistrationBeforeTheListIsItsRow)
{
    mascot_welcome::start();
    // Registration is posted twice, with an argument and without one, and the list still ends up
    // with a single welcome row.
    platform::NotificationCenter::defaultCenter().post("registerSuccessful", true);
    platform::NotificationCenter::defaultCenter().post("registerSuccessful");
    auto screen = showList();
    // The welcome listener is stopped only after the list has been made and shown.
    mascot_welcome::stop();
    EXPECT_EQ(chattersOf(screen->dataSource), std::vector<std::string>{hxKeyOf(mascot_welcome::kMascotPomar)});
    EXPECT_FALSE(emptyViewShown(*screen));
    auto cells = listCells(*screen->tableView());
    ASSERT_EQ(cells.size(), 1u);
    // rfind at position 0 checks that the preview starts with the welcome text.
    EXPECT_EQ(cells[0]->detailMsg().rfind("欢迎来到Lunavy", 0), 0u) << cells[0]->detailMsg();
}

TEST(ChatListGroupSubjectTest, OwnNameAndTheFirstTwoChosen)
{
    EXPECT_EQ(ChatListViewController::groupSubject("我", {}), "我");
    EXPECT_EQ(ChatListViewController::groupSubject("我", {chosen(kPartner)}), "我,周知远");
    // The first two entries are taken by position even when one is null: empty own name, the
    // partner's name, then an empty name for the null, giving two commas; the third user is
    // dropped.
    EXPECT_EQ(ChatListViewController::groupSubject("", {chosen(kPartner), nullptr, chosen(kOther)}), ",周知远,");
}

}  // namespace
