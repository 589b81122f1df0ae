/*
 * Tests for the read manager, which tracks one playing voice message at a time, marks voices as
 * played, and runs a photo gallery. Voices are sent from alice to bob and read back as bob's
 * message models. prepareMessageAudioModel reports the previous and current playing models to its
 * completion, and stopMessageAudioModel clears the mark. The played flag is stored in the message
 * extension, so a fresh client logged in as bob still sees it. The gallery test feeds a mixed list
 * in which only images and picture URLs become photos.
 */
#include <gmock/gmock.h>

#include <any>

#include "chat/device/EMCDDeviceManager.h"
#include "chat/model/MessageModelManager.h"
#include "chat/read/MessageReadManager.h"
#include "chat/send/ChatSendHelper.h"
#include "platform/core/Json.h"
#include "platform/graphics/RemoteImageLoader.h"
#include "platform/media/AudioSession.h"
#include "platform/ui/Driver.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Testing.h"
#include "platform/ui/Window.h"
#include "tests/chat/ChatTestSupport.h"

namespace chat_test {
namespace {

using ::testing::ElementsAre;

class MessageReadManagerTest : public ChatImTest {
protected:
    void SetUp() override
    {
        ChatImTest::SetUp();
        ui::resetUiState();
        // The manager, device manager and audio session are process-wide singletons. Resetting
        // them keeps playing marks and logs from carrying over between tests.
        MessageReadManager::defaultManager().resetForTesting();
        EMCDDeviceManager::sharedInstance().resetForTesting();
        AudioSession::shared().reset();
    }
    void TearDown() override
    {
        MessageReadManager::defaultManager().resetForTesting();
        if (window) {
            window->setRootViewController(nullptr);
            window->setVisible(false);
        }
        window.reset();
        ui::resetUiState();
        ChatImTest::TearDown();
    }

    static MessageReadManager& manager() { return MessageReadManager::defaultManager(); }

    // A voice alice sent, as bob's model.
    MessageModelPtr receivedVoice(int seconds)
    {
        as(alice);
        auto content = std::make_shared<ImVoiceContent>();
        content->displayName = "audio";
        // Each voice gets its own file name from its duration, so two voices in one test do not
        // share a path.
        content->localPath = writeFile("voice" + std::to_string(seconds) + ".amr", "#!AMR\n");
        content->duration = seconds;
        ChatSendHelper::sendVoice(content, "bob", ImConversationTypeChat, false, nullptr);
        settle();
        as(bob);
        return MessageModelManager::modelWithMessage(lastReceived(bob));
    }

    // Runs prepareMessageAudioModel and writes down what the completion got.
    bool tap(const MessageModelPtr& model, std::vector<std::string>& calls)
    {
        // "null" stands for a missing model, so each call is recorded as "previous>now", for
        // example "null>a" for the first tap.
        auto name = [](const MessageModelPtr& m) { return m ? m->messageId() : std::string("null"); };
        return manager().prepareMessageAudioModel(model, [&](const MessageModelPtr& previous, const MessageModelPtr& now) {
            calls.push_back(name(previous) + ">" + name(now));
        });
    }

    std::shared_ptr<ui::Window> window;
    ui::Driver driver;
};

TEST_F(MessageReadManagerTest, PlayingMarksAcrossTwoVoicesAndASecondTapStopping)
{
    auto first = receivedVoice(3);
    auto second = receivedVoice(4);
    const std::string a = first->messageId();
    const std::string b = second->messageId();
    std::vector<std::string> calls;

    EXPECT_TRUE(tap(first, calls));
    EXPECT_TRUE(first->isPlaying);
    EXPECT_TRUE(tap(second, calls));
    EXPECT_FALSE(first->isPlaying);
    EXPECT_TRUE(second->isPlaying);
    EXPECT_EQ(manager().audioMessageModel(), second);

    AudioSession::shared().log.clear();
    // Tapping the voice that is already playing stops it. It returns false, clears the mark, and
    // reports "b>null".
    EXPECT_FALSE(tap(second, calls));
    EXPECT_FALSE(second->isPlaying);
    EXPECT_EQ(manager().audioMessageModel(), nullptr);
    EXPECT_THAT(calls, ElementsAre("null>" + a, a + ">" + b, b + ">null"));
    // The second tap stopped the device's playback.
    EXPECT_TRUE(AudioSession::shared().log.contains("category AVAudioSessionCategoryAmbient"));

    // The end of a playback clears the mark once.
    EXPECT_EQ(manager().stopMessageAudioModel(), nullptr);
    EXPECT_TRUE(tap(first, calls));
    EXPECT_EQ(manager().stopMessageAudioModel(), first);
    EXPECT_FALSE(first->isPlaying);
    EXPECT_EQ(manager().stopMessageAudioModel(), nullptr);

    // Anything but a voice is refused without a call.
    as(alice);
    auto text = MessageModelManager::modelWithMessage(
        ChatSendHelper::sendTextMessageWithString("hi", "bob", ImConversationTypeChat, false, nullptr));
    calls.clear();
    // Text messages and null are refused without calling the completion.
    EXPECT_FALSE(tap(text, calls));
    EXPECT_FALSE(tap(nullptr, calls));
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(text->isPlaying);
}

TEST_F(MessageReadManagerTest, PlayedMarkIsStoredOnceAndSurvivesARebuiltModel)
{
    auto voice = receivedVoice(2);
    auto message = voice->message;
    EXPECT_FALSE(voice->isPlayed);
    std::vector<std::string> calls;
    tap(voice, calls);
    EXPECT_TRUE(voice->isPlayed);
    ASSERT_NE(message->ext, nullptr);
    // The first play stores {"isPlayed": true} in the message extension.
    EXPECT_EQ(*message->ext, Json::parse(R"({"isPlayed": true})"));
    auto stored = message->ext;
    tap(voice, calls);  // stops
    tap(voice, calls);  // plays again: nothing new to store
    // Comparing pointers shows the extension object was not replaced by the later taps.
    EXPECT_EQ(message->ext, stored);

    EXPECT_TRUE(MessageModelManager::modelWithMessage(message)->isPlayed);
    // Read back from bob's store by a fresh client.
    bob->logoutImAccount(false);
    settle();
    auto again = device("bob");
    // Logging the fresh client in is expected to succeed. The page then holds alice's single voice
    // as read from bob's store.
    ASSERT_FALSE(login(again));
    as(again);
    auto page = again->openImConversation("alice", ImConversationTypeChat)->loadEarlierImMessages(INT64_MAX, 20);
    ASSERT_EQ(page.size(), 1u);
    EXPECT_TRUE(MessageModelManager::modelWithMessage(page[0])->isPlayed);
}

TEST_F(MessageReadManagerTest, GalleryShowsPicturesAndAddressesOfAMixedList)
{
    window = std::make_shared<ui::Window>();
    auto chat = std::make_shared<ui::ViewController>();
    window->setRootViewController(chat);
    window->makeKeyAndVisible();
    driver.settle();

    auto red = Image::solid(Color::rgb(255, 0, 0), {20, 20}, 1);
    auto blue = Image::solid(Color::rgb(0, 0, 255), {20, 20}, 1);
    const std::string address = "http://pictures.example/blue.png";
    RemoteImageLoader::shared().store(blue, address, false);

    // Only the image and the PictureURL become photos. The string and the number are skipped,
    // which leaves two photos.
    manager().showBrowserWithImages({std::any(red), std::any(std::string("not a picture")), std::any(42),
                                     std::any(MessageReadManager::PictureURL{address})},
                                    *chat);
    driver.settle();
    ASSERT_EQ(manager().photos().size(), 2u);
    auto container = manager().photoNavigationController();
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(chat->presentedViewController(), container.get());
    EXPECT_EQ(container->modalTransitionStyle(), ui::ModalTransitionStyle::CrossDissolve);
    auto gallery = manager().photoBrowser();
    ASSERT_EQ(container->topViewController(), gallery.get());
    EXPECT_TRUE(gallery->displayActionButton);
    EXPECT_TRUE(gallery->displayNavArrows);
    EXPECT_FALSE(gallery->displaySelectionButtons);
    EXPECT_FALSE(gallery->enableGrid);
    EXPECT_TRUE(gallery->zoomPhotosToFill);

    EXPECT_TRUE(driver.hasText("1 / 2"));
    EXPECT_EQ(gallery->photoView()->image(), red);
    driver.swipe(*gallery->view(), ui::SwipeLeft);
    driver.settle();
    EXPECT_TRUE(driver.hasText("2 / 2"));
    EXPECT_EQ(gallery->photoView()->image(), blue);
    // A swipe past the last photo keeps the index at 1, the second photo.
    driver.swipe(*gallery->view(), ui::SwipeLeft);  // no further photo
    EXPECT_EQ(gallery->currentIndex(), 1u);
    driver.tap("‹");
    EXPECT_TRUE(driver.hasText("1 / 2"));

    driver.tap("完成");
    driver.settle();
    EXPECT_EQ(chat->presentedViewController(), nullptr);

    // An empty list shows the previous photos again in the same gallery.
    manager().showBrowserWithImages({}, *chat);
    driver.settle();
    EXPECT_EQ(manager().photoBrowser(), gallery);
    EXPECT_EQ(manager().photos().size(), 2u);
    EXPECT_EQ(chat->presentedViewController(), container.get());
    // The data source answers nothing past its photos.
    EXPECT_EQ(manager().photoGallery(*gallery, 2), nullptr);
}

}  // namespace
}  // namespace chat_test
