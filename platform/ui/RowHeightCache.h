#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ui/IndexPath.h"
#include "platform/ui/TableView.h"

namespace ui {

// Row heights measured once per index path: a template cell of the row's
// reuse identifier (kept apart from the table's pool) is configured as the
// shown cell will be, laid out at the table's width, and asked for its
// fitting height. Reloading a row or the table forgets what it changes.
class RowHeightCache {
public:
    using Configure = std::function<void(TableViewCell& cell)>;

    // The cached height of the row, else the template cell's fitting height
    // (cell.sizeThatFits at the table's width), which is then kept.
    double heightForCell(TableView& table, const std::string& identifier, const IndexPath& indexPath,
                         const Configure& configure);

    bool hasHeight(const IndexPath& indexPath) const { return heights_.count(indexPath) > 0; }
    // The row's measured height, else `estimate` (for a row not yet shown:
    // measures nothing). A table with estimated heights that answers its
    // estimates with this keeps rows it has measured at their heights when
    // it reloads.
    double heightOr(const IndexPath& indexPath, double estimate) const
    {
        auto found = heights_.find(indexPath);
        return found == heights_.end() ? estimate : found->second;
    }
    void invalidateIndexPath(const IndexPath& indexPath);
    void invalidateIndexPaths(const std::vector<IndexPath>& indexPaths);
    void invalidateAll();

    // Forget and reload in one step.
    void reloadData(TableView& table);
    void reloadRows(TableView& table, const std::vector<IndexPath>& indexPaths, TableViewRowAnimation animation);

    // How many times a template cell was configured and measured.
    size_t measurements() const { return measurements_; }
    // The template cell of an identifier (null until first measured).
    std::shared_ptr<TableViewCell> templateCell(const std::string& identifier) const;

private:
    std::map<IndexPath, double> heights_;
    std::unordered_map<std::string, std::shared_ptr<TableViewCell>> templates_;
    double width_ = -1;
    size_t measurements_ = 0;
};

}  // namespace ui
