/*
 * Drives the shared Application through its life cycle, URL hand-off and ending phases, and checks
 * how an overlay window competes for touches. RecordingApplicationDelegate logs each life-cycle
 * callback by name, so tests can compare the order of delegate calls with the notifications posted
 * after them. The tests that involve a delegate install their own on Application::shared() before
 * acting.
 */
#include <gtest/gtest.h>

#include "platform/core/Json.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "tests/platform/ui/UiTest.h"

using namespace ui;
using ui_test::LoggingScreen;

namespace {

class ApplicationTest : public ui_test::UiTest {};

// Records life-cycle callbacks by name, in the order they arrive.
struct RecordingApplicationDelegate : ApplicationDelegate {
    void willResignActive(Application&) override { calls.push_back("willResignActive"); }
    void didEnterBackground(Application&) override { calls.push_back("didEnterBackground"); }
    void willEnterForeground(Application&) override { calls.push_back("willEnterForeground"); }
    void didBecomeActive(Application&) override { calls.push_back("didBecomeActive"); }
    std::vector<std::string> calls;
};

TEST_F(ApplicationTest, LifeCycleRunsThroughInactiveWithNotificationsAfterTheDelegate)
{
    auto delegate = std::make_shared<RecordingApplicationDelegate>();
    Application& app = Application::shared();
    app.setDelegate(delegate);
    std::vector<std::string> posted;
    std::vector<platform::ObserverToken> tokens;
    for (const auto& name : {kApplicationDidBecomeActiveNotification, kApplicationWillResignActiveNotification,
                             kApplicationDidEnterBackgroundNotification, kApplicationWillEnterForegroundNotification}) {
        // Each observer captures the name of the last delegate call at the moment its notification
        // posts, so every entry shows which delegate method ran just before it.
        tokens.push_back(platform::NotificationCenter::defaultCenter().observe(
            nullptr, name, [&posted, &delegate, name](const platform::Notification&) {
                posted.push_back(name + " after " + delegate->calls.back());
            }));
    }
    app.launch(platform::Json::object());
    EXPECT_EQ(app.applicationState(), ApplicationState::Active);
    // Leaving the active state goes through willResignActive before didEnterBackground; becoming
    // active again goes through willEnterForeground before didBecomeActive.
    app.enterBackground();
    EXPECT_EQ(app.applicationState(), ApplicationState::Background);
    app.becomeActive();
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"didBecomeActive", "willResignActive", "didEnterBackground",
                                                         "willEnterForeground", "didBecomeActive"}));
    EXPECT_EQ(posted.front(), kApplicationDidBecomeActiveNotification + " after didBecomeActive");
    // Equal sizes mean one notification for each of the five delegate calls.
    EXPECT_EQ(posted.size(), delegate->calls.size());
}

TEST_F(ApplicationTest, IncomingUrlsReachTheEntryPointTheSystemVersionPrefers)
{
    // Answers through the older entry point by whether the URL contains "safepay". The newer entry
    // point answers true, or nullopt when newer is false.
    struct UrlDelegate : ApplicationDelegate {
        std::optional<bool> openURL(Application&, const std::string& url, const std::string& source,
                                    const platform::Json&) override
        {
            seen.push_back("older " + url + " from " + source);
            return url.find("safepay") != std::string::npos;
        }
        std::optional<bool> openURLWithOptions(Application&, const std::string& url, const platform::Json&) override
        {
            if (!newer) {
                return std::nullopt;
            }
            seen.push_back("newer " + url);
            return true;
        }
        bool newer = true;
        std::vector<std::string> seen;
    };
    struct Case {
        const char* version;
        bool newer;
        const char* url;
        const char* entry;
        bool answer;
    };
    // At 8.4 only the older entry is asked, even though the newer would answer. At 9.3 and 10.2
    // the newer one answers. At 9.0 the newer one returns nullopt, so the older entry answers and
    // gives false because the URL lacks "safepay". Treating 10.2 as newer shows that versions
    // compare by number, not as text.
    const Case cases[] = {
        {"9.3", true, "wx123://oauth", "newer wx123://oauth", true},
        {"8.4", true, "x://safepay/done", "older x://safepay/done from wallet", true},
        {"9.0", false, "x://other", "older x://other from wallet", false},
        {"10.2", true, "x://safepay", "newer x://safepay", true},
    };
    for (const auto& c : cases) {
        auto delegate = std::make_shared<UrlDelegate>();
        delegate->newer = c.newer;
        Application::shared().setDelegate(delegate);
        Application::setSystemVersion(c.version);
        EXPECT_EQ(Application::shared().handleIncomingURL(c.url, "wallet"), c.answer) << c.version;
        EXPECT_EQ(delegate->seen, (std::vector<std::string>{c.entry})) << c.version;
    }
    // Components compare as numbers, so 8.10 is below 9.0; a missing component counts as zero, so
    // 9 equals 9.0.
    EXPECT_LT(Application::compareVersions("8.10", "9.0"), 0);
    EXPECT_GT(Application::compareVersions("10.0", "9.3"), 0);
    EXPECT_EQ(Application::compareVersions("9", "9.0"), 0);
}

TEST_F(ApplicationTest, OverlayWindowAboveTakesTouchesAndStaysOutOfKeyRole)
{
    auto log = std::make_shared<std::vector<std::string>>();
    auto root = std::make_shared<LoggingScreen>("Root", log);
    show(root);
    // The lower button sits in the root screen at the same frame as the overlay's button, so both
    // cover one spot.
    auto button = Button::create(ButtonType::System, Rect(100, 300, 100, 44));
    button->setTitle("下面");
    int below = 0;
    button->addAction(ControlEventTouchUpInside, [&](Control&) { ++below; });
    root->view()->addSubview(button);

    auto overlay = std::make_shared<Window>();
    // The status-bar level puts the overlay above the main window, while the main window keeps the
    // key role, as the next checks expect.
    overlay->setWindowLevel(WindowLevelStatusBar);
    auto floating = Button::create(ButtonType::System, Rect(100, 300, 100, 44));
    floating->setTitle("上面");
    int above = 0;
    floating->addAction(ControlEventTouchUpInside, [&](Control&) { ++above; });
    overlay->addSubview(floating);
    overlay->setVisible(true);
    driver.settle();

    EXPECT_EQ(Window::keyWindow(), window.get());
    EXPECT_EQ(Window::visibleWindows().back(), overlay.get());
    // tryTap returns a DriverResult with a reason rather than requiring success, which lets the
    // blocked tap be checked.
    DriverResult covered = driver.tryTap("下面");
    EXPECT_FALSE(covered);
    EXPECT_NE(covered.reason.find("another window"), std::string::npos) << covered.reason;
    driver.tap("上面");
    EXPECT_EQ(above, 1);

    // A window takes the touches on its whole area, unless it takes none.
    floating->setHidden(true);
    // With its button hidden the overlay still blocks the tap; only turning off its user
    // interaction lets the touch reach the lower button.
    EXPECT_FALSE(driver.tryTap("下面"));
    overlay->setUserInteractionEnabled(false);
    driver.tap("下面");
    EXPECT_EQ(below, 1);
    // Hides the overlay again after the checks.
    overlay->setVisible(false);
}

// At the program's end every screen closes untold: the windows let go of
// their screens and views without an appearance call, the alerts waiting
// their turn go, and so does the delegate. The end lasts until a launch.
TEST_F(ApplicationTest, AtTheEndTheScreensCloseUntold)
{
    auto log = std::make_shared<std::vector<std::string>>();
    auto root = std::make_shared<LoggingScreen>("Root", log);
    show(root);
    auto presented = std::make_shared<LoggingScreen>("Presented", log);
    root->presentViewController(presented, false);
    driver.settle();
    // Only one alert shows at a time, so the second one waits in the queue.
    AlertView::create("提示", "第一", {}, std::string("好"), {})->show();
    AlertView::create("提示", "第二", {}, std::string("好"), {})->show();
    ASSERT_EQ(waitingAlerts().size(), 1u);
    auto delegate = std::make_shared<RecordingApplicationDelegate>();
    Application& app = Application::shared();
    app.setDelegate(delegate);
    // Weak pointers observe release without keeping the screens or delegate alive; the strong
    // references are dropped next, so only the application holds them.
    const std::weak_ptr<ViewController> screens[] = {root, presented};
    const std::weak_ptr<ApplicationDelegate> gone = delegate;
    root.reset();
    presented.reset();
    delegate.reset();
    // Clearing the log means any appearance call made while closing would show up in it.
    log->clear();

    app.beginEnding();
    EXPECT_TRUE(app.isEnding());
    app.closeScreens();
    for (const auto& screen : screens) {
        EXPECT_TRUE(screen.expired());
    }
    EXPECT_TRUE(log->empty()) << log->front();
    EXPECT_TRUE(gone.expired());
    EXPECT_TRUE(waitingAlerts().empty());
    EXPECT_TRUE(alertOverlayWindow()->subviews().empty());
    EXPECT_TRUE(window->subviews().empty());
    EXPECT_TRUE(Window::visibleWindows().empty());

    // Relaunching ends the ending state.
    app.launch(platform::Json::object());
    EXPECT_FALSE(app.isEnding());
}

}  // namespace
