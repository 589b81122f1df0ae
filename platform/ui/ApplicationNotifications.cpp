// The system's side of notifications: registration answers and the user
// opening notifications from the system's list.
#include "platform/core/Json.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/UserNotificationCenter.h"

namespace ui {

void Application::setRemoteRegistrationAnswer(std::optional<std::string> deviceToken, std::string failure)
{
    registrationToken_ = std::move(deviceToken);
    registrationFailure_ = std::move(failure);
}

// enterForeground runs first so the delegate receives the notification while the application is
// not yet active; becomeActive follows only after the delegate has handled it.
void Application::openRemoteNotification(const platform::Json& userInfo)
{
    enterForeground();
    receiveRemoteNotification(userInfo);
    becomeActive();
}

size_t Application::deliverDueLocalNotifications()
{
    // While not active nothing is removed, so due notifications stay scheduled and
    // openLocalNotification can still reach them.
    if (state_ != ApplicationState::Active) {
        return 0;
    }
    platform::TimeInterval now = platform::RunLoop::main().now();
    // Due items are gathered first and handed over only after the loop, so a delegate that
    // schedules or cancels notifications does not change scheduled_ while it is being walked. For
    // example, with fire dates 10 and 30 and now at 20, one item is delivered, 1 is returned, and
    // the one at 30 stays.
    std::vector<LocalNotification> due;
    for (auto it = scheduled_.begin(); it != scheduled_.end();) {
        if (it->fireDate <= now) {
            due.push_back(*it);
            it = scheduled_.erase(it);
        } else {
            ++it;
        }
    }
    for (const auto& notification : due) {
        receiveLocalNotification(notification);
    }
    return due.size();
}

void Application::openLocalNotification(size_t index)
{
    // An index out of range is ignored, and the state does not change.
    if (index >= scheduled_.size()) {
        return;
    }
    // The notification is copied before erase destroys the stored element.
    LocalNotification notification = scheduled_[index];
    scheduled_.erase(scheduled_.begin() + static_cast<std::ptrdiff_t>(index));
    enterForeground();
    receiveLocalNotification(notification);
    becomeActive();
}

// ---- UserNotificationCenter ----

UserNotificationCenter& UserNotificationCenter::current()
{
    // Never freed: what goes at exit may still reach it.
    static auto* center = new UserNotificationCenter;
    return *center;
}

void UserNotificationCenter::requestAuthorization(unsigned options, AuthorizationCompletion completion)
{
    requested_ = options;
    ++requests_;
    // On refusal, any earlier authorization stays as it was.
    bool granted = grants_;
    if (granted) {
        authorized_ = options;
    }
    // The completion is posted to the main loop, so it runs after requestAuthorization has
    // returned and never inside the call.
    platform::RunLoop::main().post([completion = std::move(completion), granted] {
        if (completion) {
            completion(granted, granted ? std::string() : std::string("The user refused notifications."));
        }
    });
}

void UserNotificationCenter::reset()
{
    grants_ = true;
    requested_ = 0;
    authorized_ = 0;
    requests_ = 0;
}

}  // namespace ui
