#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/screens/BaseTableViewController.h"
#include "friends/applications/ApplyEntity.h"
#include "friends/applications/ApplyFriendCell.h"
#include "platform/core/JsonFwd.h"

// The inbox of the friend requests and group join applications addressed to
// the logged-in member: one screen per process, newest first, mirrored in the
// applications store of each account. Each row accepts; a swipe refuses.
class ApplyViewController : public BaseTableViewController, public ApplyFriendCellDelegate {
public:
    static constexpr const char* kTitle = "新的好友";
    // Seconds the back button and swipe-back stay off after an acceptance.
    static constexpr double kHideHudDelay = 2.0;

    // Kinds of application ("applyStyle").
    static constexpr int kFriendApply = 0;
    static constexpr int kGroupApply = 1;
    static constexpr int kJoinGroupApply = 2;

    static std::shared_ptr<ApplyViewController> shareController();
    static void resetSharedForTesting();

    explicit ApplyViewController(ui::TableViewStyle style = ui::TableViewStyle::Plain);
    std::string className() const override { return "ApplyViewController"; }

    // Position 0 is the top row.
    const std::vector<ApplyEntityPtr>& dataSource() const { return dataSource_; }

    // One received application: "username", "applyStyle", "applyMessage" and,
    // for groups, "groupId" and "groupname". Ignored without a username.
    void addNewApply(const platform::Json& dictionary);
    // Empties the list (the stored lists stay).
    void clear();
    // The logged-in account's stored list, oldest first.
    void loadDataSourceFromLocalDB();
    std::string loginUsername() const;
    // Back button and swipe-back on again; the progress overlay hidden.
    void hideHudDelay();

    void applyCellAddFriendAtIndexPath(const ui::IndexPath& indexPath) override;
    void applyCellRefuseFriendAtIndexPath(const ui::IndexPath& indexPath) override;

    void viewDidLoad() override;
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    bool canEditRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void commitEditingStyle(ui::TableView& tableView, ui::TableViewCellEditingStyle style,
                            const ui::IndexPath& indexPath) override;

private:
    ApplyEntityPtr entityAt(const ui::IndexPath& indexPath) const;
    // Takes the record out of the list and the account's store.
    void removeEntity(const ApplyEntityPtr& entity);
    void setBackNavigationEnabled(bool enabled);
    // Cells keep acting on the record they show when rows above go away.
    void rebindVisibleCells();
    void recordAcceptedFriend(const std::string& applicant);

    std::vector<ApplyEntityPtr> dataSource_;
    // The account whose stored applications the list shows.
    std::string listedAccount_;
    bool swipeBackWasEnabled_ = false;
    bool backNavigationDisabled_ = false;
};
