// The messages screen, the strangers' list and their conversation cell,
// driven headless through the real view tree.

#include <gtest/gtest.h>

#include "chat/list/ChatListCell.h"
#include "chat/list/ConversationRows.h"
#include "foundation/text/IsolatedText.h"
#include "chat/list/ConversationSummary.h"
#include "chat/MascotWelcome.h"
#include "chat/MessageViewController.h"
#include "chat/list/QvUnFollwingMsgViewController.h"
#include "chat/screen/ChatViewController.h"
#include "foundation/routes/ScreenRoutes.h"
#include "foundation/account/TvTools.h"
#include "foundation/account/TvuserInfoTool.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/Json.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "tests/chat/MessagesTestSupport.h"
#include "tests/platform/im/ImTestSupport.h"

using namespace messages_test;

namespace {

// Stands in for the forum notices embedded in the replies segment.
class NoticeScreen : public ui::ViewController, public routes::ForumNoticeViewController {
public:
    std::string className() const override { return "ForumNoticeViewController"; }
};

class MessagesScreenTest : public MessagesTest {
protected:
    void SetUp() override
    {
        MessagesTest::SetUp();
        routes::fill<routes::ForumNoticeViewController>(
            [] { return routes::made<routes::ForumNoticeViewController>(std::make_shared<NoticeScreen>()); });
    }

    std::shared_ptr<MessageViewController> showMessages(int tab = 1)
    {
        auto screen = MessageViewController::shareIntance();
        showInTab(screen, tab);
        finish();
        return screen;
    }
    std::string groupWith(const std::string& subject)
    {
        std::string id;
        me->createImGroup(subject, "", {}, "", ImGroupSetting{},
                          [&](const ImGroupPtr& group, const ImErrorOpt&) { id = group ? group->groupId() : ""; });
        settle();
        EXPECT_FALSE(id.empty());
        return id;
    }
};

TEST_F(MessagesScreenTest, WithNoConversationTheStrangersRowIsAlone)
{
    auto screen = showMessages();
    auto cells = listCells(*screen->tableView());
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells[0]->name(), "未关注人消息");
    EXPECT_EQ(cells[0]->detailMsg(), "暂无消息");
    EXPECT_TRUE(cells[0]->unreadLabel->isHidden());
    EXPECT_EQ(screen->title(), "消息");
    ASSERT_TRUE(driver.find("未关注人消息"));
    EXPECT_TRUE(driver.find("暂无消息"));
    EXPECT_FALSE(screen->tableView()->canSwipeRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
}

// Followed members and groups on top, every other conversation summed up in
// row 0, newest first; the clean-up at the first view load keeps empty groups
// and removes empty one-to-one conversations and chat rooms; a chat room
// entered afterwards counts as a stranger.
TEST_F(MessagesScreenTest, ConversationsAreSortedIntoTheTwoLists)
{
    follow({kPartner});
    const std::string emptyGroup = groupWith("空群");
    me->openImConversation(emptyGroup, ImConversationTypeGroupChat);
    const std::string group = groupWith("读书会");
    store(group, "周末见", 300, false, ImConversationTypeGroupChat);
    store(hxKeyOf(kPartner), "你好", 100);
    store(hxKeyOf(kStranger), "在吗", 200);
    store(hxKeyOf(kOther), "晚安", 50);
    me->openImConversation(hxKeyOf("100005"), ImConversationTypeChat);  // empty
    store("room-1", "大家好", 10, false, ImConversationTypeChatRoom);

    auto screen = showMessages();
    EXPECT_EQ(chattersOf(screen->followingDataSource), (std::vector<std::string>{hxKeyOf(kPartner), group, emptyGroup}));
    EXPECT_EQ(chattersOf(screen->unFollowingDataSource),
              (std::vector<std::string>{hxKeyOf(kOther), hxKeyOf(kStranger)}));
    for (const char* gone : {"room-1"}) {
        for (auto& c : me->allImConversations()) {
            EXPECT_NE(c->chatter(), gone);
        }
    }
    EXPECT_EQ(me->allImConversations().size(), 5u);

    auto cells = listCells(*screen->tableView());
    ASSERT_EQ(cells.size(), 4u);
    EXPECT_EQ(cells[1]->name(), nameOf(kPartner));
    EXPECT_EQ(cells[1]->imageURL(), "http://api.lunavy.app/pictures/avatar/100002.png");
    EXPECT_EQ(cells[1]->detailMsg(), "你好");
    EXPECT_EQ(cells[2]->name(), "读书会");
    EXPECT_EQ(cells[3]->name(), "空群");
    EXPECT_EQ(cells[3]->detailMsg(), "");
    EXPECT_EQ(cells[3]->time(), "");

    store("room-2", "新来的", 5, false, ImConversationTypeChatRoom);
    screen->refreshDataSource();
    EXPECT_EQ(chattersOf(screen->unFollowingDataSource).front(), "room-2");
}

// The newest stranger stands for them all: its sender's name (or "我" when the
// account wrote last), its subtitle, time and its own unread count only.
TEST_F(MessagesScreenTest, RowZeroSumsUpTheNewestStranger)
{
    store(hxKeyOf(kStranger), "早", 300);
    store(hxKeyOf(kStranger), "在吗", 290);
    store(hxKeyOf(kOther), "你好[:D]", 100);
    auto screen = showMessages();
    auto cell = listCells(*screen->tableView())[0];
    // The name and the message are each isolated from the rest of the line.
    const std::string line = "\u2068" + nameOf(kOther) + "\u2069:\u2068你好😁\u2069";
    EXPECT_EQ(cell->detailMsg(), line);
    EXPECT_EQ(cell->unreadCount(), 1);
    EXPECT_FALSE(cell->time().empty());
    EXPECT_TRUE(driver.find(line));

    store(hxKeyOf(kStranger), "我来了", 10, true);
    screen->refreshDataSource();
    finish();
    cell = listCells(*screen->tableView())[0];
    EXPECT_EQ(cell->detailMsg(), "我:\u2068我来了\u2069");
    EXPECT_EQ(cell->unreadCount(), 2);
}

TEST_F(MessagesScreenTest, SubtitlesFollowTheLastBody)
{
    struct Case {
        ImMessageBodyPtr body;
        std::string subtitle;
    };
    auto voice = makeImVoiceBody(ImVoiceContent{"audio", "", "", 3});
    const Case cases[] = {
        {makeImTextBody("[:D]好久不见"), "😁好久不见"},
        {makeImLocationBody(30.2, 120.1, "西湖"), "[位置]"},
        {voice, "[语音]"},
        {makeImCommandBody("typing"), ""},
    };
    double ago = 100;
    for (const auto& c : cases) {
        store(hxKeyOf(kStranger), "", ago -= 10, false, ImConversationTypeChat, c.body);
        auto conversation = me->openImConversation(hxKeyOf(kStranger), ImConversationTypeChat);
        EXPECT_EQ(conversation_summary::subTitleMessageByConversation(*conversation), c.subtitle);
    }
    auto empty = me->openImConversation(hxKeyOf(kOther), ImConversationTypeChat);
    EXPECT_EQ(conversation_summary::subTitleMessageByConversation(*empty), "");
    EXPECT_EQ(conversation_summary::lastMessageTimeByConversation(*empty), "");
}

// The strangers' list removes empty groups too; its rows are one-to-one only.
TEST_F(MessagesScreenTest, TheStrangersListCleansUpHarder)
{
    follow({kPartner});
    const std::string emptyGroup = groupWith("空群");
    me->openImConversation(emptyGroup, ImConversationTypeGroupChat);
    store(hxKeyOf(kPartner), "你好", 100);
    store(hxKeyOf(kStranger), "在吗", 200);
    store("room-1", "大家好", 10, false, ImConversationTypeChatRoom);
    auto messages = showMessages();
    EXPECT_EQ(chattersOf(messages->followingDataSource).back(), emptyGroup);

    driver.tap("未关注人消息");
    finish();
    auto strangers = std::dynamic_pointer_cast<QvUnFollwingMsgViewController>(
        topScreen());
    ASSERT_TRUE(strangers);
    EXPECT_EQ(strangers->title(), "未关注人消息");
    EXPECT_EQ(chattersOf(strangers->dataSource), std::vector<std::string>{hxKeyOf(kStranger)});
    EXPECT_TRUE(driver.find(nameOf(kStranger)));
    for (auto& c : me->allImConversations()) {
        EXPECT_NE(c->chatter(), emptyGroup);
    }
    driver.pressBack();
    finish();
    EXPECT_EQ(chattersOf(messages->followingDataSource), std::vector<std::string>{hxKeyOf(kPartner)});
}

TEST_F(MessagesScreenTest, SwipeDeleteRemovesTheConversationWithItsMessages)
{
    follow({kPartner});
    store(hxKeyOf(kPartner), "你好", 100);
    auto screen = showMessages();
    auto table = screen->tableView();
    ASSERT_TRUE(table->swipeToDeleteRowAtIndexPath(ui::IndexPath::forRow(1, 0)));
    driver.settle();
    ASSERT_TRUE(driver.find("删除"));
    driver.tap("删除");
    driver.settle();
    EXPECT_TRUE(screen->followingDataSource.empty());
    EXPECT_EQ(table->numberOfRowsInSection(0), 1);
    EXPECT_TRUE(me->allImConversations().empty());
    auto again = me->openImConversation(hxKeyOf(kPartner), ImConversationTypeChat);
    EXPECT_TRUE(again->loadEarlierImMessages(nowMs() + 1, 20).empty());
}

TEST_F(MessagesScreenTest, OpeningAChatGivesItTitleNumberAndDelegate)
{
    follow({kPartner});
    store(hxKeyOf(kPartner), "你好", 100);
    const std::string group = groupWith("读书会");
    store(group, "周末见", 300, false, ImConversationTypeGroupChat);
    auto screen = showMessages();
    driver.tap(nameOf(kPartner));
    finish();
    auto chat = std::dynamic_pointer_cast<ChatViewController>(topScreen());
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->chatter(), hxKeyOf(kPartner));
    EXPECT_EQ(chat->title(), nameOf(kPartner));
    EXPECT_EQ(chat->pomar(), kPartner);
    EXPECT_EQ(chat->delelgate().get(), static_cast<ChatViewControllerDelegate*>(screen.get()));
    driver.pressBack();
    finish();
    driver.tap("读书会");
    finish();
    chat = std::dynamic_pointer_cast<ChatViewController>(topScreen());
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->conversationType(), ImConversationTypeGroupChat);
    EXPECT_EQ(chat->title(), "读书会");
}

// The group's current subject wins over one cached in the conversation (a
// renamed group shows its new name, and the cache follows); a cache of the
// wrong types still renders; a group that is not the member's any more shows
// the subject cached for it, not its id.
TEST_F(MessagesScreenTest, GroupNamesComeFromTheGroupThenTheCachedSubject)
{
    const std::string group = groupWith("读书会");
    store(group, "周末见", 300, false, ImConversationTypeGroupChat);
    store("gone-group", "散了", 200, false, ImConversationTypeGroupChat);
    auto gone = me->openImConversation("gone-group", ImConversationTypeGroupChat);
    gone->setImConversationExt(std::make_shared<Json>(Json{{"groupSubject", "散伙群"}, {"isPublic", false}}));
    auto screen = showMessages();
    auto conversation = me->openImConversation(group, ImConversationTypeGroupChat);
    auto ext = conversation->imConversationExt();
    ASSERT_TRUE(ext);
    EXPECT_EQ((*ext)["groupSubject"], "读书会");
    EXPECT_EQ((*ext)["isPublic"], false);
    EXPECT_TRUE(driver.find("散伙群"));
    EXPECT_FALSE(driver.find("gone-group"));

    conversation->setImConversationExt(std::make_shared<Json>(Json{{"groupSubject", "旧名字"}, {"isPublic", true}}));
    screen->refreshDataSource();
    driver.settle();
    EXPECT_TRUE(driver.find("读书会"));
    EXPECT_FALSE(driver.find("旧名字"));
    EXPECT_EQ((*conversation->imConversationExt())["groupSubject"], "读书会");

    conversation->setImConversationExt(std::make_shared<Json>(Json{{"groupSubject", 5}, {"isPublic", "x"}}));
    screen->refreshDataSource();
    driver.settle();
    EXPECT_TRUE(driver.find("读书会"));
    EXPECT_TRUE(driver.find("周末见"));
}

TEST_F(MessagesScreenTest, TheRepliesSegmentEmbedsTheNoticeScreen)
{
    auto screen = showMessages();
    driver.tap("回复");
    driver.settle();
    EXPECT_TRUE(screen->isShowingReplies());
    auto notices = screen->forumReplyView();
    ASSERT_TRUE(notices);
    const ui::Rect bounds = ui::Screen::bounds();
    EXPECT_EQ(notices->frame(), ui::Rect(0, 45, bounds.width(), bounds.height() - 109));
    EXPECT_EQ(notices->superview(), screen->view().get());
    EXPECT_EQ(screen->tableView()->superview(), nullptr);
    ASSERT_EQ(screen->childViewControllers().size(), 1u);
    EXPECT_EQ(screen->sliderView->frame().x(), bounds.width() / 2 + 1);

    driver.tap("会话");
    driver.settle();
    EXPECT_FALSE(screen->isShowingReplies());
    EXPECT_EQ(notices->superview(), nullptr);
    EXPECT_EQ(screen->tableView()->superview(), screen->view().get());
    EXPECT_EQ(screen->sliderView->frame().x(), 0);
}

// The notice button of the forum tab asks for the replies; the home tab's does not switch.
TEST_F(MessagesScreenTest, TheRepliesFlagOpensRepliesOnTheForumTabOnly)
{
    for (int tab : {1, 0}) {
        SCOPED_TRACE(tab);
        MessageViewController::resetSharedForTesting();
        auto screen = MessageViewController::shareIntance();
        screen->setIsDragToReply(true);
        showMessages(tab);
        EXPECT_EQ(screen->isShowingReplies(), tab == 1);
    }
}

TEST_F(MessagesScreenTest, TheNetworkHeaderFollowsTheConnection)
{
    auto screen = MessageViewController::shareIntance();
    screen->isConnect(false);  // before the screen was shown: the header is built for it
    EXPECT_TRUE(screen->isNetworkHeaderShown());
    screen->isConnect(true);
    screen->networkChanged(1);
    EXPECT_EQ(screen->tableView()->tableHeaderView(), screen->networkStateView());
    showMessages();
    EXPECT_TRUE(driver.find("网络连接已断开，请检查网络设置"));
    for (uint64_t state : {0u, 2u}) {
        screen->networkChanged(1);
        screen->networkChanged(state);
        EXPECT_EQ(screen->tableView()->tableHeaderView(), nullptr);
    }
    screen->isConnect(false);
    EXPECT_EQ(screen->tableView()->tableHeaderView(), screen->networkStateView());
    screen->isConnect(true);
    EXPECT_EQ(screen->tableView()->tableHeaderView(), nullptr);
}

// The mascot's welcome, followed from the launch on: the welcome messages
// stored in my conversation with the mascot.
class MascotWelcomeTest : public MessagesScreenTest {
protected:
    void SetUp() override
    {
        MessagesScreenTest::SetUp();
        mascot_welcome::start();
    }
    void TearDown() override
    {
        mascot_welcome::stop();
        MessagesScreenTest::TearDown();
    }
    std::vector<ImMessagePtr> welcomes()
    {
        settle();
        const std::string mascot = TvTools::GetHxKey(mascot_welcome::kMascotPomar);
        return me->openImConversation(mascot, ImConversationTypeChat)->loadEarlierImMessages(nowMs() + 1, 5);
    }
};

// A registration posts twice (the registration screen, then the basics
// step), before any conversation list exists: one welcome, an incoming
// message from the mascot, which the messages screen made afterwards lists.
TEST_F(MascotWelcomeTest, OneWelcomePerRegistrationWithoutAnyScreen)
{
    auto& center = NotificationCenter::defaultCenter();
    center.post("registerSuccessful", true);
    center.post("registerSuccessful");
    auto stored = welcomes();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]->from, TvTools::GetHxKey("520"));
    EXPECT_EQ(stored[0]->to, me->currentImAccountName());
    EXPECT_EQ(stored[0]->deliveryState, ImDeliveryStateDelivered);
    EXPECT_EQ(im_test::bodyText(stored[0]), mascot_welcome::text());

    auto screen = showMessages();
    auto rows = listCells(*screen->tableView());
    ASSERT_FALSE(rows.empty());
    EXPECT_NE(rows[0]->detailMsg().find("欢迎来到Lunavy"), std::string::npos) << rows[0]->detailMsg();
    // A later notice of the same member's registration adds nothing.
    center.post("registerSuccessful");
    EXPECT_EQ(welcomes().size(), 1u);
}

// A registration that ends before its chat login owes the welcome until that
// login, over a relaunch too; a welcome owed to another member never lands
// in this account's conversations.
TEST_F(MascotWelcomeTest, AWelcomeOwedWaitsForItsMembersChatLogin)
{
    auto& center = NotificationCenter::defaultCenter();
    const std::string account = me->currentImAccountName();
    me->logoutImAccount(false);
    settle();
    center.post("registerSuccessful", true);
    EXPECT_EQ(UserDefaults::standard().stringForKey(mascot_welcome::kOwedKey), kMe);

    // Relaunched before the chat login: the login brings it, once.
    mascot_welcome::stop();
    mascot_welcome::start();
    center.post("loginStateChange", false);
    EXPECT_FALSE(UserDefaults::standard().stringForKey(mascot_welcome::kOwedKey).empty());
    me->loginImAccount(account, account);
    EXPECT_EQ(welcomes().size(), 1u);
    center.post("loginStateChange", true);
    EXPECT_EQ(welcomes().size(), 1u);
    EXPECT_TRUE(UserDefaults::standard().stringForKey(mascot_welcome::kOwedKey).empty());

    // Another member registers on the phone while this account is still logged in to chat.
    TvuserInfoTool::SaveUserInfo({{"pomar", kOther}, {"userName", nameOf(kOther)}, {"message", "TOKEN"}});
    center.post("registerSuccessful", true);
    center.post("loginStateChange", true);
    EXPECT_EQ(welcomes().size(), 1u);
    EXPECT_EQ(UserDefaults::standard().stringForKey(mascot_welcome::kOwedKey), kOther);
}

// A look-up answering after its cell went to another row writes nothing there;
// a null profile or a failed look-up leaves the row rendering.
TEST_F(MessagesScreenTest, LateLookUpsStayWithTheirConversation)
{
    store(hxKeyOf(kStranger), "在吗", 200);
    store(hxKeyOf(kOther), "晚安", 50);
    auto first = me->openImConversation(hxKeyOf(kStranger), ImConversationTypeChat);
    auto second = me->openImConversation(hxKeyOf(kOther), ImConversationTypeChat);
    std::vector<std::pair<std::string, std::function<void(const FriendDataPtr&)>>> pending;
    auto lookup = [&](const std::string& chatter, std::function<void(const FriendDataPtr&)> success,
                      std::function<void(const HttpError&)>) { pending.emplace_back(chatter, success); };
    auto profile = [](const std::string& pomar) {
        auto record = std::make_shared<FriendData>();
        record->userName = nameOf(pomar);
        record->userImg = "http://api.lunavy.app/pictures/avatar/" + pomar + ".png";
        return record;
    };
    auto cell = std::make_shared<ChatListCell>(ui::TableViewCellStyle::Default, ChatListCell::kReuseIdentifier);
    conversation_rows::fillOneToOneRow(cell, first, nullptr, lookup);
    conversation_rows::fillOneToOneRow(cell, second, nullptr, lookup);
    ASSERT_EQ(pending.size(), 2u);
    pending[1].second(profile(kOther));
    pending[0].second(profile(kStranger));
    EXPECT_EQ(cell->name(), nameOf(kOther));
    EXPECT_EQ(cell->imageURL(), "http://api.lunavy.app/pictures/avatar/100004.png");
    EXPECT_EQ(cell->detailMsg(), "晚安");

    // Back to the first conversation: the other's name does not stand in;
    // the name its own late answer left with the conversation does, and the
    // other's look-up answering nothing changes nothing.
    conversation_rows::fillOneToOneRow(cell, first, nullptr, lookup);
    EXPECT_EQ(cell->name(), nameOf(kStranger));
    pending[1].second(nullptr);
    EXPECT_EQ(cell->name(), nameOf(kStranger));
}

// A profile reply with a JSON null "data", then look-ups failing on the
// network: the rows still show their messages, nothing stored is lost.
TEST_F(MessagesScreenTest, BadProfileRepliesLeaveRowsRendering)
{
    store(hxKeyOf("100009"), "没有资料的人", 200);  // the server knows no such member: "data": null
    auto screen = showMessages();
    auto cells = listCells(*screen->tableView());
    ASSERT_EQ(cells.size(), 1u);
    // Row 0 still shows the newest message; inside, the row shows the
    // message, the placeholder picture and the conversation's partner.
    EXPECT_EQ(cells[0]->name(), "未关注人消息");
    EXPECT_EQ(cells[0]->detailMsg(), isolatedText("没有资料的人"));
    EXPECT_FALSE(cells[0]->time().empty());
    driver.tap("未关注人消息");
    finish();
    EXPECT_TRUE(driver.find("没有资料的人"));
    auto inside = std::dynamic_pointer_cast<ChatListCell>(driver.findByClassName("ChatListCell"));
    ASSERT_TRUE(inside);
    EXPECT_EQ(inside->name(), hxKeyOf("100009"));
    EXPECT_EQ(inside->placeholderImage(), platform::Image::named("AvatarPlaceHolder"));

    server().handle("POST", "/a2a/pomar/user/query",
                    [](const testing_support::RecordedRequest&) { return testing_support::CannedReply::dropped(); });
    store(hxKeyOf("100008"), "断网了", 100);
    auto strangers = std::dynamic_pointer_cast<QvUnFollwingMsgViewController>(
        topScreen());
    ASSERT_TRUE(strangers);
    strangers->refreshDataSource();
    finish();
    EXPECT_TRUE(driver.find("断网了"));
    EXPECT_TRUE(driver.find("没有资料的人"));
    EXPECT_EQ(me->allImConversations().size(), 2u);
}

TEST(ChatListCellTest, BadgeSizesByCount)
{
    struct Case {
        int64_t count;
        bool shown;
        double size;
    };
    const Case cases[] = {{-1, false, 0}, {0, false, 0}, {1, true, 13}, {9, true, 13}, {10, true, 12},
                          {98, true, 12}, {99, true, 10}, {1000, true, 10}};
    ChatListCell cell(ui::TableViewCellStyle::Default, ChatListCell::kReuseIdentifier);
    cell.setFrame(ui::Rect(0, 0, 375, 68));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        cell.setUnreadCount(c.count);
        cell.layoutIfNeeded();
        cell.setNeedsLayout();
        cell.layoutIfNeeded();
        EXPECT_EQ(!cell.unreadLabel->isHidden(), c.shown);
        if (c.shown) {
            EXPECT_EQ(cell.unreadLabel->font().size, c.size);
            EXPECT_EQ(cell.unreadLabel->text(), std::to_string(c.count));
            EXPECT_EQ(cell.unreadLabel->frame().size, ui::Size(20, 20));
        }
    }
}

TEST(ChatListCellTest, LabelsTakeValuesAtLayoutButNameAtOnce)
{
    ChatListCell cell(ui::TableViewCellStyle::Default, ChatListCell::kReuseIdentifier);
    cell.setFrame(ui::Rect(0, 0, 375, 68));
    cell.layoutIfNeeded();
    cell.setName("周知远");
    cell.setDetailMsg("你好");
    cell.setTime("09:30");
    cell.setUnreadCount(3);
    EXPECT_EQ(cell.textLabel()->text(), "周知远");
    EXPECT_EQ(cell.detailLabel->text(), "");
    EXPECT_EQ(cell.timeLabel->text(), "");
    cell.setNeedsLayout();
    cell.layoutIfNeeded();
    EXPECT_EQ(cell.detailLabel->text(), "你好");
    EXPECT_EQ(cell.timeLabel->text(), "09:30");
    EXPECT_EQ(cell.imageView()->frame(), ui::Rect(10, 9, 50, 50));
    EXPECT_EQ(cell.lineView->frame().y(), 67);
    // Both right edges line up; the badge stays red while selected.
    EXPECT_EQ(cell.unreadLabel->frame().maxX(), cell.timeLabel->frame().maxX());
    cell.setSelected(true, false);
    EXPECT_EQ(cell.unreadLabel->backgroundColor(), platform::Color::rgb(255, 0, 0));
}

}  // namespace
