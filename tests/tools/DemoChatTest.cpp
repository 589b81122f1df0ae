// The demo chat partner's answers to pictures and voices.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "platform/im/ImClient.h"
#include "platform/im/ImService.h"
#include "tests/support/LoopTest.h"
#include "tools/standin/DemoChat.h"
#include "tools/standin/DemoMembers.h"

namespace {

using namespace platform;

class DemoChatTest : public testing_support::LoopTest {};

// A picture gets a text and a photograph back, a voice a text and a voice
// of the partner's own (an AMR-NB file of two seconds).
TEST_F(DemoChatTest, ThePartnerAnswersPicturesAndVoicesInKind)
{
    auto service = ImService::create(home() + "/service");
    standin::DemoChat demo(service, "100002", home() + "/partner");
    const std::string partner = standin::demoHxKey("100002");
    const std::string mine = standin::demoMembers().front().hxKey();
    auto me = ImClient::create(service, home() + "/me");
    me->loginImAccount(mine, mine);
    settle();
    ASSERT_TRUE(me->isLoggedIn());
    auto conversation = me->openImConversation(partner, ImConversationTypeChat);
    const auto before = conversation->loadEarlierImMessages(INT64_MAX, 1000).size();

    me->sendImMessage(makeImMessage(partner, {makeImImageBody(ImPicture{{0xFF, 0xD8, 0xFF, 0xD9}, {2, 2}})}));
    const std::string voiceFile = home() + "/mine.amr";
    std::ofstream(voiceFile, std::ios::binary) << "#!AMR\n" << std::string(32, '\x3c');
    ImVoiceContent voice;
    voice.displayName = "audio";
    voice.localPath = voiceFile;
    voice.duration = 1;
    me->sendImMessage(makeImMessage(partner, {makeImVoiceBody(voice)}));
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
    me.reset();
    settle();
}

}  // namespace
