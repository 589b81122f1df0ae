/*
 * Runs the impression showcase: a two-column grid of impression cards fetched by gender, a header
 * whose gender choice reloads the grid, and a title switch that lays a neighbour feed over it.
 * viewDidLoad builds the feed, the switch and the grid, and setting up the grid starts the first
 * load. loadData numbers each load, so receive only ever takes the reply to the newest one; it
 * then swaps showList and reloads the grid. Cards report likes back through reloadModel, which
 * writes only to an index that still holds the same item. A tapped card opens as a news item in
 * the detail page.
 */
#include "impressions/older/ImpressionViewController.h"

#include <cstdlib>

#include "foundation/routes/ScreenRoutes.h"
#include "foundation/controls/TitleSwitch.h"
#include "foundation/requests/TvHttpTool.h"
#include "foundation/requests/TvReply.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "impressions/showcase/ImpressionCell.h"
#include "impressions/showcase/ImpressionHeadView.h"
#include "news/records/newsDataModel.h"
#include "platform/core/Json.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

namespace {

// A text's integer value: its leading integer, 0 when there is none.
int64_t integerValue(const std::optional<std::string>& text)
{
    if (!text) {
        return 0;
    }
    const char* start = text->c_str();
    char* end = nullptr;
    // Base 10, stopping at the first non-digit: "12abc" gives 12, while "abc" leaves end at start
    // and gives 0.
    const long long value = std::strtoll(start, &end, 10);
    return end == start ? 0 : value;
}

}  // namespace

std::shared_ptr<ImpressionViewController> ImpressionViewController::self()
{
    // The controller's own shared pointer, so callbacks can hold it weakly and the grid can hold
    // its interfaces through it.
    return std::static_pointer_cast<ImpressionViewController>(sharedController());
}

ui::Size ImpressionViewController::itemSize(double screenWidth)
{
    // Two cards, 5-point insets on each side and 7 points between them: on a 375-point screen each
    // card is 179 wide and about 222.7 high (179 / 1.38 + 93).
    const double width = (screenWidth - 17) / 2;
    return {width, width / 1.38 + 93};
}

void ImpressionViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    // "0" is the gender asked for before any header choice; chooseGender maps the header's third
    // choice back to it.
    gender = "0";
    view()->setBackgroundColor(platform::Color::white());
    auto feed = routes::open<routes::neighbourViewController>();
    if (feed.screen()) {
        addChildViewController(feed.screen());
        // Without a feed screen, neighbourView stays null and the title switch does nothing.
        neighbourView = feed.screen()->view();
    }
    setsegmentedControl();
    // The grid comes last because setting it up starts the first load.
    setCollectionView();
}

void ImpressionViewController::setsegmentedControl()
{
    std::weak_ptr<ImpressionViewController> weak = self();
    // The switch holds the controller weakly, so it keeps nothing alive once the screen goes.
    segmentedControl = makeTitleSwitch({"印象", "社区"}, [weak] {
        if (auto screen = weak.lock()) {
            screen->JumpToNearInterface();
        }
    });
    navigationItem().setTitleView(segmentedControl);
    navigationItem().setTitle("");
}

void ImpressionViewController::JumpToNearInterface()
{
    if (!neighbourView) {
        return;
    }
    // Adding the feed's view last puts it above the grid and covers it; the other segment takes it
    // out again.
    if (segmentedControl->selectedSegmentIndex() == 1) {
        view()->addSubview(neighbourView);
    } else {
        neighbourView->removeFromSuperview();
    }
}

void ImpressionViewController::setCollectionView()
{
    const ui::Rect screen = ui::Screen::bounds();
    auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
    layout->setSectionInset(ui::EdgeInsets{5, 5, 5, 5});
    layout->setMinimumInteritemSpacing(7);
    layout->setMinimumLineSpacing(7);
    auto grid = std::make_shared<ui::CollectionView>(ui::Rect(0, 0, screen.width(), screen.height()), layout);
    // The page starts below the bar: the grid follows the page's size, so its end can be reached.
    grid->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    grid->setBackgroundColor(platform::Color::rgb(242, 242, 242));
    grid->setShowsVerticalScrollIndicator(false);
    grid->registerClass<ImpressionCell>(ImpressionCell::reuseIdentifier);
    grid->registerSupplementaryClass([] { return std::make_shared<ImpressionHeadView>(); },
                                     ui::kCollectionElementKindSectionHeader, ImpressionHeadView::reuseIdentifier);
    auto me = self();
    // These aliasing shared pointers share the controller's ownership while pointing at its
    // data-source and delegate bases; the double cast picks the delegate base reached through the
    // flow-layout delegate.
    grid->setDataSource(
        std::shared_ptr<ui::CollectionViewDataSource>(me, static_cast<ui::CollectionViewDataSource*>(this)));
    grid->setDelegate(std::shared_ptr<ui::CollectionViewDelegate>(
        me, static_cast<ui::CollectionViewDelegate*>(static_cast<ui::CollectionViewDelegateFlowLayout*>(this))));
    view()->addSubview(grid);
    // Stored before loadData, so receive finds the grid to reload.
    ImpressCollectionView = grid;
    loadData();
}

// ---- Requests -----------------------------------------------------------------------------------

void ImpressionViewController::loadData()
{
    // The items shown stay until a reply replaces them; only the reply to the
    // latest load counts (a gender chosen while a load is out asks again).
    const uint64_t generation = ++loadGeneration_;
    // One indicator at a time: a load sent while another runs takes it over.
    hideHud(*this);
    showHudInView(*this, *view(), "正在加载");
    std::weak_ptr<ImpressionViewController> weak = self();
    auto current = [weak, generation]() -> std::shared_ptr<ImpressionViewController> {
        auto screen = weak.lock();
        // A reply counts only while the screen is alive and no newer load has started; a
        // superseded reply is dropped without touching the indicator, which the newer load owns.
        return screen && screen->loadGeneration_ == generation ? screen : nullptr;
    };
    TvHttpTool::requestPOSTWithURL(
        "impressApi/show2", platform::Json{{"gender", gender}},
        [current](const platform::Json& reply) {
            if (auto screen = current()) {
                screen->receive(reply);
            }
        },
        [current](const platform::HttpError&) {
            if (auto screen = current()) {
                hideHud(*screen);
                // A network failure leaves the items shown and only shows a hint.
                showHint("网络错误");
            }
        });
}

void ImpressionViewController::receive(const platform::Json& reply)
{
    // Only success equal to 1 counts as an answer; any other value is handled as a refusal.
    if (TvReply::intValue(reply, "success") == 1) {
        const platform::Json data = reply.contains("data") ? reply["data"] : platform::Json();
        if (!data.is_array()) {
            // No list to show: the items shown stay.
            hideHud(*this);
            return;
        }
        std::vector<ShowModelPtr> items;
        for (const auto& element : data) {
            if (!element.is_object()) {
                continue;
            }
            platform::Json item = element;
            if (item.contains("id")) {
                // The reply's id is copied under idStr so that it fills the model's idStr, which
                // reloadModel compares.
                item["idStr"] = item["id"];
            }
            // Elements that are not objects, or that fail to parse, are skipped, so the grid can
            // hold fewer cards than the reply has elements.
            if (auto model = ShowModel::fromJson(item)) {
                items.push_back(model);
            }
        }
        // An empty array does replace the list and leaves an empty grid.
        showList = std::move(items);
        ImpressCollectionView->reloadData();
    } else {
        // Refused: the items shown stay.
        const std::string message = TvReply::text(reply, "message").value_or("");
        if (!message.empty()) {
            showHint(message);
        }
    }
    hideHud(*this);
}

void ImpressionViewController::chooseGender(int64_t index)
{
    if (index == 0) {
        gender = "1";
    } else if (index == 1) {
        gender = "2";
    } else if (index == 2) {
        gender = "0";
    }
    // Every call, even one that kept the gender, starts a new load that supersedes any load in
    // flight.
    loadData();
}

void ImpressionViewController::reloadModel(const ShowModelPtr& model, const std::string& index)
{
    // The index text comes from the cell, which was given its item number in
    // cellForItemAtIndexPath; text that is not a number reads as 0.
    const int64_t at = integerValue(index);
    if (!model || at < 0 || at >= int64_t(showList.size())) {
        return;
    }
    // A like that answers after a reload replaced the items names an item
    // that is no longer at its index: nothing of the new list is overwritten.
    const auto& shown = showList[size_t(at)];
    // The write goes ahead when the slot is empty, holds this very record, or holds a record with
    // the same idStr.
    if (shown && shown != model && shown->idStr != model->idStr) {
        return;
    }
    showList[size_t(at)] = model;
}

void ImpressionViewController::openItem(const ShowModel& item)
{
    auto news = std::make_shared<newsDataModel>();
    // Missing texts become empty strings, and numeric texts go through integerValue, so absent
    // counts read as 0.
    news->star = item.star.value_or("");
    news->url = item.url.value_or("");
    news->ID = item.idStr.value_or("");
    news->replyTimes = item.replyTimes.value_or("");
    news->click = integerValue(item.click);
    auto author = std::make_shared<Pomaruser>();
    author->gender = integerValue(item.gender);
    author->ranking = integerValue(item.ranking);
    author->userName = item.userName.value_or("");
    author->hxKey = item.hxKey.value_or("");
    author->signature = item.signature.value_or("");
    author->message = item.message.value_or("");
    author->userImg = item.userImg.value_or("");
    author->pomar = item.pomar.value_or("");
    news->poMarUser = author;

    // The title is set only when the route yields a screen; the model and type 0 are set either
    // way.
    auto detail = routes::open<routes::QantoNewsDetailViewController>();
    detail->setModel(news);
    if (detail.screen()) {
        detail.screen()->setTitle("简历");
    }
    detail->setType(0);
    detail.push(navigationController(), true);
}

// ---- Grid ---------------------------------------------------------------------------------------

int ImpressionViewController::numberOfItemsInSection(ui::CollectionView&, int)
{
    // The grid has a single section, sized by showList.
    return int(showList.size());
}

std::shared_ptr<ui::CollectionViewCell> ImpressionViewController::cellForItemAtIndexPath(ui::CollectionView& grid,
                                                                                         const ui::IndexPath& indexPath)
{
    auto cell =
        std::dynamic_pointer_cast<ImpressionCell>(grid.dequeueReusableCell(ImpressionCell::reuseIdentifier, indexPath));
    if (!cell) {
        cell = std::make_shared<ImpressionCell>();
    }
    cell->setCornerRadius(5);
    cell->setBackgroundColor(platform::Color::white());
    std::weak_ptr<ImpressionViewController> weak = self();
    // A reused cell gets a fresh callback and index each time, so its likes report against the
    // item it shows now.
    cell->setSuperObjc(weak);
    cell->setFucn([weak](const ShowModelPtr& model, const std::string& index) {
        if (auto screen = weak.lock()) {
            screen->reloadModel(model, index);
        }
    });
    const size_t item = size_t(indexPath.item());
    cell->setIndex(int64_t(item));
    // An item beyond the list gives the cell a null record.
    cell->setData(item < showList.size() ? showList[item] : nullptr);
    return cell;
}

std::shared_ptr<ui::CollectionReusableView> ImpressionViewController::viewForSupplementaryElementOfKind(
    ui::CollectionView& grid, const std::string& kind, const ui::IndexPath& indexPath)
{
    auto header = grid.dequeueReusableSupplementaryView(kind, ImpressionHeadView::reuseIdentifier, indexPath);
    // The gender callback is set on every dequeue; a header of another class is returned
    // unchanged.
    if (auto head = std::dynamic_pointer_cast<ImpressionHeadView>(header)) {
        std::weak_ptr<ImpressionViewController> weak = self();
        head->setBlock([weak](unsigned index) {
            if (auto screen = weak.lock()) {
                screen->chooseGender(int64_t(index));
            }
        });
    }
    return header;
}

ui::Size ImpressionViewController::sizeForItemAtIndexPath(ui::CollectionView&, ui::CollectionViewFlowLayout&,
                                                          const ui::IndexPath&)
{
    // Every card has the same size, taken from the current screen width.
    return itemSize(ui::Screen::bounds().width());
}

ui::Size ImpressionViewController::referenceSizeForHeaderInSection(ui::CollectionView&, ui::CollectionViewFlowLayout&,
                                                                   int)
{
    return {ui::Screen::bounds().width(), kHeaderHeight};
}

void ImpressionViewController::didSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& indexPath)
{
    const size_t item = size_t(indexPath.item());
    // A tap on an index outside the list, or on a null record, opens nothing.
    if (item < showList.size() && showList[item]) {
        openItem(*showList[item]);
    }
}
