#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/account/FriendData.h"
#include "foundation/screens/BaseTableViewController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/TextField.h"

// Finds a member by number and sends the member a friend request through the
// instant-messaging client, recorded with the service; pops itself once the
// service recorded it.
class AddFriendViewController : public BaseTableViewController,
                                public ui::TextFieldDelegate,
                                public ui::AlertViewDelegate {
public:
    static constexpr const char* kPlaceholder = "输入要查找好友的Pomar号";
    static constexpr double kRowHeight = 50;

    explicit AddFriendViewController(ui::TableViewStyle style = ui::TableViewStyle::Plain);
    std::string className() const override { return "AddFriendViewController"; }

    // The profiles found by the last search.
    std::vector<FriendDataPtr> dataSource;
    std::optional<ui::IndexPath> selectedIndexPath;

    // Grey strip above the results; the member-number input (both made on first use).
    const std::shared_ptr<ui::View>& headerView();
    const std::shared_ptr<ui::TextField>& textField();

    void searchAction();
    // The account is a buddy (follow state other than none).
    static bool didBuddyExist(const std::string& hxKey);
    // A request to the account was sent and is not answered yet.
    static bool hasSendBuddyRequest(const std::string& hxKey);
    void showMessageAlertView();
    void sendFriendApplyAtIndexPath(const ui::IndexPath& indexPath, const std::string& message);

    void viewDidLoad() override;
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    bool textFieldShouldReturn(ui::TextField& field) override;
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int index) override;

private:
    static void showPrompt(const std::string& message);

    std::shared_ptr<ui::View> headerView_;
    std::shared_ptr<ui::TextField> textField_;
};
