/*
 * Application delegate that sets up the instant-messaging client, the push channel and the
 * login-state observer at launch, then picks the window's first screen. It handles remote and
 * local notifications, URL returns and the IM client's callbacks, and turns them into alerts, rows
 * on ApplyViewController and network updates for the tab bar. mainController_ is set only by
 * installNewTabBar, so any events that would reach it before then are dropped. connectionState_
 * keeps the latest IM connection state for both loginStateChange and onImConnectionChanged. Group
 * join applications are queued and added in arrival order once each applicant's name is known.
 */
#include "shell/launch/AppDelegate.h"

#include <any>
#include <cstdlib>

#include "circles/ForumNoticeViewController.h"
#include "foundation/routes/AppNotifications.h"
#include "foundation/text/Localized.h"
#include "foundation/requests/TvHttpTool.h"
#include "foundation/requests/TvReply.h"
#include "foundation/account/TvTools.h"
#include "foundation/account/TvuserInfoTool.h"
#include "friends/applications/ApplyViewController.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/core/UserDefaults.h"
#include "platform/im/ImClient.h"
#include "platform/services/PushChannelClient.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PopupOverlay.h"
#include "platform/ui/UserNotificationCenter.h"
#include "shell/account/AccountScreens.h"
#include "foundation/screens/NqNavigationController.h"
#include "shell/launch/TorvelLite.h"
#include "shell/launch/TvTabBarViewController.h"
#include "shell/launch/WHCustomStatusBar.h"

namespace {

// Request path used by bindBpushWithbpchannnelId to bind the push channel on the server.
const char* const kBindPath = "baiduPushInfo/add";
// Alert, badge and sound.
constexpr unsigned kNotificationTypes =
    ui::UserNotificationTypeAlert | ui::UserNotificationTypeBadge | ui::UserNotificationTypeSound;

double systemVersionNumber()
{
    // atof reads the leading number, so "10.3.1" gives 10.3; a string it cannot parse gives 0,
    // which selects the oldest registration branch.
    return std::atof(ui::Application::systemVersion().c_str());
}

bool objectIsYes(const platform::Notification* note)
{
    // Returns true only for a notification whose object holds a bool set to true; a null note or
    // an object of any other type counts as false.
    if (!note) {
        return false;
    }
    if (const bool* value = std::any_cast<bool>(&note->object)) {
        return *value;
    }
    return false;
}

// Fills the "%@" conversions of a format in order.
std::string formatTexts(const std::string& format, std::initializer_list<std::string> arguments)
{
    std::string text = format;
    for (const auto& argument : arguments) {
        text = formatWithText(text, argument);
    }
    return text;
}

void showAlert(const std::string& title, const std::string& message, const std::string& button)
{
    ui::AlertView::create(title, message, {}, button)->show();
}

std::string textEntry(const platform::Json& dictionary, const char* key)
{
    // A missing entry or one that is not text becomes an empty string.
    return TvReply::text(dictionary, key).value_or("");
}

}  // namespace

void ShowUntitledAlert(const std::string& message)
{
    // An alert with an empty title and a single "OK" button.
    showAlert("", message, "OK");
}

AppDelegate::AppDelegate() = default;

AppDelegate::~AppDelegate()
{
    // Both listeners are removed by pointer so that the IM client stops calling into this object
    // once it is destroyed.
    platform::ImClient::shared().removeImListener(static_cast<platform::ImChatDelegate*>(this));
    if (groupNames_) {
        platform::ImClient::shared().removeImListener(groupNames_.get());
    }
}

std::shared_ptr<AppDelegate> AppDelegate::shared()
{
    // Null when the application's delegate is not an AppDelegate.
    return std::dynamic_pointer_cast<AppDelegate>(ui::Application::shared().delegatePtr());
}

// ---- Start-up -------------------------------------------------------------------

bool AppDelegate::didFinishLaunching(ui::Application& app, const platform::Json& options)
{
    ui::PopupOverlay::prepare();
    TvHttpTool::startMonitoring();
    connectionState_ = 0;
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    // The observer holds the delegate weakly, and its token is kept in observers_ with the others.
    observers_.push_back(platform::NotificationCenter::defaultCenter().observe(
        this, app_notifications::kLoginStateChange, [weak](const platform::Notification& note) {
            if (auto self = weak.lock()) {
                self->loginStateChange(&note);
            }
        }));
    imApplication(app, options);
    bPushApplication(app, options);
    // Runs the login-state check once at launch; with a null note it goes on only when IM auto
    // login is enabled.
    loginStateChange(nullptr);

    window_ = std::make_shared<ui::Window>(ui::Screen::bounds());
    window_->setBackgroundColor(ui::Color::white());
    window_->makeKeyAndVisible();

    bool firstRun = TvuserInfoTool::isFirstRunning();
    if (!firstRun) {
        app.setStatusBarHidden(false, true);
    }
    // A first run shows the welcome screen and returns before the launch animation; the status bar
    // is left as it is.
    if (firstRun) {
        window_->setRootViewController(account_screens::makeWelcomeViewController());
        return true;
    }
    // A logged-in user gets the tab bar. With a stored user record, WeChat users get the login
    // screen and everyone else the logged-user screen with 1. With no record, the indicator screen
    // is shown inside an NqNavigationController.
    if (TvuserInfoTool::isLogin()) {
        installNewTabBar();
    } else {
        platform::Json record = TvuserInfoTool::GetUserInfo();
        if (record.is_object() && !record.empty()) {
            auto screen = TvuserInfoTool::isWeChatLogin() ? account_screens::makeLoginViewController()
                                                          : account_screens::makeLoggedUserViewController(1);
            window_->setRootViewController(std::make_shared<ui::NavigationController>(screen));
        } else {
            window_->setRootViewController(
                NqNavigationController::create(account_screens::makeIndicatorViewController()));
        }
    }
    // The launch animation plays only on these non-first-run paths.
    TorvelLite::animWithWindow(*window_);
    return true;
}

std::shared_ptr<TvTabBarViewController> AppDelegate::installNewTabBar()
{
    auto tabs = std::make_shared<TvTabBarViewController>();
    if (window_) {
        window_->setRootViewController(tabs);
    }
    // The tab bar becomes mainController_ even without a window, so later events still reach it.
    mainController_ = tabs;
    return tabs;
}

void AppDelegate::loginStateChange(const platform::Notification* note)
{
    bool autoLogin = platform::ImClient::shared().autoLoginEnabled();
    // Continues only when auto login is on or the notification carries true; it then passes on the
    // stored connection state and reloads the list of people followed.
    if (!autoLogin && !objectIsYes(note)) {
        return;
    }
    if (mainController_) {
        mainController_->networkChanged(connectionState_);
    }
    TvTools::getAllFollowingPeopleFromServer();
}

// ---- Push --------------------------------------------------------------------------

void AppDelegate::bPushApplication(ui::Application& app, const platform::Json& options)
{
    double version = systemVersionNumber();
    // On 10 and later, remote registration happens only if authorization is granted. From 8, it
    // follows in didRegisterUserNotificationSettings. Below 8, it is requested directly.
    if (version >= 10.0) {
        using Center = ui::UserNotificationCenter;
        Center::current().requestAuthorization(
            Center::AuthorizationOptionBadge | Center::AuthorizationOptionSound | Center::AuthorizationOptionAlert,
            [](bool granted, const std::string&) {
                if (granted) {
                    ui::Application::shared().registerForRemoteNotifications();
                }
            });
    } else if (version >= 8.0) {
        app.registerUserNotificationSettings(kNotificationTypes);
    } else {
        app.registerForRemoteNotifications();
    }
    auto& push = platform::PushChannelClient::shared();
    push.registerPushChannel(options, kPushApiKey, kPushMode, true);
    // When the app was opened from a remote notification, that launch payload is also handed to
    // the push channel.
    if (options.is_object() && options.contains(ui::kApplicationLaunchOptionsRemoteNotificationKey)) {
        push.handlePushNotification(options[ui::kApplicationLaunchOptionsRemoteNotificationKey]);
    }
    app.setApplicationIconBadgeNumber(0);
}

void AppDelegate::didRegisterUserNotificationSettings(ui::Application& app, unsigned)
{
    app.registerForRemoteNotifications();
}

void AppDelegate::didRegisterForRemoteNotifications(ui::Application&, const std::string& deviceToken)
{
    // The device token goes to both the IM client and the push channel before binding.
    platform::ImClient::shared().forwardImDeviceToken(deviceToken);
    auto& push = platform::PushChannelClient::shared();
    push.registerDeviceToken(deviceToken);
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    push.bindPushChannel([weak](platform::JsonPtr result, int) {
        auto self = weak.lock();
        // Nothing is stored when the delegate is gone or the binding result is null or not an
        // object.
        if (!self || !result || !result->is_object()) {
            return;
        }
        // Missing ids are saved as empty strings and sent to the server as they are.
        std::string channelId = textEntry(*result, "channel_id");
        std::string userId = textEntry(*result, "user_id");
        auto& defaults = platform::UserDefaults::standard();
        defaults.setString(kChannelIdKey, channelId);
        defaults.setString(kUserIdKey, userId);
        defaults.synchronize();
        self->bindBpushWithbpchannnelId(channelId, userId);
        platform::PushChannelClient::shared().setTag("Tag1", [](bool) {});
    });
}

void AppDelegate::didFailToRegisterForRemoteNotifications(ui::Application&, const std::string& error)
{
    // The IM client gets an empty token and a general error carrying the system's message.
    platform::ImClient::shared().forwardImDeviceToken({}, platform::ImError::make(platform::ImErrorGeneral, error));
}

void AppDelegate::bindBpushWithbpchannnelId(const std::string& channelId, const std::string& userId)
{
    // deviceType 1 is sent with both ids; the reply's code is only logged, and a failed request is
    // ignored.
    platform::Json parameters = {{"userId", userId}, {"channelId", channelId}, {"deviceType", 1}};
    TvHttpTool::requestPOSTWithURL(
        kBindPath, parameters,
        [](const platform::Json& reply) {
            platform::debugLog("push binding answered code %lld",
                               static_cast<long long>(TvReply::intValue(reply, "code")));
        },
        [](const platform::HttpError&) {});
}

void AppDelegate::openForumNotices()
{
    if (!window_) {
        return;
    }
    // Notices open only when the root is a tab bar controller whose selected tab is a navigation
    // controller; otherwise nothing happens.
    auto* tabs = dynamic_cast<ui::TabBarController*>(window_->rootViewController());
    if (!tabs) {
        return;
    }
    if (auto* nav = dynamic_cast<ui::NavigationController*>(tabs->selectedViewController())) {
        nav->pushViewController(std::make_shared<ForumNoticeViewController>(), true);
    }
}

void AppDelegate::didReceiveRemoteNotification(ui::Application& app, const platform::Json& userInfo)
{
    // A payload without "pomar_type" is handled as a chat push and opens the chat list.
    if (!userInfo.is_object() || !userInfo.contains("pomar_type")) {
        if (mainController_) {
            mainController_->jumpToChatList();
        }
        return;
    }
    platform::PushChannelClient::shared().handlePushNotification(userInfo);
    // Inactive here means the user opened the app from the notification, so the notices open
    // straight away.
    if (app.applicationState() == ui::ApplicationState::Inactive) {
        openForumNotices();
        return;
    }
    // The banner is created once and reused; tapping it opens the notices.
    if (!customBar_) {
        customBar_ = WHCustomStatusBar::create();
        std::weak_ptr<AppDelegate> weak = weak_from_this();
        customBar_->setTouchGes([weak] {
            if (auto self = weak.lock()) {
                self->openForumNotices();
            }
        });
    }
    std::string alert;
    if (userInfo.contains("aps")) {
        alert = textEntry(userInfo["aps"], "alert");
    }
    // The aps alert text with two leading spaces, or just the spaces when there is no alert.
    customBar_->showStatusWithMessage("  " + alert);
}

void AppDelegate::didReceiveLocalNotification(ui::Application& app, const ui::LocalNotification& notification)
{
    const platform::Json& info = notification.info();
    // Local notifications marked "Bpush", like the one testLocalNotifi schedules, clear the badge
    // and open the forum notices; all others go to the tab bar.
    if (textEntry(info, "PushFlatform") == "Bpush") {
        app.setApplicationIconBadgeNumber(0);
        openForumNotices();
        return;
    }
    if (mainController_) {
        mainController_->didReceiveLocalNotification(notification);
    }
}

std::optional<bool> AppDelegate::openURL(ui::Application&, const std::string& url, const std::string&,
                                         const platform::Json&)
{
    // Every URL goes to both the share service and WeChat, but only the share service's answer is
    // returned.
    bool handled = platform::ShareService::shared().handleShareOpenURL(url);
    platform::WeChatClient::shared().handleOpenURL(url, this);
    std::string host = platform::parseUrl(url).host;
    auto& wallet = platform::WalletPayClient::shared();
    // "safepay" hosts return a payment result and "platformapi" hosts an authorisation result;
    // both results are only logged.
    if (host == "safepay") {
        wallet.handleWalletReturn(url, platform::WalletPayClient::ReturnKind::PaymentResult,
                                  [](const platform::Json& result) {
                                      platform::debugLog("result = %s", result.dump().c_str());
                                  });
    }
    if (host == "platformapi") {
        wallet.handleWalletReturn(url, platform::WalletPayClient::ReturnKind::AuthorisationResult,
                                  [](const platform::Json& result) {
                                      platform::debugLog("result = %s", result.dump().c_str());
                                  });
    }
    return handled;
}

std::optional<bool> AppDelegate::openURLWithOptions(ui::Application&, const std::string& url, const platform::Json&)
{
    platform::WeChatClient::shared().handleOpenURL(url, this);
    // Always reports the URL as handled.
    return true;
}

void AppDelegate::onWeChatResponse(const platform::WeChatResponse& response)
{
    if (response.kind != platform::WeChatResponse::Kind::Authorisation) {
        return;
    }
    // Observers get an empty std::any when there is no code, and a std::string otherwise.
    std::any code;
    if (!response.code.empty()) {
        code = response.code;
    }
    platform::NotificationCenter::defaultCenter().post(app_notifications::kWXLoginSuccess, code);
}

void AppDelegate::testLocalNotifi()
{
    platform::debugLog("测试本地通知啦！！！");
    // The time is the main run loop's current time plus 10, and the "Bpush" mark sends it to the
    // forum notices.
    platform::PushChannelClient::shared().scheduleLocalNotification(
        "这是本地通知", platform::RunLoop::main().now() + 10, 1, platform::Json{{"PushFlatform", "Bpush"}});
}

// ---- Instant messaging ---------------------------------------------------------------

void AppDelegate::imApplication(ui::Application& app, const platform::Json& options)
{
    if (options.is_object() && options.contains(ui::kApplicationLaunchOptionsRemoteNotificationKey)) {
        // The launch payload is handed to the IM client as a shared copy.
        onImRemoteNotification(
            std::make_shared<platform::Json>(options[ui::kApplicationLaunchOptionsRemoteNotificationKey]));
    }
    connectionState_ = 0;
    registerRemoteNotification();
    auto& im = platform::ImClient::shared();
    im.startImClient(kImAppKey, kApnsCertName);
    im.setAutoFetchBuddies(true);
    registerImNotification();
    im.forwardImAppEvent(platform::ImAppEvent::DidFinishLaunching, std::make_shared<platform::Json>(options));
    setupNotifiers();
    (void)app;
}

void AppDelegate::registerRemoteNotification()
{
    auto& app = ui::Application::shared();
    app.setApplicationIconBadgeNumber(0);
    bool modern = systemVersionNumber() >= 8.0;
    if (modern) {
        app.registerUserNotificationSettings(kNotificationTypes);
    }
    // The newer registration where the system has it, else the older one for
    // the same three types; both end in the same system call here.
    app.registerForRemoteNotifications();
}

void AppDelegate::registerImNotification()
{
    // Removing this delegate first keeps repeated calls from adding it twice.
    unRegisterImNotification();
    // The groups' names are kept before any screen hears that a group went.
    if (!groupNames_) {
        groupNames_ = std::make_shared<kept_group_names::Keeper>();
    }
    platform::ImClient::shared().addImListener(groupNames_);
    // This aliasing pointer shares ownership of the delegate while pointing at its ImChatDelegate
    // base.
    platform::ImClient::shared().addImListener(std::shared_ptr<platform::ImChatDelegate>(shared_from_this(), this));
}

void AppDelegate::unRegisterImNotification()
{
    platform::ImClient::shared().removeImListener(static_cast<platform::ImChatDelegate*>(this));
}

void AppDelegate::setupNotifiers()
{
    // Maps application notifications to IM events; each observer captures its event by value and
    // forwards it.
    const std::pair<const std::string*, platform::ImAppEvent> events[] = {
        {&ui::kApplicationDidEnterBackgroundNotification, platform::ImAppEvent::DidEnterBackground},
        {&ui::kApplicationWillEnterForegroundNotification, platform::ImAppEvent::WillEnterForeground},
        {&ui::kApplicationDidFinishLaunchingNotification, platform::ImAppEvent::DidFinishLaunching},
        {&ui::kApplicationDidBecomeActiveNotification, platform::ImAppEvent::DidBecomeActive},
        {&ui::kApplicationWillResignActiveNotification, platform::ImAppEvent::WillResignActive},
        {&ui::kApplicationDidReceiveMemoryWarningNotification, platform::ImAppEvent::DidReceiveMemoryWarning},
        {&ui::kApplicationWillTerminateNotification, platform::ImAppEvent::WillTerminate},
        {&ui::kApplicationProtectedDataWillBecomeUnavailable, platform::ImAppEvent::ProtectedDataWillBecomeUnavailable},
        {&ui::kApplicationProtectedDataDidBecomeAvailable, platform::ImAppEvent::ProtectedDataDidBecomeAvailable},
    };
    for (const auto& [name, event] : events) {
        platform::ImAppEvent forwarded = event;
        observers_.push_back(platform::NotificationCenter::defaultCenter().observe(
            this, *name, [forwarded](const platform::Notification&) {
                platform::ImClient::shared().forwardImAppEvent(forwarded);
            }));
    }
}

void AppDelegate::onImAutoLoginStarting(const platform::ImLoginInfo&, const platform::ImErrorOpt& error)
{
    // A failure posts a logged-out state; on success the IM local store is loaded.
    if (error) {
        app_notifications::postLoginStateChange(false);
    } else {
        platform::ImClient::shared().loadImLocalStore();
    }
}

void AppDelegate::onImAutoLoginFinished(const platform::ImLoginInfo&, const platform::ImErrorOpt& error)
{
    if (error) {
        app_notifications::postLoginStateChange(false);
    } else {
        platform::ImClient::shared().refreshMyImGroups();
    }
}

void AppDelegate::onImBuddyRequest(const std::string& username, const std::string& message)
{
    // Requests without a username are ignored. When there is no message, the localized default
    // naming the user is used.
    if (username.empty()) {
        return;
    }
    std::string text = message.empty() ? formatTexts(Localized("friend.somebodyAddWithName"), {username}) : message;
    platform::Json apply = {
        {"title", username},
        {"username", username},
        {"applyMessage", text},
        {"applyStyle", ApplyViewController::kFriendApply},
    };
    ApplyViewController::shareController()->addNewApply(apply);
}

void AppDelegate::onImGroupLeft(const platform::ImGroupPtr& group, platform::ImGroupLeaveReason reason,
                                const platform::ImErrorOpt&)
{
    // The subject comes from the group itself; if it is empty, it is looked up by id among my
    // groups.
    std::string subject = group ? group->groupSubject() : std::string();
    if (subject.empty() && group) {
        for (const auto& mine : platform::ImClient::shared().myImGroups()) {
            if (mine && mine->groupId() == group->groupId()) {
                subject = mine->groupSubject();
                break;
            }
        }
    }
    // Only removal by others shows an alert; any other reason of leaving is silent.
    if (reason == platform::ImGroupLeaveBeRemoved) {
        std::string text = formatTexts(Localized("group.beKicked"), {subject});
        if (!text.empty()) {
            ShowUntitledAlert(text);
        }
    }
}

void AppDelegate::onImJoinApplicationRejected(const std::string&, const std::string& groupName,
                                              const std::string& reason, const platform::ImErrorOpt&)
{
    // The rejection reason is shown as given; when it is empty, a localized text naming the group
    // is used.
    std::string text = reason.empty() ? formatTexts(Localized("group.beRefusedToJoin"), {groupName}) : reason;
    showAlert(Localized("prompt"), text, Localized("ok"));
}

namespace {

// "NAME 申请加入群组 GROUP", with "：REASON" when she gave one.
std::string joinApplicationText(const std::string& name, const std::string& groupName, const std::string& reason)
{
    // The first format takes name and group; the second also takes the reason.
    return reason.empty() ? formatTexts(Localized("group.applyJoin"), {name, groupName})
                          : formatTexts(Localized("group.applyJoinWithName"), {name, groupName, reason});
}

}  // namespace

void AppDelegate::onImJoinApplication(const std::string& groupId, const std::string& groupName,
                                      const std::string& applicant, const std::string& reason,
                                      const platform::ImErrorOpt& error)
{
    // Applications without a group id or an applicant are ignored; a failed one gets an alert with
    // the error's description and adds no row.
    if (groupId.empty() || applicant.empty()) {
        return;
    }
    if (error) {
        const std::string text = joinApplicationText(applicant, groupName, reason);
        showAlert(Localized("error"), formatTexts(Localized("group.sendApplyFail"), {text, error->description}),
                  Localized("ok"));
        return;
    }
    // The row names the applicant by her name, as every other row does: it
    // is added once her profile is found (her chat name when it cannot be),
    // after the applications that came before it.
    auto pending = std::make_shared<PendingApplication>();
    pending->groupId = groupId;
    pending->groupName = groupName;
    pending->applicant = applicant;
    pending->reason = reason;
    // The entry is queued before the lookup starts. Both success and failure call named, so every
    // entry ends up with a name, which falls back to the applicant's id.
    pendingApplications_.push_back(pending);
    std::weak_ptr<AppDelegate> weak = shared_from_this();
    // pending is shared, so the closure fills the same entry that sits in the queue; the delegate
    // is held weakly.
    auto named = [weak, pending](const std::string& name) {
        pending->name = name.empty() ? pending->applicant : name;
        if (auto self = weak.lock()) {
            self->addNamedApplications();
        }
    };
    TvTools::getOneUserInfomationByHxKey(
        applicant,
        [named](const FriendDataPtr& record, const std::optional<std::string>&) {
            named(record ? record->userName.value_or("") : std::string());
        },
        [named](const platform::HttpError&) { named({}); });
}

void AppDelegate::addNamedApplications()
{
    // Stops at the first entry without a name. With A then B queued and B named first, nothing is
    // added until A is named; then A and B are added in that order.
    while (!pendingApplications_.empty() && pendingApplications_.front()->name) {
        auto next = pendingApplications_.front();
        pendingApplications_.pop_front();
        const std::string text = joinApplicationText(*next->name, next->groupName, next->reason);
        platform::Json apply = {
            {"title", next->groupName},
            {"groupId", next->groupId},
            {"username", next->applicant},
            {"groupname", next->groupName},
            {"applyMessage", text},
            {"applyStyle", ApplyViewController::kJoinGroupApply},
        };
        ApplyViewController::shareController()->addNewApply(apply);
    }
}

void AppDelegate::onImGroupInvitationAccepted(const platform::ImGroupPtr& group, const platform::ImErrorOpt& error)
{
    if (error || !group) {
        return;
    }
    std::string subject = group->groupSubject();
    if (subject.empty()) {
        // The group id stands in when the group has no subject.
        subject = group->groupId();
    }
    showAlert(Localized("prompt"), formatTexts(Localized("group.agreedAndJoined"), {subject}), Localized("ok"));
}

void AppDelegate::onImPushDeviceBound(const platform::ImErrorOpt& error)
{
    // Only a failed binding shows an alert.
    if (error) {
        ShowUntitledAlert(Localized("apns.failToBindDeviceToken"));
    }
}

void AppDelegate::onImConnectionChanged(platform::ImConnectionState state)
{
    // Stored so that a later loginStateChange can pass it on to the tab bar.
    connectionState_ = static_cast<uint64_t>(state);
    if (mainController_) {
        mainController_->networkChanged(connectionState_);
    }
}
