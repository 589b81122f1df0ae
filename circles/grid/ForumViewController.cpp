/*
 * Shows the community's nine sections as a three-column grid of squares under a carousel of
 * recommended topics. Loading starts two requests: one for section post counts, which fill
 * replyTimesArr and reload the grid, and one for recommended topics, which collect in
 * headDataSourceArr. The grid makes the header when it asks for it, so topics reach the carousel
 * on arrival if headView exists, or when viewForSupplementaryElementOfKind first binds a header.
 * Each appearance restarts the carousel and refreshes the notice button from the unread count, and
 * tapping a cell opens that section's list.
 */
#include "circles/grid/ForumViewController.h"

#include "circles/ForumNoticeViewController.h"
#include "circles/ForumReplies.h"
#include "circles/records/ForumListModel.h"
#include "circles/records/ForumModel.h"
#include "circles/records/ForumSections.h"
#include "circles/sections/ForumListViewController.h"
#include "foundation/controls/ButtonExtension.h"
#include "foundation/requests/TvHttpTool.h"
#include "foundation/requests/TvReply.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "platform/core/Json.h"
#include "platform/services/OutsideServices.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextUtil.h"
#include "platform/ui/Window.h"

namespace {

const char* const kGridCellIdentifier = "ForumCell";
const char* const kHeaderId = "ForumReusableView";

// Holds the icon name per section and the description passed on to the section list screen.
struct GridSection {
    const char* icon;
    const char* description;
};
// Item i stands for section i + 1.
const GridSection kGrid[ForumViewController::kItems] = {
    {"pomar_community_icon1", ""},
    {"pomar_community_icon7", "专治职场各类奇葩事儿！"},
    {"pomar_community_icon3", "假日来临，怎么忍心窝在家里睡觉？别宅啦！"},
    {"pomar_community_icon4", "有些瞬间现在不拍，就错过一辈子了！"},
    {"pomar_community_icon5", "喂，我跟你说个事儿，够你笑一年的那种。"},
    {"pomar_community_icon2", "你在桥上看风景，看风景的人在Pomar圈子里看你。"},
    {"pomar_community_icon6", "你看不懂的少女情怀，你不理解的男人心思，来这学"},
    {"pomar_community_icon8", "快速科普用得上的专业知识，跪看专家为何是专家！"},
    {"pomar_community_icon9", "电视剧，电影，综艺，想看啥来图解吧！"},
};

ui::Size screenSize()
{
    return ui::Screen::bounds().size;
}

double itemSide()
{
    // Three columns with 1 point between them: a 375-point screen gives 124-point squares, and 3 ×
    // 124 + 2 = 374, so three fit in a row.
    return (screenSize().width - 3) / 3;
}

std::string replyMessage(const platform::Json& reply)
{
    std::string message = TvReply::text(reply, "message").value_or("");
    // A missing or empty message falls back to kBadReplyHint.
    return message.empty() ? kBadReplyHint : message;
}

}  // namespace

ForumViewController::ForumViewController()
{
    // typeArray, iconArray and describArray are parallel and indexed by grid item; a section with
    // no name gets an empty string.
    for (int i = 0; i < kItems; ++i) {
        typeArray.push_back(ForumSections::name(i + 1).value_or(""));
        iconArray.push_back(platform::Image::named(kGrid[i].icon));
        describArray.push_back(kGrid[i].description);
    }
}

std::shared_ptr<ForumViewController> ForumViewController::self()
{
    return std::static_pointer_cast<ForumViewController>(sharedController());
}

std::string ForumViewController::countText(const std::string& count)
{
    // The test is on text length in UTF-16 units, not on value: "9999" shows as is, while "12345"
    // becomes 9999+.
    if (ui::utf16Length(count) > 4) {
        return "帖子:9999+";
    }
    return "帖子:" + count;
}

void ForumViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    view()->setBackgroundColor(platform::Color::white());
    // The bar starts with the plain notice icon; loadNoticeCount swaps it once the unread count is
    // known.
    setNoticeButton(false);
    setCollectionView();
    // Counts and recommended topics load in parallel; only the counts request holds the HUD.
    loadCountsData();
    loadData();
}

void ForumViewController::viewDidAppear(bool animated)
{
    BaseViewController::viewDidAppear(animated);
    if (headView) {
        // The carousel's timer runs only while this screen is shown; viewWillDisappear stops it.
        headView->startAutoScroll();
    }
    loadNoticeCount();
}

void ForumViewController::viewWillDisappear(bool animated)
{
    BaseViewController::viewWillDisappear(animated);
    if (headView) {
        headView->StopAutoScroll();
    }
}

void ForumViewController::setNoticeButton(bool unread)
{
    // The button's action holds the screen weakly, so the navigation item does not keep it alive.
    std::weak_ptr<ForumViewController> weak = self();
    navigationItem().setRightBarButtonItem(button_extension::itemWithAction(
        [weak] {
            if (auto screen = weak.lock()) {
                screen->notice();
            }
        },
        unread ? "community_newNotice" : "pomar_community_notice",
        unread ? "community_newNotice_pressed" : "pomar_community_notice_pressed"));
}

void ForumViewController::notice()
{
    auto notices = std::make_shared<ForumNoticeViewController>();
    notices->setTitle("论坛通知");
    if (auto* nav = navigationController()) {
        nav->pushViewController(notices, true);
    }
}

void ForumViewController::setCollectionView()
{
    const ui::Size screen = screenSize();
    auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
    layout->setMinimumLineSpacing(1.5);
    layout->setMinimumInteritemSpacing(1);
    auto grid = std::make_shared<ui::CollectionView>(ui::Rect(0, 0, screen.width, screen.height - 64), layout);
    grid->setBackgroundColor(platform::Color::rgb(242, 242, 242));
    grid->registerClass<ForumCell>(kGridCellIdentifier);
    // The header is 8/15 of the screen width tall, 200 points on a 375-point screen;
    // referenceSizeForHeaderInSection returns the same size, and the two have to match.
    const ui::Rect headerFrame(0, 0, screen.width, screen.width * 8 / 15);
    grid->registerSupplementaryClass([headerFrame] { return std::make_shared<ForumReusableView>(headerFrame); },
                                     ui::kCollectionElementKindSectionHeader, kHeaderId);
    auto me = self();
    // The aliasing shared_ptr shares ownership with the screen but points at its data source
    // interface, so the grid keeps the screen alive while it holds it.
    grid->setDataSource(
        std::shared_ptr<ui::CollectionViewDataSource>(me, static_cast<ui::CollectionViewDataSource*>(this)));
    grid->setDelegate(std::shared_ptr<ui::CollectionViewDelegate>(
        me, static_cast<ui::CollectionViewDelegate*>(static_cast<ui::CollectionViewDelegateFlowLayout*>(this))));
    view()->addSubview(grid);
    forumCollectionView = grid;
}

// ---- Requests ---------------------------------------------------------------------------------

void ForumViewController::loadCountsData()
{
    showHudInView(*this, *view(), "");
    auto screen = self();
    TvHttpTool::requestPOSTWithURL(
        "forum/counts", platform::Json::object(), [screen](const platform::Json& reply) { screen->receiveCounts(reply); },
        [screen](const platform::HttpError& error) {
            // The HUD is hidden here on failure and at the start of receiveCounts on success, so
            // every reply takes it down.
            hideHud(*screen);
            showHint(error.description);
        });
}

void ForumViewController::receiveCounts(const platform::Json& reply)
{
    hideHud(*this);
    auto envelope = ForumModel::fromJson(reply);
    const bool hasRecord = reply.is_object() && reply.contains("data") && reply["data"].is_object();
    // A reply counts only with success 1 and with data as an object that parsed into a record;
    // otherwise the grid keeps its old counts.
    if (TvReply::intValue(reply, "success") != 1 || !hasRecord || !envelope || !envelope->data) {
        showHint(replyMessage(reply));
        return;
    }
    replyTimesArr.clear();
    // Counts are asked for sections 1 to 9 in order, so replyTimesArr[i] belongs to grid item i.
    for (int64_t section = 1; section <= kItems; ++section) {
        replyTimesArr.push_back(envelope->data->countsOfSection(section));
    }
    forumCollectionView->reloadData();
}

void ForumViewController::loadData()
{
    auto screen = self();
    TvHttpTool::requestPOSTWithURL(
        "forum/recommend", platform::Json::object(),
        [screen](const platform::Json& reply) { screen->receiveRecommended(reply); },
        [](const platform::HttpError& error) { showHint(error.description); });
}

void ForumViewController::receiveRecommended(const platform::Json& reply)
{
    // Only a list of topic records is shown; anything else is a bad reply.
    bool hasList = reply.is_object() && reply.contains("data") && reply["data"].is_array();
    if (hasList) {
        for (const auto& entry : reply["data"]) {
            // A single non-object entry rejects the whole list.
            hasList = hasList && entry.is_object();
        }
    }
    auto envelope = hasList ? ForumListModel::fromJson(reply) : nullptr;
    if (!envelope) {
        showHint(replyMessage(reply));
        return;
    }
    for (const auto& topic : envelope->data) {
        // Null topics are skipped, and new topics are appended after any already held.
        if (topic) {
            headDataSourceArr.push_back(topic);
        }
    }
    // If there is no header yet, viewForSupplementaryElementOfKind passes the topics on when it
    // binds one.
    if (headView) {
        headView->setModelArr(headDataSourceArr);
    }
}

void ForumViewController::loadNoticeCount()
{
    auto screen = self();
    TvHttpTool::requestPOSTWithURL(
        "forumMsgPush/count", platform::Json::object(),
        [screen](const platform::Json& reply) { screen->receiveNoticeCount(reply); },
        [](const platform::HttpError& error) { showHint(error.description); });
}

void ForumViewController::receiveNoticeCount(const platform::Json& reply)
{
    if (TvReply::intValue(reply, "success") != 1) {
        showHint(TvReply::text(reply, "message").value_or(""));
        return;
    }
    // Any positive unread count switches the button to the new-notice icon.
    setNoticeButton(TvReply::intValue(reply, "data") > 0);
}

// ---- Grid --------------------------------------------------------------------------------------

int ForumViewController::numberOfItemsInSection(ui::CollectionView&, int)
{
    return kItems;
}

std::shared_ptr<ui::CollectionViewCell> ForumViewController::cellForItemAtIndexPath(ui::CollectionView& grid,
                                                                                    const ui::IndexPath& indexPath)
{
    auto cell = std::static_pointer_cast<ForumCell>(grid.dequeueReusableCell(kGridCellIdentifier, indexPath));
    const size_t item = size_t(indexPath.item());
    cell->setBackgroundColor(platform::Color::white());
    // Each cell is rescaled to the current item side on every dequeue.
    cell->scaleForSide(itemSide());
    cell->nameLabel->setText(item < typeArray.size() ? typeArray[item] : "");
    // Until the counts arrive, each cell shows a count of 0.
    cell->replyTimesLabel->setText(countText(item < replyTimesArr.size() ? replyTimesArr[item] : "0"));
    cell->iconImageView->setImage(item < iconArray.size() ? iconArray[item] : nullptr);
    return cell;
}

std::shared_ptr<ui::CollectionReusableView> ForumViewController::viewForSupplementaryElementOfKind(
    ui::CollectionView& grid, const std::string& kind, const ui::IndexPath& indexPath)
{
    auto header = std::static_pointer_cast<ForumReusableView>(
        grid.dequeueReusableSupplementaryView(kind, kHeaderId, indexPath));
    // Only a header the grid has not handed out before is set up, so a repeated dequeue of the
    // same carousel does not rebuild its pages or restart its timer.
    if (header && header != headView) {
        headView = header;
        // kRepeatTime sets the seconds between automatic page moves.
        headView->setRepeatTime(kRepeatTime);
        // A carousel made after the topics came still shows them.
        if (!headDataSourceArr.empty()) {
            headView->setModelArr(headDataSourceArr);
        }
    }
    return header;
}

ui::Size ForumViewController::sizeForItemAtIndexPath(ui::CollectionView&, ui::CollectionViewFlowLayout&,
                                                     const ui::IndexPath&)
{
    return {itemSide(), itemSide()};
}

ui::Size ForumViewController::referenceSizeForHeaderInSection(ui::CollectionView&, ui::CollectionViewFlowLayout&,
                                                              int)
{
    const double w = screenSize().width;
    return {w, w * 8 / 15};
}

void ForumViewController::didSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& indexPath)
{
    const int item = indexPath.item();
    // Out-of-range items are ignored, which also keeps the array lookups below in bounds.
    if (item < 0 || item >= kItems) {
        return;
    }
    auto list = std::make_shared<ForumListViewController>();
    // Grid item i opens section i + 1, matching the names and counts.
    list->setForumType(item + 1);
    list->setTitle(typeArray[size_t(item)]);
    list->setIconImg(iconArray[size_t(item)]);
    list->setDescribStr(describArray[size_t(item)]);
    // The event name carries the section number, for instance community_3 for the third cell.
    platform::AnalyticsClient::shared().logAnalyticsEvent("community_" + std::to_string(item + 1),
                                                          typeArray[size_t(item)]);
    if (auto* nav = navigationController()) {
        nav->pushViewController(list, true);
    }
}
