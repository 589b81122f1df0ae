/*
 * Tests the dropdown menu, which takes a content controller, is shown from a source button, and
 * places its content in a container hanging from the button's bottom edge. The openTitles helper
 * builds a three-row title list and links list and menu both ways, setMenu before
 * setContentController. It can record chosen row indexes and shows the menu with or without
 * animation. Tests check placement for each orientation value, closing on a choice or an outside
 * touch, row heights, closing when the owning screen leaves the window, and that the fixed-look
 * menu behaves the same.
 */
#include "foundation/menus/TvDropdownMenu.h"

#include <gtest/gtest.h>

#include <functional>

#include "foundation/menus/TvDropDownMenuCell.h"
#include "foundation/menus/TvDropDownMenuWithImageVc.h"
#include "foundation/menus/TvTitleMenuViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "tests/platform/ui/UiTest.h"

namespace {

class DropdownMenuTest : public ui_test::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        screen = std::make_shared<ui::ViewController>();
        show(screen);
        // The source is 40 wide and 44 high at x 150, y 20, so its bottom edge is at 64;
        // containers are measured against it.
        source = ui::Button::create(ui::ButtonType::Custom, ui::Rect(150, 20, 40, 44));
        source->setTitle("more");
        screen->view()->addSubview(source);
    }
    std::shared_ptr<TvDropdownMenu> openTitles(unsigned placement, bool animated, std::vector<int>* chosen,
                                               double width = 100)
    {
        auto menu = TvDropdownMenu::menu();
        menu->setOrendation(placement);
        menu->setBackGroundImage(platform::Image::named("msg_navbar_dropdownlist"));
        auto list = std::make_shared<TvTitleMenuViewController>();
        list->titleDataSourceArr = {"全部", "只看男", "只看女"};
        // The list holds the menu so that a chosen row can close it.
        list->setMenu(menu);
        if (chosen) {
            list->myMenuTitleBlock = [chosen](int index) { chosen->push_back(index); };
        }
        // Content width sets the container width: the container adds 10 on each side, so 130 gives
        // the 150 checked below.
        list->view()->setFrame(ui::Rect(0, 0, width, 150));
        menu->setContentController(list);
        if (animated) {
            menu->showFromWithAnimation(source);
        } else {
            menu->showFrom(source);
        }
        driver.settle();
        return menu;
    }

    std::shared_ptr<ui::ViewController> screen;
    std::shared_ptr<ui::Button> source;
};

TEST_F(DropdownMenuTest, ContainerPlacementForEachOrientation)
{
    struct Case {
        unsigned placement;
        bool animated;
        double left;  // NAN: centred under the source
    };
    const double W = ui::Screen::bounds().width();
    // Orientation 2 puts the container's right edge 4 points from the screen edge (x = W − 154 for
    // width 150). Orientation 1 centres it under the source. Orientation 0 puts it at x 5, or x 0
    // when animated. The unlisted value 7 lands like 0 without animation.
    for (const Case& c : {Case{2, false, W - 154}, Case{2, true, W - 154}, Case{1, false, NAN},
                          Case{0, false, 5}, Case{0, true, 0}, Case{7, false, 5}}) {
        auto menu = openTitles(c.placement, c.animated, nullptr, 130);
        auto container = menu->containerView();
        EXPECT_EQ(container->width(), 150) << c.placement;
        EXPECT_EQ(container->height(), 165) << "15 above the content, nothing below";
        EXPECT_EQ(container->y(), source->bottom()) << c.placement;
        if (std::isnan(c.left)) {
            EXPECT_EQ(container->centerX(), source->centerX());
        } else {
            EXPECT_EQ(container->x(), c.left) << c.placement << c.animated;
        }
        // The content sits 10 in and 15 down inside the container at its own size, which makes the
        // container 150 + 15 = 165 high.
        EXPECT_EQ(menu->content()->frame(), ui::Rect(10, 15, 130, 150));
        menu->dismiss();
        driver.settle();
        EXPECT_EQ(menu->superview(), nullptr);
    }
}

TEST_F(DropdownMenuTest, RowChoiceRunsTheClosureBeforeClosingAndOutsideTouchesOnlyClose)
{
    std::vector<int> chosen;
    auto menu = openTitles(2, true, &chosen);
    // The source button is rotated half a turn while the menu is open.
    EXPECT_EQ(source->transform(), platform::AffineTransform::rotation(M_PI)) << "the arrow turns while open";
    // The index is checked right after the tap and before settle lets the close run, so the
    // closure has already run first.
    driver.tap("只看女");
    EXPECT_EQ(chosen, std::vector<int>{2});
    driver.settle();
    EXPECT_EQ(menu->superview(), nullptr);
    EXPECT_EQ(source->transform(), platform::AffineTransform()) << "and back when closed";

    // The second point lies in the container's top band: the source's bottom is 64 and the content
    // begins 15 lower at 79, so y 70 is above the content, and a touch there still only closes.
    for (ui::Point outside : {ui::Point{20, 400}, ui::Point{ui::Screen::bounds().width() - 104 + 3, 70}}) {
        auto again = openTitles(2, false, &chosen);
        driver.tapAt(outside);
        driver.settle();
        EXPECT_EQ(again->superview(), nullptr);
    }
    EXPECT_EQ(chosen, std::vector<int>{2}) << "outside touches choose nothing";
}

TEST_F(DropdownMenuTest, ListRowHeights)
{
    // A cell height of 0 falls back to 50-point rows, while a nonzero value such as 30 is used as
    // given.
    for (auto [cellHeight, rowHeight] : {std::pair{0.0, 50.0}, {30.0, 30.0}}) {
        auto list = std::make_shared<TvTitleMenuViewController>();
        list->cellHeight = cellHeight;
        list->titleDataSourceArr = {"a", "b"};
        list->view()->setFrame(ui::Rect(0, 0, 100, 200));
        screen->view()->addSubview(list->view());
        driver.settle();
        // The second row's top equals the height of the first row.
        EXPECT_EQ(list->tableView()->rectForRowAtIndexPath(ui::IndexPath::forRow(1, 0)).y(), rowHeight);
        list->view()->removeFromSuperview();
    }
    auto icons = std::make_shared<TvDropDownMenuWithImageVc>();
    icons->titleDataSourceArr = {"发起群聊", "添加朋友"};
    icons->imageDataSourceArr = {platform::Image::named("menu_group"), platform::Image::named("menu_add")};
    std::vector<int> chosen;
    icons->TvMenuBlock = [&](int index) { chosen.push_back(index); };
    auto menu = TvDropdownMenu::menu();
    menu->setOrendation(2);
    icons->setMenu(menu);
    icons->view()->setFrame(ui::Rect(0, 0, 130, 88));
    menu->setContentController(icons);
    menu->showFrom(source);
    driver.settle();
    auto cell = std::dynamic_pointer_cast<TvDropDownMenuCell>(
        icons->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(1, 0)));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->titleLabel()->text(), "添加朋友");
    EXPECT_EQ(cell->indicatorImageView()->image(), icons->imageDataSourceArr[1]);
    // Rows in the icon list are 44 points high, so row 1 starts at 44.
    EXPECT_EQ(icons->tableView()->rectForRowAtIndexPath(ui::IndexPath::forRow(1, 0)).y(), 44);
    driver.tap("添加朋友");
    // A tap on an icon row passes index 1 to the block and closes the menu.
    driver.settle();
    EXPECT_EQ(chosen, std::vector<int>{1});
    EXPECT_EQ(menu->superview(), nullptr);
}

// The menu belongs to the screen whose bar holds its button: when that
// screen leaves the window (popped, covered by a push, another root), the
// menu goes at once, its arrow turned back, and a row chosen on it after
// that runs nothing.
TEST_F(DropdownMenuTest, GoesWithTheScreenWhoseBarHoldsItsButtonAndAChoiceAfterThatRunsNothing)
{
    struct Case {
        const char* name;
        std::function<void(ui::NavigationController&)> away;
    };
    // Three ways the topic screen leaves the window; the third replaces the window's root, which
    // takes away the whole navigation stack.
    const Case cases[] = {
        {"popped", [](ui::NavigationController& nav) { nav.popViewController(false); }},
        {"covered by a push",
         [](ui::NavigationController& nav) { nav.pushViewController(std::make_shared<ui::ViewController>(), false); }},
        {"the window shows another root",
         [this](ui::NavigationController&) { window->setRootViewController(std::make_shared<ui::ViewController>()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh navigation stack with the topic screen pushed on top, so a pop
        // removes it along with its bar button.
        auto nav = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
        show(nav);
        auto topic = std::make_shared<ui::ViewController>();
        nav->pushViewController(topic, false);
        auto more = ui::Button::create(ui::ButtonType::Custom, ui::Rect(0, 0, 44, 44));
        topic->navigationItem().setRightBarButtonItem(ui::BarButtonItem::withCustomView(more));
        driver.settle();
        // Guards the premise that the bar button is on screen before the menu is shown from it.
        ASSERT_TRUE(more->window());

        std::vector<int> chosen;
        auto menu = TvDropdownMenu::menu();
        auto list = std::make_shared<TvTitleMenuViewController>();
        list->titleDataSourceArr = {"倒序查看", "只看楼主", "举报"};
        list->setMenu(menu);
        list->myMenuTitleBlock = [&chosen](int index) { chosen.push_back(index); };
        list->view()->setFrame(ui::Rect(0, 0, 130, 150));
        menu->setContentController(list);
        menu->showFromWithAnimation(more);
        driver.settle();
        ASSERT_TRUE(menu->screenStays());

        c.away(*nav);
        // The change is reported at once, before any settle.
        EXPECT_FALSE(menu->screenStays());
        driver.settle();
        EXPECT_EQ(menu->superview(), nullptr) << "it went by itself";
        EXPECT_FALSE(driver.hasText("举报"));
        EXPECT_EQ(more->transform(), platform::AffineTransform());
        // Selecting a row directly, as a late table callback would, must not reach the closure.
        list->didSelectRowAtIndexPath(*list->tableView(), ui::IndexPath::forRow(2, 0));
        EXPECT_TRUE(chosen.empty()) << "a choice once its screen went runs nothing";
    }
}

// The fixed-look menu is the same component: it goes with its screen too.
TEST_F(DropdownMenuTest, TheFixedLookIsTheSameMenu)
{
    auto fixed = DropdownMenu::menu();
    // The fixed-look menu converts to a TvDropdownMenu pointer, so the tests below see one
    // component under two names.
    std::shared_ptr<TvDropdownMenu> same = fixed;
    auto content = std::make_shared<ui::View>(ui::Rect(0, 0, 80, 40));
    fixed->setContent(content);
    fixed->showFrom(source);
    driver.settle();
    EXPECT_EQ(fixed->containerView()->image()->name(), "profile_others_navbar_dropdown");
    // Fixed look: the content sits 5 in and 10 down, and 10 + 40 leaves 5 below it in the 55-point
    // container, which hangs 8 below the source and is centred 30 points left of it.
    EXPECT_EQ(content->frame(), ui::Rect(5, 10, 80, 40));
    EXPECT_EQ(fixed->containerView()->height(), 55);
    EXPECT_EQ(fixed->containerView()->y(), source->bottom() + 8);
    EXPECT_EQ(fixed->containerView()->centerX(), source->centerX() - 30);
    EXPECT_EQ(fixed->alpha(), 1) << "no fade";
    // Replacing the root removes the source's screen, so the menu goes with it.
    window->setRootViewController(std::make_shared<ui::ViewController>());
    driver.settle();
    EXPECT_EQ(same->superview(), nullptr);
}

}  // namespace
