/*
 * Builds the settings screen as a grouped table of four sections and routes each tap to a pushed
 * screen, a cache clearing, the invitation share panel or the logout flow. A logout button sits on
 * the table below its last section. viewDidLoad must run first: it creates the table, fills the
 * three row arrays, adds the button and measures the picture cache, and later methods read those
 * members. The table gets its delegate and data source as aliasing shared pointers to this
 * controller, so the controller must already be owned by a shared pointer. Closures kept by
 * controls and notifications hold it weakly. After either cache clearing, hideActivity resets the
 * size text, reloads the table and hides the progress indicator.
 */
#include "profile/settings/SettingViewController.h"

#include <algorithm>

#include "foundation/requests/TvHttpTool.h"
#include "foundation/requests/TvReply.h"
#include "foundation/routes/AppNotifications.h"
#include "foundation/text/TvUtilities.h"
#include "foundation/account/TvuserInfoTool.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Json.h"
#include "platform/graphics/RemoteImageCache.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/LayoutBuilder.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableViewCell.h"
#include "profile/ProfileColors.h"
#include "profile/settings/AboutViewController.h"
#include "profile/settings/AccountLogout.h"
#include "profile/settings/SettingsCaches.h"
#include "profile/settings/SystemMessageViewController.h"

namespace {

const platform::Color kLogoutRed = platform::Color::rgb(237, 84, 84);
constexpr const char* kSettingCellId = "CellID";

// Completion passed to SettingsCaches, which hands back a plain view controller. The cast finds
// this screen and does nothing for any other controller.
void hideSettingsActivity(ui::ViewController& screen)
{
    if (auto* settings = dynamic_cast<SettingViewController*>(&screen)) {
        settings->hideActivity();
    }
}

}  // namespace

SettingViewController::~SettingViewController() = default;

std::shared_ptr<SettingViewController> SettingViewController::self()
{
    // The cast is unchecked, so sharedController must return a pointer to this same object, and
    // that needs shared ownership to exist already.
    return std::static_pointer_cast<SettingViewController>(sharedController());
}

std::string SettingViewController::downloadPage()
{
    return std::string("http://") + TvHttpTool::kServiceHost + "/app/download";
}

const std::vector<std::string>& SettingViewController::invitationTargets()
{
    // Built once on first call. The share panel offers its targets in this order.
    static const std::vector<std::string> targets = {
        platform::kSharePlatformSina, platform::kSharePlatformWeChatSession, platform::kSharePlatformWeChatTimeline,
        platform::kSharePlatformQQ, platform::kSharePlatformQzone};
    return targets;
}

platform::ShareContent SettingViewController::invitationContent(const std::string& userName)
{
    return invitationContent(userName, "Lunavy", kLogoAddress);
}

platform::ShareContent SettingViewController::invitationContent(const std::string& userName,
                                                                const std::string& product,
                                                                const std::string& logoAddress)
{
    // Every per-target entry carries the same title and download link. The two WeChat targets
    // share one numeric type and the two QQ targets share another. Sina is listed by
    // invitationTargets but gets no entry in targets. The text is the title with a final
    // exclamation mark, then the download link.
    const std::string link = downloadPage();
    const std::string title = "你的好友“" + userName + "”邀请你一起玩" + product + "，加入吧";
    platform::ShareContent content;
    content.resourceType = 1;
    content.imageUrl = logoAddress;
    content.text = "你的好友“" + userName + "”邀请你一起玩" + product + "，加入吧！ app下载地址：" + link;
    content.targets[platform::kSharePlatformWeChatSession] = {title, link, 4};
    content.targets[platform::kSharePlatformWeChatTimeline] = {title, link, 4};
    content.targets[platform::kSharePlatformQQ] = {title, link, 0};
    content.targets[platform::kSharePlatformQzone] = {title, link, 0};
    return content;
}

void SettingViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    // The weak capture keeps the notification from holding the screen alive. On a pop-to-root
    // notification it unwinds its navigation stack without animation.
    std::weak_ptr<SettingViewController> weak = self();
    popToRootObserver_ = platform::NotificationCenter::defaultCenter().observe(this, app_notifications::kPopToRoot,
                                                                               [weak](const platform::Notification&) {
                                                                                   if (auto screen = weak.lock()) {
                                                                                       screen->popToMineVC();
                                                                                   }
                                                                               });

    tableView = std::make_shared<ui::TableView>(view()->bounds(), ui::TableViewStyle::Grouped);
    auto me = self();
    // Aliasing pointers: the table shares ownership of this controller but sees it only through
    // each interface base.
    tableView->setDataSource(std::shared_ptr<ui::TableViewDataSource>(me, static_cast<ui::TableViewDataSource*>(this)));
    tableView->setDelegate(std::shared_ptr<ui::TableViewDelegate>(me, static_cast<ui::TableViewDelegate*>(this)));
    tableView->setBackgroundColor(profile_colors::kPageGrey);
    tableView->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    tableView->setTableFooterView(std::make_shared<ui::View>(ui::Rect()));
    tableView->registerClass<ui::TableViewCell>(kSettingCellId, ui::TableViewCellStyle::Value1);
    view()->addSubview(tableView);

    // Order matters: placing the button reads the frame of the last section, which depends on the
    // row arrays filled here.
    getDataSource();
    CreateControll();
    // The picture cache is measured only here. The confirmation prompt and progress hint show this
    // text, and hideActivity resets it.
    allCacheMemory = SettingsCaches::pictureCacheText();
}

void SettingViewController::getDataSource()
{
    // Sections 0, 1 and 3 read these arrays in this order. Section 2, the blacklist, has one fixed
    // row and no array.
    dataArray = {"新消息通知", "修改密码"};
    dataArray2 = {"清理图片缓存", "清理音频缓存"};
    dataArray3 = {"邀请好友", "关于我们"};
}

void SettingViewController::CreateControll()
{
    logoutButton = ui::Button::create(ui::ButtonType::Custom);
    logoutButton->setBackgroundColor(kLogoutRed);
    logoutButton->setTitle("退出登录");
    logoutButton->titleLabel()->setFont(platform::Font::boldSystemFont(15));
    logoutButton->setCornerRadius(8);
    std::weak_ptr<SettingViewController> weak = self();
    logoutButton->addTarget(
        [weak](ui::Control&) {
            if (auto screen = weak.lock()) {
                screen->SinOut();
            }
        },
        ui::ControlEventTouchUpInside);
    // The button is added to the table, not to a cell, so it scrolls with the content and is
    // placed again on each layout pass.
    tableView->addSubview(logoutButton);
    placeLogoutButton();
}

void SettingViewController::viewDidLayoutSubviews()
{
    ui::ViewController::viewDidLayoutSubviews();
    placeLogoutButton();
}

void SettingViewController::placeLogoutButton()
{
    if (!tableView || !logoutButton) {
        return;
    }
    // 95 points below the table's middle, but never over the last row: on a
    // short screen it comes 10 points below it.
    const double width = tableView->bounds().width();
    // Example: the table is 375 wide and 600 high, and its last section ends at 400. Then max(300
    // + 95, 400 + 35) = 435, so the 50-high button spans y 410 to 460 and x 15 to 360.
    const double lastRow = tableView->rectForSection(tableView->numberOfSections() - 1).maxY();
    const double centerY = std::max(tableView->bounds().height() / 2 + 95, lastRow + 10 + 25);
    logoutButton->setFrame(ui::Rect(15, centerY - 25, width - 30, 50));
}

int SettingViewController::numberOfSectionsInTableView(ui::TableView&)
{
    return 4;
}

int SettingViewController::numberOfRowsInSection(ui::TableView&, int section)
{
    switch (section) {
    // Section 2 always has one row. Any section past 2 is counted from the third array.
    case 0: return static_cast<int>(dataArray.size());
    case 1: return static_cast<int>(dataArray2.size());
    case 2: return 1;
    default: return static_cast<int>(dataArray3.size());
    }
}

std::shared_ptr<ui::TableViewCell> SettingViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                const ui::IndexPath& indexPath)
{
    auto cell = table.dequeueReusableCell(kSettingCellId);
    if (!cell) {
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Value1, kSettingCellId);
    }
    // A section with no array keeps the fixed blacklist label. A row past the end of its array
    // gets an empty label instead of reading out of range.
    const std::vector<std::string>* rows = nullptr;
    switch (indexPath.section) {
    case 0: rows = &dataArray; break;
    case 1: rows = &dataArray2; break;
    case 3: rows = &dataArray3; break;
    default: break;
    }
    std::string text = "黑名单管理";
    if (rows) {
        text = indexPath.row < static_cast<int>(rows->size()) ? (*rows)[indexPath.row] : std::string();
    }
    cell->textLabel()->setText(text);
    cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    return cell;
}

double SettingViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    return 45;
}

double SettingViewController::heightForHeaderInSection(ui::TableView&, int)
{
    return 10;
}

double SettingViewController::heightForFooterInSection(ui::TableView&, int)
{
    // A footer height just above zero leaves practically no footer under each section.
    return 0.000001;
}

void SettingViewController::push(const std::shared_ptr<ui::ViewController>& screen, const std::string& title)
{
    // A null screen is ignored. Without a navigation controller the title is set but nothing is
    // pushed.
    if (!screen) {
        return;
    }
    screen->setTitle(title);
    if (auto* nav = navigationController()) {
        nav->pushViewController(screen, true);
    }
}

void SettingViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath)
{
    table.deselectRowAtIndexPath(indexPath, true);
    // These index checks mirror the order set in getDataSource, so reordering the arrays means
    // changing this mapping too.
    if (indexPath.section == 0 && indexPath.row == 0) {
        push(std::make_shared<SystemMessageViewController>(), "新消息通知");
    } else if (indexPath.section == 0 && indexPath.row == 1) {
        auto password = routes::open<routes::PwModify1ViewController>();
        password->setIsSecertChatPwChange(false);
        push(password.screen(), "修改密码");
    } else if (indexPath.section == 1 && indexPath.row == 0) {
        clearPictureCache();
    } else if (indexPath.section == 1 && indexPath.row == 1) {
        clearAudioCache();
    } else if (indexPath.section == 2) {
        push(routes::open<routes::BlacklistTableViewController>().screen(), "黑名单管理");
    } else if (indexPath.section == 3 && indexPath.row == 0) {
        shareSomeThing();
    } else if (indexPath.section == 3 && indexPath.row == 1) {
        push(std::make_shared<AboutViewController>(), "关于我们");
    }
}

void SettingViewController::clearPictureCache()
{
    // The prompt and the progress hint use the size measured in viewDidLoad, not a fresh
    // measurement.
    SettingsCaches::clearPictureCache(*this, "是否要清理" + allCacheMemory + "缓存", allCacheMemory,
                                      hideSettingsActivity);
}

void SettingViewController::clearAudioCache()
{
    // Unlike the picture cache, the audio folder is measured on every tap and shown in whole
    // megabytes. For example, 12.6 shows as 13.
    const std::string folder = SettingsCaches::audioFolder();
    const std::string size = SettingsCaches::wholeMegabytes(TvRecordTools::folderSizeAtPath(folder));
    std::weak_ptr<SettingViewController> weak = self();
    // On confirmation the indicator starts before the folder is deleted. Its one-second timer to
    // hideSettingsActivity does not wait for the deletion.
    SettingsCaches::askToClear(*this, "是否要清除" + size + "M缓存", [weak, folder, size] {
        auto screen = weak.lock();
        if (!screen) {
            return;
        }
        SettingsCaches::startClearing(*screen, "清理缓存" + size + "M", hideSettingsActivity);
        TvRecordTools::clearCache(folder);
    });
}

void SettingViewController::hideActivity()
{
    // Both clearings run this, so the picture size text reads zero even after only the audio
    // folder was cleared.
    allCacheMemory = "0.00K";
    if (tableView) {
        tableView->reloadData();
    }
    hideHud(*this);
}

void SettingViewController::shareSomeThing()
{
    // The user name comes from the stored user info. If it is missing, "(null)" is used.
    const std::string userName = TvReply::text(TvuserInfoTool::GetUserInfo(), "userName").value_or("(null)");
    auto content = invitationContent(userName);
    // Title and text are copied out before content is moved into the panel call.
    titleStr = content.targets[platform::kSharePlatformWeChatSession].title;
    str = content.text;
    auto& service = platform::ShareService::shared();
    // Aliasing pointer: the share service holds this controller through its delegate base.
    std::shared_ptr<platform::ShareDelegate> delegate(self(), static_cast<platform::ShareDelegate*>(this));
    service.presentSharePanel(this, service.appKey(), std::move(content), invitationTargets(), delegate);
}

void SettingViewController::SinOut()
{
    // The logout flow hands back a plain view controller. Only this settings screen goes on to
    // logoutFunc.
    AccountLogout::SinOut(*this, [](ui::ViewController& screen) {
        if (auto* settings = dynamic_cast<SettingViewController*>(&screen)) {
            settings->logoutFunc();
        }
    });
}

void SettingViewController::logoutFunc()
{
    // The WeChat flag is read before it is cleared, so the login screen still gets the way the
    // user had signed in.
    const bool weChat = TvuserInfoTool::isWeChatLogin();
    if (weChat) {
        TvuserInfoTool::recordWeChatLogin(false);
    }
    AccountLogout::presentLogin(*this, weChat);
}

void SettingViewController::popToMineVC()
{
    if (auto* nav = navigationController()) {
        nav->popToRootViewController(false);
    }
}
