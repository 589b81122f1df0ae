// The topic and game cards of the chat's more panel: the requests, the
// cards on both sides, the counting that sends a game's answer, and replies
// that carry no question.

#include <gtest/gtest.h>

#include <algorithm>

#include "chat/views/DXChatInputPanels.h"
#include "platform/core/Json.h"
#include "tests/chat/ChatScreenSupport.h"

using namespace messages_test;
using testing_support::CannedReply;

namespace {

constexpr const char* kTopicPath = "/a2a/topic/topicRand/not";
constexpr const char* kGamePath = "/a2a/topic/topicRand/has";

std::string cardReply(const std::string& question, const std::string& answer)
{
    return Json{{"code", 1},
                {"success", 1},
                {"message", ""},
                {"height", 0},
                {"width", 0},
                {"data",
                 {{"remark", ""},
                  {"status", 1},
                  {"topicSubType", 0},
                  {"topicQuestion", question},
                  {"lastUpdateTime", 0},
                  {"topicId", 7},
                  {"topicAnswer", answer},
                  {"createTime", 0},
                  {"topicType", 2}}}}
        .dump();
}

class ChatCardsTest : public ChatScreenFixture {
protected:
    void finish(ChatViewController& chat)
    {
        ASSERT_TRUE(waitForTransfers());
        if (keepClock) {
            // Runs what is due without moving the clock through running
            // animations, so a timer measured in seconds is not passed by.
            for (int i = 0; i < 3; ++i) {
                if (chat.messageQueue()) {
                    chat.messageQueue()->waitUntilIdle();
                }
                settle();
                driver.settle(0);
            }
            return;
        }
        settleChat(chat);
        settle();
        settleChat(chat);
    }
    bool keepClock = false;
    // Taps "话题" or "游戏" of the more panel, opening the panel first.
    void tapCard(ChatViewController& chat, bool game)
    {
        auto more = std::dynamic_pointer_cast<DXChatBarMoreView>(chat.chatToolBar()->moreView);
        ASSERT_TRUE(more);
        auto button = game ? more->gameButton : more->topicButton;
        if (!driver.isVisible(*button)) {
            driver.tap(*chat.chatToolBar()->moreButton);
            driver.settle();
        }
        driver.tap(*button);
        finish(chat);
    }
    void partnerSays(ChatViewController& chat, const std::string& text)
    {
        partner->sendImMessage(makeImMessage(me->currentImAccountName(), {makeImTextBody(text)}));
        finish(chat);
    }
    void iSay(ChatViewController& chat, const std::string& text)
    {
        chat.sendTextMessage(text);
        finish(chat);
    }
    // The texts the partner has received from me, oldest first.
    std::vector<std::string> partnerGot()
    {
        std::vector<std::string> texts;
        auto conversation = partner->openImConversation(me->currentImAccountName(), ImConversationTypeChat);
        for (const auto& message : conversation->loadEarlierImMessages(nowMs() + 100000, 100)) {
            auto body = message->firstBody();
            if (message->from == me->currentImAccountName() && body && body->type() == ImMessageBodyTypeText) {
                texts.push_back(static_cast<ImTextBody&>(*body).text);
            }
        }
        return texts;
    }
    int answersSent(const std::string& answer)
    {
        auto got = partnerGot();
        return static_cast<int>(std::count(got.begin(), got.end(), answer));
    }
};

// Both requests carry only the signing fields; each card goes out with its
// prefix, the keyboard goes down, and both sides show the card with its
// introduction line.
TEST_F(ChatCardsTest, CardsAreFetchedAndSentWithTheirPrefixes)
{
    struct Case {
        bool game;
        const char* path;
        const char* prefix;
        const char* intro;
    };
    const Case cases[] = {
        {false, kTopicPath, "/[##]/", "话题双方可自由回答"},
        {true, kGamePath, "/[**]/", "留在此页，双方聊天超过三句时就会出现答案"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        ImClient::setShared(me);
        me->removeImConversation(hxKeyOf(kPartner), true);
        partner->removeImConversation(hxKeyOf(kMe), true);
        server().clearRequests();
        server().reply("POST", c.path, CannedReply::json(cardReply("你最喜欢的城市？", "")));
        auto chat = open(hxKeyOf(kPartner));
        driver.type(*chat->chatToolBar()->inputTextView, "草稿");
        tapCard(*chat, c.game);

        auto requests = server().requestsTo(c.path);
        ASSERT_EQ(requests.size(), 1u);
        std::vector<std::string> names;
        for (const auto& [name, value] : requests.front().formParameters) {
            names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"sign", "ts"}));
        EXPECT_EQ(partnerGot(), std::vector<std::string>{std::string(c.prefix) + "你最喜欢的城市？"});
        EXPECT_TRUE(driver.hasText("你最喜欢的城市？"));
        EXPECT_TRUE(driver.hasText(c.intro));
        EXPECT_FALSE(chat->chatToolBar()->inputTextView->isFirstResponder());
        EXPECT_EQ(chat->chatCount(), 1);
        nav()->popViewController(false);
        driver.settle();

        // The partner's screen draws the same card.
        ImClient::setShared(partner);
        auto theirs = open(hxKeyOf(kMe));
        finish(*theirs);
        EXPECT_TRUE(driver.hasText("你最喜欢的城市？")) << driver.dump();
        EXPECT_TRUE(driver.hasText(c.intro));
        nav()->popViewController(false);
        driver.settle();
    }
    ImClient::setShared(me);
}

// The card is the first counted message: the answer goes out one second
// after the third message that follows it, whoever wrote them, and only once.
TEST_F(ChatCardsTest, TheGameAnswerFollowsTheThirdMessageAfterTheCard)
{
    struct Case {
        const char* name;
        std::vector<bool> fromPartner;  // the three messages after the card
    };
    const Case cases[] = {
        {"partner twice, me once", {true, false, true}},
        {"me three times", {false, false, false}},
        {"partner three times", {true, true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        me->removeImConversation(hxKeyOf(kPartner), true);
        partner->removeImConversation(hxKeyOf(kMe), true);
        server().reply("POST", kGamePath, CannedReply::json(cardReply("什么东西越洗越脏？", "水")));
        auto chat = open(hxKeyOf(kPartner));
        tapCard(*chat, true);
        ASSERT_EQ(chat->chatCount(), 1);
        keepClock = true;
        for (size_t i = 0; i < c.fromPartner.size(); ++i) {
            if (c.fromPartner[i]) {
                partnerSays(*chat, "第" + std::to_string(i) + "句");
            } else {
                iSay(*chat, "第" + std::to_string(i) + "句");
            }
        }
        EXPECT_EQ(chat->chatCount(), 0);
        advance(0.9);
        finish(*chat);
        EXPECT_EQ(answersSent("水"), 0);
        advance(0.2);
        finish(*chat);
        EXPECT_EQ(answersSent("水"), 1) << "sent unprefixed";
        EXPECT_TRUE(chat->tModel()->topicAnswer.empty());
        EXPECT_TRUE(driver.hasText("水"));

        // The answer counted as one; four more messages send nothing again.
        for (int i = 0; i < 4; ++i) {
            partnerSays(*chat, "再聊" + std::to_string(i));
        }
        advance(2);
        finish(*chat);
        EXPECT_EQ(answersSent("水"), 1);
        keepClock = false;
        nav()->popViewController(false);
        driver.settle();
    }
}

// A topic card does not reset the count; its answer goes out when the
// running count reaches four; a topic without an answer sends none.
TEST_F(ChatCardsTest, TopicCardsKeepTheCount)
{
    auto chat = open(hxKeyOf(kPartner));
    iSay(*chat, "你好");
    partnerSays(*chat, "你好呀");
    server().reply("POST", kTopicPath, CannedReply::json(cardReply("周末做什么？", "看电影")));
    tapCard(*chat, false);
    EXPECT_EQ(chat->chatCount(), 3);
    partnerSays(*chat, "爬山");
    advance(1.1);
    finish(*chat);
    EXPECT_EQ(answersSent("看电影"), 1);

    server().reply("POST", kTopicPath, CannedReply::json(cardReply("最近在读什么书？", "")));
    tapCard(*chat, false);
    for (int i = 0; i < 6; ++i) {
        partnerSays(*chat, "聊" + std::to_string(i));
    }
    advance(2);
    finish(*chat);
    auto got = partnerGot();
    EXPECT_EQ(got.back(), "/[##]/最近在读什么书？");
}

// A second game card drops the first one's answer and starts the count again.
TEST_F(ChatCardsTest, ASecondGameCardDropsTheFirstAnswer)
{
    auto chat = open(hxKeyOf(kPartner));
    server().reply("POST", kGamePath, CannedReply::json(cardReply("第一题", "第一个答案")));
    tapCard(*chat, true);
    partnerSays(*chat, "想想");
    server().reply("POST", kGamePath, CannedReply::json(cardReply("第二题", "第二个答案")));
    tapCard(*chat, true);
    EXPECT_EQ(chat->chatCount(), 1);
    partnerSays(*chat, "一");
    partnerSays(*chat, "二");
    advance(1.1);
    finish(*chat);
    EXPECT_EQ(answersSent("第二个答案"), 0) << "only three counted so far";
    partnerSays(*chat, "三");
    advance(1.1);
    finish(*chat);
    EXPECT_EQ(answersSent("第一个答案"), 0);
    EXPECT_EQ(answersSent("第二个答案"), 1);
}

// Replies without a question (a failure status, null "data", an empty
// question, not a dictionary, not JSON) and a network failure send nothing
// and leave the pending answer and the count as they were.
TEST_F(ChatCardsTest, RepliesWithoutAQuestionKeepThePendingAnswer)
{
    auto chat = open(hxKeyOf(kPartner));
    server().reply("POST", kGamePath, CannedReply::json(cardReply("什么门永远关不上？", "球门")));
    tapCard(*chat, true);
    auto pending = chat->tModel();
    ASSERT_TRUE(pending);

    struct Case {
        const char* name;
        CannedReply reply;
    };
    const Case cases[] = {
        {"failure status", CannedReply::json(R"({"success":0,"code":0,"message":"没有题目","data":{"topicQuestion":"x","topicAnswer":"y"}})")},
        {"null data", CannedReply::json(R"({"success":1,"code":1,"message":"","data":null})")},
        {"empty question", CannedReply::json(cardReply("", "答"))},
        {"wrong types", CannedReply::json(R"({"success":1,"code":1,"data":{"topicQuestion":null,"topicAnswer":7}})")},
        {"not a dictionary", CannedReply::json(R"([1, 2, 3])")},
        {"not JSON", CannedReply::malformedJson()},
        {"server error", CannedReply::failure(500)},
        {"dropped connection", CannedReply::dropped()},
    };
    const auto sentBefore = partnerGot().size();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server().reply("POST", kGamePath, c.reply);
        server().reply("POST", kTopicPath, c.reply);
        tapCard(*chat, true);
        tapCard(*chat, false);
        EXPECT_EQ(partnerGot().size(), sentBefore);
        EXPECT_EQ(chat->tModel(), pending);
        EXPECT_EQ(chat->tModel()->topicAnswer, "球门");
        EXPECT_EQ(chat->chatCount(), 1);
    }
    partnerSays(*chat, "一");
    partnerSays(*chat, "二");
    partnerSays(*chat, "三");
    advance(1.1);
    finish(*chat);
    EXPECT_EQ(answersSent("球门"), 1);
}

// The answer's timer keeps the screen until it has sent the answer.
TEST_F(ChatCardsTest, TheAnswerIsSentEvenAfterTheScreenIsLeft)
{
    std::weak_ptr<ChatViewController> weak;
    {
        auto chat = open(hxKeyOf(kPartner));
        weak = chat;
        server().reply("POST", kGamePath, CannedReply::json(cardReply("什么布剪不断？", "瀑布")));
        tapCard(*chat, true);
        partnerSays(*chat, "一");
        partnerSays(*chat, "二");
        partnerSays(*chat, "三");
        nav()->popViewController(false);
        driver.settle();
    }
    EXPECT_FALSE(weak.expired()) << "held by the answer's timer";
    advance(1.1);
    settle();
    DispatchQueue::global().waitUntilIdle();
    settle();
    EXPECT_EQ(answersSent("瀑布"), 1);
    // Whatever it queued has run; then nothing holds it.
    for (int i = 0; i < 3 && !weak.expired(); ++i) {
        if (auto chat = weak.lock()) {
            chat->messageQueue()->waitUntilIdle();
        }
        settle();
    }
    EXPECT_TRUE(weak.expired());
}

}  // namespace
