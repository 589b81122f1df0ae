// The chat screen's opening: pages of history with time rows, attachment
// fetches, sender look-ups, chat rooms and the screen's life cycle.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <numeric>

#include "chat/screen/ChatHistory.h"
#include "chat/screen/ChatViewController.h"
#include "chat/views/DXMessageToolBar.h"
#include "foundation/text/NSDate.h"
#include "foundation/routes/ScreenRoutes.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Json.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "tests/chat/ChatScreenSupport.h"
#include "tests/chat/MessagesTestSupport.h"
#include "tests/platform/im/ImTestSupport.h"

using namespace messages_test;

namespace {

class ChatScreenTest : public ChatScreenFixture {};

TEST_F(ChatScreenTest, AnEmptyConversationOpensWithoutRows)
{
    auto chat = open(hxKeyOf(kPartner));
    EXPECT_TRUE(chat->dataSource().empty());
    chat->onElasticRefresh(*chat->slimView());
    settleChat(*chat);
    EXPECT_TRUE(chat->dataSource().empty());
    EXPECT_FALSE(chat->slimView()->isLoading());
}

// Time rows: a message more than 60 seconds from the last time row, after or
// before it, gets one of its own; exactly 60 seconds does not.
TEST_F(ChatScreenTest, TimeRowsComeAfterMoreThanSixtySeconds)
{
    struct Case {
        const char* name;
        std::vector<double> secondsAgo;
        std::vector<std::string> shape;
    };
    const Case cases[] = {
        {"exactly 60", {600, 540}, {"T", "M", "M"}},
        {"61", {600, 539}, {"T", "M", "T", "M"}},
        {"older by 61 (clock skew)", {600, 661}, {"T", "M", "T", "M"}},
        {"chained from the time row, not the previous message", {600, 560, 530}, {"T", "M", "M", "T", "M"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto conversation = me->openImConversation("time-" + std::string(c.name), ImConversationTypeChat);
        ChatHistory history(conversation);
        std::vector<ImMessagePtr> list;
        for (double ago : c.secondsAgo) {
            auto message = makeImMessage("x", {makeImTextBody("t")});
            message->timestamp = nowMs() - static_cast<int64_t>(ago * 1000);
            list.push_back(message);
        }
        EXPECT_EQ(shape(history.formatMessages(list)), c.shape);
    }
}

// A long history opens on its newest 20 messages; a pull adds the 20 before
// them without doubling a time row and keeps the former first row in view.
TEST_F(ChatScreenTest, HistoryPagesByTwenty)
{
    const std::string chatter = hxKeyOf(kPartner);
    // 45 messages, 10 seconds apart: time rows every 70 seconds.
    for (int i = 0; i < 45; ++i) {
        store(chatter, "消息" + std::to_string(i), 3600 - i * 10.0);
    }
    auto chat = open(chatter);
    ASSERT_EQ(chat->messages().size(), 20u);
    EXPECT_EQ(im_test::bodyText(chat->messages().front()), "消息25");
    EXPECT_EQ(im_test::bodyText(chat->messages().back()), "消息44");
    EXPECT_TRUE(chat->dataSource().front().isTime());
    auto visible = chat->tableView()->indexPathsForVisibleRows();
    ASSERT_FALSE(visible.empty());
    EXPECT_EQ(visible.back().row, static_cast<int>(chat->dataSource().size()) - 1);

    const std::string firstTime = chat->dataSource().front().time;
    const auto formerFirstMessage = chat->dataSource()[1].model;
    chat->onElasticRefresh(*chat->slimView());
    settleChat(*chat);
    ASSERT_EQ(chat->messages().size(), 40u);
    EXPECT_EQ(im_test::bodyText(chat->messages().front()), "消息5");
    // No two time rows in a row, and every time text differs from its neighbours'.
    const auto& rows = chat->dataSource();
    for (size_t i = 1; i < rows.size(); ++i) {
        EXPECT_FALSE(rows[i].isTime() && rows[i - 1].isTime()) << i;
    }
    size_t index = 0;
    for (; index < rows.size(); ++index) {
        if (rows[index].model == formerFirstMessage) {
            break;
        }
    }
    ASSERT_LT(index, rows.size());
    EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [&](const ChatRow& r) { return r.isTime() && r.time == firstTime; }),
              1);
    visible = chat->tableView()->indexPathsForVisibleRows();
    ASSERT_FALSE(visible.empty());
    EXPECT_LE(visible.front().row, static_cast<int>(index));
    EXPECT_GE(visible.front().row, static_cast<int>(index) - 2);

    chat->onElasticRefresh(*chat->slimView());
    settleChat(*chat);
    EXPECT_EQ(chat->messages().size(), 45u);
    chat->onElasticRefresh(*chat->slimView());
    settleChat(*chat);
    EXPECT_EQ(chat->messages().size(), 45u);
}

// Stands between the chat screen and its table: passes everything on and
// notes which rows the table measures and which cells it stops showing.
class TableSpy : public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    explicit TableSpy(std::shared_ptr<ChatViewController> chat) : chat_(std::move(chat)) {}
    std::vector<int> measured;
    std::vector<ui::TableViewCell*> ended;

    int numberOfRowsInSection(ui::TableView& table, int section) override
    {
        return chat_->numberOfRowsInSection(table, section);
    }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override
    {
        return chat_->cellForRowAtIndexPath(table, path);
    }
    double heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override
    {
        measured.push_back(path.row);
        return chat_->heightForRowAtIndexPath(table, path);
    }
    void didEndDisplayingCell(ui::TableView&, ui::TableViewCell& cell, const ui::IndexPath&) override
    {
        ended.push_back(&cell);
    }

private:
    std::shared_ptr<ChatViewController> chat_;
};

// A page goes in front of the rows as an insert: the table measures only the
// page's rows, asks nothing again of the rows it had, and the rows in view
// stay shown by their cells. A received message is inserted at the end the
// same way.
TEST_F(ChatScreenTest, PagesAndNewMessagesAreInsertedWithoutReloadingTheTable)
{
    const std::string chatter = hxKeyOf(kPartner);
    for (int i = 0; i < 45; ++i) {
        store(chatter, "消息" + std::to_string(i), 3600 - i * 10.0);
    }
    auto chat = open(chatter);
    auto spy = std::make_shared<TableSpy>(chat);
    auto table = chat->tableView();
    table->setDataSource(spy);
    table->setDelegate(spy);
    for (size_t expectedMessages : {40u, 45u}) {
        SCOPED_TRACE(expectedMessages);
        // As a pull finds it: the oldest rows in view.
        table->setContentOffset({0, 0});
        driver.settle();
        const size_t rowsBefore = chat->dataSource().size();
        std::map<MessageModel*, ui::TableViewCell*> shown;
        for (const auto& path : table->indexPathsForVisibleRows()) {
            const auto& row = chat->dataSource()[static_cast<size_t>(path.row)];
            if (!row.isTime()) {
                shown[row.model.get()] = table->cellForRowAtIndexPath(path).get();
            }
        }
        spy->measured.clear();
        spy->ended.clear();
        chat->onElasticRefresh(*chat->slimView());
        settleChat(*chat);
        ASSERT_EQ(chat->messages().size(), expectedMessages);

        // The page's rows are the ones above the former first message, but for
        // the time row just above it, which is the old one unless the page
        // showed the same time (then the old one went). Those rows, and no
        // other, were measured, each once.
        size_t index = 0;
        while (index < chat->dataSource().size() && !shown.count(chat->dataSource()[index].model.get())) {
            ++index;
        }
        ASSERT_LT(index, chat->dataSource().size()) << "the former first message is still there";
        std::vector<int> measured = spy->measured;
        std::sort(measured.begin(), measured.end());
        std::vector<int> page(index - 1);
        std::iota(page.begin(), page.end(), 0);
        std::vector<int> pageWithTime(index);
        std::iota(pageWithTime.begin(), pageWithTime.end(), 0);
        EXPECT_TRUE(measured == page || measured == pageWithTime) << testing::PrintToString(measured);
        EXPECT_EQ(chat->dataSource().size() - rowsBefore, page.size()) << "rows added: the page less a dropped time row";
        // Cells of message rows still in view were never let go.
        for (const auto& path : table->indexPathsForVisibleRows()) {
            const auto& row = chat->dataSource()[static_cast<size_t>(path.row)];
            auto before = row.isTime() ? shown.end() : shown.find(row.model.get());
            if (before != shown.end()) {
                EXPECT_EQ(table->cellForRowAtIndexPath(path).get(), before->second);
                EXPECT_EQ(std::count(spy->ended.begin(), spy->ended.end(), before->second), 0);
            }
        }
    }

    // A message received now goes in at the end: only its rows are measured.
    spy->measured.clear();
    const int rowsBefore = static_cast<int>(chat->dataSource().size());
    auto received = store(chatter, "新消息", 0);
    chat->onImMessageReceived(received);
    settleChat(*chat);
    ASSERT_EQ(chat->messages().back(), received);
    std::sort(spy->measured.begin(), spy->measured.end());
    std::vector<int> added;
    for (int row = rowsBefore; row < static_cast<int>(chat->dataSource().size()); ++row) {
        added.push_back(row);
    }
    EXPECT_EQ(spy->measured, added);
}

// After a page the next time row is decided against the newest loaded message.
TEST_F(ChatScreenTest, AfterAPageNewMessagesCompareWithTheNewest)
{
    auto conversation = me->openImConversation(hxKeyOf(kStranger), ImConversationTypeChat);
    for (int i = 0; i < 25; ++i) {
        store(hxKeyOf(kStranger), "m" + std::to_string(i), 2000 - i * 5.0);
    }
    ChatHistory history(conversation);
    ASSERT_TRUE(history.loadMoreMessagesFrom(nowMs() + 1, 20, false));
    history.setChatTagDate(std::nullopt);
    ASSERT_TRUE(history.loadMoreMessagesFrom(history.messages().front()->timestamp, 20, true));
    const double newest = history.messages().back()->timestamp / 1000.0;
    EXPECT_EQ(history.chatTagDate(), newest);
    auto near = makeImMessage("x", {makeImTextBody("t")});
    near->timestamp = static_cast<int64_t>((newest + 60) * 1000);
    EXPECT_EQ(shape(history.formatMessage(near)), std::vector<std::string>{"M"});
    auto far = makeImMessage("x", {makeImTextBody("t")});
    far->timestamp = static_cast<int64_t>((newest + 121) * 1000);
    EXPECT_EQ(shape(history.formatMessage(far)), (std::vector<std::string>{"T", "M"}));
}

// An earlier page whose last time row says what the current first one says
// shows that time once.
TEST_F(ChatScreenTest, AnEarlierPageDoesNotRepeatTheTimeRow)
{
    const int64_t minute = (nowMs() / 60000 - 30) * 60000;  // half an hour ago, on the minute
    auto conversation = me->openImConversation(hxKeyOf(kStranger), ImConversationTypeChat);
    for (int64_t offset : {0, 50000}) {
        auto message = makeImMessage(me->currentImAccountName(), {makeImTextBody("m")});
        message->from = hxKeyOf(kStranger);
        message->timestamp = minute + offset;
        me->insertLocalImMessage(message);
    }
    ChatHistory history(conversation);
    ASSERT_TRUE(history.loadMoreMessagesFrom(nowMs() + 1, 1, false));
    EXPECT_EQ(shape(history.rows()), (std::vector<std::string>{"T", "M"}));
    history.setChatTagDate(std::nullopt);
    auto page = history.loadMoreMessagesFrom(history.messages().front()->timestamp, 20, true);
    ASSERT_TRUE(page);
    EXPECT_EQ(shape(history.rows()), (std::vector<std::string>{"T", "M", "M"}));
    EXPECT_EQ(page->earlierRows, 1u);
}

// Every page's rows know whose each message is, the first page's and the
// earlier ones' alike.
TEST_F(ChatScreenTest, PagedRowsTellOwnMessagesFromThePartners)
{
    const std::string partner = hxKeyOf(kStranger);
    const std::string own = me->currentImAccountName();
    struct Stored {
        const char* text;
        bool mine;
    };
    const Stored stored[] = {{"a", true}, {"b", false}, {"c", false}, {"d", true}, {"e", true}, {"f", false}};
    int64_t at = nowMs() - 3600 * 1000;
    for (const auto& s : stored) {
        auto message = makeImMessage(s.mine ? partner : own, {makeImTextBody(s.text)});
        message->from = s.mine ? own : partner;
        message->conversationChatter = partner;
        message->timestamp = at += 1000;
        me->insertLocalImMessage(message);
    }
    ChatHistory history(me->openImConversation(partner, ImConversationTypeChat));
    ASSERT_TRUE(history.loadMoreMessagesFrom(nowMs() + 1, 2, false));
    while (history.loadMoreMessagesFrom(history.oldestMessage()->timestamp, 2, true)) {
    }
    std::vector<std::pair<std::string, bool>> seen;
    for (const auto& row : history.rows()) {
        if (!row.isTime()) {
            EXPECT_EQ(row.model->username, row.model->isSender ? own : partner);
            seen.emplace_back(row.model->content, row.model->isSender);
        }
    }
    std::vector<std::pair<std::string, bool>> expected;
    for (const auto& s : stored) {
        expected.emplace_back(s.text, s.mine);
    }
    EXPECT_EQ(seen, expected);
}

TEST_F(ChatScreenTest, SendersAreNamedByTheOpenerAtOnceOrLater)
{
    const std::string chatter = hxKeyOf(kPartner);
    store(chatter, "你好", 30);
    for (bool later : {false, true}) {
        SCOPED_TRACE(later);
        opener->later = later;
        opener->pending.clear();
        auto chat = open(chatter);
        ASSERT_EQ(chat->dataSource().size(), 2u);
        auto model = chat->dataSource()[1].model;
        EXPECT_EQ(model->nickName, later ? "" : "名字-" + chatter.substr(0, 4));
        for (auto& answer : opener->pending) {
            answer();
        }
        driver.settle();
        EXPECT_EQ(model->nickName, "名字-" + chatter.substr(0, 4));
        EXPECT_EQ(model->headImageURL, "http://api.lunavy.app/pictures/avatar/x.png");
        EXPECT_EQ(model->pomar, "100002");
        nav()->popViewController(false);
        driver.settle();
    }
    // Without an opener the account name stands in.
    auto chat = std::make_shared<ChatViewController>(chatter, false);
    showInTab(chat, 0);
    settleChat(*chat);
    ASSERT_EQ(chat->dataSource().size(), 2u);
    EXPECT_EQ(chat->dataSource()[1].model->nickName, chatter);
}

// Thumbnails not yet fetched are fetched at open; a failed fetch says so.
TEST_F(ChatScreenTest, ThumbnailsAreFetchedAtOpen)
{
    const std::string chatter = hxKeyOf(kPartner);
    std::string picture = home() + "/picture.jpg";
    {
        std::ofstream(picture, std::ios::binary) << "\xFF\xD8\xFF\xD9";
    }
    for (bool failing : {false, true}) {
        SCOPED_TRACE(failing);
        me->removeImConversation(chatter, true);
        // The partner's picture, as the service routes it (its files uploaded first).
        auto image = std::make_shared<ImImageBody>();
        image->displayName = "image.jpg";
        image->localPath = picture;
        image->thumbnailLocalPath = picture;
        image->size = {4, 4};
        image->thumbnailSize = {4, 4};
        ImMessage sent;
        sent.messageId = makeImMessageId();
        sent.from = hxKeyOf(kPartner);
        sent.to = me->currentImAccountName();
        sent.conversationChatter = hxKeyOf(kPartner);
        sent.timestamp = nowMs();
        sent.bodies = {image};
        service->injectMessage(sent);
        settle();
        ASSERT_TRUE(waitFor(
            [&] { return me->openImConversation(chatter, ImConversationTypeChat)->imLatestMessage() != nullptr; }));
        auto received = me->openImConversation(chatter, ImConversationTypeChat)->imLatestMessage();
        auto body = std::static_pointer_cast<ImImageBody>(received->firstBody());
        body->thumbnailDownloadStatus = ImAttachmentFailed;
        if (failing) {
            service->failNextDownloads(5);
        }
        auto chat = open(chatter);
        ASSERT_TRUE(waitFor([&] {
            settleChat(*chat);
            return (body->thumbnailDownloadStatus != ImAttachmentDownloading &&
                    body->thumbnailDownloadStatus != ImAttachmentFailed) ||
                   !hints().empty();
        }));
        settleChat(*chat);
        auto shown = hints();
        const bool hinted = std::find(shown.begin(), shown.end(), "缩略图获取失败") != shown.end();
        EXPECT_EQ(hinted, failing);
        if (!failing) {
            EXPECT_EQ(body->thumbnailDownloadStatus, ImAttachmentDownloaded);
        }
        nav()->popViewController(false);
        advance(3);
        driver.settle();
    }
}

TEST_F(ChatScreenTest, ChatRoomsAreJoinedAndRemembered)
{
    service->createChatRoom("room-7", "夜聊");
    const std::string key = "OnceJoinedChatrooms_" + me->currentImAccountName();
    auto chat = open("room-7", ImConversationTypeChatRoom);
    auto rooms = UserDefaults::standard().dictionaryForKey(key);
    ASSERT_TRUE(rooms.is_object());
    EXPECT_EQ(rooms["room-7"], "夜聊");

    // Joined already (1044) counts as joined; the first stored subject stays.
    ChatViewController::saveChatroom(ImChatRoom("room-7", "新名字"));
    EXPECT_EQ(UserDefaults::standard().dictionaryForKey(key)["room-7"], "夜聊");
    service->joinChatRoomAs("room-8", me->currentImAccountName());
    auto second = std::make_shared<ChatViewController>("room-8", ImConversationTypeChatRoom);
    nav()->pushViewController(second, false);
    settleChat(*second);
    for (const auto& hint : hints()) {
        EXPECT_EQ(hint.find("加入聊天室"), std::string::npos) << hint;
    }
    EXPECT_TRUE(UserDefaults::standard().dictionaryForKey(key).contains("room-8"));
}

// A join finishing after the screen is gone leaves the room and deletes its conversation.
TEST_F(ChatScreenTest, AJoinFinishingAfterTheScreenLeavesAgain)
{
    service->createChatRoom("room-9", "晚安");
    store("room-9", "有人吗", 5, false, ImConversationTypeChatRoom);
    std::weak_ptr<ChatViewController> weak;
    {
        auto chat = std::make_shared<ChatViewController>("room-9", ImConversationTypeChatRoom);
        weak = chat;
        chat->loadViewIfNeeded();
    }
    EXPECT_TRUE(weak.expired());
    for (int i = 0; i < 5; ++i) {
        settle();
    }
    for (auto& conversation : me->allImConversations()) {
        EXPECT_NE(conversation->chatter(), "room-9");
    }
    EXPECT_TRUE(UserDefaults::standard().dictionaryForKey("OnceJoinedChatrooms_" + me->currentImAccountName()).is_null());
}

// Leaving removes a one-to-one conversation in which nothing was said; groups stay.
TEST_F(ChatScreenTest, EmptyConversationsGoOnLeavingButGroupsStay)
{
    struct Case {
        std::string chatter;
        ImConversationType type;
        bool stays;
    };
    for (const auto& c : {Case{hxKeyOf(kOther), ImConversationTypeChat, false},
                          Case{"group-1", ImConversationTypeGroupChat, true}}) {
        SCOPED_TRACE(c.chatter);
        auto chat = open(c.chatter, c.type);
        chat->back();
        driver.settle();
        bool present = false;
        for (auto& conversation : me->allImConversations()) {
            present |= conversation->chatter() == c.chatter;
        }
        EXPECT_EQ(present, c.stays);
    }
}

// After a pop the screen is freed; work it queued reaches nothing.
TEST_F(ChatScreenTest, APoppedScreenIsFreed)
{
    const std::string chatter = hxKeyOf(kPartner);
    for (int i = 0; i < 30; ++i) {
        store(chatter, "m" + std::to_string(i), 600 - i);
    }
    std::weak_ptr<ChatViewController> weak;
    {
        auto chat = open(chatter);
        weak = chat;
        chat->onElasticRefresh(*chat->slimView());
        chat->reloadData();
        nav()->popViewController(false);
    }
    driver.settle();
    advance(1);
    driver.settle();
    EXPECT_TRUE(weak.expired());
    partner->sendImMessage(makeImMessage(me->currentImAccountName(), {makeImTextBody("还在吗")}));
    settle();
    EXPECT_EQ(me->openImConversation(chatter, ImConversationTypeChat)->loadEarlierImMessages(nowMs() + 100000, 50).size(),
              31u);
}

// The screen's tap closes the keyboard and the panels. A tap on the input
// that closes a panel begins editing too, though the input moves down with
// the closing bar before the finger's lift reaches it.
TEST_F(ChatScreenTest, ATapOnTheInputThatClosesAPanelBeginsEditing)
{
    auto chat = open(hxKeyOf(kPartner));
    auto bar = chat->chatToolBar();
    for (const auto& button : {bar->moreButton, bar->faceButton}) {
        SCOPED_TRACE(button == bar->moreButton ? "more panel" : "emoji panel");
        driver.tap(*button);
        driver.settle();
        ASSERT_TRUE(bar->isShowButtomView());
        ASSERT_FALSE(bar->inputTextView->isFirstResponder());
        driver.tap(*bar->inputTextView);
        driver.settle();
        EXPECT_TRUE(bar->inputTextView->isFirstResponder());
        EXPECT_EQ(bar->activityButtomView, nullptr);
        EXPECT_EQ(bar->height(), 46 + ui::Keyboard::shared().height());
        // A tap on the messages ends editing.
        driver.tapAt({187, 120});
        driver.settle();
        EXPECT_FALSE(bar->inputTextView->isFirstResponder());
        EXPECT_EQ(bar->height(), 46);
    }
}

}  // namespace
