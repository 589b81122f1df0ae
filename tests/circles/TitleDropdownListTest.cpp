/*
 * Opens the title dropdown list through its registered route inside a TvDropdownMenu popover
 * anchored to a button, and checks highlighting, taps and closing. open() relies on SetUp, which
 * registers the routes and shows the opener with its source button. Each call builds a fresh menu
 * and list, and the callback it installs records the chosen row and whether the popover was still
 * shown. TearDown resets the routes so registrations don't carry over into other tests.
 */
#include <gtest/gtest.h>

#include "circles/CirclesRoutes.h"
#include "circles/compose/WJPostDropdownMenuWithTitleVC.h"
#include "foundation/routes/ScreenRoutes.h"
#include "foundation/menus/TvDropdownMenu.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"
#include "tests/circles/ForumScreenTest.h"

using namespace forum_testing;

namespace {

// The list as the home header opens it through its route: "恋爱期", "单身期" in a 90 by 90 popover.
class TitleDropdownListTest : public ForumScreenTest {
protected:
    void SetUp() override
    {
        ForumScreenTest::SetUp();
        registerCirclesRoutes();
        auto opener = std::make_shared<ui::ViewController>();
        showInTab(opener);
        source = ui::Button::create(ui::ButtonType::Custom, ui::Rect(20, 80, 80, 30));
        source->setTitle("状态");
        opener->view()->addSubview(source);
        driver.settle();
    }
    void TearDown() override
    {
        routes::resetAll();
        ForumScreenTest::TearDown();
    }
    // Opens the list with `titles` and `selected`; taps are recorded.
    void open(const std::vector<std::string>& titles, int64_t selected)
    {
        menu = TvDropdownMenu::menu();
        menu->setOrendation(0);
        // The route must resolve to an opening handle; the setters below configure the list before
        // the menu shows it.
        auto opening = routes::open<routes::WJPostDropdownMenuWithTitleVC>();
        ASSERT_TRUE(opening);
        opening->setTitleDataSourceArr(titles);
        opening->setMenu(menu);
        opening->setSelectedRow(selected);
        opening->setTvMenuBlock([this](int64_t row) {
            // The popover is still up while the opener hears of the choice.
            calls.push_back(std::to_string(row) + (menu->superview() ? " open" : " closed"));
        });
        // The screen behind the route must be this list class; a failed cast stops the test.
        list = std::dynamic_pointer_cast<WJPostDropdownMenuWithTitleVC>(opening.screen());
        ASSERT_TRUE(list);
        // The list's view is sized to the 90 by 90 popover before it becomes the menu's content.
        list->view()->setFrame({0, 0, 90, 90});
        menu->setContentController(list);
        menu->showFrom(source);
        driver.settle();
    }
    std::vector<platform::Color> titleColors()
    {
        std::vector<platform::Color> colors;
        for (int row = 0; row < list->tableView()->numberOfRowsInSection(0); ++row) {
            auto cell = std::dynamic_pointer_cast<PostDropDownMenuCell>(list->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0)));
            // A row without the expected cell class yields clear, so the comparison fails rather
            // than skipping the row.
            colors.push_back(cell ? cell->titleLabel()->textColor() : platform::Color::clear());
        }
        return colors;
    }

    std::shared_ptr<ui::Button> source;
    std::shared_ptr<TvDropdownMenu> menu;
    std::shared_ptr<WJPostDropdownMenuWithTitleVC> list;
    std::vector<std::string> calls;
};

const platform::Color kHighlight = platform::Color::rgb(247, 227, 137);
const platform::Color kWhite = platform::Color::white();

TEST_F(TitleDropdownListTest, TheCurrentRowIsHighlighted)
{
    struct Case {
        int64_t selected;
        std::vector<platform::Color> colors;
    };
    // Rows 0 and 1 highlight their own title; 5 and −1 lie outside the two rows and highlight
    // none.
    for (const auto& c : {Case{0, {kHighlight, kWhite}}, Case{1, {kWhite, kHighlight}}, Case{5, {kWhite, kWhite}},
                          Case{-1, {kWhite, kWhite}}}) {
        SCOPED_TRACE(c.selected);
        open({"恋爱期", "单身期"}, c.selected);
        EXPECT_TRUE(driver.hasText("恋爱期"));
        EXPECT_EQ(titleColors(), c.colors);
        // Rows are 45 points high.
        EXPECT_DOUBLE_EQ(list->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0))->height(), 45);
        // Dismissed between cases so the next open() starts with no popover.
        menu->dismiss();
        driver.settle();
    }
}

TEST_F(TitleDropdownListTest, ATapCallsBackThenCloses)
{
    open({"恋爱期", "单身期"}, 0);
    auto cell = std::dynamic_pointer_cast<PostDropDownMenuCell>(list->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(1, 0)));
    driver.tap("单身期");
    // Highlighted at once, though the opener changed nothing.
    EXPECT_EQ(cell->titleLabel()->textColor(), kHighlight);
    driver.settle();
    // The callback ran before the popover was removed; afterwards the menu has left the view
    // hierarchy and its titles are gone.
    EXPECT_EQ(calls, std::vector<std::string>{"1 open"});
    EXPECT_FALSE(menu->superview());
    EXPECT_FALSE(driver.hasText("单身期"));

    // The current row again: still called, still closed.
    calls.clear();
    open({"恋爱期", "单身期"}, 0);
    driver.tap("恋爱期");
    driver.settle();
    EXPECT_EQ(calls, std::vector<std::string>{"0 open"});
    EXPECT_FALSE(menu->superview());
}

TEST_F(TitleDropdownListTest, ATouchOutsideClosesWithoutACall)
{
    // An empty title list gives a table with no rows, which must still close on an outside touch.
    for (const auto& titles : {std::vector<std::string>{"恋爱期", "单身期"}, std::vector<std::string>{}}) {
        SCOPED_TRACE(titles.size());
        open(titles, 0);
        EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), int(titles.size()));
        // A point well outside the 90 by 90 popover.
        driver.tapAt({300, 500});
        driver.settle();
        EXPECT_FALSE(menu->superview());
        // Closing from outside never reaches the row callback.
        EXPECT_TRUE(calls.empty());
    }
}

}  // namespace
