/*
 * Tests the new-message-notification screen opened from settings. It covers the screen's texts,
 * the detail switch that follows the IM push options' displayStyle and sends each change as an
 * options update, and the sound and vibration switches, which are kept in the user defaults.
 * storeDisplayStyle seeds the service and records how many updates it already holds, so stylesSent
 * reports only the updates sent afterwards.
 */
#include "foundation/account/TvuserInfoTool.h"
#include "platform/core/UserDefaults.h"
#include "platform/im/ImClient.h"
#include "platform/im/ImService.h"
#include "profile/settings/SystemMessageViewController.h"
#include "tests/profile/settings/SettingsTest.h"

namespace settings_testing {
namespace {

class NotificationSettingsTest : public SettingsTest {
protected:
    // Sets the account's display style on the service, as another device would have.
    void storeDisplayStyle(int style)
    {
        // A read-modify-write keeps the other push options as they were and changes only
        // displayStyle.
        auto options = platform::ImClient::shared().imPushOptions();
        options.displayStyle = style;
        platform::ImClient::shared().updateImPushOptions(options);
        // finish lets the update reach the service before the count below is taken.
        finish();
        // This baseline leaves out the update that storeDisplayStyle itself caused. For example,
        // if the service holds 1 update here, updatesBefore is 1, and after two toggles stylesSent
        // returns the entries at indices 1 and 2.
        updatesBefore = imService().pushOptionsUpdates(account).size();
    }
    // If the top screen isn't a SystemMessageViewController, this adds a non-fatal failure with
    // the screen dump and returns null, so callers ASSERT on the result.
    std::shared_ptr<SystemMessageViewController> open()
    {
        openSettings();
        tapRow("新消息通知");
        auto screen = std::dynamic_pointer_cast<SystemMessageViewController>(driver.topScreen()->sharedController());
        EXPECT_TRUE(screen) << driver.dump();
        return screen;
    }
    // The display styles sent since storeDisplayStyle.
    std::vector<int> stylesSent()
    {
        std::vector<int> styles;
        auto updates = imService().pushOptionsUpdates(account);
        for (size_t i = updatesBefore; i < updates.size(); ++i) {
            styles.push_back(updates[i].displayStyle);
        }
        return styles;
    }
    void toggle(ui::Switch& control)
    {
        driver.tap(control);
        finish();
    }
    // Stays 0 until storeDisplayStyle runs; until then, stylesSent returns every update.
    size_t updatesBefore = 0;
};

TEST_F(NotificationSettingsTest, RowsAndFootersUnderTheTitle)
{
    open();
    EXPECT_EQ(driver.topScreen()->title(), "新消息通知");
    for (const char* text : {"接受新消息通知", "已开启", "通知显示消息详情", "声音", "振动",
                             "关闭后，当收到Lunavy消息时，通知提示将不显示发信人和内容摘要"}) {
        EXPECT_TRUE(driver.hasText(text)) << text << "\n" << driver.dump();
    }
    EXPECT_TRUE(driver.findContaining("请在iPhone的“设置”－“通知”功能中，找到应用程序“Lunavy”更改。"));
}

TEST_F(NotificationSettingsTest, DetailSwitchOpensFromTheDisplayStyle)
{
    // Style 1 opens the switch and style 0 leaves it off. Each pass ends with leaveSettings, so
    // the next open starts again from the Me tab, where openSettings finds the header.
    for (int style : {1, 0}) {
        SCOPED_TRACE(style);
        storeDisplayStyle(style);
        auto screen = open();
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->noticemessageSwitch()->isOn(), style == 1);
        EXPECT_EQ(screen->pushDisplayStyle, style);
        // Each switch sits in its own row, 14 points in from the right.
        auto& control = *screen->noticemessageSwitch();
        ASSERT_TRUE(control.superview());
        EXPECT_DOUBLE_EQ(control.frame().maxX(), control.superview()->bounds().width() - 14);
        // Opening the screen and reading the style sends no update.
        EXPECT_TRUE(stylesSent().empty());
        driver.pressBack();
        finish();
        leaveSettings();
    }
}

TEST_F(NotificationSettingsTest, EveryChangeOfTheDetailSwitchIsSentTheCurrentValueIsNot)
{
    storeDisplayStyle(1);
    auto screen = open();
    ASSERT_TRUE(screen);
    auto& control = *screen->noticemessageSwitch();
    toggle(control);
    toggle(control);
    // Going from on to off sends 0, and going back sends 1. The client's options end at 1.
    EXPECT_EQ(stylesSent(), (std::vector<int>{0, 1}));
    EXPECT_EQ(platform::ImClient::shared().imPushOptions().displayStyle, 1);

    // The value the service already has sends nothing.
    control.setOn(true);
    screen->Switchnoticemessage(control);
    finish();
    EXPECT_EQ(stylesSent(), (std::vector<int>{0, 1}));
}

TEST_F(NotificationSettingsTest, SoundAndVibrationLiveInTheDefaultsEachUnderItsKey)
{
    auto& defaults = platform::UserDefaults::standard();
    // "playSound" is absent, so the sound switch starts off. "playVibration" is set true so that
    // its switch starts on.
    ASSERT_FALSE(defaults.hasKey("playSound"));
    defaults.setBool("playVibration", true);
    storeDisplayStyle(1);
    auto screen = open();
    ASSERT_TRUE(screen);
    EXPECT_FALSE(screen->voiceSwitch()->isOn());
    EXPECT_TRUE(screen->vibrationSwitch()->isOn());

    // Turning vibration off stores false without creating a "playSound" key, and sends no display
    // style.
    toggle(*screen->vibrationSwitch());
    EXPECT_FALSE(TvuserInfoTool::isVibrationPlayOpened());
    EXPECT_FALSE(defaults.hasKey("playSound"));
    EXPECT_TRUE(stylesSent().empty());

    toggle(*screen->voiceSwitch());
    EXPECT_TRUE(TvuserInfoTool::isSoundPlayOpened());
    EXPECT_FALSE(TvuserInfoTool::isVibrationPlayOpened());
    // Neither of these switches moves the detail switch.
    EXPECT_TRUE(screen->noticemessageSwitch()->isOn());

    // A new opening reads what was saved.
    driver.pressBack();
    finish();
    // pressBack returned to the settings list, so the row is tapped there again to open a new
    // instance.
    tapRow("新消息通知");
    auto again = std::dynamic_pointer_cast<SystemMessageViewController>(driver.topScreen()->sharedController());
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->voiceSwitch()->isOn());
    EXPECT_FALSE(again->vibrationSwitch()->isOn());
}

}  // namespace
}  // namespace settings_testing
