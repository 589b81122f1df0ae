// Changes of the table's data: a full reload, and batches of inserted, deleted,
// reloaded and moved rows and sections checked against the data source.

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/ui/TableView.h"

namespace ui {

// --- Data changes --------------------------------------------------------------------------

void TableView::reloadData()
{
    geometryDirty_ = true;
    dropVisibleOnTile_ = true;
    tilesDirty_ = true;
    selectedRows_.clear();
    swipedRow_.reset();
    setNeedsLayout();
}

void TableView::beginUpdates()
{
    if (updateDepth_++ == 0) {
        pendingBatch_ = UpdateBatch();
        pendingAnimation_ = TableViewRowAnimation::None;
        ensureTiled();
    }
}

void TableView::endUpdates()
{
    if (updateDepth_ == 0) {
        return;
    }
    if (--updateDepth_ == 0) {
        UpdateBatch batch = std::move(pendingBatch_);
        pendingBatch_ = UpdateBatch();
        applyBatch(std::move(batch), pendingAnimation_);
    }
}

void TableView::queueOrApply(const std::function<void(UpdateBatch&)>& change, TableViewRowAnimation animation)
{
    lastRowAnimation_ = animation;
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
    const int oldSectionCount = static_cast<int>(sections_.size());
    std::vector<int> oldRows(oldSectionCount);
    for (int s = 0; s < oldSectionCount; ++s) {
        oldRows[s] = sections_[s].rows;
    }

    std::string problem;
    auto fail = [&](const std::string& why) {
        if (problem.empty()) {
            problem = why;
        }
    };

    const int newSectionCount = ds ? std::max(0, ds->numberOfSectionsInTableView(*this)) : 0;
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
    for (int n = 0; problem.empty() && n < newSectionCount; ++n) {
        int o = newToOld[n];
        if (o < 0 || batch.reloadedSections.count(o)) {
            continue;
        }
        int oldCount = oldRows[o];
        int newCount = ds ? std::max(0, ds->numberOfRowsInSection(*this, n)) : 0;
        int deleted = 0;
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
        if (newCount != oldCount - deleted + inserted) {
            fail("section " + std::to_string(n) + " has " + std::to_string(newCount) + " rows, expected " +
                 std::to_string(oldCount - deleted + inserted));
            break;
        }
        auto& map = rowMap[o];
        map.assign(oldCount, -1);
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

    if (!problem.empty()) {
        platform::debugLog("TableView: invalid update (%s); reloading all rows", problem.c_str());
        reloadData();
        ensureTiled();
        return;
    }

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

    // Cells follow their rows; those of deleted and reloaded rows leave.
    std::map<IndexPath, std::shared_ptr<TableViewCell>> moved;
    std::vector<std::pair<IndexPath, std::shared_ptr<TableViewCell>>> leaving;
    for (auto& [path, cell] : visibleCells_) {
        if (auto to = mapPath(path)) {
            moved[*to] = std::move(cell);
        } else {
            leaving.emplace_back(path, std::move(cell));
        }
    }
    visibleCells_ = std::move(moved);

    std::set<IndexPath> selected;
    for (const auto& path : selectedRows_) {
        if (auto to = mapPath(path)) {
            selected.insert(*to);
        }
    }
    selectedRows_ = std::move(selected);

    std::optional<IndexPath> endedEditing;
    if (swipedRow_) {
        if (auto to = mapPath(*swipedRow_)) {
            swipedRow_ = to;
        } else {
            endedEditing = swipedRow_;
            swipedRow_.reset();
        }
    }

    // Section views are asked for again.
    auto headers = std::move(headerViews_);
    auto footers = std::move(footerViews_);
    headerViews_.clear();
    footerViews_.clear();
    for (auto& [s, view] : headers) {
        recycleSectionView(view);
    }
    for (auto& [s, view] : footers) {
        recycleSectionView(view);
    }

    for (auto& [path, cell] : leaving) {
        recycleCell(path, cell, true);
    }
    if (endedEditing) {
        if (auto d = lockedTableDelegate()) {
            d->didEndEditingRowAtIndexPath(*this, *endedEditing);
        }
    }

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
    tilesDirty_ = true;
    tile();
}

}  // namespace ui
