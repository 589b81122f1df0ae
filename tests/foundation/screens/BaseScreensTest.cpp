/*
 * Checks two behaviours of screens built on the base classes. List screens are expected to get a
 * footer view, zero separator insets on the table and each cell, and no selection left after a
 * tap. Content of a plain screen is expected to start right under the navigation bar. Each screen
 * is shown inside an NqNavigationController and given one advance before it is read.
 */
#include <gtest/gtest.h>

#include "foundation/screens/BaseTableViewController.h"
#include "foundation/screens/BaseViewController.h"
#include "foundation/screens/NqNavigationController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "tests/platform/ui/UiTest.h"

namespace {

// Three plain cells, enough for the visible-cells count and per-cell inset checks.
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
    // Places a label at the top of the view, so its window position shows where content begins.
    void viewDidLoad() override
    {
        BaseViewController::viewDidLoad();
        first = std::make_shared<ui::Label>(ui::Rect{0, 0, 200, 20});
        first->setText("第一行");
        view()->addSubview(first);
    }
};

class BaseScreensTest : public ui_test::UiTest {
protected:
    void showInContainer(const std::shared_ptr<ui::ViewController>& screen)
    {
        show(NqNavigationController::create(screen));
    }
};

TEST_F(BaseScreensTest, ListScreensRunSeparatorsEdgeToEdgeAndDeselectATappedRow)
{
    // Runs once per system version, because separator insets are expected cleared on both while
    // the table's layout margins are expected cleared only on 9.3.
    for (const char* version : {"9.3", "7.1"}) {
        SCOPED_TRACE(version);
        ui::Application::setSystemVersion(version);
        auto screen = std::make_shared<ThreeRows>();
        showInContainer(screen);
        advance(1);
        auto table = screen->tableView();
        ASSERT_NE(table->tableFooterView(), nullptr);
        EXPECT_EQ(table->separatorInset(), ui::EdgeInsets{});
        // The comparison is true only for 9.3; on 7.1 the table's margins are expected left as
        // they are.
        EXPECT_EQ(table->layoutMargins() == ui::EdgeInsets{}, std::string(version) == "9.3");
        auto cells = table->visibleCells();
        ASSERT_EQ(cells.size(), 3u);
        for (const auto& cell : cells) {
            EXPECT_EQ(cell->separatorInset(), ui::EdgeInsets{});
            EXPECT_EQ(cell->layoutMargins(), ui::EdgeInsets{});
        }
        // After a tap and one advance, no row stays selected.
        driver.selectRow(1);
        advance(1);
        EXPECT_FALSE(table->indexPathForSelectedRow());
    }
}

TEST_F(BaseScreensTest, ScreensStartBelowTheBar)
{
    auto screen = std::make_shared<Labelled>();
    showInContainer(screen);
    advance(1);
    ui::Rect inWindow = screen->first->convertRectToView(screen->first->bounds(), window.get());
    auto bar = screen->navigationController()->navigationBar();
    ui::Rect barInWindow = bar->convertRectToView(bar->bounds(), window.get());
    // The label's top in window coordinates must equal the bar's bottom, so content starts exactly
    // below the bar, neither under it nor after a gap.
    EXPECT_EQ(inWindow.origin.y, barInWindow.origin.y + barInWindow.size.height);
    EXPECT_TRUE(driver.hasText("第一行"));
}

}  // namespace
