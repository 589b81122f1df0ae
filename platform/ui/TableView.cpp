// The table's core: its delegate's defaults, set-up and settings, the layout
// of sections and rows from their heights, and the separators below the last row.

#include "platform/ui/TableView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/graphics/Canvas.h"
#include "platform/ui/TableViewPrivate.h"
#include "platform/ui/ViewHelpers.h"

namespace ui {

const char* const TableView::kDefaultDeleteTitle = "删除";

namespace {

// Heights the table uses when neither the delegate nor the table gives one.
constexpr double kPlainTitleHeaderHeight = 22;
constexpr double kGroupedTitleHeaderHeight = 38;
constexpr double kGroupedFirstHeaderHeight = 35;
constexpr double kGroupedHeaderHeight = 17.5;
constexpr double kGroupedFooterHeight = 17.5;
constexpr double kFallbackRowHeight = 44;

}  // namespace

// --- Delegate defaults -----------------------------------------------------------

double TableViewDelegate::heightForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath)
{
    // Used when the delegate does not override this method. The value is the table's rowHeight
    // setting as it stands, and it may be kTableViewAutomaticDimension, which realRowHeight
    // resolves later.
    return tableView.rowHeight();
}

double TableViewDelegate::estimatedHeightForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath)
{
    // Falls back to rowHeight when no positive estimate is set. measureSection only calls this
    // when estimatedRowHeight_ is above 0, so the fallback matters only for delegates that call
    // the default themselves.
    return tableView.estimatedRowHeight() > 0 ? tableView.estimatedRowHeight() : tableView.rowHeight();
}

double TableViewDelegate::heightForHeaderInSection(TableView& tableView, int section)
{
    return tableView.sectionHeaderHeight();
}

double TableViewDelegate::heightForFooterInSection(TableView& tableView, int section)
{
    return tableView.sectionFooterHeight();
}

std::string TableViewDelegate::titleForDeleteConfirmationButtonForRowAtIndexPath(TableView& tableView,
                                                                                const IndexPath& indexPath)
{
    return TableView::kDefaultDeleteTitle;
}

// --- Set-up ------------------------------------------------------------------------

TableView::TableView(Rect frame, TableViewStyle style) : ScrollView(frame), style_(style)
{
    // Vertical bounce stays on even when the rows are shorter than the bounds, so a short or empty
    // list still drags.
    setAlwaysBounceVertical(true);
    setBackgroundColor(style == TableViewStyle::Grouped ? Color::rgb(239, 239, 244) : Color::white());
}

TableView::~TableView()
{
    // Cells may outlive the table, whether they are shown or waiting in a pool. Clearing their
    // back pointer keeps them from reaching a destroyed table.
    for (auto& [path, cell] : visibleCells_) {
        cell->tableView_ = nullptr;
    }
    for (auto& [id, pool] : cellPool_) {
        for (auto& cell : pool) {
            cell->tableView_ = nullptr;
        }
    }
}

std::string TableView::dumpDetails() const
{
    std::string text = ScrollView::dumpDetails();
    text += style_ == TableViewStyle::Grouped ? " grouped" : " plain";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, " sections=%zu", sections_.size());
    text += buffer;
    if (editing_) {
        text += " editing";
    }
    return text;
}

void TableView::setDataSource(std::weak_ptr<TableViewDataSource> dataSource)
{
    // Any new data source invalidates every count and height, so the whole table is reloaded at
    // once.
    dataSource_.set(std::move(dataSource));
    reloadData();
}

void TableView::setDataSource(TableViewDataSource* dataSource)
{
    dataSource_.set(dataSource);
    reloadData();
}

void TableView::setDelegate(std::weak_ptr<TableViewDelegate> delegate)
{
    // Locks the weak delegate to build the scroll view's weak reference from the same object. An
    // already expired delegate leaves the scroll view with an empty reference.
    ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(delegate.lock()));
    tableDelegate_.set(std::move(delegate));
    reloadData();
}

void TableView::setDelegate(TableViewDelegate* delegate)
{
    // One object serves as both delegates, so the same pointer is handed to the scroll view as its
    // base class.
    ScrollView::setDelegate(static_cast<ScrollViewDelegate*>(delegate));
    tableDelegate_.set(delegate);
    reloadData();
}

void TableView::setRowHeight(double height)
{
    rowHeight_ = height;
    // A new default height can change every row, so the next geometry update measures all sections
    // again (geometryDirty_) and the cells are retiled.
    geometryDirty_ = true;
    tilesDirty_ = true;
    setNeedsLayout();
}

void TableView::setEstimatedRowHeight(double height)
{
    estimatedRowHeight_ = height;
    geometryDirty_ = true;
    tilesDirty_ = true;
    setNeedsLayout();
}

void TableView::setSectionHeaderHeight(double height)
{
    sectionHeaderHeight_ = height;
    geometryDirty_ = true;
    tilesDirty_ = true;
    setNeedsLayout();
}

void TableView::setSectionFooterHeight(double height)
{
    sectionFooterHeight_ = height;
    geometryDirty_ = true;
    tilesDirty_ = true;
    setNeedsLayout();
}

void TableView::setTableHeaderView(std::shared_ptr<View> view)
{
    replaceSlotView(*this, tableHeaderView_, std::move(view));
    if (tableHeaderView_) {
        tableHeaderView_->setFrame(Rect(0, 0, bounds().width(), tableHeaderView_->frame().height()));
        addSubview(tableHeaderView_);
    }
    // The header's height only shifts where the sections start. The offsets are restacked, but the
    // row heights are kept and not measured again.
    offsetsDirty_ = true;
    tilesDirty_ = true;
    setNeedsLayout();
}

void TableView::setTableFooterView(std::shared_ptr<View> view)
{
    replaceSlotView(*this, tableFooterView_, std::move(view));
    if (tableFooterView_) {
        Rect f = tableFooterView_->frame();
        tableFooterView_->setFrame(Rect(0, f.y(), bounds().width(), f.height()));
        addSubview(tableFooterView_);
    }
    offsetsDirty_ = true;
    tilesDirty_ = true;
    setNeedsLayout();
}

void TableView::setBackgroundView(std::shared_ptr<View> view)
{
    replaceSlotView(*this, backgroundView_, std::move(view));
    if (backgroundView_) {
        // Inserted at index 0 so it sits behind the cells and every other subview.
        insertSubview(backgroundView_, 0);
    }
    tilesDirty_ = true;
    setNeedsLayout();
}

void TableView::setSeparatorStyle(TableViewCellSeparatorStyle style)
{
    separatorStyle_ = style;
    tilesDirty_ = true;
    setNeedsLayout();
}

void TableView::setSeparatorColor(const Color& color)
{
    separatorColor_ = color;
    tilesDirty_ = true;
    setNeedsLayout();
}

void TableView::setSeparatorInset(const EdgeInsets& inset)
{
    separatorInset_ = inset;
    tilesDirty_ = true;
    setNeedsLayout();
}

bool TableView::showsEmptyRowSeparators() const
{
    return style_ == TableViewStyle::Plain && separatorStyle_ != TableViewCellSeparatorStyle::None &&
           !tableFooterView_;
}

void TableView::setAllowsSelection(bool on)
{
    allowsSelection_ = on;
    if (!on) {
        // Iterates a copy of the selection so that deselecting can change selectedRows_ during the
        // loop.
        for (const auto& path : std::vector<IndexPath>(selectedRows_.begin(), selectedRows_.end())) {
            deselectRowAtIndexPath(path, false);
        }
    }
}

// --- Geometry ----------------------------------------------------------------------------

double TableView::headerTop() const
{
    // Sections stack from here, so a missing header view starts the first section at y 0.
    return tableHeaderView_ ? sanitizedHeight(tableHeaderView_->frame().height()) : 0;
}

double TableView::resolvedHeaderHeight(int section, bool hasTitle)
{
    auto d = lockedTableDelegate();
    double h = d ? d->heightForHeaderInSection(*this, section) : sectionHeaderHeight_;
    // A height counts as automatic when it is infinite, NaN or negative, or when it is 0 in the
    // grouped style. A plain header of height 0 stays 0.
    bool automatic = !std::isfinite(h) || h < 0 || (style_ == TableViewStyle::Grouped && h == 0);
    if (!automatic) {
        return h;
    }
    if (style_ == TableViewStyle::Plain) {
        return hasTitle ? kPlainTitleHeaderHeight : 0;
    }
    if (hasTitle) {
        return kGroupedTitleHeaderHeight;
    }
    // Grouped example with no title: section 0 gets 35 and section 3 gets 17.5. With a title, any
    // section gets 38.
    return section == 0 ? kGroupedFirstHeaderHeight : kGroupedHeaderHeight;
}

double TableView::resolvedFooterHeight(int section, bool hasTitle)
{
    auto d = lockedTableDelegate();
    double h = d ? d->heightForFooterInSection(*this, section) : sectionFooterHeight_;
    bool automatic = !std::isfinite(h) || h < 0 || (style_ == TableViewStyle::Grouped && h == 0);
    if (!automatic) {
        return h;
    }
    if (style_ == TableViewStyle::Plain) {
        return hasTitle ? kPlainTitleHeaderHeight : 0;
    }
    // Grouped footers do not single out the first section. Without a title every footer gets 17.5.
    return hasTitle ? kGroupedTitleHeaderHeight : kGroupedFooterHeight;
}

double TableView::realRowHeight(const IndexPath& indexPath)
{
    auto d = lockedTableDelegate();
    double h = d ? d->heightForRowAtIndexPath(*this, indexPath) : rowHeight_;
    // An automatic row height has no measuring step here and resolves to the fixed 44.
    if (h == kTableViewAutomaticDimension) {
        h = kFallbackRowHeight;
    }
    return sanitizedHeight(h);
}

void TableView::measureSection(int section, SectionLayout& layout)
{
    auto ds = lockedDataSource();
    // A negative row count from the data source is clamped to 0. Without a data source, sections
    // get no rows and no titles.
    layout.rows = ds ? std::max(0, ds->numberOfRowsInSection(*this, section)) : 0;
    layout.headerTitle = ds ? ds->titleForHeaderInSection(*this, section) : std::string();
    layout.footerTitle = ds ? ds->titleForFooterInSection(*this, section) : std::string();
    layout.headerHeight = sanitizedHeight(resolvedHeaderHeight(section, !layout.headerTitle.empty()));
    layout.footerHeight = sanitizedHeight(resolvedFooterHeight(section, !layout.footerTitle.empty()));
    // All three deques are resized to the new row count. edges holds one more entry than there are
    // rows.
    layout.heights.assign(layout.rows, 0);
    layout.measured.assign(layout.rows, 0);
    layout.edges.assign(layout.rows + 1, 0);
    // In estimate mode the delegate is asked only for estimates, and every row stays unmeasured
    // (0). Otherwise every row's real height is asked up front and marked measured.
    bool estimate = estimatedRowHeight_ > 0;
    auto d = lockedTableDelegate();
    double acc = 0;
    for (int r = 0; r < layout.rows; ++r) {
        IndexPath path{section, r};
        if (estimate) {
            double e = d ? d->estimatedHeightForRowAtIndexPath(*this, path) : estimatedRowHeight_;
            layout.heights[r] = sanitizedHeight(e);
        } else {
            layout.heights[r] = realRowHeight(path);
            layout.measured[r] = 1;
        }
        acc += layout.heights[r];
        // Running sum: heights 44 and 60 give edges {0, 44, 104}.
        layout.edges[r + 1] = acc;
    }
}

void TableView::SectionLayout::insertRow(int r, double height, bool isMeasured)
{
    // The edge at r is copied before the insert, so the new row starts where the old row r
    // started.
    const auto at = static_cast<size_t>(r);
    heights.insert(heights.begin() + r, height);
    measured.insert(measured.begin() + r, isMeasured ? 1 : 0);
    // The new row spans from the old edge at r; the rows on the shorter side move.
    const double edge = edges[at];
    edges.insert(edges.begin() + r, edge);
    // Only the shorter side is shifted. Example: edges {0,10,30}, insert at 0 with height 5. Since
    // 0 < 2/2, the edges above shift and the result is {-5,0,10,30}. rowTop still reads 0, 5 and
    // 15 because edges.front() is subtracted.
    if (at < static_cast<size_t>(rows) / 2) {
        for (size_t i = 0; i <= at; ++i) {
            edges[i] -= height;
        }
    } else {
        for (size_t i = at + 1; i < edges.size(); ++i) {
            edges[i] += height;
        }
    }
    ++rows;
}

void TableView::SectionLayout::eraseRow(int r)
{
    const auto at = static_cast<size_t>(r);
    // The height is read before the erase because the shift below needs it.
    const double height = heights[at];
    heights.erase(heights.begin() + r);
    measured.erase(measured.begin() + r);
    // Removing edge r+1 merges row r's span into its neighbour. The loops below then restore the
    // gap on one side only.
    edges.erase(edges.begin() + r + 1);
    // Example: edges {0,10,30,60}, erase row 1 of 3. Row 1 is not below 3/2, so 20 is taken off
    // the edges after it, giving {0,10,40}.
    if (at < static_cast<size_t>(rows) / 2) {
        for (size_t i = 0; i <= at; ++i) {
            edges[i] += height;
        }
    } else {
        for (size_t i = at + 1; i < edges.size(); ++i) {
            edges[i] -= height;
        }
    }
    --rows;
}

void TableView::SectionLayout::setHeight(int r, double height)
{
    const auto at = static_cast<size_t>(r);
    // Example: a row estimated at 44 and measured at 60 has a delta of +16. It grows upward or
    // downward depending on which half of the section it is in.
    const double delta = height - heights[at];
    heights[at] = height;
    if (at < static_cast<size_t>(rows) / 2) {
        for (size_t i = 0; i <= at; ++i) {
            edges[i] -= delta;
        }
    } else {
        for (size_t i = at + 1; i < edges.size(); ++i) {
            edges[i] += delta;
        }
    }
}

void TableView::rebuildGeometry()
{
    // The flag is cleared before the data source is asked. A callback that queries the table
    // (numberOfSections, for example) then sees the old sections_ and does not start a second
    // rebuild.
    geometryDirty_ = false;
    auto ds = lockedDataSource();
    int count = ds ? std::max(0, ds->numberOfSectionsInTableView(*this)) : 0;
    std::vector<SectionLayout> sections(count);
    for (int s = 0; s < count; ++s) {
        measureSection(s, sections[s]);
    }
    // The new layouts replace the old ones in one step, only after every section has been
    // measured.
    sections_ = std::move(sections);
    indexTitles_ = ds ? ds->sectionIndexTitlesForTableView(*this) : std::vector<std::string>();
    recomputeOffsets();
}

void TableView::recomputeOffsets()
{
    // The rows keep their running positions; only the sections are stacked again.
    offsetsDirty_ = false;
    // Each section begins at the previous section's bottom, which is its rows plus its header and
    // footer heights.
    double y = headerTop();
    for (auto& s : sections_) {
        s.top = y;
        y = s.bottom();
    }
    updateContentSize();
}

void TableView::updateContentSize()
{
    placedHeaderTop_ = headerTop();
    placedFooterHeight_ = tableFooterView_ ? sanitizedHeight(tableFooterView_->frame().height()) : 0;
    // With no sections the content ends right below the table header. The footer view's height is
    // always added on top.
    double y = sections_.empty() ? headerTop() : sections_.back().bottom();
    y += placedFooterHeight_;
    setContentSize({bounds().width(), y});
}

void TableView::updateGeometryIfNeeded()
{
    if (geometryDirty_) {
        rebuildGeometry();
    } else if (offsetsDirty_) {
        recomputeOffsets();
    }
}

Size TableView::contentSize() const
{
    // A const getter, but the layout is brought up to date first so the size matches the current
    // data.
    const_cast<TableView*>(this)->updateGeometryIfNeeded();
    return ScrollView::contentSize();
}

bool TableView::validIndexPath(const IndexPath& indexPath)
{
    updateGeometryIfNeeded();
    // Section and row are both checked against the counts as refreshed from the data source.
    return indexPath.section >= 0 && indexPath.section < static_cast<int>(sections_.size()) && indexPath.row >= 0 &&
           indexPath.row < sections_[indexPath.section].rows;
}

int TableView::numberOfSections()
{
    updateGeometryIfNeeded();
    return static_cast<int>(sections_.size());
}

int TableView::numberOfRowsInSection(int section)
{
    updateGeometryIfNeeded();
    if (section < 0 || section >= static_cast<int>(sections_.size())) {
        return 0;
    }
    return sections_[section].rows;
}

Rect TableView::rectForSection(int section)
{
    updateGeometryIfNeeded();
    if (section < 0 || section >= static_cast<int>(sections_.size())) {
        return Rect();
    }
    const auto& s = sections_[section];
    return Rect(0, s.top, bounds().width(), s.bottom() - s.top);
}

Rect TableView::rectForHeaderInSection(int section)
{
    updateGeometryIfNeeded();
    if (section < 0 || section >= static_cast<int>(sections_.size())) {
        return Rect();
    }
    const auto& s = sections_[section];
    return Rect(0, s.top, bounds().width(), s.headerHeight);
}

Rect TableView::rectForFooterInSection(int section)
{
    updateGeometryIfNeeded();
    if (section < 0 || section >= static_cast<int>(sections_.size())) {
        return Rect();
    }
    const auto& s = sections_[section];
    return Rect(0, s.bottom() - s.footerHeight, bounds().width(), s.footerHeight);
}

Rect TableView::rectForRowAtIndexPath(const IndexPath& indexPath)
{
    if (!validIndexPath(indexPath)) {
        return Rect();
    }
    const auto& s = sections_[indexPath.section];
    return Rect(0, s.rowsTop() + s.rowTop(indexPath.row), bounds().width(), s.heights[indexPath.row]);
}

void TableView::visibleRange(const Rect& rect, std::vector<IndexPath>& rows)
{
    double top = rect.minY();
    double bottom = rect.maxY();
    // Sections are stacked in order, so a binary search finds the first section whose bottom lies
    // below the rectangle's top.
    auto first = std::partition_point(sections_.begin(), sections_.end(),
                                      [top](const SectionLayout& s) { return s.bottom() <= top; });
    for (auto it = first; it != sections_.end() && it->top < bottom; ++it) {
        const SectionLayout& s = *it;
        int section = static_cast<int>(it - sections_.begin());
        // base plus edges[r] is row r's absolute top. Subtracting edges.front() cancels the offset
        // left by inserts at the top.
        double base = s.rowsTop() - s.edges.front();
        // The first row whose bottom lies below the top of the rectangle.
        auto ends = std::partition_point(s.edges.begin() + 1, s.edges.end(),
                                         [base, top](double end) { return base + end <= top; });
        // The index of the first edge past the top is also the row index, because the search
        // starts at edges[1], the bottom of row 0.
        int r = static_cast<int>(ends - (s.edges.begin() + 1));
        // Rows are collected while their top lies above the rectangle's bottom. A row that only
        // touches the bottom edge is left out.
        for (; r < s.rows && base + s.edges[static_cast<size_t>(r)] < bottom; ++r) {
            rows.push_back({section, r});
        }
    }
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point point)
{
    updateGeometryIfNeeded();
    std::vector<IndexPath> rows;
    // A nearly zero-height probe picks out only the rows around the point. The loop below then
    // keeps the row whose span [minY, maxY) holds the point.
    visibleRange(Rect(0, point.y, 1, 1e-9), rows);
    for (const auto& path : rows) {
        Rect r = rectForRowAtIndexPath(path);
        if (point.y >= r.minY() && point.y < r.maxY()) {
            return path;
        }
    }
    return std::nullopt;
}

std::vector<IndexPath> TableView::indexPathsForRowsInRect(const Rect& rect)
{
    updateGeometryIfNeeded();
    std::vector<IndexPath> rows;
    visibleRange(rect, rows);
    return rows;
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell* cell)
{
    // visibleCells_ reflects the last tiling, so tiling is brought up to date before the cell is
    // looked up.
    ensureTiled();
    for (const auto& [path, shown] : visibleCells_) {
        if (shown.get() == cell) {
            return path;
        }
    }
    return std::nullopt;
}

// --- Drawing --------------------------------------------------------------------------------

void TableView::draw(platform::Canvas& canvas)
{
    if (!showsEmptyRowSeparators()) {
        return;
    }
    // Empty-row lines begin at the content's end and are spaced by rowHeight, or by 44 when
    // rowHeight is not positive.
    double y = sections_.empty() ? headerTop() : sections_.back().bottom();
    double step = rowHeight_ > 0 ? rowHeight_ : kFallbackRowHeight;
    Rect b = bounds();
    // Skips whole steps when the content ends above the visible area, so lines stay on the same
    // grid. Example: end 100, visible top 250, step 44 gives ceil(150/44) = 4 steps, so the grid
    // resumes at 276.
    if (y < b.minY()) {
        y += std::ceil((b.minY() - y) / step) * step;
    }
    for (y += step; y <= b.maxY(); y += step) {
        // Each line is centred half a separator height above its row boundary, so it ends on the
        // boundary.
        double lineY = y - TableViewCell::kSeparatorHeight / 2;
        canvas.strokeLine({separatorInset_.left, lineY}, {b.width() - separatorInset_.right, lineY},
                          TableViewCell::kSeparatorHeight, separatorColor_);
    }
}

}  // namespace ui
