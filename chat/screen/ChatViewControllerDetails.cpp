// The chat screen's details buttons, and what the details screens ask of it:
// clearing the history and closing after a group was left.
#include "chat/details/WJSingleChatDetailVc.h"
#include "chat/screen/ChatViewController.h"
#include "foundation/alerts/EMAlertView.h"
#include "foundation/routes/AppNotifications.h"
#include "foundation/text/Localized.h"
#include "foundation/routes/ScreenRoutes.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "platform/ui/NavigationController.h"

// Dismisses the keyboard first. Only group chats open the group details route, which is given
// chatter_ as the group.
void ChatViewController::showRoomContact()
{
    view()->endEditing(true);
    if (conversationType_ != platform::ImConversationTypeGroupChat) {
        return;
    }
    auto details = routes::open<routes::GroupChatDetailController>(chatter_);
    // The route may have no screen object; the title is then skipped, but the push is still
    // attempted.
    if (details.screen()) {
        details.screen()->setTitle("群组详情");
    }
    details.push(navigationController(), true);
}

void ChatViewController::showAlbum()
{
    // The details screen reads the row count through a closure rather than a copy, so it always
    // sees the current count. That count includes time rows as well as messages.
    auto details = std::make_shared<WJSingleChatDetailVc>();
    details->setTitle("聊天详情");
    std::weak_ptr<ChatViewController> weak = weakSelf();
    details->setDataSource([weak]() -> size_t {
        auto self = weak.lock();
        // Once the chat screen is gone, the closure reports zero rows instead of touching a
        // destroyed controller.
        return self ? self->dataSource_.size() : 0;
    });
    details->setUserPomar(pomar_);
    if (auto* nav = navigationController()) {
        nav->pushViewController(details, true);
    }
}

// Registers for the details screens' two notifications and keeps the tokens in observers_. Both
// handlers capture a weak reference, so a notification arriving after the screen is gone does
// nothing.
void ChatViewController::observeDetails()
{
    auto& center = platform::NotificationCenter::defaultCenter();
    std::weak_ptr<ChatViewController> weak = weakSelf();
    observers_.push_back(
        center.observe(this, app_notifications::kRemoveAllMessages, [weak](const platform::Notification& note) {
            if (auto self = weak.lock()) {
                self->removeAllMessages(&note);
            }
        }));
    observers_.push_back(
        center.observe(this, app_notifications::kExitGroup, [weak](const platform::Notification& note) {
            if (auto self = weak.lock()) {
                self->exitGroup(note);
            }
        }));
}

// Has two paths. A notification from a details screen clears without asking. A direct call with no
// sender asks for confirmation first, and does so only when there is something to clear.
void ChatViewController::removeAllMessages(const platform::Notification* sender)
{
    if (sender) {
        // Only the chat the details screen speaks of: its group, or its partner.
        const std::string named = sender->objectAs<std::string>();
        const std::string& own = conversationType_ == platform::ImConversationTypeChat ? pomar_ : chatter_;
        // An empty name never matches, even if the screen's own id is also empty.
        if (named.empty() || named != own) {
            return;
        }
        // The hint is shown even when there was nothing to clear.
        if (!dataSource_.empty()) {
            clearHistory();
        }
        showHint(*this, Localized("message.noMessage"));
        return;
    }
    if (dataSource_.empty()) {
        showHint(*this, Localized("message.noMessage"));
        return;
    }
    std::weak_ptr<ChatViewController> weak = weakSelf();
    EMAlertView::showAlertWithTitle(
        Localized("prompt"), Localized("sureToDelete"),
        [weak](int buttonIndex, EMAlertView&) {
            auto self = weak.lock();
            // Button index 1 is taken as the confirm button, which is listed after cancel. Any
            // other index, or a screen that is already gone, leaves the history alone.
            if (self && buttonIndex == 1) {
                self->clearHistory();
            }
        },
        Localized("cancel"), {Localized("ok")});
}

// Clears three places in order: the conversation's stored messages, the queue's history, then the
// screen's own lists through publish with empty message and row lists.
void ChatViewController::clearHistory()
{
    if (conversation_) {
        conversation_->removeAllImMessages();
    }
    // The queue's history empties in turn, so the next message gets a time row of its own.
    onQueue([](ChatHistory& history) {
        history.clear();
        history.setChatTagDate(std::nullopt);
    });
    publish({}, {});
}

// Ignores one-to-one chats and any group other than this screen's own chatter_.
void ChatViewController::exitGroup(const platform::Notification& notification)
{
    if (conversationType_ == platform::ImConversationTypeChat || notification.objectAs<std::string>() != chatter_) {
        return;
    }
    auto keep = sharedController();
    auto* nav = navigationController();
    if (!nav) {
        return;
    }
    // First drops every screen pushed above this one without animation. Then it reads the
    // navigation controller again, in case the first pop changed it, and pops this screen with
    // animation.
    nav->popToViewController(this, false);
    if (auto* still = navigationController()) {
        still->popViewController(true);
    }
}
