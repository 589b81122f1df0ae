#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/account/FriendData.h"
#include "foundation/screens/BaseTableViewController.h"

// The members the service lists as online (a non-zero userType) or a list
// of twenty members (userType 0). Every load appends to the rows; a row
// opens that member's album page.
class RcmdUserViewController : public BaseTableViewController {
public:
    static constexpr const char* kLoadingText = "正在加载";

    RcmdUserViewController();
    std::string className() const override { return "RcmdUserViewController"; }

    int64_t userType = 0;
    void setUserType(int64_t type) { userType = type; }
    std::vector<FriendDataPtr> DataSourceArray;

    void viewDidLoad() override;
    void loadDataWithType(int64_t type);
    // The path a type loads: "friend/online" or "friend/twenty".
    static std::string pathOfType(int64_t type);

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
};
