#include "foundation/screens/BaseTableViewController.h"

#include "platform/ui/Application.h"

BaseTableViewController::BaseTableViewController(ui::TableViewStyle style) : ui::TableViewController(style) {}

void BaseTableViewController::viewDidLoad()
{
    ui::TableViewController::viewDidLoad();
    auto& table = tableView();
    // An empty footer: no separator lines under the last real row.
    table->setTableFooterView(std::make_shared<ui::View>());
    table->setSeparatorInset(ui::EdgeInsets{});
    if (ui::Application::compareVersions(ui::Application::systemVersion(), "8.0") >= 0) {
        table->setLayoutMargins(ui::EdgeInsets{});
    }
}

void BaseTableViewController::didReceiveMemoryWarning()
{
    ui::TableViewController::didReceiveMemoryWarning();
}

void BaseTableViewController::willDisplayCell(ui::TableView&, ui::TableViewCell& cell, const ui::IndexPath&)
{
    cell.setSeparatorInset(ui::EdgeInsets{});
    cell.setLayoutMargins(ui::EdgeInsets{});
}

void BaseTableViewController::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath, true);
}
