#include "chat/MessageViewController.h"

#include "foundation/ViewControllerHUD.h"
#include "platform/im/ImClient.h"
#include "platform/ui/TabBarController.h"

namespace {
std::shared_ptr<MessageViewController>& instance()
{
    static std::shared_ptr<MessageViewController> one;
    return one;
}
}  // namespace

std::shared_ptr<MessageViewController> MessageViewController::shareIntance()
{
    auto& one = instance();
    if (!one) {
        one = std::make_shared<MessageViewController>();
    }
    return one;
}

void MessageViewController::resetSharedForTesting()
{
    instance().reset();
}

MessageViewController::MessageViewController()
{
    setTitle("消息");
}

void MessageViewController::refreshDataSource()
{
    conversations_ = platform::ImClient::shared().allImConversations();
    hideHud(*this);
}

void MessageViewController::networkChanged(uint64_t connectionState)
{
    networkHeaderShown_ = connectionState == 1;
}

void MessageViewController::isConnect(bool connected)
{
    networkHeaderShown_ = !connected;
}

void MessageViewController::setIsDragToReply(bool drag)
{
    isDragToReply_ = drag;
    openRepliesIfAsked();
}

void MessageViewController::viewDidAppear(bool animated)
{
    ui::ViewController::viewDidAppear(animated);
    openRepliesIfAsked();
}

void MessageViewController::viewWillDisappear(bool animated)
{
    ui::ViewController::viewWillDisappear(animated);
    isDragToReply_ = false;
}

void MessageViewController::openRepliesIfAsked()
{
    auto* tabs = tabBarController();
    if (isDragToReply_ && isVisible() && tabs && tabs->selectedIndex() == 1) {
        showingReplies_ = true;
    }
}
