/*
 * Shows a table of titles inside a TvDropdownMenu popover. Each PostDropDownMenuCell holds one
 * centred label, inset 8 points from each side. Rows are a fixed 45 points, and the row equal to
 * selectedRow gets the highlight colour. A tap recolours the tapped cell and then runs TvMenuBlock
 * with the row. The call goes through the hosting menu when one is set, and runs directly when
 * none is.
 */
#include "circles/compose/WJPostDropdownMenuWithTitleVC.h"

#include "foundation/menus/TvDropDownMenuCell.h"
#include "platform/ui/TableView.h"

PostDropDownMenuCell::PostDropDownMenuCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier)
{
    titleLabel_ = std::make_shared<ui::Label>();
    titleLabel_->setTextAlignment(platform::TextAlignment::Center);
    contentView()->addSubview(titleLabel_);
}

void PostDropDownMenuCell::layoutSubviews()
{
    ui::TableViewCell::layoutSubviews();
    const ui::Rect b = contentView()->bounds();
    // The label's width is clamped at zero for cells narrower than 16 points.
    titleLabel_->setFrame(ui::Rect(8, 0, std::max(0.0, b.width() - 16), b.height()));
}

void WJPostDropdownMenuWithTitleVC::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    view()->setBackgroundColor(platform::Color::clear());
    auto& table = tableView();
    table->setBackgroundColor(platform::Color::clear());
    table->setShowsVerticalScrollIndicator(false);
    table->setAlwaysBounceVertical(true);
    table->setSeparatorColor(platform::Color::rgb(70, 70, 70));
    // Both cell types are registered, but rows are only ever dequeued as PostDropDownMenuCell.
    table->registerClass<TvDropDownMenuCell>("TvDropDownMenuCell");
    table->registerClass<PostDropDownMenuCell>("PostDropDownMenuCell");
}

int WJPostDropdownMenuWithTitleVC::numberOfRowsInSection(ui::TableView&, int)
{
    // The section argument is ignored: every section reports the full title count.
    return int(titleDataSourceArr.size());
}

double WJPostDropdownMenuWithTitleVC::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    return kRowHeight;
}

std::shared_ptr<ui::TableViewCell> WJPostDropdownMenuWithTitleVC::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                         const ui::IndexPath& indexPath)
{
    // The cast relies on the registration done in viewDidLoad.
    auto cell =
        std::dynamic_pointer_cast<PostDropDownMenuCell>(tableView.dequeueReusableCell("PostDropDownMenuCell", indexPath));
    // An alpha of 0.01 leaves the cell almost fully transparent over the popover.
    cell->setBackgroundColor(platform::Color::rgb(95, 95, 95, 0.01));
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    const auto row = size_t(indexPath.row);
    // A row beyond the titles shows an empty label.
    cell->titleLabel()->setText(row < titleDataSourceArr.size() ? titleDataSourceArr[row] : std::string());
    cell->titleLabel()->setFont(platform::Font::boldSystemFont(16));
    cell->titleLabel()->setTextColor(int64_t(indexPath.row) == selectedRow ? highlightColor()
                                                                           : platform::Color::white());
    return cell;
}

void WJPostDropdownMenuWithTitleVC::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    // Keeps the controller alive while the menu may close and release it.
    auto keep = sharedController();
    BaseTableViewController::didSelectRowAtIndexPath(tableView, indexPath);
    // Only the tapped visible cell is recoloured; selectedRow itself is left unchanged.
    if (auto cell = std::dynamic_pointer_cast<PostDropDownMenuCell>(tableView.cellForRowAtIndexPath(indexPath))) {
        cell->titleLabel()->setTextColor(highlightColor());
    }
    const int row = indexPath.row;
    // A copy of the block, so act does not depend on this controller still existing.
    auto block = TvMenuBlock;
    auto act = [block, row] {
        if (block) {
            block(row);
        }
    };
    // Through the menu: a row chosen once its screen went runs nothing.
    if (auto hosting = menu()) {
        hosting->choose(act);
    } else {
        act();
    }
}
