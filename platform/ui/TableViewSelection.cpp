// Selection of the table's rows, from code and by taps, and the touches that
// highlight a row and select it when the finger lifts over it.

#include "platform/ui/TableView.h"

namespace ui {

// --- Selection -------------------------------------------------------------------------

std::optional<IndexPath> TableView::indexPathForSelectedRow() const
{
    // Returns the lowest selected path in the set's order, not the most recently selected one.
    if (selectedRows_.empty()) {
        return std::nullopt;
    }
    return *selectedRows_.begin();
}

std::vector<IndexPath> TableView::indexPathsForSelectedRows() const
{
    return std::vector<IndexPath>(selectedRows_.begin(), selectedRows_.end());
}

void TableView::selectRowAtIndexPath(const IndexPath& indexPath, bool animated, TableViewScrollPosition position)
{
    // Selection from code makes no will or did calls to the delegate, and works while editing even
    // when selection is otherwise off.
    if (!validIndexPath(indexPath) || (!allowsSelection_ && !editing_)) {
        return;
    }
    if (!multipleSelectionFor(indexPath)) {
        // Deselects from a copy, because deselectRowAtIndexPath erases from selectedRows_ while
        // the loop runs.
        for (const auto& other : std::vector<IndexPath>(selectedRows_.begin(), selectedRows_.end())) {
            if (!(other == indexPath)) {
                deselectRowAtIndexPath(other, animated);
            }
        }
    }
    selectedRows_.insert(indexPath);
    if (position != TableViewScrollPosition::None) {
        scrollToRowAtIndexPath(indexPath, position, animated);
    }
    // Only a cell in view is updated; the path stays in selectedRows_ either way.
    auto it = visibleCells_.find(indexPath);
    if (it != visibleCells_.end() && !it->second->isSelected()) {
        it->second->setSelected(true, animated);
    }
}

void TableView::deselectRowAtIndexPath(const IndexPath& indexPath, bool animated)
{
    selectedRows_.erase(indexPath);
    auto it = visibleCells_.find(indexPath);
    if (it != visibleCells_.end() && it->second->isSelected()) {
        auto cell = it->second;
        cell->setSelected(false, animated);
    }
}

// Acts like a tap that lifts at once: the same checks as touchesBegan, a highlight switched on and
// off with the delegate told of both, then the delegate's redirect and selectFromUser. Returns
// false when the tap is refused or takes a row out of a multiple selection.
bool TableView::tapRowAtIndexPath(const IndexPath& indexPath)
{
    if (!validIndexPath(indexPath)) {
        return false;
    }
    if (!canTapSelectRowAtIndexPath(indexPath)) {
        return false;
    }
    // The strong reference keeps the table alive through delegate calls that might release it.
    auto self = weak_from_this().lock();
    ensureTiled();
    auto d = lockedTableDelegate();
    if (d && !d->shouldHighlightRowAtIndexPath(*this, indexPath)) {
        return false;
    }
    if (auto cell = cellForRowAtIndexPath(indexPath)) {
        cell->setHighlighted(true, false);
        if (d) {
            d->didHighlightRowAtIndexPath(*this, indexPath);
        }
        cell->setHighlighted(false, false);
        if (d) {
            d->didUnhighlightRowAtIndexPath(*this, indexPath);
        }
    }
    // Without a delegate the tapped row is the target; a delegate may name another row or return
    // nothing to cancel.
    std::optional<IndexPath> target = d ? d->willSelectRowAtIndexPath(*this, indexPath) : indexPath;
    if (!target || !validIndexPath(*target)) {
        return false;
    }
    return selectFromUser(*target);
}

TableViewCellEditingStyle TableView::editingStyleOf(const IndexPath& indexPath)
{
    auto d = lockedTableDelegate();
    // Without a delegate every row counts as a Delete row.
    return d ? d->editingStyleForRowAtIndexPath(*this, indexPath) : TableViewCellEditingStyle::Delete;
}

bool TableView::multipleSelectionFor(const IndexPath& indexPath)
{
    if (!editing_) {
        return allowsMultipleSelection_;
    }
    return allowsMultipleSelectionDuringEditing_ || editingStyleOf(indexPath) == TableViewCellEditingStyle::MultiSelect;
}

// Outside editing this follows allowsSelection_. While editing, allowsSelectionDuringEditing_
// admits every row; otherwise only rows the data source lets edit, and only when multiple
// selection during editing is on or the row's style is MultiSelect.
bool TableView::canTapSelectRowAtIndexPath(const IndexPath& indexPath)
{
    if (!validIndexPath(indexPath)) {
        return false;
    }
    if (!editing_) {
        return allowsSelection_;
    }
    if (allowsSelectionDuringEditing_) {
        return true;
    }
    auto ds = lockedDataSource();
    bool editable = ds && ds->canEditRowAtIndexPath(*this, indexPath);
    return editable && (allowsMultipleSelectionDuringEditing_ ||
                        editingStyleOf(indexPath) == TableViewCellEditingStyle::MultiSelect);
}

bool TableView::selectFromUser(const IndexPath& target)
{
    auto self = weak_from_this().lock();
    auto d = lockedTableDelegate();
    bool multiple = multipleSelectionFor(target);
    // Returns false even when the delegate keeps the row or names another path to leave.
    if (multiple && selectedRows_.count(target)) {
        // A second tap on a row of a multiple selection takes it out.
        std::optional<IndexPath> leave = d ? d->willDeselectRowAtIndexPath(*this, target) : target;
        if (leave && selectedRows_.count(*leave)) {
            deselectRowAtIndexPath(*leave, false);
            if (d) {
                d->didDeselectRowAtIndexPath(*this, *leave);
            }
        }
        return false;
    }
    if (!multiple) {
        // Each other selected row is offered to willDeselect: a nullopt answer keeps it selected,
        // and a returned path is deselected in its place.
        for (const auto& other : std::vector<IndexPath>(selectedRows_.begin(), selectedRows_.end())) {
            if (other == target) {
                continue;
            }
            std::optional<IndexPath> leave = d ? d->willDeselectRowAtIndexPath(*this, other) : other;
            if (!leave) {
                continue;
            }
            deselectRowAtIndexPath(*leave, false);
            if (d) {
                d->didDeselectRowAtIndexPath(*this, *leave);
            }
        }
    }
    // Inserting an already selected row changes nothing, but didSelect still fires.
    selectedRows_.insert(target);
    if (auto cell = cellForRowAtIndexPath(target)) {
        if (!cell->isSelected()) {
            cell->setSelected(true, false);
        }
    }
    if (d) {
        d->didSelectRowAtIndexPath(*this, target);
    }
    return true;
}

void TableView::tapAccessoryButtonForRowAtIndexPath(const IndexPath& indexPath)
{
    if (!validIndexPath(indexPath)) {
        return;
    }
    if (auto d = lockedTableDelegate()) {
        // Only the delegate is told; the selection stays as it is.
        d->accessoryButtonTappedForRowWithIndexPath(*this, indexPath);
    }
}

// --- Touches --------------------------------------------------------------------------------

void TableView::touchesBegan(const std::vector<Touch>& touches, const Event& event)
{
    // A new touch forgets the row pressed by any earlier one.
    touchedRow_.reset();
    if (touches.empty()) {
        return;
    }
    if (swipedRow_) {
        // A touch outside the open row's buttons closes it and does nothing else.
        hideDeleteConfirmation();
        // The flag makes the matching touchesEnded return early, so this touch cannot select the
        // row under it.
        swallowTouch_ = true;
        return;
    }
    swallowTouch_ = false;
    Point p = touches.front().locationInView(this);
    touchStart_ = p;
    auto path = indexPathForRowAtPoint(p);
    if (!path) {
        return;
    }
    // A row that cannot be selected gets no highlight and no touchedRow_, so touchesEnded has
    // nothing to act on.
    if (!canTapSelectRowAtIndexPath(*path)) {
        return;
    }
    auto d = lockedTableDelegate();
    if (d && !d->shouldHighlightRowAtIndexPath(*this, *path)) {
        return;
    }
    touchedRow_ = path;
    if (auto cell = cellForRowAtIndexPath(*path)) {
        cell->setHighlighted(true, false);
    }
    if (d) {
        d->didHighlightRowAtIndexPath(*this, *path);
    }
}

// Moving leaves the highlight on; whether the row is chosen depends only on where the finger
// lifts.
void TableView::touchesMoved(const std::vector<Touch>& touches, const Event& event)
{
}

void TableView::touchesEnded(const std::vector<Touch>& touches, const Event& event)
{
    if (swallowTouch_) {
        swallowTouch_ = false;
        return;
    }
    if (!touchedRow_ || touches.empty()) {
        return;
    }
    IndexPath path = *touchedRow_;
    touchedRow_.reset();
    auto self = weak_from_this().lock();
    if (auto cell = cellForRowAtIndexPath(path)) {
        // The highlight goes off whether or not the touch selects.
        cell->setHighlighted(false, false);
    }
    auto d = lockedTableDelegate();
    if (d) {
        d->didUnhighlightRowAtIndexPath(*this, path);
    }
    Point p = touches.front().locationInView(this);
    auto now = indexPathForRowAtPoint(p);
    // Selects only if the finger lifts over the row it pressed: a press on 0-3 lifted over 0-4
    // just ends the highlight.
    if (!now || !(*now == path)) {
        return;
    }
    std::optional<IndexPath> target = d ? d->willSelectRowAtIndexPath(*this, path) : path;
    if (!target || !validIndexPath(*target)) {
        return;
    }
    selectFromUser(*target);
}

void TableView::touchesCancelled(const std::vector<Touch>& touches, const Event& event)
{
    // A cancelled touch ends the highlight and never selects.
    swallowTouch_ = false;
    if (!touchedRow_) {
        return;
    }
    IndexPath path = *touchedRow_;
    touchedRow_.reset();
    if (auto cell = cellForRowAtIndexPath(path)) {
        cell->setHighlighted(false, false);
    }
    if (auto d = lockedTableDelegate()) {
        d->didUnhighlightRowAtIndexPath(*this, path);
    }
}

}  // namespace ui
