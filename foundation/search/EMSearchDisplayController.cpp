/*
 * Makes the search display controller its own results table's data source and delegate, then
 * answers each table question by calling the matching block when one is set and falling back to a
 * fixed default otherwise.
 */
#include "foundation/search/EMSearchDisplayController.h"

#include "foundation/controls/BaseTableViewCell.h"
#include "foundation/text/Localized.h"

EMSearchDisplayController::EMSearchDisplayController(std::shared_ptr<ui::SearchBar> bar, ui::ViewController* contents)
    : SearchDisplayController(std::move(bar), contents)
{
}

std::shared_ptr<EMSearchDisplayController> EMSearchDisplayController::create(std::shared_ptr<ui::SearchBar> bar,
                                                                             ui::ViewController* contents)
{
    auto controller = std::make_shared<EMSearchDisplayController>(std::move(bar), contents);
    // attach runs first, and then the controller names itself as data source and delegate; the
    // casts give pointers that share ownership of this same object.
    controller->attach();
    controller->setSearchResultsDataSource(std::static_pointer_cast<ui::TableViewDataSource>(controller));
    controller->setSearchResultsDelegate(std::static_pointer_cast<ui::TableViewDelegate>(controller));
    controller->setSearchResultsTitle(Localized("searchResults"));
    return controller;
}

int EMSearchDisplayController::numberOfRowsInSection(ui::TableView&, int)
{
    // Every section gets the full count of resultsSource, narrowed to int; the items themselves
    // are never read here.
    return int(resultsSource.size());
}

std::shared_ptr<ui::TableViewCell> EMSearchDisplayController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                    const ui::IndexPath& indexPath)
{
    // A set block makes the whole cell, and the reuse path below is skipped.
    if (cellForRowAtIndexPathCompletion) {
        return cellForRowAtIndexPathCompletion(tableView, indexPath);
    }
    auto cell = tableView.dequeueReusableCell("ContactListCell");
    if (!cell) {
        // The new cell is created with the same identifier the dequeue asks for; no content is set
        // on it here, so a caller wanting shown text must supply the cell block.
        cell = std::make_shared<BaseTableViewCell>(ui::TableViewCellStyle::Default, "ContactListCell");
    }
    return cell;
}

bool EMSearchDisplayController::canEditRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    return canEditRowAtIndexPathBlock ? canEditRowAtIndexPathBlock(tableView, indexPath) : false;
}

double EMSearchDisplayController::heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    return heightForRowAtIndexPathCompletion ? heightForRowAtIndexPathCompletion(tableView, indexPath) : 50;
}

ui::TableViewCellEditingStyle EMSearchDisplayController::editingStyleForRowAtIndexPath(ui::TableView&,
                                                                                      const ui::IndexPath&)
{
    // Every row gets the same style whatever its index path.
    return editingStyle;
}

void EMSearchDisplayController::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    if (didSelectRowAtIndexPathCompletion) {
        // Without a block, selecting a row does nothing; deselecting below behaves the same way.
        didSelectRowAtIndexPathCompletion(tableView, indexPath);
    }
}

void EMSearchDisplayController::didDeselectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    if (didDeselectRowAtIndexPathCompletion) {
        didDeselectRowAtIndexPathCompletion(tableView, indexPath);
    }
}
