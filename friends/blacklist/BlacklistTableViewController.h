#pragma once
#include <memory>
#include <string>
#include <vector>

#include "foundation/routes/ScreenRoutes.h"
#include "platform/ui/TableViewController.h"

class BlackListCell;

// The members on the logged-in member's instant-messaging blacklist, each
// with a button that takes them off it. Fetched once per opening.
class BlacklistTableViewController : public ui::TableViewController, public routes::BlacklistTableViewController {
public:
    static constexpr const char* kTitle = "黑名单管理";

    BlacklistTableViewController() = default;
    std::string className() const override { return "BlacklistTableViewController"; }

    // The account names on the blacklist, in the order the service gave them.
    std::vector<std::string> dataSourceArr;
    void setDataSourceArr(std::vector<std::string> names) { dataSourceArr = std::move(names); }

    void viewDidLoad() override;

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    void unblock(const std::string& name);
};
