#pragma once
#include <memory>
#include <string>
#include <vector>

#include "foundation/account/FriendData.h"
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

// What the followed users and the older contacts screen have in common:
// users in alphabetical sections of the pinyin of their names (section n + 1
// holds the users of the collation's title n) under a first section of fixed
// rows, a search bar over them, pull to refresh, a swipe that removes a user,
// and the answers to the chat's profile look-ups.
class SectionedUsersViewController : public ui::ViewController,
                                     public ui::TableViewDataSource,
                                     public ui::TableViewDelegate,
                                     public ui::SearchBarDelegate,
                                     public ui::ElasticRefreshViewDelegate,
                                     public ChatViewControllerDelegate,
                                     public platform::ImChatDelegate {
public:
    static constexpr double kRowHeight = 56;
    static constexpr double kHeaderHeight = 22;

    // Every listed user, in the order the cache delivered them.
    std::vector<FriendDataPtr> contactsSource;
    // One list per title of the collation, and one more that stays empty.
    std::vector<std::vector<FriendDataPtr>> dataSource;
    std::vector<std::string> sectionTitles;
    // My groups, made at the first tap on its row and kept.
    std::shared_ptr<GroupListViewController> groupController;

    const std::shared_ptr<ui::TableView>& tableView();
    const std::shared_ptr<EMSearchBar>& searchBar();
    const std::shared_ptr<ui::ElasticRefreshView>& slimeView();
    virtual const std::shared_ptr<EMSearchDisplayController>& searchController() = 0;

    // The section lists of `users`; also refreshes sectionTitles.
    std::vector<std::vector<FriendDataPtr>> sortDataArray(const std::vector<FriendDataPtr>& users);

    // Table
    int numberOfSectionsInTableView(ui::TableView& tableView) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForHeaderInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& tableView, int section) override;
    std::vector<std::string> sectionIndexTitlesForTableView(ui::TableView& tableView) override;
    int sectionForSectionIndexTitle(ui::TableView& tableView, const std::string& title, int index) override;
    bool canEditRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    ui::TableViewCellEditingStyle editingStyleForRowAtIndexPath(ui::TableView& tableView,
                                                               const ui::IndexPath& indexPath) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;

    // Search bar: searches the names of contactsSource.
    bool searchBarShouldBeginEditing(ui::SearchBar& bar) override;
    void searchBarTextDidChange(ui::SearchBar& bar, const std::string& text) override;
    void searchBarSearchButtonClicked(ui::SearchBar& bar) override;
    void searchBarCancelButtonClicked(ui::SearchBar& bar) override;

protected:
    template <class T>
    std::shared_ptr<T> as()
    {
        return std::shared_ptr<T>(sharedController(), static_cast<T*>(this));
    }
    // Joins the instant-messaging client's listeners (once).
    void listenToImClient();
    // Takes `user` out of its section with a fading row, found where it is
    // now: the lists may have been rebuilt meanwhile, and then it is gone.
    void removeFromSections(const FriendDataPtr& user);
    // The user a search result holds.
    static FriendDataPtr userOf(const std::any& item);

    std::shared_ptr<ui::TableView> tableView_;
    std::shared_ptr<EMSearchBar> searchBar_;
    std::shared_ptr<ui::ElasticRefreshView> slimeView_;
    // What the running search looks through (the search holds it weakly).
    std::shared_ptr<RealtimeSearchUtil::Items> searchSource_;

private:
    bool listening_ = false;
};
