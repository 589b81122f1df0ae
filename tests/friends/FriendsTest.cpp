/*
 * Sets up and tears down the friends screens for tests. SetUp points the service host at the
 * loopback server and installs a fresh in-process instant-messaging service under the test's home.
 * It also routes the chat and profile screens to recording screens, saves the logged-in member's
 * record and makes a window. The remaining helpers are used by the tests that derive from this
 * fixture: canned replies under "/a2a/", waiting until requests and queued work have finished, and
 * showing a screen inside a navigation container in a tab bar. TearDown waits out transfers before
 * it takes apart the windows and the shared services.
 */
#include "tests/friends/FriendsTest.h"

#include "foundation/text/Localized.h"
#include "foundation/requests/TvHttpTool.h"
#include "foundation/account/TvTools.h"
#include "foundation/account/TvuserInfoTool.h"
#include "friends/QvFollowingUserViewController.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Json.h"
#include "platform/core/UserDefaults.h"
#include "platform/im/ImClient.h"
#include "platform/ui/LoadingOverlay.h"
#include "platform/ui/Testing.h"

namespace friends_testing {

// The hxKey is built from `pomar` with the same call the app uses, so a user from this JSON
// matches that member's chat account. The picture is always empty and the gender is always "1".
platform::Json userJson(const std::string& pomar, const platform::Json& userName)
{
    return {{"pomar", pomar},
            {"userName", userName},
            {"hxKey", TvTools::GetHxKey(pomar)},
            {"userImg", ""},
            {"gender", "1"}};
}

std::string listReply(const platform::Json& data, int success)
{
    // `code` always equals `success`, and the message is empty unless `success` is 0. For example,
    // listReply(nullptr, 0) gives success 0, code 0, message "不行" and data null.
    return platform::Json{{"success", success}, {"code", success}, {"message", success ? "" : "不行"}, {"data", data}}
        .dump();
}

void FriendsTest::SetUp()
{
    // The base setup runs first so that server() and home() are usable by the steps below.
    ServerTest::SetUp();
    ui::resetUiState();
    // Requests that TvHttpTool sends to its service host and port now reach the loopback server
    // and its canned replies.
    server().redirectServiceHost(std::string(TvHttpTool::kServiceHost) + ":" + TvHttpTool::kServicePort);
    platform::UserDefaults::standard().reload();
    setLocalizedStrings(
        R"({"search": "搜索", "searchResults": "搜索结果", "deleteFailed": "失败：%@", "wait": "请稍候"})");
    // Each test gets its own instant-messaging service, stored under its home directory and
    // installed as the shared one. The shared client is cleared, so none is left over from an
    // earlier test.
    imService = platform::ImService::create(home() + "/im-service");
    platform::ImService::setShared(imService);
    platform::ImClient::setShared(nullptr);
    TvTools::resetFollowStore();
    QvFollowingUserViewController::resetSharedForTesting();
    routes::resetAll();
    // Opening a chat builds a RecordingChat holding the chatter and the group flag, so tests can
    // read what a list opened.
    routes::fill<routes::ChatViewController>([](const std::string& chatter, bool isGroup) {
        return routes::made<routes::ChatViewController>(std::make_shared<RecordingChat>(chatter, isGroup));
    });
    routes::fill<routes::OtherPeopleViewController>(
        [] { return routes::made<routes::OtherPeopleViewController>(std::make_shared<RecordingProfile>()); });
    // The logged-in member's record is saved before any screen is created. attentionCount "2" and
    // the token string are part of that record.
    FriendData me;
    me.pomar = kMe;
    me.userName = "林小月";
    me.hxKey = TvTools::GetHxKey(kMe);
    me.message = "TOKEN";
    me.attentionCount = "2";
    TvuserInfoTool::saveLoginUserData(me);
    window = std::make_shared<ui::Window>();
}

void FriendsTest::TearDown()
{
    // Requests still in flight finish first, so their completions run while the screens and shared
    // services still exist.
    waitForTransfers();
    if (window) {
        window->setRootViewController(nullptr);
        window->setVisible(false);
    }
    window.reset();
    tabs.reset();
    container.reset();
    QvFollowingUserViewController::resetSharedForTesting();
    ui::resetUiState();
    // Work posted to the main loop and to the global queue by the released screens runs to the end
    // before the shared services are removed.
    loop().runUntilIdle();
    platform::DispatchQueue::global().waitUntilIdle();
    TvImBridge::install(nullptr);
    TvTools::resetFollowStore();
    routes::resetAll();
    platform::ImClient::setShared(nullptr);
    platform::ImService::setShared(nullptr);
    // Puts back the strings that setLocalizedStrings replaced in SetUp and in the suites.
    reloadLocalizedStrings();
    ServerTest::TearDown();
}

void FriendsTest::replyJson(const std::string& path, const std::string& body)
{
    // Every canned reply is for POST, and the path is given without the "/a2a/" prefix.
    server().reply("POST", "/a2a/" + path, testing_support::CannedReply::json(body));
}

void FriendsTest::reply(const std::string& path, const testing_support::CannedReply& canned)
{
    server().reply("POST", "/a2a/" + path, canned);
}

void FriendsTest::waitUntil(const std::function<bool()>& condition)
{
    // Each poll first settles the driver without waiting and then checks the condition. On
    // timeout, the driver's dump goes into the failure message.
    ASSERT_TRUE(waitFor([&] {
        driver.settle(0);
        return condition();
    })) << driver.dump();
}

void FriendsTest::finishRequests()
{
    ASSERT_TRUE(waitForTransfers());
    // Completions may queue work on the global queue (the follow cache's refill).
    driver.settle();
    // After the global queue is idle, a second settle applies the interface updates that its work
    // posted.
    platform::DispatchQueue::global().waitUntilIdle();
    driver.settle();
}

void FriendsTest::followUsers(const std::vector<platform::Json>& users)
{
    // The requests are cleared afterwards, so a test counts only the requests its own screens
    // send.
    replyJson("attention/list", listReply(platform::Json(users)));
    TvTools::getAllFollowingPeopleFromServer();
    finishRequests();
    server().clearRequests();
}

std::string FriendsTest::logInIm()
{
    const std::string name = TvTools::GetHxKey(kMe);
    bool done = false;
    // The account name is used as both the login name and the password. The callback only marks
    // the login as done, and any error it reports is ignored.
    platform::ImClient::shared().loginImAccount(
        name, name, [&](const platform::ImLoginInfo&, const platform::ImErrorOpt&) { done = true; });
    EXPECT_TRUE(waitFor([&] { return done; }));
    settle();
    return name;
}

void FriendsTest::showInTab(std::shared_ptr<ui::ViewController> screen)
{
    // The window becomes key and visible before the tab bar is made its root. The final settle
    // lets the screen load and lay out.
    container = NqNavigationController::create(std::move(screen));
    tabs = std::make_shared<ui::TabBarController>();
    tabs->setViewControllers({container});
    window->makeKeyAndVisible();
    window->setRootViewController(tabs);
    driver.settle();
}

void FriendsTest::useScreenWidth(double width)
{
    // The height is always 667. The old window is emptied and hidden before it is replaced.
    ui::Screen::setBounds(ui::Rect(0, 0, width, 667));
    if (window) {
        window->setRootViewController(nullptr);
        window->setVisible(false);
    }
    window = std::make_shared<ui::Window>();
}

std::vector<ui::Rect> FriendsTest::textLabelFrames(ui::TableViewCell& cell, const platform::ImagePtr& picture,
                                                   int passes)
{
    cell.imageView()->setImage(picture);
    std::vector<ui::Rect> frames;
    // Each pass marks the cell for layout, forces that layout and records the label frame. A test
    // can then compare the passes to see whether the frame stays the same.
    for (int i = 0; i < passes; ++i) {
        cell.setNeedsLayout();
        cell.layoutIfNeeded();
        frames.push_back(cell.textLabel()->frame());
    }
    return frames;
}

std::vector<std::shared_ptr<ui::ViewController>> FriendsTest::stack() const
{
    // Answers an empty list before showInTab has made a container.
    return container ? container->nq_viewControllers() : std::vector<std::shared_ptr<ui::ViewController>>();
}

std::vector<std::string> FriendsTest::hints() const
{
    return driver.hints();
}

void FriendsTest::clearHints()
{
    // Waits until the shown hints have gone, rather than dropping them at once.
    driver.waitOutHints();
}

}  // namespace friends_testing
