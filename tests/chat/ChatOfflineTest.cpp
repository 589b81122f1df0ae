// The chat screen on a phone without a network: a message sent then fails
// with its mark and reaches no one, goes once when sent again from the mark
// online, and what others sent meanwhile arrives when the network is back.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "chat/views/EMChatViewCell.h"
#include "platform/im/ImDemoPartner.h"
#include "platform/net/ReachabilityMonitor.h"
#include "tests/chat/ChatScreenSupport.h"
#include "tests/platform/im/ImTestSupport.h"

using namespace messages_test;

namespace {

using Status = ReachabilityMonitor::Status;

// Beside the partner (another phone that only listens), a member who
// answers one-to-one messages a second later as the demo partner does, and
// a group of the partner's with both of them and me.
class ChatOfflineTest : public ChatScreenFixture {
protected:
    void SetUp() override
    {
        ChatScreenFixture::SetUp();
        answering = ImDemoPartner::start(service, hxKeyOf(kOther), hxKeyOf(kOther), home() + "/devices/answering");
        settle();
        group = service->createGroupAs(hxKeyOf(kPartner), "周末骑行群", {me->currentImAccountName(), hxKeyOf(kOther)},
                                       ImGroupSetting{});
        settle();
    }
    void TearDown() override
    {
        network(Status::WiFi);
        answering.reset();
        ChatScreenFixture::TearDown();
    }
    // The device's network switched as the runner's `network` switches it.
    void network(Status status)
    {
        ReachabilityMonitor::shared().setStatus(status);
        settle();
    }
    void finish(ChatViewController& chat)
    {
        settleChat(chat);
        settle();
        settleChat(chat);
    }
    // Types the text into the chat's bar and sends it with the return key.
    void typeAndSend(ChatViewController& chat, const std::string& text)
    {
        driver.type(*chat.chatToolBar()->inputTextView, text);
        driver.pressReturn(*chat.chatToolBar()->inputTextView);
        finish(chat);
    }
    // The cell of the chat's last row.
    std::shared_ptr<EMChatViewCell> lastCell(ChatViewController& chat)
    {
        const int last = static_cast<int>(chat.dataSource().size()) - 1;
        return std::dynamic_pointer_cast<EMChatViewCell>(
            chat.tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(last, 0)));
    }
    // The messages with `text` in `client`'s conversation with `chatter`.
    size_t holding(ImClient& client, const std::string& chatter, ImConversationType type, const std::string& text)
    {
        auto messages = client.openImConversation(chatter, type)->loadEarlierImMessages(nowMs() + 100000, 100);
        return static_cast<size_t>(std::count_if(messages.begin(), messages.end(),
                                                 [&](const ImMessagePtr& m) { return im_test::bodyText(m) == text; }));
    }

    std::shared_ptr<ImDemoPartner> answering;
    std::string group;
};

// A one-to-one and a group message sent offline: each fails at once with
// the retry mark, reaches no one and is answered by no one, shows no hint
// (the chat screen has no words of its own for a lost network) and is not
// sent again by itself once the network is back. Tapped online, each mark
// sends its message once: delivered once to each member, answered once in
// the one-to-one chat.
TEST_F(ChatOfflineTest, AMessageSentOfflineFailsWithItsMarkAndGoesOnceFromItOnline)
{
    const struct {
        const char* chat;
        std::string chatter;
        ImConversationType type;
        std::vector<std::pair<ImClient*, std::string>> receivers;  // each client, and its conversation with me
        std::string answer;
    } cases[] = {
        {"one-to-one",
         hxKeyOf(kOther),
         ImConversationTypeChat,
         {{answering->client().get(), me->currentImAccountName()}},
         "收到：断网时发的"},
        {"group", group, ImConversationTypeGroupChat, {{answering->client().get(), group}, {partner.get(), group}}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chat);
        auto chat = open(c.chatter, c.type);
        network(Status::NotReachable);
        typeAndSend(*chat, "断网时发的");
        advance(2);
        finish(*chat);
        ASSERT_EQ(chat->dataSource().back().model->content, "断网时发的");
        EXPECT_EQ(chat->dataSource().back().model->status(), ImDeliveryStateFailed);
        auto cell = lastCell(*chat);
        ASSERT_TRUE(cell && cell->retryButton);
        EXPECT_FALSE(cell->retryButton->isHidden());
        auto mark = cell->retryButton->backgroundImageForState(ui::ControlStateNormal);
        ASSERT_TRUE(mark);
        EXPECT_EQ(mark->name(), "messageSendFail.png");
        EXPECT_TRUE(hints().empty());
        network(Status::WiFi);
        advance(2);
        finish(*chat);
        EXPECT_EQ(lastCell(*chat)->messageModel()->status(), ImDeliveryStateFailed) << "sent again by itself";
        for (const auto& [client, conversation] : c.receivers) {
            EXPECT_EQ(holding(*client, conversation, c.type, "断网时发的"), 0u);
        }
        EXPECT_EQ(chat->messages().size(), 1u) << "answered while offline";

        driver.tap(*lastCell(*chat)->retryButton);
        finish(*chat);
        advance(2);
        finish(*chat);
        for (const auto& row : chat->dataSource()) {
            if (row.model && row.model->content == "断网时发的") {
                EXPECT_EQ(row.model->status(), ImDeliveryStateDelivered);
            }
        }
        for (const auto& [client, conversation] : c.receivers) {
            EXPECT_EQ(holding(*client, conversation, c.type, "断网时发的"), 1u);
        }
        if (!c.answer.empty()) {
            EXPECT_EQ(holding(*me, c.chatter, c.type, c.answer), 1u);
            EXPECT_TRUE(driver.find(c.answer));
        }
        EXPECT_EQ(chat->messages().size(), c.answer.empty() ? 1u : 2u);
    }
}

// What the partner sends to me, one-to-one and to the group, while my phone
// has no network does not reach the open chat; when the network is back it
// arrives there (and in the group's conversation) through the offline
// messages, once.
TEST_F(ChatOfflineTest, AMessageSentToTheMemberWhileSheIsOfflineArrivesWhenSheIsBack)
{
    auto chat = open(hxKeyOf(kPartner));
    network(Status::NotReachable);
    partner->sendImMessage(makeImMessage(me->currentImAccountName(), {makeImTextBody("你在吗？")}));
    auto toGroup = makeImMessage(group, {makeImTextBody("周六早上七点集合")});
    toGroup->messageType = ImConversationTypeGroupChat;
    partner->sendImMessage(toGroup);
    finish(*chat);
    EXPECT_FALSE(driver.find("你在吗？"));
    EXPECT_TRUE(chat->messages().empty());
    EXPECT_EQ(service->offlineMessageCount(me->currentImAccountName()), 2u);

    network(Status::WiFi);
    finish(*chat);
    EXPECT_TRUE(driver.find("你在吗？"));
    ASSERT_EQ(chat->messages().size(), 1u);
    EXPECT_EQ(holding(*me, group, ImConversationTypeGroupChat, "周六早上七点集合"), 1u);
    EXPECT_EQ(service->offlineMessageCount(me->currentImAccountName()), 0u);
}

}  // namespace
