#pragma once

#include <vector>

#include "platform/ui/CollectionView.h"

namespace ui {

class CollectionViewFlowLayout;

enum class CollectionViewScrollDirection { Vertical, Horizontal };

// Sizes and spacings per section, asked of the collection view's delegate
// when it derives from this class; each defaults to the layout's property.
class CollectionViewDelegateFlowLayout : public CollectionViewDelegate {
public:
    virtual Size sizeForItemAtIndexPath(CollectionView& collectionView, CollectionViewFlowLayout& layout,
                                        const IndexPath& indexPath);
    virtual EdgeInsets insetForSectionAtIndex(CollectionView& collectionView, CollectionViewFlowLayout& layout,
                                              int section);
    virtual double minimumLineSpacingForSectionAtIndex(CollectionView& collectionView,
                                                       CollectionViewFlowLayout& layout, int section);
    virtual double minimumInteritemSpacingForSectionAtIndex(CollectionView& collectionView,
                                                            CollectionViewFlowLayout& layout, int section);
    virtual Size referenceSizeForHeaderInSection(CollectionView& collectionView, CollectionViewFlowLayout& layout,
                                                 int section);
    virtual Size referenceSizeForFooterInSection(CollectionView& collectionView, CollectionViewFlowLayout& layout,
                                                 int section);
};

// Items flow in lines: rows that wrap downwards (vertical scrolling) or
// columns that wrap to the right (horizontal scrolling). A line takes as many
// items as fit between the section insets with at least the inter-item
// spacing; the space left over is shared out between its items (a line of
// one item centres it). Lines are at least the line spacing apart and items
// are centred across their line. A section's header and footer span the
// section across the scrolling direction.
class CollectionViewFlowLayout : public CollectionViewLayout {
public:
    Size itemSize() const { return itemSize_; }
    void setItemSize(Size size);
    double minimumLineSpacing() const { return minimumLineSpacing_; }
    void setMinimumLineSpacing(double spacing);
    double minimumInteritemSpacing() const { return minimumInteritemSpacing_; }
    void setMinimumInteritemSpacing(double spacing);
    const EdgeInsets& sectionInset() const { return sectionInset_; }
    void setSectionInset(const EdgeInsets& inset);
    CollectionViewScrollDirection scrollDirection() const { return scrollDirection_; }
    void setScrollDirection(CollectionViewScrollDirection direction);
    Size headerReferenceSize() const { return headerReferenceSize_; }
    void setHeaderReferenceSize(Size size);
    Size footerReferenceSize() const { return footerReferenceSize_; }
    void setFooterReferenceSize(Size size);

    void prepareLayout() override;
    Size collectionViewContentSize() const override { return contentSize_; }
    std::vector<CollectionViewLayoutAttributes> layoutAttributesForElementsInRect(const Rect& rect) const override;
    std::optional<CollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(
        const IndexPath& indexPath) const override;
    std::optional<CollectionViewLayoutAttributes> layoutAttributesForSupplementaryView(
        const std::string& kind, const IndexPath& indexPath) const override;
    bool shouldInvalidateLayoutForBoundsChange(const Rect& newBounds) const override;

private:
    struct Line {
        double start = 0;  // along the scrolling direction
        double end = 0;
        int first = 0;
        int last = 0;  // one past the line's last item
    };
    struct Section {
        std::vector<CollectionViewLayoutAttributes> items;
        std::vector<Line> lines;
        std::optional<CollectionViewLayoutAttributes> header;
        std::optional<CollectionViewLayoutAttributes> footer;
        Rect frame;  // the whole section, header to footer
    };

    Size itemSize_{50, 50};
    double minimumLineSpacing_ = 10;
    double minimumInteritemSpacing_ = 10;
    EdgeInsets sectionInset_;
    CollectionViewScrollDirection scrollDirection_ = CollectionViewScrollDirection::Vertical;
    Size headerReferenceSize_;
    Size footerReferenceSize_;

    std::vector<Section> sections_;
    Size contentSize_;
    Size preparedFor_{-1, -1};
};

}  // namespace ui
