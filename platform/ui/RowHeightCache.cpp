/*
 * Measures row heights with one template cell per reuse identifier and keeps each result by index
 * path until it is invalidated or the table's width changes. heightForCell dequeues the template
 * once, configures it through the caller's callback, lays it out at the table's width and stores
 * its fitting height. The reload helpers forget the affected heights before telling the table to
 * reload, so the table's next height queries measure again.
 */
#include "platform/ui/RowHeightCache.h"

#include <cmath>

#include "platform/core/Log.h"

namespace ui {

double RowHeightCache::heightForCell(TableView& table, const std::string& identifier, const IndexPath& indexPath,
                                     const Configure& configure)
{
    double width = table.bounds().width();
    // Any width change clears every height, for example a resize from 320 to 480. width_ starts at
    // -1, so the first call always records the width.
    if (width != width_) {
        // Heights at another width are of no use.
        heights_.clear();
        width_ = width;
    }
    auto found = heights_.find(indexPath);
    if (found != heights_.end()) {
        return found->second;
    }
    auto& cell = templates_[identifier];
    if (!cell) {
        // The dequeued cell is kept in templates_ for later measurements of this identifier.
        cell = table.dequeueReusableCell(identifier);
        if (!cell) {
            platform::debugLog("row height: no cell class registered under \"%s\"", identifier.c_str());
            // Erasing the empty entry that operator[] created lets a later call try again. The
            // table's default row height is returned and not cached.
            templates_.erase(identifier);
            return table.rowHeight();
        }
    }
    // The frame gets the table's width before configuring, so layout and fitting see the real
    // width.
    cell->setFrame(Rect(0, 0, width, table.rowHeight()));
    if (configure) {
        configure(*cell);
    }
    cell->layoutIfNeeded();
    double height = cell->sizeThatFits({width, 0}).height;
    // A NaN, infinite or negative height is stored as 0.
    if (!std::isfinite(height) || height < 0) {
        height = 0;
    }
    ++measurements_;
    heights_[indexPath] = height;
    return height;
}

void RowHeightCache::invalidateIndexPath(const IndexPath& indexPath)
{
    heights_.erase(indexPath);
}

void RowHeightCache::invalidateIndexPaths(const std::vector<IndexPath>& indexPaths)
{
    for (const auto& p : indexPaths) {
        heights_.erase(p);
    }
}

void RowHeightCache::invalidateAll()
{
    heights_.clear();
}

void RowHeightCache::reloadData(TableView& table)
{
    invalidateAll();
    table.reloadData();
}

void RowHeightCache::reloadRows(TableView& table, const std::vector<IndexPath>& indexPaths,
                                TableViewRowAnimation animation)
{
    invalidateIndexPaths(indexPaths);
    table.reloadRowsAtIndexPaths(indexPaths, animation);
}

std::shared_ptr<TableViewCell> RowHeightCache::templateCell(const std::string& identifier) const
{
    auto found = templates_.find(identifier);
    return found == templates_.end() ? nullptr : found->second;
}

}  // namespace ui
