#pragma once
#include <string>
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableViewController.h"

// Common base of list screens: no separators below the last row, separators
// from edge to edge, and a tapped row deselected (animated). Subclasses that
// react to a tap override didSelectRowAtIndexPath.
class BaseTableViewController : public ui::TableViewController {
public:
    explicit BaseTableViewController(ui::TableViewStyle style = ui::TableViewStyle::Plain);
    std::string className() const override { return "BaseTableViewController"; }
    void viewDidLoad() override;
    void didReceiveMemoryWarning() override;
    void willDisplayCell(ui::TableView& tableView, ui::TableViewCell& cell, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
};

// A navigation controller that adds nothing to the platform's own.
class EMNavigationController : public ui::NavigationController {
public:
    using ui::NavigationController::NavigationController;
    std::string className() const override { return "EMNavigationController"; }
};
