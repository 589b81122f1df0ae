/*
 * Tests for navigation stacks, tab bars, modal presentation and child screens. Each screen is a
 * LoggingScreen that appends "Name.event" strings to the fixture's shared log, so tests clear the
 * log and then compare exact appearance-callback sequences. The harness's advance() and driver
 * move time and input forward: animated transitions end only after kScreenTransitionDuration, and
 * settle runs them to completion. Other checks cover stack contents through names(), ownership
 * through weak pointers, delegate vetoes, and which screen's view is in the window.
 */
#include <gtest/gtest.h>

#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "tests/platform/ui/UiTest.h"

using namespace ui;
using ui_test::LoggingScreen;

namespace {

using Log = std::vector<std::string>;

class NavigationTest : public ui_test::UiTest {
protected:
    // Every screen made by screen() shares this one log, so events from all of them interleave in
    // the order they happened.
    std::shared_ptr<Log> log = std::make_shared<Log>();
    std::shared_ptr<LoggingScreen> screen(const std::string& name)
    {
        return std::make_shared<LoggingScreen>(name, log);
    }
    // Turns a controller list into the names the screens were created with, as className() returns
    // them.
    std::vector<std::string> names(const std::vector<std::shared_ptr<ViewController>>& list)
    {
        std::vector<std::string> out;
        for (auto& c : list) {
            out.push_back(c->className());
        }
        return out;
    }
};

TEST_F(NavigationTest, PushAndPopSendAppearanceCallsInOrderWhenTheTransitionEnds)
{
    auto nav = std::make_shared<NavigationController>(screen("A"));
    show(nav);
    // show loads the root and runs its full appearance at once.
    EXPECT_EQ(*log, (Log{"A.load", "A.willAppear", "A.didAppear"}));

    log->clear();
    nav->pushViewController(screen("B"), true);
    EXPECT_TRUE(nav->isTransitioning());
    // An animated push fires only the will-callbacks when it starts; the did-callbacks wait for
    // the transition to end.
    EXPECT_EQ(*log, (Log{"A.willDisappear", "B.load", "B.willAppear"}));
    // Stopping 0.01 short of the duration keeps the transition running; the next 0.02 crosses its
    // end by 0.01.
    advance(kScreenTransitionDuration - 0.01);
    EXPECT_TRUE(nav->isTransitioning());
    advance(0.02);
    EXPECT_FALSE(nav->isTransitioning());
    EXPECT_EQ(*log, (Log{"A.willDisappear", "B.load", "B.willAppear", "A.didDisappear", "B.didAppear"}));

    log->clear();
    auto popped = nav->popViewController(false);
    ASSERT_TRUE(popped);
    EXPECT_EQ(popped->className(), "B");
    // A pop without animation fires all four callbacks before it returns.
    EXPECT_EQ(*log, (Log{"B.willDisappear", "A.willAppear", "B.didDisappear", "A.didAppear"}));
    EXPECT_EQ(popped->parentViewController(), nullptr);
    // With only the root left, popping returns null and the stack is left as it is.
    EXPECT_EQ(nav->popViewController(false), nullptr);  // the root stays
}

TEST_F(NavigationTest, StackOperationsAnswerWhatLeft)
{
    struct Watcher : NavigationControllerDelegate {
        void willShowViewController(NavigationController&, ViewController& c, bool) override
        {
            shown.push_back("will " + c.className());
        }
        void didShowViewController(NavigationController&, ViewController& c, bool) override
        {
            shown.push_back("did " + c.className());
        }
        std::vector<std::string> shown;
    };
    auto nav = std::make_shared<NavigationController>(screen("A"));
    auto watcher = std::make_shared<Watcher>();
    nav->setDelegate(watcher);
    show(nav);
    auto b = screen("B"), c = screen("C"), d = screen("D");
    nav->pushViewController(b, false);
    nav->pushViewController(c, false);
    nav->pushViewController(d, false);

    // popToViewController returns the removed screens in stack order, bottom first.
    EXPECT_EQ(names(nav->popToViewController(b.get(), false)), (Log{"C", "D"}));
    EXPECT_EQ(names(nav->viewControllers()), (Log{"A", "B"}));
    // d has already left the stack, so asking to pop to it removes nothing.
    EXPECT_TRUE(nav->popToViewController(d.get(), false).empty());  // not on the stack

    // Replacing the stack drops b and puts c and d back, with d as the visible top.
    nav->setViewControllers({nav->viewControllers()[0], c, d}, false);
    EXPECT_EQ(names(nav->viewControllers()), (Log{"A", "C", "D"}));
    EXPECT_EQ(b->parentViewController(), nullptr);
    EXPECT_EQ(d->navigationController(), nav.get());
    EXPECT_TRUE(d->isVisible());

    EXPECT_EQ(names(nav->popToRootViewController(false)), (Log{"C", "D"}));
    EXPECT_EQ(names(nav->viewControllers()), (Log{"A"}));
    EXPECT_FALSE(d->isVisible());
    // The delegate sees one will/did pair for each new top: pushes of B, C and D, popTo B,
    // setViewControllers ending at D, and popToRoot to A.
    EXPECT_EQ(watcher->shown, (Log{"will B", "did B", "will C", "did C", "will D", "did D", "will B", "did B",
                                   "will D", "did D", "will A", "did A"}));
}

TEST_F(NavigationTest, ChangeDuringATransitionCompletesTheRunningOneFirst)
{
    auto nav = std::make_shared<NavigationController>(screen("A"));
    show(nav);
    nav->pushViewController(screen("B"), true);
    log->clear();
    nav->pushViewController(screen("C"), true);
    // A second animated push first finishes the running one, firing its did-callbacks, and only
    // then starts its own transition.
    EXPECT_EQ(*log, (Log{"A.didDisappear", "B.didAppear", "B.willDisappear", "C.load", "C.willAppear"}));
    driver.settle();
    EXPECT_EQ(names(nav->viewControllers()), (Log{"A", "B", "C"}));
    EXPECT_FALSE(nav->isTransitioning());
}

TEST_F(NavigationTest, BarShowsTheBackTitleAndTheTopItems)
{
    TextAttributes title;
    title.color = Color::rgb(33, 33, 33);
    // The appearance is set before the navigation controller exists, and its bar's title label
    // picks it up.
    NavigationBar::appearance().titleTextAttributes = title;
    auto a = screen("A");
    a->setTitle("首页");
    auto nav = std::make_shared<NavigationController>(a);
    show(nav);
    EXPECT_EQ(nav->navigationBar()->titleLabel()->textColor(), Color::rgb(33, 33, 33));
    auto b = screen("B");
    b->setTitle("详情");
    b->navigationItem().setRightBarButtonItems(
        {BarButtonItem::fixedSpace(-10), BarButtonItem::withTitle("保存")});
    nav->pushViewController(b, false);
    driver.settle();

    const auto& bar = nav->navigationBar();
    ASSERT_TRUE(bar->backButton());
    // With no back item set, the back button shows the previous screen's title.
    EXPECT_EQ(bar->backButton()->currentTitle(), "首页");
    EXPECT_EQ(bar->titleLabel()->text(), "详情");
    auto save = bar->viewForItem(b->navigationItem().rightBarButtonItems()[1].get());
    ASSERT_TRUE(save);
    // The negative fixed space pulls the item towards the edge.
    EXPECT_GT(save->frame().maxX(), bar->width() - 8);

    // A's own back item takes over the title on B's back button.
    a->navigationItem().setBackBarButtonItem(BarButtonItem::withTitle("返回"));
    b->navigationItem().setHidesBackButton(false);
    driver.settle();
    EXPECT_EQ(bar->backButton()->currentTitle(), "返回");
    b->navigationItem().setHidesBackButton(true);
    driver.settle();
    // Hiding the back button removes it, so backButton() returns null.
    EXPECT_FALSE(bar->backButton());
}

// A screen whose button pops it; it keeps nothing else alive.
class SelfPoppingScreen : public ViewController {
public:
    // Pops itself from its own button, capturing only a raw this, so the screen never holds a
    // strong reference to itself.
    explicit SelfPoppingScreen(bool animated) : animated_(animated) {}
    void viewDidLoad() override
    {
        auto button = Button::create(ButtonType::System, Rect(20, 100, 120, 44));
        button->setTitle("关闭");
        button->addAction(ControlEventTouchUpInside, [this](Control& sender) {
            navigationController()->popViewController(animated_);
            // The screen and its button must still be usable here.
            sender.setTag(42);
            setTitle("closing");
        });
        view()->addSubview(button);
    }

private:
    bool animated_;
};

TEST_F(NavigationTest, ScreenPoppedFromItsOwnButtonIsFreedSafely)
{
    for (bool animated : {false, true}) {
        SCOPED_TRACE(animated);
        auto nav = std::make_shared<NavigationController>(screen("A"));
        show(nav);
        std::weak_ptr<ViewController> weak;
        {
            // The only outside strong reference ends with this block; once popped, nothing should
            // keep the screen alive.
            auto top = std::make_shared<SelfPoppingScreen>(animated);
            weak = top;
            nav->pushViewController(top, false);
        }
        driver.settle();
        driver.tap("关闭");
        driver.settle();
        EXPECT_TRUE(weak.expired());
        EXPECT_EQ(nav->viewControllers().size(), 1u);
    }
}

TEST_F(NavigationTest, SecondBackTapDuringThePopDoesNothing)
{
    auto nav = std::make_shared<NavigationController>(screen("A"));
    show(nav);
    nav->pushViewController(screen("B"), false);
    nav->pushViewController(screen("C"), false);
    driver.settle();
    driver.pressBack();
    // While the first pop animates, tryPressBack does nothing and reports why in reason.
    DriverResult second = driver.tryPressBack();
    EXPECT_FALSE(second);
    EXPECT_NE(second.reason.find("transition"), std::string::npos) << second.reason;
    driver.settle();
    // Only C was popped, which shows the second back press was ignored.
    EXPECT_EQ(names(nav->viewControllers()), (Log{"A", "B"}));
}

TEST_F(NavigationTest, PanFromTheLeftEdgePopsInteractively)
{
    auto nav = std::make_shared<NavigationController>(screen("A"));
    show(nav);
    nav->pushViewController(screen("B"), false);
    driver.settle();

    // Starting in the middle of the screen is not an edge swipe.
    driver.panAt({200, 300}, {250, 0});
    EXPECT_EQ(nav->viewControllers().size(), 2u);

    // A short drag from the edge is cancelled: B appears again.
    log->clear();
    // A 60-point drag over a full second is cancelled: the reverse callbacks fire and B appears
    // again.
    driver.panAt({5, 300}, {60, 0}, 1.0);
    EXPECT_EQ(*log, (Log{"B.willDisappear", "A.willAppear", "B.willAppear", "A.willDisappear", "B.didAppear",
                         "A.didDisappear"}));
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    EXPECT_FALSE(nav->isTransitioning());

    log->clear();
    // A 300-point drag from the edge completes the pop.
    driver.panAt({5, 300}, {300, 0});
    EXPECT_EQ(*log, (Log{"B.willDisappear", "A.willAppear", "B.didDisappear", "A.didAppear"}));
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(NavigationTest, AnyPanPointedAtTheTransitionDrivesThePop)
{
    // A full-screen swipe-back: rightwards from anywhere, never while a push runs.
    struct Rule : GestureRecognizerDelegate {
        explicit Rule(NavigationController* nav) : nav(nav) {}
        // The pan may begin only when there is a screen to pop, no transition is running, and the
        // movement so far is to the right.
        bool gestureRecognizerShouldBegin(GestureRecognizer& g) override
        {
            auto& pan = static_cast<PanGestureRecognizer&>(g);
            return nav->viewControllers().size() >= 2 && !nav->isTransitioning() &&
                   pan.translationInView(g.view()).x > 0;
        }
        NavigationController* nav;
    };
    auto nav = std::make_shared<NavigationController>(screen("A"));
    show(nav);
    auto rule = std::make_shared<Rule>(nav.get());
    auto pan = std::make_shared<PanGestureRecognizer>();
    std::weak_ptr<NavigationController> weak = nav;
    // The recognizer ends up held through nav's view, so the target captures nav weakly to avoid
    // keeping it alive in a cycle.
    pan->addTarget([weak](GestureRecognizer& g) {
        if (auto n = weak.lock()) {
            n->handleNavigationTransition(static_cast<PanGestureRecognizer&>(g));
        }
    });
    pan->setDelegate(rule);
    nav->view()->addGestureRecognizer(pan);
    // The built-in edge pan is turned off, so only this recognizer can pop.
    nav->interactivePopGestureRecognizer()->setEnabled(false);

    driver.panAt({200, 300}, {250, 0});  // one screen: nothing to pop
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    nav->pushViewController(screen("B"), true);
    // panAt returns false while the animated push is still running.
    EXPECT_FALSE(driver.panAt({200, 300}, {250, 0}));  // touches wait for the push
    driver.settle();
    // A leftward pan fails the rule's x > 0 test, so the stack stays at two.
    driver.panAt({200, 300}, {-100, 0});  // leftwards
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    driver.panAt({150, 300}, {220, 0});
    EXPECT_EQ(names(nav->viewControllers()), (Log{"A"}));
    EXPECT_TRUE(nav->viewControllers()[0]->isVisible());
}

TEST_F(NavigationTest, TabBarHidesForPushedScreensAndAsksItsDelegate)
{
    struct Veto : TabBarControllerDelegate {
        bool shouldSelectViewController(TabBarController&, ViewController& c) override
        {
            // Refuses any tab titled "禁止"; didSelect is called only for selections it allows.
            return c.tabBarItem().title() != "禁止";
        }
        void didSelectViewController(TabBarController&, ViewController& c) override
        {
            selected.push_back(c.tabBarItem().title());
        }
        std::vector<std::string> selected;
    };
    auto home = screen("Home");
    home->setTitle("首页");
    auto forum = screen("Forum");
    forum->setTitle("论坛");
    auto locked = screen("Locked");
    locked->setTitle("禁止");
    auto homeNav = std::make_shared<NavigationController>(home);
    auto tabs = std::make_shared<TabBarController>();
    auto veto = std::make_shared<Veto>();
    tabs->setDelegate(veto);
    tabs->setViewControllers({homeNav, std::make_shared<NavigationController>(forum), locked});
    show(tabs);
    EXPECT_EQ(tabs->selectedIndex(), 0);
    EXPECT_FALSE(tabs->tabBar()->isHidden());

    auto detail = screen("Detail");
    detail->setHidesBottomBarWhenPushed(true);
    homeNav->pushViewController(detail, false);
    // A screen that asks to hide the bottom bar hides it while it is on the stack, and popping it
    // shows the bar again.
    EXPECT_TRUE(tabs->tabBar()->isHidden());
    homeNav->popViewController(false);
    EXPECT_FALSE(tabs->tabBar()->isHidden());

    log->clear();
    driver.tap("论坛");
    EXPECT_EQ(tabs->selectedIndex(), 1);
    EXPECT_EQ(*log, (Log{"Home.willDisappear", "Forum.load", "Forum.willAppear", "Home.didDisappear",
                         "Forum.didAppear"}));
    driver.tap("禁止");
    // The vetoed tap leaves the selection at 1 and never reaches didSelect.
    EXPECT_EQ(tabs->selectedIndex(), 1);
    EXPECT_EQ(veto->selected, (std::vector<std::string>{"论坛"}));

    TextAttributes selectedTitle;
    selectedTitle.color = Color::rgb(248, 215, 28);
    // The selected-state title colour is applied at the next layout, and only to the selected
    // button.
    TabBarItem::appearance().titleTextAttributes[ControlStateSelected] = selectedTitle;
    tabs->tabBar()->setNeedsLayout();
    driver.settle();
    EXPECT_EQ(tabs->tabBar()->buttonAt(1)->titleLabel()->textColor(), Color::rgb(248, 215, 28));
    EXPECT_NE(tabs->tabBar()->buttonAt(0)->titleLabel()->textColor(), Color::rgb(248, 215, 28));

    forum->tabBarItem().setBadgeValue("3");
    driver.settle();
    EXPECT_EQ(tabs->tabBar()->buttonAt(1)->badgeLabel()->text(), "3");
    EXPECT_TRUE(driver.isVisible(*tabs->tabBar()->buttonAt(1)->badgeLabel()));
}

TEST_F(NavigationTest, PresentAndDismissWithCompletions)
{
    auto root = screen("Root");
    show(root);
    log->clear();
    auto modal = screen("Modal");
    int presented = 0, dismissed = 0;
    // The completion runs only once the animated presentation has settled.
    root->presentViewController(modal, true, [&] { ++presented; });
    EXPECT_EQ(presented, 0);
    EXPECT_TRUE(modal->isBeingPresented());
    driver.settle();
    EXPECT_EQ(presented, 1);
    EXPECT_EQ(*log, (Log{"Modal.load", "Root.willDisappear", "Modal.willAppear", "Root.didDisappear",
                         "Modal.didAppear"}));
    EXPECT_EQ(root->presentedViewController(), modal.get());
    EXPECT_EQ(modal->presentingViewController(), root.get());
    EXPECT_EQ(root->view()->window(), nullptr);  // covered screens leave the window

    // Presenting again while something is presented does nothing.
    auto another = screen("Another");
    root->presentViewController(another, false, [&] { ++presented; });
    EXPECT_EQ(presented, 1);
    EXPECT_FALSE(another->isViewLoaded());

    log->clear();
    modal->dismissViewController(true, [&] { ++dismissed; });
    // A second dismiss while the first is still running is ignored, so the completion count stays
    // at one.
    modal->dismissViewController(true, [&] { ++dismissed; });  // a second request while it goes
    driver.settle();
    EXPECT_EQ(dismissed, 1);
    EXPECT_EQ(*log, (Log{"Modal.willDisappear", "Root.willAppear", "Modal.didDisappear", "Root.didAppear"}));
    EXPECT_EQ(root->presentedViewController(), nullptr);
    // After the dismissal, the root's view is back in the window.
    EXPECT_EQ(root->view()->window(), window.get());
}

TEST_F(NavigationTest, PresentingFromAScreenInAContainerUsesTheContainer)
{
    auto inner = screen("Inner");
    auto nav = std::make_shared<NavigationController>(inner);
    show(nav);
    auto modal = std::make_shared<NavigationController>(screen("Login"));
    // Presenting from a screen inside the navigation stack makes the navigation controller the
    // presenter.
    inner->presentViewController(modal, false);
    EXPECT_EQ(nav->presentedViewController(), modal.get());
    EXPECT_EQ(modal->topViewController()->presentingViewController(), nav.get());
    EXPECT_EQ(driver.screenStackNames(), (Log{"Inner", "Login"}));
    // Dismissing from deep inside the presented flow closes it.
    modal->topViewController()->dismissViewController(false);
    EXPECT_EQ(nav->presentedViewController(), nullptr);
    EXPECT_EQ(driver.screenStackNames(), (Log{"Inner"}));
}

TEST_F(NavigationTest, OverFullScreenKeepsThePresenterOnScreen)
{
    auto root = screen("Root");
    show(root);
    log->clear();
    auto over = screen("Over");
    over->setModalPresentationStyle(ModalPresentationStyle::OverFullScreen);
    root->presentViewController(over, false);
    // OverFullScreen gives the root no disappear callbacks and leaves its view in the window.
    EXPECT_EQ(*log, (Log{"Over.load", "Over.willAppear", "Over.didAppear"}));
    EXPECT_EQ(root->view()->window(), window.get());
}

TEST_F(NavigationTest, ChildScreensShownInTheParentViewFollowItsAppearance)
{
    auto parent = screen("Parent");
    auto shown = screen("Shown");
    auto offscreen = screen("Offscreen");
    parent->addChildViewController(shown);
    // Shown's view goes into the parent's view, while Offscreen is only a child controller with no
    // view in place, so it gets no appearance calls.
    parent->view()->addSubview(shown->view());
    shown->didMoveToParentViewController(parent.get());
    parent->addChildViewController(offscreen);
    log->clear();
    show(parent);
    // No load entries appear because both views were loaded before the log was cleared.
    EXPECT_EQ(*log, (Log{"Parent.willAppear", "Shown.willAppear", "Parent.didAppear", "Shown.didAppear"}));
    EXPECT_EQ(shown->parentViewController(), parent.get());
    // The responder chain runs from the child's view to the child, then on to the parent's view.
    EXPECT_EQ(shown->view()->nextResponder(), shown.get());
    EXPECT_EQ(shown->nextResponder(), parent->view().get());
    offscreen->removeFromParentViewController();
    EXPECT_EQ(parent->childViewControllers().size(), 1u);
}

TEST_F(NavigationTest, ViewLoadHookRunsBeforeEveryViewDidLoad)
{
    std::vector<std::string> seen;
    // The hook is global and runs just before each viewDidLoad.
    ViewController::setViewDidLoadHook([&](ViewController& vc) {
        seen.push_back(vc.className());
        log->push_back("hook");
    });
    auto a = screen("A");
    EXPECT_TRUE(seen.empty());  // views load lazily
    a->view();
    a->view();
    // The second view() call does not load again, so the hook runs only once.
    EXPECT_EQ(seen, (Log{"A"}));
    EXPECT_EQ(*log, (Log{"hook", "A.load"}));
}

TEST_F(NavigationTest, ReplacingTheRootTakesPresentedScreensAlong)
{
    auto first = screen("First");
    show(first);
    first->presentViewController(screen("Modal"), false);
    log->clear();
    // Replacing the root tears down the modal. First already disappeared when it was covered, so
    // only Modal's and Second's events are logged.
    window->setRootViewController(screen("Second"));
    // The covered first screen has already disappeared.
    EXPECT_EQ(*log, (Log{"Modal.willDisappear", "Modal.didDisappear", "Second.load", "Second.willAppear",
                         "Second.didAppear"}));
    EXPECT_EQ(driver.screenStackNames(), (Log{"Second"}));
}

}  // namespace
