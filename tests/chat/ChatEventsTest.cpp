// The chat screen as a listener of the instant-messaging client: read
// receipts and read marks, send and delivery results, attachment downloads,
// offline batches, group and chat-room events and the notifications it
// observes.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "chat/screen/ChatViewController.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Json.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/LoadingOverlay.h"
#include "tests/chat/ChatScreenSupport.h"
#include "tests/platform/im/ImTestSupport.h"

using namespace messages_test;

namespace {

class ChatEventsTest : public ChatScreenFixture {
protected:
    void SetUp() override
    {
        ChatScreenFixture::SetUp();
        partner->addImListener(receipts);
    }
    void TearDown() override
    {
        ui::Application::shared().reset();
        ChatScreenFixture::TearDown();
    }
    // The partner sends me a message with this body; answers it once it has arrived.
    ImMessagePtr partnerSends(ImMessageBodyPtr body)
    {
        auto sent = partner->sendImMessage(makeImMessage(me->currentImAccountName(), {std::move(body)}));
        settle();
        return sent;
    }
    void finish(ChatViewController& chat)
    {
        settleChat(chat);
        settle();
        settleChat(chat);
    }
    int unread() { return me->openImConversation(hxKeyOf(kPartner), ImConversationTypeChat)->imUnreadCount(); }
    bool hinted(const std::string& text)
    {
        auto shown = hints();
        return std::find(shown.begin(), shown.end(), text) != shown.end();
    }
    // The y offset of the shown hint with this text.
    std::optional<double> hintOffset(const std::string& text)
    {
        std::optional<double> found;
        std::function<void(const ui::View&)> walk = [&](const ui::View& view) {
            for (const auto& sub : view.subviews()) {
                if (auto overlay = std::dynamic_pointer_cast<ui::LoadingOverlay>(sub)) {
                    if (overlay->labelText() == text && !overlay->isHidden()) {
                        found = overlay->yOffset();
                    }
                }
                walk(*sub);
            }
        };
        for (ui::Window* w : ui::Window::windows()) {
            walk(*w);
        }
        return found;
    }
    void pushAbove(ChatViewController&)
    {
        nav()->pushViewController(std::make_shared<ui::ViewController>(), false);
        driver.settle();
    }

    std::shared_ptr<ReceiptLog> receipts = std::make_shared<ReceiptLog>();
};

// Who gets a receipt: one-to-one messages of the partner not yet
// acknowledged, on a visible screen of an application not in the background;
// pictures, voices and videos only once opened.
TEST_F(ChatEventsTest, TheReceiptRule)
{
    auto chat = open(hxKeyOf(kPartner));
    enum Body { Text, Location, Image, Voice, Video, None };
    struct Case {
        const char* name;
        ImConversationType type;
        Body body;
        bool opened;
        bool fromMe;
        bool acked;
        ui::ApplicationState state;
        bool invisible;
        bool due;
    };
    using S = ui::ApplicationState;
    const Case cases[] = {
        {"text", ImConversationTypeChat, Text, false, false, false, S::Active, false, true},
        {"location", ImConversationTypeChat, Location, false, false, false, S::Active, false, true},
        {"no body", ImConversationTypeChat, None, false, false, false, S::Active, false, true},
        {"picture not opened", ImConversationTypeChat, Image, false, false, false, S::Active, false, false},
        {"picture opened", ImConversationTypeChat, Image, true, false, false, S::Active, false, true},
        {"voice not played", ImConversationTypeChat, Voice, false, false, false, S::Active, false, false},
        {"voice played", ImConversationTypeChat, Voice, true, false, false, S::Active, false, true},
        {"video opened", ImConversationTypeChat, Video, true, false, false, S::Active, false, true},
        {"group text", ImConversationTypeGroupChat, Text, true, false, false, S::Active, false, false},
        {"chat-room voice played", ImConversationTypeChatRoom, Voice, true, false, false, S::Active, false, false},
        {"my own", ImConversationTypeChat, Text, false, true, false, S::Active, false, false},
        {"acknowledged already", ImConversationTypeChat, Text, false, false, true, S::Active, false, false},
        {"inactive application", ImConversationTypeChat, Text, false, false, false, S::Inactive, false, true},
        {"background", ImConversationTypeChat, Text, false, false, false, S::Background, false, false},
        {"hidden screen", ImConversationTypeChat, Text, false, false, false, S::Active, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ImMessage message;
        message.messageType = c.type;
        message.from = c.fromMe ? me->currentImAccountName() : hxKeyOf(kPartner);
        message.isReadAcked = c.acked;
        switch (c.body) {
        case Text: message.bodies = {makeImTextBody("t")}; break;
        case Location: message.bodies = {makeImLocationBody(30, 120, "西湖")}; break;
        case Image: message.bodies = {std::make_shared<ImImageBody>()}; break;
        case Voice: message.bodies = {std::make_shared<ImVoiceBody>()}; break;
        case Video: message.bodies = {std::make_shared<ImVideoBody>()}; break;
        case None: break;
        }
        auto& app = ui::Application::shared();
        app.reset();
        if (c.state != S::Active) {
            app.resignActive();
        }
        if (c.state == S::Background) {
            app.enterBackground();
        }
        chat->setIsInvisible(c.invisible);
        EXPECT_EQ(chat->shouldAckMessage(message, c.opened), c.due);
        EXPECT_EQ(chat->shouldMarkMessageAsRead(), c.state != S::Background && !c.invisible);
    }
}

// A text is acknowledged and marked read as it arrives on the visible
// screen; a voice is marked read but waits for its playing.
TEST_F(ChatEventsTest, ArrivalsOnTheVisibleScreen)
{
    auto chat = open(hxKeyOf(kPartner));
    auto text = partnerSends(makeImTextBody("在吗"));
    auto voice = std::make_shared<ImVoiceBody>();
    voice->localPath = home() + "/partner.amr";
    std::ofstream(voice->localPath, std::ios::binary) << "#!AMR\n" << std::string(64, '\x3c');
    voice->displayName = "audio";
    voice->duration = 3;
    auto spoken = partnerSends(voice);
    finish(*chat);
    ASSERT_EQ(chat->messages().size(), 2u);
    EXPECT_EQ(receipts->ids, std::vector<std::string>{text->messageId});
    EXPECT_EQ(unread(), 0);
    EXPECT_EQ(chat->chatCount(), 2);
}

// Hidden under another screen, or in the background: added but neither
// acknowledged nor marked read; both happen when the screen shows again or
// the application becomes active.
TEST_F(ChatEventsTest, HiddenAndBackgroundScreensWait)
{
    for (bool background : {false, true}) {
        SCOPED_TRACE(background ? "background" : "lower on the stack");
        receipts->ids.clear();
        me->removeImConversation(hxKeyOf(kPartner), true);
        auto chat = open(hxKeyOf(kPartner));
        if (background) {
            ui::Application::shared().resignActive();
            ui::Application::shared().enterBackground();
        } else {
            pushAbove(*chat);
        }
        auto text = partnerSends(makeImTextBody("晚上好"));
        finish(*chat);
        ASSERT_EQ(chat->messages().size(), 1u);
        EXPECT_TRUE(receipts->ids.empty());
        EXPECT_EQ(unread(), 1);
        if (background) {
            ui::Application::shared().enterForeground();
            ui::Application::shared().becomeActive();
        } else {
            nav()->popViewController(false);
        }
        finish(*chat);
        EXPECT_EQ(receipts->ids, std::vector<std::string>{text->messageId});
        EXPECT_EQ(unread(), 0);
        nav()->popViewController(false);
        driver.settle();
    }
}

// The picker hides the screen: receipts wait for its closing.
TEST_F(ChatEventsTest, ReceiptsWaitWhileThePickerIsUp)
{
    auto chat = open(hxKeyOf(kPartner));
    chat->moreViewPhotoAction(*std::dynamic_pointer_cast<DXChatBarMoreView>(chat->chatToolBar()->moreView));
    driver.settle();
    auto text = partnerSends(makeImTextBody("看到了吗"));
    finish(*chat);
    EXPECT_TRUE(receipts->ids.empty());
    EXPECT_EQ(unread(), 1);
    driver.tap("取消");
    finish(*chat);
    EXPECT_EQ(receipts->ids, std::vector<std::string>{text->messageId});
    EXPECT_EQ(unread(), 0);
}

// A message between blocked members is refused by the chat service: the
// row fails with the failure mark, never shown as sent, and a hint over the
// bar says why, whichever side blocked; the partner gets nothing, not even
// after the unblock, and the same chat then delivers again.
TEST_F(ChatEventsTest, AMessageBetweenBlockedMembersFailsVisibly)
{
    struct Case {
        const char* name;
        bool iBlock;
        std::string hint;
    };
    const Case cases[] = {
        {"the partner blocked me", false, "对方拒收了你的消息"},
        {"I blocked the partner", true, "对方在你的黑名单中，消息未发出"},
    };
    auto partnerGot = [&] {
        return partner->openImConversation(me->currentImAccountName(), ImConversationTypeChat)->imLatestMessage();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        me->removeImConversation(hxKeyOf(kPartner), true);
        partner->removeImConversation(me->currentImAccountName(), true);
        const std::string blocker = c.iBlock ? me->currentImAccountName() : partner->currentImAccountName();
        const std::string blocked = c.iBlock ? partner->currentImAccountName() : me->currentImAccountName();
        if (c.iBlock) {
            me->blockImBuddy(blocked, 0);
        } else {
            service->blockAs(blocker, blocked);
        }
        settle();
        auto chat = open(hxKeyOf(kPartner));
        chat->sendTextMessage("在吗");
        finish(*chat);
        ASSERT_FALSE(chat->dataSource().empty());
        EXPECT_EQ(chat->dataSource().back().model->status(), ImDeliveryStateFailed);
        EXPECT_TRUE(hinted(c.hint)) << testing::PrintToString(hints());
        EXPECT_EQ(partnerGot(), nullptr);

        (c.iBlock ? me : partner)->unblockImBuddy(blocked, [](const ImErrorOpt&) {});
        settle();
        EXPECT_EQ(partnerGot(), nullptr) << "nothing waited for the unblock";
        chat->sendTextMessage("现在呢");
        finish(*chat);
        EXPECT_EQ(chat->dataSource().back().model->status(), ImDeliveryStateDelivered);
        ASSERT_NE(partnerGot(), nullptr);
        EXPECT_EQ(im_test::bodyText(partnerGot()), "现在呢");
        nav()->popViewController(false);
        advance(3);
        driver.settle();
    }
}

// Send results and delivery errors: 1015 marks the row failed with the
// forbidden-words hint over the bar; another code fails silently; the
// rebuilt row keeps its sender; unknown ids change nothing.
TEST_F(ChatEventsTest, SendResultsAndDeliveryErrors)
{
    struct Case {
        int code;
        bool hint;
    };
    for (const auto& c : {Case{ImErrorForbiddenWords, true}, Case{ImErrorBanned, false}}) {
        SCOPED_TRACE(c.code);
        me->removeImConversation(hxKeyOf(kPartner), true);
        auto chat = open(hxKeyOf(kPartner));
        service->forceSendResult(me->currentImAccountName(), ImError::make(c.code, "refused"));
        chat->sendTextMessage("违禁词");
        finish(*chat);
        ASSERT_EQ(chat->dataSource().size(), 2u);
        EXPECT_EQ(chat->dataSource().back().model->status(), ImDeliveryStateFailed);
        // Reported again for the row as it stands: it is rebuilt with its sender.
        auto before = chat->dataSource().back().model;
        ASSERT_EQ(before->nickName, "名字-" + hxKeyOf(kMe).substr(0, 4));
        chat->onImDeliveryResult(before->messageId(), hxKeyOf(kPartner), ImError::make(c.code, "refused"));
        finish(*chat);
        auto model = chat->dataSource().back().model;
        EXPECT_NE(model, before);
        EXPECT_EQ(model->status(), ImDeliveryStateFailed);
        EXPECT_EQ(model->nickName, "名字-" + hxKeyOf(kMe).substr(0, 4));
        EXPECT_EQ(model->pomar, "100002");
        EXPECT_EQ(model->gender, "2");
        EXPECT_EQ(model->headImageURL, "http://api.lunavy.app/pictures/avatar/x.png");
        EXPECT_EQ(hinted("消息含有违禁词，未能发出"), c.hint);
        if (c.hint) {
            EXPECT_EQ(hintOffset("消息含有违禁词，未能发出"), hintBaseYOffset() + 50 - 46);
        }
        nav()->popViewController(false);
        advance(3);
        driver.settle();
    }

    auto chat = open(hxKeyOf(kPartner));
    const auto rows = chat->dataSource();
    chat->onImDeliveryResult("no-such-id", hxKeyOf(kPartner), ImError::make(ImErrorForbiddenWords, "x"));
    chat->onImDeliveryResult(rows.back().model->messageId(), "someone-else", ImError::make(1, "x"));
    chat->onImDeliveryResult(rows.back().model->messageId(), hxKeyOf(kPartner), std::nullopt);
    auto stranger = makeImMessage(hxKeyOf(kPartner), {makeImTextBody("?")});
    stranger->deliveryState = ImDeliveryStateDelivered;
    chat->onImMessageSent(stranger, std::nullopt);
    finish(*chat);
    ASSERT_EQ(chat->dataSource().size(), rows.size());
    EXPECT_EQ(chat->dataSource().back().model, rows.back().model);
    EXPECT_EQ(rows.back().model->status(), ImDeliveryStateFailed);
}

// A text the chat service refuses for what it carries (an escape sequence, a
// C1 control, DEL) fails as any other refused send: its row is marked failed
// (the resend button), no hint is shown, and the partner gets nothing; a text
// with line breaks and a tab beside it goes through.
TEST_F(ChatEventsTest, ATextWithControlCharactersFailsWithItsMarkAndNoHint)
{
    auto partnerGot = [&] {
        return partner->openImConversation(me->currentImAccountName(), ImConversationTypeChat)->imLatestMessage();
    };
    auto chat = open(hxKeyOf(kPartner));
    for (const std::string& text : {std::string("清屏\x1B[2J"), std::string("下一行\xC2\x85"), std::string("删\x7F")}) {
        SCOPED_TRACE(text.size());
        chat->sendTextMessage(text);
        finish(*chat);
        ASSERT_FALSE(chat->dataSource().empty());
        EXPECT_EQ(chat->dataSource().back().model->status(), ImDeliveryStateFailed);
        EXPECT_TRUE(hints().empty()) << testing::PrintToString(hints());
        EXPECT_EQ(partnerGot(), nullptr);
    }
    chat->sendTextMessage("第一行\n第二行\t末");
    finish(*chat);
    EXPECT_EQ(chat->dataSource().back().model->status(), ImDeliveryStateDelivered);
    ASSERT_NE(partnerGot(), nullptr);
    EXPECT_EQ(im_test::bodyText(partnerGot()), "第一行\n第二行\t末");
}

// A receipt from the partner marks the row read; one for a message not in the
// list changes nothing.
TEST_F(ChatEventsTest, ReceiptsMarkRows)
{
    auto chat = open(hxKeyOf(kPartner));
    chat->sendTextMessage("你好");
    finish(*chat);
    auto model = chat->dataSource().back().model;
    EXPECT_FALSE(model->message->isReadAcked);
    service->injectReadReceipt(hxKeyOf(kPartner), me->currentImAccountName(), "not-in-the-list");
    finish(*chat);
    EXPECT_FALSE(model->message->isReadAcked);
    service->injectReadReceipt(hxKeyOf(kPartner), me->currentImAccountName(), model->messageId());
    finish(*chat);
    EXPECT_TRUE(model->message->isReadAcked);
    EXPECT_TRUE(model->isRead || model->message->isReadAcked);
}

// A finished download rebuilds the row of pictures and videos (thumbnail)
// and voices (file); other states, errors and kinds leave it.
TEST_F(ChatEventsTest, AttachmentDownloadsRebuildRows)
{
    struct Case {
        const char* name;
        std::function<ImMessageBodyPtr()> body;
        bool error;
        bool rebuilt;
    };
    auto image = [](ImAttachmentStatus thumbnail, ImAttachmentStatus file) {
        return [=] {
            auto body = std::make_shared<ImImageBody>();
            body->thumbnailDownloadStatus = thumbnail;
            body->attachmentDownloadStatus = file;
            return ImMessageBodyPtr(body);
        };
    };
    auto voice = [](ImAttachmentStatus file) {
        return [=] {
            auto body = std::make_shared<ImVoiceBody>();
            body->attachmentDownloadStatus = file;
            return ImMessageBodyPtr(body);
        };
    };
    const Case cases[] = {
        {"picture thumbnail downloaded", image(ImAttachmentDownloaded, ImAttachmentNotStarted), false, true},
        {"picture thumbnail downloading", image(ImAttachmentDownloading, ImAttachmentDownloaded), false, false},
        {"picture with an error", image(ImAttachmentDownloaded, ImAttachmentDownloaded), true, false},
        {"video thumbnail downloaded",
         [] {
             auto body = std::make_shared<ImVideoBody>();
             body->thumbnailDownloadStatus = ImAttachmentDownloaded;
             return ImMessageBodyPtr(body);
         },
         false, true},
        {"voice downloaded", voice(ImAttachmentDownloaded), false, true},
        {"voice failed", voice(ImAttachmentFailed), false, false},
        {"text", [] { return ImMessageBodyPtr(makeImTextBody("t")); }, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        me->removeImConversation(hxKeyOf(kPartner), true);
        auto message = store(hxKeyOf(kPartner), "", 10, false, ImConversationTypeChat, c.body());
        auto chat = open(hxKeyOf(kPartner));
        ASSERT_EQ(chat->dataSource().size(), 2u);
        auto before = chat->dataSource().back().model;
        chat->onImAttachmentStatusChanged(chat->messages().back(),
                                          c.error ? ImErrorOpt(ImError::make(ImErrorAttachmentFailed, "x"))
                                                  : ImErrorOpt());
        finish(*chat);
        EXPECT_EQ(chat->dataSource().back().model != before, c.rebuilt);
        nav()->popViewController(false);
        driver.settle();
    }
}

// Offline batches reload the history from the newest (any conversation's
// batch does); an empty one reloads nothing.
TEST_F(ChatEventsTest, OfflineBatchesReloadTheHistory)
{
    auto chat = open(hxKeyOf(kPartner));
    chat->onImOfflineMessagesDone({});
    finish(*chat);
    EXPECT_TRUE(chat->messages().empty());
    // Stored meanwhile, as the client stores an offline batch.
    std::vector<ImMessagePtr> batch;
    for (int i = 0; i < 3; ++i) {
        batch.push_back(store(hxKeyOf(kPartner), "离线" + std::to_string(i), 30 - i));
    }
    chat->onImOfflineMessagesDone(batch);
    finish(*chat);
    ASSERT_EQ(chat->messages().size(), 3u);
    EXPECT_EQ(im_test::bodyText(chat->messages().back()), "离线2");
    EXPECT_EQ(unread(), 0);
    // The count is what is shown plus the batch, whichever conversation the batch is of.
    batch.push_back(store(hxKeyOf(kPartner), "离线3", 3));
    auto elsewhere = store(hxKeyOf(kStranger), "别处", 2);
    chat->onImOfflineMessagesReceived({elsewhere});
    finish(*chat);
    EXPECT_EQ(chat->messages().size(), 4u);
    EXPECT_EQ(shape(chat->dataSource()).front(), "T");
}

// Group and chat-room events touch only the screen they are about; removal
// from the open room closes it without leaving the room again.
TEST_F(ChatEventsTest, GroupAndChatRoomEvents)
{
    auto chat = open("group-1", ImConversationTypeGroupChat);
    chat->setTitle("旧名字");
    auto other = std::make_shared<ImGroup>("group-2");
    other->setSubject("别的群");
    chat->onImGroupInfoChanged(other, std::nullopt);
    auto mine = std::make_shared<ImGroup>("group-1");
    mine->setSubject("新名字");
    chat->onImGroupInfoChanged(mine, ImError::make(1, "x"));
    EXPECT_EQ(chat->title(), "旧名字");
    chat->onImGroupInfoChanged(mine, std::nullopt);
    EXPECT_EQ(chat->title(), "新名字");

    chat->onImGroupLeft(other, ImGroupLeaveBeRemoved, std::nullopt);
    driver.settle();
    EXPECT_EQ(nav()->topViewController(), chat.get());
    pushAbove(*chat);
    chat->onImGroupLeft(mine, ImGroupLeaveDestroyed, std::nullopt);
    driver.settle();
    EXPECT_EQ(nav()->viewControllers().size(), 1u);

    // Chat rooms: joins and leaves of any room are hinted above the bar.
    service->createChatRoom("room-7", "夜聊");
    store("room-7", "有人吗", 5, false, ImConversationTypeChatRoom);
    auto room = open("room-7", ImConversationTypeChatRoom);
    room->onImChatRoomMemberJoined(std::make_shared<ImChatRoom>("room-99"), "visitor");
    EXPECT_TRUE(hinted("visitor 加入了聊天室 room-99"));
    EXPECT_EQ(hintOffset("visitor 加入了聊天室 room-99"), hintBaseYOffset() + 50 - 46);
    room->onImChatRoomMemberLeft(std::make_shared<ImChatRoom>("room-7"), "visitor");
    EXPECT_TRUE(hinted("visitor 离开了聊天室 room-7"));
    room->onImRemovedFromChatRoom(std::make_shared<ImChatRoom>("room-99"), ImChatRoomLeaveBeRemoved);
    EXPECT_FALSE(room->isKicked);
    std::weak_ptr<ChatViewController> weak = room;
    room.reset();
    service->removeFromChatRoom("room-7", me->currentImAccountName());
    settle();
    driver.settle();
    advance(1);
    driver.settle();
    EXPECT_TRUE(hinted("你已被移出聊天室 room-7"));
    EXPECT_TRUE(weak.expired());
    // Not left again: its conversation is still there.
    bool present = false;
    for (auto& conversation : me->allImConversations()) {
        present |= conversation->chatter() == "room-7";
    }
    EXPECT_TRUE(present);
}

// A command of this conversation is hinted; other conversations' messages
// and commands are ignored.
TEST_F(ChatEventsTest, CommandsAndOtherConversations)
{
    auto chat = open(hxKeyOf(kPartner));
    auto command = makeImMessage(me->currentImAccountName(), {makeImCommandBody("refresh")});
    command->conversationChatter = hxKeyOf(kStranger);
    chat->onImCommandReceived(command);
    EXPECT_FALSE(hinted("收到一条指令消息"));
    auto elsewhere = makeImMessage(me->currentImAccountName(), {makeImTextBody("别处")});
    elsewhere->conversationChatter = hxKeyOf(kStranger);
    elsewhere->from = hxKeyOf(kStranger);
    chat->onImMessageReceived(elsewhere);
    finish(*chat);
    EXPECT_TRUE(chat->messages().empty());
    command->conversationChatter = hxKeyOf(kPartner);
    chat->onImCommandReceived(command);
    EXPECT_TRUE(hinted("收到一条指令消息"));
}

// The notifications the screen observes: a call message is added and
// stored; going to the background cancels a held recording and marks all
// read.
TEST_F(ChatEventsTest, CallMessagesAndTheBackgroundNotification)
{
    auto chat = open(hxKeyOf(kPartner));
    auto call = makeImMessage(hxKeyOf(kPartner), {makeImTextBody("通话时长 00:42")});
    call->conversationChatter = hxKeyOf(kPartner);
    call->from = me->currentImAccountName();
    call->timestamp = nowMs();
    NotificationCenter::defaultCenter().post("insertCallMessage", call);
    finish(*chat);
    ASSERT_EQ(chat->messages().size(), 1u);
    EXPECT_EQ(me->openImConversation(hxKeyOf(kPartner), ImConversationTypeChat)->imLatestMessage()->messageId,
              call->messageId);

    store(hxKeyOf(kPartner), "未读", 1);
    EXPECT_EQ(unread(), 1);
    auto bar = chat->chatToolBar();
    bar->recordView->removeFromSuperview();
    chat->view()->addSubview(bar->recordView);
    NotificationCenter::defaultCenter().post("applicationDidEnterBackground");
    EXPECT_EQ(unread(), 0);
    EXPECT_EQ(bar->recordView->superview(), nullptr);
}

// A camera picker filming movies stops when the account is logged in elsewhere.
TEST_F(ChatEventsTest, LoggedInElsewhereStopsFilming)
{
    ui::ImagePickerEnvironment::shared().setCameraAvailable(true);
    auto chat = open(hxKeyOf(kPartner));
    auto picker = chat->imagePicker();
    picker->setSourceType(ui::ImagePickerSourceType::Camera);
    picker->setMediaTypes({ui::kMediaTypeImage, ui::kMediaTypeMovie});
    ASSERT_TRUE(picker->startVideoCapture());
    chat->onImLoggedInElsewhere();
    EXPECT_TRUE(picker->isCapturingVideo());  // pictures come first: left filming
    picker->setMediaTypes({ui::kMediaTypeMovie});
    chat->onImAccountRemoved();
    EXPECT_FALSE(picker->isCapturingVideo());
    DispatchQueue::global().waitUntilIdle();
    finish(*chat);
}

}  // namespace
