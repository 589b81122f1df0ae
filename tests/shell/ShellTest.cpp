/*
 * Provides a test fixture that resets shared app singletons, a fake server and UI state around
 * each shell test, and helpers to store a user, log into the IM service, launch the app and read
 * what is on screen. SetUp points the service host at the test server, answers every request with
 * a generic success envelope, and installs a fresh IM service. TearDown first drains pending work,
 * then clears routes, shared controllers and the IM singletons. A test typically calls
 * markLoggedIn, then launch, then inspects tabs, selectedTabScreens, hints or alerts; replyJson
 * scripts one path.
 */
#include "tests/shell/ShellTest.h"

#include <functional>

#include "chat/device/EMCDDeviceManager.h"
#include "chat/MascotWelcome.h"
#include "chat/MessageViewController.h"
#include "foundation/routes/ScreenRoutes.h"
#include "foundation/text/Localized.h"
#include "foundation/requests/TvHttpTool.h"
#include "foundation/account/TvTools.h"
#include "foundation/account/TvuserInfoTool.h"
#include "friends/applications/ApplyViewController.h"
#include "friends/QvFollowingUserViewController.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Json.h"
#include "platform/core/Sandbox.h"
#include "platform/core/UserDefaults.h"
#include "platform/im/ImClient.h"
#include "platform/media/SystemSounds.h"
#include "platform/services/OutsideServices.h"
#include "platform/services/PushChannelClient.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/LoadingOverlay.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Testing.h"
#include "platform/ui/UserNotificationCenter.h"
#include "shell/launch/Main.h"
#include "foundation/screens/NqNavigationController.h"

namespace shell_testing {

PostRecorder::PostRecorder(const std::string& name)
{
    // token_ holds the observation; objects keeps each raw payload, while posts gets "YES"/"NO"
    // for a bool payload and "-" otherwise, so a post of true followed by a string post gives
    // ["YES", "-"].
    token_ = platform::NotificationCenter::defaultCenter().observe(this, name, [this](const platform::Notification& n) {
        objects.push_back(n.object);
        if (const bool* value = std::any_cast<bool>(&n.object)) {
            posts.push_back(*value ? "YES" : "NO");
        } else {
            posts.push_back("-");
        }
    });
}

void ShellTest::SetUp()
{
    ServerTest::SetUp();
    server().redirectServiceHost(std::string(TvHttpTool::kServiceHost) + ":" + TvHttpTool::kServicePort);
    // Catch-all reply, so any request a test did not script still gets a success envelope with
    // null data.
    server().replyToAll(testing_support::CannedReply::json(R"({"success": 1, "code": 1, "message": "", "data": null})"));
    ui::resetUiState();
    ui::Application::setSystemVersion("9.3");
    ui::Application::shared().setRemoteRegistrationAnswer(std::string("d0e1f2a3b4c5d6e7f8091a2b3c4d5e6f"));
    ui::UserNotificationCenter::current().reset();
    platform::UserDefaults::standard().reload();
    // This build ran before: the home tab's swipe guide stays away.
    platform::UserDefaults::standard().setString("CFBundleVersion", platform::BundleInfo::value("CFBundleVersion"));
    reloadLocalizedStrings();
    // Each test gets its own IM service under its sandbox home, and the shared client is cleared
    // so none from an earlier test stays bound.
    imService_ = platform::ImService::create(home() + "/im-service");
    platform::ImService::setShared(imService_);
    platform::ImClient::setShared(nullptr);
    MessageViewController::resetSharedForTesting();
    QvFollowingUserViewController::resetSharedForTesting();
    ApplyViewController::resetSharedForTesting();
    EMCDDeviceManager::sharedInstance().resetForTesting();
    platform::SystemSounds::shared().reset();
    NqWarpViewController::resetSavedTabBarFrame();
    ThirdPartSevice::resetForTesting();
    TvTools::resetFollowStore();
    auto& push = platform::PushChannelClient::shared();
    push.log.clear();
    push.setBindingAnswer(std::make_pair(std::string("3847567238475623"), std::string("7836452")));
    platform::ShareService::shared().log.clear();
    platform::WeChatClient::shared().log.clear();
    platform::WalletPayClient::shared().log.clear();
    platform::AnalyticsClient::shared().log.clear();
    TvHttpTool::sharedTvNetworking().setNetworkStatus(2);
}

void ShellTest::TearDown()
{
    // Runs before any reset, so queued work and transfers finish before the shared state they
    // touch is cleared.
    finishWork();
    ui::resetUiState();
    routes::resetAll();
    // The launch started following registrations: the next test starts its own.
    mascot_welcome::stop();
    MessageViewController::resetSharedForTesting();
    QvFollowingUserViewController::resetSharedForTesting();
    ApplyViewController::resetSharedForTesting();
    platform::ImClient::setShared(nullptr);
    platform::ImService::setShared(nullptr);
    TvTools::resetFollowStore();
    ServerTest::TearDown();
    // The fixture's own reference is dropped last, after the shared slot was already cleared.
    imService_.reset();
}

void ShellTest::storeUser(const std::string& pomar, const std::string& userName)
{
    FriendData user;
    user.pomar = pomar;
    // The token is derived from the id: pomar "42" stores message "token-42" and the hx key
    // GetHxKey("42").
    user.message = "token-" + pomar;
    user.userName = userName;
    user.hxKey = TvTools::GetHxKey(pomar);
    TvuserInfoTool::saveLoginUserData(user);
}

void ShellTest::markNotFirstRun()
{
    TvuserInfoTool::recordFirstRunning();
}

void ShellTest::markLoggedIn()
{
    // Order matters: first-run flag, then the stored user, then the logged-in state.
    markNotFirstRun();
    storeUser();
    TvuserInfoTool::login();
}

std::string ShellTest::logInIm(const std::string& pomar)
{
    // The hx key serves as both account name and password, and the account is registered only once
    // per service.
    std::string name = TvTools::GetHxKey(pomar);
    if (!imService_->hasAccount(name)) {
        imService_->registerAccount(name, name);
    }
    bool done = false;
    platform::ImClient::shared().loginImAccount(name, name, [&](const platform::ImLoginInfo&, const platform::ImErrorOpt&) {
        done = true;
    });
    // EXPECT rather than ASSERT: on timeout the test is marked failed but the name is still
    // returned; the callback's info and error are ignored.
    EXPECT_TRUE(waitFor([&] { return done; }));
    settle();
    return name;
}

void ShellTest::launch(const platform::Json& options)
{
    ThirdPartSevice::load();
    // ASSERT_TRUE returns from launch on failure, so finishWork is skipped.
    ASSERT_TRUE(launchApplication(options));
    finishWork();
}

void ShellTest::launch()
{
    launch(platform::Json::object());
}

void ShellTest::finishWork()
{
    // The second settle handles UI work posted when transfers complete.
    platform::DispatchQueue::global().waitUntilIdle();
    settle();
    waitForTransfers();
    settle();
}

ui::ViewController* ShellTest::root() const
{
    auto d = delegate();
    // Null when there is no delegate or no window yet, e.g. before launch.
    return d && d->window() ? d->window()->rootViewController() : nullptr;
}

TvTabBarViewController& TvTabBarViewControllerOf(ui::ViewController* root)
{
    auto* tabs = dynamic_cast<TvTabBarViewController*>(root);
    if (!tabs) {
        // Throws rather than returning null, so a test reading tabs fails at once when another
        // root is showing.
        throw std::runtime_error("the root is not the tab bar");
    }
    return *tabs;
}

TvTabBarViewController& ShellTest::tabs() const
{
    return TvTabBarViewControllerOf(root());
}

std::vector<std::string> ShellTest::selectedTabScreens() const
{
    std::vector<std::string> names;
    auto* nav = dynamic_cast<NqNavigationController*>(tabs().selectedViewController());
    // An empty list when the selected tab is not a navigation controller; otherwise class names in
    // the order nq_viewControllers gives.
    if (!nav) {
        return names;
    }
    for (const auto& screen : nav->nq_viewControllers()) {
        names.push_back(screen->className());
    }
    return names;
}

std::vector<std::string> ShellTest::hints() const
{
    std::vector<std::string> texts;
    // Depth-first walk of the whole window tree; only text-mode overlays are collected, and the
    // walk still descends into every overlay's subviews.
    std::function<void(const ui::View&)> walk = [&](const ui::View& view) {
        for (const auto& sub : view.subviews()) {
            if (auto overlay = std::dynamic_pointer_cast<ui::LoadingOverlay>(sub)) {
                if (overlay->mode() == ui::LoadingOverlayMode::Text) {
                    texts.push_back(overlay->labelText());
                }
            }
            walk(*sub);
        }
    };
    if (auto d = delegate(); d && d->window()) {
        walk(*d->window());
    }
    return texts;
}

std::vector<std::string> ShellTest::alerts() const
{
    std::vector<std::string> shown;
    for (const auto& view : ui::alertOverlayWindow()->subviews()) {
        if (auto alert = std::dynamic_pointer_cast<ui::AlertView>(view)) {
            // Each alert becomes "title|message|button0|...", so title "Error", message "Failed"
            // and one button "OK" give "Error|Failed|OK".
            std::string line = alert->title() + "|" + alert->message();
            for (int i = 0; i < alert->numberOfButtons(); ++i) {
                line += "|" + alert->buttonTitleAtIndex(i);
            }
            shown.push_back(line);
        }
    }
    return shown;
}

void ShellTest::replyJson(const std::string& path, const std::string& body)
{
    // Both methods get the same body under the /a2a/ prefix, whichever the app sends.
    server().reply("POST", "/a2a/" + path, testing_support::CannedReply::json(body));
    server().reply("GET", "/a2a/" + path, testing_support::CannedReply::json(body));
}

}  // namespace shell_testing
