/*
 * Builds a table filling the screen bounds when the view is first loaded, registers this screen as
 * its data source and delegate, and before each appearance deselects the rows left selected. The
 * table is created only by loadView, so tableView() goes through loadViewIfNeeded to make sure it
 * exists.
 */
#include "platform/ui/TableViewController.h"

#include "platform/ui/Window.h"

namespace ui {

TableViewController::TableViewController(TableViewStyle style) : style_(style) {}

const std::shared_ptr<TableView>& TableViewController::tableView()
{
    // Until loadView has run, tableView_ is still null, so the view is loaded first.
    loadViewIfNeeded();
    return tableView_;
}

void TableViewController::loadView()
{
    tableView_ = std::make_shared<TableView>(Screen::bounds(), style_);
    tableView_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    // The screen owns the table through its view; the table holds the screen weakly.
    auto self = sharedController();
    tableView_->setDataSource(std::dynamic_pointer_cast<TableViewDataSource>(self));
    tableView_->setDelegate(std::dynamic_pointer_cast<TableViewDelegate>(self));
    setView(tableView_);
}

void TableViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    // Returns early when the option is off or the view was never loaded.
    if (!clearsSelectionOnViewWillAppear_ || !tableView_) {
        return;
    }
    for (const auto& path : tableView_->indexPathsForSelectedRows()) {
        tableView_->deselectRowAtIndexPath(path, animated);
    }
}

}  // namespace ui
