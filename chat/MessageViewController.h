#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include "platform/im/ImConversation.h"
#include "platform/ui/ViewController.h"

// The messages screen: every chat conversation and the forum notices. One
// per process.
class MessageViewController : public ui::ViewController {
public:
    static std::shared_ptr<MessageViewController> shareIntance();
    static void resetSharedForTesting();
    MessageViewController();
    std::string className() const override { return "MessageViewController"; }

    // Re-reads the instant-messaging client's conversations.
    void refreshDataSource();
    // Instant-messaging connection state: 1 (disconnected) shows the network header.
    void networkChanged(uint64_t connectionState);
    // false shows the network header, true removes it.
    void isConnect(bool connected);
    bool isNetworkHeaderShown() const { return networkHeaderShown_; }

    // The replies flag: opens the replies segment when the screen shows on the forum tab.
    void setIsDragToReply(bool drag);
    bool isDragToReply() const { return isDragToReply_; }
    // Whether the replies segment is the one shown.
    bool isShowingReplies() const { return showingReplies_; }

    const std::vector<platform::ImConversationPtr>& conversations() const { return conversations_; }

    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    void openRepliesIfAsked();
    std::vector<platform::ImConversationPtr> conversations_;
    bool networkHeaderShown_ = false;
    bool isDragToReply_ = false;
    bool showingReplies_ = false;
};
