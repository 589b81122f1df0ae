/*
 * Shared fixture of the older Me tests. SetUp resets UI, popup, picker and share state, points the
 * service host at the loopback server, stores fullRecord and logs in. It also fills three routes
 * with recording screens kept in the fixture's vectors and queues a successful profile query
 * reply. TearDown waits out transfers, releases the window, resets the same state and drains the
 * main loop and global queue before the server stops. Helpers read and write the stored record,
 * open the Me screen under a navigation container, settle taps, and find hints, alerts, HUDs and
 * the presented picker.
 */
#include "tests/profile/older/OlderMeTest.h"

#include <algorithm>

#include "foundation/requests/TvHttpTool.h"
#include "foundation/account/TvImBridge.h"
#include "foundation/alerts/HintTurns.h"
#include "foundation/alerts/TvInteraction.h"
#include "foundation/account/TvuserInfoTool.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "foundation/screens/NqNavigationController.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/UserDefaults.h"
#include "platform/services/OutsideServices.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/PopupOverlay.h"
#include "platform/ui/Testing.h"

namespace older_testing {

using platform::Json;

void OlderMeTest::SetUp()
{
    ServerTest::SetUp();
    ui::resetUiState();
    ui::PopupOverlay::reset();
    ui::ImagePickerEnvironment::shared().reset();
    platform::ShareService::shared().resetShares();
    // Joins the service host and port so requests aimed at the service land on the loopback
    // server.
    server().redirectServiceHost(std::string(TvHttpTool::kServiceHost) + ":" + TvHttpTool::kServicePort);
    platform::UserDefaults::standard().reload();
    TvInteraction::install(nullptr);
    TvImBridge::install(nullptr);
    TvuserInfoTool::SaveUserInfo(fullRecord());
    TvuserInfoTool::login();
    // Each fill records every screen it makes, so tests can count openings and check what each
    // received.
    routes::fill<routes::QvFollowingUserViewController>([this] {
        auto screen = std::make_shared<RecordingScreen<routes::QvFollowingUserViewController>>();
        followingScreens.push_back(screen);
        return routes::made<routes::QvFollowingUserViewController>(screen);
    });
    routes::fill<routes::MyPostsViewController>([this] {
        auto screen = std::make_shared<RecordingPosts>();
        postsScreens.push_back(screen);
        return routes::made<routes::MyPostsViewController>(screen);
    });
    routes::fill<routes::OccupationViewController>([this] {
        auto screen = std::make_shared<RecordingScreen<routes::OccupationViewController>>();
        occupationScreens.push_back(screen);
        return routes::made<routes::OccupationViewController>(screen);
    });
    // Any profile query answers with fullRecord unless a test replies otherwise.
    replyJson("pomar/user/query", Json{{"success", 1}, {"code", 1}, {"data", fullRecord()}}.dump());
    window = std::make_shared<ui::Window>();
}

void OlderMeTest::TearDown()
{
    // Transfers end before the window and its screens are released.
    waitForTransfers();
    if (window) {
        window->setRootViewController(nullptr);
        window->setVisible(false);
    }
    window.reset();
    ui::resetUiState();
    ui::PopupOverlay::reset();
    ui::ImagePickerEnvironment::shared().reset();
    ui::Keyboard::shared().reset();
    // Restores the default encoder swapped in by the oversized-picture test.
    TvHttpTool::setJpegEncoder(nullptr);
    platform::ShareService::shared().resetShares();
    routes::resetAll();
    // Drains the main loop, then the global queue, so no queued work outlives the server.
    loop().runUntilIdle();
    platform::DispatchQueue::global().waitUntilIdle();
    ServerTest::TearDown();
}

Json OlderMeTest::fullRecord()
{
    // Gender "1" and kOwnPomar here are the values the tests' expected rows are built on.
    return {{"pomar", kOwnPomar},
            {"userName", "小月"},
            {"message", "TOKEN"},
            {"img", "http://api.lunavy.app/pictures/avatar/100001.png"},
            {"gender", "1"},
            {"tel", "13800138000"},
            {"workDescript", "做面包的"},
            {"is", "今天也要开心"},
            {"occId", "7"},
            {"occupation", "产品经理"},
            {"hxKey", "pomar100001"}};
}

Json OlderMeTest::stored()
{
    return TvuserInfoTool::GetUserInfo();
}

void OlderMeTest::store(const Json& record)
{
    // As written, also a value that is not a dictionary.
    auto& defaults = platform::UserDefaults::standard();
    // Goes straight to user defaults instead of SaveUserInfo, so any JSON value reaches the
    // screens unchanged.
    defaults.setObject("userInfo", record);
    defaults.synchronize();
}

Json OlderMeTest::storedValue()
{
    // Raw value, unlike stored(), which reads through TvuserInfoTool.
    return platform::UserDefaults::standard().objectForKey("userInfo");
}

Json OlderMeTest::without(Json record, std::initializer_list<const char*> keys)
{
    for (const char* key : keys) {
        // The record is taken by value, so the caller's copy is left intact.
        record.erase(key);
    }
    return record;
}

std::shared_ptr<MineViewController> OlderMeTest::openMine()
{
    auto mine = std::make_shared<MineViewController>();
    window->makeKeyAndVisible();
    window->setRootViewController(NqNavigationController::create(mine));
    finish();
    return mine;
}

void OlderMeTest::finish()
{
    // Two rounds, because settling can start new transfers. A failed ASSERT returns only from
    // finish, and the caller goes on.
    ASSERT_TRUE(waitForTransfers());
    driver.settle();
    ASSERT_TRUE(waitForTransfers());
    driver.settle();
}

void OlderMeTest::tapAndFinish(const std::string& text)
{
    driver.tap(text);
    finish();
}

void OlderMeTest::replyJson(const std::string& path, const std::string& body)
{
    // Only POST requests under the /a2a/ prefix are answered.
    server().reply("POST", "/a2a/" + path, testing_support::CannedReply::json(body));
}

void OlderMeTest::reply(const std::string& path, testing_support::CannedReply canned)
{
    server().reply("POST", "/a2a/" + path, std::move(canned));
}

std::string OlderMeTest::topName() const
{
    auto* screen = driver.topScreen();
    // Empty when no screen is on top.
    return screen ? ui::Driver::screenName(*screen) : std::string();
}

bool OlderMeTest::hintShown(const std::string& text) const
{
    return hintShownOrWaiting(text);
}

void OlderMeTest::clearHints()
{
    driver.waitOutHints();
}

std::vector<std::string> OlderMeTest::alerts() const
{
    std::vector<std::string> shown;
    // Each alert on the overlay window becomes title, message and its buttons in order, joined by
    // "|".
    for (const auto& view : ui::alertOverlayWindow()->subviews()) {
        if (auto alert = std::dynamic_pointer_cast<ui::AlertView>(view)) {
            std::string line = alert->title() + "|" + alert->message();
            for (int i = 0; i < alert->numberOfButtons(); ++i) {
                line += "|" + alert->buttonTitleAtIndex(i);
            }
            shown.push_back(line);
        }
    }
    return shown;
}

bool OlderMeTest::hudShowing(const ui::ViewController& screen)
{
    auto hud = HUD(screen);
    // No HUD counts as not showing.
    return hud && hud->isShowing();
}

std::shared_ptr<ui::ImagePickerController> OlderMeTest::picker() const
{
    // Checks the root and then every stacked screen for a presented picker, returning the first
    // one found.
    std::vector<ui::ViewController*> presenters = {window->rootViewController()};
    for (auto* screen : driver.screenStack()) {
        presenters.push_back(screen);
    }
    for (auto* presenter : presenters) {
        if (auto found = std::dynamic_pointer_cast<ui::ImagePickerController>(
                presenter ? presenter->presentedViewControllerPtr() : nullptr)) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace older_testing
