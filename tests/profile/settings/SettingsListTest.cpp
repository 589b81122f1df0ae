/*
 * Tests the settings list opened from the Me tab. It checks its four sections of rows and the
 * logout button laid onto the table, the screens each row pushes (the password-change route is
 * filled with a recording screen), the "PopToRoot" notification releasing the list, and the
 * invitation share, which gives each target its text, image and per-target content. All of it goes
 * through SettingsTest's helpers.
 */
#include "foundation/account/TvuserInfoTool.h"
#include "platform/core/Json.h"
#include "platform/services/SharePanel.h"
#include "platform/ui/TableViewCell.h"
#include "tests/profile/settings/SettingsTest.h"

namespace settings_testing {
namespace {

// The password change as a route that keeps what the opener set.
class RecordingPasswordChange : public ui::ViewController, public routes::PwModify1ViewController {
public:
    std::string className() const override { return "PwModify1ViewController"; }
    void setIsSecertChatPwChange(bool value) override { secretChat = value ? 1 : 0; }
    int secretChat = -1;
};

class SettingsListTest : public SettingsTest {};

TEST_F(SettingsListTest, FourSectionsOfRowsAndTheLogoutButtonLaidOntoTheTable)
{
    openSettings();
    auto screen = settings();
    EXPECT_EQ(driver.topScreen()->title(), "设置");
    auto& table = *screen->tableView;
    ASSERT_EQ(table.numberOfSections(), 4);
    std::vector<std::vector<std::string>> rows(4);
    // Every row is checked for a disclosure arrow and a height of 45 while the row texts are
    // collected per section.
    for (int section = 0; section < 4; ++section) {
        for (int row = 0; row < table.numberOfRowsInSection(section); ++row) {
            const auto path = ui::IndexPath::forRow(row, section);
            auto cell = table.cellForRowAtIndexPath(path);
            ASSERT_TRUE(cell) << driver.dump();
            rows[section].push_back(cell->textLabel()->text());
            EXPECT_EQ(cell->accessoryType(), ui::TableViewCellAccessoryType::DisclosureIndicator);
            EXPECT_EQ(table.rectForRowAtIndexPath(path).height(), 45);
        }
    }
    EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{
                        {"新消息通知", "修改密码"}, {"清理图片缓存", "清理音频缓存"}, {"黑名单管理"}, {"邀请好友", "关于我们"}}));

    auto& button = *screen->logoutButton;
    ASSERT_EQ(button.superview(), &table);
    EXPECT_EQ(button.currentTitle(), "退出登录");
    const ui::Rect frame = button.frame();
    const ui::Rect bounds = table.bounds();
    EXPECT_DOUBLE_EQ(frame.height(), 50);
    EXPECT_DOUBLE_EQ(frame.width(), bounds.width() - 30);
    EXPECT_DOUBLE_EQ(frame.minX() + frame.width() / 2, bounds.width() / 2);
    // The button is 50 high, inset 15 points on each side, and centred 95 points below the middle
    // of the table's bounds.
    EXPECT_DOUBLE_EQ(frame.minY() + frame.height() / 2, bounds.height() / 2 + 95);
    // Below the last row, so both take their taps.
    EXPECT_GT(frame.minY(), table.rectForRowAtIndexPath(ui::IndexPath::forRow(1, 3)).maxY());
}

TEST_F(SettingsListTest, RowsPushTheirScreensTitledAndDeselectThemselves)
{
    std::vector<std::shared_ptr<RecordingPasswordChange>> passwordScreens;
    // The route factory is replaced so that each password-change screen opened is recorded, and
    // its secretChat value can be checked after the loop.
    routes::fill<routes::PwModify1ViewController>([&passwordScreens] {
        auto screen = std::make_shared<RecordingPasswordChange>();
        passwordScreens.push_back(screen);
        return routes::made<routes::PwModify1ViewController>(screen);
    });
    struct Case {
        const char* row;
        const char* screen;
        const char* title;
    };
    const Case cases[] = {
        {"新消息通知", "SystemMessageViewController", "新消息通知"},
        {"修改密码", "PwModify1ViewController", "修改密码"},
        {"黑名单管理", "BlacklistTableViewController", "黑名单管理"},
        {"关于我们", "AboutViewController", "关于我们"},
    };
    openSettings();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        tapRow(c.row);
        // selectedTabScreens lists the selected tab's stack: the Me root, the settings list, then
        // the row's screen.
        EXPECT_EQ(selectedTabScreens(),
                  (std::vector<std::string>{"WJMineViewController", "SettingViewController", c.screen}));
        EXPECT_EQ(driver.topScreen()->title(), c.title);
        driver.pressBack();
        finish();
        // After going back, the tapped row no longer stays selected.
        EXPECT_FALSE(settings()->tableView->indexPathForSelectedRow());
    }
    ASSERT_EQ(passwordScreens.size(), 1u);
    // Only the "修改密码" row makes one, and it opens it with secretChat false (0).
    EXPECT_EQ(passwordScreens[0]->secretChat, 0);
}

TEST_F(SettingsListTest, PopToRootReturnsToTheMeTabWhileTheScreenLives)
{
    openSettings();
    std::weak_ptr<SettingViewController> first = settings();
    tapRow("关于我们");
    // Posted while "关于我们" is on top, the notification pops the whole stack to the Me root and
    // releases the list, so the weak pointer expires.
    platform::NotificationCenter::defaultCenter().post("PopToRoot");
    finish();
    EXPECT_EQ(selectedTabScreens(), (std::vector<std::string>{"WJMineViewController"}));
    EXPECT_TRUE(first.expired());

    // The released screen's observation is gone: a later post is harmless.
    platform::NotificationCenter::defaultCenter().post("PopToRoot");
    finish();
    EXPECT_EQ(selectedTabScreens(), (std::vector<std::string>{"WJMineViewController"}));
}

TEST_F(SettingsListTest, InvitationGivesEachTargetItsContentInTheGivenOrder)
{
    // All five targets are marked installed, and then hideNotInstalledPlatforms runs over them, so
    // the panel is expected to list all five in the given order.
    auto& share = platform::ShareService::shared();
    const std::vector<platform::SharePlatform> apps = {
        platform::SharePlatform::Weibo, platform::SharePlatform::WeChatSession, platform::SharePlatform::WeChatTimeline,
        platform::SharePlatform::QQ, platform::SharePlatform::Qzone};
    for (auto target : apps) {
        share.setInstalled(target, true);
    }
    // The launch hid the targets whose apps were missing then.
    share.hideNotInstalledPlatforms(apps);
    platform::Json record = storedRecord();
    record["userName"] = "阿宝";
    // The saved user name "阿宝" goes into both the title and the text.
    TvuserInfoTool::SaveUserInfo(record);
    openSettings();

    const std::string link = "http://api.lunavy.app/app/download";
    const std::string title = "你的好友“阿宝”邀请你一起玩Lunavy，加入吧";
    const std::string text = "你的好友“阿宝”邀请你一起玩Lunavy，加入吧！ app下载地址：" + link;
    struct Case {
        const char* button;
        const char* name;
        int messageType;  // -1: no content of its own
    };
    // "sina" has messageType -1 and only the shared text, image and resource type. The other
    // targets also get a title, the link and their own messageType.
    const Case cases[] = {
        {"新浪微博", "sina", -1}, {"微信好友", "wxsession", 4}, {"微信朋友圈", "wxtimeline", 4},
        {"QQ", "qq", 0},          {"QQ空间", "qzone", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tapRow("邀请好友");
        auto panel = driver.findOf<platform::SharePanel>();
        ASSERT_TRUE(panel) << driver.dump();
        EXPECT_EQ(panel->platformNames(),
                  (std::vector<std::string>{"sina", "wxsession", "wxtimeline", "qq", "qzone"}));
        driver.tap(c.button);
        finish();
        EXPECT_EQ(share.lastSharePlatform(), c.name);
        const auto content = share.lastShareContent();
        EXPECT_EQ(content.text, text);
        EXPECT_EQ(content.imageUrl, SettingViewController::kLogoAddress);
        EXPECT_EQ(content.resourceType, 1);
        if (c.messageType >= 0) {
            // count is asserted before at() so that a missing target fails the test instead of
            // throwing.
            ASSERT_TRUE(content.targets.count(c.name));
            EXPECT_EQ(content.targets.at(c.name).title, title);
            EXPECT_EQ(content.targets.at(c.name).url, link);
            EXPECT_EQ(content.targets.at(c.name).messageType, c.messageType);
        }
        // The screen also keeps the title and text it built in titleStr and str.
        EXPECT_EQ(settings()->titleStr, title);
        EXPECT_EQ(settings()->str, text);
        // The end of a share changes nothing on the screen.
        ASSERT_TRUE(share.finishShare(platform::ShareOutcome::Ok));
        finish();
        EXPECT_TRUE(alertLines().empty());
        EXPECT_EQ(driver.topScreen()->title(), "设置");
    }
}

}  // namespace
}  // namespace settings_testing
