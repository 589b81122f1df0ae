#pragma once
#include <memory>
#include <string>
#include <vector>

#include "foundation/search/RealtimeSearchUtil.h"
#include "foundation/routes/ScreenRoutes.h"
#include "platform/im/ImChatDelegate.h"
#include "platform/im/ImTypes.h"
#include "platform/ui/ElasticRefreshView.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SearchDisplayController.h"
#include "platform/ui/TableViewController.h"

class EMSearchBar;
class EMSearchDisplayController;

// "我的群组": the chat groups of the logged-in account as the
// instant-messaging client holds them; searchable by subject, refreshed from
// the service by a pull, a tap opens the group chat.
class GroupListViewController : public ui::TableViewController,
                                public ui::SearchBarDelegate,
                                public ui::SearchDisplayDelegate,
                                public ui::ElasticRefreshViewDelegate,
                                public ChatViewControllerDelegate,
                                public platform::ImChatDelegate {
public:
    static constexpr double kRowHeight = 56;
    static constexpr const char* kGroupPicture = "friendslist_groups-1";

    explicit GroupListViewController(ui::TableViewStyle style = ui::TableViewStyle::Plain);
    ~GroupListViewController() override;
    std::string className() const override { return "GroupListViewController"; }

    // The rows: the client's groups in its order.
    std::vector<platform::ImGroupPtr> dataSource;
    const std::shared_ptr<ui::ElasticRefreshView>& slimeView();
    const std::shared_ptr<EMSearchBar>& searchBar();
    const std::shared_ptr<EMSearchDisplayController>& searchController();

    // Fills the rows again from the client's list of my groups.
    void reloadDataSource();
    // The text of a group's row: its subject, else its id.
    static std::string rowText(const platform::ImGroup& group);
    // Push the group creation and the public groups list (no control calls them).
    void createGroup();
    void showPublicGroupList();

    void viewDidLoad() override;

    // Instant-messaging client
    void onImGroupListChanged(const std::vector<platform::ImGroupPtr>& groups,
                              const platform::ImErrorOpt& error) override;
    void onImGroupInfoChanged(const platform::ImGroupPtr& group, const platform::ImErrorOpt& error) override;

    // ChatViewControllerDelegate
    void avatarWithChatter(const std::string& chatter, std::function<void(const FriendDataPtr&)> successBlock,
                           std::function<void(const platform::HttpError&)> failedBlock) override;

    // Table
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    bool canEditRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override { return false; }
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;

    // Search
    bool searchBarShouldBeginEditing(ui::SearchBar& bar) override;
    bool searchBarShouldEndEditing(ui::SearchBar& bar) override { return true; }
    void searchBarTextDidChange(ui::SearchBar& bar, const std::string& text) override;
    void searchBarSearchButtonClicked(ui::SearchBar& bar) override;
    void searchBarCancelButtonClicked(ui::SearchBar& bar) override;
    void searchDisplayControllerDidEndSearch(ui::SearchDisplayController& controller) override;

    // Pull to refresh
    void onElasticRefresh(ui::ElasticRefreshView& view) override;

private:
    template <class T>
    std::shared_ptr<T> as()
    {
        return std::shared_ptr<T>(sharedController(), static_cast<T*>(this));
    }
    void openGroupChat(const platform::ImGroupPtr& group, bool withTitleAndDelegate);

    std::shared_ptr<ui::ElasticRefreshView> slimeView_;
    std::shared_ptr<EMSearchBar> searchBar_;
    std::shared_ptr<EMSearchDisplayController> searchController_;
    std::shared_ptr<RealtimeSearchUtil::Items> searchSource_;
    bool listening_ = false;
};
