// Changes of the table's data: a full reload, batches of inserted, deleted,
// reloaded and moved rows and sections checked against the data source, and
// inserts that measure only the new rows and keep the rows in view in place.

#include <algorithm>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Log.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewPrivate.h"

namespace ui {

namespace {

// What leaves when the rows move to their new index paths: the cells of rows
// that have none, and the open row if it has none.
struct RowsLeft {
    // Cells of rows with no new path, under their old paths, for the caller to recycle.
    std::vector<std::pair<IndexPath, std::shared_ptr<TableViewCell>>> cells;
    // The old path of the open row when that row has no new path, so the caller can tell the
    // delegate that editing ended.
    std::optional<IndexPath> endedEditing;
};

// Cells, the selection and the open (swiped) row follow their rows to where
// `mapPath` puts them; those of rows without a new path are handed back.
template <typename MapPath>
RowsLeft followRows(std::map<IndexPath, std::shared_ptr<TableViewCell>>& cells, std::set<IndexPath>& selection,
                    std::optional<IndexPath>& swiped, const MapPath& mapPath)
{
    RowsLeft left;
    // Moved cells go into a fresh map, because a new path can equal an old one that the loop has
    // not visited yet.
    std::map<IndexPath, std::shared_ptr<TableViewCell>> moved;
    for (auto& [path, cell] : cells) {
        if (auto to = mapPath(path)) {
            moved[*to] = std::move(cell);
        } else {
            left.cells.emplace_back(path, std::move(cell));
        }
    }
    cells = std::move(moved);
    std::set<IndexPath> selected;
    // Selected rows without a new path are dropped with no delegate calls.
    for (const auto& path : selection) {
        if (auto to = mapPath(path)) {
            selected.insert(*to);
        }
    }
    selection = std::move(selected);
    if (swiped) {
        if (auto to = mapPath(*swiped)) {
            swiped = to;
        } else {
            left.endedEditing = swiped;
            swiped.reset();
        }
    }
    return left;
}

}  // namespace

// --- Data changes --------------------------------------------------------------------------

void TableView::reloadData()
{
    // Only marks the table dirty; the data source is asked again at the next layout or
    // ensureTiled. Selection and the open row are cleared without telling the delegate.
    geometryDirty_ = true;
    dropVisibleOnTile_ = true;
    tilesDirty_ = true;
    selectedRows_.clear();
    swipedRow_.reset();
    setNeedsLayout();
}

void TableView::beginUpdates()
{
    // Calls nest: only the outermost begin starts an empty batch and tiles, and only the outermost
    // endUpdates applies it.
    if (updateDepth_++ == 0) {
        pendingBatch_ = UpdateBatch();
        pendingAnimation_ = TableViewRowAnimation::None;
        ensureTiled();
    }
}

void TableView::endUpdates()
{
    // An endUpdates with no matching beginUpdates is ignored.
    if (updateDepth_ == 0) {
        return;
    }
    if (--updateDepth_ == 0) {
        UpdateBatch batch = std::move(pendingBatch_);
        pendingBatch_ = UpdateBatch();
        // The batch runs with the animation of the last change queued inside it.
        applyBatch(std::move(batch), pendingAnimation_);
    }
}

void TableView::queueOrApply(const std::function<void(UpdateBatch&)>& change, TableViewRowAnimation animation)
{
    lastRowAnimation_ = animation;
    // Inside a batch the change merges into the pending sets. The change always runs before this
    // returns, so the callers' lambdas can capture their arguments by reference.
    if (updateDepth_ > 0) {
        change(pendingBatch_);
        pendingAnimation_ = animation;
        return;
    }
    ensureTiled();
    UpdateBatch batch;
    change(batch);
    applyBatch(std::move(batch), animation);
}

void TableView::insertRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation animation)
{
    queueOrApply([&](UpdateBatch& b) { b.inserts.insert(indexPaths.begin(), indexPaths.end()); }, animation);
}

void TableView::deleteRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation animation)
{
    queueOrApply([&](UpdateBatch& b) { b.deletes.insert(indexPaths.begin(), indexPaths.end()); }, animation);
}

void TableView::reloadRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation animation)
{
    queueOrApply([&](UpdateBatch& b) { b.reloads.insert(indexPaths.begin(), indexPaths.end()); }, animation);
}

void TableView::insertSections(const std::set<int>& sections, TableViewRowAnimation animation)
{
    queueOrApply([&](UpdateBatch& b) { b.insertedSections.insert(sections.begin(), sections.end()); }, animation);
}

void TableView::deleteSections(const std::set<int>& sections, TableViewRowAnimation animation)
{
    queueOrApply([&](UpdateBatch& b) { b.deletedSections.insert(sections.begin(), sections.end()); }, animation);
}

void TableView::reloadSections(const std::set<int>& sections, TableViewRowAnimation animation)
{
    queueOrApply([&](UpdateBatch& b) { b.reloadedSections.insert(sections.begin(), sections.end()); }, animation);
}

void TableView::moveRowAtIndexPath(const IndexPath& from, const IndexPath& to)
{
    // A move is a delete at `from` plus an insert at `to`, so the row's cell is recycled and its
    // selection dropped.
    queueOrApply(
        [&](UpdateBatch& b) {
            b.deletes.insert(from);
            b.inserts.insert(to);
        },
        TableViewRowAnimation::None);
}

void TableView::applyBatch(UpdateBatch batch, TableViewRowAnimation animation)
{
    auto self = weak_from_this().lock();
    lastRowAnimation_ = animation;
    if (geometryDirty_) {
        // Nothing was laid out since the last full reload: there are no old rows to change.
        reloadData();
        ensureTiled();
        return;
    }
    auto ds = lockedDataSource();
    // The old row counts are copied first; every change is checked against them, while the data
    // source already reports the new counts.
    const int oldSectionCount = static_cast<int>(sections_.size());
    std::vector<int> oldRows(oldSectionCount);
    for (int s = 0; s < oldSectionCount; ++s) {
        oldRows[s] = sections_[s].rows;
    }

    std::string problem;
    // Keeps only the first problem; messages from later failures are dropped.
    auto fail = [&](const std::string& why) {
        if (problem.empty()) {
            problem = why;
        }
    };

    const int newSectionCount = ds ? std::max(0, ds->numberOfSectionsInTableView(*this)) : 0;
    // Deleted and reloaded sections are checked against the old count, inserted ones against the
    // new count.
    for (int s : batch.deletedSections) {
        if (s < 0 || s >= oldSectionCount) {
            fail("deleted section " + std::to_string(s) + " does not exist");
        }
    }
    for (int s : batch.reloadedSections) {
        if (s < 0 || s >= oldSectionCount) {
            fail("reloaded section " + std::to_string(s) + " does not exist");
        }
    }
    for (int s : batch.insertedSections) {
        if (s < 0 || s >= newSectionCount) {
            fail("inserted section " + std::to_string(s) + " is out of range");
        }
    }
    // Five old sections with one deleted and two inserted mean the data source must report six.
    if (problem.empty() &&
        newSectionCount != oldSectionCount - static_cast<int>(batch.deletedSections.size()) +
                               static_cast<int>(batch.insertedSections.size())) {
        fail("the data source has " + std::to_string(newSectionCount) + " sections, expected " +
             std::to_string(oldSectionCount - static_cast<int>(batch.deletedSections.size()) +
                            static_cast<int>(batch.insertedSections.size())));
    }

    // Sections: old index -> new index (-1: deleted).
    std::vector<int> sectionMap(oldSectionCount, -1);
    std::vector<int> newToOld(std::max(newSectionCount, 0), -1);
    if (problem.empty()) {
        // Walks the new sections, skipping inserted ones and stepping the old index past deleted
        // ones. With four old sections, section 1 deleted and new section 0 inserted: new 0 is
        // skipped, old 0 maps to 1, old 2 to 2 and old 3 to 3, giving sectionMap [1, -1, 2, 3].
        int o = 0;
        for (int n = 0; n < newSectionCount; ++n) {
            if (batch.insertedSections.count(n)) {
                continue;
            }
            while (o < oldSectionCount && batch.deletedSections.count(o)) {
                ++o;
            }
            if (o >= oldSectionCount) {
                fail("section counts do not add up");
                break;
            }
            sectionMap[o] = n;
            newToOld[n] = o;
            ++o;
        }
    }

    // Rows of the surviving sections: old row -> new row (-1: deleted or reloaded).
    std::vector<std::vector<int>> rowMap(oldSectionCount);
    for (const auto& p : batch.deletes) {
        if (p.section < 0 || p.section >= oldSectionCount || p.row < 0 || p.row >= oldRows[p.section]) {
            fail("deleted row " + p.toString() + " does not exist");
        }
    }
    for (const auto& p : batch.reloads) {
        if (p.section < 0 || p.section >= oldSectionCount || p.row < 0 || p.row >= oldRows[p.section]) {
            fail("reloaded row " + p.toString() + " does not exist");
        }
    }
    // New and reloaded sections get no row check, since all their rows are asked for again.
    for (int n = 0; problem.empty() && n < newSectionCount; ++n) {
        int o = newToOld[n];
        if (o < 0 || batch.reloadedSections.count(o)) {
            continue;
        }
        int oldCount = oldRows[o];
        int newCount = ds ? std::max(0, ds->numberOfRowsInSection(*this, n)) : 0;
        int deleted = 0;
        // Deletes are counted in old section numbering, inserts in new numbering.
        for (const auto& p : batch.deletes) {
            deleted += p.section == o;
        }
        int inserted = 0;
        for (const auto& p : batch.inserts) {
            if (p.section == n) {
                if (p.row < 0 || p.row >= newCount) {
                    fail("inserted row " + p.toString() + " is out of range");
                }
                ++inserted;
            }
        }
        // With 10 old rows, 2 deleted and 3 inserted, the data source must report 11.
        if (newCount != oldCount - deleted + inserted) {
            fail("section " + std::to_string(n) + " has " + std::to_string(newCount) + " rows, expected " +
                 std::to_string(oldCount - deleted + inserted));
            break;
        }
        auto& map = rowMap[o];
        map.assign(oldCount, -1);
        // Same walk as for sections: old rows 0 to 4 with row 1 deleted and new row 2 inserted
        // give [0, -1, 1, 3, 4]. A reloaded row keeps its place but maps to -1, so its cell leaves
        // and a new one is requested.
        int k = 0;
        for (int r = 0; r < newCount; ++r) {
            if (batch.inserts.count({n, r})) {
                continue;
            }
            while (k < oldCount && batch.deletes.count({o, k})) {
                ++k;
            }
            if (k >= oldCount) {
                break;
            }
            map[k] = batch.reloads.count({o, k}) ? -1 : r;
            ++k;
        }
    }

    // Any inconsistency falls back to a full reload, so the table never shows a half-applied
    // batch.
    if (!problem.empty()) {
        platform::debugLog("TableView: invalid update (%s); reloading all rows", problem.c_str());
        reloadData();
        ensureTiled();
        return;
    }

    // Nothing carries over from a deleted or reloaded section, or from a deleted or reloaded row.
    auto mapPath = [&](const IndexPath& p) -> std::optional<IndexPath> {
        if (p.section < 0 || p.section >= oldSectionCount) {
            return std::nullopt;
        }
        int n = sectionMap[p.section];
        if (n < 0 || batch.reloadedSections.count(p.section)) {
            return std::nullopt;
        }
        const auto& map = rowMap[p.section];
        if (p.row < 0 || p.row >= static_cast<int>(map.size()) || map[p.row] < 0) {
            return std::nullopt;
        }
        return IndexPath{n, map[p.row]};
    };

    // Cells, the selection and an open row follow their rows; those of deleted
    // and reloaded rows leave.
    RowsLeft left = followRows(visibleCells_, selectedRows_, swipedRow_, mapPath);

    // Section views are asked for again.
    auto headers = std::move(headerViews_);
    auto footers = std::move(footerViews_);
    headerViews_.clear();
    footerViews_.clear();
    // Every header and footer is recycled, since the batch can shift the section that each view
    // belonged to.
    for (auto& [s, view] : headers) {
        recycleSectionView(view);
    }
    for (auto& [s, view] : footers) {
        recycleSectionView(view);
    }

    // Leftover cells are recycled before the delegate hears that editing ended.
    for (auto& [path, cell] : left.cells) {
        recycleCell(path, cell, true);
    }
    if (left.endedEditing) {
        if (auto d = lockedTableDelegate()) {
            d->didEndEditingRowAtIndexPath(*this, *left.endedEditing);
        }
    }

    // If the content shrank below the current offset, the offset is pulled back to the new
    // maximum, but not during a drag.
    rebuildGeometry();
    if (!isDragging()) {
        Point offset = contentOffset();
        Point hi = maxContentOffset();
        if (offset.y > hi.y) {
            offset.y = hi.y;
            tilesDirty_ = true;
            applyContentOffset(offset);
        }
    }
    // Set again because applyContentOffset runs only when the offset is pulled back; tile then
    // places cells for the new paths.
    tilesDirty_ = true;
    tile();
}

void TableView::insertRowsKeepingVisibleRows(const std::vector<IndexPath>& inserts,
                                             const std::vector<IndexPath>& deletes)
{
    lastRowAnimation_ = TableViewRowAnimation::None;
    // Inside beginUpdates the paths join the pending batch and applyBatch handles them at the
    // outermost endUpdates, without keeping rows in place.
    if (updateDepth_ > 0) {
        pendingBatch_.inserts.insert(inserts.begin(), inserts.end());
        pendingBatch_.deletes.insert(deletes.begin(), deletes.end());
        return;
    }
    auto self = weak_from_this().lock();
    ensureTiled();
    if (geometryDirty_) {
        // Nothing was laid out since the last full reload: there are no old rows to keep.
        reloadData();
        ensureTiled();
        return;
    }
    const std::set<IndexPath> added(inserts.begin(), inserts.end());
    const std::set<IndexPath> removed(deletes.begin(), deletes.end());
    auto ds = lockedDataSource();
    const int sectionCount = static_cast<int>(sections_.size());
    std::string problem;
    // Sections cannot be added or removed here; only row counts may change.
    if ((ds ? std::max(0, ds->numberOfSectionsInTableView(*this)) : 0) != sectionCount) {
        problem = "the number of sections changed";
    }
    std::vector<int> newCounts(sectionCount, 0);
    std::vector<int> changes(sectionCount, 0);
    // Deletes are old paths checked against the old row counts; inserts are new paths checked
    // against the data source's counts.
    for (int section = 0; problem.empty() && section < sectionCount; ++section) {
        newCounts[section] = ds ? std::max(0, ds->numberOfRowsInSection(*this, section)) : 0;
    }
    for (const auto& p : removed) {
        if (p.section < 0 || p.section >= sectionCount || p.row < 0 || p.row >= sections_[p.section].rows) {
            problem = "deleted row " + p.toString() + " does not exist";
            break;
        }
        --changes[p.section];
    }
    for (const auto& p : added) {
        if (!problem.empty()) {
            break;
        }
        if (p.section < 0 || p.section >= sectionCount || p.row < 0 || p.row >= newCounts[p.section]) {
            problem = "inserted row " + p.toString() + " is out of range";
            break;
        }
        ++changes[p.section];
    }
    // Example: 12 old rows with one delete and three inserts must come back as 14.
    for (int section = 0; problem.empty() && section < sectionCount; ++section) {
        if (newCounts[section] != sections_[section].rows + changes[section]) {
            problem = "section " + std::to_string(section) + " has " + std::to_string(newCounts[section]) +
                      " rows, expected " + std::to_string(sections_[section].rows + changes[section]);
        }
    }
    if (!problem.empty()) {
        platform::debugLog("TableView: invalid update (%s); reloading all rows", problem.c_str());
        reloadData();
        ensureTiled();
        return;
    }

    // Where a row that stays goes: less the deletes above it, then past the
    // inserts at or above its place.
    auto mapPath = [&](const IndexPath& p) -> std::optional<IndexPath> {
        // Example: with row 1 deleted and new rows 0 and 3 inserted, old row 2 drops to 1, passes
        // the insert at 0 to become 2, and stops at the insert at 3. The lower_bound ranges rely
        // on paths ordering by section, then by row.
        if (removed.count(p)) {
            return std::nullopt;
        }
        int row = p.row;
        for (auto it = removed.lower_bound({p.section, 0}); it != removed.end() && *it < p; ++it) {
            --row;
        }
        for (auto it = added.lower_bound({p.section, 0}); it != added.end() && it->section == p.section; ++it) {
            if (it->row > row) {
                break;
            }
            ++row;
        }
        return IndexPath{p.section, row};
    };

    // The first row in view that stays keeps its place on screen.
    std::vector<IndexPath> inView;
    visibleRange(bounds(), inView);
    std::optional<IndexPath> anchor;
    double anchorOnScreen = 0;
    // A row whose top is at 900 with the offset at 860 sits 40 down; after three 44-point rows go
    // in above it, its top is 1032, so the offset becomes 992.
    for (const auto& p : inView) {
        if (!removed.count(p)) {
            anchor = p;
            anchorOnScreen = rectForRowAtIndexPath(p).minY() - contentOffset().y;
            break;
        }
    }

    // Cells, the selection and an open row follow their rows.
    RowsLeft left = followRows(visibleCells_, selectedRows_, swipedRow_, mapPath);
    for (auto& [path, cell] : left.cells) {
        recycleCell(path, cell, true);
    }
    if (left.endedEditing) {
        if (auto d = lockedTableDelegate()) {
            d->didEndEditingRowAtIndexPath(*this, *left.endedEditing);
        }
    }

    // Only the new rows are measured.
    const bool estimate = estimatedRowHeight_ > 0;
    auto d = lockedTableDelegate();
    // With estimates, a new row takes the delegate's estimate, or estimatedRowHeight_ when there
    // is no delegate, and stays unmeasured; without estimates each new row is measured now.
    auto heightOf = [&](const IndexPath& p) {
        if (!estimate) {
            return realRowHeight(p);
        }
        return sanitizedHeight(d ? d->estimatedHeightForRowAtIndexPath(*this, p) : estimatedRowHeight_);
    };
    for (int section = 0; section < sectionCount; ++section) {
        auto& layout = sections_[section];
        const auto firstRemoved = removed.lower_bound({section, 0});
        const auto endRemoved = removed.lower_bound({section + 1, 0});
        const auto firstAdded = added.lower_bound({section, 0});
        const auto endAdded = added.lower_bound({section + 1, 0});
        const auto count = std::distance(firstRemoved, endRemoved) + std::distance(firstAdded, endAdded);
        if (count == 0) {
            continue;
        }
        // Eight rows per change is the cutoff: 2 changes in 16 rows are edited in place, while 3
        // in 20 rows rebuild the section.
        if (count * 8 <= layout.rows) {
            // A few rows: each change moves the rows on its shorter side.
            for (auto it = std::make_reverse_iterator(endRemoved); it != std::make_reverse_iterator(firstRemoved);
                 ++it) {
                // Bottom-up, so each erase leaves the old indices of the rows still to erase
                // unchanged.
                layout.eraseRow(it->row);
            }
            // Top-down in new numbering, so each insert lands at its final row.
            for (auto it = firstAdded; it != endAdded; ++it) {
                layout.insertRow(it->row, heightOf(*it), !estimate);
            }
            continue;
        }
        // Many: the section's rows are merged anew in one pass.
        const auto oldHeights = std::move(layout.heights);
        const auto oldMeasured = std::move(layout.measured);
        layout.heights.clear();
        layout.measured.clear();
        // edges holds running sums from 0, so edges[i] is the top of row i and the last entry is
        // the height of all the section's rows.
        layout.edges.assign(1, 0.0);
        layout.rows = newCounts[section];
        size_t old = 0;
        auto nextRemoved = firstRemoved;
        for (int row = 0; row < layout.rows; ++row) {
            if (added.count({section, row})) {
                layout.heights.push_back(heightOf({section, row}));
                layout.measured.push_back(estimate ? 0 : 1);
            } else {
                // Old rows are read in order, skipping deleted ones; this relies on the removed
                // set giving rows in ascending order.
                while (nextRemoved != endRemoved && static_cast<size_t>(nextRemoved->row) == old) {
                    ++nextRemoved;
                    ++old;
                }
                layout.heights.push_back(oldHeights[old]);
                layout.measured.push_back(oldMeasured[old]);
                ++old;
            }
            layout.edges.push_back(layout.edges.back() + layout.heights.back());
        }
    }
    recomputeOffsets();

    Point offset = contentOffset();
    if (anchor) {
        // The anchor was not deleted, so mapPath gives it a path.
        offset.y = rectForRowAtIndexPath(*mapPath(*anchor)).minY() - anchorOnScreen;
    }
    if (!isDragging()) {
        offset = clampedContentOffset(offset);
    }
    tilesDirty_ = true;
    applyContentOffset(offset);
    tile();
}

}  // namespace ui
