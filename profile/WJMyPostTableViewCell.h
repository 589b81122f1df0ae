#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "circles/records/ForumListDataModel.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

// A list of topics that several holders share: the strip removes a deleted
// topic from its owner's list itself.
using ForumTopicList = std::vector<ForumListDataModelPtr>;
using ForumTopicListPtr = std::shared_ptr<ForumTopicList>;

// The posts strip of a member's profile: a title bar ("我的帖子", or
// "Ta 的帖子" on another member's page) over a grey area with the member's
// newest topics as cards. A tap on a card opens the topic; when the topic
// is deleted there, the strip drops it and tells its owner.
class WJMyPostTableViewCell : public ui::TableViewCell, public ui::CollectionViewDataSource,
                              public ui::CollectionViewDelegateFlowLayout {
public:
    using RefreshBlock = std::function<void(int64_t index)>;

    // Heights of the grey area and of the cards' collection by topic count
    // (0, 1, 2 or more); the owners' rows are 45 points higher.
    static double postViewHeight(size_t topics);
    static double collectionHeight(size_t topics);
    static double rowHeight(size_t topics) { return 45 + postViewHeight(topics); }

    explicit WJMyPostTableViewCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                   const std::string& reuseIdentifier = "WJMyPostCell");
    static std::shared_ptr<WJMyPostTableViewCell> create(const std::string& reuseIdentifier = "WJMyPostCell");

    std::string className() const override { return "WJMyPostTableViewCell"; }

    ForumTopicListPtr mineArray;
    ForumTopicList MyPostDataArr;
    RefreshBlock refreshBlock;
    uint64_t MineAndOtherPostVcCell = 0;
    std::shared_ptr<ui::CollectionView> collectionView;
    std::shared_ptr<ui::View> myPostView;
    std::shared_ptr<ui::ImageView> triangleView;
    std::shared_ptr<ui::Label> basicLab;

    // Holds the owner's list itself and shows its topics (null changes nothing else).
    void setMineArray(const ForumTopicListPtr& list);
    // 1: "Ta 的帖子"; any other value: "我的帖子".
    void setMineAndOtherPostVcCell(uint64_t mode);
    void setRefreshBlock(RefreshBlock block) { refreshBlock = std::move(block); }

    // Opens the topic at `index` like a tap, without row and refresh callback.
    void gotoFloorDetailWithFloorId(int64_t index);

    // After the topic at `index` was deleted in its detail.
    void topicDeleted(int64_t index);

    // Collection data source and layout.
    int numberOfItemsInSection(ui::CollectionView& collectionView, int section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                   const ui::IndexPath& indexPath) override;
    ui::Size sizeForItemAtIndexPath(ui::CollectionView& collectionView, ui::CollectionViewFlowLayout& layout,
                                    const ui::IndexPath& indexPath) override;
    ui::EdgeInsets insetForSectionAtIndex(ui::CollectionView& collectionView, ui::CollectionViewFlowLayout& layout,
                                          int section) override;
    double minimumLineSpacingForSectionAtIndex(ui::CollectionView& collectionView,
                                               ui::CollectionViewFlowLayout& layout, int section) override;
    double minimumInteritemSpacingForSectionAtIndex(ui::CollectionView& collectionView,
                                                    ui::CollectionViewFlowLayout& layout, int section) override;
    void didSelectItemAtIndexPath(ui::CollectionView& collectionView, const ui::IndexPath& indexPath) override;

private:
    void openTopic(int64_t index, bool withCallback);
};
