/*
 * Declares a search controller that acts as its own results data source and table delegate, with
 * public fields that a caller fills to shape the rows. The caller must keep resultsSource in step
 * with the search, because its size is the row count. The blocks should be set before the table
 * asks for rows.
 */
#pragma once

#include <any>
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/SearchDisplayController.h"

// A search display controller that answers its own results table from
// `resultsSource`, handing every row decision to blocks: without them rows
// are plain reused cells 50 points high, none editable.
class EMSearchDisplayController : public ui::SearchDisplayController,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate {
public:
    using CellBlock = std::function<std::shared_ptr<ui::TableViewCell>(ui::TableView&, const ui::IndexPath&)>;
    using BoolBlock = std::function<bool(ui::TableView&, const ui::IndexPath&)>;
    using HeightBlock = std::function<double(ui::TableView&, const ui::IndexPath&)>;
    using RowBlock = std::function<void(ui::TableView&, const ui::IndexPath&)>;

    // Building one directly skips the data-source and delegate wiring; create does that wiring.
    EMSearchDisplayController(std::shared_ptr<ui::SearchBar> bar, ui::ViewController* contents);
    static std::shared_ptr<EMSearchDisplayController> create(std::shared_ptr<ui::SearchBar> bar,
                                                             ui::ViewController* contents);

    // Items of any type. The controller reads only their count, so the cell and selection blocks
    // must look items up by the index path's row themselves.
    std::vector<std::any> resultsSource;
    // Defaults to Delete, but a row reaches editing only when canEditRowAtIndexPathBlock returns
    // true for it.
    ui::TableViewCellEditingStyle editingStyle = ui::TableViewCellEditingStyle::Delete;
    // When set, it alone makes each cell, with no dequeue or default cell.
    CellBlock cellForRowAtIndexPathCompletion;
    BoolBlock canEditRowAtIndexPathBlock;
    HeightBlock heightForRowAtIndexPathCompletion;
    RowBlock didSelectRowAtIndexPathCompletion;
    RowBlock didDeselectRowAtIndexPathCompletion;

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    bool canEditRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    ui::TableViewCellEditingStyle editingStyleForRowAtIndexPath(ui::TableView& tableView,
                                                               const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didDeselectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
};
