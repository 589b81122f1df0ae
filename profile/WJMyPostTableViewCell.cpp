/*
 * Shows a member's newest topics as horizontally paged cards under a title bar and sizes itself by
 * their count. The cell keeps the owner's list pointer and its own copy; cards are drawn from the
 * copy, and the item count is the smaller of the two sizes. A tap opens the topic's detail with a
 * callback; when the detail reports a deletion, the topic leaves the copy, the owner's list when
 * it still matches, and the collection, then the owner's refresh block runs.
 */
#include "profile/WJMyPostTableViewCell.h"

#include "foundation/routes/ScreenRoutes.h"
#include "foundation/controls/ViewUtils.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "profile/WJMyPostCollectionViewCell.h"

namespace {

const platform::Color kStripGrey = platform::Color::rgb(238, 238, 238);
constexpr double kCardHeight = 72;

}  // namespace

double WJMyPostTableViewCell::postViewHeight(size_t topics)
{
    // 8 points of grey above and below the collection: 8 + 72 + 8 = 88 for one topic, 8 + 152 + 8
    // = 168 for more.
    return topics == 0 ? 0 : topics == 1 ? 88 : 168;
}

double WJMyPostTableViewCell::collectionHeight(size_t topics)
{
    // One card is 72 tall; 152 leaves room for two 72-point cards with the 2-point line spacing.
    return topics == 0 ? 0 : topics == 1 ? 72 : 152;
}

WJMyPostTableViewCell::WJMyPostTableViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier)
{
    const double W = ui::Screen::bounds().width();
    setBackgroundColor(kStripGrey);

    auto titleBar = std::make_shared<ui::View>(ui::Rect(0, 0, W, 45));
    titleBar->setBackgroundColor(platform::Color::white());
    contentView()->addSubview(titleBar);

    auto icon = std::make_shared<ui::ImageView>(ui::Rect(12, 11.5, 22, 22));
    icon->setImageNamed("me_title_post");
    titleBar->addSubview(icon);

    basicLab = std::make_shared<ui::Label>(ui::Rect(icon->right() + 17, 15.5, 80, 14));
    basicLab->setFont(platform::Font::systemFont(14));
    basicLab->setText("我的帖子");
    titleBar->addSubview(basicLab);

    auto arrow = std::make_shared<ui::ImageView>(ui::Rect(W - 30, 12.5, 20, 20));
    arrow->setImageNamed("rightArrow");
    titleBar->addSubview(arrow);

    // Starts 0 tall; setMineArray gives it its height from the count.
    myPostView = std::make_shared<ui::View>(ui::Rect(0, 45, W, 0));
    myPostView->setBackgroundColor(kStripGrey);
    contentView()->addSubview(myPostView);

    auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
    layout->setScrollDirection(ui::CollectionViewScrollDirection::Horizontal);
    // Placed 8 points below the 45-point title bar, inside the grey area.
    collectionView = std::make_shared<ui::CollectionView>(ui::Rect(0, 53, W, 0), layout);
    collectionView->setPagingEnabled(true);
    collectionView->setShowsHorizontalScrollIndicator(false);
    collectionView->setBackgroundColor(kStripGrey);
    collectionView->registerClass<ui::CollectionViewCell>("cell");
    collectionView->registerClass<WJMyPostCollectionViewCell>("WJMyPostCell");
    // The cell passes itself as a plain pointer, unlike the controller's shared ownership of its
    // table callbacks.
    collectionView->setDataSource(static_cast<ui::CollectionViewDataSource*>(this));
    collectionView->setDelegate(static_cast<ui::CollectionViewDelegate*>(this));
    contentView()->addSubview(collectionView);

    // Above the grey area, pointing into it.
    triangleView = std::make_shared<ui::ImageView>(ui::Rect(icon->right() + 37, 32, 15, 15));
    triangleView->setImageNamed("me_post_triangle");
    // Hidden until a list with at least one topic arrives.
    triangleView->setHidden(true);
    contentView()->addSubview(triangleView);
}

std::shared_ptr<WJMyPostTableViewCell> WJMyPostTableViewCell::create(const std::string& reuseIdentifier)
{
    return std::make_shared<WJMyPostTableViewCell>(ui::TableViewCellStyle::Default, reuseIdentifier);
}

void WJMyPostTableViewCell::setMineArray(const ForumTopicListPtr& list)
{
    mineArray = list;
    // A null list keeps the old copy and heights, though the item count then reports 0.
    if (!list) {
        return;
    }
    // Copied so the cards keep their topics while the owner clears and refills its list during a
    // reload.
    MyPostDataArr = *list;
    const size_t count = MyPostDataArr.size();
    myPostView->setHeight(postViewHeight(count));
    collectionView->setHeight(collectionHeight(count));
    triangleView->setHidden(count == 0);
    collectionView->reloadData();
}

void WJMyPostTableViewCell::setMineAndOtherPostVcCell(uint64_t mode)
{
    MineAndOtherPostVcCell = mode;
    basicLab->setText(mode == 1 ? "Ta 的帖子" : "我的帖子");
}

int WJMyPostTableViewCell::numberOfItemsInSection(ui::CollectionView&, int)
{
    // As many items as the owner's list holds (the strip's copy follows it).
    return mineArray ? int(std::min(mineArray->size(), MyPostDataArr.size())) : 0;
}

std::shared_ptr<ui::CollectionViewCell> WJMyPostTableViewCell::cellForItemAtIndexPath(ui::CollectionView& view,
                                                                                     const ui::IndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<WJMyPostCollectionViewCell>(view.dequeueReusableCell("WJMyPostCell", indexPath));
    // Checked against the copy, since the count may come from the owner's shorter list.
    if (cell && indexPath.item() < int64_t(MyPostDataArr.size())) {
        cell->setDataModel(MyPostDataArr[size_t(indexPath.item())]);
    }
    return cell;
}

ui::Size WJMyPostTableViewCell::sizeForItemAtIndexPath(ui::CollectionView&, ui::CollectionViewFlowLayout&,
                                                       const ui::IndexPath&)
{
    // Screen width less 10, which with the 5-point side insets fills one page: on a 375-point
    // screen, 5 + 365 + 5.
    return ui::Size{ui::Screen::bounds().width() - 10, kCardHeight};
}

ui::EdgeInsets WJMyPostTableViewCell::insetForSectionAtIndex(ui::CollectionView&, ui::CollectionViewFlowLayout&, int)
{
    return ui::EdgeInsets{0, 5, 0, 5};
}

double WJMyPostTableViewCell::minimumLineSpacingForSectionAtIndex(ui::CollectionView&, ui::CollectionViewFlowLayout&,
                                                                  int)
{
    return 2;
}

double WJMyPostTableViewCell::minimumInteritemSpacingForSectionAtIndex(ui::CollectionView&,
                                                                       ui::CollectionViewFlowLayout&, int)
{
    return 2;
}

void WJMyPostTableViewCell::didSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& indexPath)
{
    // Taps pass the row and the refresh callback; gotoFloorDetailWithFloorId opens without them.
    openTopic(indexPath.item(), true);
}

void WJMyPostTableViewCell::gotoFloorDetailWithFloorId(int64_t index)
{
    openTopic(index, false);
}

void WJMyPostTableViewCell::openTopic(int64_t index, bool withCallback)
{
    // Out-of-range indexes, negative ones included, open nothing.
    if (index < 0 || index >= int64_t(MyPostDataArr.size())) {
        return;
    }
    const ForumListDataModelPtr& topic = MyPostDataArr[size_t(index)];
    auto detail = routes::open<routes::ForumDetailViewController>();
    if (detail.screen()) {
        detail.screen()->setTitle("主题帖");
    }
    detail->setModel(topic);
    if (withCallback) {
        detail->setRow(index);
    }
    // A null topic opens with forum type 0.
    detail->setForumType(topic ? topic->forumType : 0);
    if (withCallback) {
        // Weak, so the open detail does not keep a reused or removed cell alive.
        std::weak_ptr<ui::View> weak = sharedView();
        detail->setRefreshBlock([weak](int64_t row) {
            if (auto self = std::static_pointer_cast<WJMyPostTableViewCell>(weak.lock())) {
                self->topicDeleted(row);
            }
        });
    }
    // The owner is found from the view hierarchy; with none, the push gets a null navigation
    // controller.
    ui::ViewController* owner = view_utils::ViewController(*this);
    detail.push(owner ? owner->navigationController() : nullptr, true);
}

void WJMyPostTableViewCell::topicDeleted(int64_t index)
{
    if (index < 0 || index >= int64_t(MyPostDataArr.size())) {
        return;
    }
    // The owner's list is the one the strip was handed; when it no longer
    // holds the topic at that place (it reloaded meanwhile), it is left alone.
    const ForumListDataModelPtr topic = MyPostDataArr[size_t(index)];
    if (mineArray && index < int64_t(mineArray->size()) && (*mineArray)[size_t(index)] == topic) {
        mineArray->erase(mineArray->begin() + index);
    }
    // The copy is erased before the collection deletes the item, so the item count it then asks
    // for is already one smaller.
    MyPostDataArr.erase(MyPostDataArr.begin() + index);
    collectionView->deleteItemsAtIndexPaths({ui::IndexPath::forItem(index, 0)});
    if (refreshBlock) {
        // On the Me tab this block asks for the topics again.
        refreshBlock(index);
    }
}
