#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "circles/grid/ForumCell.h"
#include "circles/grid/ForumReusableView.h"
#include "circles/records/ForumListDataModel.h"
#include "foundation/routes/ScreenRoutes.h"
#include "foundation/screens/BaseViewController.h"
#include "platform/core/JsonFwd.h"
#include "platform/graphics/Image.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewFlowLayout.h"

// The older entry to the circles: the nine older sections three to a row,
// each with its icon, name and post count, below a carousel of recommended
// topics. A section opens its topic list; the bar's notice button opens the
// forum notices and shows whether unread ones wait.
//
// A counts reply that is refused, or that brings no record, shows a hint and
// keeps the counts shown; a count the record lacks reads "0".
class ForumViewController : public BaseViewController,
                            public routes::ForumViewController,
                            public ui::CollectionViewDataSource,
                            public ui::CollectionViewDelegateFlowLayout {
public:
    static constexpr int kItems = 9;
    static constexpr int64_t kRepeatTime = 4;

    ForumViewController();

    std::string className() const override { return "ForumViewController"; }

    std::shared_ptr<ui::CollectionView> forumCollectionView;
    std::vector<ForumListDataModelPtr> headDataSourceArr;
    std::vector<std::string> typeArray;
    std::vector<std::string> replyTimesArr;
    std::vector<platform::ImagePtr> iconArray;
    std::vector<std::string> describArray;
    std::shared_ptr<ForumReusableView> headView;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void notice();
    void loadData();
    void loadCountsData();
    void loadNoticeCount();
    void setCollectionView();

    // The count line of a cell for a count text.
    static std::string countText(const std::string& count);

    // Grid.
    int numberOfItemsInSection(ui::CollectionView& collectionView, int section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                   const ui::IndexPath& indexPath) override;
    std::shared_ptr<ui::CollectionReusableView> viewForSupplementaryElementOfKind(
        ui::CollectionView& collectionView, const std::string& kind, const ui::IndexPath& indexPath) override;
    ui::Size sizeForItemAtIndexPath(ui::CollectionView& collectionView, ui::CollectionViewFlowLayout& layout,
                                    const ui::IndexPath& indexPath) override;
    ui::Size referenceSizeForHeaderInSection(ui::CollectionView& collectionView, ui::CollectionViewFlowLayout& layout,
                                             int section) override;
    void didSelectItemAtIndexPath(ui::CollectionView& collectionView, const ui::IndexPath& indexPath) override;

private:
    std::shared_ptr<ForumViewController> self();
    void setNoticeButton(bool unread);
    void receiveCounts(const platform::Json& reply);
    void receiveRecommended(const platform::Json& reply);
    void receiveNoticeCount(const platform::Json& reply);
};
