#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "circles/records/ForumListDataModel.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/TableViewCell.h"

// Row 0 of the home table, "恋爱呼叫": the recommended forum topics as a
// horizontally paged strip, three cards to a page. A card opens its topic;
// a topic deleted there leaves the strip and the home screen's list, and the
// home screen loads its list again.
//
// The row keeps the home screen's own list (`forumDataCellArr`, the very
// object) and draws the cards from it; `dataArray` is its own copy taken at
// each configuration, from which taps take their record.
class RecommendArticleTableViewCell : public ui::TableViewCell,
                                      public ui::CollectionViewDataSource,
                                      public ui::CollectionViewDelegateFlowLayout {
public:
    using ForumList = std::shared_ptr<std::vector<ForumListDataModelPtr>>;
    // Called with the index of a removed topic.
    using RefreshBlock = std::function<void(int64_t index)>;

    static constexpr double kCardHeight = 72;

    RecommendArticleTableViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);

    std::string className() const override { return "RecommendArticleTableViewCell"; }

    std::shared_ptr<ui::CollectionView> collectionView;
    std::vector<ForumListDataModelPtr> dataArray;
    ForumList forumDataCellArr;
    RefreshBlock refreshBlock;

    void setUI();
    // Keeps the list; unless it is null, copies it into `dataArray` and redraws the strip.
    void setForumDataCellArr(const ForumList& list);
    void setRefreshBlock(RefreshBlock block) { refreshBlock = std::move(block); }
    // Called by the topic page after it deleted `topic`: removes that record
    // (by identity) from both lists and its card from the strip, then asks
    // the home screen to load again. A record no longer listed (the list was
    // reloaded meanwhile) removes nothing.
    void topicDeleted(const ForumListDataModelPtr& topic, int64_t row);

    // Reached from nowhere.
    void gotoFloorDetailWithFloorId(int64_t index);
    void panGesTabForum();
    void jumpMoreForumSelection();

    // Strip.
    int numberOfItemsInSection(ui::CollectionView& collectionView, int section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                   const ui::IndexPath& indexPath) override;
    ui::Size sizeForItemAtIndexPath(ui::CollectionView& collectionView, ui::CollectionViewFlowLayout& layout,
                                    const ui::IndexPath& indexPath) override;
    ui::EdgeInsets insetForSectionAtIndex(ui::CollectionView& collectionView, ui::CollectionViewFlowLayout& layout,
                                          int section) override;
    double minimumInteritemSpacingForSectionAtIndex(ui::CollectionView& collectionView,
                                                    ui::CollectionViewFlowLayout& layout, int section) override;
    double minimumLineSpacingForSectionAtIndex(ui::CollectionView& collectionView,
                                               ui::CollectionViewFlowLayout& layout, int section) override;
    void didSelectItemAtIndexPath(ui::CollectionView& collectionView, const ui::IndexPath& indexPath) override;

private:
    void pushOnOwner(const std::shared_ptr<ui::ViewController>& screen);
};
