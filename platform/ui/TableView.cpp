#include "platform/ui/TableView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/core/Log.h"
#include "platform/graphics/Canvas.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"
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
const char* const kTitleHeaderIdentifier = "TableViewTitleHeader";

double sanitizedHeight(double h)
{
    if (!std::isfinite(h) || h < 0) {
        return 0;
    }
    return h;
}

// The index of titles along the right edge of a table.
class SectionIndexView : public View {
public:
    explicit SectionIndexView(TableView* table) : table_(table) {}

    std::string className() const override { return "TableViewIndex"; }
    std::string accessibilityText() const override
    {
        std::string text;
        for (const auto& t : titles_) {
            if (!text.empty()) {
                text += " ";
            }
            text += t;
        }
        return text;
    }

    void setTitles(std::vector<std::string> titles) { titles_ = std::move(titles); }
    const std::vector<std::string>& titles() const { return titles_; }

    // Entries are stacked from the middle of the index, one line each.
    static constexpr double kEntryHeight = 14;

    int entryAt(Point p) const
    {
        if (titles_.empty()) {
            return -1;
        }
        double total = kEntryHeight * titles_.size();
        double start = (bounds().height() - total) / 2;
        int i = static_cast<int>(std::floor((p.y - start) / kEntryHeight));
        return std::clamp(i, 0, static_cast<int>(titles_.size()) - 1);
    }

    void touchesBegan(const std::vector<Touch>& touches, const Event& event) override { choose(touches); }
    void touchesMoved(const std::vector<Touch>& touches, const Event& event) override { choose(touches); }
    void touchesEnded(const std::vector<Touch>& touches, const Event& event) override {}

    void draw(platform::Canvas& canvas) override
    {
        if (!table_) {
            return;
        }
        double total = kEntryHeight * titles_.size();
        double y = (bounds().height() - total) / 2;
        for (const auto& t : titles_) {
            canvas.drawText(t, Rect(0, y, bounds().width(), kEntryHeight), platform::Font::boldSystemFont(11),
                            table_->sectionIndexColor(), platform::TextAlignment::Center);
            y += kEntryHeight;
        }
    }

private:
    void choose(const std::vector<Touch>& touches)
    {
        if (touches.empty() || !table_) {
            return;
        }
        int i = entryAt(touches.front().locationInView(this));
        if (i >= 0) {
            table_->selectSectionIndexTitle(i);
        }
    }

    TableView* table_;
    std::vector<std::string> titles_;
};

}  // namespace

// --- Delegate defaults -----------------------------------------------------------

double TableViewDelegate::heightForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath)
{
    return tableView.rowHeight();
}

double TableViewDelegate::estimatedHeightForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath)
{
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
    setAlwaysBounceVertical(true);
    setBackgroundColor(style == TableViewStyle::Grouped ? Color::rgb(239, 239, 244) : Color::white());
}

TableView::~TableView()
{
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
    ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(delegate.lock()));
    tableDelegate_.set(std::move(delegate));
    reloadData();
}

void TableView::setDelegate(TableViewDelegate* delegate)
{
    ScrollView::setDelegate(static_cast<ScrollViewDelegate*>(delegate));
    tableDelegate_.set(delegate);
    reloadData();
}

void TableView::setRowHeight(double height)
{
    rowHeight_ = height;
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
        for (const auto& path : std::vector<IndexPath>(selectedRows_.begin(), selectedRows_.end())) {
            deselectRowAtIndexPath(path, false);
        }
    }
}

// --- Cells and pools -------------------------------------------------------------------

void TableView::registerClass(CellFactory factory, const std::string& identifier)
{
    cellFactories_[identifier] = std::move(factory);
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& identifier)
{
    auto it = cellPool_.find(identifier);
    if (it != cellPool_.end() && !it->second.empty()) {
        auto cell = std::move(it->second.back());
        it->second.pop_back();
        cell->prepareForReuse();
        return cell;
    }
    auto factory = cellFactories_.find(identifier);
    if (factory == cellFactories_.end() || !factory->second) {
        return nullptr;
    }
    auto cell = factory->second();
    if (cell && cell->reuseIdentifier().empty()) {
        cell->setReuseIdentifier(identifier);
    }
    return cell;
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& identifier,
                                                             const IndexPath& indexPath)
{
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

void TableView::recycleCell(const IndexPath& indexPath, std::shared_ptr<TableViewCell> cell, bool tellDelegate)
{
    if (!cell) {
        return;
    }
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
    if (auto reusable = std::dynamic_pointer_cast<TableViewHeaderFooterView>(view)) {
        if (!reusable->reuseIdentifier().empty()) {
            auto& pool = headerFooterPool_[reusable->reuseIdentifier()];
            if (pool.size() < kReusePoolLimit) {
                pool.push_back(std::move(reusable));
            }
        }
    }
}

// --- Geometry ----------------------------------------------------------------------------

double TableView::headerTop() const
{
    return tableHeaderView_ ? sanitizedHeight(tableHeaderView_->frame().height()) : 0;
}

double TableView::resolvedHeaderHeight(int section, bool hasTitle)
{
    auto d = lockedTableDelegate();
    double h = d ? d->heightForHeaderInSection(*this, section) : sectionHeaderHeight_;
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
    return hasTitle ? kGroupedTitleHeaderHeight : kGroupedFooterHeight;
}

double TableView::realRowHeight(const IndexPath& indexPath)
{
    auto d = lockedTableDelegate();
    double h = d ? d->heightForRowAtIndexPath(*this, indexPath) : rowHeight_;
    if (h == kTableViewAutomaticDimension) {
        h = kFallbackRowHeight;
    }
    return sanitizedHeight(h);
}

void TableView::measureSection(int section, SectionLayout& layout)
{
    auto ds = lockedDataSource();
    layout.rows = ds ? std::max(0, ds->numberOfRowsInSection(*this, section)) : 0;
    layout.headerTitle = ds ? ds->titleForHeaderInSection(*this, section) : std::string();
    layout.footerTitle = ds ? ds->titleForFooterInSection(*this, section) : std::string();
    layout.headerHeight = sanitizedHeight(resolvedHeaderHeight(section, !layout.headerTitle.empty()));
    layout.footerHeight = sanitizedHeight(resolvedFooterHeight(section, !layout.footerTitle.empty()));
    layout.heights.assign(layout.rows, 0);
    layout.measured.assign(layout.rows, 0);
    bool estimate = estimatedRowHeight_ > 0;
    auto d = lockedTableDelegate();
    for (int r = 0; r < layout.rows; ++r) {
        IndexPath path{section, r};
        if (estimate) {
            double e = d ? d->estimatedHeightForRowAtIndexPath(*this, path) : estimatedRowHeight_;
            layout.heights[r] = sanitizedHeight(e);
        } else {
            layout.heights[r] = realRowHeight(path);
            layout.measured[r] = 1;
        }
    }
}

void TableView::rebuildGeometry()
{
    geometryDirty_ = false;
    auto ds = lockedDataSource();
    int count = ds ? std::max(0, ds->numberOfSectionsInTableView(*this)) : 0;
    std::vector<SectionLayout> sections(count);
    for (int s = 0; s < count; ++s) {
        measureSection(s, sections[s]);
    }
    sections_ = std::move(sections);
    indexTitles_ = ds ? ds->sectionIndexTitlesForTableView(*this) : std::vector<std::string>();
    recomputeOffsets();
}

void TableView::recomputeOffsets()
{
    offsetsDirty_ = false;
    double y = headerTop();
    for (auto& s : sections_) {
        s.top = y;
        s.rowTops.assign(s.rows + 1, 0);
        double acc = 0;
        for (int r = 0; r < s.rows; ++r) {
            s.rowTops[r] = acc;
            acc += s.heights[r];
        }
        s.rowTops[s.rows] = acc;
        y = s.bottom();
    }
    updateContentSize();
}

void TableView::updateContentSize()
{
    placedHeaderTop_ = headerTop();
    placedFooterHeight_ = tableFooterView_ ? sanitizedHeight(tableFooterView_->frame().height()) : 0;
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
    const_cast<TableView*>(this)->updateGeometryIfNeeded();
    return ScrollView::contentSize();
}

bool TableView::validIndexPath(const IndexPath& indexPath)
{
    updateGeometryIfNeeded();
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
    return Rect(0, s.rowsTop() + s.rowTops[indexPath.row], bounds().width(), s.heights[indexPath.row]);
}

void TableView::visibleRange(const Rect& rect, std::vector<IndexPath>& rows)
{
    double top = rect.minY();
    double bottom = rect.maxY();
    auto first = std::partition_point(sections_.begin(), sections_.end(),
                                      [top](const SectionLayout& s) { return s.bottom() <= top; });
    for (auto it = first; it != sections_.end() && it->top < bottom; ++it) {
        const SectionLayout& s = *it;
        int section = static_cast<int>(it - sections_.begin());
        double base = s.rowsTop();
        // The first row whose bottom lies below the top of the rectangle.
        auto ends = std::partition_point(s.rowTops.begin() + 1, s.rowTops.end(),
                                         [base, top](double end) { return base + end <= top; });
        int r = static_cast<int>(ends - (s.rowTops.begin() + 1));
        for (; r < s.rows && base + s.rowTops[r] < bottom; ++r) {
            rows.push_back({section, r});
        }
    }
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point point)
{
    updateGeometryIfNeeded();
    std::vector<IndexPath> rows;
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
    ensureTiled();
    for (const auto& [path, shown] : visibleCells_) {
        if (shown.get() == cell) {
            return path;
        }
    }
    return std::nullopt;
}

// --- Tiling ------------------------------------------------------------------------------

void TableView::contentOffsetDidChange()
{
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
    if (tiling_) {
        return;
    }
    double footerHeight = tableFooterView_ ? sanitizedHeight(tableFooterView_->frame().height()) : 0;
    bool placedViewsChanged = placedHeaderTop_ != headerTop() || placedFooterHeight_ != footerHeight;
    if (geometryDirty_ || offsetsDirty_ || tilesDirty_ || placedViewsChanged || !(bounds().size == tiledSize_)) {
        tile();
    }
}

void TableView::layoutTableHeaderFooter()
{
    double width = bounds().width();
    if (tableHeaderView_) {
        Rect f = tableHeaderView_->frame();
        if (f.x() != 0 || f.y() != 0 || f.width() != width) {
            tableHeaderView_->setFrame(Rect(0, 0, width, f.height()));
        }
    }
    if (tableFooterView_) {
        double y = sections_.empty() ? headerTop() : sections_.back().bottom();
        Rect f = tableFooterView_->frame();
        if (f.x() != 0 || f.y() != y || f.width() != width) {
            tableFooterView_->setFrame(Rect(0, y, width, f.height()));
        }
    }
}

void TableView::configureCell(TableViewCell& cell, const IndexPath& indexPath)
{
    const auto& s = sections_[indexPath.section];
    Rect frame(0, s.rowsTop() + s.rowTops[indexPath.row], bounds().width(), s.heights[indexPath.row]);
    if (!(cell.frame() == frame)) {
        cell.setFrame(frame);
    }
    bool selected = selectedRows_.count(indexPath) > 0;
    if (cell.isSelected() != selected) {
        cell.setSelected(selected, false);
    }
    TableViewCellEditingStyle editingStyle = TableViewCellEditingStyle::None;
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
    if (tiling_) {
        return;
    }
    auto self = weak_from_this().lock();
    tiling_ = true;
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

    if (dropVisibleOnTile_) {
        dropVisibleOnTile_ = false;
        // Fewer rows than before: the offset comes back within the content.
        Point offset = contentOffset();
        double maxY = maxContentOffset().y;
        if (offset.y > maxY && !isDragging() && !isDecelerating()) {
            applyContentOffset({offset.x, maxY});
        }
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
            if (h == s.heights[unmeasured->row]) {
                continue;
            }
            s.heights[unmeasured->row] = h;
            recomputeOffsets();
            layoutTableHeaderFooter();
            wanted.clear();
            visibleRange(visible, wanted);
        }
    }

    std::set<IndexPath> wantedSet(wanted.begin(), wanted.end());
    std::vector<std::pair<IndexPath, std::shared_ptr<TableViewCell>>> leaving;
    for (auto it = visibleCells_.begin(); it != visibleCells_.end();) {
        if (!wantedSet.count(it->first)) {
            leaving.emplace_back(it->first, std::move(it->second));
            it = visibleCells_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& [path, cell] : leaving) {
        if (swipedRow_ && *swipedRow_ == path) {
            swipedRow_.reset();
            if (auto d = lockedTableDelegate()) {
                d->didEndEditingRowAtIndexPath(*this, path);
            }
        }
        recycleCell(path, cell, true);
    }

    auto ds = lockedDataSource();
    size_t cellIndex = backgroundView_ && backgroundView_->superview() == this ? 1 : 0;
    std::vector<std::shared_ptr<TableViewCell>> fresh;
    for (const auto& path : wanted) {
        if (path.section >= static_cast<int>(sections_.size()) || path.row >= sections_[path.section].rows) {
            break;  // the data changed under a re-entrant call; the next pass catches up
        }
        auto found = visibleCells_.find(path);
        if (found != visibleCells_.end()) {
            configureCell(*found->second, path);
            continue;
        }
        std::shared_ptr<TableViewCell> cell = ds ? ds->cellForRowAtIndexPath(*this, path) : nullptr;
        if (!cell) {
            platform::debugLog("TableView: the data source gave no cell for row %s", path.toString().c_str());
            cell = std::make_shared<TableViewCell>();
        }
        if (path.section >= static_cast<int>(sections_.size()) || path.row >= sections_[path.section].rows) {
            break;
        }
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
    for (auto& cell : fresh) {
        cell->layoutIfNeeded();
    }

    tileSectionViews(visible);
    placeFixedViews();
    tiledSize_ = bounds().size;
    tiling_ = false;
}

std::shared_ptr<View> TableView::makeSectionView(int section, bool header)
{
    auto d = lockedTableDelegate();
    std::shared_ptr<View> view;
    if (d) {
        view = header ? d->viewForHeaderInSection(*this, section) : d->viewForFooterInSection(*this, section);
    }
    const std::string& title = header ? sections_[section].headerTitle : sections_[section].footerTitle;
    if (!view && !title.empty()) {
        auto titled = dequeueReusableHeaderFooterView(kTitleHeaderIdentifier);
        if (!titled) {
            titled = std::make_shared<TableViewHeaderFooterView>(kTitleHeaderIdentifier);
        }
        Label* label = titled->textLabel();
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
    auto first = std::partition_point(sections_.begin(), sections_.end(),
                                      [top](const SectionLayout& s) { return s.bottom() <= top; });
    for (auto it = first; it != sections_.end() && it->top < bottom; ++it) {
        shownSections.insert(static_cast<int>(it - sections_.begin()));
    }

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
                bringSubviewToFront(view.get());
            }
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

void TableView::placeFixedViews()
{
    Rect b = bounds();
    if (backgroundView_) {
        backgroundView_->setFrame(b);
        if (indexOfSubview(backgroundView_.get()) != 0) {
            sendSubviewToBack(backgroundView_.get());
        }
    }
    bool wantsIndex = !indexTitles_.empty();
    if (wantsIndex && sectionIndexMinimumDisplayRowCount_ > 0) {
        int rows = 0;
        for (const auto& s : sections_) {
            rows += s.rows;
        }
        wantsIndex = rows >= sectionIndexMinimumDisplayRowCount_;
    }
    if (!wantsIndex) {
        if (indexView_) {
            indexView_->removeFromSuperview();
            indexView_.reset();
        }
        return;
    }
    if (!indexView_) {
        indexView_ = std::make_shared<SectionIndexView>(this);
    }
    auto* index = static_cast<SectionIndexView*>(indexView_.get());
    index->setTitles(indexTitles_);
    index->setBackgroundColor(sectionIndexBackgroundColor_);
    double top = b.y() + contentInset().top;
    double height = std::max(0.0, b.height() - contentInset().top - contentInset().bottom);
    indexView_->setFrame(Rect(b.maxX() - kSectionIndexWidth, top, kSectionIndexWidth, height));
    if (indexView_->superview() != this) {
        addSubview(indexView_);
    } else {
        bringSubviewToFront(indexView_.get());
    }
}

std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(const IndexPath& indexPath)
{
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
    setContentOffset(clampedContentOffset(offset), animated);
    ensureTiled();
}

void TableView::scrollToNearestSelectedRow(TableViewScrollPosition position, bool animated)
{
    if (!selectedRows_.empty()) {
        scrollToRowAtIndexPath(*selectedRows_.begin(), position, animated);
    }
}

// --- Section index ----------------------------------------------------------------------

std::vector<std::string> TableView::sectionIndexTitles()
{
    updateGeometryIfNeeded();
    return indexTitles_;
}

bool TableView::selectSectionIndexTitle(int index)
{
    updateGeometryIfNeeded();
    if (index < 0 || index >= static_cast<int>(indexTitles_.size())) {
        return false;
    }
    auto ds = lockedDataSource();
    if (!ds) {
        return false;
    }
    int section = ds->sectionForSectionIndexTitle(*this, indexTitles_[index], index);
    if (section < 0 || section >= static_cast<int>(sections_.size())) {
        return false;
    }
    Point offset = contentOffset();
    offset.y = sections_[section].top - contentInset().top;
    setContentOffset(clampedContentOffset(offset), false);
    return true;
}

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

// --- Selection -------------------------------------------------------------------------

std::optional<IndexPath> TableView::indexPathForSelectedRow() const
{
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
    if (!validIndexPath(indexPath) || (!allowsSelection_ && !editing_)) {
        return;
    }
    if (!multipleSelectionFor(indexPath)) {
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

bool TableView::tapRowAtIndexPath(const IndexPath& indexPath)
{
    if (!validIndexPath(indexPath)) {
        return false;
    }
    if (!canTapSelectRowAtIndexPath(indexPath)) {
        return false;
    }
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
    std::optional<IndexPath> target = d ? d->willSelectRowAtIndexPath(*this, indexPath) : indexPath;
    if (!target || !validIndexPath(*target)) {
        return false;
    }
    return selectFromUser(*target);
}

TableViewCellEditingStyle TableView::editingStyleOf(const IndexPath& indexPath)
{
    auto d = lockedTableDelegate();
    return d ? d->editingStyleForRowAtIndexPath(*this, indexPath) : TableViewCellEditingStyle::Delete;
}

bool TableView::multipleSelectionFor(const IndexPath& indexPath)
{
    if (!editing_) {
        return allowsMultipleSelection_;
    }
    return allowsMultipleSelectionDuringEditing_ || editingStyleOf(indexPath) == TableViewCellEditingStyle::MultiSelect;
}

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
        d->accessoryButtonTappedForRowWithIndexPath(*this, indexPath);
    }
}

// --- Editing -------------------------------------------------------------------------------

void TableView::setEditing(bool editing, bool animated)
{
    hideDeleteConfirmation();
    if (editing_ == editing) {
        return;
    }
    editing_ = editing;
    for (auto& [path, cell] : std::map<IndexPath, std::shared_ptr<TableViewCell>>(visibleCells_)) {
        configureCell(*cell, path);
        cell->setEditing(editing, animated);
    }
}

bool TableView::canSwipeRowAtIndexPath(const IndexPath& indexPath)
{
    if (!validIndexPath(indexPath) || editing_) {
        return false;
    }
    auto ds = lockedDataSource();
    if (!ds || !ds->canEditRowAtIndexPath(*this, indexPath)) {
        return false;
    }
    auto d = lockedTableDelegate();
    if (!d || d->editingStyleForRowAtIndexPath(*this, indexPath) == TableViewCellEditingStyle::Delete) {
        return true;
    }
    return !d->editActionsForRowAtIndexPath(*this, indexPath).empty();
}

bool TableView::swipeToDeleteRowAtIndexPath(const IndexPath& indexPath)
{
    auto self = weak_from_this().lock();
    if (!canSwipeRowAtIndexPath(indexPath)) {
        return false;
    }
    auto d = lockedTableDelegate();
    auto actions = d ? d->editActionsForRowAtIndexPath(*this, indexPath) : std::vector<TableViewRowAction>();
    hideDeleteConfirmation();
    scrollToRowAtIndexPath(indexPath, TableViewScrollPosition::None, false);
    auto cell = cellForRowAtIndexPath(indexPath);
    if (!cell) {
        return false;
    }
    if (d) {
        d->willBeginEditingRowAtIndexPath(*this, indexPath);
    }
    if (actions.empty()) {
        TableViewRowAction remove;
        remove.style = TableViewRowAction::Style::Destructive;
        remove.title = d ? d->titleForDeleteConfirmationButtonForRowAtIndexPath(*this, indexPath)
                         : std::string(kDefaultDeleteTitle);
        actions.push_back(std::move(remove));
    }
    std::vector<std::shared_ptr<View>> buttons;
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
    swipedRow_ = indexPath;
    return true;
}

void TableView::hideDeleteConfirmation()
{
    if (!swipedRow_) {
        return;
    }
    IndexPath path = *swipedRow_;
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
    TableViewRowAction action = cell->confirmationActions_[index];
    // The row closes first; the data source then changes the rows.
    swipedRow_.reset();
    if (auto shown = cellForRowAtIndexPath(*path)) {
        shown->hideConfirmation();
    }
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
        if (std::abs(t.x) > std::abs(t.y) && !canScrollHorizontally()) {
            if (swipedRow_) {
                return true;
            }
            if (t.x >= 0) {
                return false;
            }
            Point now = pan->locationInView(this);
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

// --- Touches --------------------------------------------------------------------------------

void TableView::touchesBegan(const std::vector<Touch>& touches, const Event& event)
{
    touchedRow_.reset();
    if (touches.empty()) {
        return;
    }
    if (swipedRow_) {
        // A touch outside the open row's buttons closes it and does nothing else.
        hideDeleteConfirmation();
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
        cell->setHighlighted(false, false);
    }
    auto d = lockedTableDelegate();
    if (d) {
        d->didUnhighlightRowAtIndexPath(*this, path);
    }
    Point p = touches.front().locationInView(this);
    auto now = indexPathForRowAtPoint(p);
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

// --- Drawing --------------------------------------------------------------------------------

void TableView::draw(platform::Canvas& canvas)
{
    if (!showsEmptyRowSeparators()) {
        return;
    }
    double y = sections_.empty() ? headerTop() : sections_.back().bottom();
    double step = rowHeight_ > 0 ? rowHeight_ : kFallbackRowHeight;
    Rect b = bounds();
    if (y < b.minY()) {
        y += std::ceil((b.minY() - y) / step) * step;
    }
    for (y += step; y <= b.maxY(); y += step) {
        double lineY = y - TableViewCell::kSeparatorHeight / 2;
        canvas.strokeLine({separatorInset_.left, lineY}, {b.width() - separatorInset_.right, lineY},
                          TableViewCell::kSeparatorHeight, separatorColor_);
    }
}

}  // namespace ui
