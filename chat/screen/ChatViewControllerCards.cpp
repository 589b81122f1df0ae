// The two ice-breakers of the more panel: a topic card and a game card,
// fetched from the service and sent as texts with their prefixes, and the
// game's answer that follows by itself once the two sides have exchanged a
// few messages.

#include "chat/CardPrefixes.h"
#include "chat/model/ChatTopicModel.h"
#include "chat/screen/ChatViewController.h"
#include "foundation/requests/TvHttpTool.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"

namespace {

constexpr const char* kTopicPath = "topic/topicRand/not";
constexpr const char* kGamePath = "topic/topicRand/has";
// Messages added before a pending answer goes out, the card included.
constexpr int64_t kAnswerAfterMessages = 4;
constexpr double kAnswerDelay = 1.0;

// "success" 1 (or true).
bool succeeded(const platform::Json& reply)
{
    auto it = reply.find("success");
    if (it == reply.end()) {
        return false;
    }
    if (it->is_boolean()) {
        return it->get<bool>();
    }
    if (it->is_number()) {
        return it->get<double>() == 1;
    }
    return it->is_string() && it->get<std::string>() == "1";
}

}  // namespace

void ChatViewController::moreViewTopicAction(DXChatBarMoreView&)
{
    requestCard(kTopicPath, kTopicPrefix, false);
}

void ChatViewController::moreViewGameAction(DXChatBarMoreView&)
{
    requestCard(kGamePath, kGamePrefix, true);
}

void ChatViewController::requestCard(const std::string& path, const std::string& prefix, bool game)
{
    std::weak_ptr<ChatViewController> weak = weakSelf();
    TvHttpTool::requestPOSTWithURL(
        path, platform::Json::object(),
        [weak, prefix, game, path](const platform::Json& reply) {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            // Only a successful reply with a question changes anything: a
            // pending answer survives a failed request.
            auto envelope = reply.is_object() ? ChatTopicModel::fromReply(reply) : nullptr;
            if (!envelope || !succeeded(reply) || !envelope->data || envelope->data->topicQuestion.empty()) {
                platform::debugLog("%s: no question in the reply", path.c_str());
                return;
            }
            self->tModel_ = envelope->data;
            if (game) {
                self->chatCounts = 0;
            }
            self->sendTextMessage(prefix + self->tModel_->topicQuestion);
            self->keyBoardHidden();
        },
        [](const platform::HttpError&) {});
}

void ChatViewController::sendAnswer()
{
    if (chatCounts < kAnswerAfterMessages) {
        return;
    }
    chatCounts = 0;
    if (!tModel_ || tModel_->topicAnswer.empty()) {
        return;
    }
    // The timer keeps the screen until it has run, even when the member leaves.
    auto self = std::static_pointer_cast<ChatViewController>(sharedController());
    if (!self) {
        return;
    }
    platform::RunLoop::main().postDelayed(kAnswerDelay, [self] { self->sendAnswerTo(); });
}

void ChatViewController::sendAnswerTo()
{
    // Two checks due within the second schedule two timers: the answer goes once.
    if (!tModel_ || tModel_->topicAnswer.empty()) {
        return;
    }
    const std::string answer = tModel_->topicAnswer;
    tModel_->topicAnswer.clear();
    sendTextMessage(answer);
}
