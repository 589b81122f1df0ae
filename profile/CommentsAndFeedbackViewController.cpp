/*
 * Builds the feedback category list. On load it creates a grouped table that fills the screen,
 * fills it with five fixed titles and their subtitles, and acts as the table's data source and
 * delegate. Each row shows a title, its subtitle on the right and a disclosure arrow, and every
 * section header carries the same small grey text. Picking a row pushes a new feedback form titled
 * with that category and given the type from typeOfRow, then clears the selection.
 */
#include "profile/CommentsAndFeedbackViewController.h"

#include <algorithm>

#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "profile/AnyProblemViewController.h"
#include "profile/ProfileColors.h"

CommentsAndFeedbackViewController::CommentsAndFeedbackViewController()
{
    // Set here so that it already applies when the screen is pushed.
    setHidesBottomBarWhenPushed(true);
}

void CommentsAndFeedbackViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    // The table has to exist before getDataSource runs; otherwise its reload has nothing to
    // refresh and the rows only appear on a later reload.
    AllController();
    getDataSource();
}

void CommentsAndFeedbackViewController::AllController()
{
    // The table starts at the full screen size. Its real size then comes from the page through the
    // autoresizing mask.
    const ui::Rect screen = ui::Screen::bounds();
    comments = std::make_shared<ui::TableView>(ui::Rect(0, 0, screen.width(), screen.height()),
                                               ui::TableViewStyle::Grouped);
    // The page starts below the bar: the table follows the page's size, so its end can be reached.
    comments->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    auto me = sharedController();
    // The aliasing shared_ptr shares the controller's ownership but points at the chosen base. The
    // static_cast is needed because, with several bases, that base's address can differ from the
    // controller's own address.
    comments->setDataSource(std::shared_ptr<ui::TableViewDataSource>(me, static_cast<ui::TableViewDataSource*>(this)));
    comments->setDelegate(std::shared_ptr<ui::TableViewDelegate>(me, static_cast<ui::TableViewDelegate*>(this)));
    comments->setBackgroundColor(profile_colors::kPageGrey);
    view()->addSubview(comments);
}

void CommentsAndFeedbackViewController::getDataSource()
{
    // Titles and subtitles are paired by index, so row n shows element n of each array.
    commentsdataArray = {"程序有问题", "产品有问题", "界面不够美", "内容吸引力不够", "点赞/吐槽/idea"};
    commentsadtaArray2 = {"@程序哥哥", "@产品妹妹", "@设计妹妹", "@主编妹妹", "@Boss大大"};
    if (comments) {
        comments->reloadData();
    }
}

int CommentsAndFeedbackViewController::numberOfRowsInSection(ui::TableView&, int)
{
    // The shorter of the two arrays sets the row count, so cellForRowAtIndexPath never reads past
    // the end of either. The section number is ignored.
    return int(std::min(commentsdataArray.size(), commentsadtaArray2.size()));
}

std::shared_ptr<ui::TableViewCell> CommentsAndFeedbackViewController::cellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& indexPath)
{
    // Every cell uses one identifier and the Value1 style, so a reused cell already has its detail
    // label on the right.
    auto cell = table.dequeueReusableCell("CellIn");
    if (!cell) {
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Value1, "CellIn");
    }
    cell->textLabel()->setText(commentsdataArray[size_t(indexPath.row)]);
    cell->detailTextLabel()->setText(commentsadtaArray2[size_t(indexPath.row)]);
    cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    return cell;
}

double CommentsAndFeedbackViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    return 45;
}

double CommentsAndFeedbackViewController::heightForHeaderInSection(ui::TableView&, int)
{
    return 60;
}

double CommentsAndFeedbackViewController::heightForFooterInSection(ui::TableView&, int)
{
    // A near-zero footer height, so almost no gap is left below each section.
    return 1e-11;
}

std::shared_ptr<ui::View> CommentsAndFeedbackViewController::viewForHeaderInSection(ui::TableView& table, int)
{
    // The 180-wide, multi-line label is centred in the 60-high header, at half the table width and
    // y 30. Longer text wraps onto more lines.
    auto header = std::make_shared<ui::View>(ui::Rect(0, 0, table.width(), 60));
    auto label = std::make_shared<ui::Label>(ui::Rect(0, 0, 180, 60));
    label->setCenter(ui::Point{table.width() / 2, 30});
    label->setNumberOfLines(0);
    label->setTextAlignment(platform::TextAlignment::Center);
    label->setFont(platform::Font::systemFont(11));
    label->setTextColor(platform::Color::rgb(154, 154, 154));
    label->setText(kHeaderText);
    header->addSubview(label);
    return header;
}

void CommentsAndFeedbackViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath)
{
    const size_t row = size_t(indexPath.row);
    // A row past the end of the title list opens nothing, but it is still deselected below.
    if (row < commentsdataArray.size()) {
        auto form = std::make_shared<AnyProblemViewController>();
        form->setTitle(commentsdataArray[row]);
        // Row 0 gets type "1" and row 4 gets type "5".
        form->setComplainNumber(typeOfRow(row));
        // Without a navigation controller, the form is created and then dropped without being
        // shown.
        if (auto* nav = navigationController()) {
            nav->pushViewController(form, true);
        }
    }
    table.deselectRowAtIndexPath(indexPath, false);
}
