/*
 * Tests the older personal settings screen, pushed straight onto the selected tab's navigation
 * stack. It covers its rows and section heights, the logout button's layout, where the rows lead,
 * the cache row's size text and its clearing, logout success and failure, how a "weixin" entry in
 * the stored record chooses the login screen, and its "PopToRoot" observation. The helpers read
 * the cache cell, read the overlay's label, pop one screen, and drive the "退出" confirmation.
 */
#include <filesystem>

#include "foundation/account/TvuserInfoTool.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "foundation/screens/NqNavigationController.h"
#include "platform/core/Json.h"
#include "platform/graphics/RemoteImageCache.h"
#include "platform/im/ImClient.h"
#include "platform/ui/LoadingOverlay.h"
#include "platform/ui/TableViewCell.h"
#include "profile/settings/PersonalSettingsViewController.h"
#include "profile/settings/SystemMessageViewController.h"
#include "shell/account/LoggedUserViewController.h"
#include "tests/profile/settings/SettingsTest.h"

namespace settings_testing {
namespace {

using Texts = std::vector<std::string>;

// The older personal settings pushed on the Me tab's stack, as the older Me
// screen pushes them, inside the launched tab bar.
class PersonalSettingsTest : public SettingsTest {
protected:
    // After SetUp the selected tab is the Me tab. The screen is pushed with animation, and finish
    // lets the push end before checking that it is on top.
    std::shared_ptr<PersonalSettingsViewController> openPersonal()
    {
        auto* nav = dynamic_cast<NqNavigationController*>(tabs().selectedViewController());
        EXPECT_TRUE(nav);
        auto screen = std::make_shared<PersonalSettingsViewController>();
        nav->pushViewController(screen, true);
        finish();
        EXPECT_EQ(driver.topScreen(), screen.get()) << driver.dump();
        return screen;
    }
    std::shared_ptr<ui::TableViewCell> cacheRow(PersonalSettingsViewController& screen)
    {
        // Row 0 of section 1 is the "清除缓存" row in the row list the first test checks.
        return screen._tableView->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 1));
    }
    // Gives nullopt when HUD returns nothing or its overlay is hidden, and otherwise the label.
    // Tests can therefore check both whether it shows and what it says.
    std::optional<std::string> indicatorOf(const PersonalSettingsViewController& screen) const
    {
        auto overlay = HUD(screen);
        if (!overlay || !overlay->isShowing()) {
            return std::nullopt;
        }
        return overlay->labelText();
    }
    // Back one screen on the Me tab's stack (pushed here directly, with the bar the Me tab hid).
    void back()
    {
        dynamic_cast<NqNavigationController*>(tabs().selectedViewController())->popViewController(false);
        finish();
    }
    void logOut()
    {
        // This screen's button is titled "退出", not "退出登录", but its confirmation alert is the same.
        driver.tap("退出");
        finish();
        ASSERT_EQ(alertLines(), (Texts{"提示|确定要退出此账号吗？|取消|确定"}));
        driver.tapAlertButton("确定");
        finish();
    }
};

TEST_F(PersonalSettingsTest, RowsHeightsAndTheLogoutButtonAreTheOlderScreens)
{
    auto screen = openPersonal();
    EXPECT_EQ(screen->title(), "设置");
    // Pushing the screen hides the tab bar, which is why back() pops the tab's stack directly.
    EXPECT_TRUE(screen->hidesBottomBarWhenPushed());
    auto& table = *screen->_tableView;
    ASSERT_EQ(table.numberOfSections(), 2);
    Texts rows;
    for (int section = 0; section < 2; ++section) {
        for (int row = 0; row < table.numberOfRowsInSection(section); ++row) {
            auto cell = table.cellForRowAtIndexPath(ui::IndexPath::forRow(row, section));
            // Rows with a disclosure arrow get " >" appended, so the list also records that "清除缓存"
            // has no arrow.
            rows.push_back(cell->textLabel()->text() +
                           (cell->accessoryType() == ui::TableViewCellAccessoryType::DisclosureIndicator ? " >" : ""));
        }
    }
    EXPECT_EQ(rows, (Texts{"修改密码 >", "新消息通知 >", "清除缓存"}));
    EXPECT_EQ(screen->heightForHeaderInSection(table, 0), 23);
    // Section 1's header is near zero rather than exactly zero, hence the bound of 0.001.
    EXPECT_LT(screen->heightForHeaderInSection(table, 1), 0.001);
    EXPECT_EQ(screen->heightForFooterInSection(table, 0), 20);
    EXPECT_EQ(screen->heightForFooterInSection(table, 1), 20);

    // The red button "退出" on the table, 15 points below its middle.
    auto& button = *screen->logoutButton;
    EXPECT_EQ(button.superview(), screen->_tableView.get());
    EXPECT_EQ(button.currentTitle(), "退出");
    const ui::Rect frame = button.frame();
    const ui::Rect bounds = screen->_tableView->bounds();
    EXPECT_DOUBLE_EQ(frame.height(), 50);
    EXPECT_DOUBLE_EQ(frame.width(), bounds.width() - 30);
    EXPECT_DOUBLE_EQ(frame.midX(), bounds.width() / 2);
    // The button is centred across the table, inset 15 points on each side (width minus 30), and
    // its centre sits 15 points below the middle of the table's bounds.
    EXPECT_DOUBLE_EQ(frame.midY(), bounds.height() / 2 + 15);
    EXPECT_TRUE(driver.find("退出"));
    EXPECT_FALSE(driver.find("退出登录"));
}

TEST_F(PersonalSettingsTest, RowsOpenThePasswordChangeAndTheNotificationSettings)
{
    openPersonal();
    tapRow("修改密码");
    EXPECT_EQ(driver.topScreen()->className(), "PwModify1ViewController");
    EXPECT_EQ(driver.topScreen()->title(), "修改密码");
    back();
    tapRow("新消息通知");
    ASSERT_TRUE(dynamic_cast<SystemMessageViewController*>(driver.topScreen())) << driver.dump();
    EXPECT_EQ(driver.topScreen()->title(), "新消息通知");
}

TEST_F(PersonalSettingsTest, TheCacheRowShowsTheSizeUntilAClearingThenZero)
{
    struct Case {
        const char* name;
        std::vector<uintmax_t> files;
        const char* size;
    };
    // Half of kMegabyte shows as "512.00K" and one and a half as "1.50M", so the text changes unit
    // at a megabyte and always keeps two decimals.
    const Case cases[] = {
        {"half a megabyte", {kMegabyte / 2}, "512.00K"},
        {"one and a half", {kMegabyte, kMegabyte / 2}, "1.50M"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder is refilled before the screen opens, because the row shows the size measured
        // then.
        fillFolder(pictureFolder(), c.files);
        auto screen = openPersonal();
        EXPECT_EQ(cacheRow(*screen)->detailTextLabel()->text(), c.size);
        EXPECT_TRUE(driver.find(c.size));

        // Its own prompt, without the size; "取消" changes nothing.
        tapRow("清除缓存");
        // This prompt lists "确定" before "取消", the reverse of the logout prompt.
        EXPECT_EQ(alertLines(), (Texts{"提示|是否要清除缓存|确定|取消"}));
        driver.tapAlertButton("取消");
        finish();
        EXPECT_TRUE(alertLines().empty());
        EXPECT_FALSE(indicatorOf(*screen));
        EXPECT_EQ(filesIn(pictureFolder()), c.files.size());
        EXPECT_EQ(cacheRow(*screen)->detailTextLabel()->text(), c.size);

        tapRow("清除缓存");
        driver.tapAlertButton("确定");
        // settle, not finish, so the overlay is read while it still shows, before advance(1) lets
        // it go.
        driver.settle();
        // The overlay's label is "清理缓存" followed by the size the row showed before clearing.
        EXPECT_EQ(indicatorOf(*screen), std::string("清理缓存") + c.size);
        driver.advance(1);
        finish();
        EXPECT_FALSE(indicatorOf(*screen));
        EXPECT_EQ(screen->allCacheMemory, "0.00K");
        EXPECT_EQ(cacheRow(*screen)->detailTextLabel()->text(), "0.00K");
        EXPECT_TRUE(driver.find("0.00K"));
        // The files are deleted on the image cache's IO queue, so the count waits for it to go
        // idle.
        platform::RemoteImageCache::shared().ioQueue().waitUntilIdle();
        EXPECT_EQ(filesIn(pictureFolder()), 0u);
        // Popping the screen makes the next case push a fresh screen, which measures the folder
        // again.
        back();
    }
}

// The WeChat-login flag is set, but the stored record has no "weixin" entry.
TEST_F(PersonalSettingsTest, LogoutClearsTheLoginStateAndOffersTheRememberedLogin)
{
    TvuserInfoTool::recordWeChatLogin(true);
    auto screen = openPersonal();
    server().clearRequests();
    logOut();
    EXPECT_EQ(events, (Texts{"inbox login=0|token=token-10086|hint=0",
                             "loginStateChange NO login=0|token=token-10086|hint=0"}));
    platform::Json expected = storedRecord();
    expected["message"] = "";
    EXPECT_EQ(TvuserInfoTool::GetUserInfo(), expected);
    EXPECT_FALSE(platform::ImClient::shared().isLoggedIn());
    // Exactly one binding request is sent, as on the newer screen.
    EXPECT_EQ(requestsTo("baiduPushInfo/add").size(), 1u);
    EXPECT_TRUE(indicatorOf(*screen));
    EXPECT_TRUE(presentedFlow().empty());

    driver.advance(1);
    finish();
    EXPECT_FALSE(indicatorOf(*screen));
    // The stored record holds no "weixin": the remembered-account login,
    // although the WeChat-login flag is set; the flag stays as it was.
    ASSERT_EQ(presentedFlow(), (Texts{"LoggedUserViewController"}));
    EXPECT_TRUE(TvuserInfoTool::isWeChatLogin());
    auto login = std::dynamic_pointer_cast<LoggedUserViewController>(presentedContainer()->nq_viewControllers()[0]);
    ASSERT_TRUE(login);
    EXPECT_EQ(login->lastViewAgeVc, 0u);

    // Cancelling it: "PopToRoot" takes the Me tab back to its root.
    login->getCancelView();
    finish();
    EXPECT_TRUE(presentedFlow().empty());
    EXPECT_EQ(tabs().selectedIndex(), 0);
    auto* me = dynamic_cast<NqNavigationController*>(tabs().viewControllers()[2].get());
    ASSERT_TRUE(me);
    EXPECT_EQ(me->nq_viewControllers().size(), 1u);
}

// In all three cases, a text, null or an empty string under "weixin", the screen presents
// LoginViewController whatever the flag says, and the flag keeps its value.
TEST_F(PersonalSettingsTest, AWeixinEntryInTheStoredRecordChoosesThePasswordLogin)
{
    struct Case {
        const char* name;
        platform::Json weixin;
        bool flag;
    };
    const Case cases[] = {
        {"a text, flag off", "wx-openid", false},
        {"null, flag on", nullptr, true},
        {"empty, flag off", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::Json record = storedRecord();
        record["weixin"] = c.weixin;
        TvuserInfoTool::SaveUserInfo(record);
        TvuserInfoTool::recordWeChatLogin(c.flag);
        auto screen = openPersonal();
        // logoutFunc is called directly, so no alert or logoff is involved, only the choice of
        // login screen.
        screen->logoutFunc();
        finish();
        EXPECT_EQ(presentedFlow(), (Texts{"LoginViewController"}));
        EXPECT_EQ(TvuserInfoTool::isWeChatLogin(), c.flag);
        // Dismissing from the presenter and popping the screen restore the starting state for the
        // next case.
        presentedContainer()->presentingViewController()->dismissViewController(false);
        finish();
        back();
    }
}

TEST_F(PersonalSettingsTest, AFailedLogoffChangesNothing)
{
    auto screen = openPersonal();
    server().clearRequests();
    // Only the next logoff fails, so the cancel path below runs against a logged-in client.
    imService().failNextLogoff(account);
    logOut();
    EXPECT_EQ(hints(), (Texts{"退出失败"}));
    EXPECT_FALSE(indicatorOf(*screen));
    // advance(2) goes past the one-second delay to show that no login flow is presented later.
    driver.advance(2);
    finish();
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(TvuserInfoTool::isLogin());
    EXPECT_EQ(TvuserInfoTool::GetUserInfo(), storedRecord());
    EXPECT_TRUE(requestsTo("baiduPushInfo/add").empty());
    EXPECT_TRUE(presentedFlow().empty());
    EXPECT_TRUE(platform::ImClient::shared().isLoggedIn());
    EXPECT_EQ(driver.topScreen(), screen.get());

    driver.tap("退出");
    finish();
    driver.tapAlertButton("取消");
    finish();
    EXPECT_FALSE(indicatorOf(*screen));
    EXPECT_TRUE(platform::ImClient::shared().isLoggedIn());
    EXPECT_TRUE(events.empty());
}

TEST_F(PersonalSettingsTest, PopToRootIsObservedUntilTheScreenGoes)
{
    // The notification pops the Me tab to its root, releasing the pushed screen.
    auto screen = openPersonal();
    platform::NotificationCenter::defaultCenter().post("PopToRoot");
    finish();
    auto* me = dynamic_cast<NqNavigationController*>(tabs().viewControllers()[2].get());
    ASSERT_TRUE(me);
    EXPECT_EQ(me->nq_viewControllers().size(), 1u);
    // After the local reference is dropped, the weak pointer expiring shows that nothing else
    // keeps the screen alive.
    std::weak_ptr<PersonalSettingsViewController> gone = screen;
    screen.reset();
    finish();
    EXPECT_TRUE(gone.expired());
    // A second post, with the screen gone, must reach nothing and leave the stack as it is.
    platform::NotificationCenter::defaultCenter().post("PopToRoot");
    finish();
}

}  // namespace
}  // namespace settings_testing
