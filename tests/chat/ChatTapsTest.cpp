// Touching messages in the chat screen: links, voices with the read manager
// and the proximity sensor, pictures in the gallery, videos in the movie
// player, locations on the map, sending again, and the long-press menu.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "chat/device/EMCDDeviceManager.h"
#include "chat/location/LocationViewController.h"
#include "chat/read/MessageReadManager.h"
#include "chat/views/ChatRouterEvents.h"
#include "chat/views/EMChatBubbleViews.h"
#include "chat/views/EMChatViewCell.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "platform/core/Log.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/TextMeasure.h"
#include "platform/media/AudioPlayer.h"
#include "platform/media/AudioSession.h"
#include "platform/media/ProximitySensor.h"
#include "platform/ui/Application.h"
#include "platform/ui/MenuController.h"
#include "platform/ui/MoviePlayerViewController.h"
#include "platform/ui/Pasteboard.h"
#include "tests/chat/ChatScreenSupport.h"
#include "tests/support/TestMovies.h"

using namespace messages_test;

namespace {

class ChatTapsTest : public ChatScreenFixture {
protected:
    // Calls the base SetUp first, then resets the audio player, audio session, proximity sensor,
    // device manager and read manager. These are process-wide singletons, so a voice left playing
    // or monitoring left on by an earlier test would otherwise carry into this one.
    void SetUp() override
    {
        ChatScreenFixture::SetUp();
        AudioPlayer::reset();
        AudioSession::shared().reset();
        ProximitySensor::shared().reset();
        EMCDDeviceManager::sharedInstance().resetForTesting();
        MessageReadManager::defaultManager().resetForTesting();
        // The receipts log listens on the partner's side. Read receipts that my chat sends back
        // for the partner's messages therefore appear in receipts->ids, in the order they arrive.
        partner->addImListener(receipts);
    }
    void TearDown() override
    {
        // The log sink is cleared first because the picture test installs a lambda that captures a
        // vector local to its body, and that vector is gone once the body returns.
        platform::setLogSink({});
        // The singletons are reset again before the base TearDown, so playback or monitoring
        // started by a test does not outlive the chat screen the base fixture tears down.
        EMCDDeviceManager::sharedInstance().resetForTesting();
        MessageReadManager::defaultManager().resetForTesting();
        ProximitySensor::shared().reset();
        ChatScreenFixture::TearDown();
    }

    // The partner sends me a message with this body; answers it once it has arrived.
    ImMessagePtr partnerSends(ImMessageBodyPtr body)
    {
        // The message is addressed to my current account name. settle() lets delivery run, so the
        // message is stored on my side before the chat is opened.
        auto sent = partner->sendImMessage(makeImMessage(me->currentImAccountName(), {std::move(body)}));
        settle();
        return sent;
    }
    void finish(ChatViewController& chat)
    {
        // Settles the chat, then the run loop, then the chat again. Work the chat does while
        // settling (downloads, reloads, presented screens) can queue more on the loop, and that
        // work in turn updates the chat.
        settleChat(chat);
        settle();
        settleChat(chat);
    }
    bool hinted(const std::string& text)
    {
        // True when the exact text is among the hints currently shown. The picture test shows a
        // hint vanishing after advance(2), so earlier hints do not keep this true forever.
        auto shown = hints();
        return std::find(shown.begin(), shown.end(), text) != shown.end();
    }
    // An AMR-NB file of `seconds` of silence-like frames.
    std::string amr(const std::string& name, int seconds)
    {
        const std::string path = home() + "/" + name;
        // Writes an AMR header line and then 32 * 50 bytes for each second, so a two-second voice
        // gets 3200 bytes after the header. Each call truncates any earlier file of the same name.
        std::ofstream(path, std::ios::binary) << "#!AMR\n" << std::string(32 * 50 * seconds, '\x3c');
        return path;
    }
    std::shared_ptr<ImVoiceBody> voiceBody(int seconds)
    {
        auto voice = std::make_shared<ImVoiceBody>();
        // ++files gives every voice its own file, so two voices in one test do not overwrite each
        // other. The duration is set to the same seconds the file holds, and the playback test
        // relies on this when it advances past a voice's end.
        voice->localPath = amr("voice" + std::to_string(++files) + ".amr", seconds);
        voice->displayName = "audio";
        voice->duration = seconds;
        return voice;
    }
    ImMessageBodyPtr pictureBody()
    {
        // Draws an 80 by 60 canvas at scale 1 in a single colour and encodes it as JPEG at quality
        // 0.8. The same 80 by 60 size is passed with the bytes, so the body's stated size matches
        // the image.
        platform::Canvas canvas({80, 60}, 1);
        canvas.fillRect(platform::Rect(0, 0, 80, 60), platform::Color::rgb(40, 120, 200));
        const std::string bytes = canvas.makeImage()->jpegData(0.8);
        return makeImImageBody(ImPicture{std::vector<uint8_t>(bytes.begin(), bytes.end()), {80, 60}}, "image.jpg");
    }
    ImMessageBodyPtr videoBody()
    {
        auto content = std::make_shared<ImVideoContent>();
        content->displayName = "video.mp4";
        // ++files is shared with the voices, so movie and voice file names never collide within a
        // test.
        content->localPath = home() + "/movie" + std::to_string(++files) + ".mp4";
        // Two seconds of ten pictures a second.
        EXPECT_TRUE(testing_support::writeTestMovie(content->localPath, {64, 48, 10, 20, true}));
        return makeImVideoBody(*content);
    }
    // The row models of the chat, message rows only.
    static std::vector<MessageModelPtr> models(const ChatViewController& chat)
    {
        std::vector<MessageModelPtr> out;
        // Time rows are skipped, so models()[0] is the first message even though the data source
        // begins with a time row. In a T M T M layout, models()[1] is dataSource()[3].
        for (const auto& row : chat.dataSource()) {
            if (!row.isTime()) {
                out.push_back(row.model);
            }
        }
        return out;
    }
    // The visible bubble of this class showing `model`.
    template <class T>
    std::shared_ptr<T> bubbleOf(const MessageModelPtr& model)
    {
        // Matches bubbles by model pointer identity. A rebuilt row model therefore no longer
        // matches its old pointer. Returns nullptr when no visible bubble of type T shows the
        // model, for example when the row is off screen.
        for (auto& bubble : driver.findAllOf<T>()) {
            if (bubble->model() == model) {
                return bubble;
            }
        }
        return nullptr;
    }
    template <class T>
    void tapBubble(ChatViewController& chat, const MessageModelPtr& model)
    {
        auto bubble = bubbleOf<T>(model);
        // An ASSERT in a void helper only returns from the helper, so the calling test keeps
        // running after a failed lookup. The dump prints the view tree to help find why the bubble
        // was missing.
        ASSERT_TRUE(bubble) << driver.dump();
        driver.tap(*bubble);
        finish(chat);
    }
    // A received body's file status, changed in place.
    static platform::ImFileBody& fileOf(const ImMessagePtr& message)
    {
        // The precondition is that the message's first body is a file body. The reference points
        // into the stored message, so setting a download status here changes what the chat sees on
        // its next tap.
        return *std::dynamic_pointer_cast<platform::ImFileBody>(message->firstBody());
    }
    ui::ViewController* presented(ChatViewController& chat)
    {
        // Walks up from the chat through its parent controllers until one has a presented
        // controller, so a modal shown from the navigation controller is found too. Returns
        // nullptr when nothing in the chain presents anything.
        ui::ViewController* screen = &chat;
        while (screen && !screen->presentedViewController()) {
            screen = screen->parentViewController();
        }
        return screen ? screen->presentedViewController() : nullptr;
    }

    std::shared_ptr<ReceiptLog> receipts = std::make_shared<ReceiptLog>();
    // Counter for unique file names; it only grows during a test.
    int files = 0;
};

TEST_F(ChatTapsTest, ATappedLinkOpensItsAddress)
{
    partnerSends(makeImTextBody("看 www.example.cn 吧"));
    auto chat = open(hxKeyOf(kPartner));
    finish(*chat);
    auto bubble = bubbleOf<EMChatTextBubbleView>(models(*chat).front());
    ASSERT_TRUE(bubble);
    // Measures the width of the text prefix that ends inside the link. Tapping at that x, at
    // height 8 in the label's coordinates, lands on a link character. nullptr converts the point
    // to window coordinates for tapAt.
    const double x = platform::measureText("看 www.exa", platform::Font::systemFont(14), {}).width;
    driver.tapAt(bubble->textLabel->convertPointToView({x, 8}, nullptr));
    finish(*chat);
    EXPECT_EQ(ui::Application::shared().openedURLs(), std::vector<std::string>{"http://www.example.cn"});

    // A bubble tap outside the link, and a link event without a link, open nothing.
    driver.tapAt(bubble->textLabel->convertPointToView({2, 8}, nullptr));
    // The event carries a message but no url entry, so no address can be opened from it.
    bubble->routerEventWithName(kRouterEventTextURLTapEventName, {{"message", models(*chat).front()}});
    finish(*chat);
    EXPECT_EQ(ui::Application::shared().openedURLs().size(), 1u);
}

// A voice by its download status: failed (fetched again, with the hint),
// running (the hint only), done (played with its receipt).
TEST_F(ChatTapsTest, AVoiceTapFollowsItsDownloadStatus)
{
    auto first = partnerSends(voiceBody(2));
    auto chat = open(hxKeyOf(kPartner));
    finish(*chat);
    auto message = chat->messages().front();
    // The first page load downloads the voice attachment, so the later states are set by hand on
    // the same body.
    ASSERT_EQ(fileOf(message).attachmentDownloadStatus, ImAttachmentDownloaded) << "fetched with the first page";

    // While downloading, a tap only shows the hint. Nothing plays and the status is left as it
    // was.
    fileOf(message).attachmentDownloadStatus = ImAttachmentDownloading;
    tapBubble<EMChatAudioBubbleView>(*chat, models(*chat).front());
    EXPECT_TRUE(hinted("正在下载语音，稍后点击"));
    EXPECT_FALSE(chat->isPlayingAudio);
    EXPECT_EQ(fileOf(message).attachmentDownloadStatus, ImAttachmentDownloading);

    // Moves the clock on so the first hint has gone. The next hint check then reflects only the
    // second tap.
    advance(2);
    // A failed status makes the tap start a new download, which completes during finish, and shows
    // the same hint. No receipt goes out yet because nothing has played.
    fileOf(message).attachmentDownloadStatus = ImAttachmentFailed;
    tapBubble<EMChatAudioBubbleView>(*chat, models(*chat).front());
    EXPECT_TRUE(hinted("正在下载语音，稍后点击"));
    EXPECT_FALSE(chat->isPlayingAudio);
    EXPECT_EQ(fileOf(message).attachmentDownloadStatus, ImAttachmentDownloaded) << "fetched again";
    EXPECT_TRUE(receipts->ids.empty());

    // Now downloaded, the tap plays the voice. The read receipt for the partner's message is sent
    // only at this point.
    tapBubble<EMChatAudioBubbleView>(*chat, models(*chat).front());
    EXPECT_TRUE(chat->isPlayingAudio);
    EXPECT_EQ(receipts->ids, std::vector<std::string>{first->messageId});
    EXPECT_TRUE(models(*chat).front()->isPlaying);
    EXPECT_TRUE(EMCDDeviceManager::sharedInstance().isPlaying());
}

// Playing: the read manager's marks, the sensor on while playing, the
// session category following the phone's distance, and the end of playback
// switching everything back and reloading the rows; a second voice takes
// over and a second tap stops.
TEST_F(ChatTapsTest, PlayingVoicesWithTheProximitySensor)
{
    partnerSends(voiceBody(2));
    // A second, one-second voice, so advancing 1.5 seconds later reaches its end but not the end
    // of a two-second voice.
    partnerSends(voiceBody(1));
    auto chat = open(hxKeyOf(kPartner));
    finish(*chat);
    auto voices = models(*chat);
    ASSERT_EQ(voices.size(), 2u);
    auto& sensor = ProximitySensor::shared();
    auto& session = AudioSession::shared();

    // The first tap turns proximity monitoring on, makes the read manager hold the model, and
    // marks the model played.
    tapBubble<EMChatAudioBubbleView>(*chat, voices[0]);
    EXPECT_TRUE(chat->isPlayingAudio);
    EXPECT_TRUE(sensor.isProximityMonitoringEnabled());
    EXPECT_EQ(MessageReadManager::defaultManager().audioMessageModel(), voices[0]);
    EXPECT_TRUE(voices[0]->isPlayed);

    // Close to the ear switches the session to play-and-record and keeps it active; moving away
    // switches it back to playback. The sensor stays on the whole time.
    sensor.setCloseToUser(true);
    settle();
    EXPECT_EQ(session.category(), kAudioSessionCategoryPlayAndRecord);
    EXPECT_TRUE(session.isActive());
    sensor.setCloseToUser(false);
    settle();
    EXPECT_EQ(session.category(), kAudioSessionCategoryPlayback);
    EXPECT_TRUE(sensor.isProximityMonitoringEnabled()) << "kept on while the voice plays";

    // Another voice takes over: the marks switch.
    tapBubble<EMChatAudioBubbleView>(*chat, voices[1]);
    EXPECT_FALSE(voices[0]->isPlaying);
    EXPECT_TRUE(voices[1]->isPlaying);
    EXPECT_TRUE(chat->isPlayingAudio);

    // Played to its end (one second): everything switches back.
    advance(1.5);
    finish(*chat);
    EXPECT_FALSE(chat->isPlayingAudio);
    EXPECT_FALSE(voices[1]->isPlaying);
    EXPECT_FALSE(sensor.isProximityMonitoringEnabled());
    EXPECT_EQ(MessageReadManager::defaultManager().audioMessageModel(), nullptr);

    // A second tap on the playing voice stops it.
    tapBubble<EMChatAudioBubbleView>(*chat, voices[0]);
    ASSERT_TRUE(chat->isPlayingAudio);
    tapBubble<EMChatAudioBubbleView>(*chat, voices[0]);
    EXPECT_FALSE(chat->isPlayingAudio);
    EXPECT_FALSE(voices[0]->isPlaying);
    EXPECT_FALSE(EMCDDeviceManager::sharedInstance().isPlaying());

    // Away from the ear with nothing playing: the sensor goes off.
    sensor.setProximityMonitoringEnabled(true);
    chat->proximitySensorChanged(false);
    EXPECT_FALSE(sensor.isProximityMonitoringEnabled());
}

TEST_F(ChatTapsTest, StoppingPlaybackOnAnInterruption)
{
    // A three-second voice, so it is still playing when the interruption arrives.
    partnerSends(voiceBody(3));
    auto chat = open(hxKeyOf(kPartner));
    finish(*chat);
    auto voice = models(*chat).front();
    tapBubble<EMChatAudioBubbleView>(*chat, voice);
    ASSERT_TRUE(voice->isPlaying);
    // The interruption stops playback, turns the sensor off and detaches the chat as the device
    // manager's delegate.
    chat->didInterruptionRecordAudio();
    finish(*chat);
    EXPECT_FALSE(voice->isPlaying);
    EXPECT_FALSE(EMCDDeviceManager::sharedInstance().isPlaying());
    EXPECT_FALSE(ProximitySensor::shared().isProximityMonitoringEnabled());
    EXPECT_EQ(EMCDDeviceManager::sharedInstance().delegate(), nullptr);
    // Nothing playing: nothing to reload, no crash.
    chat->stopAudioPlayingWithChangeCategory(false);
    finish(*chat);
}

// Pictures: downloaded (the gallery with one photo), only the thumbnail
// (fetched first; the failure hint), no thumbnail (fetched; its failure
// hint), and a file that cannot be read (logged).
TEST_F(ChatTapsTest, PicturesOpenInTheGalleryOrSayWhy)
{
    auto picture = partnerSends(pictureBody());
    auto chat = open(hxKeyOf(kPartner));
    finish(*chat);
    auto message = chat->messages().front();
    auto& image = static_cast<ImImageBody&>(*message->firstBody());
    // The first page fetches only the thumbnail; the full picture is not downloaded yet.
    ASSERT_EQ(image.thumbnailDownloadStatus, ImAttachmentDownloaded);
    ASSERT_NE(image.attachmentDownloadStatus, ImAttachmentDownloaded);

    // Only the thumbnail, the download failing.
    service->failNextDownloads(1);
    tapBubble<EMChatImageBubbleView>(*chat, models(*chat).front());
    EXPECT_TRUE(hinted("图片获取失败"));
    EXPECT_EQ(presented(*chat), nullptr);

    // Only the thumbnail: fetched, then shown.
    advance(2);
    // The second tap downloads the picture and then presents the read manager's photo navigation
    // controller with one photo. It sends the receipt and leaves isScrollToBottom false.
    tapBubble<EMChatImageBubbleView>(*chat, models(*chat).front());
    ASSERT_EQ(image.attachmentDownloadStatus, ImAttachmentDownloaded);
    EXPECT_EQ(presented(*chat), MessageReadManager::defaultManager().photoNavigationController().get());
    EXPECT_EQ(MessageReadManager::defaultManager().photos().size(), 1u);
    EXPECT_EQ(receipts->ids, std::vector<std::string>{picture->messageId});
    EXPECT_FALSE(chat->isScrollToBottom);
    // Dismissed without animation and settled, so the next tap starts with nothing presented.
    presented(*chat)->dismissViewController(false);
    driver.settle();

    // Downloaded: straight to the gallery.
    tapBubble<EMChatImageBubbleView>(*chat, models(*chat).front());
    EXPECT_NE(presented(*chat), nullptr);
    presented(*chat)->dismissViewController(false);
    driver.settle();

    // A file that cannot be read: logged, nothing shown.
    std::vector<std::string> lines;
    platform::setLogSink([&lines](const std::string& line) { lines.push_back(line); });
    // Overwrites the downloaded picture with text. The status still says downloaded, so the tap
    // tries to read the file, fails, and logs a line naming the path.
    std::ofstream(image.localPath, std::ios::trunc) << "not a picture";
    tapBubble<EMChatImageBubbleView>(*chat, models(*chat).front());
    EXPECT_EQ(presented(*chat), nullptr);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find("Read " + image.localPath + " failed!") != std::string::npos;
    }));

    // No thumbnail: fetched (the row rebuilt), or the failure hint.
    image.thumbnailDownloadStatus = ImAttachmentFailed;
    service->failNextDownloads(1);
    advance(2);
    tapBubble<EMChatImageBubbleView>(*chat, models(*chat).front());
    EXPECT_TRUE(hinted("缩略图获取失败"));
    // Keeps the old model. bubbleOf still finds it because the row has not been rebuilt yet. After
    // the thumbnail arrives, the row holds a new model.
    auto before = models(*chat).front();
    advance(2);
    tapBubble<EMChatImageBubbleView>(*chat, before);
    EXPECT_EQ(image.thumbnailDownloadStatus, ImAttachmentDownloaded);
    EXPECT_NE(models(*chat).front(), before) << "the row is rebuilt";
    EXPECT_FALSE(hinted("缩略图获取失败"));
}

// Videos: the received bubble with the first picture and the length; fetched
// first (then played, its pictures going by, until the movie ends and the
// player goes), downloaded (played at once), the failure hint, and a file
// that went away.
TEST_F(ChatTapsTest, VideosPlayInTheMoviePlayer)
{
    auto video = partnerSends(videoBody());
    auto chat = open(hxKeyOf(kPartner));
    finish(*chat);
    auto message = chat->messages().front();
    // The video attachment is not downloaded when the chat opens. Even so, the bubble already
    // shows the first picture, 64 pixels wide, and the length of the two-second movie.
    ASSERT_NE(fileOf(message).attachmentDownloadStatus, ImAttachmentDownloaded);
    auto bubble = bubbleOf<EMChatVideoBubbleView>(models(*chat).front());
    ASSERT_TRUE(bubble);
    ASSERT_TRUE(bubble->imageView->image());
    EXPECT_EQ(bubble->imageView->image()->pixelWidth(), 64);
    EXPECT_EQ(bubble->durationLabel->text(), "0:02");

    // The fetch fails, so the hint appears, nothing is presented, and no progress HUD is left
    // showing.
    service->failNextDownloads(1);
    tapBubble<EMChatVideoBubbleView>(*chat, models(*chat).front());
    EXPECT_TRUE(hinted("视频获取失败"));
    EXPECT_EQ(presented(*chat), nullptr);
    EXPECT_FALSE(HUD(*chat) && !HUD(*chat)->isHidden());

    advance(2);
    // The tap fetches and presents the movie player. The player points at the local file, is
    // prepared, uses a file source, is playing, and the receipt has been sent.
    tapBubble<EMChatVideoBubbleView>(*chat, models(*chat).front());
    auto* player = dynamic_cast<ui::MoviePlayerViewController*>(presented(*chat));
    ASSERT_TRUE(player);
    EXPECT_EQ(player->moviePlayer().contentURL(), ui::MoviePlayerViewController::fileURLWithPath(fileOf(message).localPath));
    EXPECT_TRUE(player->moviePlayer().isPreparedToPlay());
    EXPECT_EQ(player->moviePlayer().movieSourceType(), ui::MovieSourceType::File);
    EXPECT_EQ(receipts->ids, std::vector<std::string>{video->messageId});
    EXPECT_TRUE(player->moviePlayer().isPlaying());
    EXPECT_TRUE(driver.hasText("暂停"));
    EXPECT_NEAR(player->moviePlayer().duration(), 2.0, 0.01);
    // After one second the current picture has changed and the time text reads one second of two.
    auto first = player->moviePlayer().currentPicture();
    ASSERT_TRUE(first);
    advance(1);
    EXPECT_NE(player->moviePlayer().currentPicture(), first);
    EXPECT_TRUE(driver.hasText("0:01 / 0:02"));
    // Advancing past the end dismisses the player on its own, and the player's log ends with
    // "ended".
    advance(1.5);
    driver.settle();
    EXPECT_EQ(presented(*chat), nullptr);
    EXPECT_EQ(ui::MoviePlayerViewController::log().back(), "ended");

    // Downloaded: played at once, no fetch.
    ui::MoviePlayerViewController::resetLog();
    tapBubble<EMChatVideoBubbleView>(*chat, models(*chat).front());
    ASSERT_TRUE(dynamic_cast<ui::MoviePlayerViewController*>(presented(*chat)));
    // The player's done control dismisses it.
    driver.tap("完成");
    driver.settle();
    EXPECT_EQ(presented(*chat), nullptr);

    // The file is gone: a hint, nothing plays.
    advance(2);
    // The status still says downloaded, but the file is gone. The tap shows the fetch failure hint
    // and plays nothing.
    std::filesystem::remove(fileOf(message).localPath);
    tapBubble<EMChatVideoBubbleView>(*chat, models(*chat).front());
    EXPECT_EQ(presented(*chat), nullptr);
    EXPECT_TRUE(hinted("视频获取失败"));
}

TEST_F(ChatTapsTest, ALocationOpensTheMapOnItsPlace)
{
    // The location tap pushes the map screen rather than presenting it, so the map is found as
    // topScreen(). The map is not in send mode and is centred on the message's coordinates.
    partnerSends(makeImLocationBody(30.2592, 120.149, "湖畔咖啡馆"));
    auto chat = open(hxKeyOf(kPartner));
    finish(*chat);
    tapBubble<EMChatLocationBubbleView>(*chat, models(*chat).front());
    driver.settle();
    auto map = std::dynamic_pointer_cast<LocationViewController>(topScreen());
    ASSERT_TRUE(map) << driver.dump();
    EXPECT_FALSE(map->isSendLocation());
    EXPECT_DOUBLE_EQ(map->currentLocationCoordinate().latitude, 30.2592);
    EXPECT_DOUBLE_EQ(map->currentLocationCoordinate().longitude, 120.149);
    EXPECT_FALSE(chat->isScrollToBottom);
}

// Sending again only for pending and failed messages.
TEST_F(ChatTapsTest, ResendOnlyInStatesPendingAndFailed)
{
    // Each pass sends a text that fails, forces the message into one delivery state, and counts
    // the partner's stored messages before and after a resend event. Only failed and pending
    // states add one.
    auto chat = open(hxKeyOf(kPartner));
    struct Case {
        ImDeliveryState state;
        bool resent;
    };
    const Case cases[] = {{ImDeliveryStateFailed, true},
                          {ImDeliveryStatePending, true},
                          {ImDeliveryStateDelivered, false},
                          {ImDeliveryStateDelivering, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        // The forced failure covers the first send only: the resend afterwards reaches the
        // partner. So it is set again on every pass.
        service->forceSendResult(me->currentImAccountName(), ImError::make(ImErrorBanned, "refused"));
        chat->sendTextMessage("再试一次 " + std::to_string(c.state));
        finish(*chat);
        auto model = models(*chat).back();
        ASSERT_EQ(model->status(), ImDeliveryStateFailed);
        // The state is written on the message itself, so the model's status, which the resend
        // handler reads, is the forced state.
        model->message->deliveryState = c.state;
        // Loads up to 100 of the partner's messages older than a second from now, so everything
        // sent so far is counted.
        const auto received = partner->openImConversation(me->currentImAccountName(), ImConversationTypeChat)
                                  ->loadEarlierImMessages(nowMs() + 1000, 100)
                                  .size();
        // The last data-source row is the message just sent.
        auto cell = std::dynamic_pointer_cast<EMChatViewCell>(
            chat->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(static_cast<int>(chat->dataSource().size()) - 1, 0)));
        ASSERT_TRUE(cell);
        // The resend event carries the cell under kShouldResendCell. The chat takes the message to
        // resend from that cell.
        cell->routerEventWithName(kResendButtonTapEventName, {{kShouldResendCell, cell}});
        finish(*chat);
        const auto after = partner->openImConversation(me->currentImAccountName(), ImConversationTypeChat)
                               ->loadEarlierImMessages(nowMs() + 1000, 100)
                               .size();
        EXPECT_EQ(after, received + (c.resent ? 1 : 0));
    }
}

// The retry button of a failed row goes through the same path.
TEST_F(ChatTapsTest, TheRetryButtonSendsAFailedMessageAgain)
{
    auto chat = open(hxKeyOf(kPartner));
    service->forceSendResult(me->currentImAccountName(), ImError::make(ImErrorBanned, "refused"));
    chat->sendTextMessage("这条没发出去");
    finish(*chat);
    auto cells = driver.findAllOf<EMChatViewCell>();
    ASSERT_EQ(cells.size(), 1u);
    // The failed row shows a visible retry button. Tapping it resends, and the message ends
    // delivered.
    ASSERT_TRUE(cells.front()->retryButton && !cells.front()->retryButton->isHidden());
    driver.tap(*cells.front()->retryButton);
    finish(*chat);
    EXPECT_EQ(models(*chat).back()->status(), ImDeliveryStateDelivered);
}

// Bad input travelling as router events: no model, a model of the wrong
// kind, a resend without a cell; nothing happens and nothing breaks.
TEST_F(ChatTapsTest, RouterEventsWithoutTheirModelDoNothing)
{
    auto chat = open(hxKeyOf(kPartner));
    // Each event name is sent twice: once with no payload, and once with a string where a model
    // belongs and a number where a URL belongs.
    for (const char* name : {kRouterEventAudioBubbleTapEventName, kRouterEventImageBubbleTapEventName,
                             kRouterEventLocationBubbleTapEventName, kRouterEventChatCellVideoTapEventName,
                             kResendButtonTapEventName, kRouterEventTextURLTapEventName}) {
        chat->view()->routerEventWithName(name, {});
        chat->view()->routerEventWithName(name, {{"message", std::string("not a model")}, {"url", 7}});
    }
    // A model whose type is 1 is handed straight to the audio and image handlers. The handlers
    // neither play it nor present anything.
    auto text = std::make_shared<MessageModel>();
    text->type = 1;
    chat->chatAudioCellBubblePressed(text);
    chat->chatImageCellBubblePressed(text);
    finish(*chat);
    EXPECT_FALSE(chat->isPlayingAudio);
    EXPECT_EQ(topScreen().get(), chat.get());
    EXPECT_TRUE(ui::Application::shared().openedURLs().empty());
}

// ---- Long-press menu ------------------------------------------------------------------------------

class ChatMenuTest : public ChatTapsTest {
protected:
    // Returns nullptr for rows whose cell is not an EMChatViewCell, such as time rows, or for rows
    // without a visible cell.
    std::shared_ptr<EMChatViewCell> cellAt(ChatViewController& chat, size_t row)
    {
        return std::dynamic_pointer_cast<EMChatViewCell>(
            chat.tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(static_cast<int>(row), 0)));
    }
    void pressRow(ChatViewController& chat, size_t row)
    {
        auto cell = cellAt(chat, row);
        ASSERT_TRUE(cell && cell->bubbleView);
        // The long press goes to the bubble view, not the whole cell.
        driver.longPress(*cell->bubbleView);
        finish(chat);
    }
    std::vector<std::string> menuTitles()
    {
        // Titles in the order the menu holds them, so expectations also check item order.
        std::vector<std::string> titles;
        for (const auto& item : ui::MenuController::sharedMenuController().menuItems()) {
            titles.push_back(item.title);
        }
        return titles;
    }
};

TEST_F(ChatMenuTest, TextsOfferCopyAndDeleteOtherKindsDeleteOnly)
{
    partnerSends(makeImTextBody("周末见[):]"));
    // Two minutes between messages gives each its own time row, so messages sit at rows 1, 3, 5
    // and 7.
    advance(120);
    partnerSends(makeImLocationBody(30, 120, "西湖"));
    advance(120);
    partnerSends(pictureBody());
    advance(120);
    partnerSends(voiceBody(1));
    auto chat = open(hxKeyOf(kPartner));
    finish(*chat);
    ASSERT_EQ(shape(chat->dataSource()), (std::vector<std::string>{"T", "M", "T", "M", "T", "M", "T", "M"}));
    const std::vector<std::vector<std::string>> expected = {
        {"复制", "删除"}, {"删除"}, {"删除"}, {"删除"}};
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        pressRow(*chat, 2 * i + 1);
        EXPECT_EQ(menuTitles(), expected[i]);
        EXPECT_TRUE(ui::MenuController::sharedMenuController().isMenuVisible());
        ASSERT_TRUE(chat->longPressIndexPath());
        EXPECT_EQ(chat->longPressIndexPath()->row, static_cast<int>(2 * i + 1));
        // The pressed cell becomes first responder, and the menu is shown while it holds that
        // role.
        EXPECT_TRUE(cellAt(*chat, 2 * i + 1)->isFirstResponder());
    }
    // Typing empties the menu.
    chat->inputTextViewWillBeginEditing(*chat->chatToolBar()->inputTextView);
    EXPECT_TRUE(menuTitles().empty());
    EXPECT_FALSE(ui::MenuController::sharedMenuController().isMenuVisible());
}

TEST_F(ChatMenuTest, CopyPutsTheTextWithItsFacesOnThePasteboard)
{
    partnerSends(makeImTextBody("周末见[):]"));
    auto chat = open(hxKeyOf(kPartner));
    finish(*chat);
    pressRow(*chat, 1);
    driver.tapMenuItem("复制");
    finish(*chat);
    // The copied string equals the model's content. That content starts with the plain text and no
    // longer holds the bracketed face code.
    EXPECT_EQ(ui::Pasteboard::generalPasteboard().string(), std::optional<std::string>(models(*chat)[0]->content));
    EXPECT_EQ(ui::Pasteboard::generalPasteboard().string()->rfind("周末见", 0), 0u);
    EXPECT_EQ(ui::Pasteboard::generalPasteboard().string()->find("[):]"), std::string::npos);
    // After the action, the pressed index path is cleared and the menu is hidden.
    EXPECT_FALSE(chat->longPressIndexPath());
    EXPECT_FALSE(ui::MenuController::sharedMenuController().isMenuVisible());
}

// Deleting removes the stored message, and its time row exactly when it was
// the only message under it.
TEST_F(ChatMenuTest, DeleteTakesTheTimeRowOnlyWhenItWasTheOnlyMessageUnderIt)
{
    struct Case {
        const char* name;
        size_t row;
        std::vector<std::string> after;
    };
    // Rows: T M M T M  (two messages under the first time row, one under the second).
    const Case cases[] = {
        {"first of two", 1, {"T", "M", "T", "M"}},
        {"second of two", 2, {"T", "M", "T", "M"}},
        {"the only one, last", 4, {"T", "M", "M"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the conversation and its messages on each pass, so the three stored messages
        // start fresh.
        me->removeImConversation(hxKeyOf(kPartner), true);
        // Stored 600 and 590 seconds back they share one time row; the message from 10 seconds
        // back gets its own. This gives T M M T M.
        store(hxKeyOf(kPartner), "一", 600);
        store(hxKeyOf(kPartner), "二", 590);
        store(hxKeyOf(kPartner), "三", 10);
        auto chat = open(hxKeyOf(kPartner));
        finish(*chat);
        ASSERT_EQ(shape(chat->dataSource()), (std::vector<std::string>{"T", "M", "M", "T", "M"}));
        const std::string id = chat->dataSource()[c.row].model->messageId();
        pressRow(*chat, c.row);
        driver.tapMenuItem("删除");
        finish(*chat);
        EXPECT_EQ(shape(chat->dataSource()), c.after);
        // Exactly one message goes from the chat and from the store, whichever row was pressed.
        EXPECT_EQ(chat->messages().size(), 2u);
        EXPECT_EQ(chat->tableView()->numberOfRowsInSection(0), static_cast<int>(c.after.size()));
        const auto stored = me->openImConversation(hxKeyOf(kPartner), ImConversationTypeChat)
                                ->loadEarlierImMessages(nowMs() + 1000, 10);
        EXPECT_EQ(stored.size(), 2u);
        EXPECT_TRUE(std::none_of(stored.begin(), stored.end(), [&](const ImMessagePtr& m) { return m->messageId == id; }));
        // The history kept on the queue agrees: a new message shows after the same rows.
        chat->sendTextMessage("四");
        finish(*chat);
        auto grown = c.after;
        grown.push_back("M");
        EXPECT_EQ(shape(chat->dataSource()), grown);
        EXPECT_FALSE(chat->longPressIndexPath());
        // The chat is popped each pass, so the next pass opens a new one.
        nav()->popViewController(false);
        driver.settle();
    }
}

// A chat of twenty texts ten minutes apart (each under a time row of its
// own), more than the screen shows, opened at its end; the last row pressed.
class ChatMenuAwayTest : public ChatMenuTest {
protected:
    std::shared_ptr<ChatViewController> openPressed()
    {
        for (int i = 0; i < 20; ++i) {
            // i from 0 to 19 stores 12000 down to 600 seconds back, so the oldest comes first.
            // Each message has its own time row, giving 40 rows with the last message at row 39.
            store(hxKeyOf(kPartner), "消息" + std::to_string(i), 600.0 * (20 - i));
        }
        auto chat = open(hxKeyOf(kPartner));
        finish(*chat);
        pressRow(*chat, chat->dataSource().size() - 1);
        EXPECT_TRUE(menu().isMenuVisible());
        EXPECT_TRUE(driver.hasText("删除")) << driver.dump();
        return chat;
    }
    size_t storedCount()
    {
        return me->openImConversation(hxKeyOf(kPartner), ImConversationTypeChat)
            ->loadEarlierImMessages(nowMs() + 1000, 100)
            .size();
    }
    static ui::MenuController& menu() { return ui::MenuController::sharedMenuController(); }
};

// The menu goes when the member looks away from the message it was opened
// for, as the phone's does; none of its items can be chosen then.
TEST_F(ChatMenuAwayTest, TheMenuGoesWhenTheMemberLooksAway)
{
    struct Case {
        const char* name;
        std::function<void(ChatViewController&)> away;
        bool chatShows;
    };
    const Case cases[] = {
        {"a tap elsewhere (the time row above)",
         [&](ChatViewController& chat) {
             // The row just above the pressed last message is its time row.
             const int above = static_cast<int>(chat.dataSource().size()) - 2;
             ASSERT_TRUE(chat.dataSource()[static_cast<size_t>(above)].isTime());
             auto time = chat.tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(above, 0));
             ASSERT_TRUE(time);
             driver.tap(*time);
         },
         true},
        {"the list scrolls",
         [&](ChatViewController& chat) {
             // Scrolling to the top moves the pressed row away from the menu.
             chat.tableView()->setContentOffset({0, 0});
         },
         true},
        {"back", [&](ChatViewController&) { nav()->popViewController(true); }, false},
        {"another screen over it",
         [&](ChatViewController&) { nav()->pushViewController(std::make_shared<ui::ViewController>(), true); }, false},
        {"the application in the background", [&](ChatViewController&) { ui::Application::shared().enterBackground(); },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing first keeps the store at exactly the 20 messages openPressed adds.
        me->removeImConversation(hxKeyOf(kPartner), true);
        auto chat = openPressed();
        const size_t rows = chat->dataSource().size();
        c.away(*chat);
        finish(*chat);
        EXPECT_FALSE(menu().isMenuVisible());
        EXPECT_FALSE(driver.hasText("删除")) << driver.dump();
        // Neither a driver tap nor choosing through the menu controller can run the delete item
        // once the menu has gone.
        EXPECT_FALSE(driver.tryTapMenuItem("删除"));
        EXPECT_FALSE(menu().chooseItem("删除"));
        EXPECT_EQ(topScreen().get() == chat.get(), c.chatShows);
        EXPECT_EQ(chat->dataSource().size(), rows);
        EXPECT_EQ(storedCount(), 20u);
        // becomeActive undoes the background case, and popToRoot removes pushed screens, so each
        // pass starts from the root.
        ui::Application::shared().becomeActive();
        nav()->popToRootViewController(false);
        driver.settle();
    }
}

// An item of a menu opened on a chat that has gone acts on nothing, whatever
// runs it: the chat left and opened again meanwhile, or left and freed.
TEST_F(ChatMenuAwayTest, AnItemChosenAfterItsChatWentDoesNothing)
{
    auto chat = openPressed();
    // The items are copied while the menu is open, so their actions can be run after the chat has
    // gone.
    const auto items = menu().menuItems();
    ASSERT_EQ(items.size(), 2u);
    const size_t rows = chat->dataSource().size();
    nav()->popViewController(true);
    finish(*chat);
    auto again = open(hxKeyOf(kPartner));
    finish(*again);
    // The stored actions and direct calls on the left chat must change neither chat, the store nor
    // the pasteboard.
    for (const auto& item : items) {
        item.action();
    }
    chat->copyMenuAction();
    chat->deleteMenuAction();
    finish(*again);
    EXPECT_EQ(chat->dataSource().size(), rows);
    EXPECT_EQ(again->dataSource().size(), rows);
    EXPECT_EQ(storedCount(), 20u);
    EXPECT_FALSE(ui::Pasteboard::generalPasteboard().string());

    // Drops the test's reference to the old chat, then runs the saved actions again. They act on
    // nothing.
    chat.reset();
    for (const auto& item : items) {
        item.action();
    }
    finish(*again);
    EXPECT_EQ(again->dataSource().size(), rows);
    EXPECT_EQ(storedCount(), 20u);
}

// Pressed while the member types, the keyboard goes down and the menu stays
// over the pressed message; a press on another message moves it there.
TEST_F(ChatMenuAwayTest, APressWhileTypingOrOnAnotherMessageShowsTheMenu)
{
    auto chat = openPressed();
    // Typing hides the menu; a press while the keyboard is up shows it again over the pressed
    // message.
    driver.type(*chat->chatToolBar()->inputTextView, "你好");
    finish(*chat);
    EXPECT_FALSE(menu().isMenuVisible());
    const size_t last = chat->dataSource().size() - 1;
    pressRow(*chat, last);
    EXPECT_TRUE(menu().isMenuVisible()) << driver.dump();
    ASSERT_TRUE(chat->longPressIndexPath());
    EXPECT_EQ(chat->longPressIndexPath()->row, static_cast<int>(last));
    // Each message has its own time row, so two rows up is the previous message.
    const size_t other = last - 2;
    pressRow(*chat, other);
    EXPECT_TRUE(menu().isMenuVisible());
    EXPECT_EQ(chat->longPressIndexPath()->row, static_cast<int>(other));
    // Copy acts on the row pressed last, not the first one.
    driver.tapMenuItem("复制");
    EXPECT_EQ(ui::Pasteboard::generalPasteboard().string(),
              std::optional<std::string>(chat->dataSource()[other].model->content));
}

TEST_F(ChatMenuTest, PressesOnTimeRowsAndMenusWithoutARowDoNothing)
{
    // One message gives the rows T M. The long press goes to the time row at the top.
    store(hxKeyOf(kPartner), "一", 60);
    auto chat = open(hxKeyOf(kPartner));
    finish(*chat);
    auto time = chat->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0));
    ASSERT_TRUE(time);
    driver.longPress(*time);
    finish(*chat);
    EXPECT_FALSE(ui::MenuController::sharedMenuController().isMenuVisible());
    EXPECT_FALSE(chat->longPressIndexPath());
    // With no pressed row, copy and delete leave both rows in place and the pasteboard empty.
    chat->copyMenuAction();
    chat->deleteMenuAction();
    finish(*chat);
    EXPECT_EQ(chat->dataSource().size(), 2u);
    EXPECT_FALSE(ui::Pasteboard::generalPasteboard().string());
}

}  // namespace
