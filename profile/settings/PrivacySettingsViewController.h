#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

// Two privacy switches: whether adding the member as a friend needs the
// member's verification, and whether strangers may see the member's
// photos. The switches are on each time the rows are built; a change is
// read and kept nowhere (no request, no stored key, no instant-messaging
// option), and nothing is read from anywhere either.
class PrivacySettingsViewController : public ui::ViewController,
                                      public ui::TableViewDataSource,
                                      public ui::TableViewDelegate {
public:
    static constexpr const char* kCellId = "CellIn";

    std::string className() const override { return "PrivacySettingsViewController"; }

    std::shared_ptr<ui::TableView> privacy;
    std::vector<std::string> _privacydataArray;
    std::vector<std::string> _privacydataArray2;

    void viewDidLoad() override;

    // The switches' actions: each reads the switch's state and does nothing more.
    void AddFriendsNeedAuthentication(ui::Switch& sender);
    void AllowMyPhoto(ui::Switch& sender);

    int numberOfSectionsInTableView(ui::TableView& tableView) override { return 2; }
    int numberOfRowsInSection(ui::TableView& tableView, int section) override { return 1; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    std::string titleForHeaderInSection(ui::TableView& tableView, int section) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override { return 45; }
    double heightForHeaderInSection(ui::TableView& tableView, int section) override;
    double heightForFooterInSection(ui::TableView& tableView, int section) override;
};
