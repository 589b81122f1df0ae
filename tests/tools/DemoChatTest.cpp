// The demo chat partner's answers to pictures, voices and videos, and the
// demo movies.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "platform/im/ImClient.h"
#include "platform/im/ImService.h"
#include "platform/video/Movie.h"
#include "tests/support/LoopTest.h"
#include "tests/support/TestMovies.h"
#include "tools/standin/DemoChat.h"
#include "tools/standin/DemoMembers.h"

namespace {

using namespace platform;

// LoopTest supplies home(), settle() and advance(), which the tests use to run the message service
// and move time forward.
class DemoChatTest : public testing_support::LoopTest {};

// A picture gets a text and a photograph back, a voice a text and a voice
// of the partner's own (an AMR-NB file of two seconds).
TEST_F(DemoChatTest, ThePartnerAnswersPicturesAndVoicesInKind)
{
    // The partner "100002" runs a DemoChat on the same ImService. The client logs in as the first
    // demo member, using its hxKey as both name and password.
    auto service = ImService::create(home() + "/service");
    standin::DemoChat demo(service, "100002", home() + "/partner");
    const std::string partner = standin::demoHxKey("100002");
    const std::string mine = standin::demoMembers().front().hxKey();
    auto me = ImClient::create(service, home() + "/me");
    me->loginImAccount(mine, mine);
    settle();
    ASSERT_TRUE(me->isLoggedIn());
    auto conversation = me->openImConversation(partner, ImConversationTypeChat);
    // Messages already in the conversation are counted here so they can be erased later, leaving
    // only replies to what this test sends.
    const auto before = conversation->loadEarlierImMessages(INT64_MAX, 1000).size();

    me->sendImMessage(makeImMessage(partner, {makeImImageBody(ImPicture{{0xFF, 0xD8, 0xFF, 0xD9}, {2, 2}})}));
    const std::string voiceFile = home() + "/mine.amr";
    // The voice file is the six-byte "#!AMR\n" header followed by 32 bytes.
    std::ofstream(voiceFile, std::ios::binary) << "#!AMR\n" << std::string(32, '\x3c');
    ImVoiceContent voice;
    voice.displayName = "audio";
    voice.localPath = voiceFile;
    voice.duration = 1;
    me->sendImMessage(makeImMessage(partner, {makeImVoiceBody(voice)}));
    // Four rounds of settling and advancing time by 1 give the partner time to send its replies,
    // and a final settle delivers them.
    for (int i = 0; i < 4; ++i) {
        settle();
        advance(1);
    }
    settle();
    auto messages = conversation->loadEarlierImMessages(INT64_MAX, 1000);
    ASSERT_GE(messages.size(), before);
    messages.erase(messages.begin(), messages.begin() + static_cast<long>(before));
    std::vector<ImMessageBodyType> answers;
    for (const auto& message : messages) {
        if (message->from == partner) {
            answers.push_back(message->firstBody()->type());
        }
    }
    // Sorting by body type makes the comparison independent of reply order. The expected vector is
    // written in that sorted order: two texts, one image, one voice.
    std::sort(answers.begin(), answers.end());
    EXPECT_EQ(answers, (std::vector<ImMessageBodyType>{ImMessageBodyTypeText, ImMessageBodyTypeText,
                                                        ImMessageBodyTypeImage, ImMessageBodyTypeVoice}));
    for (const auto& message : messages) {
        auto body = message->firstBody();
        if (message->from == partner && body->type() == ImMessageBodyTypeVoice) {
            auto& reply = static_cast<ImVoiceBody&>(*body);
            EXPECT_EQ(reply.duration, 2);
            EXPECT_EQ(reply.displayName, "audio");
        }
    }
    // The voice as the partner wrote it: AMR-NB, 100 frames of 12.2 kbit/s.
    std::ifstream in(home() + "/partner/replies/voice-1.amr", std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(file.substr(0, 6), "#!AMR\n");
    EXPECT_EQ(file.size(), 6u + 100u * 32u);
    // The client is released and the loop settled before the service and DemoChat leave scope.
    me.reset();
    settle();
}

// A video gets a text and the evening sea back, with its size, length and
// first picture; without the demo folder only the text.
TEST_F(DemoChatTest, ThePartnerAnswersAVideoWithItsMovie)
{
    const std::string demoFolder = std::string(LUNAVY_SOURCE_DIR) + "/resources/demo";
    // Each round uses its own service and folders, suffixed "1" or "0" by to_string. In the round
    // without movies, DemoChat gets an empty folder and can answer only with text.
    for (bool withMovies : {true, false}) {
        SCOPED_TRACE(withMovies);
        auto service = ImService::create(home() + "/service-" + std::to_string(withMovies));
        standin::DemoChat demo(service, "100002", home() + "/partner-" + std::to_string(withMovies),
                               withMovies ? demoFolder : std::string());
        const std::string partner = standin::demoHxKey("100002");
        const std::string mine = standin::demoMembers().front().hxKey();
        auto me = ImClient::create(service, home() + "/me-" + std::to_string(withMovies));
        me->loginImAccount(mine, mine);
        settle();
        ASSERT_TRUE(me->isLoggedIn());
        auto conversation = me->openImConversation(partner, ImConversationTypeChat);
        const auto before = conversation->loadEarlierImMessages(INT64_MAX, 1000).size();
        // Both rounds send the same camera movie; only the folder given to the partner differs.
        ImVideoContent video{"video.mp4", standin::DemoChat::cameraMovie(demoFolder)};
        me->sendImMessage(makeImMessage(partner, {makeImVideoBody(video)}));
        for (int i = 0; i < 4; ++i) {
            settle();
            advance(1);
        }
        settle();
        auto messages = conversation->loadEarlierImMessages(INT64_MAX, 1000);
        messages.erase(messages.begin(), messages.begin() + static_cast<long>(before));
        std::vector<ImMessagePtr> videos;
        int texts = 0;
        for (const auto& message : messages) {
            if (message->from == partner) {
                const auto type = message->firstBody()->type();
                // Adding the comparison's bool counts the text replies, and exactly one is
                // expected in either round.
                texts += type == ImMessageBodyTypeText;
                if (type == ImMessageBodyTypeVideo) {
                    videos.push_back(message);
                }
            }
        }
        EXPECT_EQ(texts, 1);
        ASSERT_EQ(videos.size(), withMovies ? 1u : 0u);
        if (withMovies) {
            auto& reply = static_cast<ImVideoBody&>(*videos[0]->firstBody());
            EXPECT_EQ(reply.displayName, "video.mp4");
            // The 480×270 size and 4-second length are those of the partner movie checked in the
            // DemoMovies test. The thumbnail must already be downloaded and have a local path.
            EXPECT_EQ(reply.size, (Size{480, 270}));
            EXPECT_EQ(reply.duration, 4);
            EXPECT_EQ(reply.thumbnailDownloadStatus, ImAttachmentDownloaded);
            EXPECT_FALSE(reply.thumbnailLocalPath.empty());
        }
        me.reset();
        settle();
    }
}

// The committed demo movies are what make_demo_movies writes: four seconds
// of pictures with sound, H.264 and AAC, the index first.
TEST(DemoMovies, AreFourSecondsOfH264AndAac)
{
    const std::string demoFolder = std::string(LUNAVY_SOURCE_DIR) + "/resources/demo";
    struct Case {
        std::string path;
        int width;
        int height;
    };
    // The camera movie is portrait (270×480), and the partner movie is landscape (480×270).
    for (const Case& c : {Case{standin::DemoChat::cameraMovie(demoFolder), 270, 480},
                          Case{standin::DemoChat::partnerMovie(demoFolder), 480, 270}}) {
        SCOPED_TRACE(c.path);
        std::string error;
        auto info = probeMovie(c.path, &error);
        ASSERT_TRUE(info) << error;
        EXPECT_EQ(info->width, c.width);
        EXPECT_EQ(info->height, c.height);
        // The duration is a double and may differ from 4 seconds by up to 0.05.
        EXPECT_NEAR(info->duration, 4.0, 0.05);
        EXPECT_EQ(info->videoCodec, "h264");
        EXPECT_EQ(info->audioCodec, "aac");
        // The position of "moov" in the list of top-level boxes must come before that of "mdat".
        const auto boxes = testing_support::topLevelBoxes(c.path);
        EXPECT_LT(std::find(boxes.begin(), boxes.end(), "moov") - boxes.begin(),
                  std::find(boxes.begin(), boxes.end(), "mdat") - boxes.begin());
    }
}

}  // namespace
