#pragma once
#include <memory>
#include <string>
#include <vector>

#include "foundation/account/FriendData.h"
#include "friends/lists/SectionedUsersViewController.h"
#include "foundation/search/RealtimeSearchUtil.h"
#include "foundation/routes/ScreenRoutes.h"
#include "platform/im/ImChatDelegate.h"
#include "platform/ui/ElasticRefreshView.h"
#include "platform/ui/Label.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

class EMSearchBar;
class EMSearchDisplayController;
class GroupListViewController;
class LoginEmptyView;

// The older contacts screen: the member's instant-messaging buddies (the
// blacklisted left out, the member himself added) in alphabetical sections
// of the pinyin of their names, under two fixed rows: "新的好友" (the shared
// applications inbox, with a red badge of its count) and "我的群组" (My
// groups). Searchable; a swipe removes a buddy; a tap opens the one-to-one
// chat. The older conversation list creates a new one each time.
class ContactsViewController : public SectionedUsersViewController, public routes::ContactsViewController {
public:
    static constexpr const char* kApplyRowText = "新的好友";
    static constexpr const char* kGroupRowText = "我的群组";

    // One process-wide instance; no screen uses it (openers make their own).
    static std::shared_ptr<ContactsViewController> shareInstance();
    static void resetSharedForTesting();
    // A new screen, already listening to the instant-messaging client.
    static std::shared_ptr<ContactsViewController> create();

    ContactsViewController();
    ~ContactsViewController() override;
    std::string className() const override { return "ContactsViewController"; }

    const std::shared_ptr<ui::Label>& unapplyCountLabel();
    const std::shared_ptr<EMSearchDisplayController>& searchController() override;
    const std::shared_ptr<LoginEmptyView>& emptyView();

    // Rebuilds the list from the buddies, less the blacklisted, plus the member.
    void reloadDataSource();
    // The badge of the "新的好友" row: the number of applications in the inbox.
    void reloadApplyView();
    void reloadGroupView();
    // The badge's width for its text (at least 20).
    static double badgeWidth(const std::string& text);

    // ChatViewControllerDelegate
    void avatarWithChatter(const std::string& chatter, std::function<void(const FriendDataPtr&)> successBlock,
                           std::function<void(const platform::HttpError&)> failedBlock) override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // Table
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void commitEditingStyle(ui::TableView& tableView, ui::TableViewCellEditingStyle style,
                            const ui::IndexPath& indexPath) override;

    // Pull to refresh
    void onElasticRefresh(ui::ElasticRefreshView& view) override;

    // Instant-messaging client
    void onImBuddyRequest(const std::string& username, const std::string& message) override;
    void onImBuddyListChanged(const std::vector<platform::ImBuddyPtr>& buddies) override;
    void onImRemovedByBuddy(const std::string& username) override;
    void onImBuddyAccepted(const std::string& username) override;
    void onImBuddyAcceptSucceeded(const std::string& username) override;
    void onImBlockedListChanged(const std::vector<std::string>& names) override;
    void onImGroupInvitation(const std::string& groupId, const std::string& inviter,
                             const std::string& message) override;
    void onImJoinApplication(const std::string& groupId, const std::string& groupName, const std::string& applicant,
                             const std::string& reason, const platform::ImErrorOpt& error) override;

private:
    void fillLists(const std::vector<FriendDataPtr>& users);
    // The member himself: the alert with `messageKey`; answers whether it was him.
    bool alertIfSelf(const FriendDataPtr& user, const std::string& messageKey);
    void openChatWith(const FriendDataPtr& user);
    std::shared_ptr<ui::TableViewCell> userCell(ui::TableView& tableView, const FriendDataPtr& user,
                                                const std::optional<ui::IndexPath>& indexPath);

    std::shared_ptr<ui::Label> unapplyCountLabel_;
    std::shared_ptr<EMSearchDisplayController> searchController_;
    std::shared_ptr<LoginEmptyView> emptyView_;
    uint64_t reloadGeneration_ = 0;
    // The member number of the account the screen was made for.
    std::string owner_;
};
