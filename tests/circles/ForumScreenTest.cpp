/*
 * Fixture for forum screens: canned service replies, a fresh window per test, and teardown of the
 * shared interface and messaging state. SetUp points the service host at the loopback server,
 * reloads user defaults, installs a new messaging service under the test's home with no client,
 * and stubs the list endpoints with empty pages. showInTab wraps a screen in a navigation
 * container inside a new tab bar on the window. TearDown waits out transfers, detaches the window,
 * resets shared state and drains the loop and the global queue before the server goes.
 */
#include "tests/circles/ForumScreenTest.h"

#include "circles/PostBtnHiddenTool.h"
#include "foundation/requests/TvHttpTool.h"
#include "foundation/account/TvuserInfoTool.h"
#include "foundation/screens/NqNavigationController.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Json.h"
#include "platform/core/UserDefaults.h"
#include "platform/im/ImClient.h"
#include "platform/im/ImService.h"
#include "platform/ui/LoadingOverlay.h"
#include "platform/ui/Testing.h"

namespace forum_testing {

platform::Json topicJson(int64_t id, int pictures, int64_t forumType)
{
    platform::Json imgs = platform::Json::array();
    for (int i = 0; i < pictures; ++i) {
        // For id 7 and picture 2 the suffix is "7-2.png", shared by the original and mini
        // addresses.
        const std::string suffix = std::to_string(id) + "-" + std::to_string(i) + ".png";
        imgs.push_back({{"originalImg", "http://api.lunavy.app/pics/o" + suffix},
                        {"miniImg", "http://api.lunavy.app/pics/m" + suffix},
                        {"width", 600},
                        {"height", 300}});
    }
    // replyTimes is sent as a string of id modulo 7, so id 9 gives "2".
    return {{"id", id},
            {"title", "话题" + std::to_string(id)},
            {"content", "内容" + std::to_string(id)},
            {"forumType", forumType},
            {"replyTimes", std::to_string(id % 7)},
            {"createTime", 1700000000000LL},
            {"userName", "作者"},
            {"pomar", "100001"},
            {"imgs", imgs}};
}

std::string topicPage(int64_t first, int count, int pictures)
{
    platform::Json data = platform::Json::array();
    for (int i = 0; i < count; ++i) {
        data.push_back(topicJson(first + i, pictures));
    }
    // Wraps the topics in the success envelope; a count of 0 gives an empty data array.
    return platform::Json{{"success", 1}, {"code", 1}, {"message", ""}, {"data", data}}.dump();
}

void ForumScreenTest::SetUp()
{
    ServerTest::SetUp();
    ui::resetUiState();
    server().redirectServiceHost(std::string(TvHttpTool::kServiceHost) + ":" + TvHttpTool::kServicePort);
    platform::UserDefaults::standard().reload();
    // Each test gets its own messaging service under its home and no client, so nothing from an
    // earlier test is reused.
    platform::ImService::setShared(platform::ImService::create(home() + "/im-service"));
    platform::ImClient::setShared(nullptr);
    PostBtnHiddenTool::resetSharedInstance();
    // Lists answer empty pages unless a test says otherwise.
    replyJson("forum/recommend/withIndexImg", topicPage(1, 0));
    replyJson("forum/allTypeList", topicPage(1, 0));
    // The counts endpoint answers with an empty data object.
    replyJson("forum/counts", R"({"code":1,"success":1,"message":"","data":{}})");
    window = std::make_shared<ui::Window>();
}

void ForumScreenTest::TearDown()
{
    // Transfers in flight are waited out before the window is detached.
    waitForTransfers();
    if (window) {
        window->setRootViewController(nullptr);
        window->setVisible(false);
    }
    window.reset();
    tabs.reset();
    PostBtnHiddenTool::resetSharedInstance();
    ui::resetUiState();
    // The loop and the global queue are drained after the shared state is reset, so work queued by
    // the reset also runs before the server stops.
    loop().runUntilIdle();
    platform::DispatchQueue::global().waitUntilIdle();
    platform::ImClient::setShared(nullptr);
    platform::ImService::setShared(nullptr);
    ServerTest::TearDown();
}

void ForumScreenTest::replyJson(const std::string& path, const std::string& body)
{
    server().reply("POST", "/a2a/" + path, testing_support::CannedReply::json(body));
}

void ForumScreenTest::waitUntil(const std::function<bool()>& condition)
{
    // Each poll calls settle(0) before checking the condition; on timeout the assertion prints the
    // driver's dump.
    ASSERT_TRUE(waitFor([&] {
        driver.settle(0);
        return condition();
    })) << driver.dump();
}

void ForumScreenTest::finishRequests()
{
    ASSERT_TRUE(waitForTransfers());
    driver.settle();
}

void ForumScreenTest::storeUser(const platform::Json& emotionStage)
{
    platform::Json user = {{"pomar", "100001"}, {"userName", "小月"}, {"message", "TOKEN"}};
    // A null stage leaves the key out rather than storing null.
    if (!emotionStage.is_null()) {
        user["emotionStage"] = emotionStage;
    }
    TvuserInfoTool::SaveUserInfo(user);
}

void ForumScreenTest::showInTab(std::shared_ptr<ui::ViewController> screen)
{
    // Every call builds a new tab bar, replacing the one from an earlier call.
    tabs = std::make_shared<ui::TabBarController>();
    tabs->setViewControllers({NqNavigationController::create(std::move(screen))});
    // The window becomes key and visible before the root is set, then the driver settles the first
    // layout.
    window->makeKeyAndVisible();
    window->setRootViewController(tabs);
    driver.settle();
}

std::shared_ptr<QSForumViewController> ForumScreenTest::showForumTab()
{
    auto root = std::make_shared<QSForumViewController>();
    showInTab(root);
    return root;
}

std::vector<std::string> ForumScreenTest::hints() const
{
    return driver.hints();
}

void ForumScreenTest::clearHints()
{
    driver.waitOutHints();
}

}  // namespace forum_testing
