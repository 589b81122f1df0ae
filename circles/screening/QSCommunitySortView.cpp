/*
 * Runs the sort pop-up. The constructor makes the overlay transparent, gives the table zero
 * height, makes this view the table's data source and delegate, and loads the four orders. show
 * and dismiss animate the alpha and the table's height together. Choosing a new row flips the
 * selection flags, redraws the table, tells the delegate and closes the pop-up shortly after. A
 * touch on the dimmed area also closes it.
 */
#include "circles/screening/QSCommunitySortView.h"

#include "circles/screening/QSCommunitySortCell.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Window.h"

namespace {

const char* const kSortCellIdentifier = "cellId";

}  // namespace

QSCommunitySortView::QSCommunitySortView(ui::Rect frame) : ui::View(frame)
{
    setAlpha(0);
    setBackgroundColor(platform::Color::rgbf(0, 0, 0, 0.6));
    // The table starts at zero height; only show gives it its rows' height.
    tableView_ = std::make_shared<ui::TableView>(ui::Rect(0, 0, ui::Screen::bounds().width(), 0),
                                                 ui::TableViewStyle::Plain);
    tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tableView_->setShowsVerticalScrollIndicator(false);
    tableView_->setBounces(false);
    tableView_->registerClass<QSCommunitySortCell>(kSortCellIdentifier);
    // The table lives inside this view, so it may hold it plainly.
    tableView_->setDataSource(static_cast<ui::TableViewDataSource*>(this));
    tableView_->setDelegate(static_cast<ui::TableViewDelegate*>(this));
    addSubview(tableView_);
    loadData();
}

void QSCommunitySortView::loadData()
{
    // The first entry starts selected; the sort codes do not follow row order, so the second row
    // sends 1.
    dataArray = {
        QSCommunitySortModel::qsCommunitySortModelWithTitle("按发帖时间", true, 2),
        QSCommunitySortModel::qsCommunitySortModelWithTitle("按最近更新", false, 1),
        QSCommunitySortModel::qsCommunitySortModelWithTitle("按回帖数", false, 3),
        QSCommunitySortModel::qsCommunitySortModelWithTitle("按点赞数", false, 4),
    };
    // oldModel must be the entry that starts selected, or the first choice would leave two rows
    // marked.
    oldModel = dataArray.front();
    tableView_->reloadData();
}

void QSCommunitySortView::show()
{
    showWithTop(currentTop);
}

void QSCommunitySortView::dismiss()
{
    dismissWithTop(currentTop);
}

void QSCommunitySortView::showWithTop(double top)
{
    currentTop = top;
    std::weak_ptr<ui::View> weak = sharedView();
    // The weak pointer lets the block skip its work if the view is gone by the time it runs; the
    // alpha and the height animate together over kAnimation.
    ui::animate(kAnimation, [this, weak] {
        if (weak.lock()) {
            setAlpha(1);
            tableView_->setHeight(kOpenHeight);
        }
    });
}

void QSCommunitySortView::dismissWithTop(double top)
{
    currentTop = top;
    std::weak_ptr<ui::View> weak = sharedView();
    ui::animate(kAnimation, [this, weak] {
        if (weak.lock()) {
            setAlpha(0);
            tableView_->setHeight(0);
        }
    });
}

void QSCommunitySortView::dismissNoAnimation()
{
    // Reaches the same end state as dismiss, applied at once.
    setAlpha(0);
    tableView_->setHeight(0);
}

int QSCommunitySortView::numberOfRowsInSection(ui::TableView&, int)
{
    // Always four rows; a row past the end of dataArray gets a blank cell from
    // cellForRowAtIndexPath.
    return 4;
}

std::shared_ptr<ui::TableViewCell> QSCommunitySortView::cellForRowAtIndexPath(ui::TableView& table,
                                                                              const ui::IndexPath& indexPath)
{
    auto cell = std::static_pointer_cast<QSCommunitySortCell>(table.dequeueReusableCell(kSortCellIdentifier, indexPath));
    const size_t row = size_t(indexPath.row);
    cell->updateWithQSCommunitySortModel(row < dataArray.size() ? dataArray[row] : nullptr);
    return cell;
}

double QSCommunitySortView::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    return kRowHeight;
}

void QSCommunitySortView::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    const size_t row = size_t(indexPath.row);
    if (row >= dataArray.size()) {
        return;
    }
    const auto model = dataArray[row];
    // Tapping the current order does nothing: no flip, no close and no delegate call.
    if (model == oldModel) {
        return;
    }
    // Flipping both flags keeps exactly one entry selected, provided only oldModel was selected
    // before.
    model->isSelected = !model->isSelected;
    if (oldModel) {
        oldModel->isSelected = !oldModel->isSelected;
    }
    oldModel = model;
    tableView_->reloadData();
    std::weak_ptr<ui::View> weak = sharedView();
    // The close runs kCloseDelay seconds later, after the delegate below has already heard the
    // choice; if the view is gone by then, nothing happens.
    platform::RunLoop::main().postDelayed(kCloseDelay, [weak] {
        if (auto view = std::static_pointer_cast<QSCommunitySortView>(weak.lock())) {
            view->dismiss();
        }
    });
    if (auto listener = delegate()) {
        listener->didSelectTheRowWithModel(model);
    }
}

void QSCommunitySortView::touchesBegan(const std::vector<ui::Touch>& touches, const ui::Event& event)
{
    // Only a touch on the dimmed area itself closes; the list's rows are its own.
    for (const auto& touch : touches) {
        if (touch.view.lock().get() == this) {
            dismiss();
            return;
        }
    }
    ui::View::touchesBegan(touches, event);
}
