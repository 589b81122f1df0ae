/*
 * Lists the topics of one section or of all sections, sorted as chosen, under a screening bar
 * whose two buttons open a sort pop-up and a section switcher. The pop-ups live in the tab bar's
 * container rather than in this view. They are lifted to the front whenever the tab bar's frame
 * changes and are removed when the screen goes. A choice in either pop-up stores the new sort or
 * forumType and restarts the pager through the pull-down. The pager asks "forum/allTypeList" page
 * by page, and the answers are shown through the shared topic-page helper.
 */
#include "circles/circlelist/QvForumVC.h"

#include <algorithm>
#include <utility>

#include "circles/CellIdentifiers.h"
#include "circles/ForumLook.h"
#include "circles/ForumReplies.h"
#include "circles/compose/PostTopicViewController.h"
#include "circles/list/TopicRows.h"
#include "circles/records/ForumListModel.h"
#include "circles/sections/SectionTopics.h"
#include "foundation/requests/PageRequests.h"
#include "foundation/requests/TvHttpTool.h"
#include "foundation/requests/TvReply.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "platform/core/Json.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PropertyObservation.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"

namespace {

// Below the bar and the host's navigation bar.
constexpr double kPopupTop = QSCommunityScreeningView::kHeight + 64;
// Space kept below the table; the height is clamped at 0 for a short view.
constexpr double kTableBottomInset = 113;

}  // namespace

QvForumVC::~QvForumVC()
{
    // The pop-ups outlive nothing of the screen: they leave the tab bar's container with it.
    tabBarFrameToken_.reset();
    // The observers go first, then the pop-ups leave the container bringPopupsToFront added them
    // to.
    sortHeightToken_.reset();
    exchangeHeightToken_.reset();
    if (sortView_) {
        sortView_->removeFromSuperview();
    }
    if (exchangeView_) {
        exchangeView_->removeFromSuperview();
    }
}

std::shared_ptr<QvForumVC> QvForumVC::self()
{
    return std::static_pointer_cast<QvForumVC>(sharedController());
}

const std::shared_ptr<QSCommunityScreeningView>& QvForumVC::qsCommunityScreeningView()
{
    if (!screeningView_) {
        // Full screen width and as tall as the bar; viewDidLoad adds it to this view last, above
        // the table.
        screeningView_ = std::make_shared<QSCommunityScreeningView>(
            ui::Rect(0, 0, ui::Screen::bounds().width(), QSCommunityScreeningView::kHeight));
    }
    return screeningView_;
}

const std::shared_ptr<QSCommunitySortView>& QvForumVC::qsCommunitySortView()
{
    if (!sortView_) {
        const ui::Rect screen = ui::Screen::bounds();
        // Both pop-ups cover the screen from kPopupTop to its bottom edge.
        sortView_ = std::make_shared<QSCommunitySortView>(
            ui::Rect(0, kPopupTop, screen.width(), screen.height() - kPopupTop));
        auto me = self();
        sortView_->setDelegate(
            std::shared_ptr<QSCommunitySortViewDelegate>(me, static_cast<QSCommunitySortViewDelegate*>(this)));
        std::weak_ptr<QvForumVC> weak = me;
        // When the sort list's height falls to 0 the pop-up is closed, so the left bar button is
        // unselected to match, however it closed.
        sortHeightToken_ = ui::observeSize(*sortView_->tableView(), [weak](ui::Size size) {
            auto screen = weak.lock();
            if (screen && size.height <= 0) {
                screen->qsCommunityScreeningView()->leftButton()->setSelected(false);
            }
        });
    }
    return sortView_;
}

const std::shared_ptr<QSCommunityExchange>& QvForumVC::qsCommunityExchangeView()
{
    if (!exchangeView_) {
        const ui::Rect screen = ui::Screen::bounds();
        exchangeView_ = std::make_shared<QSCommunityExchange>(
            ui::Rect(0, kPopupTop, screen.width(), screen.height() - kPopupTop));
        auto me = self();
        exchangeView_->setDelegate(
            std::shared_ptr<QSCommunityExchangeDelegate>(me, static_cast<QSCommunityExchangeDelegate*>(this)));
        std::weak_ptr<QvForumVC> weak = me;
        // Likewise for the switcher: its back view at height 0 unselects the right button.
        exchangeHeightToken_ = ui::observeSize(*exchangeView_->backView(), [weak](ui::Size size) {
            auto screen = weak.lock();
            if (screen && size.height <= 0) {
                screen->qsCommunityScreeningView()->rightButton()->setSelected(false);
            }
        });
    }
    return exchangeView_;
}

void QvForumVC::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    // Starts on "0", which postTopic treats as all sections, with sort 2.
    forumType = "0";
    sort = 2;

    auto me = self();
    const ui::Rect bounds = view()->bounds();
    auto table = std::make_shared<ui::TableView>(
        ui::Rect(0, QSCommunityScreeningView::kHeight, bounds.width(),
                 std::max(0.0, bounds.height() - QSCommunityScreeningView::kHeight - kTableBottomInset)),
        ui::TableViewStyle::Plain);
    table->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    table->setBackgroundColor(kListGrey);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setTableFooterView(std::make_shared<ui::View>());
    table->setContentInset(ui::EdgeInsets{0, 0, 5, 0});
    table->registerClass<QvForumListCell>(kTopicCellIdentifier);
    // Rows are measured as they come on screen, not all when a page arrives.
    table->setEstimatedRowHeight(ForumListDataModel::kTwoLineHeight + QvForumListCell::kFixedHeight);
    // Delegate and data source are aliasing pointers from self(), so the controller must already
    // be owned by a shared pointer when its view loads.
    table->setDelegate(std::shared_ptr<ui::TableViewDelegate>(me, static_cast<ui::TableViewDelegate*>(this)));
    table->setDataSource(std::shared_ptr<ui::TableViewDataSource>(me, static_cast<ui::TableViewDataSource*>(this)));
    view()->addSubview(table);
    tableView = table;

    std::weak_ptr<QvForumVC> weak = me;
    // The pager wires the pull-down to reload and the footer to loadMore, and returns both
    // controls; begin then starts the first load.
    std::tie(refreshHeader, loadMoreFooter) = pager.attachTo(*table, me, &QvForumVC::reload, &QvForumVC::loadMore);
    pager.begin();

    // The pop-ups go in only if a tab bar is present now; viewWillAppear tries again.
    attachPopups();

    auto bar = qsCommunityScreeningView();
    bar->leftButton()->addTarget(
        [weak](ui::Control& sender) {
            if (auto screen = weak.lock()) {
                screen->qsCommunityScreeningViewLeftButtonPressed(static_cast<ui::Button&>(sender));
            }
        },
        ui::ControlEventTouchUpInside);
    bar->rightButton()->addTarget(
        [weak](ui::Control& sender) {
            if (auto screen = weak.lock()) {
                screen->qsCommunityScreeningViewRightButtonPressed(static_cast<ui::Button&>(sender));
            }
        },
        ui::ControlEventTouchUpInside);
    view()->addSubview(bar);
}

void QvForumVC::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    // A host that loaded the view before it stood in a tab bar gets its pop-ups now.
    attachPopups();
}

void QvForumVC::attachPopups()
{
    // Once the frame observer exists the pop-ups are in place, so repeated appearances do nothing.
    if (tabBarFrameToken_) {
        return;
    }
    auto* tabs = tabBarController();
    if (!tabs || !tabs->tabBar()) {
        return;
    }
    bringPopupsToFront();
    // With no tab bar container, bringPopupsToFront added nothing. No observer is set, and the
    // next appearance tries again.
    if (!qsCommunityExchangeView()->superview()) {
        return;
    }
    std::weak_ptr<QvForumVC> weak = self();
    // Any frame change of the tab bar adds both pop-ups again, keeping them above whatever the
    // container gained since.
    tabBarFrameToken_ = ui::observeFrame(*tabs->tabBar(), [weak](const ui::Rect&) {
        if (auto screen = weak.lock()) {
            screen->bringPopupsToFront();
        }
    });
}

void QvForumVC::bringPopupsToFront()
{
    auto* tabs = tabBarController();
    ui::View* container = tabs && tabs->tabBar() ? tabs->tabBar()->superview() : nullptr;
    if (!container) {
        return;
    }
    // The switcher first, so the sort pop-up lies above it.
    container->addSubview(qsCommunityExchangeView());
    container->addSubview(qsCommunitySortView());
}

// ---- For the host ---------------------------------------------------------------------

void QvForumVC::postTopic()
{
    hiddenSelectView();
    auto composer = std::make_shared<PostTopicViewController>();
    composer->postViewVC = 1;
    int64_t section = 0;
    // Only 1 to 3 decimal digits are parsed, so stoll never meets a sign, a letter or an overflow;
    // anything else counts as section 0. Example: "12" gives 12, while "abc" or "" gives 0 and
    // posts into section 1.
    if (!forumType.empty() && forumType.size() < 4 &&
        forumType.find_first_not_of("0123456789") == std::string::npos) {
        section = std::stoll(forumType);
    }
    // "全部" posts into the first section.
    composer->forumType = section == 0 ? 1 : section;
    composer->mostImgsCount = 6;
    std::weak_ptr<QvForumVC> weak = self();
    // After a post that succeeded, the list refreshes through the pull-down, unless the screen or
    // its header is gone.
    composer->block = [weak](bool posted) {
        auto screen = weak.lock();
        if (screen && posted && screen->refreshHeader) {
            screen->refreshHeader->startRefreshing();
        }
    };
    // Without a navigation controller the composer is built but not shown.
    if (auto* nav = navigationController()) {
        nav->pushViewController(composer, true);
    }
}

void QvForumVC::tiePopup()
{
    std::weak_ptr<QvForumVC> weak = self();
    // The tie's callback hides both pop-ups and clears both bar buttons; popupStays asks whether
    // the tie still holds.
    popupTie_ = ui::FloatingTie::toScreen(*this, [weak] {
        if (auto screen = weak.lock()) {
            screen->hiddenSelectView();
            screen->qsCommunityScreeningView()->leftButton()->setSelected(false);
            screen->qsCommunityScreeningView()->rightButton()->setSelected(false);
        }
    });
}

bool QvForumVC::popupStays() const
{
    // Before any pop-up was opened there is no tie, and a choice counts.
    return !popupTie_ || popupTie_->holds();
}

void QvForumVC::hiddenSelectView()
{
    // Both close without animation, whichever is open.
    qsCommunitySortView()->dismissNoAnimation();
    qsCommunityExchangeView()->dismissNoAnimation();
}

// ---- Requests -------------------------------------------------------------------------

void QvForumVC::reload()
{
    // std::exchange reads and clears the flag in one step. A reload asked for by reloadAnotherList
    // restarts the pager for the new list; a plain pull-down reloads the current one.
    if (std::exchange(anotherListAsked_, false)) {
        pager.restart();
    } else {
        pager.reload();
    }
}

void QvForumVC::loadMore()
{
    pager.loadMore();
}

void QvForumVC::reloadAnotherList()
{
    // The flag makes the next reload restart the pager rather than reload it.
    anotherListAsked_ = true;
    if (!refreshHeader || refreshHeader->isRefreshing()) {
        // The pull-down shows already: the new list's request goes out at once.
        reload();
    } else {
        // Shows the pull-down, whose refresh reaches reload through the pager's wiring.
        refreshHeader->startRefreshing();
    }
}

PageRequest QvForumVC::requestPage(const PageTicket& page)
{
    // The page number comes from the pager's ticket, while forumType and sort are the current
    // choices; that is why a changed choice goes through a restart.
    return page_requests::post(
        "forum/allTypeList",
        platform::Json{{"forumType", forumType}, {"sort", sort}, {"page", page.page()}, {"pageSize", kPageSize}});
}

void QvForumVC::pageAnswered(const PageAnswer& answer)
{
    circles::showTopicPage(answer, *tableView);
}

// ---- The screening bar ------------------------------------------------------------------

void QvForumVC::qsCommunityScreeningViewLeftButtonPressed(ui::Button& button)
{
    // A toggle. Selecting clears the right button, ties the pop-up to the screen, opens the sort
    // pop-up and closes the switcher; deselecting closes the sort pop-up.
    button.setSelected(!button.isSelected());
    if (button.isSelected()) {
        qsCommunityScreeningView()->rightButton()->setSelected(false);
        tiePopup();
        qsCommunitySortView()->show();
        qsCommunityExchangeView()->dismiss();
    } else {
        qsCommunitySortView()->dismiss();
    }
}

void QvForumVC::qsCommunityScreeningViewRightButtonPressed(ui::Button& button)
{
    // The mirror of the left button, for the section switcher.
    button.setSelected(!button.isSelected());
    if (button.isSelected()) {
        qsCommunityScreeningView()->leftButton()->setSelected(false);
        tiePopup();
        qsCommunityExchangeView()->show();
        qsCommunitySortView()->dismiss();
    } else {
        qsCommunityExchangeView()->dismiss();
    }
}

void QvForumVC::didSelectTheRowWithModel(const QSCommunitySortModelPtr& model)
{
    // A choice is ignored when there is no model or the tie no longer holds, so a stale pop-up
    // changes nothing.
    if (!model || !popupStays()) {
        return;
    }
    // The title keeps two trailing spaces, and the bar is laid out again for the new text.
    qsCommunityScreeningView()->leftLabel()->setText(model->title + "  ");
    qsCommunityScreeningView()->setNeedsLayout();
    sort = model->sort;
    reloadAnotherList();
}

void QvForumVC::didSelectButton(const std::shared_ptr<QSCommunityExchangeButton>& button)
{
    if (!popupStays()) {
        return;
    }
    // A button without a model is ignored.
    const auto entry = button ? button->model() : nullptr;
    if (!entry) {
        return;
    }
    qsCommunityScreeningView()->rightLabel()->setText(entry->title + "  ");
    qsCommunityScreeningView()->setNeedsLayout();
    // The entry's forumType replaces the current one; postTopic later parses it for the composer's
    // section.
    forumType = entry->forumType;
    reloadAnotherList();
}

// ---- Table ------------------------------------------------------------------------------

int QvForumVC::numberOfRowsInSection(ui::TableView&, int)
{
    // dataArray is the pager's rows.
    return int(dataArray.size());
}

std::shared_ptr<ui::TableViewCell> QvForumVC::cellForRowAtIndexPath(ui::TableView& table,
                                                                    const ui::IndexPath& indexPath)
{
    auto me = self();
    // Each cell gets this screen, through an aliasing pointer, as its delegate, along with the
    // row's topic.
    return QvForumListCell::dequeue(table, indexPath,
                                    std::shared_ptr<QvforumListCellDelegate>(me, static_cast<QvforumListCellDelegate*>(this)),
                                    dataArray[size_t(indexPath.row)]);
}

double QvForumVC::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    return QvForumListCell::rowHeight(*dataArray[size_t(indexPath.row)]);
}

double QvForumVC::estimatedHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    return QvForumListCell::estimatedRowHeight(*dataArray[size_t(indexPath.row)]);
}

void QvForumVC::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    const int64_t row = indexPath.row;
    // Rows outside the list are ignored.
    if (row < 0 || size_t(row) >= dataArray.size()) {
        return;
    }
    // Hands over the pager, the table, the row and the topic's own section.
    section_topics::openListedTopic(*this, pager, *tableView, 0, row, dataArray[size_t(row)]->forumType);
}

void QvForumVC::gotoFloorDetailWithFloorId(int64_t row)
{
    // The row comes from the cell and is checked against the list, as a selection is.
    if (row < 0 || size_t(row) >= dataArray.size()) {
        return;
    }
    const auto& topic = dataArray[size_t(row)];
    // Opens the topic with the title "主题帖" and the topic's section, passing std::nullopt and
    // nullptr for the last two arguments.
    section_topics::openTopic(*this, topic, "主题帖", topic->forumType, std::nullopt, nullptr);
}
