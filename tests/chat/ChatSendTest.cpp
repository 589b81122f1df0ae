// Composing in the chat screen: texts with faces, time rows between sent
// messages, pictures and videos through the image picker, voice recording
// with its too-short overlay, and the video conversion's failures.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "chat/device/EMCDDeviceManager.h"
#include "chat/model/MessageModelManager.h"
#include "chat/views/EMChatBubbleViews.h"
#include "foundation/input/DXFaceView.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/core/UserDefaults.h"
#include "platform/media/AudioRecorder.h"
#include "platform/media/AudioSession.h"
#include "platform/media/MediaExport.h"
#include "platform/media/Microphone.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/LoadingOverlay.h"
#include "platform/ui/MenuController.h"
#include "platform/video/Movie.h"
#include "tests/chat/ChatScreenSupport.h"
#include "tests/platform/im/ImTestSupport.h"

using namespace messages_test;
namespace fs = std::filesystem;

namespace {

class ChatSendTest : public ChatScreenFixture {
protected:
    void SetUp() override
    {
        ChatScreenFixture::SetUp();
        AudioRecorder::reset();
        AudioSession::shared().reset();
        MediaExportEnvironment::shared().reset();
        EMCDDeviceManager::sharedInstance().resetForTesting();
        logged = std::make_shared<std::vector<std::string>>();
        auto lines = logged;
        previousSink = setLogSink([lines](const std::string& line) { lines->push_back(line); });
    }
    void TearDown() override
    {
        setLogSink(previousSink);
        EMCDDeviceManager::sharedInstance().resetForTesting();
        MediaExportEnvironment::shared().reset();
        DispatchQueue::global().waitUntilIdle();
        ChatScreenFixture::TearDown();
    }
    // Lets exports and recorder stops finish and the screen apply their results.
    void finishWork(ChatViewController& chat)
    {
        for (int i = 0; i < 3; ++i) {
            DispatchQueue::global().waitUntilIdle();
            settleChat(chat);
        }
    }
    // The messages of my conversation with the partner, oldest first, from the store.
    std::vector<ImMessagePtr> stored()
    {
        return me->openImConversation(hxKeyOf(kPartner), ImConversationTypeChat)->loadEarlierImMessages(nowMs() + 100000,
                                                                                                       100);
    }
    std::vector<ImMessagePtr> partnerGot()
    {
        return partner->openImConversation(hxKeyOf(kMe), ImConversationTypeChat)->loadEarlierImMessages(nowMs() + 100000,
                                                                                                       100);
    }
    bool logHas(const std::string& fragment) const
    {
        for (const auto& line : *logged) {
            if (line.find(fragment) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    std::shared_ptr<DXChatBarMoreView> moreView(ChatViewController& chat)
    {
        return std::dynamic_pointer_cast<DXChatBarMoreView>(chat.chatToolBar()->moreView);
    }
    // Films with the chat's camera picker and stops: the picker reports the movie.
    void filmVideo(ChatViewController& chat)
    {
        driver.tap(*chat.chatToolBar()->moreButton);
        driver.tap(*moreView(chat)->takePicButton);
        driver.settle();
        driver.tap("录像");
        driver.tap("停止");
        driver.settle();
    }
    std::string capturedMovie() const { return Sandbox::tmp() + "/ImagePicker/capture-1.mov"; }

    std::shared_ptr<std::vector<std::string>> logged;
    LogSink previousSink;
};

// The bar's text goes out as typed: faces as their codes on the wire and as
// faces again in both rows; an empty or blank text is not sent.
TEST_F(ChatSendTest, TextsLeaveWithFaceCodesAndShowFaces)
{
    auto chat = open(hxKeyOf(kPartner));
    auto bar = chat->chatToolBar();
    chat->didSendText("");
    settleChat(*chat);
    EXPECT_TRUE(chat->messages().empty());

    // Typed, then two faces from the panel, then the panel's send key.
    driver.type(*bar->inputTextView, "你好");
    driver.tap(*bar->faceButton);
    auto faces = std::dynamic_pointer_cast<DXFaceView>(bar->faceView);
    ASSERT_TRUE(faces);
    driver.tap("😷");
    driver.tap("😁");
    driver.tap(*faces->sendButton());
    settleChat(*chat);
    // Blanks alone (spaces, line breaks, invisible characters) are not sent, as an empty text is not.
    for (const std::string blank : {"   ", " \n ", "\u200F\u200E\u200F", "\u3000\u2060"}) {
        chat->didSendText(blank);
    }
    driver.type(*bar->inputTextView, " \u3000");
    driver.pressReturn(*bar->inputTextView);
    settleChat(*chat);
    ASSERT_TRUE(waitFor([&] { return partnerGot().size() == 1; }));
    settleChat(*chat);

    ASSERT_EQ(chat->messages().size(), 1u);
    EXPECT_EQ(bar->inputTextView->text(), " \u3000") << "what was typed stays";
    const auto got = partnerGot();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(im_test::bodyText(got[0]), "你好[):][:D]");
    EXPECT_EQ(chat->dataSource().back().model->content, "你好😷😁");
    EXPECT_EQ(chat->dataSource()[1].model->content, "你好😷😁");
    EXPECT_EQ(MessageModelManager::modelWithMessage(got[0])->content, "你好😷😁");
    EXPECT_TRUE(driver.find("你好😷😁"));
    EXPECT_EQ(chat->chatCount(), 1);
}

// Sent 30 seconds after the last message: no time row; 2 minutes after: one.
TEST_F(ChatSendTest, TimeRowsBetweenSentMessages)
{
    auto chat = open(hxKeyOf(kPartner));
    chat->sendTextMessage("一");
    settleChat(*chat);
    advance(30);
    chat->sendTextMessage("二");
    settleChat(*chat);
    advance(120);
    chat->sendTextMessage("三");
    settleChat(*chat);
    EXPECT_EQ(shape(chat->dataSource()), (std::vector<std::string>{"T", "M", "M", "T", "M"}));
    // Every send went to the partner's account as a one-to-one message.
    for (const auto& message : chat->messages()) {
        EXPECT_EQ(message->to, hxKeyOf(kPartner));
        EXPECT_EQ(message->messageType, ImConversationTypeChat);
        EXPECT_EQ(message->ext, nullptr);
    }
}

// A picture from the library: the picker hides the screen while it is up,
// the picture goes out as "image.jpg" at 0.6 and shows at once.
TEST_F(ChatSendTest, APictureFromTheLibraryShowsAtOnce)
{
    auto chat = open(hxKeyOf(kPartner));
    driver.tap(*chat->chatToolBar()->moreButton);
    driver.tap(*moreView(*chat)->photoButton);
    driver.settle();
    ASSERT_TRUE(chat->imagePicker()->presentingViewController());
    EXPECT_EQ(chat->imagePicker()->sourceType(), ui::ImagePickerSourceType::PhotoLibrary);
    EXPECT_EQ(chat->imagePicker()->mediaTypes(), std::vector<std::string>{ui::kMediaTypeImage});
    EXPECT_TRUE(UserDefaults::standard().boolForKey("isShowPicker"));
    EXPECT_TRUE(chat->isInvisible());

    driver.tap("选取");
    // Shown before the loop has run the send.
    chat->messageQueue()->waitUntilIdle();
    driver.settle();
    ASSERT_EQ(chat->messages().size(), 1u);
    auto model = chat->dataSource().back().model;
    EXPECT_EQ(model->type, ImMessageBodyTypeImage);
    EXPECT_TRUE(model->isSender);
    finishWork(*chat);
    EXPECT_EQ(model->status(), ImDeliveryStateDelivered);
    auto body = std::static_pointer_cast<ImImageBody>(chat->messages().back()->firstBody());
    EXPECT_EQ(body->displayName, "image.jpg");
    ASSERT_TRUE(body->imageOptions);
    EXPECT_DOUBLE_EQ(body->imageOptions->compressionQuality, 0.6);
    EXPECT_FALSE(chat->imagePicker()->presentingViewController());
    EXPECT_FALSE(UserDefaults::standard().boolForKey("isShowPicker"));
    EXPECT_FALSE(chat->isInvisible());
}

TEST_F(ChatSendTest, CancellingThePickerSendsNothing)
{
    auto chat = open(hxKeyOf(kPartner));
    chat->moreViewPhotoAction(*moreView(*chat));
    driver.settle();
    driver.tap("取消");
    finishWork(*chat);
    EXPECT_TRUE(chat->messages().empty());
    EXPECT_FALSE(chat->imagePicker()->presentingViewController());
    EXPECT_FALSE(UserDefaults::standard().boolForKey("isShowPicker"));
    EXPECT_FALSE(chat->isInvisible());
}

// A video from the camera: converted to an MPEG-4 file of its own off the
// main thread, sent as "video.mp4" with its size, length and first picture;
// the filmed file is deleted. The row's bubble draws the picture and the length.
TEST_F(ChatSendTest, AVideoFromTheCameraIsConvertedAndSent)
{
    ui::ImagePickerEnvironment::shared().setCameraAvailable(true);
    auto chat = open(hxKeyOf(kPartner));
    filmVideo(*chat);
    EXPECT_EQ(chat->imagePicker()->sourceType(), ui::ImagePickerSourceType::Camera);
    EXPECT_EQ(chat->imagePicker()->mediaTypes(),
              (std::vector<std::string>{ui::kMediaTypeImage, ui::kMediaTypeMovie}));
    finishWork(*chat);
    ASSERT_EQ(chat->messages().size(), 1u);
    auto body = std::static_pointer_cast<ImVideoBody>(chat->messages().back()->firstBody());
    ASSERT_EQ(body->type(), ImMessageBodyTypeVideo);
    EXPECT_EQ(body->displayName, "video.mp4");
    EXPECT_EQ(fs::path(body->localPath).extension(), ".mp4");
    EXPECT_TRUE(fs::exists(body->localPath));
    EXPECT_FALSE(fs::exists(capturedMovie()));
    // The picker's sample: 160 x 120, a second and a half, in H.264 and AAC.
    auto info = probeMovie(body->localPath);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->videoCodec, "h264");
    EXPECT_EQ(info->audioCodec, "aac");
    EXPECT_EQ(body->size, (platform::Size{160, 120}));
    EXPECT_EQ(body->duration, 2);
    ASSERT_TRUE(fs::exists(body->thumbnailLocalPath));
    auto model = chat->dataSource().back().model;
    EXPECT_EQ(model->type, ImMessageBodyTypeVideo);
    ASSERT_TRUE(model->image);
    EXPECT_EQ(model->image->pixelWidth(), 160);
    EXPECT_EQ(model->time, 2);
    auto bubbles = driver.findAllOf<EMChatVideoBubbleView>();
    ASSERT_EQ(bubbles.size(), 1u);
    EXPECT_EQ(bubbles[0]->imageView->image(), model->image);
    EXPECT_FALSE(bubbles[0]->durationLabel->isHidden());
    EXPECT_EQ(bubbles[0]->durationLabel->text(), "0:02");
    EXPECT_TRUE(logHas("completed."));
    EXPECT_FALSE(chat->isInvisible());
}

// A movie larger than the largest sent is refused with a hint before it is
// converted; nothing is sent and the picked file stays.
TEST_F(ChatSendTest, AMovieOverTheLimitIsRefusedBeforeConversion)
{
    auto chat = open(hxKeyOf(kPartner));
    const std::string big = home() + "/big.mov";
    { std::ofstream(big) << "x"; }
    fs::resize_file(big, ChatViewController::kLargestSentMovieBytes + 1);  // sparse: no time spent writing
    ui::ImagePickerEnvironment::shared().setCameraAvailable(true);
    driver.tap(*chat->chatToolBar()->moreButton);
    driver.tap(*moreView(*chat)->takePicButton);
    driver.settle();
    ui::ImagePickerMedia media;
    media.mediaType = ui::kMediaTypeMovie;
    media.mediaURL = big;
    chat->imagePickerControllerDidFinishPickingMedia(*chat->imagePicker(), media);
    auto shown = hints();
    EXPECT_NE(std::find(shown.begin(), shown.end(), "视频超过50MB，无法发送"), shown.end());
    finishWork(*chat);
    EXPECT_TRUE(chat->messages().empty());
    EXPECT_FALSE(logHas("completed."));
    EXPECT_FALSE(logHas("failed, error:"));
    EXPECT_TRUE(fs::exists(big));
    EXPECT_EQ(fs::file_size(big), ChatViewController::kLargestSentMovieBytes + 1);
    EXPECT_TRUE(stored().empty());
}

// A movie that cannot be converted sends nothing, says so and keeps the
// filmed file.
TEST_F(ChatSendTest, AVideoThatCannotBeConvertedIsNotSent)
{
    ui::ImagePickerEnvironment::shared().setCameraAvailable(true);
    const std::string garbage = home() + "/garbage.mov";
    std::ofstream(garbage) << "not a movie at all";
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* logged;
    };
    const Case cases[] = {
        {"no highest-quality preset", [] { MediaExportEnvironment::shared().setHighestQualityOffered(false); }, ""},
        {"the export fails", [] { MediaExportEnvironment::shared().failNextExports(1); }, "failed, error:"},
        {"an unreadable movie", [&] { ui::ImagePickerEnvironment::shared().setMovie(garbage); }, ""},
        {"a movie file that is gone", [&] { ui::ImagePickerEnvironment::shared().setMovie(home() + "/gone.mov"); }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MediaExportEnvironment::shared().reset();
        ui::ImagePickerEnvironment::shared().setMovie("");
        c.arrange();
        auto chat = open(hxKeyOf(kPartner));
        filmVideo(*chat);
        finishWork(*chat);
        EXPECT_TRUE(chat->messages().empty());
        auto shown = hints();
        EXPECT_NE(std::find(shown.begin(), shown.end(), "视频无法发送"), shown.end());
        if (*c.logged) {
            EXPECT_TRUE(logHas(c.logged));
        }
        // The filmed file stays where the camera put it.
        bool kept = false;
        for (const auto& entry : fs::directory_iterator(Sandbox::tmp() + "/ImagePicker")) {
            kept |= entry.path().extension() == ".mov";
            fs::remove(entry.path());
        }
        EXPECT_EQ(kept, std::string(c.name) != "a movie file that is gone");
        nav()->popViewController(false);
        advance(3);
        driver.settle();
    }
    EXPECT_TRUE(stored().empty());
}

// The conversion writes a file of its own even when the picked file already
// is an MPEG-4 file with the output's name, and leaves the picked file alone.
TEST_F(ChatSendTest, TheConversionNeverWritesOntoThePickedFile)
{
    auto chat = open(hxKeyOf(kPartner));
    const std::string picked = home() + "/clip.mp4";
    ASSERT_TRUE(ui::ImagePickerEnvironment::writeSampleMovie(picked));
    const auto size = fs::file_size(picked);
    std::optional<std::string> result;
    bool called = false;
    chat->convert2Mp4(picked, [&](const std::optional<std::string>& mp4) {
        called = true;
        result = mp4;
    });
    EXPECT_FALSE(called);  // answered on the main queue, later
    finishWork(*chat);
    ASSERT_TRUE(called);
    ASSERT_TRUE(result);
    EXPECT_NE(*result, picked);
    EXPECT_EQ(fs::path(*result).extension(), ".mp4");
    auto converted = probeMovie(*result);
    auto original = probeMovie(picked);
    ASSERT_TRUE(converted && original);
    EXPECT_NEAR(converted->duration, original->duration, 0.1);
    EXPECT_EQ(fs::file_size(picked), size);
}

// Recording: the overlay in the middle of the screen; too short shows the
// "media.timeShort" overlay with the record button disabled for exactly one
// second and sends nothing; a start while recording is only logged;
// cancelling sends nothing; a long enough one goes out as "audio".
TEST_F(ChatSendTest, RecordingVoiceMessages)
{
    Microphone::setShared(nullptr);
    auto chat = open(hxKeyOf(kPartner));
    auto bar = chat->chatToolBar();
    driver.tap(*bar->styleChangeButton);
    auto button = bar->recordButton;
    ASSERT_FALSE(button->isHidden());

    // Too short.
    driver.holdDown(*button);
    EXPECT_EQ(bar->recordView->superview(), chat->view().get());
    EXPECT_EQ(bar->recordView->center(), (platform::Point{chat->view()->bounds().midX(), chat->view()->bounds().midY()}));
    EXPECT_TRUE(EMCDDeviceManager::sharedInstance().isRecording());
    advance(0.5);
    driver.releaseHeld();
    // The clock stands still until the button is checked.
    settle();
    ASSERT_TRUE(HUD(*chat));
    EXPECT_EQ(HUD(*chat)->labelText(), "录音时间太短");
    EXPECT_FALSE(HUD(*chat)->isHidden());
    EXPECT_FALSE(button->isEnabled());
    // A press while the short one still records does not start another.
    chat->didStartRecordingVoiceAction(bar->recordView.get());
    EXPECT_TRUE(logHas("开始录音失败"));
    advance(0.99);
    settle();
    EXPECT_FALSE(button->isEnabled());
    advance(0.01);
    settle();
    EXPECT_TRUE(button->isEnabled());
    advance(1);
    finishWork(*chat);
    EXPECT_TRUE(HUD(*chat)->isHidden() || !HUD(*chat)->superview());
    EXPECT_TRUE(chat->messages().empty());

    // Cancelled by lifting the finger off the button.
    driver.holdDown(*button);
    advance(1.5);
    driver.dragHeld({0, -200});
    driver.releaseHeld();
    finishWork(*chat);
    EXPECT_FALSE(EMCDDeviceManager::sharedInstance().isRecording());
    EXPECT_TRUE(chat->messages().empty());

    // Accepted: the whole seconds recorded.
    driver.holdDown(*button);
    advance(2.6);
    driver.releaseHeld();
    finishWork(*chat);
    ASSERT_EQ(chat->messages().size(), 1u);
    auto body = std::static_pointer_cast<ImVoiceBody>(chat->messages().back()->firstBody());
    ASSERT_EQ(body->type(), ImMessageBodyTypeVoice);
    EXPECT_EQ(body->displayName, "audio");
    EXPECT_EQ(body->duration, 2);
    EXPECT_EQ(fs::path(body->localPath).parent_path(), fs::path(EMCDDeviceManager::chatBufferFolder()));
    EXPECT_EQ(fs::path(body->localPath).extension(), ".amr");
    EXPECT_TRUE(button->isEnabled());
}

// Without the microphone permission a press records nothing and shows no overlay.
TEST_F(ChatSendTest, NoRecordingWithoutTheMicrophone)
{
    AudioSession::shared().setPermissionAnswer(AudioSession::PermissionAnswer::Denied);
    auto chat = open(hxKeyOf(kPartner));
    auto bar = chat->chatToolBar();
    EXPECT_FALSE(chat->canRecord());
    driver.tap(*bar->styleChangeButton);
    driver.holdDown(*bar->recordButton);
    EXPECT_FALSE(EMCDDeviceManager::sharedInstance().isRecording());
    EXPECT_NE(bar->recordView->superview(), chat->view().get());
    advance(2);
    driver.releaseHeld();
    finishWork(*chat);
    EXPECT_TRUE(chat->messages().empty());
    // An answer that comes later does not count for the press that asked.
    AudioSession::shared().setPermissionAnswer(AudioSession::PermissionAnswer::Later);
    EXPECT_TRUE(chat->canRecord());
}

TEST_F(ChatSendTest, RecordingNamesAreSecondsThenARandomNumber)
{
    const std::string seconds = std::to_string(static_cast<int32_t>(static_cast<int64_t>(RunLoop::main().now())));
    std::set<std::string> names;
    for (int i = 0; i < 20; ++i) {
        const std::string name = ChatViewController::recordFileName();
        ASSERT_EQ(name.rfind(seconds, 0), 0u) << name;
        const std::string rest = name.substr(seconds.size());
        ASSERT_FALSE(rest.empty());
        EXPECT_LE(std::stoi(rest), 99999);
        names.insert(name);
    }
    EXPECT_GT(names.size(), 1u);
}

// The hint form carries {"Hint": text}; a group screen sends group messages;
// beginning to type empties the shared menu.
TEST_F(ChatSendTest, TopicHintsGroupTypesAndTheMenu)
{
    auto chat = open(hxKeyOf(kPartner));
    chat->sendTopicMessage("/[##]/你最喜欢的城市？", "话题");
    settleChat(*chat);
    ASSERT_EQ(chat->messages().size(), 1u);
    ASSERT_TRUE(chat->messages().back()->ext);
    EXPECT_EQ(chat->messages().back()->ext->at("Hint"), "话题");

    ui::MenuController::sharedMenuController().setMenuItems({{"复制", {}}, {"删除", {}}});
    driver.type(*chat->chatToolBar()->inputTextView, "");
    EXPECT_TRUE(ui::MenuController::sharedMenuController().menuItems().empty());

    auto group = open("group-42", ImConversationTypeGroupChat);
    EXPECT_EQ(group->messageType(), ImConversationTypeGroupChat);
    group->sendTextMessage("大家好");
    settleChat(*group);
    ASSERT_EQ(group->messages().size(), 1u);
    EXPECT_EQ(group->messages().back()->messageType, ImConversationTypeGroupChat);
}

}  // namespace
