/*
 * Shows an older Me tab as a grouped table of five sections: a header row for the member, a
 * followed-users row, three own-data rows, three rows about the app and a settings row. Titles and
 * picture names are set once in viewDidLoad. Each row fill reads the stored current-user record
 * again, and viewWillAppear reloads the rows only while logged in. Selecting a row pushes the
 * matching screen through open, which titles it and pushes it onto the navigation controller. The
 * invitation row is the exception: it opens the share panel, with this controller as the share
 * delegate.
 */
#include "profile/older/MineViewController.h"

#include "foundation/routes/ScreenRoutes.h"
#include "foundation/requests/TvReply.h"
#include "foundation/account/TvuserInfoTool.h"
#include "platform/core/Json.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "profile/CommentsAndFeedbackViewController.h"
#include "profile/WJMineHeaderView.h"
#include "profile/editors/MySignatureViewController.h"
#include "profile/older/MineDataTableViewController.h"
#include "profile/older/MineTableViewCell.h"
#include "profile/settings/AboutViewController.h"
#include "profile/settings/PersonalSettingsViewController.h"
#include "profile/settings/SettingViewController.h"

// Hands over to the settings screen's builder, with the app name and the logo address fixed.
platform::ShareContent MineViewController::invitationContent(const std::string& userName)
{
    return SettingViewController::invitationContent(userName, "Pomar", kLogoAddress);
}

void MineViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    const ui::Rect screen = ui::Screen::bounds();
    mineTableview = std::make_shared<ui::TableView>(ui::Rect(0, 0, screen.width(), screen.height() - 64),
                                                    ui::TableViewStyle::Grouped);
    mineTableview->setBackgroundColor(platform::Color::rgbf(242 / 255.0, 242 / 255.0, 242 / 255.0));
    mineTableview->setSeparatorInset(ui::EdgeInsets{});
    mineTableview->setShowsVerticalScrollIndicator(false);
    // Section 0 dequeues cells by this identifier, so it must be registered before the first fill.
    mineTableview->registerClass<MineTableViewCell>(MineTableViewCell::kReuseIdentifier);
    // No separators below the last row.
    mineTableview->setTableFooterView(std::make_shared<ui::View>());
    auto me = sharedController();
    // These pointers share ownership with the controller while pointing at its interface parts, so
    // the table keeps the controller alive rather than holding a bare pointer.
    mineTableview->setDelegate(std::shared_ptr<ui::TableViewDelegate>(me, static_cast<ui::TableViewDelegate*>(this)));
    mineTableview->setDataSource(
        std::shared_ptr<ui::TableViewDataSource>(me, static_cast<ui::TableViewDataSource*>(this)));
    view()->addSubview(mineTableview);

    // Sections 2 and 3 index these by row, so each needs at least three entries to match
    // numberOfRowsInSection; dataArray3 serves the single settings row.
    dataArray = {"我的帖子", "我的职业", "个性签名"};
    dataArray2 = {"意见反馈", "邀请好友", "关于我们"};
    dataArray3 = {"设置"};
    dataArrayImage = {"profile_album", "profile_post", "profile_ profession", "profile_tag", "profile_introduction"};
    dataArrayImage2 = {"profile_feedback", "profile_invite", "profile_aboutus"};
    dataArrayImage3 = {"profile_setting"};
}

void MineViewController::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    if (auto* nav = navigationController()) {
        nav->setNavigationBarHidden(false, animated);
    }
    // Logged out, the rows keep what they showed.
    if (TvuserInfoTool::isLogin() && mineTableview) {
        mineTableview->reloadData();
    }
}

int MineViewController::numberOfRowsInSection(ui::TableView&, int section)
{
    // Sections 2 and 3 have three rows, and sections 0, 1 and 4 have one each. This must agree
    // with the arrays that cellForRowAtIndexPath reads with at(), which throws past their end.
    return section == 2 || section == 3 ? 3 : 1;
}

double MineViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    return indexPath.section == 0 ? kHeaderRowHeight : kRowHeight;
}

double MineViewController::heightForHeaderInSection(ui::TableView&, int section)
{
    // Only the first section gets a 20-point gap above it. The others get a near-zero height, so
    // only the 20-point footers separate them.
    return section == 0 ? 20 : 0.000000000001;
}

std::shared_ptr<ui::TableViewCell> MineViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                             const ui::IndexPath& indexPath)
{
    // Read on every fill, so data saved elsewhere shows after a reload.
    const platform::Json record = TvuserInfoTool::GetUserInfo();
    if (indexPath.section == 0) {
        auto cell = std::dynamic_pointer_cast<MineTableViewCell>(
            table.dequeueReusableCell(MineTableViewCell::kReuseIdentifier));
        if (!cell) {
            cell = std::make_shared<MineTableViewCell>(ui::TableViewCellStyle::Default,
                                                       MineTableViewCell::kReuseIdentifier);
        }
        cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
        cell->setUserInfoDic(record);
        return cell;
    }
    auto cell = table.dequeueReusableCell("CellID");
    if (!cell) {
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Value1, "CellID");
    }
    cell->textLabel()->setFont(platform::Font::systemFont(15));
    cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    // Reset on every fill because one reuse identifier serves all sections; a cell that last
    // showed a signature would otherwise keep its text and its two lines.
    cell->detailTextLabel()->setText("");
    cell->detailTextLabel()->setNumberOfLines(1);

    const size_t row = size_t(indexPath.row);
    std::string title;
    std::string picture;
    switch (indexPath.section) {
    case 1:
        title = "关注的人";
        picture = "profile_events";
        break;
    case 2:
        title = dataArray.at(row);
        picture = dataArrayImage.at(row);
        if (row == 1 || row == 2) {
            cell->detailTextLabel()->setFont(platform::Font::systemFont(14));
            // Row 1 shows the record's "occupation" and row 2 its "is", the same value the
            // signature editor is given; a missing key shows nothing.
            cell->detailTextLabel()->setText(TvReply::text(record, row == 1 ? "occupation" : "is").value_or(""));
            // Only the signature may wrap to a second line, and the row keeps its 45-point height.
            cell->detailTextLabel()->setNumberOfLines(row == 2 ? 2 : 1);
        }
        break;
    case 3:
        title = dataArray2.at(row);
        picture = dataArrayImage2.at(row);
        break;
    // Section 4, the single settings row.
    default:
        title = dataArray3.at(row);
        picture = dataArrayImage3.at(row);
        break;
    }
    cell->textLabel()->setText(title);
    cell->imageView()->setImageNamed(picture);
    return cell;
}

void MineViewController::open(const std::shared_ptr<ui::ViewController>& screen, const std::string& title)
{
    auto* nav = navigationController();
    // Nothing is pushed when a route gives no screen or when the controller is not in a navigation
    // stack.
    if (!screen || !nav) {
        return;
    }
    screen->setTitle(title);
    nav->pushViewController(screen, true);
}

void MineViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath)
{
    table.deselectRowAtIndexPath(indexPath, true);
    ui::NavigationController* nav = navigationController();
    const int row = indexPath.row;
    switch (indexPath.section) {
    case 0:
        open(std::make_shared<MineDataTableViewController>(), "资料编辑");
        break;
    case 1:
        // A followed-users screen of its own each time, titled as from the Me tab's header.
        {
            auto following = routes::open<routes::QvFollowingUserViewController>();
            if (following.screen()) {
                following.screen()->setTitle(WJMineHeaderView::kFollowingTitle);
            }
            following.push(nav, true);
        }
        break;
    case 2:
        if (row == 0) {
            // Without a member number: the service answers the own topics.
            auto posts = routes::open<routes::MyPostsViewController>();
            open(posts.screen(), "我的帖子");
        } else if (row == 1) {
            // Neither target nor callback: the picker saves the choice itself.
            auto picker = routes::open<routes::OccupationViewController>();
            open(picker.screen(), "我的职业");
        } else {
            auto editor = std::make_shared<MySignatureViewController>();
            // The editor starts from the stored signature, or from empty text when it is missing.
            editor->setSignature(TvReply::text(TvuserInfoTool::GetUserInfo(), "is").value_or(""));
            open(editor, "个人签名");
        }
        break;
    case 3:
        if (row == 0) {
            open(std::make_shared<CommentsAndFeedbackViewController>(), "意见与反馈");
        } else if (row == 1) {
            // Opens the share panel instead of pushing a screen.
            shareSomeThing();
        } else {
            open(std::make_shared<AboutViewController>(), "关于我们");
        }
        break;
    default:
        // Any section past 3 opens the personal settings.
        open(std::make_shared<PersonalSettingsViewController>(), "设置");
        break;
    }
}

void MineViewController::shareSomeThing()
{
    // A record without "userName" puts the text "(null)" into the invitation.
    const std::string userName = TvReply::text(TvuserInfoTool::GetUserInfo(), "userName").value_or("(null)");
    auto content = invitationContent(userName);
    // The WeChat session target's title and the shared text are copied onto the controller before
    // the content is moved into the panel.
    titleStr = content.targets[platform::kSharePlatformWeChatSession].title;
    str = content.text;
    auto& service = platform::ShareService::shared();
    // Built the same way as the table's delegate: the share delegate pointer shares the
    // controller's ownership.
    std::shared_ptr<platform::ShareDelegate> delegate(sharedController(), static_cast<platform::ShareDelegate*>(this));
    service.presentSharePanel(this, service.appKey(), std::move(content), SettingViewController::invitationTargets(),
                              delegate);
}
