#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/menus/TvDropdownMenu.h"
#include "platform/graphics/Image.h"
#include "platform/ui/TableViewController.h"

// A dropdown list of an icon and a title per row (44 points high). A choice
// runs the closure with the row index, then closes the hosting menu.
class TvDropDownMenuWithImageVc : public ui::TableViewController {
public:
    std::string className() const override { return "TvDropDownMenuWithImageVc"; }

    void setMenu(std::shared_ptr<TvDropdownMenu> menu) { menu_ = menu; }
    std::shared_ptr<TvDropdownMenu> menu() const { return menu_.lock(); }
    std::vector<std::string> titleDataSourceArr;
    std::vector<platform::ImagePtr> imageDataSourceArr;
    std::function<void(int index)> TvMenuBlock;

    void viewDidLoad() override;
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    // The menu holds this screen; the screen refers back to it weakly.
    std::weak_ptr<TvDropdownMenu> menu_;
};
