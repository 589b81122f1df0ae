/*
 * Sets up the logged-in tab bar and listens to the instant-messaging client for the whole
 * interface. viewDidLoad runs the setup in order: the delegate, title styles, the three wrapped
 * tabs, a reload observer, and then the IM listener; the destructor removes both registrations.
 * Incoming messages play a sound in front or schedule a local notification in the background. Both
 * paths share lastPlaySoundDate_, so one kSoundInterval throttle covers them. The single shared
 * messages screen is moved between tab stacks by leaveOtherTab before it is pushed anywhere,
 * because a controller can have only one parent.
 */
#include "shell/launch/TvTabBarViewController.h"

#include <any>

#include "chat/device/EMCDDeviceManager.h"
#include "chat/MessageViewController.h"
#include "circles/QSForumViewController.h"
#include "foundation/routes/AppNotifications.h"
#include "foundation/text/Localized.h"
#include "foundation/requests/TvHttpTool.h"
#include "foundation/account/TvTools.h"
#include "foundation/text/TvUtilities.h"
#include "foundation/account/TvuserInfoTool.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "friends/QvFollowingUserViewController.h"
#include "home/HomeViewController.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/im/ImClient.h"
#include "profile/WJMineViewController.h"
#include "chat/ConvertToCommonEmoticonsHelper.h"
#include "foundation/screens/NqNavigationController.h"

namespace {

// Names for one tab item. kTabs is read by index alongside the screens in setTabBarAllControl, so
// both must keep the same length and order.
struct TabSpec {
    const char* title;
    const char* image;
    const char* selectedImage;
};

const TabSpec kTabs[] = {
    {"首页", "tab_home", "tab_home_selected"},
    {"论坛", "tab_forum", "tab_forum_selected"},
    {"我的", "tab_me", "tab_me_selected"},
};

// The main run loop's clock. It gives every time used by the sound throttle.
platform::TimeInterval now()
{
    return platform::RunLoop::main().now();
}

// Used only to format times for the debug logs.
std::string timeText(platform::TimeInterval t)
{
    return std::to_string(t);
}

// The text a notification shows for a message's first body.
std::optional<std::string> bodyText(const platform::ImMessage& message)
{
    // Only the message's first body is read. With no body, or a body type not listed below, the
    // result is nullopt, and showNotificationWithMessage turns that into an empty text.
    auto body = message.firstBody();
    if (!body) {
        return std::nullopt;
    }
    switch (body->type()) {
    case platform::ImMessageBodyTypeText:
        return ConvertToCommonEmoticonsHelper::convertToSystemEmoticons(static_cast<const platform::ImTextBody&>(*body).text);
    case platform::ImMessageBodyTypeImage:
        return Localized("message.image");
    case platform::ImMessageBodyTypeVideo:
        return Localized("message.video");
    case platform::ImMessageBodyTypeLocation:
        return Localized("message.location");
    case platform::ImMessageBodyTypeVoice:
        return Localized("message.voice");
    default:
        return std::nullopt;
    }
}

}  // namespace

TvTabBarViewController::TvTabBarViewController() = default;

// Removal goes by raw pointer. Registration used an aliasing shared_ptr that points at this same
// ImChatDelegate base.
TvTabBarViewController::~TvTabBarViewController()
{
    platform::ImClient::shared().removeImListener(static_cast<platform::ImChatDelegate*>(this));
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

// The controller as a shared_ptr. The aliasing handles built from it (such as (me, this)) share
// the controller's ownership while pointing at a base-class interface.
std::shared_ptr<TvTabBarViewController> TvTabBarViewController::self()
{
    return std::static_pointer_cast<TvTabBarViewController>(sharedController());
}

void TvTabBarViewController::viewDidLoad()
{
    ui::TabBarController::viewDidLoad();
    auto me = self();
    setDelegate(std::shared_ptr<ui::TabBarControllerDelegate>(me, this));
    TabBarTitleColor();
    setTabBarAllControl();
    // Held weakly, so the notification center never keeps the controller alive. After the
    // controller is gone, the notification does nothing.
    std::weak_ptr<TvTabBarViewController> weak = me;
    platform::NotificationCenter::defaultCenter().addObserver(this, app_notifications::kReloadFollowingUser,
                                                              [weak](const platform::Notification&) {
                                                                  if (auto tabs = weak.lock()) {
                                                                      tabs->reloadFollowingUser();
                                                                  }
                                                              });
    // Runs last, so IM callbacks only arrive once the tabs exist.
    registerNotifications();
}

void TvTabBarViewController::reloadFollowingUser()
{
    QvFollowingUserViewController::shareInstance()->reloadDataSource();
    MessageViewController::shareIntance()->refreshDataSource();
}

void TvTabBarViewController::registerNotifications()
{
    // Any earlier registration is removed first, so a repeated call does not leave two listeners.
    unregisterNotification();
    platform::ImClient::shared().addImListener(std::shared_ptr<platform::ImChatDelegate>(self(), this));
}

void TvTabBarViewController::unregisterNotification()
{
    platform::ImClient::shared().removeImListener(static_cast<platform::ImChatDelegate*>(this));
}

void TvTabBarViewController::TabBarTitleColor()
{
    // This is the appearance proxy, so it styles every tab bar item: 11-point system font, light
    // gray normally and rgb(248, 215, 28) when selected.
    auto& attributes = ui::TabBarItem::appearance().titleTextAttributes;
    attributes[ui::ControlStateNormal] = ui::TextAttributes{ui::Font::systemFont(11), ui::Color::lightGray()};
    attributes[ui::ControlStateSelected] = ui::TextAttributes{ui::Font::systemFont(11), ui::Color::rgb(248, 215, 28)};
}

void TvTabBarViewController::setTabBarAllControl()
{
    // The order here is the tab order, and it must match kTabs. For example, index 1 pairs the
    // forum screen with "tab_forum".
    std::vector<std::shared_ptr<ui::ViewController>> screens = {
        std::make_shared<HomeViewController>(),
        std::make_shared<QSForumViewController>(),
        std::make_shared<WJMineViewController>(),
    };
    for (size_t i = 0; i < screens.size(); ++i) {
        setUpOneChildViewControl(screens[i], UIImageHelpers::imageOriginallyWithName(kTabs[i].image),
                                 UIImageHelpers::imageOriginallyWithName(kTabs[i].selectedImage), kTabs[i].title);
    }
    auto& bar = tabBar();
    // A white view at index 0 sits behind the items and covers the bar's bounds as they are when
    // this runs.
    auto white = std::make_shared<ui::View>(bar->bounds());
    white->setBackgroundColor(ui::Color::white());
    bar->insertSubview(white, 0);
    bar->setBackgroundColor(ui::Color::white());
    bar->setBarTintColor(ui::Color::white());
    // This sets the appearance proxy, so it reaches tab bars styled through appearance, not just
    // this bar.
    ui::TabBar::appearance().barTintColor = ui::Color::white(1, 0.2);
}

void TvTabBarViewController::setUpOneChildViewControl(const std::shared_ptr<ui::ViewController>& screen,
                                                      platform::ImagePtr image, platform::ImagePtr selectedImage,
                                                      const std::string& title)
{
    screen->setTitle(title);
    screen->tabBarItem().setImage(std::move(image));
    screen->tabBarItem().setSelectedImage(std::move(selectedImage));
    // Every tab screen gets its own NqNavigationController.
    auto container = NqNavigationController::create(screen);
    // Only the forum tab gets the notice button.
    if (std::dynamic_pointer_cast<QSForumViewController>(screen)) {
        // The forum's notice button opens the messages screen on its replies,
        // through the forum screen's own navigation controller.
        std::weak_ptr<TvTabBarViewController> weak = self();
        container->showNoticeButton([weak](ui::ViewController& forum) {
            auto messages = MessageViewController::shareIntance();
            messages->setIsDragToReply(true);
            if (auto tabs = weak.lock()) {
                // The shared messages screen may still sit on another tab. It must leave that tab
                // before this push, or it would have two parents.
                tabs->leaveOtherTab(*messages);
            }
            if (auto* own = forum.navigationController()) {
                own->pushViewController(messages, true);
            }
        });
    }
    // Loaded at once, so every tab's container listens from the start (the
    // forum's button follows new messages while another tab is shown).
    container->loadViewIfNeeded();
    // The tabs are copied, appended to and set back, so each call adds one tab at the end.
    auto tabs = viewControllers();
    tabs.push_back(container);
    setViewControllers(tabs);
}

void TvTabBarViewController::networkChanged(uint64_t connectionState)
{
    // Stored and forwarded to the messages screen. The hint below depends on the HTTP tool's own
    // network status, not on this value: 0 means no network, 1 cellular, 2 WiFi, and any other
    // status shows no hint.
    connectionSate_ = connectionState;
    MessageViewController::shareIntance()->networkChanged(connectionState);
    switch (TvHttpTool::sharedTvNetworking().networkStatus()) {
    case 0:
        showHint("没有网络");
        break;
    case 1:
        showHint("手机蜂窝网");
        break;
    case 2:
        showHint("已连接WiFi");
        break;
    default:
        break;
    }
}

void TvTabBarViewController::jumpToChatList()
{
    // Only a tab that is a navigation controller can take the screen. Otherwise nothing happens.
    auto* nav = dynamic_cast<ui::NavigationController*>(selectedViewController());
    if (!nav) {
        return;
    }
    auto messages = MessageViewController::shareIntance();
    // The one messages screen already on this stack (shown as it is or in
    // its wrapper): go back to it rather than stacking it twice. What
    // floated over the screens left goes with them.
    for (const auto& entry : nav->viewControllers()) {
        auto wrapper = std::dynamic_pointer_cast<NqWarpViewController>(entry);
        if (entry == messages || (wrapper && wrapper->rootViewController() == messages)) {
            // Popping also removes everything stacked above it.
            nav->popToViewController(entry.get(), true);
            return;
        }
    }
    leaveOtherTab(*messages);
    // Wrapped as the notice button opens it: through the own navigation
    // controller of the screen in front, so it has its bar, its title and a
    // back to that screen (also where the tab bar was hidden).
    auto top = std::dynamic_pointer_cast<NqWarpViewController>(nav->topViewControllerPtr());
    // Takes the wrapper's own navigation controller when the front screen has one. Otherwise the
    // push goes onto the tab's stack.
    if (top && top->warpNav()) {
        top->warpNav()->pushViewController(messages, true);
        return;
    }
    nav->pushViewController(messages, true);
}

void TvTabBarViewController::leaveOtherTab(MessageViewController& messages)
{
    // With no parent, the screen is shown nowhere and nothing needs moving.
    if (!messages.parentViewController()) {
        return;
    }
    // Shown on another tab: that tab goes back to the screen it was opened from.
    for (const auto& tab : viewControllers()) {
        auto* other = dynamic_cast<ui::NavigationController*>(tab.get());
        if (!other) {
            continue;
        }
        const auto& stack = other->viewControllers();
        // The scan starts at 1, so a tab's root is never cut. For example, [Home, Detail,
        // Wrap(messages), X] becomes [Home, Detail].
        for (size_t i = 1; i < stack.size(); ++i) {
            auto wrapper = std::dynamic_pointer_cast<NqWarpViewController>(stack[i]);
            if (stack[i].get() == &messages || (wrapper && wrapper->rootViewController().get() == &messages)) {
                other->setViewControllers({stack.begin(), stack.begin() + std::ptrdiff_t(i)}, false);
                break;
            }
        }
    }
    // Out of the stack that still holds it (its wrapper's own, say), so that
    // stack never takes its view back.
    if (auto* holder = dynamic_cast<ui::NavigationController*>(messages.parentViewController())) {
        auto stack = holder->viewControllers();
        std::erase_if(stack, [&messages](const auto& entry) { return entry.get() == &messages; });
        holder->setViewControllers(std::move(stack), false);
    }
    // Checked again, because the steps above may already have detached it.
    if (messages.parentViewController()) {
        messages.removeFromParentViewController();
    }
}

void TvTabBarViewController::didReceiveLocalNotification(const ui::LocalNotification&)
{
    jumpToChatList();
}

void TvTabBarViewController::onImConversationsChanged()
{
    MessageViewController::shareIntance()->refreshDataSource();
}

bool TvTabBarViewController::needShowNotification(const std::string& conversationId) const
{
    // A linear scan of the muted group ids. An empty list means every conversation is shown.
    for (const auto& groupId : platform::ImClient::shared().mutedImGroupIds()) {
        if (groupId == conversationId) {
            return false;
        }
    }
    return true;
}

void TvTabBarViewController::onImMessageReceived(const platform::ImMessagePtr& message)
{
    if (!message) {
        return;
    }
    // Single chats always notify. Any other type is dropped when its conversation is muted.
    if (message->messageType != platform::ImConversationTypeChat && !needShowNotification(message->conversationChatter)) {
        return;
    }
    // In front (active or inactive) there is sound and vibration. In the background there is a
    // local notification instead.
    switch (ui::Application::shared().applicationState()) {
    case ui::ApplicationState::Active:
    case ui::ApplicationState::Inactive:
        playSoundAndVibration();
        break;
    case ui::ApplicationState::Background:
        showNotificationWithMessage(message);
        break;
    }
}

void TvTabBarViewController::onImCommandReceived(const platform::ImMessagePtr&)
{
    showHint(Localized("receiveCmd"));
}

void TvTabBarViewController::playSoundAndVibration()
{
    platform::TimeInterval current = now();
    // Throttle example: if the last sound was at 10.0, a message at 12.0 is skipped (2 < 3), while
    // one at 13.5 plays and becomes the new last time.
    if (lastPlaySoundDate_ && current - *lastPlaySoundDate_ < kSoundInterval) {
        platform::debugLog("skip ringing & vibration %s, %s", timeText(current).c_str(),
                           timeText(*lastPlaySoundDate_).c_str());
        return;
    }
    // The time is updated even when both settings are off, so those messages still hold off the
    // next sound.
    lastPlaySoundDate_ = current;
    auto& device = EMCDDeviceManager::sharedInstance();
    if (TvuserInfoTool::isVibrationPlayOpened()) {
        device.playVibration();
    }
    if (TvuserInfoTool::isSoundPlayOpened()) {
        device.playNewMessageSound();
    }
}

void TvTabBarViewController::showNotificationWithMessage(const platform::ImMessagePtr& message)
{
    auto notification = std::make_shared<ui::LocalNotification>();
    platform::TimeInterval current = now();
    notification->fireDate = current;
    notification->alertAction = Localized("open");
    // The device's default time zone.
    notification->timeZone = "localtime";
    // Shares the throttle with playSoundAndVibration. A notification within kSoundInterval of the
    // last sound has no sound and keeps the old time.
    if (lastPlaySoundDate_ && current - *lastPlaySoundDate_ < kSoundInterval) {
        platform::debugLog("skip ringing & vibration %s, %s", timeText(current).c_str(),
                           timeText(*lastPlaySoundDate_).c_str());
    } else {
        notification->soundName = ui::kLocalNotificationDefaultSoundName;
        lastPlaySoundDate_ = current;
    }
    notification->userInfo = std::make_shared<platform::Json>(platform::Json{
        {"MessageType", static_cast<int>(message->messageType)},
        {"ConversationChatter", message->conversationChatter},
    });
    // Captures the notification by shared_ptr, so it stays alive until the asynchronous lookup
    // below finishes.
    auto schedule = [notification] { ui::Application::shared().scheduleLocalNotification(*notification); };

    // Any style other than 1 shows only a generic text and is scheduled at once, with no user
    // lookup.
    if (platform::ImClient::shared().imPushOptions().displayStyle != 1) {
        notification->alertBody = Localized("receiveMessage");
        schedule();
        return;
    }
    std::string text = bodyText(*message).value_or("");
    // Looks up the sender to show "name:text". With no record, the body stays empty. A failed
    // lookup still schedules the notification.
    TvTools::getOneUserInfomationByHxKey(
        message->from,
        [notification, text, schedule](const FriendDataPtr& record, const std::optional<std::string>&) {
            if (record) {
                notification->alertBody = record->userName.value_or("") + ":" + text;
            }
            schedule();
        },
        [schedule](const platform::HttpError&) { schedule(); });
}

void TvTabBarViewController::onImLoginFinished(const platform::ImLoginInfo&, const platform::ImErrorOpt& error)
{
    // A successful login does nothing here.
    if (!error) {
        return;
    }
    auto alert = ui::AlertView::create(Localized("prompt"), Localized("reconnection.retry"),
                                       std::shared_ptr<ui::AlertViewDelegate>(self(), this),
                                       Localized("reconnection.wait"), {Localized("logout")});
    // alertViewClickedButtonAtIndex acts only on the login-elsewhere tag, so this alert's buttons
    // trigger nothing in this controller.
    alert->setTag(kReconnectAlertTag);
    alert->show();
    MessageViewController::shareIntance()->isConnect(false);
}

void TvTabBarViewController::onImLoggedInElsewhere()
{
    std::weak_ptr<TvTabBarViewController> weak = self();
    // The controller is held weakly. If it is gone when the logout finishes, no alert is shown and
    // no local logout happens. The logout error is ignored.
    platform::ImClient::shared().logoutImAccount(false, [weak](const platform::ImErrorOpt&) {
        auto tabs = weak.lock();
        if (!tabs) {
            return;
        }
        auto alert = ui::AlertView::create(Localized("prompt"), Localized("loginAtOtherDevice"),
                                           std::shared_ptr<ui::AlertViewDelegate>(tabs, tabs.get()), Localized("ok"));
        alert->setTag(kLoginElsewhereAlertTag);
        alert->show();
        TvuserInfoTool::logout();
    });
}

void TvTabBarViewController::onImAccountRemoved()
{
    std::weak_ptr<TvTabBarViewController> weak = self();
    // Same as onImLoggedInElsewhere, but the local user session is left in place.
    platform::ImClient::shared().logoutImAccount(false, [weak](const platform::ImErrorOpt&) {
        auto tabs = weak.lock();
        if (!tabs) {
            return;
        }
        auto alert = ui::AlertView::create(Localized("prompt"), Localized("loginUserRemoveFromServer"),
                                           std::shared_ptr<ui::AlertViewDelegate>(tabs, tabs.get()), Localized("ok"));
        alert->setTag(kAccountRemovedAlertTag);
        alert->show();
    });
}

void TvTabBarViewController::onImServersChanged()
{
    app_notifications::postLoginStateChange(false);
}

void TvTabBarViewController::onImAppKeyChanged()
{
    app_notifications::postLoginStateChange(false);
}

// Chat, group chat and chat room pass through unchanged. Any other value falls back to single
// chat.
int TvTabBarViewController::conversationTypeFromMessageType(int type)
{
    switch (type) {
    case platform::ImConversationTypeChat:
    case platform::ImConversationTypeGroupChat:
    case platform::ImConversationTypeChatRoom:
        return type;
    default:
        return platform::ImConversationTypeChat;
    }
}

void TvTabBarViewController::alertViewClickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex)
{
    // Only the login-elsewhere alert is handled, and only its button 0, the single "ok" button it
    // was created with.
    if (alertView.tag() == kLoginElsewhereAlertTag && buttonIndex == 0) {
        app_notifications::postLoginStateChange(false);
        TvTools::needPushedViewController(*this, 1);
    }
}
