/*
 * Implements a scrolling grid that asks a data source for item counts and cells, asks a layout
 * object where each element goes, and keeps on screen only the elements the layout places in the
 * current bounds. Counts are cached and refetched lazily once countsDirty_ is set.
 * prepareLayoutIfNeeded then rebuilds the layout and content size, and tile() compares the wanted
 * elements with visibleCells_ and visibleSupplementary_. It recycles departing views into
 * per-identifier pools capped at kReusePoolLimit and asks the data source for new ones. Batch
 * updates gather inserts, deletes and reloads, check them against old and new counts, and move
 * visible cells and the selection to their new paths; a full reload is the fallback. Selection is
 * a set of index paths kept apart from the cells, so it survives recycling.
 */
#include "platform/ui/CollectionView.h"

#include <algorithm>
#include <cstdio>

#include "platform/core/Log.h"
#include "platform/ui/ViewHelpers.h"

namespace ui {

// --- Cells ---------------------------------------------------------------------------

CollectionViewCell::CollectionViewCell(Rect frame) : CollectionReusableView(frame)
{
    // The content view fills the cell's bounds at creation; layoutSubviews keeps it matched to
    // later bounds.
    contentView_ = std::make_shared<View>(bounds());
    addSubview(contentView_);
}

// Builds text such as "id=photo selected", dropping the separator when there is no identifier so
// the text never starts with a blank.
std::string CollectionViewCell::dumpDetails() const
{
    std::string text;
    if (!reuseIdentifier().empty()) {
        text = "id=" + reuseIdentifier();
    }
    if (selected_) {
        text += text.empty() ? "selected" : " selected";
    }
    return text;
}

void CollectionViewCell::setBackgroundView(std::shared_ptr<View> view)
{
    replaceSlotView(*this, backgroundView_, std::move(view));
    // Index 0 puts the background under the content view and every other subview.
    if (backgroundView_) {
        insertSubview(backgroundView_, 0);
    }
    setNeedsLayout();
}

void CollectionViewCell::setSelectedBackgroundView(std::shared_ptr<View> view)
{
    // The selected background is not placed here; layoutSubviews shows it only while the cell is
    // selected or highlighted.
    replaceSlotView(*this, selectedBackgroundView_, std::move(view));
    setNeedsLayout();
}

void CollectionViewCell::setSelected(bool selected)
{
    // Only the flag is stored. The selected background changes on the next layout pass, which
    // setNeedsLayout requests.
    selected_ = selected;
    setNeedsLayout();
}

void CollectionViewCell::setHighlighted(bool highlighted)
{
    highlighted_ = highlighted;
    setNeedsLayout();
}

void CollectionViewCell::prepareForReuse()
{
    // Clears only the two flags, so a pooled cell starts unselected; tile then sets the selection
    // from the collection view's own set.
    selected_ = false;
    highlighted_ = false;
}

void CollectionViewCell::layoutSubviews()
{
    Rect b = bounds();
    contentView_->setFrame(b);
    if (backgroundView_) {
        backgroundView_->setFrame(b);
    }
    if (selectedBackgroundView_) {
        // The selected background is shown only while the cell is selected or highlighted. It goes
        // at index 1, just above the background view, when one exists, and at index 0 otherwise.
        showSlotView(*this, selectedBackgroundView_, selected_ || highlighted_, backgroundView_ ? 1 : 0);
        selectedBackgroundView_->setFrame(b);
    }
}

void CollectionViewLayout::invalidateLayout()
{
    // Marks the layout stale so that prepareLayoutIfNeeded runs prepareLayout again on the next
    // pass. Without an owning view, only the flag changes.
    valid_ = false;
    if (collectionView_) {
        collectionView_->setNeedsLayout();
    }
}

// --- Set-up --------------------------------------------------------------------------

CollectionView::CollectionView(Rect frame, std::shared_ptr<CollectionViewLayout> layout) : ScrollView(frame)
{
    setBackgroundColor(Color::black());
    // Setting the layout here also marks the tiles dirty and requests layout.
    setCollectionViewLayout(std::move(layout));
}

CollectionView::~CollectionView()
{
    // The layout holds a raw back pointer. It is cleared only if it still points here, so a layout
    // already handed to another collection view stays attached there.
    if (layout_ && layout_->collectionView_ == this) {
        layout_->collectionView_ = nullptr;
    }
}

std::string CollectionView::dumpDetails() const
{
    std::string text = ScrollView::dumpDetails();
    char buffer[64];
    // Appends the cached section count, e.g. " sections=3". It reads counts_ directly, so stale
    // counts are not refreshed.
    std::snprintf(buffer, sizeof buffer, " sections=%zu", counts_.size());
    return text + buffer;
}

void CollectionView::setCollectionViewLayout(std::shared_ptr<CollectionViewLayout> layout)
{
    // The old layout is released only if it still points here; the new one takes this view as its
    // owner.
    if (layout_ && layout_->collectionView_ == this) {
        layout_->collectionView_ = nullptr;
    }
    layout_ = std::move(layout);
    if (layout_) {
        layout_->collectionView_ = this;
        // A new layout must prepare against this view's counts and bounds before it is used.
        layout_->valid_ = false;
    }
    tilesDirty_ = true;
    setNeedsLayout();
}

void CollectionView::setDataSource(std::weak_ptr<CollectionViewDataSource> dataSource)
{
    // Changing the data source drops the cached counts, the shown cells and the selection through
    // reloadData.
    dataSource_.set(std::move(dataSource));
    reloadData();
}

void CollectionView::setDataSource(CollectionViewDataSource* dataSource)
{
    dataSource_.set(dataSource);
    reloadData();
}

void CollectionView::setDelegate(std::weak_ptr<CollectionViewDelegate> delegate)
{
    // The scroll view gets the same object as its scroll delegate. An expired weak pointer locks
    // to null and leaves both delegates empty.
    ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(delegate.lock()));
    delegate_.set(std::move(delegate));
    reloadData();
}

void CollectionView::setDelegate(CollectionViewDelegate* delegate)
{
    // The static_cast relies on CollectionViewDelegate deriving from ScrollViewDelegate.
    ScrollView::setDelegate(static_cast<ScrollViewDelegate*>(delegate));
    delegate_.set(delegate);
    reloadData();
}

void CollectionView::setBackgroundView(std::shared_ptr<View> view)
{
    replaceSlotView(*this, backgroundView_, std::move(view));
    if (backgroundView_) {
        insertSubview(backgroundView_, 0);
    }
    setNeedsLayout();
}

// --- Reuse --------------------------------------------------------------------------------

void CollectionView::registerClass(CellFactory factory, const std::string& identifier)
{
    // Registering the same identifier again replaces the earlier factory.
    cellFactories_[identifier] = std::move(factory);
}

void CollectionView::registerSupplementaryClass(SupplementaryFactory factory, const std::string& kind,
                                                const std::string& identifier)
{
    // Keyed by kind and identifier together, so views of different kinds may share an identifier.
    supplementaryFactories_[{kind, identifier}] = std::move(factory);
}

std::shared_ptr<CollectionViewCell> CollectionView::dequeueReusableCell(const std::string& identifier,
                                                                       const IndexPath& indexPath)
{
    // A pooled view is preferred over a new one. The pool works last in, first out, so the most
    // recently recycled cell comes back first.
    auto pooled = cellPool_.find(identifier);
    if (pooled != cellPool_.end() && !pooled->second.empty()) {
        auto cell = std::move(pooled->second.back());
        pooled->second.pop_back();
        // prepareForReuse runs only on pooled cells; ones fresh from a factory start clean.
        cell->prepareForReuse();
        return cell;
    }
    auto it = cellFactories_.find(identifier);
    if (it == cellFactories_.end() || !it->second) {
        platform::debugLog("CollectionView: no cell class registered for identifier \"%s\" (item %s)",
                           identifier.c_str(), indexPath.toString().c_str());
        // Returns null when nothing is registered. If the data source passes that null on, tile
        // logs it and shows a blank cell instead.
        return nullptr;
    }
    auto cell = it->second();
    // A cell that already has an identifier from its factory keeps it. Only cells without one are
    // tagged, and the tag is what later lets recycleCell pool them.
    if (cell && cell->reuseIdentifier().empty()) {
        cell->setReuseIdentifier(identifier);
    }
    return cell;
}

std::shared_ptr<CollectionReusableView> CollectionView::dequeueReusableSupplementaryView(const std::string& kind,
                                                                                         const std::string& identifier,
                                                                                         const IndexPath& indexPath)
{
    auto key = std::make_pair(kind, identifier);
    auto pooled = supplementaryPool_.find(key);
    if (pooled != supplementaryPool_.end() && !pooled->second.empty()) {
        auto view = std::move(pooled->second.back());
        pooled->second.pop_back();
        view->prepareForReuse();
        return view;
    }
    auto it = supplementaryFactories_.find(key);
    if (it == supplementaryFactories_.end() || !it->second) {
        platform::debugLog("CollectionView: no %s view registered for identifier \"%s\"", kind.c_str(),
                           identifier.c_str());
        return nullptr;
    }
    auto view = it->second();
    if (view) {
        // Unlike cells, supplementary views always take the requested identifier, overwriting any
        // the factory set.
        view->setReuseIdentifier(identifier);
    }
    return view;
}

void CollectionView::recycleCell(const IndexPath& indexPath, std::shared_ptr<CollectionViewCell> cell,
                                 bool tellDelegate)
{
    if (!cell) {
        return;
    }
    // Detaches only if this view is still the parent, so a cell already moved elsewhere stays
    // where it is.
    if (cell->superview() == this) {
        cell->removeFromSuperview();
    }
    // tellDelegate controls whether the end of display is reported; every caller in this file
    // passes true.
    if (tellDelegate) {
        if (auto d = delegate_.lock()) {
            d->didEndDisplayingCell(*this, *cell, indexPath);
        }
    }
    // Cells without an identifier, and cells arriving at a pool already holding kReusePoolLimit,
    // are not kept. Dropping the shared_ptr then releases them unless they are held elsewhere.
    if (!cell->reuseIdentifier().empty()) {
        auto& pool = cellPool_[cell->reuseIdentifier()];
        if (pool.size() < kReusePoolLimit) {
            pool.push_back(std::move(cell));
        }
    }
}

void CollectionView::recycleSupplementary(const std::string& kind, std::shared_ptr<CollectionReusableView> view)
{
    if (!view) {
        return;
    }
    if (view->superview() == this) {
        view->removeFromSuperview();
    }
    if (!view->reuseIdentifier().empty()) {
        auto& pool = supplementaryPool_[{kind, view->reuseIdentifier()}];
        if (pool.size() < kReusePoolLimit) {
            pool.push_back(std::move(view));
        }
    }
}

// --- Data ----------------------------------------------------------------------------------

void CollectionView::updateCountsIfNeeded()
{
    // Counts are fetched only after something sets countsDirty_; queries in between read the
    // cache.
    if (!countsDirty_) {
        return;
    }
    countsDirty_ = false;
    auto ds = lockedDataSource();
    // Negative answers from the data source clamp to 0, and no data source means no sections. E.g.
    // 2 sections with item counts 5 and -1 give counts_ {5, 0}.
    int sections = ds ? std::max(0, ds->numberOfSectionsInCollectionView(*this)) : 0;
    counts_.assign(sections, 0);
    for (int s = 0; s < sections; ++s) {
        counts_[s] = std::max(0, ds->numberOfItemsInSection(*this, s));
    }
    if (layout_) {
        // New counts mean the layout must be prepared again.
        layout_->valid_ = false;
    }
}

int CollectionView::numberOfSections()
{
    updateCountsIfNeeded();
    return static_cast<int>(counts_.size());
}

int CollectionView::numberOfItemsInSection(int section)
{
    updateCountsIfNeeded();
    // An out-of-range section reports 0 items instead of failing.
    if (section < 0 || section >= static_cast<int>(counts_.size())) {
        return 0;
    }
    return counts_[section];
}

bool CollectionView::validIndexPath(const IndexPath& indexPath)
{
    updateCountsIfNeeded();
    return indexPath.section >= 0 && indexPath.section < static_cast<int>(counts_.size()) && indexPath.row >= 0 &&
           indexPath.row < counts_[indexPath.section];
}

void CollectionView::reloadData()
{
    // Does no work now: it only flags the counts, tiles and layout as stale and asks for layout,
    // so several calls in a row cost one refresh. The selection is cleared because old index paths
    // may now name other items.
    countsDirty_ = true;
    // Makes the next tile recycle every shown view, since an unchanged path may now hold a
    // different item.
    dropVisibleOnTile_ = true;
    tilesDirty_ = true;
    selected_.clear();
    if (layout_) {
        layout_->valid_ = false;
    }
    setNeedsLayout();
}

void CollectionView::prepareLayoutIfNeeded()
{
    updateCountsIfNeeded();
    if (!layout_) {
        return;
    }
    // A valid layout is still rebuilt when it reports that the current bounds call for it.
    if (layout_->valid_ && layout_->shouldInvalidateLayoutForBoundsChange(bounds())) {
        layout_->valid_ = false;
    }
    if (!layout_->valid_) {
        // valid_ is set before prepareLayout, so a call back into this method from inside the
        // layout does not prepare again.
        layout_->valid_ = true;
        layout_->prepareLayout();
        // The content size follows each new preparation, and the tiles must be redone against it.
        setContentSize(layout_->collectionViewContentSize());
        tilesDirty_ = true;
    }
}

void CollectionView::performBatchUpdates(const std::function<void()>& updates, std::function<void(bool)> completion)
{
    // self keeps this view alive while the updates and callbacks below run, even if one of them
    // drops the last outside reference.
    auto self = weak_from_this().lock();
    // Only the outermost call opens a batch. It tiles first so that visibleCells_ holds the
    // pre-update paths, then empties the pending sets. Nested calls only add to those sets, and
    // only the outermost call applies them.
    if (batchDepth_++ == 0) {
        ensureTiled();
        pendingDeletes_.clear();
        pendingInserts_.clear();
        pendingReloads_.clear();
        pendingFullReload_ = false;
    }
    if (updates) {
        updates();
    }
    if (--batchDepth_ == 0) {
        applyItemChanges();
    }
    // completion runs after kAnimationDuration on the main run loop, always with true, and only if
    // the view still exists then. Nested calls each post their own completion.
    if (completion) {
        std::weak_ptr<Responder> weak = weak_from_this();
        platform::RunLoop::main().postDelayed(kAnimationDuration, [weak, completion] {
            if (weak.lock()) {
                completion(true);
            }
        });
    }
}

void CollectionView::insertItemsAtIndexPaths(const std::vector<IndexPath>& indexPaths)
{
    // Each single-kind change is a one-step batch and joins an open outer batch if there is one.
    // The by-reference capture holds because updates runs before performBatchUpdates returns.
    performBatchUpdates([&] { pendingInserts_.insert(indexPaths.begin(), indexPaths.end()); });
}

void CollectionView::deleteItemsAtIndexPaths(const std::vector<IndexPath>& indexPaths)
{
    performBatchUpdates([&] { pendingDeletes_.insert(indexPaths.begin(), indexPaths.end()); });
}

void CollectionView::reloadItemsAtIndexPaths(const std::vector<IndexPath>& indexPaths)
{
    performBatchUpdates([&] { pendingReloads_.insert(indexPaths.begin(), indexPaths.end()); });
}

void CollectionView::insertSections(const std::set<int>&)
{
    // Section changes are not tracked one by one: any of them turns the batch into a full reload,
    // and the section set passed in is ignored.
    performBatchUpdates([&] { pendingFullReload_ = true; });
}

void CollectionView::deleteSections(const std::set<int>&)
{
    performBatchUpdates([&] { pendingFullReload_ = true; });
}

void CollectionView::reloadSections(const std::set<int>&)
{
    performBatchUpdates([&] { pendingFullReload_ = true; });
}

void CollectionView::applyItemChanges()
{
    auto deletes = std::move(pendingDeletes_);
    auto inserts = std::move(pendingInserts_);
    auto reloads = std::move(pendingReloads_);
    // Moved-from sets are left in an unspecified state, so they are emptied explicitly before
    // reuse.
    pendingDeletes_.clear();
    pendingInserts_.clear();
    pendingReloads_.clear();
    // countsDirty_ means counts_ no longer holds the counts from before the update, so the diff
    // below would have nothing sound to compare against.
    bool full = pendingFullReload_ || countsDirty_;
    pendingFullReload_ = false;
    if (full) {
        reloadData();
        ensureTiled();
        return;
    }
    if (deletes.empty() && inserts.empty() && reloads.empty()) {
        return;
    }
    auto ds = lockedDataSource();
    // counts_ still holds the counts from before the update; the data source is asked below for
    // the new ones.
    std::vector<int> oldCounts = counts_;
    int sections = ds ? std::max(0, ds->numberOfSectionsInCollectionView(*this)) : 0;
    std::string problem;
    // A change in section count cannot be expressed as item edits, so it forces the fallback.
    if (sections != static_cast<int>(oldCounts.size())) {
        problem = "the number of sections changed";
    }
    std::vector<std::vector<int>> itemMap(oldCounts.size());
    for (int s = 0; problem.empty() && s < sections; ++s) {
        int newCount = std::max(0, ds->numberOfItemsInSection(*this, s));
        int deleted = 0;
        int inserted = 0;
        // Deleted rows must exist in the old counts and inserted rows in the new counts. E.g. an
        // old count of 5 with 1 delete and 2 inserts requires a new count of 6.
        for (const auto& p : deletes) {
            if (p.section == s) {
                if (p.row < 0 || p.row >= oldCounts[s]) {
                    problem = "deleted item " + p.toString() + " does not exist";
                }
                ++deleted;
            }
        }
        for (const auto& p : inserts) {
            if (p.section == s) {
                if (p.row < 0 || p.row >= newCount) {
                    problem = "inserted item " + p.toString() + " is out of range";
                }
                ++inserted;
            }
        }
        if (problem.empty() && newCount != oldCounts[s] - deleted + inserted) {
            problem = "section " + std::to_string(s) + " has " + std::to_string(newCount) + " items, expected " +
                      std::to_string(oldCounts[s] - deleted + inserted);
        }
        if (!problem.empty()) {
            break;
        }
        // itemMap[s][old row] gives the new row, or -1 for a deleted or reloaded item. Walking the
        // new rows r skips inserted ones, while k steps past deleted old rows. E.g. old 4, delete
        // (s,1), insert (s,0): r=0 is skipped; r=1 maps k=0; r=2 skips k=1 and maps k=2; r=3 maps
        // k=3. The result is {1,-1,2,3}.
        auto& map = itemMap[s];
        map.assign(oldCounts[s], -1);
        int k = 0;
        for (int r = 0; r < newCount; ++r) {
            if (inserts.count({s, r})) {
                continue;
            }
            while (k < oldCounts[s] && deletes.count({s, k})) {
                ++k;
            }
            if (k >= oldCounts[s]) {
                break;
            }
            // A reloaded item gets no mapping, so its cell is recycled and the data source builds
            // a fresh one.
            map[k] = reloads.count({s, k}) ? -1 : r;
            ++k;
        }
    }
    // Reloads name old paths, so they are checked against the old counts.
    for (const auto& p : reloads) {
        if (p.section < 0 || p.section >= static_cast<int>(oldCounts.size()) || p.row < 0 ||
            p.row >= oldCounts[p.section]) {
            problem = "reloaded item " + p.toString() + " does not exist";
        }
    }
    // Any inconsistency falls back to a full reload rather than leaving cells at wrong paths.
    if (!problem.empty()) {
        platform::debugLog("CollectionView: invalid update (%s); reloading all items", problem.c_str());
        reloadData();
        ensureTiled();
        return;
    }
    // Turns an old path into its new one, or nothing for deleted and reloaded items.
    auto mapPath = [&](const IndexPath& p) -> std::optional<IndexPath> {
        const auto& map = itemMap[p.section];
        if (p.row < 0 || p.row >= static_cast<int>(map.size()) || map[p.row] < 0) {
            return std::nullopt;
        }
        return IndexPath{p.section, map[p.row]};
    };
    std::map<IndexPath, std::shared_ptr<CollectionViewCell>> moved;
    std::vector<std::pair<IndexPath, std::shared_ptr<CollectionViewCell>>> leaving;
    // Surviving cells are re-keyed under their new paths. The rest are recycled afterwards, so the
    // delegate sees them end at their old paths.
    for (auto& [path, cell] : visibleCells_) {
        if (auto to = mapPath(path)) {
            moved[*to] = std::move(cell);
        } else {
            leaving.emplace_back(path, std::move(cell));
        }
    }
    visibleCells_ = std::move(moved);
    std::set<IndexPath> selected;
    // The selection follows its items; selected rows that were deleted or reloaded drop out.
    for (const auto& path : selected_) {
        if (auto to = mapPath(path)) {
            selected.insert(*to);
        }
    }
    selected_ = std::move(selected);
    for (auto& [path, cell] : leaving) {
        recycleCell(path, cell, true);
    }
    // Counts are refetched now that the diff is done, and the layout is prepared against them.
    countsDirty_ = true;
    updateCountsIfNeeded();
    prepareLayoutIfNeeded();
    Point offset = contentOffset();
    Point clamped = clampedContentOffset(offset);
    // Shrunken content may leave the offset past the end, so it is pulled back unless the user is
    // dragging.
    if (!isDragging() && !(clamped == offset)) {
        applyContentOffset(clamped);
    }
    // tile then creates cells for inserted and reloaded items and moves the surviving ones to
    // their new frames.
    tilesDirty_ = true;
    tile();
}

// --- Tiling ---------------------------------------------------------------------------------

void CollectionView::contentOffsetDidChange()
{
    // Scrolling tiles at once, so cells appear during the scroll rather than at the next layout
    // pass.
    tilesDirty_ = true;
    tile();
}

void CollectionView::layoutSubviews()
{
    ScrollView::layoutSubviews();
    tile();
}

void CollectionView::ensureTiled()
{
    // tiling_ is set during tile(). Queries made from a callback inside it see the maps as they
    // stand instead of tiling again.
    if (tiling_) {
        return;
    }
    // Tiles only when something is stale: the counts, the tiles, the layout, or bounds that differ
    // from those of the last tile.
    bool layoutStale = !layout_ || !layout_->valid_ || layout_->shouldInvalidateLayoutForBoundsChange(bounds());
    if (countsDirty_ || tilesDirty_ || layoutStale || !(bounds() == tiledBounds_)) {
        tile();
    }
}

void CollectionView::tile()
{
    if (tiling_) {
        return;
    }
    // self keeps the view alive through the data source and delegate callbacks below.
    auto self = weak_from_this().lock();
    tiling_ = true;
    // Cleared before the work, so a change made by a callback during tiling marks the tiles dirty
    // again for a later pass.
    tilesDirty_ = false;
    prepareLayoutIfNeeded();

    if (dropVisibleOnTile_) {
        dropVisibleOnTile_ = false;
        // Fewer items than before: the offset comes back within the content.
        Point offset = contentOffset();
        Point hi = maxContentOffset();
        // The clamp only lowers the offset to the maximum. It is skipped while the user drags or
        // the view decelerates.
        Point within{std::min(offset.x, hi.x), std::min(offset.y, hi.y)};
        if (!(within == offset) && !isDragging() && !isDecelerating()) {
            applyContentOffset(within);
        }
        // After a reload every shown view is recycled, because a path may now name a different
        // item; the data source supplies new ones below.
        auto shown = std::move(visibleCells_);
        visibleCells_.clear();
        for (auto& [path, cell] : shown) {
            recycleCell(path, cell, true);
        }
        auto supplementary = std::move(visibleSupplementary_);
        visibleSupplementary_.clear();
        for (auto& [key, view] : supplementary) {
            recycleSupplementary(key.kind, view);
        }
    }

    Rect visible = bounds();
    std::vector<CollectionViewLayoutAttributes> wanted;
    if (layout_) {
        wanted = layout_->layoutAttributesForElementsInRect(visible);
    }
    std::set<IndexPath> wantedItems;
    std::set<SupplementaryKey> wantedViews;
    for (const auto& a : wanted) {
        if (a.category == CollectionViewLayoutAttributes::Category::Cell) {
            wantedItems.insert(a.indexPath);
        } else {
            // Supplementary views are keyed by kind and path, so two kinds at one path are
            // separate entries.
            wantedViews.insert({a.elementKind, a.indexPath});
        }
    }

    // Departing cells are collected first and recycled after the loop, so delegate callbacks in
    // recycleCell never run while visibleCells_ is being iterated.
    std::vector<std::pair<IndexPath, std::shared_ptr<CollectionViewCell>>> leaving;
    for (auto it = visibleCells_.begin(); it != visibleCells_.end();) {
        if (!wantedItems.count(it->first)) {
            leaving.emplace_back(it->first, std::move(it->second));
            it = visibleCells_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& [path, cell] : leaving) {
        recycleCell(path, cell, true);
    }
    for (auto it = visibleSupplementary_.begin(); it != visibleSupplementary_.end();) {
        if (!wantedViews.count(it->first)) {
            recycleSupplementary(it->first.kind, std::move(it->second));
            it = visibleSupplementary_.erase(it);
        } else {
            ++it;
        }
    }

    auto ds = lockedDataSource();
    // New cells go at index 1, just above the background view, when it is a subview here, and at
    // index 0 otherwise. This keeps them below supplementary views, which addSubview puts on top.
    size_t cellIndex = backgroundView_ && backgroundView_->superview() == this ? 1 : 0;
    std::vector<std::shared_ptr<CollectionViewCell>> fresh;
    for (const auto& a : wanted) {
        if (a.category == CollectionViewLayoutAttributes::Category::Cell) {
            auto found = visibleCells_.find(a.indexPath);
            std::shared_ptr<CollectionViewCell> cell;
            if (found != visibleCells_.end()) {
                cell = found->second;
            } else {
                // A null answer from the data source is logged and replaced by a blank cell, so
                // the item still has a view and a map entry.
                cell = ds ? ds->cellForItemAtIndexPath(*this, a.indexPath) : nullptr;
                if (!cell) {
                    platform::debugLog("CollectionView: the data source gave no cell for item %s",
                                       a.indexPath.toString().c_str());
                    cell = std::make_shared<CollectionViewCell>();
                }
                visibleCells_[a.indexPath] = cell;
                // A recycled cell was removed from this view, so it is inserted again; the min
                // caps an index past the end of the subviews.
                if (cell->superview() != this) {
                    insertSubview(cell, std::min(cellIndex, subviews().size()));
                }
                fresh.push_back(cell);
                // The selection is pushed from selected_ onto each newly shown cell, so a reused
                // cell never carries another item's state.
                bool selected = selected_.count(a.indexPath) > 0;
                if (cell->isSelected() != selected) {
                    cell->setSelected(selected);
                }
                if (auto d = delegate_.lock()) {
                    d->willDisplayCell(*this, *cell, a.indexPath);
                }
            }
            // The frame and hidden flag are reapplied to every wanted cell on each pass, new or
            // kept, so layout changes reach kept cells too.
            if (!(cell->frame() == a.frame)) {
                cell->setFrame(a.frame);
            }
            cell->setHidden(a.hidden);
        } else {
            SupplementaryKey key{a.elementKind, a.indexPath};
            auto found = visibleSupplementary_.find(key);
            std::shared_ptr<CollectionReusableView> view;
            if (found != visibleSupplementary_.end()) {
                view = found->second;
            } else {
                view = ds ? ds->viewForSupplementaryElementOfKind(*this, a.elementKind, a.indexPath) : nullptr;
                // A null view is still recorded, so the data source is not asked again for that
                // element until it leaves the bounds.
                visibleSupplementary_[key] = view;
                if (view) {
                    addSubview(view);
                    if (auto d = delegate_.lock()) {
                        d->willDisplaySupplementaryView(*this, *view, a.elementKind, a.indexPath);
                    }
                }
            }
            if (view && !(view->frame() == a.frame)) {
                view->setFrame(a.frame);
            }
        }
    }
    // Fresh cells lay out once after all frames are set, so their subviews fit the final frame.
    for (auto& cell : fresh) {
        cell->layoutIfNeeded();
    }
    // The background tracks the visible bounds, not the content, and is kept at the back.
    if (backgroundView_) {
        backgroundView_->setFrame(visible);
        if (indexOfSubview(backgroundView_.get()) != 0) {
            sendSubviewToBack(backgroundView_.get());
        }
    }
    // Recorded so that ensureTiled can skip tiling until the bounds change.
    tiledBounds_ = bounds();
    tiling_ = false;
}

// --- Queries ---------------------------------------------------------------------------------

std::optional<CollectionViewLayoutAttributes> CollectionView::layoutAttributesForItemAtIndexPath(
    const IndexPath& indexPath)
{
    prepareLayoutIfNeeded();
    if (!layout_) {
        return std::nullopt;
    }
    return layout_->layoutAttributesForItemAtIndexPath(indexPath);
}

std::optional<IndexPath> CollectionView::indexPathForItemAtPoint(Point point)
{
    prepareLayoutIfNeeded();
    if (!layout_) {
        return std::nullopt;
    }
    // A tiny rect at the point asks the layout only for nearby elements. Each frame is still
    // checked with contains, since a layout may return more than was asked for.
    for (const auto& a : layout_->layoutAttributesForElementsInRect(Rect(point.x, point.y, 1e-9, 1e-9))) {
        if (a.category == CollectionViewLayoutAttributes::Category::Cell && a.frame.contains(point)) {
            return a.indexPath;
        }
    }
    return std::nullopt;
}

std::optional<IndexPath> CollectionView::indexPathForCell(const CollectionViewCell* cell)
{
    // Tiles first so visibleCells_ matches the current bounds; the search is linear in the shown
    // cells.
    ensureTiled();
    for (const auto& [path, shown] : visibleCells_) {
        if (shown.get() == cell) {
            return path;
        }
    }
    return std::nullopt;
}

std::shared_ptr<CollectionViewCell> CollectionView::cellForItemAtIndexPath(const IndexPath& indexPath)
{
    ensureTiled();
    // Returns null for an item that is valid but not currently shown.
    return valueOrNull(visibleCells_, indexPath);
}

std::vector<std::shared_ptr<CollectionViewCell>> CollectionView::visibleCells()
{
    ensureTiled();
    return valuesOf(visibleCells_);
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems()
{
    ensureTiled();
    return keysOf(visibleCells_);
}

std::shared_ptr<CollectionReusableView> CollectionView::supplementaryViewForElementKind(const std::string& kind,
                                                                                        const IndexPath& indexPath)
{
    ensureTiled();
    return valueOrNull(visibleSupplementary_, SupplementaryKey{kind, indexPath});
}

void CollectionView::scrollToItemAtIndexPath(const IndexPath& indexPath, CollectionViewScrollPosition position,
                                             bool animated)
{
    auto attributes = layoutAttributesForItemAtIndexPath(indexPath);
    if (!attributes) {
        platform::debugLog("CollectionView: cannot scroll to item %s, out of range", indexPath.toString().c_str());
        return;
    }
    // Only the axis named by position changes. E.g. Bottom with a frame maxY of 900 and a bounds
    // height of 600 sets offset.y to 300 before clamping to the content.
    Rect f = attributes->frame;
    Rect b = bounds();
    Point offset = contentOffset();
    switch (position) {
    case CollectionViewScrollPosition::Top:
        offset.y = f.minY();
        break;
    case CollectionViewScrollPosition::CenteredVertically:
        offset.y = f.midY() - b.height() / 2;
        break;
    case CollectionViewScrollPosition::Bottom:
        offset.y = f.maxY() - b.height();
        break;
    case CollectionViewScrollPosition::Left:
        offset.x = f.minX();
        break;
    case CollectionViewScrollPosition::CenteredHorizontally:
        offset.x = f.midX() - b.width() / 2;
        break;
    case CollectionViewScrollPosition::Right:
        offset.x = f.maxX() - b.width();
        break;
    case CollectionViewScrollPosition::None:
        // None scrolls only as far as needed to reveal the frame.
        scrollRectToVisible(f, animated);
        ensureTiled();
        return;
    }
    setContentOffset(clampedContentOffset(offset), animated);
    ensureTiled();
}

// --- Selection -------------------------------------------------------------------------------

std::vector<IndexPath> CollectionView::indexPathsForSelectedItems() const
{
    return std::vector<IndexPath>(selected_.begin(), selected_.end());
}

void CollectionView::selectItemAtIndexPath(const IndexPath& indexPath, bool animated,
                                           CollectionViewScrollPosition position)
{
    // Invalid paths, and any path while selection is disallowed, are ignored. Unlike a tap, no
    // delegate is asked or told.
    if (!validIndexPath(indexPath) || !allowsSelection_) {
        return;
    }
    if (!allowsMultipleSelection_) {
        // Iterates a copy because deselecting erases from selected_.
        for (const auto& other : std::vector<IndexPath>(selected_.begin(), selected_.end())) {
            if (!(other == indexPath)) {
                deselectItemAtIndexPath(other, animated);
            }
        }
    }
    selected_.insert(indexPath);
    if (position != CollectionViewScrollPosition::None) {
        scrollToItemAtIndexPath(indexPath, position, animated);
    }
    // Only a shown cell is updated now; others pick up the state when tile shows them.
    auto it = visibleCells_.find(indexPath);
    if (it != visibleCells_.end() && !it->second->isSelected()) {
        it->second->setSelected(true);
    }
}

void CollectionView::deselectItemAtIndexPath(const IndexPath& indexPath, bool animated)
{
    selected_.erase(indexPath);
    auto it = visibleCells_.find(indexPath);
    if (it != visibleCells_.end() && it->second->isSelected()) {
        it->second->setSelected(false);
    }
}

bool CollectionView::tapItemAtIndexPath(const IndexPath& indexPath)
{
    // Works in a fixed order: shouldHighlight, then highlight and unhighlight, then the toggle-off
    // case in multiple mode, otherwise shouldSelect, deselection of the other items, and
    // selection. Returns true only when the item ends up newly selected.
    if (!allowsSelection_ || !validIndexPath(indexPath)) {
        return false;
    }
    auto self = weak_from_this().lock();
    auto d = delegate_.lock();
    if (d && !d->shouldHighlightItemAtIndexPath(*this, indexPath)) {
        return false;
    }
    if (auto cell = cellForItemAtIndexPath(indexPath)) {
        // The highlight is set and cleared within this call, since the touch is already over; the
        // delegate still sees both steps.
        cell->setHighlighted(true);
        if (d) {
            d->didHighlightItemAtIndexPath(*this, indexPath);
        }
        cell->setHighlighted(false);
        if (d) {
            d->didUnhighlightItemAtIndexPath(*this, indexPath);
        }
    }
    // In multiple mode, a tap on an already selected item deselects it if the delegate allows, and
    // returns false either way.
    if (allowsMultipleSelection_ && selected_.count(indexPath)) {
        if (!d || d->shouldDeselectItemAtIndexPath(*this, indexPath)) {
            deselectItemAtIndexPath(indexPath, false);
            if (d) {
                d->didDeselectItemAtIndexPath(*this, indexPath);
            }
        }
        return false;
    }
    if (d && !d->shouldSelectItemAtIndexPath(*this, indexPath)) {
        return false;
    }
    // Each item dropped here is reported through didDeselect, unlike in selectItemAtIndexPath.
    if (!allowsMultipleSelection_) {
        for (const auto& other : std::vector<IndexPath>(selected_.begin(), selected_.end())) {
            if (other == indexPath) {
                continue;
            }
            deselectItemAtIndexPath(other, false);
            if (d) {
                d->didDeselectItemAtIndexPath(*this, other);
            }
        }
    }
    selected_.insert(indexPath);
    // Fetched again after the delegate calls above, which may have changed which cells are shown.
    if (auto cell = cellForItemAtIndexPath(indexPath)) {
        cell->setSelected(true);
    }
    if (d) {
        d->didSelectItemAtIndexPath(*this, indexPath);
    }
    return true;
}

void CollectionView::touchesBegan(const std::vector<Touch>& touches, const Event& event)
{
    touchedItem_.reset();
    if (touches.empty()) {
        return;
    }
    // Remembers the item under the first touch only; the other touches are ignored.
    touchedItem_ = indexPathForItemAtPoint(touches.front().locationInView(this));
}

void CollectionView::touchesEnded(const std::vector<Touch>& touches, const Event& event)
{
    if (!touchedItem_ || touches.empty()) {
        return;
    }
    IndexPath path = *touchedItem_;
    touchedItem_.reset();
    auto now = indexPathForItemAtPoint(touches.front().locationInView(this));
    // A tap needs the touch to end over the same item it began on; ending elsewhere or off every
    // item does nothing.
    if (now && *now == path) {
        tapItemAtIndexPath(path);
    }
}

void CollectionView::touchesCancelled(const std::vector<Touch>& touches, const Event& event)
{
    // Forgets the item so that no tap fires from the cancelled touch.
    touchedItem_.reset();
}

}  // namespace ui
