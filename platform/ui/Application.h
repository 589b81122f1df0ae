#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/JsonFwd.h"
#include "platform/ui/Responder.h"

namespace ui {

class Window;
class Application;
enum class StatusBarStyle;

enum class ApplicationState { Active, Inactive, Background };

// Life-cycle notifications, posted on the default centre (object: none).
inline const std::string kApplicationDidFinishLaunchingNotification = "UIApplicationDidFinishLaunchingNotification";
inline const std::string kApplicationDidBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
inline const std::string kApplicationWillResignActiveNotification = "UIApplicationWillResignActiveNotification";
inline const std::string kApplicationDidEnterBackgroundNotification = "UIApplicationDidEnterBackgroundNotification";
inline const std::string kApplicationWillEnterForegroundNotification = "UIApplicationWillEnterForegroundNotification";
inline const std::string kApplicationWillTerminateNotification = "UIApplicationWillTerminateNotification";
inline const std::string kApplicationDidReceiveMemoryWarningNotification =
    "UIApplicationDidReceiveMemoryWarningNotification";
inline const std::string kApplicationProtectedDataWillBecomeUnavailable = "UIApplicationProtectedDataWillBecomeUnavailable";
inline const std::string kApplicationProtectedDataDidBecomeAvailable = "UIApplicationProtectedDataDidBecomeAvailable";
// Launch option key of a remote notification that started the application.
inline const std::string kApplicationLaunchOptionsRemoteNotificationKey = "UIApplicationLaunchOptionsRemoteNotification";

// A notification scheduled by the application for the user.
struct LocalNotification {
    platform::TimeInterval fireDate = 0;
    std::string timeZone;
    std::string alertBody;
    std::string alertAction;
    std::string soundName;  // empty: silent
    int applicationIconBadgeNumber = 0;
    std::shared_ptr<platform::Json> userInfo;

    const platform::Json& info() const;
};

inline const std::string kLocalNotificationDefaultSoundName = "UILocalNotificationDefaultSoundName";

enum UserNotificationType : unsigned {
    UserNotificationTypeNone = 0,
    UserNotificationTypeBadge = 1 << 0,
    UserNotificationTypeSound = 1 << 1,
    UserNotificationTypeAlert = 1 << 2,
};

// The application's delegate. Every operation is optional; the ones that
// answer return nullopt when not implemented, so the caller can choose the
// entry point the platform would.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;

    virtual bool didFinishLaunching(Application& app, const platform::Json& options) { return true; }
    virtual void willResignActive(Application& app) {}
    virtual void didEnterBackground(Application& app) {}
    virtual void willEnterForeground(Application& app) {}
    virtual void didBecomeActive(Application& app) {}
    virtual void willTerminate(Application& app) {}
    virtual void didReceiveMemoryWarning(Application& app) {}

    // The older entry point for incoming URLs.
    virtual std::optional<bool> openURL(Application& app, const std::string& url, const std::string& sourceApplication,
                                        const platform::Json& annotation)
    {
        return std::nullopt;
    }
    // The newer entry point (preferred from system version 9 on when implemented).
    virtual std::optional<bool> openURLWithOptions(Application& app, const std::string& url,
                                                   const platform::Json& options)
    {
        return std::nullopt;
    }
    // The oldest entry point.
    virtual std::optional<bool> handleOpenURL(Application& app, const std::string& url) { return std::nullopt; }

    virtual void didRegisterUserNotificationSettings(Application& app, unsigned types) {}
    virtual void didRegisterForRemoteNotifications(Application& app, const std::string& deviceToken) {}
    virtual void didFailToRegisterForRemoteNotifications(Application& app, const std::string& error) {}
    virtual void didReceiveRemoteNotification(Application& app, const platform::Json& userInfo) {}
    virtual void didReceiveLocalNotification(Application& app, const LocalNotification& notification) {}

    // The main window, when the delegate keeps one.
    virtual std::shared_ptr<Window> window() const { return nullptr; }
};

// The one application object: state, badge, status bar, URLs and
// notifications. Tests and the shell drive its entry points.
class Application : public Responder {
public:
    static Application& shared();

    void setDelegate(std::shared_ptr<ApplicationDelegate> delegate) { delegate_ = std::move(delegate); }
    ApplicationDelegate* delegate() const { return delegate_.get(); }
    const std::shared_ptr<ApplicationDelegate>& delegatePtr() const { return delegate_; }

    // Launch: the delegate's didFinishLaunching, the launch notification, then active.
    bool launch(const platform::Json& options);

    ApplicationState applicationState() const { return state_; }
    // Moves through the life cycle with the delegate calls and notifications
    // in the platform's order (active -> inactive -> background and back).
    void resignActive();
    void enterBackground();
    void enterForeground();
    void becomeActive();
    void terminate();
    void receiveMemoryWarning();
    // The device locks (protected files close) and unlocks.
    void protectedDataWillBecomeUnavailable();
    void protectedDataDidBecomeAvailable();

    int applicationIconBadgeNumber() const { return badge_; }
    void setApplicationIconBadgeNumber(int number) { badge_ = std::max(0, number); }

    bool isStatusBarHidden() const { return statusBarHidden_; }
    void setStatusBarHidden(bool hidden, bool animated = false);
    StatusBarStyle statusBarStyle() const;
    void setStatusBarStyle(StatusBarStyle style, bool animated = false);
    bool isNetworkActivityIndicatorVisible() const { return networkActivity_; }
    void setNetworkActivityIndicatorVisible(bool visible) { networkActivity_ = visible; }
    bool isIdleTimerDisabled() const { return idleTimerDisabled_; }
    void setIdleTimerDisabled(bool disabled) { idleTimerDisabled_ = disabled; }

    // Outgoing URLs: recorded; schemes registered as installed answer canOpenURL.
    bool openURL(const std::string& url);
    bool canOpenURL(const std::string& url) const;
    void registerInstalledScheme(const std::string& scheme) { schemes_.push_back(scheme); }
    const std::vector<std::string>& openedURLs() const { return opened_; }

    // Incoming URLs from another application: the newer entry point when the
    // system version is 9 or later and the delegate implements it, else the
    // older one, else the oldest. Answers the delegate's answer (false when
    // none is implemented).
    bool handleIncomingURL(const std::string& url, const std::string& sourceApplication = {},
                           const platform::Json* options = nullptr);
    // The system version the application believes it runs on ("9.3").
    static const std::string& systemVersion();
    static void setSystemVersion(const std::string& version);
    // Numeric comparison of dotted versions (-1, 0, 1).
    static int compareVersions(const std::string& a, const std::string& b);

    // Notifications.
    void registerUserNotificationSettings(unsigned types);
    unsigned currentUserNotificationTypes() const { return notificationTypes_; }
    void registerForRemoteNotifications();
    bool isRegisteredForRemoteNotifications() const { return remoteRegistered_; }
    void deliverDeviceToken(const std::string& token);
    void failRemoteRegistration(const std::string& error);
    void receiveRemoteNotification(const platform::Json& userInfo);
    void scheduleLocalNotification(const LocalNotification& notification);
    void presentLocalNotificationNow(const LocalNotification& notification);
    const std::vector<LocalNotification>& scheduledLocalNotifications() const { return scheduled_; }
    void cancelAllLocalNotifications() { scheduled_.clear(); }
    void receiveLocalNotification(const LocalNotification& notification);

    // --- Driving the system's side (tests and the runner) ---
    // What the system answers a remote-notification registration with, on the
    // main loop: a device token, or a failure text when the token is empty.
    // Nothing set: no answer (the default).
    void setRemoteRegistrationAnswer(std::optional<std::string> deviceToken, std::string failure = {});
    // The user opens a remote notification from the system's list while the
    // application is in the background: the application comes to the front
    // (inactive), receives the notification, then becomes active.
    void openRemoteNotification(const platform::Json& userInfo);
    // Scheduled local notifications whose fire date has come: handed to the
    // delegate and removed while the application is active; otherwise they
    // stay in the system's list until opened. Answers how many were handed over.
    size_t deliverDueLocalNotifications();
    // The user opens a scheduled local notification from the system's list
    // (the application comes to the front first, as for a remote one).
    void openLocalNotification(size_t index);

    // Background tasks (identifiers only; nothing expires headless).
    int beginBackgroundTask(std::function<void()> expiration = {});
    void endBackgroundTask(int identifier);
    size_t backgroundTaskCount() const { return tasks_.size(); }

    Window* keyWindow() const;

    // ---- The program's end (before main returns) ----
    // From here on what is dropped tells no one: a page whose request is
    // ended unanswered fails nothing on its screen. A launch starts afresh.
    void beginEnding();
    bool isEnding() const { return ending_.load(); }
    // Closes every screen while what screens reach is still whole: each
    // window is hidden and lets go of its screens and views (the delegate's,
    // the alerts' and sheets', the pop-ups', the keyboard's and the menu's)
    // without telling them they disappear, the alerts waiting their turn go,
    // and so does the delegate.
    void closeScreens();

    // Back to a fresh state (tests).
    void reset();

private:
    Application() = default;
    void setState(ApplicationState state) { state_ = state; }

    std::shared_ptr<ApplicationDelegate> delegate_;
    ApplicationState state_ = ApplicationState::Inactive;
    int badge_ = 0;
    bool statusBarHidden_ = false;
    int statusBarStyle_ = 0;
    bool networkActivity_ = false;
    bool idleTimerDisabled_ = false;
    std::vector<std::string> schemes_;
    std::vector<std::string> opened_;
    unsigned notificationTypes_ = 0;
    bool remoteRegistered_ = false;
    std::vector<LocalNotification> scheduled_;
    std::optional<std::string> registrationToken_;
    std::string registrationFailure_;
    bool registrationPending_ = false;
    std::vector<int> tasks_;
    int nextTask_ = 1;
    std::atomic<bool> ending_{false};
};

}  // namespace ui
