#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/account/FriendData.h"
#include "foundation/search/RealtimeSearchUtil.h"
#include "foundation/routes/ScreenRoutes.h"
#include "friends/picker/EMChooseViewController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SearchBar.h"

class EMSearchBar;
class EMSearchDisplayController;

// The contact picker: the followed users in alphabetical sections of their
// names, ticked in editing mode, with a search whose ticks are kept in step
// with the list, and a strip of the chosen avatars with the done button at
// the bottom. The opener may preset the people already present (a group's
// members, the partner of a chat): they are pre-chosen, cannot be taken out
// and are not handed back, unless in secret-friends mode. Presets are known
// by their account names (hxKey), so a followed namesake of a member stays
// an ordinary contact.
class ContactSelectionViewController : public EMChooseViewController,
                                       public routes::ContactSelectionViewController,
                                       public ui::SearchBarDelegate {
public:
    static constexpr double kRowHeight = 56;
    static constexpr double kSearchRowHeight = 50;
    static constexpr double kFooterHeight = 50;

    ContactSelectionViewController();
    ~ContactSelectionViewController() override;
    std::string className() const override { return "ContactSelectionViewController"; }

    // Every followed user, in the order the follow cache gave them (the search's source).
    std::vector<FriendDataPtr> contactsSource;
    // The chosen users, in the order they were chosen.
    std::vector<FriendDataPtr> selectedContacts;
    const std::vector<FriendDataPtr>& SelectedArray() const { return SelectedArray_; }
    void setSelectedArray(const std::vector<FriendDataPtr>& selected) override { SelectedArray_ = selected; }
    void setDelegate(std::weak_ptr<EMChooseViewDelegate> delegate) override
    {
        EMChooseViewController::setDelegate(std::move(delegate));
    }
    bool isSecretFrdsChoose() const { return isSecretFrdsChoose_; }
    void setIsSecretFrdsChoose(bool on) override { isSecretFrdsChoose_ = on; }

    const std::shared_ptr<EMSearchBar>& searchBar();
    const std::shared_ptr<EMSearchDisplayController>& searchController();
    const std::shared_ptr<ui::View>& footerView();
    const std::shared_ptr<ui::ScrollView>& footerScrollView();
    const std::shared_ptr<ui::Button>& doneButton();

    // Whether `username` (an account name) is one of the presets.
    bool isBlockUsername(const std::string& username) const;
    void reloadFooterView();
    void loadDataSource() override;
    // Lists the followed users the follow tool gave and pre-chooses the presets among them.
    void showFollowingUsers(const std::vector<FriendDataPtr>& users);
    // The followed users who are presets (matched by account name), in the presets' order.
    std::vector<FriendDataPtr> matchPresets() const;
    // Where `user` stands in the list (found through its name's section), if listed.
    std::optional<ui::IndexPath> pathOf(const FriendDataPtr& user) const;
    void doneAction(ui::Control* sender) override;

    void viewDidLoad() override;

    // Table
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    bool canEditRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    ui::TableViewCellEditingStyle editingStyleForRowAtIndexPath(ui::TableView& tableView,
                                                               const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didDeselectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // Search bar
    bool searchBarShouldBeginEditing(ui::SearchBar& bar) override;
    void searchBarTextDidChange(ui::SearchBar& bar, const std::string& text) override;
    void searchBarSearchButtonClicked(ui::SearchBar& bar) override;
    void searchBarCancelButtonClicked(ui::SearchBar& bar) override;

private:
    template <class T>
    std::shared_ptr<T> as()
    {
        return std::shared_ptr<T>(sharedController(), static_cast<T*>(this));
    }
    std::shared_ptr<ui::TableViewCell> userCell(ui::TableView& tableView, const FriendDataPtr& user);
    bool isChosen(const FriendDataPtr& user) const;
    void choose(const FriendDataPtr& user);
    void unchoose(const FriendDataPtr& user);
    FriendDataPtr resultAt(const ui::IndexPath& path) const;
    void showResults(const std::shared_ptr<const RealtimeSearchUtil::Items>& results);

    std::vector<FriendDataPtr> SelectedArray_;
    bool isSecretFrdsChoose_ = false;
    std::shared_ptr<EMSearchBar> searchBar_;
    std::shared_ptr<EMSearchDisplayController> searchController_;
    std::shared_ptr<ui::View> footerView_;
    std::shared_ptr<ui::ScrollView> footerScrollView_;
    std::shared_ptr<ui::Button> doneButton_;
    std::shared_ptr<RealtimeSearchUtil::Items> searchSource_;
    uint64_t loadGeneration_ = 0;
};
