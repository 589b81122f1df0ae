#pragma once
#include <memory>
#include <string>
#include <vector>

#include "foundation/FriendData.h"
#include "foundation/RealtimeSearchUtil.h"
#include "foundation/ScreenRoutes.h"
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
class QvFollowingUserViewController : public ui::ViewController,
                                      public ui::TableViewDataSource,
                                      public ui::TableViewDelegate,
                                      public ui::SearchBarDelegate,
                                      public ui::ElasticRefreshViewDelegate,
                                      public ChatViewControllerDelegate,
                                      public platform::ImChatDelegate {
public:
    static constexpr double kRowHeight = 56;
    static constexpr double kHeaderHeight = 22;
    static constexpr const char* kGroupRowText = "我关注的群组";
    static constexpr const char* kEmptyHint = "您还没有关注的好友，快去关注吧!";

    static std::shared_ptr<QvFollowingUserViewController> shareInstance();
    // Forgets the one instance (tests).
    static void resetSharedForTesting();

    QvFollowingUserViewController();
    ~QvFollowingUserViewController() override;
    std::string className() const override { return "QvFollowingUserViewController"; }

    // Every followed user, in the order the follow cache gave them.
    std::vector<FriendDataPtr> contactsSource;
    // One list per title of the collation, and one more that stays empty.
    std::vector<std::vector<FriendDataPtr>> dataSource;
    std::vector<std::string> sectionTitles;
    // My groups, made at the first tap on the group row and kept.
    std::shared_ptr<GroupListViewController> groupController;

    const std::shared_ptr<ui::TableView>& tableView();
    const std::shared_ptr<EMSearchBar>& searchBar();
    const std::shared_ptr<EMSearchDisplayController>& searchController();
    const std::shared_ptr<ui::ElasticRefreshView>& slimeView();

    // Empties the lists and asks the follow cache for every followed user;
    // only the answer to the latest reload fills them.
    void reloadDataSource();
    // The section lists of `users` (see above); also refreshes sectionTitles.
    std::vector<std::vector<FriendDataPtr>> sortDataArray(const std::vector<FriendDataPtr>& users);
    // The text a user is sectioned and sorted by: the pinyin of the name, "123" when it has none.
    static std::string sortKey(const FriendData& user);

    // ChatViewControllerDelegate
    void avatarWithChatter(const std::string& chatter, std::function<void(const FriendDataPtr&)> successBlock,
                           std::function<void(const platform::HttpError&)> failedBlock) override;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    // Table
    int numberOfSectionsInTableView(ui::TableView& tableView) override;
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForHeaderInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& tableView, int section) override;
    std::vector<std::string> sectionIndexTitlesForTableView(ui::TableView& tableView) override;
    int sectionForSectionIndexTitle(ui::TableView& tableView, const std::string& title, int index) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    bool canEditRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    ui::TableViewCellEditingStyle editingStyleForRowAtIndexPath(ui::TableView& tableView,
                                                               const ui::IndexPath& indexPath) override;
    std::string titleForDeleteConfirmationButtonForRowAtIndexPath(ui::TableView& tableView,
                                                                const ui::IndexPath& indexPath) override;
    void commitEditingStyle(ui::TableView& tableView, ui::TableViewCellEditingStyle style,
                            const ui::IndexPath& indexPath) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;

    // Search bar
    bool searchBarShouldBeginEditing(ui::SearchBar& bar) override;
    void searchBarTextDidChange(ui::SearchBar& bar, const std::string& text) override;
    void searchBarSearchButtonClicked(ui::SearchBar& bar) override;
    void searchBarCancelButtonClicked(ui::SearchBar& bar) override;

    // Pull to refresh
    void onElasticRefresh(ui::ElasticRefreshView& view) override;

private:
    template <class T>
    std::shared_ptr<T> as()
    {
        return std::shared_ptr<T>(sharedController(), static_cast<T*>(this));
    }
    void listenToImClient();
    void fillLists(const std::vector<FriendDataPtr>& users);
    void openChatWith(const FriendDataPtr& user);
    void unfollowed(const FriendDataPtr& user);
    std::shared_ptr<ui::TableViewCell> userCell(ui::TableView& tableView, const FriendDataPtr& user);

    std::shared_ptr<ui::TableView> tableView_;
    std::shared_ptr<EMSearchBar> searchBar_;
    std::shared_ptr<EMSearchDisplayController> searchController_;
    std::shared_ptr<ui::ElasticRefreshView> slimeView_;
    // What the running search looks through (the search holds it weakly).
    std::shared_ptr<RealtimeSearchUtil::Items> searchSource_;
    uint64_t reloadGeneration_ = 0;
    bool listening_ = false;
};
