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
#include "platform/ui/SearchBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

class EMSearchBar;
class EMSearchDisplayController;
class GroupListViewController;

// The members the logged-in member follows, in alphabetical sections of the
// pinyin of their names, under a first row that leads to the member's chat
// groups; searchable, unfollowed by a swipe, a tap opens the one-to-one
// chat. The tab bar keeps one (shareInstance) and reloads it after every
// follow and unfollow; the Me tab opens a new one each time.
class QvFollowingUserViewController : public SectionedUsersViewController {
public:
    static constexpr const char* kGroupRowText = "我关注的群组";
    static constexpr const char* kEmptyHint = "您还没有关注的好友，快去关注吧!";

    static std::shared_ptr<QvFollowingUserViewController> shareInstance();
    // Forgets the one instance (tests).
    static void resetSharedForTesting();

    QvFollowingUserViewController();
    ~QvFollowingUserViewController() override;
    std::string className() const override { return "QvFollowingUserViewController"; }

    const std::shared_ptr<EMSearchDisplayController>& searchController() override;

    // Empties the lists and asks the follow cache for every followed user;
    // only the answer to the latest reload fills them.
    void reloadDataSource();
    // The text a user is sectioned and sorted by: the pinyin of the name, "123" when it has none.
    static std::string sortKey(const FriendData& user);

    // ChatViewControllerDelegate
    void avatarWithChatter(const std::string& chatter, std::function<void(const FriendDataPtr&)> successBlock,
                           std::function<void(const platform::HttpError&)> failedBlock) override;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    // Table
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::string titleForDeleteConfirmationButtonForRowAtIndexPath(ui::TableView& tableView,
                                                                  const ui::IndexPath& indexPath) override;
    void commitEditingStyle(ui::TableView& tableView, ui::TableViewCellEditingStyle style,
                            const ui::IndexPath& indexPath) override;

    // Pull to refresh
    void onElasticRefresh(ui::ElasticRefreshView& view) override;

private:
    void fillLists(const std::vector<FriendDataPtr>& users);
    void openChatWith(const FriendDataPtr& user);
    std::shared_ptr<ui::TableViewCell> userCell(ui::TableView& tableView, const FriendDataPtr& user);

    std::shared_ptr<EMSearchDisplayController> searchController_;
    uint64_t reloadGeneration_ = 0;
    // The member number of the account the screen was made for.
    std::string owner_;
};
