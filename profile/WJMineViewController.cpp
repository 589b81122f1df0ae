/*
 * Builds the Me tab's three-row table under its header and keeps it in step with the stored login
 * record and the member's newest topics. viewDidLoad builds the table and the header, then both
 * loaders run; every viewWillAppear rereads the record, which also asks for the topics again.
 * Topic replies arrive through a weak reference and refill the one list object that row 1's strip
 * cell also holds, so reloading that row is enough for the strip to resize and redraw. The strip's
 * refresh callback asks for the topics again after a deletion.
 */
#include "profile/WJMineViewController.h"

#include "circles/records/ForumListModel.h"
#include "foundation/routes/ScreenRoutes.h"
#include "foundation/requests/TvHttpTool.h"
#include "foundation/requests/TvReply.h"
#include "foundation/account/TvuserInfoTool.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "platform/core/Json.h"
#include "platform/ui/Label.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "profile/CommentsAndFeedbackViewController.h"
#include "profile/ProfileColors.h"
#include "foundation/text/BlankText.h"
#include "profile/ProfileText.h"
#include "profile/WJMyDataTableViewCell.h"

// Skips every fact the record lacks, and a null record gives an empty list. Example: age "25", a
// blank constellation, a stage whose value is 0 and occupation "教师" give {"25", "单身", "教师"}; a
// stage of 2 would give "恋爱" in the middle instead.
std::vector<std::string> WJMineViewController::factsOf(const FriendData* record)
{
    std::vector<std::string> facts;
    if (!record) {
        return facts;
    }
    // An age whose integer value is 0 counts as unset and gets no chip.
    if (record->age && profile_text::integerValue(record->age) != 0) {
        facts.push_back(*record->age);
    }
    // A member without a birthday has no constellation: no chip for it.
    if (record->constellation && !isBlankText(*record->constellation)) {
        facts.push_back(*record->constellation);
    }
    if (record->emotionStage) {
        // Any stage that is present becomes a chip: 0 and 1 read as single, every other value as
        // in a relationship.
        const int64_t stage = profile_text::integerValue(record->emotionStage);
        facts.push_back(stage == 1 || stage == 0 ? "单身" : "恋爱");
    }
    if (record->occupation && !isBlankText(*record->occupation)) {
        facts.push_back(*record->occupation);
    }
    return facts;
}

void WJMineViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    // Set before the first request so the topics come from page 1.
    pageIndex = 1;
    const ui::Rect screen = ui::Screen::bounds();
    // The table starts 20 points above the screen and is 20 points taller, so its bottom stays at
    // the screen's bottom while the header reaches under the status bar.
    tableView = std::make_shared<ui::TableView>(ui::Rect(0, -20, screen.width(), screen.height() + 20),
                                                ui::TableViewStyle::Plain);
    auto me = sharedController();
    // The aliasing shared_ptr shares the controller's ownership while pointing at its data source
    // and delegate bases.
    tableView->setDataSource(std::shared_ptr<ui::TableViewDataSource>(me, static_cast<ui::TableViewDataSource*>(this)));
    tableView->setDelegate(std::shared_ptr<ui::TableViewDelegate>(me, static_cast<ui::TableViewDelegate*>(this)));
    tableView->setBackgroundColor(profile_colors::kPageGrey);
    tableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tableView->setShowsVerticalScrollIndicator(false);
    // The tab bar lies over the table's foot: the last row scrolls up past it.
    tableView->setContentInset(ui::EdgeInsets{0, 0, ui::TabBar::kHeight, 0});
    view()->addSubview(tableView);

    headerView = WJMineHeaderView::create();
    headerView->setFrame(ui::Rect(0, 0, screen.width(), WJMineHeaderView::kHeight));
    tableView->setTableHeaderView(headerView);

    // Rows 0 and 1 dequeue by these identifiers; row 2's "CellID" is not registered, so that cell
    // may be built on demand.
    tableView->registerClass<WJMyDataTableViewCell>("WJMyDataCell");
    tableView->registerClass<WJMyPostTableViewCell>("WJMyPostCell");
    if (auto* nav = navigationController()) {
        nav->setNavigationBarHidden(true);
    }
    loadMineData();
    loadLoginUserData();
}

void WJMineViewController::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    loadLoginUserData();
}

void WJMineViewController::loadLoginUserData()
{
    // Rereads the stored login record each time, so changes made on other screens show when the
    // tab appears again.
    loginUserData = TvuserInfoTool::getLoginUserData();
    if (headerView) {
        headerView->setLoginUserData(loginUserData);
    }
    dataMineAr = factsOf(loginUserData.get());
    if (tableView) {
        // Only row 0 is reloaded here; the header updates itself and row 1 waits for the topics
        // reply.
        tableView->reloadRowsAtIndexPaths({ui::IndexPath::forRow(0, 0)}, ui::TableViewRowAnimation::None);
    }
    loadMineData();
}

void WJMineViewController::loadMineData()
{
    // Without a pomar id the request still goes out, with an empty one.
    if (!pomarId) {
        pomarId = std::string();
    }
    const platform::Json parameters = {{"pomar", *pomarId}, {"page", pageIndex}, {"pageSize", kTopicsPageSize}};
    // The callbacks hold only a weak reference, so a controller that is gone before the reply
    // simply drops it.
    std::weak_ptr<ui::ViewController> weak = sharedController();
    TvHttpTool::requestPOSTWithURL(
        kTopicsPath, parameters,
        [weak](const platform::Json& reply) {
            if (auto self = std::static_pointer_cast<WJMineViewController>(weak.lock())) {
                self->topicsArrived(reply);
            }
        },
        [weak](const platform::HttpError& error) {
            if (auto self = weak.lock()) {
                showHint(*self, error.description);
            }
        });
}

void WJMineViewController::topicsArrived(const platform::Json& reply)
{
    // Any code other than 1 leaves the previous topics and the strip as they were.
    if (TvReply::intValue(reply, "code") != 1) {
        return;
    }
    auto model = ForumListModel::fromJson(reply);
    // Cleared and refilled in place, not replaced: row 1's strip cell holds this same list object
    // and compares against it when a topic is deleted.
    mineDataArr->clear();
    if (model) {
        for (const auto& topic : model->data) {
            // Null topics are skipped so no card is handed a null topic.
            if (topic) {
                mineDataArr->push_back(topic);
            }
        }
    }
    if (tableView) {
        // Reloading row 1 reruns setMineArray and asks heightForRow again, which resizes the strip
        // for the new count.
        tableView->reloadRowsAtIndexPaths({ui::IndexPath::forRow(1, 0)}, ui::TableViewRowAnimation::None);
    }
}

int WJMineViewController::numberOfRowsInSection(ui::TableView&, int)
{
    // Fixed rows: 0 is basic information, 1 the topics strip, 2 feedback.
    return 3;
}

std::shared_ptr<ui::TableViewCell> WJMineViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                               const ui::IndexPath& indexPath)
{
    if (indexPath.row == 0) {
        auto cell = std::dynamic_pointer_cast<WJMyDataTableViewCell>(table.dequeueReusableCell("WJMyDataCell", indexPath));
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        cell->setDataArr(dataMineAr);
        // Mode 0 keeps the card's arrow visible.
        cell->setMineAndOtherVcCell(0);
        return cell;
    }
    if (indexPath.row == 1) {
        auto cell = std::dynamic_pointer_cast<WJMyPostTableViewCell>(table.dequeueReusableCell("WJMyPostCell", indexPath));
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        cell->setMineArray(mineDataArr);
        cell->setMineAndOtherPostVcCell(0);
        std::weak_ptr<ui::ViewController> weak = sharedController();
        // After a topic is deleted from its detail, the strip drops it locally and this asks for
        // the topics again so the strip refills.
        cell->setRefreshBlock([weak](int64_t) {
            if (auto self = std::static_pointer_cast<WJMineViewController>(weak.lock())) {
                self->loadMineData();
            }
        });
        return cell;
    }
    auto cell = table.dequeueReusableCell("CellID");
    if (!cell) {
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Value1, "CellID");
    }
    // A reused cell never shows two lines.
    auto subviews = cell->contentView()->subviews();
    // Keeps the cell's own label and image views and removes the separator added on the previous
    // pass.
    for (const auto& view : subviews) {
        if (view.get() != cell->textLabel() && view.get() != cell->imageView() && view.get() != cell->detailTextLabel()) {
            view->removeFromSuperview();
        }
    }
    cell->textLabel()->setText("意见反馈");
    cell->textLabel()->setFont(platform::Font::systemFont(14));
    cell->imageView()->setImageNamed("me_title_feedback");
    cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    // A 1-point separator along the top edge, starting 12 points in.
    auto line = std::make_shared<ui::View>(ui::Rect(12, 0, ui::Screen::bounds().width(), 1));
    line->setBackgroundColor(profile_colors::kPageGrey);
    cell->contentView()->addSubview(line);
    return cell;
}

double WJMineViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    switch (indexPath.row) {
    case 0:
        // The data card sits 5 points down and is 100 tall: 5 + 100 + 5 = 110.
        return 110;
    case 1:
        // 45 for the title bar plus the grey area: 45 with no topics, 133 with one, 213 with two
        // or more.
        return postRowHeight(mineDataArr->size());
    default:
        return 45;
    }
}

void WJMineViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath)
{
    table.deselectRowAtIndexPath(indexPath, true);
    ui::NavigationController* nav = navigationController();
    // Row 0 opens the profile editor, row 1 the full list of the member's posts, row 2 the
    // feedback screen; the last is pushed only when a navigation controller exists.
    if (indexPath.row == 0) {
        auto editor = routes::open<routes::WJBasicInformationViewController>();
        if (editor.screen()) {
            editor.screen()->setTitle("基本资料");
        }
        editor.push(nav, true);
    } else if (indexPath.row == 1) {
        auto posts = routes::open<routes::MyPostsViewController>();
        if (posts.screen()) {
            posts.screen()->setTitle("我的帖子");
        }
        posts.push(nav, true);
    } else if (nav) {
        auto feedback = std::make_shared<CommentsAndFeedbackViewController>();
        feedback->setTitle("意见与反馈");
        nav->pushViewController(feedback, true);
    }
}
