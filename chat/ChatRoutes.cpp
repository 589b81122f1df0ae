/*
 * Registers the chat screens with the app's screen routing: a location screen built from a text
 * coordinate, and route entries for the messages, conversation list and chat screens. The messages
 * entry pairs the screen that shareIntance() returns with a MessageOperations object that forwards
 * four calls to that screen through a weak pointer.
 */
#include "chat/ChatRoutes.h"

#include <cstdio>

#include "chat/MessageViewController.h"
#include "chat/list/ChatListViewController.h"
#include "chat/location/LocationViewController.h"
#include "chat/screen/ChatViewController.h"
#include "foundation/routes/ScreenRegistry.h"
#include "foundation/routes/ScreenRoutes.h"

namespace {

// The messages screen's operations, as other subsystems call them.
class MessageOperations : public routes::MessageViewController {
public:
    // Holds the screen weakly, so the wrapper never keeps it alive.
    explicit MessageOperations(std::weak_ptr<::MessageViewController> screen) : screen_(std::move(screen)) {}
    void setIsDragToReply(bool isDragToReply) override
    {
        // Once the screen is gone the lock fails and the call is dropped without effect, the same
        // in each forwarding method.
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
    // "LATITUDE,LONGITUDE" shows that place; nothing opens the send mode.
    ScreenRegistry::add("LocationViewController", [](const std::string& text) -> std::shared_ptr<ui::ViewController> {
        double latitude = 0;
        double longitude = 0;
        // Only two parsed numbers pick the coordinate: "31.2,121.5" gives that point, while "31.2"
        // or an empty text parses fewer and opens the default screen.
        if (std::sscanf(text.c_str(), "%lf,%lf", &latitude, &longitude) == 2) {
            return std::make_shared<LocationViewController>(ui::LocationCoordinate2D{latitude, longitude});
        }
        return std::make_shared<LocationViewController>();
    });
    routes::fill<routes::MessageViewController>([] {
        // shareIntance is called each time the route's factory runs, not once at registration.
        auto screen = ::MessageViewController::shareIntance();
        return routes::made<routes::MessageViewController>(screen, std::make_shared<MessageOperations>(screen));
    });
    // The older list of every conversation: no screen opens it.
    routes::fill<routes::ChatListViewController>(
        [] { return routes::made<routes::ChatListViewController>(::ChatListViewController::shareIntance()); });
    // Unlike the other two entries, each call builds a new chat screen for the given chatter and
    // group flag.
    routes::fill<routes::ChatViewController>([](const std::string& chatter, bool isGroup) {
        return routes::made<routes::ChatViewController>(std::make_shared<::ChatViewController>(chatter, isGroup));
    });
}
