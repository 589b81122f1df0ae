/*
 * Builds the recommended-topics row: a header and a card strip, for which the row serves as both
 * data source and flow-layout delegate. The item count and the cards come from forumDataCellArr,
 * while taps read dataArray. A tapped card opens the forum detail screen through routes with a
 * refresh callback. On a deletion that callback runs topicDeleted, which removes the record from
 * both lists and the strip before forwarding the row to refreshBlock. pushOnOwner pushes every
 * screen on the owning controller's navigation controller.
 */
#include "home/rows/RecommendArticleTableViewCell.h"

#include <algorithm>

#include "foundation/routes/ScreenRoutes.h"
#include "foundation/controls/ViewUtils.h"
#include "home/HomeColors.h"
#include "home/rows/HomeSectionHeader.h"
#include "home/rows/RecommendArticleCollectionViewCell.h"
#include "home/selections/ForumSelectionViewController.h"
#include "platform/ui/Animation.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"

namespace {

const char* const kArticleCardIdentifier = "RecommendArticleCell";
constexpr double kStripTop = 45;
constexpr double kStripHeight = 224;

}  // namespace

RecommendArticleTableViewCell::RecommendArticleTableViewCell(ui::TableViewCellStyle style,
                                                             const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier)
{
    setBackgroundColor(home_colors::kRowGrey);
    setUI();
}

void RecommendArticleTableViewCell::setUI()
{
    const double W = ui::Screen::bounds().width();
    HomeSectionHeaderStyle mark;
    mark.band = false;
    mark.mark = ui::Rect(8, 14.5, 3, 15);
    mark.titleY = 12;
    addHomeSectionHeader(*contentView(), "恋爱呼叫", mark);

    collectionView = makeCardStrip(ui::Rect(0, kStripTop, W, kStripHeight), home_colors::kRowGrey);
    collectionView->setAlwaysBounceHorizontal(true);
    collectionView->registerClass<RecommendArticleCollectionViewCell>(kArticleCardIdentifier);
    // The casts pick out the data-source and delegate bases of this multiply inherited object.
    collectionView->setDataSource(static_cast<ui::CollectionViewDataSource*>(this));
    collectionView->setDelegate(static_cast<ui::CollectionViewDelegate*>(this));
    contentView()->addSubview(collectionView);
}

void RecommendArticleTableViewCell::setForumDataCellArr(const ForumList& list)
{
    forumDataCellArr = list;
    if (!list) {
        return;
    }
    // A null list keeps the old dataArray and skips the reload, yet the strip reports zero items
    // the next time it reloads.
    dataArray = *list;
    collectionView->reloadData();
}

int RecommendArticleTableViewCell::numberOfItemsInSection(ui::CollectionView&, int)
{
    return forumDataCellArr ? int(forumDataCellArr->size()) : 0;
}

std::shared_ptr<ui::CollectionViewCell> RecommendArticleTableViewCell::cellForItemAtIndexPath(
    ui::CollectionView& strip, const ui::IndexPath& indexPath)
{
    auto card = std::static_pointer_cast<RecommendArticleCollectionViewCell>(
        strip.dequeueReusableCell(kArticleCardIdentifier, indexPath));
    // An index past the list returns the dequeued card with whatever record it held before.
    if (forumDataCellArr && size_t(indexPath.item()) < forumDataCellArr->size()) {
        card->setDataModel((*forumDataCellArr)[size_t(indexPath.item())]);
    }
    return card;
}

ui::Size RecommendArticleTableViewCell::sizeForItemAtIndexPath(ui::CollectionView&, ui::CollectionViewFlowLayout&,
                                                               const ui::IndexPath&)
{
    // Each card spans the screen less the 8-point insets on each side. Three 72-point cards with
    // 2-point spacing take 220 points of the 224-point strip.
    return {ui::Screen::bounds().width() - 16, kCardHeight};
}

ui::EdgeInsets RecommendArticleTableViewCell::insetForSectionAtIndex(ui::CollectionView&, ui::CollectionViewFlowLayout&,
                                                                     int)
{
    return ui::EdgeInsets{0, 8, 0, 8};
}

double RecommendArticleTableViewCell::minimumInteritemSpacingForSectionAtIndex(ui::CollectionView&,
                                                                               ui::CollectionViewFlowLayout&, int)
{
    return 2;
}

double RecommendArticleTableViewCell::minimumLineSpacingForSectionAtIndex(ui::CollectionView&,
                                                                          ui::CollectionViewFlowLayout&, int)
{
    return 16;
}

void RecommendArticleTableViewCell::pushOnOwner(const std::shared_ptr<ui::ViewController>& screen)
{
    auto* owner = view_utils::ViewController(*this);
    auto* nav = owner ? owner->navigationController() : nullptr;
    if (nav && screen) {
        nav->pushViewController(screen, true);
    }
}

void RecommendArticleTableViewCell::didSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& indexPath)
{
    const int64_t index = indexPath.item();
    // The index is checked against dataArray, the copy taken at configuration, not against the
    // shared list.
    if (index < 0 || size_t(index) >= dataArray.size()) {
        return;
    }
    const ForumListDataModelPtr topic = dataArray[size_t(index)];
    auto detail = routes::open<routes::ForumDetailViewController>();
    // If the route gives no screen, the tap does nothing.
    if (!detail) {
        return;
    }
    detail.screen()->setTitle("主题帖");
    detail->setModel(topic);
    detail->setRow(index);
    detail->setForumType(topic ? topic->forumType : 0);
    // The detail screen holds the callback, so the cell is captured weakly; a cell already gone
    // drops the notification.
    std::weak_ptr<RecommendArticleTableViewCell> weak =
        std::static_pointer_cast<RecommendArticleTableViewCell>(sharedView());
    // The topic is captured so that topicDeleted matches it by identity, not by row.
    detail->setRefreshBlock([weak, topic](int64_t row) {
        if (auto cell = weak.lock()) {
            cell->topicDeleted(topic, row);
        }
    });
    pushOnOwner(detail.screen());
}

void RecommendArticleTableViewCell::topicDeleted(const ForumListDataModelPtr& topic, int64_t row)
{
    // Found by identity: an index taken before the list was reloaded could
    // name another topic now.
    if (forumDataCellArr) {
        auto& list = *forumDataCellArr;
        auto found = std::find(list.begin(), list.end(), topic);
        if (found != list.end()) {
            // The index is taken before the erase; it is used for the strip deletion and replaces
            // the row that gets reported.
            const int index = int(found - list.begin());
            list.erase(found);
            // dataArray is a separate copy, so every entry equal to the topic is removed from it
            // too.
            dataArray.erase(std::remove(dataArray.begin(), dataArray.end(), topic), dataArray.end());
            // The list shrinks first so the item count already reports one fewer when the strip
            // deletes the card.
            collectionView->deleteItemsAtIndexPaths({ui::IndexPath::forItem(index, 0)});
            // When the topic is not found, the row passed in from the detail screen is forwarded
            // unchanged.
            row = index;
        }
    }
    if (refreshBlock) {
        refreshBlock(row);
    }
}

void RecommendArticleTableViewCell::gotoFloorDetailWithFloorId(int64_t index)
{
    if (index < 0 || size_t(index) >= dataArray.size()) {
        return;
    }
    const ForumListDataModelPtr topic = dataArray[size_t(index)];
    auto detail = routes::open<routes::ForumDetailViewController>();
    if (!detail) {
        return;
    }
    detail.screen()->setTitle("主题帖");
    detail->setModel(topic);
    // Unlike a tap, this sets no row and no refresh callback, so a deletion here is not reported
    // back.
    detail->setForumType(topic ? topic->forumType : 0);
    pushOnOwner(detail.screen());
}

void RecommendArticleTableViewCell::panGesTabForum()
{
    ui::animate(1.0, 0.8, 0, [] {
        auto* window = ui::Window::keyWindow();
        // Tab 1 is selected only when the key window's root controller is a tab bar controller.
        auto* tabs = window ? dynamic_cast<ui::TabBarController*>(window->rootViewController()) : nullptr;
        if (tabs) {
            tabs->setSelectedIndex(1);
        }
    });
}

void RecommendArticleTableViewCell::jumpMoreForumSelection()
{
    auto selections = std::make_shared<ForumSelectionViewController>();
    selections->setTitle("论坛精选");
    // The selections screen is pushed through the same owner lookup as the topic pages.
    pushOnOwner(selections);
}
