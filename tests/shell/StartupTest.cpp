/*
 * Drives the real start-up through the ShellTest fixture and checks what it leaves behind: the
 * root and first screen each stored account state leads to, the launch picture's name and timing,
 * the device identifier and location request sent by the class-load step, and how the login-state
 * notification is handled. The table-driven tests call TearDown then SetUp for each case, so every
 * case starts on a fresh home, clock and server. The helpers launchPicture and firstScreen let one
 * assertion cover roots that are bare screens or wrapped in either kind of navigation container.
 */
#include <regex>

#include "chat/MessageViewController.h"
#include "foundation/account/TvuserInfoTool.h"
#include "platform/core/Json.h"
#include "platform/core/UserDefaults.h"
#include "platform/im/ImClient.h"
#include "platform/services/OutsideServices.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Render.h"
#include "platform/ui/Testing.h"
#include "shell/account/AccountScreens.h"
#include "shell/launch/Main.h"
#include "foundation/screens/NqNavigationController.h"
#include "shell/launch/TorvelLite.h"
#include "tests/shell/ShellTest.h"

namespace shell_testing {
namespace {

using StartupTest = ShellTest;

// The launch picture laid over the root screen, if any.
std::shared_ptr<ui::ImageView> launchPicture(ui::ViewController& root)
{
    // Only direct subviews of the root's view are searched, and the first image view whose image
    // name has the prefix is returned.
    for (const auto& sub : root.view()->subviews()) {
        auto image = std::dynamic_pointer_cast<ui::ImageView>(sub);
        // rfind with position 0 can only match at the start, so this is a prefix test:
        // "LaunchImage-700" matches, a name with the prefix later on does not.
        if (image && image->image() && image->image()->name().rfind("LaunchImage", 0) == 0) {
            return image;
        }
    }
    // A null result means no launch transition; the state table's transition column is compared
    // against it.
    return nullptr;
}

// The first screen a root shows, looking inside navigation containers.
ui::ViewController* firstScreen(ui::ViewController* root)
{
    // The custom container is tried before the platform one; its stack is read through
    // nq_viewControllers, and an empty stack gives nullptr.
    if (auto* nq = dynamic_cast<NqNavigationController*>(root)) {
        auto screens = nq->nq_viewControllers();
        return screens.empty() ? nullptr : screens.front().get();
    }
    if (auto* nav = dynamic_cast<ui::NavigationController*>(root)) {
        return nav->viewControllers().empty() ? nullptr : nav->viewControllers().front().get();
    }
    // A root that is neither container, such as the tab bar or the welcome screen, counts as its
    // own first screen.
    return root;
}

TEST_F(StartupTest, EachStoredStateLaunchesItsRootWithItsTransition)
{
    struct Case {
        const char* name;
        std::function<void(StartupTest&)> prepare;
        const char* rootClass;
        const char* screenClass;
        bool transition;
        // The status bar's text is light over the dark full-screen pictures.
        ui::StatusBarStyle statusBar = ui::StatusBarStyle::Default;
    };
    // Only the first-run case launches without the picture; every other stored state expects the
    // transition.
    const Case cases[] = {
        {"first run", [](StartupTest&) {}, "WelcomeViewController", "WelcomeViewController", false,
         ui::StatusBarStyle::LightContent},
        // The home tab asks for light text too.
        {"logged in", [](StartupTest& t) { t.markLoggedIn(); }, "TvTabBarViewController", "TvTabBarViewController",
         true, ui::StatusBarStyle::LightContent},
        {"stored record", [](StartupTest& t) { t.markNotFirstRun(); t.storeUser(); }, "NavigationController",
         "LoggedUserViewController", true},
        {"stored record after WeChat",
         [](StartupTest& t) {
             t.markNotFirstRun();
             t.storeUser();
             // This case differs from "stored record" by this one call, and it turns the first
             // screen from the remembered account into the login screen.
             TvuserInfoTool::recordWeChatLogin(true);
         },
         "NavigationController", "LoginViewController", true},
        {"nothing stored", [](StartupTest& t) { t.markNotFirstRun(); }, "NqNavigationController",
         "IndicatorViewController", true, ui::StatusBarStyle::LightContent},
        {"login flag without a record",
         [](StartupTest& t) {
             t.markNotFirstRun();
             TvuserInfoTool::login();
         },
         "NqNavigationController", "IndicatorViewController", true, ui::StatusBarStyle::LightContent},
        {"login flag over a record that is not a dictionary",
         [](StartupTest& t) {
             t.markNotFirstRun();
             // The stored record is a JSON array, not an object, so the login flag set next must
             // not be enough to reach the tabs.
             platform::UserDefaults::standard().setObject("userInfo", platform::Json::array({"10086"}));
             TvuserInfoTool::login();
         },
         "NqNavigationController", "IndicatorViewController", true, ui::StatusBarStyle::LightContent},
        {"login flag as text",
         [](StartupTest& t) {
             t.markNotFirstRun();
             t.storeUser();
             // With the flag stored as a string the expected screens match "stored record", not
             // "logged in": a text value does not count as logged in.
             platform::UserDefaults::standard().setString("isLogin", "YES");
             platform::UserDefaults::standard().synchronize();
         },
         "NavigationController", "LoggedUserViewController", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture already ran SetUp before the body and runs TearDown after it, so tearing
        // down first gives each case a fresh start, including the first.
        TearDown();
        SetUp();
        c.prepare(*this);
        launch();
        ASSERT_NE(root(), nullptr);
        EXPECT_EQ(root()->className(), c.rootClass);
        auto* screen = firstScreen(root());
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->className(), c.screenClass);
        // dynamic_cast yields nullptr for every root but the tab bar, so the delegate's main
        // controller must be empty unless the tabs are the root.
        EXPECT_EQ(delegate()->mainController().get(), dynamic_cast<TvTabBarViewController*>(root()));
        EXPECT_EQ(launchPicture(*root()) != nullptr, c.transition);
        EXPECT_TRUE(delegate()->window()->isKeyWindow());
        EXPECT_EQ(ui::effectiveStatusBarStyle(), c.statusBar);
    }
}

TEST_F(StartupTest, RememberedAccountLoginAtLaunchComesFromSelectionOne)
{
    markNotFirstRun();
    storeUser();
    launch();
    auto* screen = firstScreen(root());
    ASSERT_NE(screen, nullptr);
    // The remembered-account screen reports the selection it was opened with; the launch must open
    // it with 1.
    EXPECT_EQ(account_screens::loggedUserSelection(*screen), std::optional<unsigned>(1));
}

TEST_F(StartupTest, LaunchPictureGrowsAndFadesAfterHalfASecondThenGoes)
{
    markLoggedIn();
    launch();
    auto picture = launchPicture(*root());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->image()->name(), "LaunchImage-800-667h");
    EXPECT_EQ(picture->alpha(), 1.0);
    // It lies over the whole screen, the tab bar included, also after layout.
    root()->view()->setNeedsLayout();
    root()->view()->layoutIfNeeded();
    ASSERT_NE(picture->superview(), nullptr);
    // back() is the topmost subview, so the picture must stay above the tab bar after a forced
    // layout.
    EXPECT_EQ(picture->superview()->subviews().back(), picture);

    ui::clearRecordedAnimations();
    // At 0.49 seconds nothing has animated; the extra 0.01 reaches 0.5 and exactly one animation
    // must start there.
    advance(0.49);
    EXPECT_TRUE(ui::recordedAnimations().empty());
    advance(0.01);
    ASSERT_EQ(ui::recordedAnimations().size(), 1u);
    const auto& animation = ui::recordedAnimations().front();
    EXPECT_DOUBLE_EQ(animation.duration, 1.5);
    // The mask keeps only bits 16 and 17, so other option bits cannot change the comparison with
    // the ease-out curve.
    EXPECT_EQ(animation.options & (3u << 16), static_cast<unsigned>(ui::AnimationOptionCurveEaseOut));
    // The end values are already in place once the animation is recorded, while the picture stays
    // attached until its 1.5 seconds pass.
    EXPECT_EQ(picture->alpha(), 0.0);
    EXPECT_DOUBLE_EQ(picture->transform().a, 2.0);
    EXPECT_DOUBLE_EQ(picture->transform().d, 2.0);
    EXPECT_NE(picture->superview(), nullptr);
    advance(1.5);
    EXPECT_EQ(picture->superview(), nullptr);
}

TEST_F(StartupTest, LaunchPictureFollowsTheScreenHeight)
{
    // Both 480 and 1024 give the 700 picture, while 414 gives the same picture as 736.
    const std::pair<double, const char*> cases[] = {
        {480, "LaunchImage-700"},
        {568, "LaunchImage-700-568h"},
        {667, "LaunchImage-800-667h"},
        {736, "LaunchImage-800-Portrait-736h"},
        {414, "LaunchImage-800-Portrait-736h"},
        {1024, "LaunchImage-700"},
    };
    for (const auto& [height, name] : cases) {
        EXPECT_EQ(TorvelLite::launchImageName(height), name) << height;
    }
}

TEST_F(StartupTest, ClassLoadTaskSetsUpTheDeviceAndSendsTheLocationAsALoginRequest)
{
    struct Case {
        const char* name;
        bool firstRun;
        bool soundAfter;
    };
    // On a first run the launch turns sound and vibration back on after they were switched off; on
    // a later run they stay off.
    for (const Case& c : {Case{"first run", true, true}, Case{"later run", false, false}}) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        if (!c.firstRun) {
            markNotFirstRun();
        }
        TvuserInfoTool::setPlaySound(false);
        TvuserInfoTool::setPlayVibration(false);
        launch();

        EXPECT_EQ(TvuserInfoTool::isSoundPlayOpened(), c.soundAfter);
        EXPECT_EQ(TvuserInfoTool::isVibrationPlayOpened(), c.soundAfter);
        auto id = TvuserInfoTool::GetArc4randomStr();
        ASSERT_TRUE(id);
        // The identifier is exactly 32 upper-case letters, which the next test relies on when it
        // compares a 32-character prefix.
        EXPECT_TRUE(std::regex_match(*id, std::regex("[A-Z]{32}"))) << *id;

        auto requests = requestsTo("location/query");
        ASSERT_EQ(requests.size(), 1u);
        // The PMR header must begin with the identifier followed by "#"; no login token is sent,
        // as the next check requires.
        EXPECT_EQ(requests[0].header("PMR").rfind(*id + "#", 0), 0u) << requests[0].header("PMR");
        EXPECT_FALSE(requests[0].hasHeader("token"));
        EXPECT_EQ(requests[0].parameter("xPoint"), "0");
        EXPECT_EQ(requests[0].parameter("yPoint"), "0");
        EXPECT_TRUE(platform::AnalyticsClient::shared().started());
        EXPECT_EQ(platform::AnalyticsClient::shared().channel(), "PoMar");
    }
}

TEST_F(StartupTest, DeviceIdIsMadeOnceAndKeptAcrossLaunches)
{
    launch();
    auto first = TvuserInfoTool::GetArc4randomStr();
    ASSERT_TRUE(first);

    // A second process on the same home.
    finishWork();
    ui::resetUiState();
    ThirdPartSevice::resetForTesting();
    server().clearRequests();
    launch();
    EXPECT_EQ(TvuserInfoTool::GetArc4randomStr(), first);
    auto requests = requestsTo("location/query");
    ASSERT_EQ(requests.size(), 1u);
    // The first 32 characters of the header are the identifier's full length.
    EXPECT_EQ(requests[0].header("PMR").substr(0, 32), *first);
}

TEST_F(StartupTest, LoginStateHandlerUpdatesTheTabBarAndRefreshesFollowedUsersOnlyWhenAsked)
{
    markLoggedIn();
    launch();
    // Automatic login is off: the launch's own run of the handler did nothing.
    EXPECT_FALSE(platform::ImClient::shared().autoLoginEnabled());
    EXPECT_TRUE(requestsTo("attention/list").empty());

    // The disconnection and the connected mark give the messages screen a state the handler could
    // change.
    delegate()->onImConnectionChanged(platform::ImConnectionDisconnected);
    auto messages = MessageViewController::shareIntance();
    messages->isConnect(true);
    // A post carrying false must leave the network header hidden and send no followed-users
    // request; one carrying true below shows the header and sends exactly one.
    platform::NotificationCenter::defaultCenter().post("loginStateChange", std::any(false));
    finishWork();
    EXPECT_FALSE(messages->isNetworkHeaderShown());
    EXPECT_TRUE(requestsTo("attention/list").empty());

    platform::NotificationCenter::defaultCenter().post("loginStateChange", std::any(true));
    finishWork();
    EXPECT_TRUE(messages->isNetworkHeaderShown());
    EXPECT_EQ(requestsTo("attention/list").size(), 1u);
}

}  // namespace
}  // namespace shell_testing
