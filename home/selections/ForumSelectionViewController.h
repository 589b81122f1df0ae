#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

// A fixed showcase of forum selections by day: a today row, a yesterday row
// and four dated rows, each a date band above a strip of sample cards. It
// loads nothing and opens nothing.
class ForumSelectionViewController : public ui::ViewController,
                                     public ui::TableViewDataSource,
                                     public ui::TableViewDelegate {
public:
    static constexpr int kRowCount = 6;

    std::string className() const override { return "ForumSelectionViewController"; }

    std::shared_ptr<ui::TableView> tableview;

    void viewDidLoad() override;
    void setUpAllController();
    void setUpNavigationItems();
    void setSearch() {}

    static double heightForRow(int row) { return row == 0 ? 318 : 312; }

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
};
