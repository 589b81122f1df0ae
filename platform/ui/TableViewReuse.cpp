// The table's cells and section views: the pools they are handed out from and
// go back to, and the tiling that keeps one for each row inside the visible bounds.

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewPrivate.h"
#include "platform/ui/ViewHelpers.h"

namespace ui {

namespace {

// Identifier shared by the built-in title views for headers and footers, so both kinds come from
// one pool.
const char* const kTitleHeaderIdentifier = "TableViewTitleHeader";

}  // namespace

// --- Cells and pools -------------------------------------------------------------------

void TableView::registerClass(CellFactory factory, const std::string& identifier)
{
    // Registering again under the same identifier replaces the earlier factory.
    cellFactories_[identifier] = std::move(factory);
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& identifier)
{
    // The pool is tried before the factory, taking the most recently returned cell. Only pooled
    // cells get prepareForReuse.
    auto it = cellPool_.find(identifier);
    if (it != cellPool_.end() && !it->second.empty()) {
        auto cell = std::move(it->second.back());
        it->second.pop_back();
        cell->prepareForReuse();
        return cell;
    }
    auto factory = cellFactories_.find(identifier);
    // An unknown identifier or an empty factory gives null.
    if (factory == cellFactories_.end() || !factory->second) {
        return nullptr;
    }
    auto cell = factory->second();
    // A new cell without an identifier takes the one it was requested under, so recycling returns
    // it to this pool.
    if (cell && cell->reuseIdentifier().empty()) {
        cell->setReuseIdentifier(identifier);
    }
    return cell;
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& identifier,
                                                             const IndexPath& indexPath)
{
    // Differs from the one-argument form only by logging a failed request.
    auto cell = dequeueReusableCell(identifier);
    if (!cell) {
        platform::debugLog("TableView: no cell class registered for identifier \"%s\" (row %s)", identifier.c_str(),
                           indexPath.toString().c_str());
    }
    return cell;
}

void TableView::registerHeaderFooterClass(HeaderFooterFactory factory, const std::string& identifier)
{
    headerFooterFactories_[identifier] = std::move(factory);
}

std::shared_ptr<TableViewHeaderFooterView> TableView::dequeueReusableHeaderFooterView(const std::string& identifier)
{
    auto it = headerFooterPool_.find(identifier);
    if (it != headerFooterPool_.end() && !it->second.empty()) {
        auto view = std::move(it->second.back());
        it->second.pop_back();
        view->prepareForReuse();
        return view;
    }
    auto f = headerFooterFactories_.find(identifier);
    if (f == headerFooterFactories_.end() || !f->second) {
        return nullptr;
    }
    auto view = f->second();
    if (view && view->reuseIdentifier().empty()) {
        view->setReuseIdentifier(identifier);
    }
    return view;
}

// Detaches a cell that left its row: closes its buttons, removes it from the table, tells the
// delegate if asked, then pools it or lets it go.
void TableView::recycleCell(const IndexPath& indexPath, std::shared_ptr<TableViewCell> cell, bool tellDelegate)
{
    if (!cell) {
        return;
    }
    // Closing here keeps a reused cell from showing another row's buttons.
    if (cell->showingDeleteConfirmation()) {
        cell->hideConfirmation();
    }
    if (cell->superview() == this) {
        cell->removeFromSuperview();
    }
    if (tellDelegate) {
        if (auto d = lockedTableDelegate()) {
            d->didEndDisplayingCell(*this, *cell, indexPath);
        }
    }
    // A cell with an identifier is pooled while its pool holds fewer than kReusePoolLimit cells.
    // Pooled cells keep their table pointer. A cell with no identifier, or one that finds its pool
    // full, has its table pointer cleared and is no longer held by the table.
    if (!cell->reuseIdentifier().empty()) {
        auto& pool = cellPool_[cell->reuseIdentifier()];
        if (pool.size() < kReusePoolLimit) {
            pool.push_back(std::move(cell));
            return;
        }
    }
    cell->tableView_ = nullptr;
}

void TableView::recycleSectionView(std::shared_ptr<View> view)
{
    if (!view) {
        return;
    }
    if (view->superview() == this) {
        view->removeFromSuperview();
    }
    // Only header and footer views with an identifier are pooled. Any other section view is just
    // removed.
    if (auto reusable = std::dynamic_pointer_cast<TableViewHeaderFooterView>(view)) {
        if (!reusable->reuseIdentifier().empty()) {
            auto& pool = headerFooterPool_[reusable->reuseIdentifier()];
            if (pool.size() < kReusePoolLimit) {
                pool.push_back(std::move(reusable));
            }
        }
    }
}

// --- Tiling ------------------------------------------------------------------------------

void TableView::contentOffsetDidChange()
{
    // A scroll retiles at once, while an inset change waits for the next layout pass.
    tilesDirty_ = true;
    tile();
}

void TableView::contentInsetDidChange()
{
    tilesDirty_ = true;
    setNeedsLayout();
}

void TableView::layoutSubviews()
{
    ScrollView::layoutSubviews();
    tile();
}

void TableView::ensureTiled()
{
    // Queries made from callbacks during tile see the current state instead of starting a nested
    // pass.
    if (tiling_) {
        return;
    }
    double footerHeight = tableFooterView_ ? sanitizedHeight(tableFooterView_->frame().height()) : 0;
    bool placedViewsChanged = placedHeaderTop_ != headerTop() || placedFooterHeight_ != footerHeight;
    // Retiles only when something is marked dirty, the header or footer has moved or resized since
    // rows were placed, or the bounds size differs from the last pass.
    if (geometryDirty_ || offsetsDirty_ || tilesDirty_ || placedViewsChanged || !(bounds().size == tiledSize_)) {
        tile();
    }
}

void TableView::layoutTableHeaderFooter()
{
    double width = bounds().width();
    if (tableHeaderView_) {
        Rect f = tableHeaderView_->frame();
        // Frames are set only on change, to avoid needless relayout.
        if (f.x() != 0 || f.y() != 0 || f.width() != width) {
            tableHeaderView_->setFrame(Rect(0, 0, width, f.height()));
        }
    }
    if (tableFooterView_) {
        // The footer sits below the last section, or at the header's top when there are no
        // sections.
        double y = sections_.empty() ? headerTop() : sections_.back().bottom();
        Rect f = tableFooterView_->frame();
        if (f.x() != 0 || f.y() != y || f.width() != width) {
            tableFooterView_->setFrame(Rect(0, y, width, f.height()));
        }
    }
}

void TableView::configureCell(TableViewCell& cell, const IndexPath& indexPath)
{
    // Expects an index path inside sections_. tile checks this before calling.
    const auto& s = sections_[indexPath.section];
    // The cell's y is the section's rowsTop plus the row's offset within it. For example, rowsTop
    // 100 and two 44-point rows above give y 188.
    Rect frame(0, s.rowsTop() + s.rowTop(indexPath.row), bounds().width(), s.heights[indexPath.row]);
    if (!(cell.frame() == frame)) {
        cell.setFrame(frame);
    }
    bool selected = selectedRows_.count(indexPath) > 0;
    if (cell.isSelected() != selected) {
        cell.setSelected(selected, false);
    }
    TableViewCellEditingStyle editingStyle = TableViewCellEditingStyle::None;
    // An editing control is given only to rows the data source allows editing, and multiple
    // selection during editing replaces it with MultiSelect.
    if (editing_) {
        auto ds = lockedDataSource();
        if (ds && ds->canEditRowAtIndexPath(*this, indexPath)) {
            editingStyle = editingStyleOf(indexPath);
            if (allowsMultipleSelectionDuringEditing_) {
                editingStyle = TableViewCellEditingStyle::MultiSelect;
            }
        }
    }
    if (cell.editingStyle_ != editingStyle) {
        cell.editingStyle_ = editingStyle;
        cell.setNeedsLayout();
    }
    if (cell.isEditing() != editing_) {
        cell.setEditing(editing_, false);
    }
    bool separator = separatorStyle_ != TableViewCellSeparatorStyle::None;
    EdgeInsets inset = separatorInset_;
    if (style_ == TableViewStyle::Grouped && indexPath.row == s.rows - 1) {
        inset = EdgeInsets();  // the last row of a group closes it across the whole width
    }
    // The cell draws its own separator from these copied settings, and it relays out only when one
    // of them differs.
    if (cell.separatorShown_ != separator || !(cell.tableSeparatorInset_ == inset) ||
        !(cell.separatorColor_ == separatorColor_)) {
        cell.separatorShown_ = separator;
        cell.tableSeparatorInset_ = inset;
        cell.separatorColor_ = separatorColor_;
        cell.setNeedsLayout();
    }
}

void TableView::tile()
{
    // tile calls out to the data source and delegate, which may trigger layout or scrolling, so
    // nested calls return at once.
    if (tiling_) {
        return;
    }
    auto self = weak_from_this().lock();
    tiling_ = true;
    // Cleared at the start, so a change marked during this pass stays marked for ensureTiled.
    tilesDirty_ = false;
    // The header and footer views may have changed height since the rows were placed.
    double footerHeight = tableFooterView_ ? sanitizedHeight(tableFooterView_->frame().height()) : 0;
    if (placedHeaderTop_ != headerTop() || placedFooterHeight_ != footerHeight) {
        offsetsDirty_ = true;
    }
    updateGeometryIfNeeded();
    if (contentSize().width != bounds().width()) {
        updateContentSize();
    }
    layoutTableHeaderFooter();

    // Set when every shown cell and section view must be dropped and requested again.
    if (dropVisibleOnTile_) {
        dropVisibleOnTile_ = false;
        // Fewer rows than before: the offset comes back within the content.
        Point offset = contentOffset();
        double maxY = maxContentOffset().y;
        // The offset is not pulled back while the user drags or the view decelerates.
        if (offset.y > maxY && !isDragging() && !isDecelerating()) {
            applyContentOffset({offset.x, maxY});
        }
        // The map is emptied before recycling, so delegate callbacks during didEndDisplayingCell
        // see no shown cells.
        auto shown = std::move(visibleCells_);
        visibleCells_.clear();
        for (auto& [path, cell] : shown) {
            recycleCell(path, cell, true);
        }
        auto headers = std::move(headerViews_);
        auto footers = std::move(footerViews_);
        headerViews_.clear();
        footerViews_.clear();
        for (auto& [section, view] : headers) {
            recycleSectionView(view);
        }
        for (auto& [section, view] : footers) {
            recycleSectionView(view);
        }
    }

    Rect visible = bounds();
    std::vector<IndexPath> wanted;
    visibleRange(visible, wanted);
    // Rows shown for the first time replace their estimates with real heights,
    // one at a time from the top, so that rows pushed out are never measured.
    if (estimatedRowHeight_ > 0) {
        for (;;) {
            auto unmeasured = std::find_if(wanted.begin(), wanted.end(), [this](const IndexPath& p) {
                return !sections_[p.section].measured[p.row];
            });
            if (unmeasured == wanted.end()) {
                break;
            }
            auto& s = sections_[unmeasured->section];
            s.measured[unmeasured->row] = 1;
            double h = realRowHeight(*unmeasured);
            // An unchanged height leaves layout as it is. The row stays marked, so it is measured
            // only once.
            if (h == s.heights[unmeasured->row]) {
                continue;
            }
            // A new height moves every later row, so offsets, header and footer, and the wanted
            // range are recomputed. For example, an estimate of 44 measured as 88 pushes later
            // rows down 44, which may push the last wanted row out. The loop ends because each
            // pass marks one more row.
            s.setHeight(unmeasured->row, h);
            recomputeOffsets();
            layoutTableHeaderFooter();
            wanted.clear();
            visibleRange(visible, wanted);
        }
    }

    std::set<IndexPath> wantedSet(wanted.begin(), wanted.end());
    std::vector<std::pair<IndexPath, std::shared_ptr<TableViewCell>>> leaving;
    // Rows outside the range leave the map before any callback runs.
    for (auto it = visibleCells_.begin(); it != visibleCells_.end();) {
        if (!wantedSet.count(it->first)) {
            leaving.emplace_back(it->first, std::move(it->second));
            it = visibleCells_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& [path, cell] : leaving) {
        // An open row that scrolls out of range closes, and the delegate hears that its editing
        // ended.
        if (swipedRow_ && *swipedRow_ == path) {
            swipedRow_.reset();
            if (auto d = lockedTableDelegate()) {
                d->didEndEditingRowAtIndexPath(*this, path);
            }
        }
        recycleCell(path, cell, true);
    }

    auto ds = lockedDataSource();
    // New cells are inserted just above the background view when it is a subview, otherwise at the
    // bottom, keeping them low in the subview order. The index is clamped to the subview count.
    size_t cellIndex = backgroundView_ && backgroundView_->superview() == this ? 1 : 0;
    std::vector<std::shared_ptr<TableViewCell>> fresh;
    for (const auto& path : wanted) {
        if (path.section >= static_cast<int>(sections_.size()) || path.row >= sections_[path.section].rows) {
            break;  // the data changed under a re-entrant call; the next pass catches up
        }
        auto found = visibleCells_.find(path);
        if (found != visibleCells_.end()) {
            // Rows that already have a cell are only reconfigured, never requested again.
            configureCell(*found->second, path);
            continue;
        }
        std::shared_ptr<TableViewCell> cell = ds ? ds->cellForRowAtIndexPath(*this, path) : nullptr;
        if (!cell) {
            platform::debugLog("TableView: the data source gave no cell for row %s", path.toString().c_str());
            // A blank cell stands in so the row still has a view. The data source's failure is
            // only logged.
            cell = std::make_shared<TableViewCell>();
        }
        // Checked again because the data source call may have changed the rows.
        if (path.section >= static_cast<int>(sections_.size()) || path.row >= sections_[path.section].rows) {
            break;
        }
        // The table pointer lets the cell reach this table, and the map entry makes later queries
        // and recycling find it.
        cell->tableView_ = this;
        visibleCells_[path] = cell;
        configureCell(*cell, path);
        if (cell->superview() != this) {
            insertSubview(cell, std::min(cellIndex, subviews().size()));
        }
        fresh.push_back(cell);
        if (auto d = lockedTableDelegate()) {
            d->willDisplayCell(*this, *cell, path);
        }
    }
    // Fresh cells are laid out only after all are placed and each has gone through
    // willDisplayCell.
    for (auto& cell : fresh) {
        cell->layoutIfNeeded();
    }

    tileSectionViews(visible);
    placeFixedViews();
    // Records the size tiled for, so ensureTiled can tell when the bounds have changed.
    tiledSize_ = bounds().size;
    tiling_ = false;
}

std::shared_ptr<View> TableView::makeSectionView(int section, bool header)
{
    auto d = lockedTableDelegate();
    std::shared_ptr<View> view;
    if (d) {
        // A delegate view wins. Without one, a non-empty title gets a pooled title view, and with
        // neither the result is null. A null result is kept in the map, so the delegate is not
        // asked again while the section stays shown.
        view = header ? d->viewForHeaderInSection(*this, section) : d->viewForFooterInSection(*this, section);
    }
    const std::string& title = header ? sections_[section].headerTitle : sections_[section].footerTitle;
    if (!view && !title.empty()) {
        auto titled = dequeueReusableHeaderFooterView(kTitleHeaderIdentifier);
        if (!titled) {
            titled = std::make_shared<TableViewHeaderFooterView>(kTitleHeaderIdentifier);
        }
        Label* label = titled->textLabel();
        // Font and colours are set on every use, because the pooled view may have served a header
        // and now serve a footer, which use different sizes in the plain style.
        if (style_ == TableViewStyle::Plain) {
            titled->setBackgroundColor(Color::rgb(247, 247, 247));
            label->setFont(platform::Font::boldSystemFont(header ? 17 : 14));
            label->setTextColor(Color::black());
        } else {
            titled->setBackgroundColor(Color::clear());
            label->setFont(platform::Font::systemFont(14));
            label->setTextColor(Color::rgb(109, 109, 114));
        }
        label->setText(title);
        view = titled;
    }
    return view;
}

void TableView::tileSectionViews(const Rect& visible)
{
    std::set<int> shownSections;
    double top = visible.minY();
    double bottom = visible.maxY();
    // Relies on sections_ being ordered by position: finds the first section ending below the
    // visible top, then takes sections until one starts at or below the visible bottom.
    auto first = std::partition_point(sections_.begin(), sections_.end(),
                                      [top](const SectionLayout& s) { return s.bottom() <= top; });
    for (auto it = first; it != sections_.end() && it->top < bottom; ++it) {
        shownSections.insert(static_cast<int>(it - sections_.begin()));
    }

    // Views of sections that are no longer shown are returned to the pools.
    auto sweep = [&](std::map<int, std::shared_ptr<View>>& views) {
        for (auto it = views.begin(); it != views.end();) {
            if (!shownSections.count(it->first)) {
                recycleSectionView(std::move(it->second));
                it = views.erase(it);
            } else {
                ++it;
            }
        }
    };
    sweep(headerViews_);
    sweep(footerViews_);

    double width = bounds().width();
    double pinTop = visible.minY() + contentInset().top;
    for (int section : shownSections) {
        const auto& s = sections_[section];
        for (bool header : {true, false}) {
            double height = header ? s.headerHeight : s.footerHeight;
            auto& views = header ? headerViews_ : footerViews_;
            // A zero or negative height gets no view.
            if (height <= 0) {
                continue;
            }
            auto found = views.find(section);
            bool created = false;
            if (found == views.end()) {
                found = views.emplace(section, makeSectionView(section, header)).first;
                created = true;
            }
            auto view = found->second;
            if (!view) {
                continue;
            }
            double y = header ? s.top : s.bottom() - s.footerHeight;
            // For example, with section top 100, bottom 600, header height 30: a pinTop of 250
            // gives y 250, while a pinTop of 590 is capped at 570, so the section's end pushes the
            // header up.
            if (header && style_ == TableViewStyle::Plain) {
                // Plain headers stay at the top while their section scrolls under them.
                y = std::max(y, std::min(pinTop, s.bottom() - s.headerHeight));
            }
            Rect frame(0, y, width, height);
            if (!(view->frame() == frame)) {
                view->setFrame(frame);
            }
            if (view->superview() != this) {
                addSubview(view);
            } else if (header && style_ == TableViewStyle::Plain) {
                // Pinned headers are moved above the cells on every pass, so rows never draw over
                // them.
                bringSubviewToFront(view.get());
            }
            // willDisplay is sent only for views made in this pass, not for ones kept from earlier
            // passes.
            if (created) {
                if (auto d = lockedTableDelegate()) {
                    if (header) {
                        d->willDisplayHeaderView(*this, *view, section);
                    } else {
                        d->willDisplayFooterView(*this, *view, section);
                    }
                }
            }
        }
    }
}

// --- Visible rows --------------------------------------------------------------------

std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(const IndexPath& indexPath)
{
    // Each query first brings tiling up to date, so its answer matches the current data and
    // offset.
    ensureTiled();
    return valueOrNull(visibleCells_, indexPath);
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells()
{
    ensureTiled();
    return valuesOf(visibleCells_);
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows()
{
    ensureTiled();
    return keysOf(visibleCells_);
}

std::shared_ptr<View> TableView::headerViewForSection(int section)
{
    ensureTiled();
    return valueOrNull(headerViews_, section);
}

std::shared_ptr<View> TableView::footerViewForSection(int section)
{
    ensureTiled();
    return valueOrNull(footerViews_, section);
}

void TableView::scrollToRowAtIndexPath(const IndexPath& indexPath, TableViewScrollPosition position, bool animated)
{
    if (!validIndexPath(indexPath)) {
        platform::debugLog("TableView: cannot scroll to row %s, out of range", indexPath.toString().c_str());
        return;
    }
    Rect row = rectForRowAtIndexPath(indexPath);
    Rect b = bounds();
    const EdgeInsets& inset = contentInset();
    double visibleHeight = b.height() - inset.top - inset.bottom;
    Point offset = contentOffset();
    // Top puts the row at the top of the inset area, Middle centres it in the visible height,
    // Bottom puts it at the bottom, and None moves only as far as needed. For example, bounds
    // height 600, top inset 64 and a row at 1000–1044 give Top 936 and Bottom 444.
    switch (position) {
    case TableViewScrollPosition::Top:
        offset.y = row.minY() - inset.top;
        break;
    case TableViewScrollPosition::Middle:
        offset.y = row.midY() - visibleHeight / 2 - inset.top;
        break;
    case TableViewScrollPosition::Bottom:
        offset.y = row.maxY() - b.height() + inset.bottom;
        break;
    case TableViewScrollPosition::None:
        if (row.minY() < b.minY() + inset.top) {
            offset.y = row.minY() - inset.top;
        } else if (row.maxY() > b.maxY() - inset.bottom) {
            offset.y = row.maxY() - b.height() + inset.bottom;
        }
        break;
    }
    // The clamp keeps rows near either end from scrolling past the content.
    setContentOffset(clampedContentOffset(offset), animated);
    // Tiles for the new offset so that row lookups right after the scroll can find the row.
    ensureTiled();
}

void TableView::scrollToNearestSelectedRow(TableViewScrollPosition position, bool animated)
{
    if (!selectedRows_.empty()) {
        // Uses the first selected row in the set's order.
        scrollToRowAtIndexPath(*selectedRows_.begin(), position, animated);
    }
}

}  // namespace ui
