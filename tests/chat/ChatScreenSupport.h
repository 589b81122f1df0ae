#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chat/screen/ChatHistory.h"
#include "chat/screen/ChatViewController.h"
#include "platform/ui/NavigationController.h"
#include "tests/chat/MessagesTestSupport.h"

namespace messages_test {

// Answers the chat's profile questions at once or when told.
class Opener : public ChatViewControllerDelegate {
public:
    bool later = false;
    std::vector<std::function<void()>> pending;
    std::vector<std::string> asked;

    void avatarWithChatter(const std::string& chatter, std::function<void(const FriendDataPtr&)> success,
                           std::function<void(const HttpError&)>) override
    {
        asked.push_back(chatter);
        auto record = std::make_shared<FriendData>();
        record->userName = "名字-" + chatter.substr(0, 4);
        record->userImg = "http://api.lunavy.app/pictures/avatar/x.png";
        record->pomar = "100002";
        record->gender = "2";
        auto answer = [success, record] { success(record); };
        if (later) {
            pending.push_back(answer);
        } else {
            answer();
        }
    }
};

// The receipts that reach the partner.
class ReceiptLog : public ImChatDelegate {
public:
    std::vector<std::string> ids;
    void onImReadReceipt(const ImReadReceipt& receipt) override { ids.push_back(receipt.messageId); }
};

// The chat screen pushed on a navigation container in a tab bar.
class ChatScreenFixture : public MessagesTest {
protected:
    // A chat pushed on a navigation container, its first page shown.
    std::shared_ptr<ChatViewController> open(const std::string& chatter,
                                             ImConversationType type = ImConversationTypeChat)
    {
        auto chat = std::make_shared<ChatViewController>(chatter, type);
        chat->setDelelgate(opener);
        showInTab(std::make_shared<ui::ViewController>(), 0);
        nav()->pushViewController(chat, false);
        settleChat(*chat);
        return chat;
    }
    // Lets the message queue finish and the main queue apply what it handed over.
    void settleChat(ChatViewController& chat)
    {
        for (int i = 0; i < 3; ++i) {
            if (chat.messageQueue()) {
                chat.messageQueue()->waitUntilIdle();
            }
            driver.settle();
        }
    }
    ui::NavigationController* nav()
    {
        return dynamic_cast<ui::NavigationController*>(tabs->selectedViewController());
    }
    template <class Rows>
    static std::vector<std::string> shape(const Rows& rows)
    {
        std::vector<std::string> out;
        for (const auto& row : rows) {
            out.push_back(row.isTime() ? "T" : "M");
        }
        return out;
    }
    std::shared_ptr<Opener> opener = std::make_shared<Opener>();
};

}  // namespace messages_test
