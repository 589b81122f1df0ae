#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/routes/ScreenRoutes.h"
#include "foundation/menus/TvDropdownMenu.h"
#include "foundation/screens/BaseTableViewController.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

// A row of the title drop-down list: one title label.
class PostDropDownMenuCell : public ui::TableViewCell {
public:
    explicit PostDropDownMenuCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                  const std::string& reuseIdentifier = "PostDropDownMenuCell");
    std::string className() const override { return "PostDropDownMenuCell"; }
    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
    void layoutSubviews() override;

private:
    std::shared_ptr<ui::Label> titleLabel_;
};

// A list of titles inside a TvDropdownMenu popover: the current row is drawn
// in the highlight colour; a tap calls TvMenuBlock with the row, then closes
// the popover. The opener sizes the list's view.
class WJPostDropdownMenuWithTitleVC : public BaseTableViewController, public routes::WJPostDropdownMenuWithTitleVC {
public:
    static constexpr double kRowHeight = 45;
    // The current row's title colour.
    static platform::Color highlightColor() { return platform::Color::rgb(247, 227, 137); }

    std::string className() const override { return "WJPostDropdownMenuWithTitleVC"; }

    std::vector<std::string> titleDataSourceArr;
    // Set by no opener and not shown.
    std::vector<std::string> imageDataSourceArr;
    std::function<void(int64_t row)> TvMenuBlock;
    int64_t selectedRow = 0;

    std::shared_ptr<TvDropdownMenu> menu() const { return menu_.lock(); }
    void setMenu(const std::shared_ptr<TvDropdownMenu>& menu) override { menu_ = menu; }
    void setTitleDataSourceArr(const std::vector<std::string>& titles) override { titleDataSourceArr = titles; }
    void setSelectedRow(int64_t row) override { selectedRow = row; }
    void setTvMenuBlock(std::function<void(int64_t row)> block) override { TvMenuBlock = std::move(block); }

    void viewDidLoad() override;
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    // The menu holds this list; the list refers back to it weakly.
    std::weak_ptr<TvDropdownMenu> menu_;
};
