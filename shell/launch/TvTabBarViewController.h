#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include "platform/core/Clock.h"
#include "platform/graphics/Image.h"
#include "platform/im/ImChatDelegate.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/TabBarController.h"

// Root of the logged-in interface: the home, forum and me tabs, each in its
// own navigation container. It is also the instant-messaging listener of
// the interface: messages sound and vibrate in front (at most once every 3
// seconds), become local notifications in the background, and login
// problems are reported.
class MessageViewController;

class TvTabBarViewController : public ui::TabBarController,
                               public ui::TabBarControllerDelegate,
                               public platform::ImChatDelegate,
                               public ui::AlertViewDelegate {
public:
    // Tags of the alerts.
    static constexpr int kReconnectAlertTag = 99;
    static constexpr int kLoginElsewhereAlertTag = 100;
    static constexpr int kAccountRemovedAlertTag = 101;
    // Least time between two message sounds, in seconds.
    static constexpr double kSoundInterval = 3.0;

    TvTabBarViewController();
    ~TvTabBarViewController() override;
    std::string className() const override { return "TvTabBarViewController"; }

    void viewDidLoad() override;
    void reloadFollowingUser();
    void registerNotifications();
    void unregisterNotification();
    static void TabBarTitleColor();
    void setTabBarAllControl();
    void setUpOneChildViewControl(const std::shared_ptr<ui::ViewController>& screen, platform::ImagePtr image,
                                  platform::ImagePtr selectedImage, const std::string& title);

    // Instant-messaging connection state (1: disconnected).
    void networkChanged(uint64_t connectionState);
    // Opens the messages screen on the selected tab, in its wrapper with its
    // bar, title and back (as the notice button opens it); when it is on the
    // stack already, goes back to it. What floated over the screens it
    // covers or pops goes with them.
    void jumpToChatList();
    void didReceiveLocalNotification(const ui::LocalNotification& notification);

    void onImConversationsChanged() override;
    void onImUnreadCountChanged() override {}
    void onImOfflineMessagesDone(const std::vector<platform::ImMessagePtr>&) override {}
    void onImOfflineCommandsDone(const std::vector<platform::ImMessagePtr>&) override {}
    bool needShowNotification(const std::string& conversationId) const;
    void onImMessageReceived(const platform::ImMessagePtr& message) override;
    void onImCommandReceived(const platform::ImMessagePtr& message) override;
    void playSoundAndVibration();
    void onImLoginFinished(const platform::ImLoginInfo& info, const platform::ImErrorOpt& error) override;
    void onImLoggedInElsewhere() override;
    void onImAccountRemoved() override;
    void onImServersChanged() override;
    void onImAppKeyChanged() override;
    static int conversationTypeFromMessageType(int type);
    void showNotificationWithMessage(const platform::ImMessagePtr& message);

    void alertViewClickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex) override;

    uint64_t connectionSate() const { return connectionSate_; }
    // Time of the last sound or vibration, or of the last sounding notification.
    std::optional<platform::TimeInterval> lastPlaySoundDate() const { return lastPlaySoundDate_; }
    void setLastPlaySoundDate(std::optional<platform::TimeInterval> date) { lastPlaySoundDate_ = date; }

private:
    // The messages screen leaves the other tab that shows it (back to the screen it was opened from).
    void leaveOtherTab(MessageViewController& messages);
    std::shared_ptr<TvTabBarViewController> self();
    uint64_t connectionSate_ = 0;
    std::optional<platform::TimeInterval> lastPlaySoundDate_;
};
