/*
 * Drives the image dropdown list: the titles decide the row count, each row is filled from the
 * parallel title and image arrays, and a selection is routed through the hosting menu. The menu
 * runs the closure only while its screen still shows, then closes itself.
 */
#include "foundation/menus/TvDropDownMenuWithImageVc.h"

#include "foundation/menus/TvDropDownMenuCell.h"
#include "platform/ui/Label.h"

void TvDropDownMenuWithImageVc::viewDidLoad()
{
    TableViewController::viewDidLoad();
    auto& table = tableView();
    table->setBackgroundColor(platform::Color::clear());
    view()->setBackgroundColor(platform::Color::clear());
    table->setShowsVerticalScrollIndicator(false);
    table->setSeparatorColor(platform::Color::rgb(70, 70, 70));
    table->setBounces(false);
    // The identifier matches the one cellForRowAtIndexPath dequeues, which casts the result to
    // TvDropDownMenuCell.
    table->registerClass<TvDropDownMenuCell>("TvDropDownMenuCell");
}

int TvDropDownMenuWithImageVc::numberOfRowsInSection(ui::TableView&, int)
{
    return int(titleDataSourceArr.size());
}

std::shared_ptr<ui::TableViewCell> TvDropDownMenuWithImageVc::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                     const ui::IndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<TvDropDownMenuCell>(
        tableView.dequeueReusableCell("TvDropDownMenuCell", indexPath));
    cell->setBackgroundColor(platform::Color::rgb(95, 95, 95, 0.01));
    cell->textLabel()->setTextColor(platform::Color::white());
    cell->textLabel()->setFont(platform::Font::boldSystemFont(17));
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    const size_t row = size_t(indexPath.row);
    // The images may be fewer than the titles; a row past their end shows no icon, while a title
    // must exist for every row.
    cell->indicatorImageView()->setImage(row < imageDataSourceArr.size() ? imageDataSourceArr[row] : nullptr);
    cell->titleLabel()->setText(titleDataSourceArr.at(row));
    return cell;
}

void TvDropDownMenuWithImageVc::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    // The menu holds this screen, and closing it may release that hold; this reference keeps the
    // screen alive until the selection is done.
    auto keep = sharedController();
    const int row = indexPath.row;
    // The closure captures a copy of the block and the row, not this, so it never reaches into the
    // screen.
    auto block = TvMenuBlock;
    auto act = [block, row] {
        if (block) {
            block(row);
        }
    };
    // Through the menu: a row chosen once its screen went runs nothing.
    if (auto m = menu()) {
        m->choose(act);
    } else {
        // Without a menu there is no screen to check, so the choice runs directly.
        act();
    }
}
