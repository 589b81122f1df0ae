/*
 * Computes a flow layout that packs items into lines across the scrolling axis, wraps to a new
 * line when the next item will not fit, and stacks the lines along the scrolling axis, section
 * after section, with an optional header and footer. prepareLayout does all the work in one pass
 * and stores per-section item attributes, line ranges, frames and the total content size. The
 * query methods only read that stored result. Every property setter invalidates the layout, and so
 * does a change in bounds size, so the next use prepares it again. Per-section metrics come from
 * the delegate when it is a CollectionViewDelegateFlowLayout, otherwise from the layout's own
 * properties.
 */
#include "platform/ui/CollectionViewFlowLayout.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// Items whose sizes add up to the available length within this much still fit
// (fractions such as width / 3 do not add up exactly).
constexpr double kFitTolerance = 1e-6;

// Turns negative, zero, NaN and infinite lengths into 0, so a bad size from a delegate gives an
// empty element instead of breaking the arithmetic; sane(-5) is 0 and sane(40) is 40.
double sane(double v)
{
    return std::isfinite(v) && v > 0 ? v : 0;
}

}  // namespace

// --- Delegate defaults -------------------------------------------------------------

Size CollectionViewDelegateFlowLayout::sizeForItemAtIndexPath(CollectionView& collectionView,
                                                              CollectionViewFlowLayout& layout,
                                                              const IndexPath& indexPath)
{
    // Each default returns the layout's own property, so a delegate can override one metric and
    // keep the rest.
    return layout.itemSize();
}

EdgeInsets CollectionViewDelegateFlowLayout::insetForSectionAtIndex(CollectionView& collectionView,
                                                                   CollectionViewFlowLayout& layout, int section)
{
    return layout.sectionInset();
}

double CollectionViewDelegateFlowLayout::minimumLineSpacingForSectionAtIndex(CollectionView& collectionView,
                                                                            CollectionViewFlowLayout& layout,
                                                                            int section)
{
    return layout.minimumLineSpacing();
}

double CollectionViewDelegateFlowLayout::minimumInteritemSpacingForSectionAtIndex(CollectionView& collectionView,
                                                                                 CollectionViewFlowLayout& layout,
                                                                                 int section)
{
    return layout.minimumInteritemSpacing();
}

Size CollectionViewDelegateFlowLayout::referenceSizeForHeaderInSection(CollectionView& collectionView,
                                                                       CollectionViewFlowLayout& layout, int section)
{
    return layout.headerReferenceSize();
}

Size CollectionViewDelegateFlowLayout::referenceSizeForFooterInSection(CollectionView& collectionView,
                                                                       CollectionViewFlowLayout& layout, int section)
{
    return layout.footerReferenceSize();
}

// --- Properties ----------------------------------------------------------------------

void CollectionViewFlowLayout::setItemSize(Size size)
{
    // Every setter invalidates, so the new value takes effect at the next prepareLayout and not on
    // frames already handed out.
    itemSize_ = size;
    invalidateLayout();
}

void CollectionViewFlowLayout::setMinimumLineSpacing(double spacing)
{
    minimumLineSpacing_ = spacing;
    invalidateLayout();
}

void CollectionViewFlowLayout::setMinimumInteritemSpacing(double spacing)
{
    minimumInteritemSpacing_ = spacing;
    invalidateLayout();
}

void CollectionViewFlowLayout::setSectionInset(const EdgeInsets& inset)
{
    sectionInset_ = inset;
    invalidateLayout();
}

void CollectionViewFlowLayout::setScrollDirection(CollectionViewScrollDirection direction)
{
    scrollDirection_ = direction;
    invalidateLayout();
}

void CollectionViewFlowLayout::setHeaderReferenceSize(Size size)
{
    headerReferenceSize_ = size;
    invalidateLayout();
}

void CollectionViewFlowLayout::setFooterReferenceSize(Size size)
{
    footerReferenceSize_ = size;
    invalidateLayout();
}

// --- Layout --------------------------------------------------------------------------

void CollectionViewFlowLayout::prepareLayout()
{
    // Cleared first, so with no collection view the layout is left empty with zero content size
    // instead of keeping stale frames.
    sections_.clear();
    contentSize_ = Size();
    CollectionView* view = collectionView();
    if (!view) {
        return;
    }
    Size bounds = view->bounds().size;
    // Remembered so shouldInvalidateLayoutForBoundsChange can tell when the size the layout was
    // built for has changed.
    preparedFor_ = bounds;
    const bool vertical = scrollDirection_ == CollectionViewScrollDirection::Vertical;
    // Null when there is no delegate or it is not a flow delegate; every metric below then falls
    // back to the layout's properties.
    auto flowDelegate = std::dynamic_pointer_cast<CollectionViewDelegateFlowLayout>(view->lockedCollectionDelegate());

    // Coordinates along the scrolling direction ("main") and across it ("cross").
    auto makeRect = [vertical](double main, double cross, double mainLen, double crossLen) {
        // Swaps the axes for vertical scrolling: makeRect(100, 20, 30, 40) gives Rect(20, 100, 40,
        // 30), so x is the cross position and y the main position.
        return vertical ? Rect(cross, main, crossLen, mainLen) : Rect(main, cross, mainLen, crossLen);
    };
    // The length available across the scrolling axis, which is the view's width when scrolling
    // vertically.
    const double crossExtent = vertical ? bounds.width : bounds.height;

    double main = 0;
    // A section header or footer across the whole section at `main`; `main` moves past it.
    auto placeSupplementary = [&main, &makeRect, crossExtent](const std::string& kind, int s, double len,
                                                              std::optional<CollectionViewLayoutAttributes>& slot) {
        // A zero length (including one cleaned by sane) places nothing, leaves the slot empty and
        // does not advance `main`.
        if (len <= 0) {
            return;
        }
        CollectionViewLayoutAttributes a;
        a.category = CollectionViewLayoutAttributes::Category::SupplementaryView;
        a.elementKind = kind;
        // Headers and footers always use row 0 of their section.
        a.indexPath = IndexPath{s, 0};
        a.frame = makeRect(main, 0, len, crossExtent);
        a.zIndex = 10;
        slot = a;
        main += len;
    };
    int sectionCount = view->numberOfSections();
    sections_.resize(sectionCount);
    for (int s = 0; s < sectionCount; ++s) {
        Section& section = sections_[s];
        // Taken before the header, so the section's frame covers its header and footer as well.
        double sectionStart = main;
        EdgeInsets inset = flowDelegate ? flowDelegate->insetForSectionAtIndex(*view, *this, s) : sectionInset_;
        double lineSpacing =
            flowDelegate ? flowDelegate->minimumLineSpacingForSectionAtIndex(*view, *this, s) : minimumLineSpacing_;
        double itemSpacing = flowDelegate ? flowDelegate->minimumInteritemSpacingForSectionAtIndex(*view, *this, s)
                                          : minimumInteritemSpacing_;
        Size headerSize =
            flowDelegate ? flowDelegate->referenceSizeForHeaderInSection(*view, *this, s) : headerReferenceSize_;
        Size footerSize =
            flowDelegate ? flowDelegate->referenceSizeForFooterInSection(*view, *this, s) : footerReferenceSize_;

        placeSupplementary(kCollectionElementKindSectionHeader, s,
                           sane(vertical ? headerSize.height : headerSize.width), section.header);

        double leadMain = vertical ? inset.top : inset.left;
        double trailMain = vertical ? inset.bottom : inset.right;
        double leadCross = vertical ? inset.left : inset.top;
        double trailCross = vertical ? inset.right : inset.bottom;
        // Clamped at 0 when the insets exceed the view; with width 320 and left and right insets
        // of 10 it is 300.
        double available = std::max(0.0, crossExtent - leadCross - trailCross);

        int count = view->numberOfItemsInSection(s);
        std::vector<Size> sizes(count);
        for (int i = 0; i < count; ++i) {
            Size size = flowDelegate ? flowDelegate->sizeForItemAtIndexPath(*view, *this, IndexPath{s, i}) : itemSize_;
            sizes[i] = {sane(size.width), sane(size.height)};
        }
        section.items.resize(count);

        // An empty section gets no insets and no lines, only its header and footer if they have
        // length.
        if (count > 0) {
            main += leadMain;
            int first = 0;
            bool firstLine = true;
            while (first < count) {
                // Gather the items of one line.
                double used = 0;
                int last = first;
                while (last < count) {
                    double len = vertical ? sizes[last].width : sizes[last].height;
                    // The first item of a line is always taken, even when wider than `available`,
                    // so each pass of the outer loop advances `first`.
                    double next = last == first ? len : used + itemSpacing + len;
                    // With available 300, spacing 10 and widths of 100, the sums run 100, 210 and
                    // then 320, which is too long, so each line holds two items; the tolerance
                    // lets three items of 300 / 3 with no spacing still fit.
                    if (last > first && next > available + kFitTolerance) {
                        break;
                    }
                    used = next;
                    ++last;
                }
                int n = last - first;
                // itemsLen sums the cross lengths and lineLen is the tallest item along the
                // scrolling direction.
                double lineLen = 0;  // thickness of the line along the scrolling direction
                double itemsLen = 0;
                for (int i = first; i < last; ++i) {
                    lineLen = std::max(lineLen, vertical ? sizes[i].height : sizes[i].width);
                    itemsLen += vertical ? sizes[i].width : sizes[i].height;
                }
                // Line spacing goes between lines only, never before the first.
                if (!firstLine) {
                    main += lineSpacing;
                }
                double cross = leadCross;
                double gap = 0;
                if (n == 1) {
                    // A lone item is centred: available 300 and a width of 100 put it at leadCross
                    // + 100.
                    cross = leadCross + std::max(0.0, (available - itemsLen) / 2);
                } else {
                    // With several items the gap stretches so the line fills the width: available
                    // 300, two items of 100 and spacing 10 give a gap of 100, placing them flush
                    // with both edges.
                    gap = std::max(itemSpacing, (available - itemsLen) / (n - 1));
                }
                for (int i = first; i < last; ++i) {
                    double crossLen = vertical ? sizes[i].width : sizes[i].height;
                    double mainLen = vertical ? sizes[i].height : sizes[i].width;
                    CollectionViewLayoutAttributes& a = section.items[i];
                    a.category = CollectionViewLayoutAttributes::Category::Cell;
                    a.indexPath = IndexPath{s, i};
                    // Shorter items sit centred in their line: a line of 50 and an item of 30
                    // offset the item by 10.
                    a.frame = makeRect(main + (lineLen - mainLen) / 2, cross, mainLen, crossLen);
                    cross += crossLen + gap;
                }
                // Records the line's extent along the scrolling direction and its half-open item
                // range for the search in layoutAttributesForElementsInRect.
                section.lines.push_back({main, main + lineLen, first, last});
                main += lineLen;
                firstLine = false;
                first = last;
            }
            main += trailMain;
        }

        placeSupplementary(kCollectionElementKindSectionFooter, s,
                           sane(vertical ? footerSize.height : footerSize.width), section.footer);
        // Spans the section from the start of its header to the end of its footer, across the
        // whole cross extent.
        section.frame = makeRect(sectionStart, 0, main - sectionStart, crossExtent);
    }
    // The cross side of the content equals the bounds, so this layout never scrolls across its
    // lines.
    contentSize_ = vertical ? Size{bounds.width, main} : Size{main, bounds.height};
}

std::vector<CollectionViewLayoutAttributes> CollectionViewFlowLayout::layoutAttributesForElementsInRect(
    const Rect& rect) const
{
    std::vector<CollectionViewLayoutAttributes> result;
    for (const auto& section : sections_) {
        // A section of zero length is still visited when its origin lies inside the rectangle.
        if (!section.frame.intersects(rect) && !(section.frame.isEmpty() && rect.contains(section.frame.origin))) {
            continue;
        }
        if (section.header && section.header->frame.intersects(rect)) {
            result.push_back(*section.header);
        }
        // Lines run along the scrolling direction in order: find the first one the rectangle reaches.
        const bool vertical = scrollDirection_ == CollectionViewScrollDirection::Vertical;
        double lo = vertical ? rect.minY() : rect.minX();
        double hi = vertical ? rect.maxY() : rect.maxX();
        // Lines are built in increasing order along the scrolling direction, so a binary search
        // finds the first line ending after `lo`; with lines [0, 50) and [60, 110) and lo of 55 it
        // returns the second.
        auto line = std::partition_point(section.lines.begin(), section.lines.end(),
                                         [lo](const Line& l) { return l.end <= lo; });
        // Stops at the first line that starts at or beyond the far edge of the rectangle.
        for (; line != section.lines.end() && line->start < hi; ++line) {
            for (int i = line->first; i < line->last; ++i) {
                // Each item is still tested because a line crossing the rectangle can hold items
                // that lie outside it across the scrolling axis.
                if (section.items[i].frame.intersects(rect)) {
                    result.push_back(section.items[i]);
                }
            }
        }
        if (section.footer && section.footer->frame.intersects(rect)) {
            result.push_back(*section.footer);
        }
    }
    return result;
}

std::optional<CollectionViewLayoutAttributes> CollectionViewFlowLayout::layoutAttributesForItemAtIndexPath(
    const IndexPath& indexPath) const
{
    // Negative or too-large sections and rows return nothing instead of indexing out of range.
    if (indexPath.section < 0 || indexPath.section >= static_cast<int>(sections_.size())) {
        return std::nullopt;
    }
    const auto& items = sections_[indexPath.section].items;
    if (indexPath.row < 0 || indexPath.row >= static_cast<int>(items.size())) {
        return std::nullopt;
    }
    return items[indexPath.row];
}

std::optional<CollectionViewLayoutAttributes> CollectionViewFlowLayout::layoutAttributesForSupplementaryView(
    const std::string& kind, const IndexPath& indexPath) const
{
    if (indexPath.section < 0 || indexPath.section >= static_cast<int>(sections_.size())) {
        return std::nullopt;
    }
    const auto& section = sections_[indexPath.section];
    if (kind == kCollectionElementKindSectionHeader) {
        // Empty when the header's length was zero, so the caller gets no attributes for it.
        return section.header;
    }
    if (kind == kCollectionElementKindSectionFooter) {
        return section.footer;
    }
    return std::nullopt;
}

bool CollectionViewFlowLayout::shouldInvalidateLayoutForBoundsChange(const Rect& newBounds) const
{
    // Only size counts: scrolling moves the bounds origin and keeps the layout, while a resize or
    // rotation rebuilds it.
    return !(newBounds.size == preparedFor_);
}

}  // namespace ui
