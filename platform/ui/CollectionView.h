/*
 * Declares a collection view system made of reusable views and cells, layout attributes, an
 * abstract layout, data source and delegate interfaces, and the CollectionView that connects them.
 * The data source supplies section and item counts and builds cells, usually through the dequeue
 * methods. Dequeueing needs a factory registered first under the same identifier. The layout turns
 * index paths into frames, and the collection view asks it for the attributes of whatever meets
 * its bounds. The collection view keeps the on-screen cells and supplementary views in maps keyed
 * by index path and parks unused ones in pools keyed by reuse identifier. Selection is a set of
 * index paths held by the collection view apart from each cell's own flag.
 */
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollView.h"

namespace ui {

// Forward declaration, because the layout, data source and delegate below all refer to
// CollectionView before it is defined.
class CollectionView;

// Kinds of supplementary views the flow layout places.
inline const std::string kCollectionElementKindSectionHeader = "CollectionElementKindSectionHeader";
// These strings are the kind keys; the flow layout compares a requested kind against them to
// choose between a section's header and its footer.
inline const std::string kCollectionElementKindSectionFooter = "CollectionElementKindSectionFooter";

// A view a collection view hands out again by reuse identifier.
class CollectionReusableView : public View {
public:
    // With no argument the frame is an empty Rect.
    explicit CollectionReusableView(Rect frame = Rect()) : View(frame) {}

    std::string className() const override { return "CollectionReusableView"; }
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    void setReuseIdentifier(const std::string& identifier) { reuseIdentifier_ = identifier; }
    // Called before the collection view hands out this view again.
    virtual void prepareForReuse() {}

private:
    std::string reuseIdentifier_;
};

// One item of a collection. Its subviews go into `contentView`.
class CollectionViewCell : public CollectionReusableView {
public:
    // With no argument the cell starts at 50 by 50 points.
    explicit CollectionViewCell(Rect frame = Rect(0, 0, 50, 50));

    std::string className() const override { return "CollectionViewCell"; }
    std::string dumpDetails() const override;

    // The raw pointer stays usable only while the cell holds contentView_; use contentViewShared()
    // to keep the view alive beyond that.
    View* contentView() const { return contentView_.get(); }
    const std::shared_ptr<View>& contentViewShared() const { return contentView_; }
    std::shared_ptr<View> backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<View> view);
    std::shared_ptr<View> selectedBackgroundView() const { return selectedBackgroundView_; }
    void setSelectedBackgroundView(std::shared_ptr<View> view);

    bool isSelected() const { return selected_; }
    // Virtual so subclasses can restyle themselves when the state changes; the cell's flag is
    // separate from the collection view's selected set.
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted);

    void prepareForReuse() override;
    void layoutSubviews() override;

private:
    std::shared_ptr<View> contentView_;
    std::shared_ptr<View> backgroundView_;
    std::shared_ptr<View> selectedBackgroundView_;
    bool selected_ = false;
    bool highlighted_ = false;
};

using CollectionViewCellPtr = std::shared_ptr<CollectionViewCell>;

// Where one cell or supplementary view goes.
struct CollectionViewLayoutAttributes {
    // Cell for items; SupplementaryView for headers and footers, which also carry an elementKind.
    enum class Category { Cell, SupplementaryView };

    Category category = Category::Cell;
    std::string elementKind;  // supplementary views only
    // The flow layout gives headers and footers the path (section, 0).
    IndexPath indexPath;
    Rect frame;
    // The flow layout puts headers and footers at 10, above cells, which keep 0.
    double zIndex = 0;
    bool hidden = false;
};

// Decides where items go. Subclasses compute everything in prepareLayout.
class CollectionViewLayout {
public:
    // Virtual so subclasses are destroyed correctly through a base pointer such as the shared_ptr
    // the collection view holds.
    virtual ~CollectionViewLayout() = default;

    // Null until a CollectionView adopts the layout; the flow layout's prepareLayout produces
    // nothing while it is null.
    CollectionView* collectionView() const { return collectionView_; }

    virtual void prepareLayout() {}
    virtual Size collectionViewContentSize() const = 0;
    // Returns every element whose frame meets `rect`, with headers, items and footers mixed in one
    // list.
    virtual std::vector<CollectionViewLayoutAttributes> layoutAttributesForElementsInRect(const Rect& rect) const = 0;
    virtual std::optional<CollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(
        const IndexPath& indexPath) const = 0;
    // The default says the layout has no supplementary views of any kind.
    virtual std::optional<CollectionViewLayoutAttributes> layoutAttributesForSupplementaryView(
        const std::string& kind, const IndexPath& indexPath) const
    {
        return std::nullopt;
    }
    // Whether new bounds (a scroll or a resize) need prepareLayout again.
    virtual bool shouldInvalidateLayoutForBoundsChange(const Rect& newBounds) const { return false; }
    // Where a drag that would end at `proposed` comes to rest.
    virtual Point targetContentOffsetForProposedContentOffset(Point proposed, Point velocity) const { return proposed; }

    // The layout is prepared again before the next use.
    void invalidateLayout();
    // Starts false, so a new layout counts as needing preparation before its first use.
    bool isValid() const { return valid_; }

private:
    // Lets CollectionView set the back pointer and the valid flag, which have no public setters.
    friend class CollectionView;
    CollectionView* collectionView_ = nullptr;
    bool valid_ = false;
};

// Top through Bottom position an item along the vertical axis and Left through Right along the
// horizontal one; None asks for no position.
enum class CollectionViewScrollPosition {
    None,
    Top,
    CenteredVertically,
    Bottom,
    Left,
    CenteredHorizontally,
    Right,
};

class CollectionViewDataSource {
public:
    virtual ~CollectionViewDataSource() = default;

    // The default reports a single section, so simple sources implement only the two pure methods.
    virtual int numberOfSectionsInCollectionView(CollectionView& collectionView) { return 1; }
    virtual int numberOfItemsInSection(CollectionView& collectionView, int section) = 0;
    // Usually returns collectionView.dequeueReusableCell(identifier, indexPath), configured for
    // the item.
    virtual std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(CollectionView& collectionView,
                                                                       const IndexPath& indexPath) = 0;
    // Usually collectionView.dequeueReusableSupplementaryView(kind, identifier, indexPath).
    virtual std::shared_ptr<CollectionReusableView> viewForSupplementaryElementOfKind(CollectionView& collectionView,
                                                                                      const std::string& kind,
                                                                                      const IndexPath& indexPath)
    {
        // Null means the source supplies no view for that kind at that path.
        return nullptr;
    }
};

// Selection and display callbacks; every one is optional.
class CollectionViewDelegate : public ScrollViewDelegate {
public:
    virtual bool shouldHighlightItemAtIndexPath(CollectionView& collectionView, const IndexPath& indexPath)
    {
        // By default every item may be highlighted, selected and deselected.
        return true;
    }
    virtual void didHighlightItemAtIndexPath(CollectionView& collectionView, const IndexPath& indexPath) {}
    virtual void didUnhighlightItemAtIndexPath(CollectionView& collectionView, const IndexPath& indexPath) {}
    virtual bool shouldSelectItemAtIndexPath(CollectionView& collectionView, const IndexPath& indexPath) { return true; }
    virtual bool shouldDeselectItemAtIndexPath(CollectionView& collectionView, const IndexPath& indexPath)
    {
        return true;
    }
    virtual void didSelectItemAtIndexPath(CollectionView& collectionView, const IndexPath& indexPath) {}
    virtual void didDeselectItemAtIndexPath(CollectionView& collectionView, const IndexPath& indexPath) {}
    virtual void willDisplayCell(CollectionView& collectionView, CollectionViewCell& cell, const IndexPath& indexPath)
    {
    }
    virtual void didEndDisplayingCell(CollectionView& collectionView, CollectionViewCell& cell,
                                      const IndexPath& indexPath)
    {
    }
    virtual void willDisplaySupplementaryView(CollectionView& collectionView, CollectionReusableView& view,
                                              const std::string& kind, const IndexPath& indexPath)
    {
    }
};

// A scrolling set of items in sections, placed by a layout. Only the items
// inside the visible bounds have cells; cells that scroll out go back to a
// pool by reuse identifier.
class CollectionView : public ScrollView {
public:
    using CellFactory = std::function<std::shared_ptr<CollectionViewCell>()>;
    using SupplementaryFactory = std::function<std::shared_ptr<CollectionReusableView>()>;

    // The layout is required at construction because every geometry query goes through it.
    CollectionView(Rect frame, std::shared_ptr<CollectionViewLayout> layout);
    ~CollectionView() override;

    std::string className() const override { return "CollectionView"; }
    std::string dumpDetails() const override;

    const std::shared_ptr<CollectionViewLayout>& collectionViewLayout() const { return layout_; }
    void setCollectionViewLayout(std::shared_ptr<CollectionViewLayout> layout);

    // Weak (a screen held by shared_ptr) or plain (an owner that outlives the view).
    void setDataSource(std::weak_ptr<CollectionViewDataSource> dataSource);
    // The plain pointer overload is for an owner that outlives the view; dataSource() returns a
    // raw pointer in both cases.
    void setDataSource(CollectionViewDataSource* dataSource);
    CollectionViewDataSource* dataSource() const { return dataSource_.get(); }
    void setDelegate(std::weak_ptr<CollectionViewDelegate> delegate);
    void setDelegate(CollectionViewDelegate* delegate);
    CollectionViewDelegate* collectionDelegate() const { return delegate_.get(); }
    // Returns shared ownership of the delegate; the flow layout dynamic-casts this result to find
    // flow-specific callbacks.
    std::shared_ptr<CollectionViewDelegate> lockedCollectionDelegate() const { return delegate_.lock(); }

    std::shared_ptr<View> backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<View> view);

    // --- Reuse ------------------------------------------------------------------
    void registerClass(CellFactory factory, const std::string& identifier);
    template <class T>
    void registerClass(const std::string& identifier)
    {
        // T must derive from CollectionViewCell and be default constructible; each cell created
        // from this factory is a fresh make_shared<T>().
        registerClass([] { return std::make_shared<T>(); }, identifier);
    }
    // Supplementary factories are keyed by the pair (kind, identifier), so one identifier can
    // serve a header and a footer with different classes.
    void registerSupplementaryClass(SupplementaryFactory factory, const std::string& kind,
                                    const std::string& identifier);
    // A cell from the pool or a new one of the registered class (null and a
    // log line when the identifier is not registered).
    std::shared_ptr<CollectionViewCell> dequeueReusableCell(const std::string& identifier, const IndexPath& indexPath);
    std::shared_ptr<CollectionReusableView> dequeueReusableSupplementaryView(const std::string& kind,
                                                                             const std::string& identifier,
                                                                             const IndexPath& indexPath);

    // --- Data ---------------------------------------------------------------------
    void reloadData();
    // Section and item counts are cached in counts_ and are refetched from the data source only
    // after countsDirty_ is set.
    int numberOfSections();
    int numberOfItemsInSection(int section);
    // Item changes are checked against the data source's counts (deletes and
    // reloads name items as they were, inserts as they are); a mismatch is
    // logged and everything reloads. Section changes reload everything.
    void performBatchUpdates(const std::function<void()>& updates, std::function<void(bool)> completion = {});
    // Inside performBatchUpdates these calls are gathered in the pending sets and applied together
    // once the updates closure returns.
    void insertItemsAtIndexPaths(const std::vector<IndexPath>& indexPaths);
    void deleteItemsAtIndexPaths(const std::vector<IndexPath>& indexPaths);
    void reloadItemsAtIndexPaths(const std::vector<IndexPath>& indexPaths);
    void insertSections(const std::set<int>& sections);
    void deleteSections(const std::set<int>& sections);
    void reloadSections(const std::set<int>& sections);

    // --- Geometry and visible items ----------------------------------------------------
    std::optional<CollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(const IndexPath& indexPath);
    // Works in content coordinates and returns nothing for a point that falls between items.
    std::optional<IndexPath> indexPathForItemAtPoint(Point point);
    std::optional<IndexPath> indexPathForCell(const CollectionViewCell* cell);
    std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(const IndexPath& indexPath);
    std::vector<std::shared_ptr<CollectionViewCell>> visibleCells();
    std::vector<IndexPath> indexPathsForVisibleItems();
    std::shared_ptr<CollectionReusableView> supplementaryViewForElementKind(const std::string& kind,
                                                                            const IndexPath& indexPath);
    void scrollToItemAtIndexPath(const IndexPath& indexPath, CollectionViewScrollPosition position, bool animated);

    // --- Selection ------------------------------------------------------------------------
    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool on) { allowsSelection_ = on; }
    bool allowsMultipleSelection() const { return allowsMultipleSelection_; }
    void setAllowsMultipleSelection(bool on) { allowsMultipleSelection_ = on; }
    // Reads the collection view's selected set rather than each cell's flag, so the result covers
    // items that currently have no cell.
    std::vector<IndexPath> indexPathsForSelectedItems() const;
    void selectItemAtIndexPath(const IndexPath& indexPath, bool animated, CollectionViewScrollPosition position);
    void deselectItemAtIndexPath(const IndexPath& indexPath, bool animated);
    // Selection as by a tap on the item. Returns whether the item was selected.
    bool tapItemAtIndexPath(const IndexPath& indexPath);

    void touchesBegan(const std::vector<Touch>& touches, const Event& event) override;
    // Deliberately empty: a moving touch changes no highlight or selection here.
    void touchesMoved(const std::vector<Touch>& touches, const Event& event) override {}
    void touchesEnded(const std::vector<Touch>& touches, const Event& event) override;
    void touchesCancelled(const std::vector<Touch>& touches, const Event& event) override;

    void layoutSubviews() override;

protected:
    void contentOffsetDidChange() override;

private:
    // The defaulted comparison orders by kind and then by index path, which lets the struct key an
    // ordered std::map.
    struct SupplementaryKey {
        std::string kind;
        IndexPath indexPath;
        auto operator<=>(const SupplementaryKey&) const = default;
        bool operator==(const SupplementaryKey&) const = default;
    };

    // Takes shared ownership of the data source for the duration of a call, so a source held only
    // weakly stays alive while it is in use.
    std::shared_ptr<CollectionViewDataSource> lockedDataSource() const { return dataSource_.lock(); }
    void updateCountsIfNeeded();
    void prepareLayoutIfNeeded();
    void ensureTiled();
    void tile();
    void recycleCell(const IndexPath& indexPath, std::shared_ptr<CollectionViewCell> cell, bool tellDelegate);
    void recycleSupplementary(const std::string& kind, std::shared_ptr<CollectionReusableView> view);
    void applyItemChanges();
    // Checks a path against the cached counts before it is used to look up or create a cell.
    bool validIndexPath(const IndexPath& indexPath);

    std::shared_ptr<CollectionViewLayout> layout_;
    DelegateRef<CollectionViewDataSource> dataSource_;
    DelegateRef<CollectionViewDelegate> delegate_;
    std::shared_ptr<View> backgroundView_;

    // One factory per cell reuse identifier; dequeueing an identifier that has none here yields
    // null.
    std::unordered_map<std::string, CellFactory> cellFactories_;
    // Idle cells waiting for reuse, grouped by reuse identifier.
    std::unordered_map<std::string, std::vector<std::shared_ptr<CollectionViewCell>>> cellPool_;
    std::map<std::pair<std::string, std::string>, SupplementaryFactory> supplementaryFactories_;
    std::map<std::pair<std::string, std::string>, std::vector<std::shared_ptr<CollectionReusableView>>>
        supplementaryPool_;

    // Item count of each section, indexed by section number.
    std::vector<int> counts_;
    // Starts true, so the first count query asks the data source.
    bool countsDirty_ = true;
    // Set when the visible cells may no longer match the bounds or the data.
    bool tilesDirty_ = true;
    bool dropVisibleOnTile_ = false;
    // Guards against tiling again while a tile pass is already running.
    bool tiling_ = false;
    // Starts with a negative size, which no real bounds can have, so it cannot match the first
    // bounds that are compared against it.
    Rect tiledBounds_{0, 0, -1, -1};

    // Cells on screen keyed by index path; every cell here is out of the pool.
    std::map<IndexPath, std::shared_ptr<CollectionViewCell>> visibleCells_;
    std::map<SupplementaryKey, std::shared_ptr<CollectionReusableView>> visibleSupplementary_;
    std::set<IndexPath> selected_;
    bool allowsSelection_ = true;
    bool allowsMultipleSelection_ = false;

    // Nesting depth of performBatchUpdates; the pending sets are used only while it is above zero.
    int batchDepth_ = 0;
    std::set<IndexPath> pendingDeletes_;
    std::set<IndexPath> pendingInserts_;
    std::set<IndexPath> pendingReloads_;
    // Set by section changes or a count mismatch; it replaces item-level updates with a full
    // reload.
    bool pendingFullReload_ = false;

    // Item under the current touch, remembered between touchesBegan and the touch ending or being
    // cancelled.
    std::optional<IndexPath> touchedItem_;
};

using CollectionViewPtr = std::shared_ptr<CollectionView>;

}  // namespace ui
