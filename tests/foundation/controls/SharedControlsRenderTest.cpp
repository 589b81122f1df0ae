/*
 * Builds one shown screen holding a custom button, a multiple-choice tag selector, a half-filled
 * progress bar, a comment toolbar with its face button tapped, a dropdown menu opened from the
 * button and a hint. It then renders the whole screen to a PNG and reads the file back to check
 * its pixel size. Everything hangs off a single view controller, and the driver settles between
 * steps so each interaction has taken effect before the next one and before the capture.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "foundation/controls/QSSelectView.h"
#include "foundation/input/QvCommentToolBar.h"
#include "foundation/menus/TvDropDownMenuWithImageVc.h"
#include "foundation/menus/TvDropdownMenu.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "foundation/controls/ZDProgressView.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Render.h"
#include "tests/platform/ui/UiTest.h"

namespace {

using SharedControlsRenderTest = ui_test::UiTest;

// Draws one screen holding several shared controls. The picture goes to
// $LUNAVY_SNAPSHOT_DIR when set (for a look by eye), else to a temp folder.
TEST_F(SharedControlsRenderTest, ScreenWithSeveralControlsRendersToPng)
{
    auto screen = std::make_shared<ui::ViewController>();
    show(screen);
    auto& root = *screen->view();
    root.setBackgroundColor(platform::Color::rgb(242, 242, 242));

    // At x 315 with width 50 the button ends at 365, inside the 375-point width the toolbar below
    // spans.
    auto more = ui::Button::create(ui::ButtonType::Custom, ui::Rect(315, 20, 50, 44));
    more->setTitle("更多");
    more->setTitleColor(platform::Color::black());
    root.addSubview(more);

    auto tags = std::make_shared<QSSelectView>(ui::Rect(10, 80, 355, 150));
    root.addSubview(tags);
    tags->setIsMultipleSelect(true);
    tags->setMaxNumber(5);
    tags->setDataArray({"阳光", "幽默风趣", "温柔体贴", "爱运动", "读书", "旅行摄影", "宅", "电影", "音乐"});
    // Both words match tag titles as whole words, so two tags start selected, within the maximum
    // of 5 set just above.
    tags->setSelectStr("幽默风趣 读书");

    auto progress = std::make_shared<ZDProgressView>(ui::Rect(98, 250, 178, 32));
    progress->setText("正在下载...");
    progress->setPrsColor(platform::Color::rgb(248, 215, 28));
    progress->setNoColor(platform::Color::white());
    progress->setProgress(0.5);
    root.addSubview(progress);

    // Placing the bar at root.height() minus its own 44 points keeps it on the bottom edge
    // whatever the screen height is.
    auto bar = std::make_shared<QvCommentToolBar>(ui::Rect(0, root.height() - 44, 375, 44));
    bar->setBackgroundColor(platform::Color::rgb(242, 242, 242));
    bar->setInputTextViewPlaceHolder("输入评论...");
    root.addSubview(bar);
    // Settling before and after the tap lets the tap land on a laid-out button, and lets its
    // result appear in the drawing.
    driver.settle();
    driver.tap(*bar->faceButton());
    driver.settle();

    auto menu = TvDropdownMenu::menu();
    menu->setOrendation(2);
    menu->setBackGroundImage(platform::Image::named("msg_navbar_dropdownlist"));
    auto list = std::make_shared<TvDropDownMenuWithImageVc>();
    list->titleDataSourceArr = {"发起群聊", "添加朋友", "扫一扫"};
    list->imageDataSourceArr = {platform::Image::named("menu_group"), platform::Image::named("menu_add"),
                                platform::Image::named("menu_scan")};
    list->setMenu(menu);
    list->view()->setFrame(ui::Rect(0, 0, 130, 132));
    menu->setContentController(list);
    menu->showFrom(more);
    showHint("已复制");
    // The longer settle gives the menu and the hint time to show before the screen is drawn.
    driver.settle(0.5);

    const char* dir = std::getenv("LUNAVY_SNAPSHOT_DIR");
    const std::string folder = dir ? dir : std::filesystem::temp_directory_path().string();
    const std::string path = folder + "/shared_controls.png";
    ASSERT_TRUE(ui::renderScreenToPng(path));
    auto picture = platform::Image::fromFile(path);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->pixelWidth(), 750);
    EXPECT_EQ(picture->pixelHeight(), 1334);
    // The file is kept only when it went to the named folder; a copy written to the temp folder is
    // removed.
    if (!dir) {
        std::filesystem::remove(path);
    }
}

}  // namespace
