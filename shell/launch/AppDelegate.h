#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include "platform/core/JsonFwd.h"
#include "platform/core/NotificationCenter.h"
#include "foundation/account/KeptGroupNames.h"
#include "platform/im/ImChatDelegate.h"
#include "platform/services/OutsideServices.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

class TvTabBarViewController;
class WHCustomStatusBar;

// The application's delegate: launch, the login-state handler, push and URL
// routing, the instant-messaging account events and the in-app banner.
class AppDelegate : public ui::ApplicationDelegate,
                    public platform::ImChatDelegate,
                    public platform::WeChatResponder,
                    public std::enable_shared_from_this<AppDelegate> {
public:
    // Instant-messaging registration.
    static constexpr const char* kImAppKey = "918273645501938#pomar314";
    static constexpr const char* kApnsCertName = "ZsnsuyKvf";
    // Push channel.
    static constexpr const char* kPushApiKey = "Lv7Qm2Xc9Rt4Kp8Wn3Zd6Hs1";
    static constexpr int kPushMode = 1;
    // User-defaults keys of the push channel's ids.
    static constexpr const char* kChannelIdKey = "bpush_channne_id";
    static constexpr const char* kUserIdKey = "bpush_user_id";

    AppDelegate();
    ~AppDelegate() override;

    // The delegate of the one application object, when it is an AppDelegate.
    static std::shared_ptr<AppDelegate> shared();

    // --- Start-up
    bool didFinishLaunching(ui::Application& app, const platform::Json& options) override;
    // Handler of "loginStateChange" (object: a bool); null: run without a notification.
    void loginStateChange(const platform::Notification* note);

    std::shared_ptr<ui::Window> window() const override { return window_; }
    void setWindow(std::shared_ptr<ui::Window> window) { window_ = std::move(window); }
    // The tab bar that is the window's root (empty until the first is installed).
    const std::shared_ptr<TvTabBarViewController>& mainController() const { return mainController_; }
    void setMainController(std::shared_ptr<TvTabBarViewController> controller)
    {
        mainController_ = std::move(controller);
    }
    // Makes a new tab bar the window's root and keeps it in mainController.
    std::shared_ptr<TvTabBarViewController> installNewTabBar();
    uint64_t connectionState() const { return connectionState_; }

    // --- Push and URLs
    void bPushApplication(ui::Application& app, const platform::Json& options);
    void didRegisterUserNotificationSettings(ui::Application& app, unsigned types) override;
    void didRegisterForRemoteNotifications(ui::Application& app, const std::string& deviceToken) override;
    void didFailToRegisterForRemoteNotifications(ui::Application& app, const std::string& error) override;
    void bindBpushWithbpchannnelId(const std::string& channelId, const std::string& userId);
    // Both remote entry points route the same way.
    void didReceiveRemoteNotification(ui::Application& app, const platform::Json& userInfo) override;
    void didReceiveLocalNotification(ui::Application& app, const ui::LocalNotification& notification) override;
    std::optional<bool> openURL(ui::Application& app, const std::string& url, const std::string& sourceApplication,
                                const platform::Json& annotation) override;
    std::optional<bool> openURLWithOptions(ui::Application& app, const std::string& url,
                                           const platform::Json& options) override;
    void onWeChatResponse(const platform::WeChatResponse& response) override;
    const std::shared_ptr<WHCustomStatusBar>& customBar() const { return customBar_; }
    void setCustomBar(std::shared_ptr<WHCustomStatusBar> bar) { customBar_ = std::move(bar); }
    void testLocalNotifi();

    // --- Instant messaging
    void imApplication(ui::Application& app, const platform::Json& options);
    void registerRemoteNotification();
    void registerImNotification();
    void unRegisterImNotification();
    void setupNotifiers();
    void onImAutoLoginStarting(const platform::ImLoginInfo& info, const platform::ImErrorOpt& error) override;
    void onImAutoLoginFinished(const platform::ImLoginInfo& info, const platform::ImErrorOpt& error) override;
    void onImBuddyRequest(const std::string& username, const std::string& message) override;
    void onImGroupLeft(const platform::ImGroupPtr& group, platform::ImGroupLeaveReason reason,
                       const platform::ImErrorOpt& error) override;
    void onImJoinApplicationRejected(const std::string& groupId, const std::string& groupName,
                                     const std::string& reason, const platform::ImErrorOpt& error) override;
    void onImJoinApplication(const std::string& groupId, const std::string& groupName, const std::string& applicant,
                             const std::string& reason, const platform::ImErrorOpt& error) override;
    void onImGroupInvitationAccepted(const platform::ImGroupPtr& group, const platform::ImErrorOpt& error) override;
    void onImPushDeviceBound(const platform::ImErrorOpt& error) override;
    void onImConnectionChanged(platform::ImConnectionState state) override;
    void onImRemoteNotification(const platform::JsonPtr& userInfo) override {}

private:
    // Pushes a new forum notices screen on the selected tab of the window's root tab bar.
    void openForumNotices();

    uint64_t connectionState_ = 0;
    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<TvTabBarViewController> mainController_;
    std::shared_ptr<WHCustomStatusBar> customBar_;
    std::vector<platform::ObserverToken> observers_;
    // Applications to join her groups waiting for the applicant's name, in the order they came.
    struct PendingApplication {
        std::string groupId, groupName, applicant, reason;
        std::optional<std::string> name;
    };
    std::deque<std::shared_ptr<PendingApplication>> pendingApplications_;
    void addNamedApplications();
    // Keeps the names of the groups that leave the account's list.
    std::shared_ptr<kept_group_names::Keeper> groupNames_;
};

// A platform alert with no title, the message and the one button "OK".
void ShowUntitledAlert(const std::string& message);
