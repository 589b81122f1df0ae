/*
 * A grouped settings table with two sections. Section 0 holds the password change and the
 * notification settings, each pushed on the navigation stack. Section 1 holds the cache row, whose
 * detail shows a size text read once at load. A red logout button is laid onto the table itself by
 * constraints. Clearing and logout run through SettingsCaches and AccountLogout, which reach back
 * into this screen by casting the screen they are handed. A pop-to-root notification returns the
 * stack to its root without animation.
 */
#include "profile/settings/PersonalSettingsViewController.h"

#include "foundation/routes/AppNotifications.h"
#include "foundation/routes/ScreenRoutes.h"
#include "foundation/account/TvuserInfoTool.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "platform/core/Json.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutBuilder.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableViewCell.h"
#include "profile/ProfileColors.h"
#include "profile/settings/AccountLogout.h"
#include "profile/settings/SettingsCaches.h"
#include "profile/settings/SystemMessageViewController.h"

namespace {

const platform::Color kSignOutRed = platform::Color::rgbf(0.929, 0.329, 0.329);

// The static cast is correct only because it is given this screen's own shared pointer.
std::shared_ptr<PersonalSettingsViewController> settingsScreenOf(const std::weak_ptr<ui::ViewController>& weak)
{
    return std::static_pointer_cast<PersonalSettingsViewController>(weak.lock());
}

// The clearing callback may be handed any screen; only this class resets its row and hides its
// indicator.
void hidePersonalSettingsActivity(ui::ViewController& screen)
{
    if (auto* settings = dynamic_cast<PersonalSettingsViewController*>(&screen)) {
        settings->hideActivity();
    }
}

}  // namespace

PersonalSettingsViewController::~PersonalSettingsViewController() = default;

void PersonalSettingsViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    std::weak_ptr<ui::ViewController> weak = sharedController();
    // The token is kept in a member for the screen's lifetime. The weak capture makes a
    // notification that arrives after the screen is gone do nothing.
    popToRootObserver_ = platform::NotificationCenter::defaultCenter().observe(
        this, app_notifications::kPopToRoot, [weak](const platform::Notification&) {
            if (auto screen = settingsScreenOf(weak)) {
                screen->popToMineVC();
            }
        });

    _tableView = std::make_shared<ui::TableView>(view()->bounds(), ui::TableViewStyle::Grouped);
    auto me = sharedController();
    // The aliasing constructor shares ownership with the screen's own pointer while pointing at
    // the interface base, so the table keeps the screen itself alive.
    _tableView->setDataSource(std::shared_ptr<ui::TableViewDataSource>(me, static_cast<ui::TableViewDataSource*>(this)));
    _tableView->setDelegate(std::shared_ptr<ui::TableViewDelegate>(me, static_cast<ui::TableViewDelegate*>(this)));
    _tableView->setBackgroundColor(profile_colors::kPageGrey);
    _tableView->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    view()->addSubview(_tableView);
    setTitle("设置");

    _dataArray = {"修改密码", "新消息通知"};
    _dataArray2 = {"清除缓存"};
    CreateControll();
    // The size text is read only here, so it changes afterwards only when hideActivity sets it to
    // "0.00K".
    allCacheMemory = SettingsCaches::pictureCacheText();
}

void PersonalSettingsViewController::CreateControll()
{
    logoutButton = ui::Button::create(ui::ButtonType::Custom);
    logoutButton->setBackgroundColor(kSignOutRed);
    logoutButton->setTitle("退出");
    logoutButton->titleLabel()->setFont(platform::Font::boldSystemFont(15));
    logoutButton->setCornerRadius(8);
    std::weak_ptr<ui::ViewController> weak = sharedController();
    logoutButton->addTarget(
        [weak](ui::Control&) {
            if (auto screen = settingsScreenOf(weak)) {
                screen->SinOut();
            }
        },
        ui::ControlEventTouchUpInside);
    _tableView->addSubview(logoutButton);
    std::shared_ptr<ui::View> table = _tableView;
    // The button sits 15 points below the table's vertical centre, 50 high, and 30 narrower than
    // the table, which leaves 15 on each side.
    ui::LayoutBuilder::makeConstraints(logoutButton, [&](ui::ConstraintMaker& make) {
        make.centerY().equalTo(ui::anchors(table).centerY()).offset(15);
        make.height().equalTo(50);
        make.width().equalTo(ui::anchors(table).width()).offset(-30);
        make.centerX().equalTo(ui::anchors(table).centerX());
    });
}

int PersonalSettingsViewController::numberOfRowsInSection(ui::TableView&, int section)
{
    // Any section other than 0 counts as the second one.
    return static_cast<int>(section == 0 ? _dataArray.size() : _dataArray2.size());
}

std::shared_ptr<ui::TableViewCell> PersonalSettingsViewController::cellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& indexPath)
{
    auto cell = table.dequeueReusableCell(kCellId);
    if (!cell) {
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Value1, kCellId);
    }
    const auto& rows = indexPath.section == 0 ? _dataArray : _dataArray2;
    // A row past the end of its list gets an empty title.
    cell->textLabel()->setText(indexPath.row < static_cast<int>(rows.size()) ? rows[size_t(indexPath.row)]
                                                                            : std::string());
    // A reused cell may come from either section, so the detail text and the accessory are both
    // set every time.
    if (indexPath.section == 0) {
        cell->detailTextLabel()->setText("");
        cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    } else {
        cell->detailTextLabel()->setText(allCacheMemory);
        cell->setAccessoryType(ui::TableViewCellAccessoryType::None);
    }
    return cell;
}

double PersonalSettingsViewController::heightForHeaderInSection(ui::TableView&, int section)
{
    // Only section 0 has a visible header, 23 points high.
    return section == 0 ? 23 : 0.00000001;
}

double PersonalSettingsViewController::heightForFooterInSection(ui::TableView&, int)
{
    return 20;
}

void PersonalSettingsViewController::push(const std::shared_ptr<ui::ViewController>& screen, const std::string& title)
{
    // A route that yields no screen pushes nothing. Without a navigation controller, the title is
    // set but nothing is shown.
    if (!screen) {
        return;
    }
    screen->setTitle(title);
    if (auto* nav = navigationController()) {
        nav->pushViewController(screen, true);
    }
}

void PersonalSettingsViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath)
{
    table.deselectRowAtIndexPath(indexPath, false);
    // Section 0 row 0 opens the password change and row 1 the notification settings. Any row of
    // section 1 clears the cache, and further rows of section 0 do nothing.
    if (indexPath.section == 0 && indexPath.row == 0) {
        auto password = routes::open<routes::PwModify1ViewController>();
        password->setIsSecertChatPwChange(false);
        push(password.screen(), "修改密码");
    } else if (indexPath.section == 0 && indexPath.row == 1) {
        push(std::make_shared<SystemMessageViewController>(), "新消息通知");
    } else if (indexPath.section == 1) {
        clearPictureCache();
    }
}

void PersonalSettingsViewController::clearPictureCache()
{
    // The prompt and the current size text go to the shared clearing, which reports back through
    // hidePersonalSettingsActivity.
    SettingsCaches::clearPictureCache(*this, "是否要清除缓存", allCacheMemory, hidePersonalSettingsActivity);
}

void PersonalSettingsViewController::hideActivity()
{
    // The row shows the fixed "0.00K" rather than a re-read size. The reload redraws it before the
    // indicator is hidden.
    allCacheMemory = "0.00K";
    if (_tableView) {
        _tableView->reloadData();
    }
    hideHud(*this);
}

void PersonalSettingsViewController::SinOut()
{
    // The last step reaches logoutFunc only if the screen handed back is still this class.
    AccountLogout::SinOut(*this, [](ui::ViewController& screen) {
        if (auto* settings = dynamic_cast<PersonalSettingsViewController*>(&screen)) {
            settings->logoutFunc();
        }
    });
}

void PersonalSettingsViewController::logoutFunc()
{
    // Any "weixin" entry of the stored record, whatever its value, counts as
    // a WeChat login; the WeChat-login flag is neither read nor changed here.
    const platform::Json record = TvuserInfoTool::GetUserInfo();
    // Only the key's presence is tested. presentLogin also hides the indicator that the logoff
    // showed.
    AccountLogout::presentLogin(*this, record.is_object() && record.contains("weixin"));
}

void PersonalSettingsViewController::popToMineVC()
{
    if (auto* nav = navigationController()) {
        // This pops without animation, and does nothing when the screen is not in a navigation
        // stack.
        nav->popToRootViewController(false);
    }
}
