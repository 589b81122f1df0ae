// Editing the table's rows: editing mode, and the buttons a sideways swipe opens
// behind a row (delete or the delegate's actions).

#include <cmath>

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/TableView.h"

namespace ui {

// --- Editing -------------------------------------------------------------------------------

void TableView::setEditing(bool editing, bool animated)
{
    // Any open swipe closes on every call, even when the mode does not change.
    hideDeleteConfirmation();
    if (editing_ == editing) {
        return;
    }
    editing_ = editing;
    // Iterates over a copy of visibleCells_, so callbacks that change the map during configureCell
    // or setEditing cannot invalidate the loop.
    for (auto& [path, cell] : std::map<IndexPath, std::shared_ptr<TableViewCell>>(visibleCells_)) {
        configureCell(*cell, path);
        cell->setEditing(editing, animated);
    }
}

bool TableView::canSwipeRowAtIndexPath(const IndexPath& indexPath)
{
    // A row can be swiped open only outside editing mode, and only when it is in range and the
    // data source allows editing it.
    if (!validIndexPath(indexPath) || editing_) {
        return false;
    }
    auto ds = lockedDataSource();
    if (!ds || !ds->canEditRowAtIndexPath(*this, indexPath)) {
        return false;
    }
    auto d = lockedTableDelegate();
    // With no delegate, or a delegate asking for Delete, the swipe shows a delete button.
    // Otherwise the delegate must offer at least one action.
    if (!d || d->editingStyleForRowAtIndexPath(*this, indexPath) == TableViewCellEditingStyle::Delete) {
        return true;
    }
    return !d->editActionsForRowAtIndexPath(*this, indexPath).empty();
}

bool TableView::swipeToDeleteRowAtIndexPath(const IndexPath& indexPath)
{
    // Holds a strong reference so that delegate callbacks cannot destroy the table partway
    // through.
    auto self = weak_from_this().lock();
    if (!canSwipeRowAtIndexPath(indexPath)) {
        return false;
    }
    auto d = lockedTableDelegate();
    auto actions = d ? d->editActionsForRowAtIndexPath(*this, indexPath) : std::vector<TableViewRowAction>();
    hideDeleteConfirmation();
    // Scrolls the row fully into view without animation so that it gets a cell. A row that still
    // has no cell makes the swipe fail.
    scrollToRowAtIndexPath(indexPath, TableViewScrollPosition::None, false);
    auto cell = cellForRowAtIndexPath(indexPath);
    if (!cell) {
        return false;
    }
    if (d) {
        d->willBeginEditingRowAtIndexPath(*this, indexPath);
    }
    // With no custom actions there is one Destructive button, titled by the delegate or by
    // kDefaultDeleteTitle. Its empty handler makes runConfirmationButton commit a Delete through
    // the data source.
    if (actions.empty()) {
        TableViewRowAction remove;
        remove.style = TableViewRowAction::Style::Destructive;
        remove.title = d ? d->titleForDeleteConfirmationButtonForRowAtIndexPath(*this, indexPath)
                         : std::string(kDefaultDeleteTitle);
        actions.push_back(std::move(remove));
    }
    std::vector<std::shared_ptr<View>> buttons;
    // Buttons capture only weak references and their own index (0, 1, … in action order). A button
    // tapped after its table or cell is gone does nothing.
    std::weak_ptr<Responder> weakTable = weak_from_this();
    std::weak_ptr<Responder> weakCell = cell->weak_from_this();
    for (size_t i = 0; i < actions.size(); ++i) {
        auto button = TableViewCell::makeConfirmationButton(actions[i], [weakTable, weakCell, i] {
            auto table = std::static_pointer_cast<TableView>(weakTable.lock());
            auto tapped = std::static_pointer_cast<TableViewCell>(weakCell.lock());
            if (table && tapped) {
                table->runConfirmationButton(tapped.get(), i);
            }
        });
        buttons.push_back(button);
    }
    cell->showConfirmation(std::move(buttons), std::move(actions));
    // Records the open row, which hideDeleteConfirmation, tapDeleteConfirmationButton and tile
    // rely on.
    swipedRow_ = indexPath;
    return true;
}

void TableView::hideDeleteConfirmation()
{
    if (!swipedRow_) {
        return;
    }
    IndexPath path = *swipedRow_;
    // The row is forgotten before calling out, so a re-entrant hide sees nothing open and the
    // delegate is told only once.
    swipedRow_.reset();
    auto it = visibleCells_.find(path);
    if (it != visibleCells_.end()) {
        it->second->hideConfirmation();
    }
    if (auto d = lockedTableDelegate()) {
        d->didEndEditingRowAtIndexPath(*this, path);
    }
}

bool TableView::tapDeleteConfirmationButton(size_t index)
{
    if (!swipedRow_) {
        return false;
    }
    auto cell = cellForRowAtIndexPath(*swipedRow_);
    // Fails when no cell is visible for the open row or the index is past its buttons.
    if (!cell || index >= cell->confirmationActions_.size()) {
        return false;
    }
    runConfirmationButton(cell.get(), index);
    return true;
}

void TableView::runConfirmationButton(const TableViewCell* cell, size_t index)
{
    auto self = weak_from_this().lock();
    auto path = indexPathForCell(cell);
    if (!path || index >= cell->confirmationActions_.size()) {
        return;
    }
    // A copy, so the action stays usable even if hiding the confirmation changes the cell's stored
    // actions.
    TableViewRowAction action = cell->confirmationActions_[index];
    // The row closes first; the data source then changes the rows.
    swipedRow_.reset();
    if (auto shown = cellForRowAtIndexPath(*path)) {
        shown->hideConfirmation();
    }
    // A handler takes over the whole action. Without one, the row is deleted through
    // commitEditingStyle.
    if (action.handler) {
        action.handler(action, *path);
    } else if (auto ds = lockedDataSource()) {
        ds->commitEditingStyle(*this, TableViewCellEditingStyle::Delete, *path);
    }
    if (auto d = lockedTableDelegate()) {
        d->didEndEditingRowAtIndexPath(*this, *path);
    }
}

void TableView::draggingWillBegin()
{
    hideDeleteConfirmation();
}

bool TableView::gestureRecognizerShouldBegin(GestureRecognizer& recognizer)
{
    PanGestureRecognizer* pan = panGestureRecognizer();
    if (&recognizer == pan && isScrollEnabled()) {
        Point t = pan->translationInView(nullptr);
        // A mostly sideways pan on a table that cannot scroll sideways is a row swipe. With a row
        // open it always begins, so that it can close the row. A rightward start is refused, and a
        // leftward one begins only over a swipeable row.
        if (std::abs(t.x) > std::abs(t.y) && !canScrollHorizontally()) {
            if (swipedRow_) {
                return true;
            }
            if (t.x >= 0) {
                return false;
            }
            Point now = pan->locationInView(this);
            // The touch's start point is its location minus the translation; for example, location
            // (200, 130) and translation (-40, 5) give (240, 125).
            auto row = indexPathForRowAtPoint({now.x - t.x, now.y - t.y});
            return row && canSwipeRowAtIndexPath(*row);
        }
    }
    return ScrollView::gestureRecognizerShouldBegin(recognizer);
}

void TableView::handlePan(PanGestureRecognizer& pan)
{
    // How far a sideways swipe must travel to open or close a row.
    constexpr double kSwipeDistance = 30;
    Point t = pan.translationInView(nullptr);
    switch (pan.state()) {
    case GestureState::Began:
        // The choice made at Began holds for the whole gesture, and a row swipe never reaches the
        // scroll view.
        rowSwipe_ = std::abs(t.x) > std::abs(t.y) && !canScrollHorizontally();
        if (rowSwipe_) {
            Point now = pan.locationInView(this);
            swipeStartRow_ = indexPathForRowAtPoint({now.x - t.x, now.y - t.y});
            return;
        }
        break;
    case GestureState::Changed:
        if (rowSwipe_) {
            return;
        }
        break;
    case GestureState::Ended:
    case GestureState::Cancelled:
    case GestureState::Failed:
        if (rowSwipe_) {
            rowSwipe_ = false;
            auto row = swipeStartRow_;
            swipeStartRow_.reset();
            if (pan.state() == GestureState::Ended) {
                // Only an ended gesture acts. At least 30 points to the left opens the start row,
                // and at least 30 to the right closes the open row. A translation of -20, or any
                // cancelled swipe, changes nothing.
                if (t.x <= -kSwipeDistance && row) {
                    swipeToDeleteRowAtIndexPath(*row);
                } else if (t.x >= kSwipeDistance) {
                    hideDeleteConfirmation();
                }
            }
            return;
        }
        break;
    default:
        break;
    }
    ScrollView::handlePan(pan);
}

}  // namespace ui
