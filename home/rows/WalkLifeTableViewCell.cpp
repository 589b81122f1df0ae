/*
 * Builds a home row with a section header above a vertical grid of square tiles, and serves as
 * that grid's data source and delegate. The grid is w by w starting at y 53, with tiles w/2 square
 * and no spacing, so its four items fill exactly two lines of two. Both setters store their input
 * and reload the grid. Items 0 to 2 are article tiles from the list and item 3 is the "more" tile.
 * A selection pushes a screen onto the navigation controller of the view controller that holds the
 * row.
 */
#include "home/rows/WalkLifeTableViewCell.h"

#include "foundation/routes/ScreenRoutes.h"
#include "foundation/controls/ViewUtils.h"
#include "home/rows/HomeSectionHeader.h"
#include "home/rows/WalkLifeCollectionViewCell.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Window.h"

namespace {

const char* const kEncyclopediaTitle = "两性百科";
const char* const kArticleCell = "WalkLifeCell";
const char* const kMoreCell = "MoreWalkLifeCell";
constexpr int kArticles = 3;

}  // namespace

WalkLifeTableViewCell::WalkLifeTableViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier)
{
    setBackgroundColor(platform::Color::white());
    setUI();
}

void WalkLifeTableViewCell::setUI()
{
    const double w = ui::Screen::bounds().width();
    addHomeSectionHeader(*contentView(), kEncyclopediaTitle);

    auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
    layout->setScrollDirection(ui::CollectionViewScrollDirection::Vertical);
    layout->setMinimumLineSpacing(0);
    layout->setMinimumInteritemSpacing(0);
    collectionView = std::make_shared<ui::CollectionView>(ui::Rect(0, 53, w, w), layout);
    collectionView->setBackgroundColor(platform::Color::white());
    collectionView->setShowsVerticalScrollIndicator(false);
    collectionView->registerClass<WalkLifeCollectionViewCell>(kArticleCell);
    collectionView->registerClass<MoreWalkLifeCollectionViewCell>(kMoreCell);
    // Registers this cell itself, through its base types, as the grid's data source and delegate.
    collectionView->setDataSource(static_cast<ui::CollectionViewDataSource*>(this));
    collectionView->setDelegate(static_cast<ui::CollectionViewDelegate*>(this));
    contentView()->addSubview(collectionView);
}

void WalkLifeTableViewCell::setWalkLifeArrCell(const List& list)
{
    // The stored pointer changes only for a different object, but the reload below runs either
    // way.
    if (list != walkLifeArrCell) {
        walkLifeArrCell = list;
    }
    // The home screen hands over the same list after refilling it.
    collectionView->reloadData();
}

void WalkLifeTableViewCell::setMoreWalkLifeCellStr(const std::string& address)
{
    if (address != moreWalkLifeCellStr) {
        moreWalkLifeCellStr = address;
    }
    collectionView->reloadData();
}

int WalkLifeTableViewCell::numberOfItemsInSection(ui::CollectionView&, int)
{
    // With fewer than three articles the grid shows nothing at all, not even the "more" tile. With
    // three or more it shows four items, and articles past the third are not shown.
    return walkLifeArrCell && walkLifeArrCell->size() >= kArticles ? kArticles + 1 : 0;
}

std::shared_ptr<ui::CollectionViewCell> WalkLifeTableViewCell::cellForItemAtIndexPath(ui::CollectionView& grid,
                                                                                     const ui::IndexPath& indexPath)
{
    if (indexPath.item() == kArticles) {
        auto more = std::dynamic_pointer_cast<MoreWalkLifeCollectionViewCell>(
            grid.dequeueReusableCell(kMoreCell, indexPath));
        // A cell of another type yields null here, and that null is returned unchanged.
        if (more) {
            more->setMoreWalkLifeCell(moreWalkLifeCellStr);
        }
        return more;
    }
    auto tile = std::dynamic_pointer_cast<WalkLifeCollectionViewCell>(grid.dequeueReusableCell(kArticleCell, indexPath));
    // Checks the index again, so a list that shrank after the count was taken leaves the tile as
    // it was.
    if (tile && walkLifeArrCell && size_t(indexPath.item()) < walkLifeArrCell->size()) {
        tile->setDataModel((*walkLifeArrCell)[size_t(indexPath.item())]);
    }
    return tile;
}

ui::Size WalkLifeTableViewCell::sizeForItemAtIndexPath(ui::CollectionView&, ui::CollectionViewFlowLayout&,
                                                       const ui::IndexPath&)
{
    // Half the screen width, so two tiles fill a line: 375 gives 187.5, and two lines make the
    // grid's 375-point height.
    const double side = ui::Screen::bounds().width() / 2;
    return {side, side};
}

void WalkLifeTableViewCell::didSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& indexPath)
{
    ui::ViewController* owner = view_utils::ViewController(*this);
    ui::NavigationController* nav = owner ? owner->navigationController() : nullptr;
    // The "more" tile opens the article list whatever the row's data is.
    if (indexPath.item() == kArticles) {
        auto list = routes::open<routes::OldCommunityVC>();
        if (list) {
            list.screen()->setTitle(kEncyclopediaTitle);
        }
        list.push(nav, true);
        return;
    }
    // An index past the end of the list, or a missing list, opens nothing.
    if (!walkLifeArrCell || size_t(indexPath.item()) >= walkLifeArrCell->size()) {
        return;
    }
    auto detail = routes::open<routes::QantoNewsDetailViewController>();
    detail->setModel((*walkLifeArrCell)[size_t(indexPath.item())]);
    detail->setType(1);
    detail->setIsImpression(false);
    if (detail) {
        detail.screen()->setTitle(kEncyclopediaTitle);
    }
    detail.push(nav, true);
}
