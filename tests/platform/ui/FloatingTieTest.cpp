// What floats over a screen goes with it: the tie of a piece to the screen it
// was opened for, the sheets and alerts shown for a screen, and a picker
// presented for one, which goes as if cancelled.

#include <gtest/gtest.h>

#include <functional>

#include "platform/ui/AlertController.h"
#include "platform/ui/FloatingTie.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PopupAlert.h"
#include "platform/ui/PopupOverlay.h"
#include "platform/ui/PopupSheet.h"
#include "platform/ui/TabBarController.h"
#include "tests/platform/ui/UiTest.h"

namespace {

using ui::FloatingTie;

class FloatingTieTest : public ui_test::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        first = std::make_shared<ui::ViewController>();
        first->setTitle("一");
        nav = std::make_shared<ui::NavigationController>(first);
        nav->setTitle("首页");
        other = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
        other->setTitle("我的");
        tabs = std::make_shared<ui::TabBarController>();
        tabs->setViewControllers({nav, other});
        show(tabs);
        ui::PopupOverlay::prepare();
        // The screen in front, pushed over the first.
        screen = std::make_shared<ui::ViewController>();
        screen->setTitle("二");
        nav->pushViewController(screen, false);
        driver.settle();
    }

    std::shared_ptr<ui::ViewController> first;
    std::shared_ptr<ui::ViewController> screen;
    std::shared_ptr<ui::NavigationController> nav;
    std::shared_ptr<ui::NavigationController> other;
    std::shared_ptr<ui::TabBarController> tabs;
};

// A piece tied to the screen in front goes when the screen leaves the
// window however it leaves, and only then.
TEST_F(FloatingTieTest, APieceGoesWhenItsScreenLeavesTheWindowAndOnlyThen)
{
    struct Case {
        const char* name;
        std::function<void()> step;
        bool goes;
    };
    const Case cases[] = {
        {"popped", [&] { nav->popViewController(true); }, true},
        {"covered by a push", [&] { nav->pushViewController(std::make_shared<ui::ViewController>(), true); }, true},
        {"replaced",
         [&] {
             nav->setViewControllers({first, std::make_shared<ui::ViewController>()}, false);
         },
         true},
        {"another tab chosen", [&] { tabs->setSelectedIndex(1); }, true},
        {"covered by a presented screen",
         [&] { screen->presentViewController(std::make_shared<ui::ViewController>(), false); }, true},
        {"a view of it moves", [&] { screen->view()->addSubview(std::make_shared<ui::View>()); }, false},
        {"it leaves and comes back in one step",
         [&] {
             auto holder = screen->view()->superview();
             auto keep = screen->view();
             keep->removeFromSuperview();
             holder->addSubview(keep);
         },
         false},
        {"something presented for it",
         [&] {
             screen->presentViewController(
                 ui::AlertController::create("标题", "", ui::AlertControllerStyle::ActionSheet), false);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(ui::frontScreen(), screen.get());
        int left = 0;
        auto tie = FloatingTie::toFrontScreen([&left] { ++left; });
        ASSERT_TRUE(tie->holds());
        c.step();
        driver.settle();
        EXPECT_EQ(left, c.goes ? 1 : 0);
        EXPECT_EQ(tie->holds(), !c.goes);
        // Back as it was.
        if (tabs->presentedViewController()) {
            tabs->dismissViewController(false);
        }
        tabs->setSelectedIndex(0);
        screen = std::make_shared<ui::ViewController>();
        nav->setViewControllers({first, screen}, false);
        driver.settle();
    }
}

// A tie looks again at once: a choice made after the screen went, before
// the loop turned, finds it gone; a cut tie never runs its leave.
TEST_F(FloatingTieTest, HoldsLooksAtOnceAndACutTieNeverLeaves)
{
    int left = 0;
    auto tie = FloatingTie::toScreen(*screen, [&left] { ++left; });
    auto cut = FloatingTie::toScreen(*screen, [&left] { left += 10; });
    cut->cut();
    nav->popViewController(false);
    EXPECT_FALSE(tie->holds());
    EXPECT_EQ(left, 0) << "the leave runs on the loop";
    driver.settle();
    EXPECT_EQ(left, 1);
}

// A tie lets go when the window its anchor showed in ends, the anchor kept
// alive elsewhere: the anchor then shows nowhere, which is not where it
// showed, and the end of the window is a change of the tree that has the
// ties looked at.
TEST_F(FloatingTieTest, ATieLetsGoWhenItsWindowEnds)
{
    struct Anchor {
        std::shared_ptr<ui::View> view;  // kept past the window's end
        std::shared_ptr<ui::ViewController> screen;
    };
    struct Case {
        const char* name;
        std::function<Anchor(ui::Window&)> place;
    };
    const Case cases[] = {
        {"a view of the window",
         [](ui::Window& window) {
             auto anchor = std::make_shared<ui::View>();
             window.addSubview(anchor);
             return Anchor{anchor, nullptr};
         }},
        {"the screen at the window's root",
         [](ui::Window& window) {
             auto root = std::make_shared<ui::ViewController>();
             window.setRootViewController(root);
             return Anchor{nullptr, root};
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto window = std::make_shared<ui::Window>();
        window->setVisible(true);
        const Anchor anchor = c.place(*window);
        const ui::FloatOwner owner =
            anchor.view ? ui::FloatOwner::view(anchor.view) : ui::FloatOwner::screen(*anchor.screen);
        int left = 0;
        auto piece = std::make_shared<ui::View>();
        auto tie = ui::floatOver(*window, piece, owner, [&left] { ++left; });
        ASSERT_TRUE(tie);
        driver.settle();
        ASSERT_TRUE(tie->holds());
        ASSERT_EQ(left, 0);
        window.reset();
        EXPECT_FALSE(tie->holds());
        driver.settle();
        EXPECT_EQ(left, 1);
    }
}

// The bar button of a screen belongs to the screen whose bar it is on, and
// the screen in front is found down the containers.
TEST_F(FloatingTieTest, TheScreenShowingAViewAndTheScreenInFront)
{
    EXPECT_EQ(ui::screenShowing(*nav->navigationBar()), screen.get());
    EXPECT_EQ(ui::screenShowing(*screen->view()), screen.get());
    EXPECT_EQ(ui::frontScreenOf(*tabs), screen.get());
    tabs->setSelectedIndex(1);
    EXPECT_EQ(ui::frontScreen(), other->topViewController());
}

// A sheet shown for the screen in front goes with it, reporting nothing; a
// tap on it after the screen went, before it was taken away, runs nothing.
TEST_F(FloatingTieTest, ASheetGoesWithItsScreenAndAChoiceAfterThatRunsNothing)
{
    std::vector<int> chosen;
    auto sheet = ui::PopupSheet::create("删除评论?", {"确定"},
                                        [&chosen](ui::PopupSheet&, int index) { chosen.push_back(index); });
    sheet->show();
    driver.settle();
    ASSERT_TRUE(driver.hasText("删除评论?"));
    nav->popViewController(false);
    EXPECT_FALSE(sheet->screenStays());
    sheet->choose(0);
    EXPECT_TRUE(chosen.empty());
    driver.settle();
    EXPECT_FALSE(driver.hasText("删除评论?"));
    EXPECT_FALSE(sheet->isVisible());

    // Shown again and left: it goes by itself.
    screen = std::make_shared<ui::ViewController>();
    nav->pushViewController(screen, false);
    driver.settle();
    sheet = ui::PopupSheet::create("删除评论?", {"确定"},
                                   [&chosen](ui::PopupSheet&, int index) { chosen.push_back(index); });
    sheet->show();
    driver.settle();
    nav->pushViewController(std::make_shared<ui::ViewController>(), true);
    driver.settle();
    EXPECT_FALSE(driver.hasText("删除评论?"));
    EXPECT_TRUE(chosen.empty());
}

// An alert that something listens to belongs to the screen in front; a
// notice nobody listens to stays until it is read.
TEST_F(FloatingTieTest, AnAlertGoesWithItsScreenANoticeStays)
{
    int answers = 0;
    auto alert = ui::PopupAlert::create("确定删除吗?", "", [&answers](ui::PopupAlert&, int) { ++answers; });
    alert->show();
    auto notice = ui::AlertView::create("提示", "已加入群组", {}, std::string("好"));
    notice->show();
    driver.settle();
    ASSERT_TRUE(driver.hasText("确定删除吗?"));
    nav->popViewController(true);
    driver.settle();
    EXPECT_FALSE(driver.hasText("确定删除吗?"));
    EXPECT_EQ(answers, 0);
    EXPECT_TRUE(driver.hasText("已加入群组")) << "the notice waited its turn and shows now";
}

class FloatingPickerLog : public ui::ImagePickerControllerDelegate {
public:
    void imagePickerControllerDidFinishPickingMedia(ui::ImagePickerController& picker,
                                                    const ui::ImagePickerMedia&) override
    {
        ++picked;
        picker.dismissViewController(true);
    }
    void imagePickerControllerDidCancel(ui::ImagePickerController& picker) override
    {
        ++cancelled;
        picker.dismissViewController(true);
    }
    int picked = 0;
    int cancelled = 0;
};

// A picker presented for a screen stays while it covers it, and goes as if
// cancelled when the screen under it is popped: its delegate hears the
// cancel, and a choice after that picks nothing. Without its delegate it
// still goes.
TEST_F(FloatingTieTest, APickerGoesAsIfCancelledWhenItsScreenIsPopped)
{
    for (bool withDelegate : {true, false}) {
        SCOPED_TRACE(withDelegate ? "with its delegate" : "its delegate gone");
        auto log = std::make_shared<FloatingPickerLog>();
        auto picker = std::make_shared<ui::ImagePickerController>();
        if (withDelegate) {
            picker->setPickerDelegate(log);
        }
        screen->presentViewController(picker, true);
        driver.settle();
        ASSERT_EQ(tabs->presentedViewController(), picker.get());
        EXPECT_TRUE(picker->presenterStays()) << "covering its own screen does not take it away";

        nav->popViewController(true);
        EXPECT_FALSE(picker->presenterStays());
        picker->choose();
        EXPECT_EQ(log->picked, 0);
        driver.settle();
        EXPECT_EQ(tabs->presentedViewController(), nullptr);
        EXPECT_FALSE(driver.hasText("选取"));
        EXPECT_EQ(log->cancelled, withDelegate ? 1 : 0);
        EXPECT_EQ(log->picked, 0);
        EXPECT_EQ(nav->topViewController(), first.get());

        screen = std::make_shared<ui::ViewController>();
        nav->pushViewController(screen, false);
        driver.settle();
    }
}

}  // namespace
