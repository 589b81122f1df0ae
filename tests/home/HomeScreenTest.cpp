/*
 * Implements the home-screen fixture. SetUp puts the main run loop on a manual clock from testNow
 * and fixes the device time zone. It also sends the service host to the loopback server, resets
 * UI, IM and route state, and cans a reply for each of the five paths the home screen loads; a
 * test replaces one by calling replyJson for that path before showHome. The reply builders number
 * topics and news from a given first id and place festivals relative to the clock. TearDown waits
 * for transfers, detaches the window, drops shared objects and drains the loop and global queue
 * before the server stops.
 */
#include "tests/home/HomeScreenTest.h"

#include <unicode/gregocal.h>
#include <unicode/timezone.h>

#include <cstdio>

#include "foundation/text/NSDateFormatter.h"
#include "foundation/requests/TvHttpTool.h"
#include "foundation/account/TvuserInfoTool.h"
#include "foundation/screens/NqNavigationController.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Json.h"
#include "platform/core/Sandbox.h"
#include "platform/core/UserDefaults.h"
#include "platform/im/ImClient.h"
#include "platform/im/ImService.h"
#include "platform/ui/LoadingOverlay.h"
#include "platform/ui/PullRefreshControl.h"
#include "platform/ui/Testing.h"

namespace home_testing {

namespace {

// 2026-06-15 10:30 in Asia/Shanghai.
double testNow()
{
    UErrorCode status = U_ZERO_ERROR;
    // The calendar takes ownership of the created zone.
    icu::GregorianCalendar calendar(icu::TimeZone::createTimeZone("Asia/Shanghai"), status);
    // Clears every field first so seconds' fractions and other fields start at zero.
    calendar.clear();
    // ICU months count from zero, so 5 is the sixth month.
    calendar.set(2026, 5, 15, 10, 30, 0);
    // getTime gives milliseconds; the run loop's clock takes seconds.
    return calendar.getTime(status) / 1000.0;
}

}  // namespace

platform::Json topicJson(int64_t id)
{
    return {{"id", id},
            {"title", "话题" + std::to_string(id)},
            {"content", "内容"},
            {"forumType", 10 + id % 3},
            {"img", "http://api.lunavy.app/pics/t" + std::to_string(id) + ".png"},
            {"createTime", 1700000000000LL}};
}

std::string topicsReply(int64_t first, int count, int code)
{
    platform::Json data = platform::Json::array();
    for (int i = 0; i < count; ++i) {
        data.push_back(topicJson(first + i));
    }
    // code is used for both "success" and "code".
    return platform::Json{{"success", code}, {"code", code}, {"message", "话题消息"}, {"data", data}}.dump();
}

std::string newsReply(int64_t first, int count, int ok)
{
    platform::Json data = platform::Json::array();
    for (int i = 0; i < count; ++i) {
        const int64_t id = first + i;
        data.push_back({{"id", id}, {"title", "文章" + std::to_string(id)}, {"star", id}, {"url", "http://x/" + std::to_string(id)}});
    }
    return platform::Json{{"success", ok}, {"code", ok}, {"message", ""}, {"data", data}}.dump();
}

std::string festivalReply(const std::string& name, int days, const std::string& img)
{
    // days whole days of seconds are added to the clock before converting to milliseconds; 12 days
    // adds 1,036,800 seconds.
    const int64_t ms = int64_t((testNow() + days * 86400.0) * 1000);
    platform::Json festival = {{"festivalId", 3}, {"festivalTime", ms}};
    // An empty name or img leaves the key out, so a test can send a festival without it.
    if (!name.empty()) {
        festival["name"] = name;
    }
    if (!img.empty()) {
        festival["img"] = img;
    }
    return platform::Json{{"success", 1}, {"code", 1}, {"message", ""}, {"data", festival}}.dump();
}

void HomeScreenTest::SetUp()
{
    ServerTest::SetUp();
    ui::resetUiState();
    platform::RunLoop::main().useManualClock(testNow());
    NSDateFormatter::setDeviceTimeZone("Asia/Shanghai");
    server().redirectServiceHost(std::string(TvHttpTool::kServiceHost) + ":" + TvHttpTool::kServicePort);
    platform::UserDefaults::standard().reload();
    // The bundle version matches the one rememberThisBuild stores.
    platform::BundleInfo::setValue("CFBundleVersion", "100");
    // The IM service lives under the test's home directory, with no client set.
    platform::ImService::setShared(platform::ImService::create(LoopTest::home() + "/im-service"));
    platform::ImClient::setShared(nullptr);
    routes::resetAll();
    replyJson("forum/recommend/withIndexImg", topicsReply(1, 3));
    replyJson("festival/next", festivalReply("中秋节(09.15)", 12));
    replyJson("news/sd/list", newsReply(1, 3));
    replyJson("newsmoreimg/newsmoreimg",
              R"({"success": 1, "code": 1, "message": "", "data": {"id": 1, "img": "http://api.lunavy.app/more.png"}})");
    replyJson("news/dissertation", newsReply(50, 1));
    window = std::make_shared<ui::Window>();
}

void HomeScreenTest::TearDown()
{
    // Requests in flight finish first, so none completes after the screens are released.
    waitForTransfers();
    if (window) {
        window->setRootViewController(nullptr);
        window->setVisible(false);
    }
    window.reset();
    tabs.reset();
    home.reset();
    routes::resetAll();
    ui::resetUiState();
    // The loop and global queue are drained so pending work runs before IM and the server go away.
    loop().runUntilIdle();
    platform::DispatchQueue::global().waitUntilIdle();
    platform::ImClient::setShared(nullptr);
    platform::ImService::setShared(nullptr);
    ServerTest::TearDown();
}

void HomeScreenTest::replyJson(const std::string& path, const std::string& body)
{
    replyWith(path, testing_support::CannedReply::json(body));
}

void HomeScreenTest::replyWith(const std::string& path, testing_support::CannedReply reply)
{
    // Every service call is a POST below "/a2a/".
    server().reply("POST", "/a2a/" + path, std::move(reply));
}

std::vector<std::string> HomeScreenTest::requestedPaths() const
{
    std::vector<std::string> paths;
    // const_cast because server() is not const.
    for (const auto& request : const_cast<HomeScreenTest*>(this)->server().requests()) {
        // rfind at position 0 is a prefix test; substr(5) drops the five characters of "/a2a/".
        if (request.path.rfind("/a2a/", 0) == 0) {
            paths.push_back(request.path.substr(5));
        }
    }
    return paths;
}

std::vector<std::pair<std::string, std::string>> HomeScreenTest::fieldsOf(const testing_support::RecordedRequest& request)
{
    std::vector<std::pair<std::string, std::string>> fields;
    for (const auto& [name, value] : request.formParameters) {
        // ts and sign change on every request, so they are left out to keep comparisons stable.
        if (name != "ts" && name != "sign") {
            fields.emplace_back(name, value);
        }
    }
    return fields;
}

void HomeScreenTest::waitUntil(const std::function<bool()>& condition)
{
    // Each poll settles the UI first; on timeout the failure prints the driver's dump.
    ASSERT_TRUE(waitFor([&] {
        driver.settle(0);
        return condition();
    })) << driver.dump();
}

void HomeScreenTest::finishRequests()
{
    // A reply may send a request of its own (the more picture): twice.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(waitForTransfers());
        driver.settle(0);
    }
}

void HomeScreenTest::storeUser(const platform::Json& emotionStage)
{
    platform::Json user = {{"pomar", "10086"}, {"userName", "林小月"}, {"message", "TOKEN"}};
    // A null stage leaves the key out of the stored user.
    if (!emotionStage.is_null()) {
        user["emotionStage"] = emotionStage;
    }
    TvuserInfoTool::SaveUserInfo(user);
}

void HomeScreenTest::rememberThisBuild()
{
    platform::UserDefaults::standard().setString("CFBundleVersion", "100");
}

std::shared_ptr<HomeViewController> HomeScreenTest::showHome()
{
    home = std::make_shared<HomeViewController>();
    tabs = std::make_shared<ui::TabBarController>();
    tabs->setViewControllers({NqNavigationController::create(home)});
    window->makeKeyAndVisible();
    window->setRootViewController(tabs);
    driver.settle(0);
    // Waits for the loads the home screen starts on appearing, answered by the canned replies.
    finishRequests();
    return home;
}

std::shared_ptr<ui::TableViewCell> HomeScreenTest::rowCell(int row)
{
    const auto path = ui::IndexPath::forRow(row, 0);
    // Scrolled to first so the table has created the cell.
    home->tableview->scrollToRowAtIndexPath(path, ui::TableViewScrollPosition::Top, false);
    driver.settle(0);
    return home->tableview->cellForRowAtIndexPath(path);
}

void HomeScreenTest::pullToRefresh()
{
    home->tableview->setContentOffset({0, 0});
    driver.settle(0);
    // A 240-point pull from the top must fire the refresh header exactly once.
    const int before = home->refreshHeader->actionCount();
    driver.pan(*home->tableview, {0, 240});
    driver.settle(0);
    ASSERT_EQ(home->refreshHeader->actionCount(), before + 1) << driver.dump();
    finishRequests();
}

std::vector<std::string> HomeScreenTest::hints() const
{
    return driver.hints();
}

void HomeScreenTest::clearHints()
{
    // Moves driver time three seconds on, then settles.
    driver.advance(3);
    driver.settle(0);
}

}  // namespace home_testing
