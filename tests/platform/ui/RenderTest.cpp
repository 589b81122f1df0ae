#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Render.h"
#include "platform/ui/TabBarController.h"
#include "tests/platform/ui/UiTest.h"

using namespace ui;

namespace {

class RenderTest : public ui_test::UiTest {};

TEST_F(RenderTest, BarsCornersBordersAndHiddenViewsAreDrawnAsLaidOut)
{
    auto home = std::make_shared<ViewController>();
    home->setTitle("首页");
    auto nav = std::make_shared<NavigationController>(home);
    auto tabs = std::make_shared<TabBarController>();
    auto forum = std::make_shared<ViewController>();
    forum->setTitle("论坛");
    forum->tabBarItem().setBadgeValue("5");
    tabs->setViewControllers({nav, forum});
    show(tabs);
    home->view()->setBackgroundColor(Color::white());
    auto card = std::make_shared<View>(Rect(20, 100, 200, 100));
    card->setBackgroundColor(Color::red());
    card->setCornerRadius(20);
    card->setClipsToBounds(true);
    card->setBorder(4, Color::blue());
    auto hidden = std::make_shared<View>(Rect(250, 100, 100, 100));
    hidden->setBackgroundColor(Color::green());
    hidden->setHidden(true);
    home->view()->addSubview(card);
    home->view()->addSubview(hidden);
    driver.settle();

    platform::Canvas canvas(Screen::bounds().size, 2);
    renderWindows(canvas, Window::visibleWindows());
    if (const char* keep = std::getenv("LUNAVY_KEEP_RENDERS")) {
        canvas.writePng(std::string(keep) + "/tabs.png");
    }
    EXPECT_EQ(canvas.pixelAt({120, 150}), Color::red());           // inside the card
    EXPECT_EQ(canvas.pixelAt({120, 101}), Color::blue());          // its border
    EXPECT_EQ(canvas.pixelAt({21, 101}), Color::white());          // a rounded corner cut away
    EXPECT_EQ(canvas.pixelAt({300, 150}), Color::white());         // the hidden view is not drawn
    EXPECT_GT(canvas.pixelAt({10, 40}).r, 0.9);                    // the light navigation bar
    platform::Color tabBar = canvas.pixelAt({5, 640});
    EXPECT_GT(tabBar.r, 0.9);
    EXPECT_LT(canvas.pixelAt({375 * 0.75 + 15, 620}).g, 0.5);      // the red badge on the second tab
}

// A light screen in front turns the status bar's text white; the tab bar's
// hairline stays over anything put into the bar.
TEST_F(RenderTest, StatusBarFollowsTheScreenInFrontAndTheTabBarKeepsItsHairline)
{
    struct LightScreen : ViewController {
        StatusBarStyle preferredStatusBarStyle() const override { return StatusBarStyle::LightContent; }
    };
    auto dark = std::make_shared<LightScreen>();
    auto plain = std::make_shared<ViewController>();
    auto tabs = std::make_shared<TabBarController>();
    tabs->setViewControllers({std::make_shared<NavigationController>(plain), std::make_shared<NavigationController>(dark)});
    show(tabs);
    dark->view()->setBackgroundColor(Color::black());
    plain->view()->setBackgroundColor(Color::black());
    // A white ground inserted into the bar, as the application's tab bar does.
    auto ground = std::make_shared<View>(tabs->tabBar()->bounds());
    ground->setBackgroundColor(Color::white());
    tabs->tabBar()->insertSubview(ground, 0);
    driver.settle();

    auto render = [] {
        auto canvas = std::make_shared<platform::Canvas>(Screen::bounds().size, 2);
        renderWindows(*canvas, Window::visibleWindows());
        return canvas;
    };
    // The clock's text (the navigation bar is light, so look into the status bar's dark text).
    auto clockInk = [](platform::Canvas& canvas) {
        double darkest = 1;
        for (double x = 170; x < 205; x += 0.5) {
            for (double y = 4; y < 16; y += 0.5) {
                platform::Color c = canvas.pixelAt({x, y});
                darkest = std::min(darkest, c.r + c.g + c.b);
            }
        }
        return darkest;
    };
    EXPECT_EQ(effectiveStatusBarStyle(), StatusBarStyle::Default);
    auto first = render();
    EXPECT_LT(clockInk(*first), 0.5) << "dark text over the light bar";
    double hairlineY = tabs->tabBar()->frame().minY() + 0.25;
    platform::Color hairline = first->pixelAt({100, hairlineY});
    EXPECT_LT(hairline.r, 0.8) << "the hairline is drawn over the bar's white ground";
    EXPECT_GT(first->pixelAt({100, hairlineY + 2}).r, 0.95);

    tabs->setSelectedIndex(1);
    driver.settle();
    EXPECT_EQ(effectiveStatusBarStyle(), StatusBarStyle::LightContent);
}

// The sheet's rows are parted by hairlines, cancel stands apart, and the
// whole keeps a margin from the screen's bottom edge.
TEST_F(RenderTest, ActionSheetRowsHaveSeparatorsAndABottomMargin)
{
    auto screen = std::make_shared<ViewController>();
    show(screen);
    screen->view()->setBackgroundColor(Color::white());
    auto sheet = ActionSheet::create("选择图像", {}, std::string("取消"), std::nullopt, {"拍照", "从相册选择"});
    sheet->showInView(screen->view().get());
    driver.settle();
    auto photo = driver.find("拍照");
    auto album = driver.find("从相册选择");
    auto cancel = driver.find("取消");
    ASSERT_TRUE(photo && album && cancel);
    Rect a = photo->convertRectToView(photo->bounds(), nullptr);
    Rect b = album->convertRectToView(album->bounds(), nullptr);
    Rect c = cancel->convertRectToView(cancel->bounds(), nullptr);
    EXPECT_NEAR(Screen::bounds().height() - c.maxY(), 8, 0.01) << "bottom margin";
    EXPECT_GE(c.minY() - b.maxY(), 8) << "cancel stands apart";
    EXPECT_GT(b.minY(), a.maxY()) << "a separator between the rows";
    platform::Canvas canvas(Screen::bounds().size, 2);
    renderWindows(canvas, Window::visibleWindows());
    platform::Color line = canvas.pixelAt({b.midX(), (a.maxY() + b.minY()) / 2});
    platform::Color row = canvas.pixelAt({b.midX() + 100, b.midY()});
    EXPECT_LT(line.r, row.r - 0.05) << "the separator is darker than the rows";
}

// A label's shadow, the layer's (blurred by its radius) or the text's own,
// falls from its glyphs: the box around them stays clear. A view with an
// opaque background casts its box.
TEST_F(RenderTest, ShadowsFallFromTheGlyphsAndFromOpaqueBoxes)
{
    struct Case {
        const char* what;
        std::function<void(Label&)> shade;
    };
    const Case cases[] = {
        {"the layer's shadow", [](Label& label) { label.setShadow(Color::black(), 0.8, Size{0, 6}, 2); }},
        {"the text's shadow",
         [](Label& label) {
             label.setShadowColor(Color::black().withAlpha(0.6));
             label.setShadowOffset(Size{0, 6});
         }},
    };
    // A neutral grey: the shadow; the red text and its soft edges are not grey.
    auto isShade = [](platform::Color c) { return c.r < 0.9 && std::abs(c.r - c.g) < 0.03 && std::abs(c.g - c.b) < 0.03; };
    auto shadePixels = [&](platform::Canvas& canvas, const Rect& rect) {
        int count = 0;
        for (double y = rect.minY(); y < rect.maxY(); y += 0.5) {
            for (double x = rect.minX(); x < rect.maxX(); x += 0.5) {
                count += isShade(canvas.pixelAt({x, y})) ? 1 : 0;
            }
        }
        return count;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto screen = std::make_shared<ViewController>();
        show(screen);
        screen->view()->setBackgroundColor(Color::white());
        auto label = std::make_shared<Label>(Rect(20, 100, 300, 60));
        label->setFont(platform::Font::systemFont(40));
        label->setTextColor(Color::red());
        label->setText("一二");
        c.shade(*label);
        screen->view()->addSubview(label);
        auto card = std::make_shared<View>(Rect(20, 300, 100, 40));
        card->setBackgroundColor(Color::white());
        card->setShadow(Color::black(), 1, Size{0, 6}, 0);
        screen->view()->addSubview(card);
        driver.settle();

        platform::Canvas canvas(Screen::bounds().size, 2);
        renderWindows(canvas, Window::visibleWindows());
        EXPECT_GT(shadePixels(canvas, Rect(20, 100, 90, 70)), 20) << "the glyphs cast a shadow";
        EXPECT_EQ(shadePixels(canvas, Rect(130, 95, 195, 75)), 0) << "the label's box beside the glyphs stays clear";
        EXPECT_LT(canvas.pixelAt({70, 343}).r, 0.1) << "the opaque card casts its box";
    }
}

// A line taller than its label stays centred on it: the glyphs of a 20-point
// text in a 12-point-high label fill it from top to bottom instead of hanging
// from its top and losing their lower part.
TEST_F(RenderTest, ALineTallerThanItsLabelStaysCentred)
{
    auto screen = std::make_shared<ViewController>();
    show(screen);
    screen->view()->setBackgroundColor(Color::white());
    auto label = std::make_shared<Label>(Rect(20, 100, 100, 12));
    label->setFont(platform::Font::systemFont(20));
    label->setText("苏晴周知远");
    label->setClipsToBounds(true);
    screen->view()->addSubview(label);
    driver.settle();
    platform::Canvas canvas(Screen::bounds().size, 2);
    renderWindows(canvas, Window::visibleWindows());
    auto inkInRow = [&](double y) {
        for (double x = 20; x < 120; x += 0.5) {
            if (canvas.pixelAt({x, y}).r < 0.5) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(inkInRow(100.25)) << "the glyphs reach the label's top";
    EXPECT_TRUE(inkInRow(111.75)) << "the glyphs reach the label's bottom";
    EXPECT_FALSE(inkInRow(99.75)) << "clipped above";
    EXPECT_FALSE(inkInRow(112.25)) << "clipped below";
}

}  // namespace
