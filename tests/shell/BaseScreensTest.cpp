#include <cstdlib>
#include <filesystem>

#include "platform/ui/Application.h"
#include "platform/ui/KeyboardAvoider.h"
#include "platform/ui/Label.h"
#include "platform/ui/Render.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Window.h"
#include "foundation/screens/BaseTableViewController.h"
#include "foundation/screens/BaseViewController.h"
#include "foundation/screens/NqNavigationController.h"
#include "tests/shell/ShellTest.h"

namespace shell_testing {
namespace {

class ThreeRows : public BaseTableViewController {
public:
    int numberOfRowsInSection(ui::TableView&, int) override { return 3; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) override
    {
        auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "row");
        cell->textLabel()->setText("行" + std::to_string(indexPath.row));
        return cell;
    }
};

class Labelled : public BaseViewController {
public:
    std::shared_ptr<ui::Label> first;
    void viewDidLoad() override
    {
        BaseViewController::viewDidLoad();
        first = std::make_shared<ui::Label>(ui::Rect{0, 0, 200, 20});
        first->setText("第一行");
        view()->addSubview(first);
    }
};

using BaseScreensTest = ShellTest;

std::shared_ptr<ui::Window> showInContainer(const std::shared_ptr<ui::ViewController>& screen)
{
    auto window = std::make_shared<ui::Window>();
    window->setRootViewController(NqNavigationController::create(screen));
    window->makeKeyAndVisible();
    return window;
}

TEST_F(BaseScreensTest, ListScreensRunSeparatorsEdgeToEdgeAndDeselectATappedRow)
{
    for (const char* version : {"9.3", "7.1"}) {
        SCOPED_TRACE(version);
        ui::Application::setSystemVersion(version);
        auto screen = std::make_shared<ThreeRows>();
        auto window = showInContainer(screen);
        advance(1);
        auto table = screen->tableView();
        ASSERT_NE(table->tableFooterView(), nullptr);
        EXPECT_EQ(table->separatorInset(), ui::EdgeInsets{});
        EXPECT_EQ(table->layoutMargins() == ui::EdgeInsets{}, std::string(version) == "9.3");
        auto cells = table->visibleCells();
        ASSERT_EQ(cells.size(), 3u);
        for (const auto& cell : cells) {
            EXPECT_EQ(cell->separatorInset(), ui::EdgeInsets{});
            EXPECT_EQ(cell->layoutMargins(), ui::EdgeInsets{});
        }
        driver.selectRow(1);
        advance(1);
        EXPECT_FALSE(table->indexPathForSelectedRow());
    }
}

TEST_F(BaseScreensTest, ScreensStartBelowTheBar)
{
    auto screen = std::make_shared<Labelled>();
    auto window = showInContainer(screen);
    advance(1);
    ui::Rect inWindow = screen->first->convertRectToView(screen->first->bounds(), window.get());
    auto bar = screen->navigationController()->navigationBar();
    ui::Rect barInWindow = bar->convertRectToView(bar->bounds(), window.get());
    EXPECT_EQ(inWindow.origin.y, barInWindow.origin.y + barInWindow.size.height);
    EXPECT_TRUE(driver.hasText("第一行"));
}

TEST_F(BaseScreensTest, KeyboardAvoidanceIsSetUpAtLoadExceptForScreensWithTheirOwnInputBars)
{
    markLoggedIn();
    launch();
    auto& keyboard = ui::KeyboardAvoider::shared();
    EXPECT_TRUE(keyboard.isEnabled());
    EXPECT_TRUE(keyboard.shouldResignOnTouchOutside());
    EXPECT_TRUE(keyboard.isAutoToolbarEnabled());
    for (const char* screen : {"ChatViewController", "ReplyViewController", "ReplyDetailVC",
                               "ForumDetailViewController", "ForumFloorDetailVc", "ChatListViewController"}) {
        EXPECT_TRUE(keyboard.isDistanceHandlingDisabled(screen)) << screen;
        EXPECT_TRUE(keyboard.isToolbarDisabled(screen)) << screen;
    }
    EXPECT_FALSE(keyboard.isDistanceHandlingDisabled("ForumNoticeViewController"));
    EXPECT_TRUE(keyboard.isToolbarDisabled("ForumNoticeViewController"));
}

TEST_F(BaseScreensTest, TabBarOfAStoredLoginRendersToAPicture)
{
    markLoggedIn();
    launch();
    tabs().setSelectedIndex(1);
    advance(3);
    std::string path = home() + "/tabbar.png";
    if (const char* keep = std::getenv("LUNAVY_KEEP_RENDER")) {
        path = keep;
    }
    ASSERT_TRUE(ui::renderScreenToPng(path));
    EXPECT_GT(std::filesystem::file_size(path), 1000u);
}

}  // namespace
}  // namespace shell_testing
