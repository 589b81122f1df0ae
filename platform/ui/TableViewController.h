#pragma once

#include <memory>

#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

namespace ui {

// A screen whose view is a table and which is that table's data source and
// delegate. Subclasses answer the rows; overrides of viewWillAppear call
// this class's first.
class TableViewController : public ViewController, public TableViewDataSource, public TableViewDelegate {
public:
    explicit TableViewController(TableViewStyle style = TableViewStyle::Plain);

    std::string className() const override { return "TableViewController"; }

    // The table (loads the view on first use).
    const std::shared_ptr<TableView>& tableView();
    TableViewStyle tableViewStyle() const { return style_; }

    // Rows selected when the screen leaves are deselected, animated, when it comes back.
    bool clearsSelectionOnViewWillAppear() const { return clearsSelectionOnViewWillAppear_; }
    void setClearsSelectionOnViewWillAppear(bool on) { clearsSelectionOnViewWillAppear_ = on; }

    void loadView() override;
    void viewWillAppear(bool animated) override;

    // No rows until a subclass says otherwise.
    int numberOfRowsInSection(TableView& tableView, int section) override { return 0; }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) override
    {
        return nullptr;
    }

private:
    TableViewStyle style_;
    std::shared_ptr<TableView> tableView_;
    bool clearsSelectionOnViewWillAppear_ = true;
};

}  // namespace ui
