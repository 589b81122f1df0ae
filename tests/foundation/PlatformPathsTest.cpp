// The helpers through the real instant-messaging client and the platform's alerts.
#include <gtest/gtest.h>

#include <algorithm>

#include "foundation/account/TvClaimTools.h"
#include "foundation/account/TvImBridge.h"
#include "foundation/alerts/TvInteraction.h"
#include "foundation/account/TvTools.h"
#include "foundation/account/TvuserInfoTool.h"
#include "platform/core/Json.h"
#include "platform/im/ImChatDelegate.h"
#include "platform/im/ImClient.h"
#include "platform/im/ImService.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Testing.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/foundation/FoundationTest.h"

namespace {

using foundation_testing::FoundationTest;
using platform::Json;

// Collects every buddy request the peer client reports, in arrival order, as (sender, message)
// pairs. The tests wait until the vector is non-empty and then compare its first entry.
class RequestListener : public platform::ImChatDelegate {
public:
    std::vector<std::pair<std::string, std::string>> requests;
    void onImBuddyRequest(const std::string& username, const std::string& message) override
    {
        requests.emplace_back(username, message);
    }
};

// Runs the helpers against real instant-messaging clients on one service: the shared client logged
// in as `me`, and a second client logged in as `peerName` whose listener records incoming
// requests.
class PlatformPathsTest : public FoundationTest {
protected:
    void SetUp() override
    {
        FoundationTest::SetUp();
        ui::resetUiState();
        TvInteraction::install(nullptr);  // the platform's alerts and sheets
        TvImBridge::install(nullptr);     // the shared instant-messaging client
        storeUser("1001", "tok", "3");

        // Both clients are created on the same service, so a request sent by the shared client can
        // be delivered to `peer`; each client keeps its own directory under the test home.
        service = platform::ImService::create(home() + "/im-service");
        platform::ImService::setShared(service);
        // Account names come from GetHxKey of member numbers, so `me` is the name of member
        // "1001", stored just above.
        me = TvTools::GetHxKey("1001");
        peerName = TvTools::GetHxKey("2002");
        platform::ImClient::setShared(platform::ImClient::create(service, home() + "/im-me"));
        login(platform::ImClient::shared(), me);
        peer = platform::ImClient::create(service, home() + "/im-peer");
        login(*peer, peerName);
        listener = std::make_shared<RequestListener>();
        peer->addImListener(listener);

        // Alerts and sheets need a key, visible window with a root controller to appear on; settle
        // lets that setup finish before the test drives the UI.
        window = std::make_shared<ui::Window>();
        window->setRootViewController(std::make_shared<ui::ViewController>());
        window->makeKeyAndVisible();
        settle();
    }

    void TearDown() override
    {
        // The window is released before the UI state is reset. The shared client and service are
        // cleared so the next SetUp starts from fresh ones.
        window.reset();
        ui::resetUiState();
        peer.reset();
        platform::ImClient::setShared(nullptr);
        platform::ImService::setShared(nullptr);
        FoundationTest::TearDown();
    }

    // Blocks until the login callback runs and ignores its info and error. `done` is captured by
    // reference, so the wait has to finish before the function returns.
    void login(platform::ImClient& client, const std::string& name)
    {
        bool done = false;
        client.loginImAccount(name, name, [&](const platform::ImLoginInfo&, const platform::ImErrorOpt&) {
            done = true;
        });
        waitUntil([&] { return done; });
    }

    std::shared_ptr<platform::ImService> service;
    std::shared_ptr<platform::ImClient> peer;
    std::shared_ptr<RequestListener> listener;
    std::shared_ptr<ui::Window> window;
    std::string me;
    std::string peerName;
    ui::Driver driver;
};

TEST_F(PlatformPathsTest, FriendRequestWithAMessageReachesThePeer)
{
    // The alert's text field takes the message. After confirming, the peer's listener receives a
    // request from `me` with the typed text behind a fixed prefix.
    TvTools::shareTvTools().addFriendsWithIdentifier(peerName, "小李");
    driver.settle();
    ASSERT_TRUE(driver.isAlertShown());
    EXPECT_TRUE(driver.hasText("说点什么"));
    auto field = driver.findOf<ui::TextField>();
    ASSERT_TRUE(field);
    driver.type(*field, "你好");
    driver.tapAlertButton("确定");
    waitUntil([&] { return !listener->requests.empty(); });
    EXPECT_EQ(listener->requests[0], (std::pair<std::string, std::string>{me, "附加消息：你好"}));

    // Asking again for the own account only alerts.
    TvTools::shareTvTools().addFriendsWithIdentifier(me, "我");
    driver.settle();
    EXPECT_TRUE(driver.hasText("我已经是你的好友了"));
}

TEST_F(PlatformPathsTest, BlockAndUnblockGoThroughTheBlacklist)
{
    // Only pomar and hxKey are filled, aimed at the peer. `successes` counts callbacks reporting
    // true, so it reaches 1 after the block and 2 after the unblock; the failure callback is null.
    FriendData record;
    record.pomar = "2002";
    record.hxKey = peerName;
    int successes = 0;
    TvClaimTools::blockSbWithFriendData(record, [&](bool done) { successes += done; }, nullptr);
    waitUntil([&] { return successes == 1; });
    // The shared client's blacklist is read back directly to confirm that the block reached the IM
    // layer.
    auto blocked = platform::ImClient::shared().imBlockedNames();
    EXPECT_NE(std::find(blocked.begin(), blocked.end(), peerName), blocked.end());

    TvClaimTools::unBlockSbWithhxKey(peerName, [&](bool done) { successes += done; }, nullptr);
    waitUntil([&] { return successes == 2; });
    blocked = platform::ImClient::shared().imBlockedNames();
    EXPECT_EQ(std::find(blocked.begin(), blocked.end(), peerName), blocked.end());
}

TEST_F(PlatformPathsTest, EveryScreenLoadSendsTheDailyReportUntilAnswered)
{
    replyJson("logs/login", R"({"success":1})");
    // After this hook is installed, each view load reports until a boot time is stored, so both
    // loads before the reply send a request and the load after it sends none.
    TvTools::installViewLoadingHook();
    // Two screens loading before the answer each send a report.
    std::make_shared<ui::ViewController>()->loadViewIfNeeded();
    std::make_shared<ui::ViewController>()->loadViewIfNeeded();
    waitUntil([&] { return requestsTo("logs/login").size() == 2 && !TvuserInfoTool::isEmptyBootTime(); });
    std::make_shared<ui::ViewController>()->loadViewIfNeeded();
    settle();
    EXPECT_EQ(requestsTo("logs/login").size(), 2u);
    // Removed so view loads in later tests do not report.
    ui::ViewController::setViewDidLoadHook(nullptr);
}

TEST_F(PlatformPathsTest, ReportSheetOnTheRootScreen)
{
    replyJson("complaint/complain", R"({"success":1})");
    TvClaimTools::claim(TvClaimTarget::topic(12, "2001"));
    driver.settle();
    for (const char* reason : {"色情低俗", "政治敏感", "广告骚扰", "垃圾信息", "取消"}) {
        EXPECT_TRUE(driver.hasText(reason)) << reason << "\n" << driver.dump();
    }
    driver.tap("政治敏感");
    driver.settle();
    waitUntil([&] { return !requestsTo("complaint/complain").empty(); });
    ASSERT_FALSE(requestsTo("complaint/complain").empty());
    EXPECT_EQ(requestsTo("complaint/complain")[0].parameter("content"), "政治敏感");
    EXPECT_EQ(requestsTo("complaint/complain")[0].parameter("forumId"), "12");
    // settle runs inside the wait because the confirmation alert appears only after the service's
    // reply has been handled.
    waitUntil([&] {
        driver.settle();
        return driver.hasText("你的举报已提交审核,我们会在24小时之内尽快处理,感谢你的支持");
    });
    driver.tapAlertButton("确定");
}

}  // namespace
