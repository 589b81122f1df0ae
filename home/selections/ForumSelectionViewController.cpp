/*
 * Builds a fixed six-row table screen. viewDidLoad styles the navigation bar, builds the table and
 * then adds a search button. Row 0 uses the today cell, row 1 the yesterday cell, and the
 * remaining rows the date cell; heights come from heightForRow. The table receives its delegate
 * and data source as aliasing shared pointers: they point at this controller's base parts but
 * share ownership with the controller itself.
 */
#include "home/selections/ForumSelectionViewController.h"

#include "home/selections/DateSelectionTableViewCell.h"
#include "home/selections/TodaySelectionTableViewCell.h"
#include "home/selections/YesterdaySelectionTableViewCell.h"
#include "platform/graphics/Image.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

namespace {

const char* const kTodayCell = "TodaySelectionCell";
const char* const kYesterdayCell = "YesterdaySelectionCell";
const char* const kDateCell = "DateSelectionCell";

}  // namespace

void ForumSelectionViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    view()->setBackgroundColor(platform::Color::white());
    if (auto* nav = navigationController()) {
        nav->navigationBar()->setTranslucent(false);
        nav->navigationBar()->setBackgroundColor(platform::Color::white());
    }
    setUpAllController();
    setUpNavigationItems();
}

void ForumSelectionViewController::setUpAllController()
{
    const ui::Rect screen = ui::Screen::bounds();
    auto me = std::static_pointer_cast<ForumSelectionViewController>(sharedController());
    tableview = std::make_shared<ui::TableView>(ui::Rect(0, 0, screen.width(), screen.height() - 64),
                                                ui::TableViewStyle::Plain);
    tableview->setBackgroundColor(platform::Color::rgb(238, 238, 238));
    tableview->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tableview->setDelegate(std::shared_ptr<ui::TableViewDelegate>(me, static_cast<ui::TableViewDelegate*>(this)));
    tableview->setDataSource(std::shared_ptr<ui::TableViewDataSource>(me, static_cast<ui::TableViewDataSource*>(this)));
    tableview->registerClass<TodaySelectionTableViewCell>(kTodayCell);
    tableview->registerClass<YesterdaySelectionTableViewCell>(kYesterdayCell);
    tableview->registerClass<DateSelectionTableViewCell>(kDateCell);
    view()->addSubview(tableview);
}

void ForumSelectionViewController::setUpNavigationItems()
{
    // Kept weak so the button's closure does not keep the controller alive; once the controller is
    // gone, a tap does nothing.
    std::weak_ptr<ForumSelectionViewController> weak =
        std::static_pointer_cast<ForumSelectionViewController>(sharedController());
    navigationItem().setRightBarButtonItem(ui::BarButtonItem::withImage(
        platform::Image::named("navbar_search"),
        [weak](ui::BarButtonItem&) {
            if (auto screen = weak.lock()) {
                screen->setSearch();
            }
        },
        ui::BarButtonItemStyle::Done));
}

int ForumSelectionViewController::numberOfRowsInSection(ui::TableView&, int)
{
    return kRowCount;
}

std::shared_ptr<ui::TableViewCell> ForumSelectionViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                       const ui::IndexPath& indexPath)
{
    // Row 0 maps to today, row 1 to yesterday, and rows 2 to 5 to dated cells.
    const char* identifier = indexPath.row == 0 ? kTodayCell : indexPath.row == 1 ? kYesterdayCell : kDateCell;
    auto cell = table.dequeueReusableCell(identifier, indexPath);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    return cell;
}

double ForumSelectionViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    // Gives 318 for row 0 and 312 for every other row.
    return heightForRow(indexPath.row);
}

void ForumSelectionViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath)
{
    // Only clears the highlight; no row opens anything.
    table.deselectRowAtIndexPath(indexPath, true);
}
