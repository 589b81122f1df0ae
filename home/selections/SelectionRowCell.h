#pragma once

#include <memory>
#include <string>

#include "platform/graphics/Color.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

// What tells the selections screen's day rows apart.
struct SelectionRowLook {
    double bandTop = 0;
    platform::Color bandColor;
    std::string largeText;
    std::string smallText;
    double largeWidth = 60;
    // The small text's distance from the large one's right edge.
    double smallGap = 6;
    double stripTop = 78;
    // The card is the screen width less this.
    double cardInset = 12;
    // Spacing between the cards of one column.
    double columnSpacing = 6;
};

// One day row of the selections screen: a coloured date band above a paged
// strip of three sample cards, which do nothing but log a tap.
class SelectionRowCell : public ui::TableViewCell,
                         public ui::CollectionViewDataSource,
                         public ui::CollectionViewDelegateFlowLayout {
public:
    static constexpr int kCardCount = 3;
    static constexpr double kBandHeight = 72;
    static constexpr double kStripHeight = 228;
    static constexpr double kCardHeight = 72;

    SelectionRowCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier, SelectionRowLook look);

    std::shared_ptr<ui::CollectionView> collectionView;
    std::shared_ptr<ui::View> band;
    std::shared_ptr<ui::Label> largeLab;
    std::shared_ptr<ui::Label> smallLab;

    void setUI();
    const SelectionRowLook& look() const { return look_; }
    // The debug line a tap on card `item` writes (empty past the fourth).
    static std::string tapLogLine(int64_t item);

    int numberOfItemsInSection(ui::CollectionView& collectionView, int section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                   const ui::IndexPath& indexPath) override;
    ui::Size sizeForItemAtIndexPath(ui::CollectionView& collectionView, ui::CollectionViewFlowLayout& layout,
                                    const ui::IndexPath& indexPath) override;
    ui::EdgeInsets insetForSectionAtIndex(ui::CollectionView& collectionView, ui::CollectionViewFlowLayout& layout,
                                          int section) override;
    double minimumInteritemSpacingForSectionAtIndex(ui::CollectionView& collectionView,
                                                    ui::CollectionViewFlowLayout& layout, int section) override;
    void didSelectItemAtIndexPath(ui::CollectionView& collectionView, const ui::IndexPath& indexPath) override;

private:
    SelectionRowLook look_;
};
