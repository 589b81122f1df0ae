/*
 * Drives one section's topic list. viewDidLoad sets up the two bar buttons, the grouped table
 * under the section header and the pager, which calls back into reload, loadMore and requestPage.
 * A refresh's request can be wrapped so the pinned topics are fetched first; they land in
 * topListArr and reach the table only when pageAnswered calls reloadTable. Section 0 shows the
 * pinned topics and section 1 the listed ones. Choosing a sort order sets sort and makes the next
 * refresh restart the list.
 */
#include "circles/sections/ForumListViewController.h"

#include <utility>

#include "circles/CellIdentifiers.h"
#include "circles/ForumLook.h"
#include "circles/compose/PostTopicViewController.h"
#include "circles/list/TopicRows.h"
#include "circles/sections/SectionTopics.h"
#include "foundation/controls/ButtonExtension.h"
#include "foundation/menus/TvDropDownMenuWithImageVc.h"
#include "foundation/menus/TvDropdownMenu.h"
#include "foundation/requests/PageRequests.h"
#include "foundation/requests/TvHttpTool.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "platform/core/Json.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

namespace {

// Reuse identifier for the plain pinned-topic cells of section 0.
const char* const kPinnedCell = "cell_ID";

struct SortIcon {
    const char* plain;
    const char* chosen;
};
// Icon pairs in menu-row order; the row index plus one is the sort code that chooseSort sets.
const SortIcon kSortIcons[] = {
    {"Community_pop_recent", "Community_pop_recent_selected"},
    {"Community_pop_publishtime", "Community_pop_publishtime_selected"},
    {"Community_pop_comment", "Community_pop_comment_selected"},
    {"Community_pop_like", "Community_pop_like_selected"},
};

}  // namespace

// Row 0's icon starts out chosen, which matches the sort of 1 set in viewDidLoad.
ForumListViewController::ForumListViewController() : menuImgArr(menuImages(0)) {}

// Casts the shared controller pointer to this type so callbacks can hold it weakly.
std::shared_ptr<ForumListViewController> ForumListViewController::self()
{
    return std::static_pointer_cast<ForumListViewController>(sharedController());
}

// Returns one icon per sort option, using the chosen variant only at row; a row of -1, or any row
// out of range, makes them all plain.
std::vector<platform::ImagePtr> ForumListViewController::menuImages(int row)
{
    std::vector<platform::ImagePtr> images;
    for (int i = 0; i < int(std::size(kSortIcons)); ++i) {
        images.push_back(platform::Image::named(i == row ? kSortIcons[i].chosen : kSortIcons[i].plain));
    }
    return images;
}

const std::shared_ptr<QSStickHeaderView>& ForumListViewController::qsHeaderView()
{
    if (!qsHeaderView_) {
        qsHeaderView_ = std::make_shared<QSStickHeaderView>(ui::Rect(0, 0, ui::Screen::width(), 65));
    }
    return qsHeaderView_;
}

// This setter and the two after it go through qsHeaderView(), which creates the header when
// needed, so a host can call them before the view loads.
void ForumListViewController::setTitle(const std::string& title)
{
    BaseViewController::setTitle(title);
    qsHeaderView()->nameLabel()->setText(title);
}

void ForumListViewController::setIconImg(platform::ImagePtr image)
{
    iconImg = std::move(image);
    qsHeaderView()->iconImgView()->setImage(iconImg);
}

void ForumListViewController::setDescribStr(const std::string& text)
{
    describStr = text;
    qsHeaderView()->describeLabel()->setText(describStr);
}

void ForumListViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    sort = 1;
    view()->setBackgroundColor(kListGrey);

    auto me = self();
    std::weak_ptr<ForumListViewController> weak = me;
    auto sortItem = button_extension::itemWithAction(
        [weak] {
            if (auto screen = weak.lock()) {
                auto items = screen->navigationItem().rightBarButtonItems();
                // The menu anchors to the first right bar item's view, which is the sort button;
                // with no items, funcChoosen falls back to the main view.
                screen->funcChoosen(items.empty() ? nullptr : items.front()->customView());
            }
        },
        "pomar_community_detail_navbar_menu", "pomar_community_detail_navbar_menu_pressed");
    auto editItem = button_extension::itemWithAction(
        [weak] {
            if (auto screen = weak.lock()) {
                screen->postTopic();
            }
        },
        "pomar_community_navbar_edit", "pomar_community_navbar_edit_pressed");
    navigationItem().setRightBarButtonItems({sortItem, editItem});

    auto table = std::make_shared<ui::TableView>(ui::Rect(0, 0, ui::Screen::width(), ui::Screen::bounds().height() - 64),
                                                 ui::TableViewStyle::Grouped);
    table->setBackgroundColor(kListGrey);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setTableHeaderView(qsHeaderView());
    table->registerClass<ForumListCodeCell>(kCodeCellIdentifier);
    // Rows are measured as they come on screen, not all when a page arrives.
    table->setEstimatedRowHeight(ForumListDataModel::kTwoLineHeight + 111);
    // Aliasing pointers share ownership with the controller while pointing at its delegate and
    // data-source bases.
    table->setDelegate(std::shared_ptr<ui::TableViewDelegate>(me, static_cast<ui::TableViewDelegate*>(this)));
    table->setDataSource(std::shared_ptr<ui::TableViewDataSource>(me, static_cast<ui::TableViewDataSource*>(this)));
    tableView = table;

    // attachTo returns the refresh header and load-more footer; chooseSort later drives the
    // header, and pager.begin() starts the first load.
    std::tie(refreshHeader, loadMoreFooter) =
        pager.attachTo(*table, me, &ForumListViewController::reload, &ForumListViewController::loadMore);
    view()->addSubview(table);
    pager.begin();
}

// ---- Requests ------------------------------------------------------------------------

void ForumListViewController::reload()
{
    // std::exchange reads and clears the flag in one step, so only the first refresh after a sort
    // change restarts the list; later pulls reload normally.
    if (std::exchange(anotherListAsked_, false)) {
        pager.restart();
    } else {
        pager.reload();
    }
}

void ForumListViewController::loadMore()
{
    pager.loadMore();
}

PageRequest ForumListViewController::requestPage(const PageTicket& page)
{
    auto list = page_requests::post(
        "forum/typeList",
        platform::Json{{"forumType", forumType}, {"page", page.page()}, {"pageSize", kPageSize}, {"sort", sort}});
    // std::exchange returns the old flag and leaves it set, so a reload fetches the pinned topics
    // only when the flag was already set; the one reload after postTopic clears it skips them, and
    // the next reload fetches them again.
    if (page.isReload() && std::exchange(pinnedAsked_, true)) {
        return loadTopData(std::move(list));
    }
    // On the pinned path, loadTopData shows the HUD only after the pinned reply arrives.
    showHudInView(*this, *view(), "");
    return list;
}

PageRequest ForumListViewController::loadTopData(PageRequest list)
{
    // Cleared up front, so a pinned reply with no topics leaves section 0 empty at the next
    // reloadTable.
    topListArr.clear();
    std::weak_ptr<ForumListViewController> weak = self();
    auto pinned = page_requests::post("forum/typeTop", platform::Json{{"forumType", forumType}});
    // The wrapped request runs the pinned request first, then the list request with the same reply
    // and failure callbacks.
    return [weak, pinned, list](PageReply reply, PageFailure failure) {
        // A failure ends the refresh here: no list request follows.
        pinned(
            [weak, list, reply, failure](const platform::Json& pinnedReply) {
                auto screen = weak.lock();
                if (!screen) {
                    return;
                }
                std::string hint;
                // If topicsOf finds no topics it fills hint; the hint is shown and the list
                // request still goes ahead.
                if (auto topics = section_topics::topicsOf(pinnedReply, hint)) {
                    screen->topListArr = *topics;
                } else {
                    showHint(hint);
                }
                showHudInView(*screen, *screen->view(), "");
                list(reply, failure);
            },
            failure);
    };
}

void ForumListViewController::pageAnswered(const PageAnswer& answer)
{
    // Hides the HUD whichever path showed it.
    hideHud(*this);
    const bool pageCame = section_topics::hintUnlessPage(answer);
    // An empty page brings nothing, a refresh's page 1 neither: the rows and
    // the page stay; the pinned topics that came show (after a refusal too).
    if (answer.shown() || answer.kind == PageAnswer::Kind::Refused || (pageCame && answer.records == 0)) {
        reloadTable();
    }
}

void ForumListViewController::reloadTable()
{
    // The pinned rows change only here, together with the list.
    shownTopList_ = topListArr;
    tableView->reloadData();
}

// ---- Sort menu and composer ---------------------------------------------------------------

void ForumListViewController::funcChoosen(const std::shared_ptr<ui::View>& sender)
{
    auto menu = TvDropdownMenu::menu();
    menu->setOrendation(2);
    // The picture stretches between its caps; one too small to hold them is left out.
    const ui::EdgeInsets caps{40, 10, 10, 10};
    auto background = platform::Image::named("msg_navbar_dropdownlist");
    // A picture too small for its caps is skipped; for example, a 60-by-30 picture fails because
    // 30 is not more than 40 + 10.
    if (background && background->size().height > caps.top + caps.bottom &&
        background->size().width > caps.left + caps.right) {
        menu->setBackGroundImage(background->resizableImage(caps));
    } else {
        // Without it the light rows still need their dark ground.
        auto container = menu->containerView();
        container->setBackgroundColor(platform::Color::rgbf(0, 0, 0, 0.8));
        container->setCornerRadius(5);
    }
    auto list = std::make_shared<TvDropDownMenuWithImageVc>();
    list->view()->setFrame(ui::Rect(0, 0, 130, 176));
    list->titleDataSourceArr = menuTitleArr;
    list->imageDataSourceArr = menuImgArr;
    list->setMenu(menu);
    std::weak_ptr<ForumListViewController> weak = self();
    // The menu reports the row picked; chooseSort checks the range.
    list->TvMenuBlock = [weak](int row) {
        if (auto screen = weak.lock()) {
            screen->chooseSort(row);
        }
    };
    menu->setContentController(list);
    // Anchors to the sort button, or to the main view when no sender is passed.
    menu->showFrom(sender ? sender : view());
}

void ForumListViewController::chooseSort(int row)
{
    // Rows outside the four icons are ignored, leaving sort and the icons unchanged.
    if (row < 0 || row >= int(std::size(kSortIcons))) {
        return;
    }
    // All icons go plain first; the chosen one is restored after the refresh has been started.
    menuImgArr = menuImages(-1);
    // Row 0 gives sort 1 and row 3 gives sort 4; requestPage sends this value.
    sort = row + 1;
    // Another order is another list.
    anotherListAsked_ = true;
    // A refresh already running is restarted through reload at once, which uses up the flag;
    // otherwise the header's own refresh begins, and the pager wired it to reload.
    if (refreshHeader->isRefreshing()) {
        reload();
    } else {
        refreshHeader->startRefreshing();
    }
    menuImgArr[size_t(row)] = platform::Image::named(kSortIcons[row].chosen);
}

void ForumListViewController::postTopic()
{
    auto composer = std::make_shared<PostTopicViewController>();
    composer->forumType = forumType;
    composer->postViewVC = 1;
    // Caps the composer at six pictures.
    composer->mostImgsCount = 6;
    std::weak_ptr<ForumListViewController> weak = self();
    // Does nothing unless a topic was posted and the screen still exists.
    composer->block = [weak](bool posted) {
        auto screen = weak.lock();
        if (!screen || !posted) {
            return;
        }
        // Page 1 again, without the pinned topics.
        screen->pinnedAsked_ = false;
        screen->pager.reload();
    };
    // With no navigation controller, the composer is never shown.
    if (auto* nav = navigationController()) {
        nav->pushViewController(composer, true);
    }
}

// ---- Table ------------------------------------------------------------------------------

int ForumListViewController::numberOfRowsInSection(ui::TableView&, int section)
{
    return section == 0 ? int(shownTopList_.size()) : int(forumListArr.size());
}

std::shared_ptr<ui::TableViewCell> ForumListViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                   const ui::IndexPath& indexPath)
{
    const size_t row = size_t(indexPath.row);
    if (indexPath.section == 0) {
        // Pinned rows use plain cells rebuilt from scratch each time, so a reused cell never keeps
        // an earlier row's labels.
        auto cell = table.dequeueReusableCell(kPinnedCell);
        if (!cell) {
            cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, kPinnedCell);
        }
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        ui::View* content = cell->contentView();
        // Loops over a copy, since removeFromSuperview changes the list being walked.
        for (const auto& subview : std::vector<std::shared_ptr<ui::View>>(content->subviews())) {
            subview->removeFromSuperview();
        }
        const double w = ui::Screen::width();
        auto tag = std::make_shared<ui::Label>(ui::Rect(10, 10, 40, 20));
        tag->setText("置顶");
        tag->setTextAlignment(platform::TextAlignment::Center);
        tag->setTextColor(platform::Color::white());
        tag->setFont(platform::Font::boldSystemFont(12));
        tag->setBackgroundColor(platform::Color::rgb(248, 215, 28));
        content->addSubview(tag);
        auto title = std::make_shared<ui::Label>(ui::Rect(tag->right() + 10, tag->top(), w - 70, 20));
        title->setText(shownTopList_[row]->shownTitle());
        title->setFont(platform::Font::systemFont(12));
        title->setTextColor(platform::Color::rgb(74, 74, 74));
        content->addSubview(title);
        // The last pinned row gets no separator; with 3 pinned topics, only rows 0 and 1 get one.
        if (row + 1 != shownTopList_.size()) {
            auto line = std::make_shared<ui::View>(ui::Rect(10, 39, w - 10, 1));
            line->setBackgroundColor(platform::Color::rgb(238, 238, 238));
            content->addSubview(line);
        }
        return cell;
    }
    auto cell = std::static_pointer_cast<ForumListCodeCell>(table.dequeueReusableCell(kCodeCellIdentifier, indexPath));
    auto me = self();
    // The cell holds the controller weakly and keeps its row, which gotoFloorDetail reports back
    // here.
    cell->setDelegate(std::shared_ptr<forumListCellDelegate>(me, static_cast<forumListCellDelegate*>(this)));
    cell->setRow(indexPath.row);
    cell->setBackgroundColor(kListGrey);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->setModel(forumListArr[row]);
    return cell;
}

double ForumListViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    if (indexPath.section == 0) {
        return 40;
    }
    const auto& topic = *forumListArr[size_t(indexPath.row)];
    // Text height plus fixed spacing plus the photo block: with a contentHeight of 40 and a
    // photoViewHeight of 0, the row is 40 + 111 = 151.
    return topic.contentHeight() + 52 + 10 + topic.photoViewHeight + 10 + 22 + 10 + 7;
}

double ForumListViewController::estimatedHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    if (indexPath.section == 0) {
        return 40;
    }
    const auto& topic = *forumListArr[size_t(indexPath.row)];
    // The same sum with the estimated text height, so the estimate and the real height differ only
    // in the text part.
    return topic.estimatedContentHeight() + 52 + 10 + topic.photoViewHeight + 10 + 22 + 10 + 7;
}

double ForumListViewController::heightForHeaderInSection(ui::TableView&, int section)
{
    if (section == 0) {
        // A 5-point gap above the pinned rows, only when there are any.
        return shownTopList_.empty() ? 0 : 5;
    }
    return 1e-9;
}

double ForumListViewController::heightForFooterInSection(ui::TableView&, int section)
{
    return section == 0 ? 1e-9 : 5;
}

void ForumListViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    // Rows past the end of either array are ignored.
    const int64_t row = indexPath.row;
    if (indexPath.section == 0) {
        if (row >= 0 && size_t(row) < shownTopList_.size()) {
            // A pinned topic opens with the 置顶帖 label, its forum's type and its own row.
            section_topics::openTopic(*this, shownTopList_[size_t(row)], "置顶帖", forumType, row, nullptr);
        }
        return;
    }
    if (row < 0 || size_t(row) >= forumListArr.size()) {
        return;
    }
    section_topics::openListedTopic(*this, pager, *tableView, 1, row, forumType);
}

void ForumListViewController::gotoFloorDetailWithFloorId(int64_t row)
{
    // The row comes from the cell, so it is checked again against the current list, which may have
    // been replaced since the cell was filled.
    if (row < 0 || size_t(row) >= forumListArr.size()) {
        return;
    }
    const auto& topic = forumListArr[size_t(row)];
    // Opens with the topic's own forumType and no row.
    section_topics::openTopic(*this, topic, "主题帖", topic->forumType, std::nullopt, nullptr);
}
