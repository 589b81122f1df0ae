/*
 * Shared fixture for the member-profile tests, built on `ServerTest` and its local server. `SetUp`
 * resets the UI state, points the service host at the test server, saves a logged-in member and
 * installs route factories that record the chat, posts and follow-list screens the page pushes. It
 * also creates and logs into an IM service, registers the canned profiles and default replies, and
 * seeds an empty followed list. The helpers let tests replace replies, open a profile inside a
 * fresh navigation controller, wait for transfers and read back hints, the indicator, the stored
 * user record and the follow-store rows. `TearDown` drains pending work before it clears the
 * recordings and the shared services.
 */
#include "tests/profile/member/MemberProfileTest.h"

#include "foundation/requests/TvHttpTool.h"
#include "foundation/alerts/TvInteraction.h"
#include "foundation/account/TvTools.h"
#include "foundation/account/TvuserInfoTool.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "foundation/screens/NqNavigationController.h"
#include "friends/blacklist/PromptBlackListView.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Json.h"
#include "platform/core/RunLoop.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/LoadingOverlay.h"
#include "platform/ui/PopupOverlay.h"
#include "platform/ui/Testing.h"

namespace member_testing {

using platform::Json;
using testing_support::CannedReply;
using testing_support::RecordedRequest;

Json profileJson(const std::string& pomar)
{
    // Every profile carries the hx key derived from its number, an avatar address on the service
    // host, gender "1", an `attentionCount` of "12", and numeric fans and ranking values.
    Json record = {{"pomar", pomar},
                   {"hxKey", TvTools::GetHxKey(pomar)},
                   {"userImg", "http://" + std::string(TvHttpTool::kServiceHost) + "/pictures/avatar/" + pomar + ".png"},
                   {"gender", "1"},
                   {"attentionCount", "12"},
                   {"fansCount", 3},
                   {"ranking", 5}};
    // The member's own profile is "小月", female, age 26 and single, with no occupation. `kFewPomar`
    // has age "0", is in love and is a teacher. Any other number gets `kOtherName` or "会员" plus
    // the number.
    if (pomar == kOwnPomar) {
        record.update({{"userName", "小月"}, {"gender", "2"}, {"age", "26"}, {"emotionStage", "1"}});
    } else if (pomar == kFewPomar) {
        record.update({{"userName", "苏晴"}, {"age", "0"}, {"emotionStage", "2"}, {"occupation", "教师"}});
    } else {
        record.update({{"userName", pomar == kOtherPomar ? kOtherName : "会员" + pomar},
                       {"age", "33"},
                       {"constellation", "处女座"},
                       {"emotionStage", "1"},
                       {"occupation", "软件工程师"}});
    }
    return record;
}

std::string topicsReply(int count)
{
    Json data = Json::array();
    for (int i = 0; i < count; ++i) {
        // Topic ids start at 500, titles run "话题1", "话题2" and so on, and each image is empty.
        data.push_back({{"id", 500 + i}, {"title", "话题" + std::to_string(i + 1)}, {"img", ""}, {"forumType", 1}});
    }
    return Json{{"success", 1}, {"code", 1}, {"message", ""}, {"data", data}}.dump();
}

void FailingBlockBridge::blockImBuddy(const std::string&, Completion completion)
{
    // The failure is posted to the main run loop, so the completion runs after `blockImBuddy`
    // returns, never inside it.
    platform::RunLoop::main().post([completion] {
        completion(platform::ImError::make(platform::ImErrorGeneral, "拉黑失败：服务器开小差了"));
    });
}

void MemberProfileTest::SetUp()
{
    ServerTest::SetUp();
    ui::resetUiState();
    ui::PopupOverlay::reset();
    // Requests to the service host and port are redirected to the local test server.
    server().redirectServiceHost(std::string(TvHttpTool::kServiceHost) + ":" + TvHttpTool::kServicePort);
    platform::UserDefaults::standard().reload();
    TvInteraction::install(nullptr);
    TvImBridge::install(nullptr);
    TvTools::resetFollowStore();
    // The logged-in member, with keys the shared user record does not carry.
    TvuserInfoTool::SaveUserInfo({{"pomar", kOwnPomar},
                                  {"userName", "小月"},
                                  {"message", "TOKEN"},
                                  {"hxKey", TvTools::GetHxKey(kOwnPomar)},
                                  {"attentionCount", "3"},
                                  {"occId", "12"},
                                  {"is", "今天也要开心"},
                                  {"labelsList", Json::array({Json{{"labelId", "4"}, {"labelName", "旅行"}}})},
                                  {"workDescript", "做面包的"}});

    // Routes are reset and then refilled. Each factory appends the screen it makes to `chats`,
    // `posts` or `followLists`, so tests can inspect what the page pushed.
    routes::resetAll();
    routes::fill<routes::ChatViewController>([this](const std::string& chatter, bool isGroup) {
        auto chat = std::make_shared<RecordingChat>(chatter, isGroup);
        chats.push_back(chat);
        return routes::made<routes::ChatViewController>(chat);
    });
    routes::fill<routes::MyPostsViewController>([this] {
        auto screen = std::make_shared<RecordingPosts>();
        posts.push_back(screen);
        return routes::made<routes::MyPostsViewController>(screen);
    });
    routes::fill<routes::QvUserAttentionListVC>([this] {
        auto screen = std::make_shared<RecordingFollows>();
        followLists.push_back(screen);
        return routes::made<routes::QvUserAttentionListVC>(screen);
    });
    routes::fill<routes::PromptBlackListView>([](ui::Rect frame) {
        return routes::made<routes::PromptBlackListView>(::PromptBlackListView::create(frame));
    });

    // The IM service and client live under `home()`. The own account logs in with its hx key as
    // both account and password, and setup waits for the login callback.
    imService = platform::ImService::create(home() + "/im-service");
    platform::ImService::setShared(imService);
    platform::ImClient::setShared(platform::ImClient::create(imService, home() + "/im-own"));
    bool loggedIn = false;
    const std::string account = TvTools::GetHxKey(kOwnPomar);
    platform::ImClient::shared().loginImAccount(
        account, account, [&](const platform::ImLoginInfo&, const platform::ImErrorOpt&) { loggedIn = true; });
    waitUntil([&] { return loggedIn; });

    // The profile handler looks the number up in `profiles_` under `profilesMutex_`, the same lock
    // `setProfile` takes. Numbers never registered get a refusal with `success` 0.
    for (const auto& pomar : {kOwnPomar, kOtherPomar, kFewPomar, kFollowedPomar}) {
        setProfile(pomar, profileJson(pomar));
    }
    server().handle("POST", "/a2a/sysUser/allUserInfo", [this](const RecordedRequest& request) {
        std::lock_guard lock(profilesMutex_);
        auto it = profiles_.find(request.parameter("pomar"));
        if (it == profiles_.end()) {
            return CannedReply::json(R"({"success":0,"code":0,"message":"该用户不存在","data":null})");
        }
        return CannedReply::json(Json{{"success", 1}, {"code", 1}, {"message", ""}, {"data", it->second}}.dump());
    });
    // The query handler matches the hx key against the four known numbers and answers with
    // `profileJson`, so `setProfile` changes do not reach it.
    server().handle("POST", "/a2a/pomar/user/query", [](const RecordedRequest& request) {
        for (const auto& pomar : {kOwnPomar, kOtherPomar, kFewPomar, kFollowedPomar}) {
            if (TvTools::GetHxKey(pomar) == request.parameter("hxKey")) {
                return CannedReply::json(Json{{"success", 1}, {"code", 1}, {"data", profileJson(pomar)}}.dump());
            }
        }
        return CannedReply::json(R"({"success":0,"message":"该用户不存在","data":null})");
    });
    // Default replies: no topics, and success for follow, unfollow and complaint.
    replyJson("forum/myForum", topicsReply(0));
    replyJson("attention/add", R"({"success":1,"code":1,"message":"关注成功","data":{}})");
    replyJson("attention/del", R"({"success":1,"code":1,"message":"已取消关注","data":{}})");
    replyJson("complaint/complain", R"({"success":1,"code":1,"message":"","data":{}})");

    reloads = 0;
    observer = platform::NotificationCenter::defaultCenter().observe(
        this, "reloadFollowingUser", [this](const platform::Notification&) { ++reloads; });
    window = std::make_shared<ui::Window>();
    // Seeds an empty followed list and clears the requests that seeding sent.
    follow({});
}

void MemberProfileTest::TearDown()
{
    // Transfers finish first, so no reply lands after the window and routes are gone.
    waitForTransfers();
    observer = {};
    if (window) {
        window->setRootViewController(nullptr);
        window->setVisible(false);
    }
    window.reset();
    root.reset();
    ui::resetUiState();
    ui::PopupOverlay::reset();
    // The run loop and the global queue are drained so that posted work finishes before the
    // recordings and shared IM objects are cleared.
    loop().runUntilIdle();
    platform::DispatchQueue::global().waitUntilIdle();
    chats.clear();
    posts.clear();
    followLists.clear();
    TvImBridge::install(nullptr);
    TvTools::resetFollowStore();
    routes::resetAll();
    platform::ImClient::setShared(nullptr);
    platform::ImService::setShared(nullptr);
    imService.reset();
    ServerTest::TearDown();
}

void MemberProfileTest::setProfile(const std::string& pomar, const Json& profile)
{
    std::lock_guard lock(profilesMutex_);
    profiles_[pomar] = profile;
}

void MemberProfileTest::replyJson(const std::string& path, const std::string& body)
{
    server().reply("POST", "/a2a/" + path, CannedReply::json(body));
}

void MemberProfileTest::reply(const std::string& path, CannedReply canned)
{
    server().reply("POST", "/a2a/" + path, std::move(canned));
}

std::map<std::string, std::string> MemberProfileTest::sent(const RecordedRequest& request)
{
    std::map<std::string, std::string> out;
    // `ts` and `sign` are dropped because they change with every request.
    for (const auto& [name, value] : request.formParameters) {
        if (name != "ts" && name != "sign") {
            out[name] = value;
        }
    }
    return out;
}

void MemberProfileTest::follow(const std::vector<std::string>& pomars)
{
    Json list = Json::array();
    for (const auto& pomar : pomars) {
        list.push_back(profileJson(pomar));
    }
    // `attention/list` answers with full profiles. `getAllFollowingPeopleFromServer` loads them
    // into the follow store, and the requests are then cleared so tests count only their own.
    replyJson("attention/list", Json{{"success", 1}, {"code", 1}, {"data", list}}.dump());
    TvTools::getAllFollowingPeopleFromServer();
    finish();
    server().clearRequests();
}

void MemberProfileTest::finish()
{
    // A sheet's action runs once the sheet is gone; its request starts then.
    driver.settle();
    // A failed `ASSERT` here returns only from `finish`, not from the calling test. The repeated
    // settles let each stage's queued work start the next.
    ASSERT_TRUE(waitForTransfers());
    driver.settle();
    platform::DispatchQueue::global().waitUntilIdle();
    driver.settle();
}

void MemberProfileTest::waitUntil(const std::function<bool()>& condition)
{
    ASSERT_TRUE(waitFor([&] {
        driver.settle(0);
        return condition();
    })) << driver.dump();
}

std::shared_ptr<OtherPeopleViewController> MemberProfileTest::openProfile(const std::optional<std::string>& pomar,
                                                                          bool wait)
{
    auto page = std::make_shared<OtherPeopleViewController>();
    // With no number, the page is pushed without one, which the no-number test relies on.
    if (pomar) {
        page->setPomarId(*pomar);
    }
    // Each call builds a new root screen and navigation controller and makes it the window's root,
    // so a test can open several pages in turn.
    root = std::make_shared<ui::ViewController>();
    root->setTitle("列表");
    auto container = NqNavigationController::create(root);
    window->makeKeyAndVisible();
    window->setRootViewController(container);
    driver.settle();
    // As a screen of the container pushes it: on its own navigation controller.
    root->navigationController()->pushViewController(page, false);
    driver.settle(0);
    // With `wait` false, the page is returned after a zero-length settle, while its requests are
    // still in flight.
    if (wait) {
        finish();
    }
    return page;
}

std::vector<std::string> MemberProfileTest::hints() const
{
    return driver.hints();
}

void MemberProfileTest::clearHints()
{
    driver.waitOutHints();
}

bool MemberProfileTest::hudShown(const ui::ViewController& screen) const
{
    auto hud = HUD(screen);
    // The indicator counts as shown only when it exists, is not hidden and is still attached to a
    // superview.
    return hud && !hud->isHidden() && hud->superview();
}

std::shared_ptr<ui::View> MemberProfileTest::overlayOn(OtherPeopleViewController& page) const
{
    // Only direct subviews of the page's view are searched.
    for (const auto& sub : page.view()->subviews()) {
        if (std::dynamic_pointer_cast<::PromptBlackListView>(sub)) {
            return sub;
        }
    }
    return nullptr;
}

Json MemberProfileTest::stored() const
{
    return TvuserInfoTool::GetUserInfo();
}

Json MemberProfileTest::cachedRow(const std::string& pomar, const std::string& table) const
{
    auto store = TvTools::followStore();
    // A missing store returns null JSON, the same as a missing row.
    if (!store) {
        return nullptr;
    }
    // Rows are keyed by the member's hx key, not by the number.
    auto row = store->getObjectById(TvTools::GetHxKey(pomar), table);
    return row ? *row : Json(nullptr);
}

}  // namespace member_testing
