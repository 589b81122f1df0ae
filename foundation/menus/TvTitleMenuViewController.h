#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/menus/TvDropdownMenu.h"
#include "platform/ui/TableViewController.h"

// A dropdown list of plain titles; rows are `cellHeight` high (50 when 0).
// A choice runs the closure, colours the title yellow and closes the menu.
class TvTitleMenuViewController : public ui::TableViewController {
public:
    std::string className() const override { return "TvTitleMenuViewController"; }

    void setMenu(std::shared_ptr<TvDropdownMenu> menu) { menu_ = menu; }
    std::shared_ptr<TvDropdownMenu> menu() const { return menu_.lock(); }
    std::vector<std::string> titleDataSourceArr;
    std::function<void(int index)> myMenuTitleBlock;
    double cellHeight = 0;

    void viewDidLoad() override;
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    std::weak_ptr<TvDropdownMenu> menu_;
};
