#include "chat/ChatRoutes.h"

#include "chat/MessageViewController.h"
#include "chat/screen/ChatViewController.h"
#include "foundation/ScreenRoutes.h"

namespace {

// The messages screen's operations, as other subsystems call them.
class MessageOperations : public routes::MessageViewController {
public:
    explicit MessageOperations(std::weak_ptr<::MessageViewController> screen) : screen_(std::move(screen)) {}
    void setIsDragToReply(bool isDragToReply) override
    {
        if (auto screen = screen_.lock()) {
            screen->setIsDragToReply(isDragToReply);
        }
    }
    void refreshDataSource() override
    {
        if (auto screen = screen_.lock()) {
            screen->refreshDataSource();
        }
    }
    void networkChanged(uint64_t connectionState) override
    {
        if (auto screen = screen_.lock()) {
            screen->networkChanged(connectionState);
        }
    }
    void isConnect(bool connected) override
    {
        if (auto screen = screen_.lock()) {
            screen->isConnect(connected);
        }
    }

private:
    std::weak_ptr<::MessageViewController> screen_;
};

}  // namespace

void registerChatRoutes()
{
    routes::fill<routes::MessageViewController>([] {
        auto screen = ::MessageViewController::shareIntance();
        return routes::made<routes::MessageViewController>(screen, std::make_shared<MessageOperations>(screen));
    });
    routes::fill<routes::ChatViewController>([](const std::string& chatter, bool isGroup) {
        return routes::made<routes::ChatViewController>(std::make_shared<::ChatViewController>(chatter, isGroup));
    });
}
