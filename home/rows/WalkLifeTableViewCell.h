#pragma once

#include <memory>
#include <string>
#include <vector>

#include "news/records/newsDataModel.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/TableViewCell.h"

// The slow-life row of the home tab, "两性百科": a square grid of the three
// newest slow-life articles and a fourth "more" tile. An article opens in
// the item detail page as a slow-life item; the "more" tile opens the
// column's article list. The home screen hands the row its list (the same
// list object each time) and the "more" picture; the grid shows them again
// whenever either is handed over.
class WalkLifeTableViewCell : public ui::TableViewCell,
                              public ui::CollectionViewDataSource,
                              public ui::CollectionViewDelegateFlowLayout {
public:
    using List = std::shared_ptr<std::vector<newsDataModelPtr>>;

    WalkLifeTableViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
    std::string className() const override { return "WalkLifeTableViewCell"; }

    // The row's height on a screen `width` points wide.
    static double rowHeight(double width) { return width + 53; }

    void setWalkLifeArrCell(const List& list);
    void setMoreWalkLifeCellStr(const std::string& address);

    // Data source and delegate of the grid.
    int numberOfItemsInSection(ui::CollectionView& collectionView, int section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                   const ui::IndexPath& indexPath) override;
    ui::Size sizeForItemAtIndexPath(ui::CollectionView& collectionView, ui::CollectionViewFlowLayout& layout,
                                    const ui::IndexPath& indexPath) override;
    void didSelectItemAtIndexPath(ui::CollectionView& collectionView, const ui::IndexPath& indexPath) override;

    std::shared_ptr<ui::CollectionView> collectionView;
    List walkLifeArrCell;
    std::string moreWalkLifeCellStr;

private:
    void setUI();
};
