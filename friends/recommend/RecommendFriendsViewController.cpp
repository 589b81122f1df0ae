/*
 * Runs the random-recommendation screen. viewDidLoad builds a grouped table the height of the
 * screen less 64 points, registers RecommendCell through loadFromNib and asks for the first batch.
 * loadNetWorkData posts {"row": "5"} to the batch path from a task on the global queue, and hands
 * the reply to receiveBatch if the screen still exists. receiveBatch keeps the elements that map
 * to ShowModel, stores them as section "0", makes this controller the table's data source and
 * delegate, reloads, and shows or hides the empty view. Each section header carries a change
 * action that runs loadNetWorkData again.
 */
#include "friends/recommend/RecommendFriendsViewController.h"

#include "foundation/controls/ImageViewRemote.h"
#include "foundation/routes/ScreenRoutes.h"
#include "foundation/requests/TvHttpTool.h"
#include "foundation/requests/TvReply.h"
#include "friends/recommend/RecommendCell.h"
#include "friends/recommend/RecommendHeadView.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Json.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Window.h"

std::shared_ptr<RecommendFriendsViewController> RecommendFriendsViewController::self()
{
    return std::static_pointer_cast<RecommendFriendsViewController>(sharedController());
}

const std::shared_ptr<QvEmptyView>& RecommendFriendsViewController::emptyView()
{
    // The view is made once and reused, so later adds and removals all act on the same view.
    if (!emptyView_) {
        const ui::Rect screen = ui::Screen::bounds();
        emptyView_ = std::make_shared<QvEmptyView>(ui::Rect(0, 0, screen.width(), screen.height() - 64),
                                                   platform::Image::named("notFound"));
    }
    return emptyView_;
}

void RecommendFriendsViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    view()->setBackgroundColor(platform::Color::white());
    setEdgesForExtendedLayout(ui::RectEdgeNone);
    const ui::Rect screen = ui::Screen::bounds();
    tableView = std::make_shared<ui::TableView>(ui::Rect(0, 0, screen.width(), screen.height() - 64),
                                                ui::TableViewStyle::Grouped);
    // The insets pull the content 35 points up and trim 20 points at the bottom.
    tableView->setContentInset(ui::EdgeInsets{-35, 0, -20, 0});
    tableView->setTableFooterView(std::make_shared<ui::View>());
    tableView->registerClass([] { return RecommendCell::loadFromNib(); }, RecommendCell::kIdentifier);
    view()->addSubview(tableView);
    loadNetWorkData();
}

void RecommendFriendsViewController::loadNetWorkData()
{
    // An empty map still counts as zero sections; section "0" appears only after a successful
    // reply.
    if (!friendDic) {
        friendDic.emplace();
    }
    std::weak_ptr<RecommendFriendsViewController> weak = self();
    platform::DispatchQueue::global().async([weak] {
        TvHttpTool::requestPOSTWithURL(
            kBatchPath, platform::Json{{"row", "5"}},
            [weak](const platform::Json& reply) {
                if (auto screen = weak.lock()) {
                    screen->receiveBatch(reply);
                }
            },
            // Nothing changes and nothing is said.
            [](const platform::HttpError&) {});
    });
}

void RecommendFriendsViewController::receiveBatch(const platform::Json& reply)
{
    if (!TvReply::isSuccess(reply)) {
        return;
    }
    std::vector<ShowModelPtr> batch;
    // A missing or non-array "data" leaves the batch empty; the empty batch still replaces the
    // rows and brings up the empty view.
    if (auto data = reply.find("data"); data != reply.end() && data->is_array()) {
        for (const auto& element : *data) {
            // Elements that are not objects, or that fail to map, are skipped, so a request for
            // five may give fewer rows.
            if (auto record = element.is_object() ? ShowModel::fromJson(element) : nullptr) {
                batch.push_back(record);
            }
        }
    }
    const bool empty = batch.empty();
    if (!friendDic) {
        friendDic.emplace();
    }
    (*friendDic)["0"] = std::move(batch);
    auto me = self();
    // These aliasing pointers share ownership with the whole screen, so the table keeps the
    // controller alive while it holds them. They are set again with every batch.
    tableView->setDataSource(std::shared_ptr<ui::TableViewDataSource>(me, static_cast<ui::TableViewDataSource*>(this)));
    tableView->setDelegate(std::shared_ptr<ui::TableViewDelegate>(me, static_cast<ui::TableViewDelegate*>(this)));
    tableView->reloadData();
    // The empty view is taken away when the batch has rows and added over the table when it has
    // none.
    if (!empty) {
        emptyView()->removeFromSuperview();
    } else {
        view()->addSubview(emptyView());
    }
}

const std::vector<ShowModelPtr>* RecommendFriendsViewController::rowsOfSection(int section) const
{
    if (!friendDic) {
        return nullptr;
    }
    // Sections are looked up by their number as text, so section 0 finds "0" and any other section
    // finds nothing.
    auto it = friendDic->find(std::to_string(section));
    return it == friendDic->end() ? nullptr : &it->second;
}

int RecommendFriendsViewController::numberOfSectionsInTableView(ui::TableView&)
{
    return friendDic ? int(friendDic->size()) : 0;
}

int RecommendFriendsViewController::numberOfRowsInSection(ui::TableView&, int section)
{
    const auto* rows = rowsOfSection(section);
    return rows ? int(rows->size()) : 0;
}

std::shared_ptr<ui::TableViewCell> RecommendFriendsViewController::cellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    auto cell =
        std::dynamic_pointer_cast<RecommendCell>(tableView.dequeueReusableCell(RecommendCell::kIdentifier, indexPath));
    if (!cell) {
        cell = RecommendCell::loadFromNib();
    }
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    const auto* rows = rowsOfSection(indexPath.section);
    const size_t row = size_t(indexPath.row);
    const ShowModelPtr record = rows && row < rows->size() ? (*rows)[row] : nullptr;
    // A missing record is read through a default ShowModel, so each label gets empty text instead
    // of reading through null.
    const ShowModel shown = record ? *record : ShowModel();
    cell->nickNameLabel->setText(shown.userName.value_or(""));
    image_view_remote::TvSetImageWithUrl(cell->headImageView, shown.userImg.value_or(""),
                                         platform::Image::named("AvatarPlaceHolder"));
    cell->introLabel->setText(shown.signature.value_or(""));
    cell->setModel(record);
    cell->detailLabel->setText(shown.message.value_or(""));
    return cell;
}

double RecommendFriendsViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    return RecommendCell::kRowHeight;
}

double RecommendFriendsViewController::heightForHeaderInSection(ui::TableView&, int)
{
    return 45;
}

double RecommendFriendsViewController::heightForFooterInSection(ui::TableView&, int)
{
    // The footer is given a tiny positive height, so it takes next to no space.
    return 0.0000000001;
}

std::shared_ptr<ui::View> RecommendFriendsViewController::viewForHeaderInSection(ui::TableView&, int section)
{
    auto header = std::make_shared<RecommendHeadView>(ui::Rect(0, 0, ui::Screen::bounds().width(), 45));
    header->setBackgroundColor(platform::Color::rgb(239, 239, 244));
    // Section 0 gets type 0, section 1 gets type 1, and any later section gets type 2; only
    // section 0 is ever filled here.
    header->setRecommendType(section <= 0 ? 0 : section == 1 ? 1 : 2);
    std::weak_ptr<RecommendFriendsViewController> weak = self();
    // A new header is made on each call and holds the screen weakly; a change value of true runs
    // the batch request again.
    header->setChangeBlock([weak](bool change) {
        auto screen = weak.lock();
        if (screen && change) {
            screen->loadNetWorkData();
        }
    });
    return header;
}

void RecommendFriendsViewController::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    // The row is deselected at once without animation; rows past the end, or without a record,
    // then do nothing.
    tableView.deselectRowAtIndexPath(indexPath, false);
    const auto* rows = rowsOfSection(indexPath.section);
    const size_t row = size_t(indexPath.row);
    if (!rows || row >= rows->size() || !(*rows)[row]) {
        return;
    }
    auto profile = routes::open<routes::OtherPeopleViewController>();
    profile->setPomarId((*rows)[row]->pomar.value_or(""));
    profile.push(navigationController(), true);
}
