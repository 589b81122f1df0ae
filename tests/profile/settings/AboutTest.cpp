/*
 * Checks the about screen reached from settings: the version line built from the bundle's short
 * version, the logo, the contact lines and their layout. It also checks that the agreement link
 * presents its page in a separate container. The fixture reads the bundle's short version when it
 * is constructed and writes it back in TearDown, because a test overwrites it.
 */
#include "foundation/screens/NqNavigationController.h"
#include "platform/core/Sandbox.h"
#include "platform/ui/Window.h"
#include "profile/settings/AboutViewController.h"
#include "tests/profile/settings/SettingsTest.h"

namespace settings_testing {
namespace {

class AboutTest : public SettingsTest {
protected:
    void TearDown() override
    {
        // Restored before the base TearDown, so later tests see the bundle's own version.
        platform::BundleInfo::setValue("CFBundleShortVersionString", version_);
        SettingsTest::TearDown();
    }
    std::shared_ptr<AboutViewController> open()
    {
        openSettings();
        tapRow("关于我们");
        // Returns null when the top screen is not an AboutViewController, which is why callers
        // assert on the result.
        return std::dynamic_pointer_cast<AboutViewController>(driver.topScreen()->sharedController());
    }

private:
    // Initialised when the fixture is constructed, before the test body sets "2.1".
    std::string version_ = platform::BundleInfo::value("CFBundleShortVersionString");
};

TEST_F(AboutTest, ShowsTheShortVersionTheLogoAndTheContactLines)
{
    platform::BundleInfo::setValue("CFBundleShortVersionString", "2.1");
    auto about = open();
    ASSERT_TRUE(about) << driver.dump();
    EXPECT_EQ(about->title(), "关于我们");
    EXPECT_TRUE(driver.hasText("版本号：2.1")) << driver.dump();
    ASSERT_TRUE(about->logo->image());
    EXPECT_EQ(about->logo->image()->name(), "logo");
    // The contact line joins fixed text with kTelephone.
    EXPECT_TRUE(driver.hasText(std::string("微信号：Lunavy  电话：") + AboutViewController::kTelephone));
    EXPECT_TRUE(driver.hasText(AboutViewController::kCompany));

    // Centred; the link group from the bottom, logo and version from the top.
    const ui::Rect screen = ui::Screen::bounds();
    // Each checked view must have its horizontal centre at half the view's width.
    const double middle = about->view()->bounds().width() / 2;
    for (const auto& view : std::vector<std::shared_ptr<ui::View>>{about->logo, about->versionLabel,
                                                                   about->agreementLink, about->contactLines[4]}) {
        EXPECT_DOUBLE_EQ(view->frame().minX() + view->frame().width() / 2, middle);
    }
    // The logo starts a fifth of the way down the screen; on a 667-point screen that is 133.4.
    EXPECT_DOUBLE_EQ(about->logo->frame().minY(), screen.height() / 5);
    EXPECT_DOUBLE_EQ(about->agreementLink->frame().minY(), screen.height() - 290);
    EXPECT_DOUBLE_EQ(about->contactLines[1]->frame().minY(), screen.height() - 229 + 25);
    EXPECT_DOUBLE_EQ(about->contactLines[4]->frame().minY(), screen.height() - 229 + 25 + 20 + 30 + 20);
}

TEST_F(AboutTest, TheAgreementLinkPresentsTheAgreementInItsOwnContainer)
{
    auto about = open();
    ASSERT_TRUE(about);
    driver.tap("Lunavy用户协议");
    finish();
    auto* container = presentedContainer();
    ASSERT_TRUE(container) << driver.dump();
    auto shown = container->nq_viewControllers();
    ASSERT_EQ(shown.size(), 1u);
    // The container holds exactly one screen, the agreement page.
    EXPECT_EQ(shown[0]->className(), "PomarProtocolViewController");
    EXPECT_EQ(shown[0]->title(), "Lunavy协议");
    // The about page stays underneath on the Me tab's stack.
    EXPECT_EQ(selectedTabScreens(),
              (std::vector<std::string>{"WJMineViewController", "SettingViewController", "AboutViewController"}));

    // Back dismisses the whole container, leaving nothing presented.
    driver.tap("返回");
    finish();
    EXPECT_FALSE(presentedContainer());
}

}  // namespace
}  // namespace settings_testing
