/*
 * Backs a dropdown menu's table of plain titles: row count and texts come from titleDataSourceArr,
 * row height from cellHeight, and a tap hands the row index to myMenuTitleBlock and turns that
 * row's title yellow. When a menu is attached, the tap's action goes through the menu's choose;
 * otherwise it runs at once.
 */
#include "foundation/menus/TvTitleMenuViewController.h"

#include "platform/ui/Label.h"

void TvTitleMenuViewController::viewDidLoad()
{
    TableViewController::viewDidLoad();
    auto& table = tableView();
    table->setBackgroundColor(platform::Color::clear());
    view()->setBackgroundColor(platform::Color::clear());
    table->setShowsVerticalScrollIndicator(false);
    table->setSeparatorColor(platform::Color::rgb(70, 70, 70));
    table->setBounces(false);
}

int TvTitleMenuViewController::numberOfRowsInSection(ui::TableView&, int)
{
    return int(titleDataSourceArr.size());
}

std::shared_ptr<ui::TableViewCell> TvTitleMenuViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                     const ui::IndexPath& indexPath)
{
    // Cells are shared under the single identifier "ID", and colours and font are set only when a
    // cell is first made, so reused cells keep them.
    auto cell = tableView.dequeueReusableCell("ID");
    if (!cell) {
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Subtitle, "ID");
        cell->setBackgroundColor(platform::Color::rgb(95, 95, 95, 0.01));
        cell->textLabel()->setTextColor(platform::Color::white());
        cell->textLabel()->setFont(platform::Font::systemFont(16));
    }
    // Set on every pass because a reused cell may still carry another row's title.
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // at() checks the row: a row at or past the list's size throws std::out_of_range.
    cell->textLabel()->setText(titleDataSourceArr.at(size_t(indexPath.row)));
    return cell;
}

double TvTitleMenuViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    // The default of 0 gives 50; any other value, negative included, is returned as it is.
    return cellHeight == 0 ? 50 : cellHeight;
}

void TvTitleMenuViewController::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    auto keep = sharedController();
    const int row = indexPath.row;
    // Block and row are copied and the cell held weakly, so the action may run later without
    // touching the controller or keeping the cell alive; a freed cell only skips the colouring.
    auto block = myMenuTitleBlock;
    std::weak_ptr<ui::TableViewCell> cell = tableView.cellForRowAtIndexPath(indexPath);
    auto act = [block, row, cell] {
        if (block) {
            block(row);
        }
        if (auto shown = cell.lock()) {
            shown->textLabel()->setTextColor(platform::Color::rgb(248, 215, 28));
        }
    };
    // Through the menu: a row chosen once its screen went runs nothing.
    if (auto m = menu()) {
        m->choose(act);
    } else {
        act();
    }
}
