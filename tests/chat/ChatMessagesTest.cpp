/*
 * Sends each kind of chat message through ChatSendHelper between two in-process clients and checks
 * what the receiving client gets, then how MessageModelManager turns a message into a view model
 * on the sending and receiving side. The fixture builds voice and video content in files, and the
 * deliver helper switches to alice, clears bob's events, sends, settles and returns the sent
 * message with the last one bob received. Most tests are tables of cases with SCOPED_TRACE, so
 * every case runs even after one fails. A separate test parses a topic reply into ChatTopicModel,
 * including replies with missing or mistyped fields.
 */
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

#include "chat/model/ChatTopicModel.h"
#include "chat/model/MessageModelManager.h"
#include "chat/send/ChatImageOptions.h"
#include "chat/send/ChatSendHelper.h"
#include "platform/core/Json.h"
#include "platform/graphics/Image.h"
#include "tests/chat/ChatTestSupport.h"

namespace chat_test {
namespace {

// Parses the text into an immutable shared value, the form the send helpers take for a message
// extension.
JsonPtr jsonPtr(const char* text)
{
    return std::make_shared<const Json>(Json::parse(text));
}

template <class T>
const T& bodyOf(const ImMessagePtr& message)
{
    // The cast is unchecked: the caller must name the type of the message's first body, and only
    // that body is read.
    return static_cast<const T&>(*message->firstBody());
}

ImagePtr picture()
{
    // A 40 by 30 picture, fully opaque, with the colour taken from a multiply of each pixel's
    // index so neighbouring pixels differ.
    std::vector<uint32_t> pixels(40 * 30);
    for (size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u & 0xFFFFFF);
    }
    return Image::fromPixels(40, 30, pixels);
}

class ChatMessagesTest : public ChatImTest {
public:
    ImVoiceContentPtr voice(int seconds)
    {
        auto content = std::make_shared<ImVoiceContent>();
        content->displayName = "audio";
        // The file name carries the duration, so voices of different lengths are written to
        // different files.
        content->localPath = writeFile("v" + std::to_string(seconds) + ".amr", "#!AMR\n" + std::string(32, '<'));
        content->duration = seconds;
        return content;
    }
    ImVideoContentPtr video()
    {
        auto content = std::make_shared<ImVideoContent>();
        content->displayName = "video.mp4";
        content->localPath = writeFile("v.mp4", "mp4 bytes");
        content->thumbnailPath = path("thumb.jpg");
        // The thumbnail is a real JPEG of the generated picture, so the receiver can decode it.
        std::ofstream(content->thumbnailPath, std::ios::binary) << picture()->jpegData(0.8);
        content->size = {320, 240};
        return content;
    }
    // Sends as alice, delivers to bob, and answers (sent, received).
    std::pair<ImMessagePtr, ImMessagePtr> deliver(const std::function<ImMessagePtr()>& send)
    {
        as(alice);
        // Clearing first means lastReceived sees only what this send delivered, not an earlier
        // case's message.
        bob.events->clear();
        auto sent = send();
        settle();
        return {sent, lastReceived(bob)};
    }
};

TEST_F(ChatMessagesTest, EverySendFormReachesTheOtherClientWithItsFixedValues)
{
    struct Case {
        const char* name;
        std::function<ImMessagePtr(ChatMessagesTest&)> send;
        std::function<void(const ImMessagePtr& sent, const ImMessagePtr& got)> check;
    };
    const Case cases[] = {
        {"text",
         [](ChatMessagesTest&) {
             return ChatSendHelper::sendTextMessageWithString("你好😷 [(k)] 😀", "bob", ImConversationTypeChat, false, nullptr);
         },
         [](const ImMessagePtr&, const ImMessagePtr& got) {
             // The masked-face emoji is sent as the code [):], while the other emoji and the
             // bracketed code already in the text pass through unchanged.
             EXPECT_EQ(bodyOf<ImTextBody>(got).text, "你好[):] [(k)] 😀");
             EXPECT_EQ(got->ext, nullptr);
         }},
        {"picture",
         [](ChatMessagesTest&) {
             return ChatSendHelper::sendImageMessageWithImage(picture(), "bob", ImConversationTypeChat, false, nullptr);
         },
         [](const ImMessagePtr& sent, const ImMessagePtr& got) {
             auto& mine = bodyOf<ImImageBody>(sent);
             auto& theirs = bodyOf<ImImageBody>(got);
             EXPECT_EQ(theirs.displayName, "image.jpg");
             ASSERT_NE(theirs.imageOptions, nullptr);
             EXPECT_DOUBLE_EQ(theirs.imageOptions->compressionQuality, 0.6);
             EXPECT_NE(std::dynamic_pointer_cast<ChatImageOptions>(mine.imageOptions), nullptr);
             // The file the client wrote is the picture's JPEG at quality 0.6.
             auto decoded = Image::fromData(picture()->pngData());
             EXPECT_EQ(readFile(mine.localPath), decoded->jpegData(0.6));
             EXPECT_EQ(theirs.size, (Size{40, 30}));
             EXPECT_FALSE(theirs.remotePath.empty());
             auto thumbnail = Image::fromFile(theirs.thumbnailLocalPath);
             ASSERT_NE(thumbnail, nullptr);
             // The receiver's thumbnail keeps the source's 40-pixel width.
             EXPECT_EQ(thumbnail->pixelWidth(), 40);
         }},
        {"voice",
         [](ChatMessagesTest& t) {
             return ChatSendHelper::sendVoice(t.voice(7), "bob", ImConversationTypeChat, false, nullptr);
         },
         [](const ImMessagePtr&, const ImMessagePtr& got) {
             EXPECT_EQ(bodyOf<ImVoiceBody>(got).displayName, "audio");
             EXPECT_EQ(bodyOf<ImVoiceBody>(got).duration, 7);
         }},
        {"video",
         [](ChatMessagesTest& t) {
             return ChatSendHelper::sendVideo(t.video(), "bob", ImConversationTypeChat, false, nullptr);
         },
         [](const ImMessagePtr&, const ImMessagePtr& got) {
             EXPECT_EQ(bodyOf<ImVideoBody>(got).displayName, "video.mp4");
             EXPECT_EQ(bodyOf<ImVideoBody>(got).size, (Size{320, 240}));
         }},
        {"location with an extension",
         [](ChatMessagesTest&) {
             return ChatSendHelper::sendLocationLatitude(31.23, 121.47, "上海市人民广场", "bob", ImConversationTypeChat,
                                                         false, jsonPtr(R"({"Hint": "对方在附近"})"));
         },
         [](const ImMessagePtr&, const ImMessagePtr& got) {
             auto& location = bodyOf<ImLocationBody>(got);
             EXPECT_DOUBLE_EQ(location.latitude, 31.23);
             EXPECT_DOUBLE_EQ(location.longitude, 121.47);
             EXPECT_EQ(location.address, "上海市人民广场");
             ASSERT_NE(got->ext, nullptr);
             EXPECT_EQ(*got->ext, Json::parse(R"({"Hint": "对方在附近"})"));
         }},
        {"group-flag form, one-to-one",
         [](ChatMessagesTest&) { return ChatSendHelper::sendTextMessageWithString("hi", "bob", false, false, nullptr); },
         [](const ImMessagePtr& sent, const ImMessagePtr& got) {
             EXPECT_EQ(sent->messageType, ImConversationTypeChat);
             EXPECT_EQ(got->messageType, ImConversationTypeChat);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto [sent, got] = deliver([&] { return c.send(*this); });
        ASSERT_NE(sent, nullptr);
        // By the time deliver returns, the sender's own message is already marked delivered.
        EXPECT_EQ(sent->deliveryState, ImDeliveryStateDelivered);
        EXPECT_FALSE(sent->requireEncryption);
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(got->messageId, sent->messageId);
        c.check(sent, got);
    }
}

TEST_F(ChatMessagesTest, GroupFlagFormSendsToAGroup)
{
    // Bob is made a member at creation, so the group message reaches him without an invitation
    // step.
    const std::string group = service->createGroupAs("alice", "周末爬山", {"bob"}, ImGroupSetting{});
    settle();
    auto [sent, got] = deliver([&] {
        return ChatSendHelper::sendImageMessageWithImage(picture(), group, true, false, jsonPtr(R"({"k": 1})"));
    });
    EXPECT_EQ(sent->messageType, ImConversationTypeGroupChat);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->messageType, ImConversationTypeGroupChat);
    EXPECT_EQ(got->groupSenderName, "alice");
    EXPECT_EQ(*got->ext, Json::parse(R"({"k": 1})"));

    // Own versus other by the group sender name, on each side.
    as(bob);
    auto theirs = MessageModelManager::modelWithMessage(got);
    EXPECT_FALSE(theirs->isSender);
    EXPECT_EQ(theirs->username, "alice");
    EXPECT_EQ(theirs->messageType, 1);
    as(alice);
    // The same rule marks alice's own copy as sent by her once alice is the current client again.
    EXPECT_TRUE(MessageModelManager::modelWithMessage(sent)->isSender);
}

TEST_F(ChatMessagesTest, ModelOfEachBodyKindOnBothSides)
{
    // Text: codes become faces again for the sender and the receiver.
    auto [text, gotText] = deliver([] {
        return ChatSendHelper::sendTextMessageWithString("晚安😴", "bob", ImConversationTypeChat, false, nullptr);
    });
    auto mine = MessageModelManager::modelWithMessage(text);
    // Model types as asserted here: 1 text, 2 picture, 3 video, 4 location, and 5 voice in the
    // next test.
    EXPECT_EQ(mine->type, 1);
    EXPECT_TRUE(mine->isSender);
    EXPECT_EQ(mine->username, "alice");
    // The sent text is shown with its emoji again, not with the code it travelled as.
    EXPECT_EQ(mine->content, "晚安😴");
    EXPECT_EQ(mine->messageId(), text->messageId);
    as(bob);
    auto theirs = MessageModelManager::modelWithMessage(gotText);
    EXPECT_FALSE(theirs->isSender);
    EXPECT_EQ(theirs->username, "alice");
    EXPECT_EQ(theirs->content, "晚安😴");
    EXPECT_FALSE(theirs->isRead);
    EXPECT_TRUE(theirs->nickName.empty());
    EXPECT_TRUE(theirs->headImageURL.empty());

    // Picture: the sender draws its thumbnail, the receiver has the address of the full picture.
    auto [image, gotImage] = deliver(
        [] { return ChatSendHelper::sendImageMessageWithImage(picture(), "bob", ImConversationTypeChat, false, nullptr); });
    mine = MessageModelManager::modelWithMessage(image);
    EXPECT_EQ(mine->type, 2);
    EXPECT_NE(mine->image, nullptr);
    EXPECT_NE(mine->thumbnailImage, nullptr);
    // The sender's model has the local file and no remote address, the reverse of the receiver's.
    EXPECT_TRUE(mine->imageRemoteURL.empty());
    EXPECT_EQ(mine->localPath, bodyOf<ImImageBody>(image).localPath);
    EXPECT_EQ(mine->size, (Size{40, 30}));
    as(bob);
    theirs = MessageModelManager::modelWithMessage(gotImage);
    EXPECT_EQ(theirs->image, nullptr);
    EXPECT_NE(theirs->thumbnailImage, nullptr);
    EXPECT_EQ(theirs->imageRemoteURL, bodyOf<ImImageBody>(gotImage).remotePath);
    EXPECT_FALSE(theirs->imageRemoteURL.empty());
    EXPECT_TRUE(theirs->thumbnailRemoteURL.empty());

    // Video: the thumbnail is the picture on both sides.
    auto [movie, gotMovie] =
        deliver([this] { return ChatSendHelper::sendVideo(video(), "bob", ImConversationTypeChat, false, nullptr); });
    as(bob);
    theirs = MessageModelManager::modelWithMessage(gotMovie);
    EXPECT_EQ(theirs->type, 3);
    EXPECT_EQ(theirs->size, (Size{320, 240}));
    EXPECT_EQ(theirs->thumbnailSize, (Size{320, 240}));
    EXPECT_EQ(theirs->localPath, bodyOf<ImVideoBody>(gotMovie).thumbnailLocalPath);
    EXPECT_NE(theirs->thumbnailImage, nullptr);
    // For video the model's image is the very same object as its thumbnail.
    EXPECT_EQ(theirs->image, theirs->thumbnailImage);

    // Location.
    auto [place, gotPlace] = deliver([] {
        return ChatSendHelper::sendLocationLatitude(39.9, 116.4, "北京", "bob", ImConversationTypeChat, false, nullptr);
    });
    as(bob);
    theirs = MessageModelManager::modelWithMessage(gotPlace);
    EXPECT_EQ(theirs->type, 4);
    EXPECT_EQ(theirs->address, "北京");
    EXPECT_DOUBLE_EQ(theirs->latitude, 39.9);
    EXPECT_DOUBLE_EQ(theirs->longitude, 116.4);
}

TEST_F(ChatMessagesTest, VoiceModelWritesThePlayedMarkOnceAndLeavesAnExistingExtensionAlone)
{
    struct Case {
        const char* name;
        const char* ext;  // sent with the voice; null for none
        bool played;
        const char* stored;  // the receiver's extension after the model is built
    };
    // With no extension the model writes an unplayed mark; an existing extension is left as it is
    // even without the mark, and the model then reads it as unplayed.
    const Case cases[] = {
        {"no extension", nullptr, false, R"({"isPlayed": false})"},
        {"extension without the mark", R"({"Hint": "x"})", false, R"({"Hint": "x"})"},
        {"played", R"({"isPlayed": true})", true, R"({"isPlayed": true})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto [sent, got] = deliver([&] {
            return ChatSendHelper::sendVoice(voice(5), "bob", ImConversationTypeChat, false, c.ext ? jsonPtr(c.ext) : nullptr);
        });
        ASSERT_NE(got, nullptr);
        as(bob);
        auto model = MessageModelManager::modelWithMessage(got);
        EXPECT_EQ(model->type, 5);
        // The model's time is the voice's duration in seconds.
        EXPECT_EQ(model->time, 5);
        ASSERT_NE(model->chatVoice, nullptr);
        EXPECT_EQ(model->chatVoice->duration, 5);
        EXPECT_EQ(model->remotePath, bodyOf<ImVoiceBody>(got).remotePath);
        EXPECT_EQ(model->isPlayed, c.played);
        ASSERT_NE(got->ext, nullptr);
        EXPECT_EQ(*got->ext, Json::parse(c.stored));
        auto ext = got->ext;
        MessageModelManager::modelWithMessage(got);
        // Building the model again leaves the same extension object, so the mark is written only
        // on the first build.
        EXPECT_EQ(got->ext, ext) << "written once";
    }
    // The mark was stored: another client on bob's device reads it back.
    bob->logoutImAccount(false);
    settle();
    auto again = device("bob");
    ASSERT_FALSE(login(again));
    auto page = again->openImConversation("alice", ImConversationTypeChat)->loadEarlierImMessages(INT64_MAX, 20);
    ASSERT_EQ(page.size(), 3u);
    ASSERT_NE(page[0]->ext, nullptr);
    // The first voice's mark, written by the model, survived the logout.
    EXPECT_EQ(*page[0]->ext, Json::parse(R"({"isPlayed": false})"));
}

TEST_F(ChatMessagesTest, SenderFollowsTheGroupSenderNameInGroupsAndChatRooms)
{
    struct Case {
        ImConversationType type;
        const char* from;
        const char* groupSender;
        bool isSender;
        const char* username;
    };
    // In one-to-one chats the from field decides isSender and username; in groups and chat rooms
    // the group sender name decides, with alice as the current client.
    const Case cases[] = {
        {ImConversationTypeChat, "alice", "bob", true, "alice"},
        {ImConversationTypeChat, "bob", "alice", false, "bob"},
        {ImConversationTypeGroupChat, "bob", "alice", true, "alice"},
        {ImConversationTypeGroupChat, "alice", "bob", false, "bob"},
        {ImConversationTypeChatRoom, "room", "alice", true, "alice"},
        {ImConversationTypeChatRoom, "alice", "carol", false, "carol"},
    };
    for (const auto& c : cases) {
        auto message = makeImMessage("somewhere", {makeImTextBody("x")});
        message->messageType = c.type;
        message->from = c.from;
        message->groupSenderName = c.groupSender;
        auto model = MessageModelManager::modelWithMessage(message);
        EXPECT_EQ(model->isSender, c.isSender) << c.type << c.from;
        EXPECT_EQ(model->username, c.username) << c.type << c.from;
        EXPECT_EQ(model->messageType, c.type);
    }
}

TEST_F(ChatMessagesTest, StatusFollowsTheDeliveryWithoutARebuild)
{
    auto sent = ChatSendHelper::sendTextMessageWithString("在吗", "bob", ImConversationTypeChat, false, nullptr);
    auto model = MessageModelManager::modelWithMessage(sent);
    // The model reads the message's state live, so the same model shows delivered after settle
    // without being rebuilt.
    EXPECT_EQ(model->status(), ImDeliveryStateDelivering);
    settle();
    EXPECT_EQ(model->status(), ImDeliveryStateDelivered);

    // The service fails alice's next send with a forbidden-words error.
    service->forceSendResult("alice", ImError::make(ImErrorForbiddenWords, "forbidden"));
    auto failing = ChatSendHelper::sendTextMessageWithString("喂", "bob", ImConversationTypeChat, false, nullptr);
    model = MessageModelManager::modelWithMessage(failing);
    settle();
    EXPECT_EQ(model->status(), ImDeliveryStateFailed);
}

TEST_F(ChatMessagesTest, UnreadablePicturesLeaveEmptyFields)
{
    auto body = std::make_shared<ImImageBody>();
    // Neither file decodes, so both picture fields stay null while the local path is still carried
    // over.
    body->localPath = writeFile("broken.jpg", "\xFF\xD8 not really");
    body->thumbnailLocalPath = writeFile("broken-thumb.jpg", "garbage");
    body->size = {10, 10};
    auto message = makeImMessage("bob", {body});
    message->from = "alice";
    auto model = MessageModelManager::modelWithMessage(message);
    EXPECT_EQ(model->type, 2);
    EXPECT_EQ(model->image, nullptr);
    EXPECT_EQ(model->thumbnailImage, nullptr);
    EXPECT_EQ(model->localPath, body->localPath);

    auto video = std::make_shared<ImVideoBody>();
    video->thumbnailLocalPath = path("missing.jpg");
    model = MessageModelManager::modelWithMessage(makeImMessage("bob", {video}));
    EXPECT_EQ(model->image, nullptr);

    // A message with no bodies gives type 0, and even a null message yields a model instead of
    // null.
    auto empty = MessageModelManager::modelWithMessage(makeImMessage("bob", {}));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->type, 0);
    EXPECT_NE(MessageModelManager::modelWithMessage(nullptr), nullptr);
}

TEST(ChatTopicModelTest, MapsTheEnvelopeAndItsQuestion)
{
    auto model = ChatTopicModel::fromReply(Json::parse(R"({
        "code": 1, "success": true, "message": "ok", "height": 0, "width": 0,
        "data": {"remark": "r", "status": 1, "topicSubType": 2, "topicQuestion": "你最喜欢的电影？",
                 "lastUpdateTime": 1450000000000, "topicId": 17, "topicAnswer": "", "createTime": 1440000000000,
                 "topicType": 3}})"));
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(model->success);
    EXPECT_EQ(model->code, 1);
    ASSERT_NE(model->data, nullptr);
    EXPECT_EQ(model->data->topicQuestion, "你最喜欢的电影？");
    EXPECT_EQ(model->data->topicId, 17);
    EXPECT_EQ(model->data->topicType, 3);
    EXPECT_EQ(model->data->lastUpdateTime, 1450000000000);

    // Data that is null or an array may leave the model without data; where data is built, a null
    // question becomes an empty string and the id string "9" becomes 9.
    for (const char* reply : {R"({"success": 1, "data": null})", R"({"success": 1, "data": [1, 2]})",
                              R"({"success": "x", "data": {"topicQuestion": null, "topicId": "9"}})"}) {
        auto odd = ChatTopicModel::fromReply(Json::parse(reply));
        ASSERT_NE(odd, nullptr) << reply;
        if (odd->data) {
            EXPECT_EQ(odd->data->topicQuestion, "") << reply;
            EXPECT_EQ(odd->data->topicId, 9) << reply;
        }
    }
    // A top-level array is not an envelope, so no model is made.
    EXPECT_EQ(ChatTopicModel::fromReply(Json::parse("[]")), nullptr);
}

}  // namespace
}  // namespace chat_test
