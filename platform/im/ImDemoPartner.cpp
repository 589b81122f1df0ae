/*
 * Runs a scripted chat account on the given service. start makes the account's own client, adds
 * the partner as that client's listener, then logs in. Live messages and the batch delivered after
 * offline messages both go through answer, which sends a read receipt for one-to-one chats and
 * schedules a reply built by replyTo. Buddy requests are accepted outright.
 */
#include "platform/im/ImDemoPartner.h"

#include "platform/im/ImClient.h"

namespace platform {

std::shared_ptr<ImDemoPartner> ImDemoPartner::start(const std::shared_ptr<ImService>& service, const std::string& name,
                                                    const std::string& password, const std::string& folder)
{
    auto client = ImClient::create(service, folder);
    // The constructor is private, so std::make_shared cannot reach it.
    auto partner = std::shared_ptr<ImDemoPartner>(new ImDemoPartner(client, name));
    client->addImListener(partner);
    client->loginImAccount(name, password);
    return partner;
}

ImDemoPartner::ImDemoPartner(std::shared_ptr<ImClient> client, std::string name)
    : client_(std::move(client)), name_(std::move(name))
{
}

std::string ImDemoPartner::replyTo(const ImMessage& message)
{
    // Only the first body decides the reply; a message without bodies gets none.
    auto body = message.firstBody();
    if (!body) {
        return {};
    }
    switch (body->type()) {
    case ImMessageBodyTypeText:
        return "收到：" + static_cast<const ImTextBody&>(*body).text;
    case ImMessageBodyTypeImage:
        return "照片收到了，拍得真好！";
    case ImMessageBodyTypeVoice:
        return "语音收到了。";
    case ImMessageBodyTypeVideo:
        return "视频收到了。";
    case ImMessageBodyTypeLocation:
        return "我看到你的位置了：" + static_cast<const ImLocationBody&>(*body).address;
    default:
        return {};
    }
}

void ImDemoPartner::answer(const ImMessagePtr& message)
{
    // Group and room messages, and a null pointer, get no receipt and no reply.
    if (!message || message->messageType != ImConversationTypeChat) {
        return;
    }
    client_->sendImReadReceipt(message);
    client_->openImConversation(message->conversationChatter, ImConversationTypeChat)->markImMessagesRead();
    std::string text = replyTo(*message);
    // A body type with no reply, which falls to default, is still marked read.
    if (text.empty()) {
        return;
    }
    auto to = message->from;
    // `to` and `text` are captured by value because the message is built when the delayed send
    // fires, after answer has returned.
    client_->sendImMessageLater(1.0, [to, text] { return makeImMessage(to, {makeImTextBody(text)}); });
}

void ImDemoPartner::onImMessageReceived(const ImMessagePtr& message)
{
    answer(message);
}

void ImDemoPartner::onImOfflineMessagesDone(const std::vector<ImMessagePtr>& messages)
{
    for (auto& message : messages) {
        answer(message);
    }
}

void ImDemoPartner::onImBuddyRequest(const std::string& username, const std::string& message)
{
    // The request's message is ignored.
    client_->acceptImBuddyRequest(username);
}

}  // namespace platform
