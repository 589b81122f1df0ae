/*
 * Tests the tab shell's navigation containers. Each tab holds an NqNavigationController whose
 * stack entries are wrapper screens, and each pushed screen sits alone in its own wrapper
 * navigation controller with its own bar and back item. The fixture logs in, launches and lets
 * three seconds pass so the tab bar and its three containers exist. Tests then push, pop, swipe,
 * present and dismiss screens and check the unwrapped and wrapped stacks, the tab bar's visibility
 * and frame, and the forum tab's notice button and the app badge. Case tables call TearDown and
 * SetUp per case so each case starts from a fresh launch.
 */
#include "chat/MessageViewController.h"
#include "platform/core/Json.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/TabBarController.h"
#include "platform/im/ImClient.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Window.h"
#include "foundation/screens/BarItemFactory.h"
#include "foundation/screens/NqNavigationController.h"
#include "tests/shell/ShellTest.h"

namespace shell_testing {
namespace {

using Screens = std::vector<std::string>;

// A pushed screen that keeps the tab bar in sight.
class KeepsTabBarScreen : public ui::ViewController {
public:
    void viewDidLoad() override
    {
        ui::ViewController::viewDidLoad();
        // Runs after the base load, so this screen asks the container to keep the tab bar when
        // pushed; it provides the "keeps the bar" half of the tab bar test.
        setHidesBottomBarWhenPushed(false);
    }
};

// Every test starts logged in and launched; helpers reach the tab controller's three containers by
// index 0 to 2.
class NavigationContainerTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        markLoggedIn();
        launch();
        // Lets the launch's timed work finish so the tab controller and its containers exist
        // before any test body runs.
        advance(3);
    }

    std::shared_ptr<NqNavigationController> container(int tab)
    {
        // Yields null if the tab's entry is not an NqNavigationController, so callers assume each
        // tab holds one.
        return std::dynamic_pointer_cast<NqNavigationController>(tabs().viewControllers()[tab]);
    }
    // nq_viewControllers lists the screens without their wrappers, so front() is the tab's own
    // root screen.
    std::shared_ptr<ui::ViewController> rootScreen(int tab) { return container(tab)->nq_viewControllers().front(); }

    // Pushes a new screen from `from` through its own navigation controller.
    std::shared_ptr<ui::ViewController> pushFrom(ui::ViewController& from, bool animated = true)
    {
        auto screen = std::make_shared<ui::ViewController>();
        // Goes through the screen's own navigation controller, which for a pushed screen is its
        // wrapper; the push still lands on the outer container, as the first test checks.
        from.navigationController()->pushViewController(screen, animated);
        // An unanimated push needs no time; an animated one gets a second so its transition ends
        // before the caller inspects stacks.
        if (animated) {
            advance(1);
        }
        return screen;
    }

    // The tab bar is where it belongs and answers taps on its tabs.
    void expectTabBarUsable(TvTabBarViewController& tabs, int tab)
    {
        const auto& bar = tabs.tabBar();
        const ui::Rect screen = ui::Screen::bounds();
        EXPECT_FALSE(bar->isHidden());
        // The bar must sit flush with the screen bottom at full width and its fixed height, not
        // merely be unhidden.
        EXPECT_EQ(bar->frame(), ui::Rect(0, screen.height() - ui::TabBar::kHeight, screen.width(), ui::TabBar::kHeight));
        EXPECT_TRUE(driver.isVisible(*bar)) << driver.whyNotVisible(*bar);
        // Picks a different tab among the three, wrapping around: tab 2 gives (2 + 1) % 3 = 0.
        const int other = (tab + 1) % 3;
        // tryTap reports why a tap could not land, so a covered or off-screen button fails with a
        // reason rather than silently.
        auto result = driver.tryTap(*bar->buttonAt(size_t(other)));
        ASSERT_TRUE(result) << result.reason;
        advance(1);
        EXPECT_EQ(tabs.selectedIndex(), other);
        // Taps back to the starting tab so the bar is shown to answer in both directions.
        driver.tap(*bar->buttonAt(size_t(tab)));
        advance(1);
        EXPECT_EQ(tabs.selectedIndex(), tab);
    }
};

TEST_F(NavigationContainerTest, PushedScreensAreWrappedWithTheirOwnBarAndBackButton)
{
    auto nav = container(0);
    auto home = rootScreen(0);
    auto pushed = pushFrom(*home);

    // The container's raw stack holds one wrapper for the root and one for the pushed screen.
    ASSERT_EQ(nav->viewControllers().size(), 2u);
    for (const auto& entry : nav->viewControllers()) {
        EXPECT_EQ(entry->className(), "NqWarpViewController");
    }
    EXPECT_EQ(nav->nq_viewControllers(), (std::vector<std::shared_ptr<ui::ViewController>>{home, pushed}));
    // The pushed screen's navigationController is its private wrapper controller, holding only
    // that screen.
    auto* own = dynamic_cast<NqWarpNavigationController*>(pushed->navigationController());
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->viewControllers(), std::vector<std::shared_ptr<ui::ViewController>>{pushed});
    // nq_navigationController skips the wrapper and reaches the tab's outer container;
    // nq_warpViewController gives the wrapper entry itself.
    EXPECT_EQ(nq_navigationController(*pushed), nav.get());
    EXPECT_EQ(nq_warpViewController(*pushed), nav->viewControllers()[1].get());
    EXPECT_TRUE(nq_fullScreenPopGestureEnabled(*pushed));
    // The root has nothing beneath it, so its full-screen pop gesture is off while the pushed
    // screen's is on.
    EXPECT_FALSE(nq_fullScreenPopGestureEnabled(*home));
    // The outer container hides its bar; each wrapper shows its own NqNavigationBar instead.
    EXPECT_TRUE(nav->isNavigationBarHidden());
    EXPECT_EQ(own->navigationBar()->className(), "NqNavigationBar");

    auto back = pushed->navigationItem().leftBarButtonItem();
    ASSERT_NE(back, nullptr);
    // The back item is built from a normal and a pressed image name.
    EXPECT_EQ(barItemImageNames(*back), std::make_pair(std::string("community_back"), std::string("community_pressed")));
    EXPECT_TRUE(tabs().tabBar()->isHidden());

    // Tapping the back item pops the whole wrapper; the tab bar returns and the root screen gets
    // no back item.
    driver.tap(*back->customView());
    advance(1);
    EXPECT_EQ(nav->nq_viewControllers(), std::vector<std::shared_ptr<ui::ViewController>>{home});
    EXPECT_FALSE(tabs().tabBar()->isHidden());
    EXPECT_EQ(home->navigationItem().leftBarButtonItem(), nullptr);
}

TEST_F(NavigationContainerTest, PopsFromAScreenReachTheContainerAndAnswerWrappers)
{
    auto nav = container(0);
    auto home = rootScreen(0);
    auto first = pushFrom(*home);
    auto second = pushFrom(*first);
    auto third = pushFrom(*second);
    ASSERT_EQ(nav->viewControllers().size(), 4u);

    // Pops through the third screen's wrapper; the container answers with wrappers, here those of
    // the second and third screens in stack order.
    auto popped = third->navigationController()->popToViewController(first.get(), true);
    advance(1);
    ASSERT_EQ(popped.size(), 2u);
    EXPECT_EQ(popped[0]->className(), "NqWarpViewController");
    EXPECT_EQ(std::static_pointer_cast<NqWarpViewController>(popped[1])->rootViewController(), third);
    EXPECT_EQ(nav->nq_viewControllers(), (std::vector<std::shared_ptr<ui::ViewController>>{home, first}));

    // The root has no wrapper reference: it is reached by popping to the root.
    EXPECT_TRUE(first->navigationController()->popToViewController(home.get(), true).empty());
    // popToViewController to the root returned nothing, so popping to the root is the route; it
    // returns the one wrapper of the first screen.
    auto toRoot = first->navigationController()->popToRootViewController(true);
    advance(1);
    ASSERT_EQ(toRoot.size(), 1u);
    EXPECT_EQ(nav->nq_viewControllers(), std::vector<std::shared_ptr<ui::ViewController>>{home});
}

TEST_F(NavigationContainerTest, DismissFromAPresentedFlowClosesItAndForgetsTheContainer)
{
    auto screen = std::make_shared<ui::ViewController>();
    // create makes a new container with the screen as its root, to be presented rather than
    // pushed.
    auto flow = NqNavigationController::create(screen);
    tabs().presentViewController(flow, true);
    advance(1);
    ASSERT_EQ(tabs().presentedViewController(), flow.get());
    EXPECT_EQ(nq_navigationController(*screen), flow.get());

    // The dismiss is asked of the screen's wrapper controller; it must close the presented
    // container and clear the screen's link to it.
    screen->navigationController()->dismissViewController(true);
    advance(1);
    EXPECT_EQ(tabs().presentedViewController(), nullptr);
    EXPECT_EQ(nq_navigationController(*screen), nullptr);
}

TEST_F(NavigationContainerTest, SwipeBackBeginsOnlyUnderItsRule)
{
    // Each case sets the stack depth, an optional limit on how far from the left edge a swipe may
    // start, the swipe's start x and motion, and whether a push is mid-flight or pops are switched
    // off.
    struct Case {
        const char* name;
        int pushed;
        double maxDistance;  // < 0: the default (the screen width)
        double startX;
        ui::Point move;
        bool duringPush;
        bool closed;
        bool pops;
    };
    // The limit is inclusive: with a limit of 100, a start at x = 100 pops and one at x = 100.5
    // does not.
    const Case cases[] = {
        {"one screen", 0, -1, 150, {200, 0}, false, false, false},
        {"anywhere by default", 1, -1, 300, {200, 0}, false, false, true},
        {"at the farthest start", 1, 100, 100, {200, 0}, false, false, true},
        {"beyond the farthest start", 1, 100, 100.5, {200, 0}, false, false, false},
        {"leftward", 1, -1, 300, {-200, 0}, false, false, false},
        {"straight down", 1, -1, 150, {0, 200}, false, false, false},
        {"while a push runs", 1, -1, 150, {200, 0}, true, false, false},
        {"switched off for a while", 1, -1, 150, {200, 0}, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Relaunches so each case starts from one root screen on tab 0 with default settings.
        TearDown();
        SetUp();
        auto nav = container(0);
        std::shared_ptr<ui::ViewController> top = rootScreen(0);
        for (int i = 0; i < c.pushed; ++i) {
            top = pushFrom(*top);
        }
        if (c.maxDistance >= 0) {
            setNq_interactivePopMaxAllowedInitialDistanceToLeftEdge(*nav, c.maxDistance);
        }
        if (c.closed) {
            // Set on tab 2's container, yet the case expects tab 0's swipe blocked, since the
            // switch reaches every container.
            setNq_closePopForTemporary(*container(2), true);
        }
        if (c.duringPush) {
            top->navigationController()->pushViewController(std::make_shared<ui::ViewController>(), true);
            // A hundredth of a second leaves the animated push still running when the swipe
            // starts.
            advance(0.01);
            ASSERT_TRUE(nav->isTransitioning());
        }
        size_t before = nav->viewControllers().size();
        (void)driver.panAt(ui::Point{c.startX, 300}, c.move, 0.2, 10);
        advance(1);
        // A successful swipe removes one entry; a swipe during a push must leave the count read
        // mid-push unchanged.
        size_t expected = c.pops ? before - 1 : before;
        if (c.duringPush) {
            expected = before;
        }
        EXPECT_EQ(nav->viewControllers().size(), expected);
    }
}

TEST_F(NavigationContainerTest, TheTabBarComesBackWholeOnEveryWayBack)
{
    enum class Way { BackItem, Swipe, PopToRoot, DelayedPop };
    // Each way of going back is paired with a trace name.
    const std::pair<Way, const char*> ways[] = {
        {Way::BackItem, "back item"},
        {Way::Swipe, "swipe-back"},
        {Way::PopToRoot, "pop to root"},
        {Way::DelayedPop, "pop after a delay"},
    };
    // Runs every tab, both bar choices and all four ways, 3 × 2 × 4 = 24 fresh launches.
    for (int tab = 0; tab < 3; ++tab) {
        for (bool hides : {true, false}) {
            for (const auto& [way, name] : ways) {
                SCOPED_TRACE(std::string(name) + " on tab " + std::to_string(tab) +
                             (hides ? ", pushed screen hides the bar" : ", pushed screen keeps the bar"));
                TearDown();
                SetUp();
                tabs().setSelectedIndex(tab);
                advance(1);
                auto root = rootScreen(tab);
                std::shared_ptr<ui::ViewController> pushed =
                    hides ? std::make_shared<ui::ViewController>() : std::make_shared<KeepsTabBarScreen>();
                root->navigationController()->pushViewController(pushed, true);
                advance(1);
                ASSERT_EQ(container(tab)->viewControllers().size(), 2u);
                // The tab bar is hidden exactly when the pushed screen asks to hide it; when kept,
                // it must also have a non-empty frame.
                EXPECT_EQ(tabs().tabBar()->isHidden(), hides);
                if (!hides) {
                    EXPECT_FALSE(tabs().tabBar()->frame().isEmpty());
                }
                switch (way) {
                case Way::BackItem:
                    driver.pressBack();
                    break;
                case Way::Swipe:
                    // Drags from x = 60 rightward by 220 points, within the default start limit of
                    // the screen width.
                    ASSERT_TRUE(driver.panAt(ui::Point{60, 300}, ui::Point{220, 0}, 0.2, 10));
                    break;
                case Way::PopToRoot:
                    pushed->navigationController()->popToRootViewController(true);
                    break;
                case Way::DelayedPop: {
                    // A weak reference keeps the delayed task from holding the screen alive; if
                    // the screen is gone by then, nothing is popped.
                    std::weak_ptr<ui::ViewController> weak = pushed;
                    // The pop fires two seconds later, and advancing three seconds runs it.
                    platform::RunLoop::main().postDelayed(2, [weak] {
                        if (auto screen = weak.lock()) {
                            screen->navigationController()->popViewController(true);
                        }
                    });
                    advance(3);
                    break;
                }
                }
                advance(1);
                // Whichever way was used, the container must be back to its root wrapper before
                // the bar is checked in place and tappable.
                ASSERT_EQ(container(tab)->viewControllers().size(), 1u);
                expectTabBarUsable(tabs(), tab);
            }
        }
    }
}

TEST_F(NavigationContainerTest, NoticeButtonAndBackLeaveTheForumTabBarWhole)
{
    for (bool swipe : {false, true}) {
        SCOPED_TRACE(swipe ? "swipe-back" : "back item");
        TearDown();
        SetUp();
        // Tab 1 is the forum tab, whose root carries the notice button.
        driver.tap(*tabs().tabBar()->buttonAt(1));
        advance(1);
        auto item = rootScreen(1)->navigationItem().rightBarButtonItem();
        ASSERT_NE(item, nullptr);
        driver.tap(*item->customView());
        advance(1);
        // selectedTabScreens names the selected tab's unwrapped screens from root to top.
        ASSERT_EQ(selectedTabScreens(), (Screens{"QSForumViewController", "MessageViewController"}));
        EXPECT_TRUE(tabs().tabBar()->isHidden());
        if (swipe) {
            ASSERT_TRUE(driver.panAt(ui::Point{60, 300}, ui::Point{220, 0}, 0.2, 10));
        } else {
            driver.pressBack();
        }
        advance(1);
        ASSERT_EQ(selectedTabScreens(), Screens{"QSForumViewController"});
        expectTabBarUsable(tabs(), 1);
    }
}

TEST_F(NavigationContainerTest, SwipeBackSettingsReachEveryContainer)
{
    // The default start limit for a swipe is the full screen width, on all three containers.
    const double width = ui::Screen::bounds().size.width;
    for (int tab = 0; tab < 3; ++tab) {
        EXPECT_EQ(nq_interactivePopMaxAllowedInitialDistanceToLeftEdge(*container(tab)), width);
    }
    auto* own = rootScreen(1)->navigationController();
    // A negative limit reads back as 0 on the wrapper and does not spread, while 100 reaches all
    // three containers.
    setNq_interactivePopMaxAllowedInitialDistanceToLeftEdge(*own, -10);
    EXPECT_EQ(nq_interactivePopMaxAllowedInitialDistanceToLeftEdge(*own), 0);
    for (int tab = 0; tab < 3; ++tab) {
        EXPECT_EQ(nq_interactivePopMaxAllowedInitialDistanceToLeftEdge(*container(tab)), width);
    }
    setNq_interactivePopMaxAllowedInitialDistanceToLeftEdge(*own, 100);
    for (int tab = 0; tab < 3; ++tab) {
        EXPECT_EQ(nq_interactivePopMaxAllowedInitialDistanceToLeftEdge(*container(tab)), 100);
    }

    setNq_closePopForTemporary(*own, true);
    // The switch reads false on the wrapper itself, yet each container's pop gesture delegate
    // holds it until it is set false again.
    EXPECT_FALSE(nq_closePopForTemporary(*own));
    for (int tab = 0; tab < 3; ++tab) {
        EXPECT_TRUE(container(tab)->nq_popGestureRecognizerDelegate()->closePopForTemporary);
    }
    setNq_closePopForTemporary(*own, false);
    for (int tab = 0; tab < 3; ++tab) {
        EXPECT_FALSE(container(tab)->nq_popGestureRecognizerDelegate()->closePopForTemporary);
    }
}

class NoticeButtonTest : public NavigationContainerTest {
protected:
    // Returns the notice button's normal image name, or "(none)" when the forum root has no right
    // bar item.
    std::string noticePicture()
    {
        auto item = rootScreen(1)->navigationItem().rightBarButtonItem();
        return item ? barItemImageNames(*item).first : std::string("(none)");
    }
    // The app icon badge number is where the shown count lands.
    int badge() const { return ui::Application::shared().applicationIconBadgeNumber(); }
};

TEST_F(NoticeButtonTest, PictureAndBadgeCountMessagesAndForumNotices)
{
    // Each case gives unread messages, the server's count reply, the picture and badge right after
    // the update call and after pending work, and the expected hints.
    struct Case {
        const char* name;
        int unread;
        const char* reply;
        const char* pictureAtOnce;
        int badgeAtOnce;
        const char* pictureAfter;
        int badgeAfter;
        std::vector<std::string> hints;
    };
    // In "both", the 2 unread messages show at once as badge 2, then the server's 3 is added for
    // 5; "refused" shows the server's message as a hint.
    const Case cases[] = {
        {"nothing", 0, R"({"success": 1, "data": 0})", "pomar_community_notice", 0, "pomar_community_notice", 0, {}},
        {"both", 2, R"({"success": 1, "data": 3})", "community_newNotice", 2, "community_newNotice", 5, {}},
        {"notices only", 0, R"({"success": 1, "data": 4})", "pomar_community_notice", 0, "community_newNotice", 4, {}},
        {"refused", 0, R"({"success": 0, "message": "请先登录"})", "pomar_community_notice", 0, "pomar_community_notice",
         0, {"请先登录"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        // Calls the base SetUp, not the fixture's, so the messaging login and the count reply are
        // in place before launch.
        ShellTest::SetUp();
        markLoggedIn();
        std::string me = logInIm();
        replyJson("forumMsgPush/count", c.reply);
        launch();
        for (int i = 0; i < c.unread; ++i) {
            auto message = platform::makeImMessage(me, {platform::makeImTextBody("hi")});
            // A sender other than the logged-in user makes the message count as unread.
            message->from = "u1";
            imService().injectMessage(*message);
        }
        finishWork();
        advance(2);
        ASSERT_EQ(platform::ImClient::shared().imUnreadCount(), c.unread);
        // The launch's own hints (its count asked too, and the forum's pages
        // answered with no records) in whatever order their replies came.
        driver.waitOutHints();

        // The picture and badge first reflect only unread messages; the server's count joins once
        // its request completes.
        container(1)->setupUnreadMessageCount();
        EXPECT_EQ(noticePicture(), c.pictureAtOnce);
        EXPECT_EQ(badge(), c.badgeAtOnce);
        finishWork();
        EXPECT_EQ(noticePicture(), c.pictureAfter);
        EXPECT_EQ(badge(), c.badgeAfter);
        EXPECT_EQ(hints(), c.hints);
        // Only the forum's container shows the button.
        EXPECT_EQ(rootScreen(0)->navigationItem().rightBarButtonItem(), nullptr);
    }
}

TEST_F(NoticeButtonTest, EveryContainerAsksForTheCountOnMessagingChanges)
{
    std::string me = logInIm();
    replyJson("forumMsgPush/count", R"({"success": 1, "data": 1})");
    // Clears earlier requests so only those caused by the message below are counted.
    server().clearRequests();
    auto message = platform::makeImMessage(me, {platform::makeImTextBody("hi")});
    message->from = "u1";
    imService().injectMessage(*message);
    finishWork();
    // Each of the three containers heard the change.
    EXPECT_GE(requestsTo("forumMsgPush/count").size(), 3u);
    // One unread message plus the server's count of 1 gives 2.
    EXPECT_EQ(badge(), 2);
    EXPECT_EQ(noticePicture(), "community_newNotice");
}

TEST_F(NoticeButtonTest, TapOpensTheMessagesOnTheirRepliesThroughTheForumScreen)
{
    // Opens the forum tab before tapping its notice button.
    tabs().setSelectedIndex(1);
    advance(1);
    auto item = rootScreen(1)->navigationItem().rightBarButtonItem();
    ASSERT_NE(item, nullptr);
    driver.tap(*item->customView());
    advance(1);
    EXPECT_EQ(selectedTabScreens(), (Screens{"QSForumViewController", "MessageViewController"}));
    auto messages = MessageViewController::shareIntance();
    // The messages screen is the shared instance, pushed inside its own wrapper controller.
    EXPECT_NE(dynamic_cast<NqWarpNavigationController*>(messages->navigationController()), nullptr);
    // Opening through the notice button shows replies with drag-to-reply on; popping it turns
    // drag-to-reply off.
    EXPECT_TRUE(messages->isShowingReplies());
    EXPECT_TRUE(messages->isDragToReply());
    ASSERT_NE(messages->navigationItem().leftBarButtonItem(), nullptr);

    messages->navigationController()->popViewController(true);
    advance(1);
    EXPECT_FALSE(messages->isDragToReply());
}

}  // namespace
}  // namespace shell_testing
