/*
 * Implements the item-page fixture. SetUp resets the UI state, follow store, shares and URL cache,
 * points the service host at the loopback server and answers every request with a small HTML page.
 * It also fills the profile, chat and login routes with recording screens that append to the
 * shared `opened` log. openPage builds a tab with a navigation root once per test and pushes a
 * configured detail page on it; closePage pops the page and reports whether it was freed. The
 * request helpers wait out transfers and settle the driver, and TearDown releases the screens
 * before routes, loops, queues and stores are reset.
 */
#include "tests/news/ItemPageTest.h"

#include "foundation/requests/TvHttpTool.h"
#include "foundation/account/TvTools.h"
#include "foundation/account/TvuserInfoTool.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Json.h"
#include "platform/core/UserDefaults.h"
#include "platform/services/OutsideServices.h"
#include "platform/ui/AdaptiveWebView.h"
#include "platform/ui/LoadingOverlay.h"
#include "platform/ui/Testing.h"

namespace item_testing {

namespace {

class RecordingProfile : public ui::ViewController, public routes::OtherPeopleViewController {
public:
    explicit RecordingProfile(OpenLog log) : log_(std::move(log)) {}
    std::string className() const override { return "RecordingProfile"; }
    // Logs "profile " plus the id, which tests compare against the opened log.
    void setPomarId(const std::string& pomarId) override { log_->push_back("profile " + pomarId); }

private:
    OpenLog log_;
};

class RecordingLogin : public ui::ViewController, public routes::LoginViewController {
public:
    std::string className() const override { return "RecordingLogin"; }
};

}  // namespace

std::string pageURL(const std::string& id)
{
    // The id appears twice, in the file name and as the id query parameter: "31" gives
    // ".../files/news/item-31.html?id=31".
    return std::string("http://") + TvHttpTool::kServiceHost + "/files/news/item-" + id + ".html?id=" + id;
}

newsDataModelPtr makeItem(const std::string& id, const std::string& star, const std::string& replyTimes,
                          const std::string& authorPomar)
{
    auto item = std::make_shared<newsDataModel>();
    item->ID = id;
    item->star = star;
    item->replyTimes = replyTimes;
    item->title = "标题" + id;
    item->introduction = "摘要" + id;
    item->img = std::string("http://") + TvHttpTool::kServiceHost + "/pictures/news/item-" + id + ".png";
    item->url = pageURL(id);
    // An empty authorPomar leaves poMarUser unset, which gives an item without an author.
    if (!authorPomar.empty()) {
        auto author = std::make_shared<Pomaruser>();
        author->pomar = authorPomar;
        author->userName = "作者" + authorPomar;
        // The hxKey is derived with GetHxKey, so follow-store lookups by hxKey find this author.
        author->hxKey = TvTools::GetHxKey(authorPomar);
        author->message = "园艺设计师";
        // A numeric gender, read back from the follow store as the text "2".
        author->gender = 2;
        author->signature = "签名";
        author->userImg = std::string("http://") + TvHttpTool::kServiceHost + "/pictures/avatar/" + authorPomar + ".png";
        item->poMarUser = author;
    }
    return item;
}

void ItemPageTest::SetUp()
{
    ServerTest::SetUp();
    ui::resetUiState();
    // Requests meant for the service host and port go to the loopback server instead.
    server().redirectServiceHost(std::string(TvHttpTool::kServiceHost) + ":" + TvHttpTool::kServicePort);
    platform::UserDefaults::standard().reload();
    TvTools::resetFollowStore();
    platform::ShareService::shared().resetShares();
    ui::UrlCache::shared().removeAllCachedResponses();
    // The default reply for any request, so a web view loads a page whose text contains the body
    // paragraph.
    server().replyToAll(testing_support::CannedReply::text("<html><body><p>正文</p></body></html>", "text/html"));
    // The route closures hold a copy of the shared pointer, so they append to the same vector
    // tests read through `opened`.
    OpenLog log = opened;
    routes::fill<routes::OtherPeopleViewController>(
        [log] { return routes::made<routes::OtherPeopleViewController>(std::make_shared<RecordingProfile>(log)); });
    routes::fill<routes::ChatViewController>([log](const std::string& chatter, bool isGroup) {
        log->push_back("chat " + chatter);
        return routes::made<routes::ChatViewController>(std::make_shared<RecordingChat>(chatter, isGroup));
    });
    routes::fill<routes::LoginViewController>([log] {
        log->push_back("login");
        return routes::made<routes::LoginViewController>(std::make_shared<RecordingLogin>());
    });
    window = std::make_shared<ui::Window>();
}

void ItemPageTest::TearDown()
{
    // Pending transfers finish before any screen is released.
    waitForTransfers();
    if (window) {
        // The root controller is detached and the window hidden before the pointers are reset.
        window->setRootViewController(nullptr);
        window->setVisible(false);
    }
    window.reset();
    tabs.reset();
    root.reset();
    routes::resetAll();
    ui::resetUiState();
    // Drains the main loop and the global queue so deferred work runs out before the follow store
    // and shares are reset.
    loop().runUntilIdle();
    platform::DispatchQueue::global().waitUntilIdle();
    TvTools::resetFollowStore();
    platform::ShareService::shared().resetShares();
    ServerTest::TearDown();
}

void ItemPageTest::replyJson(const std::string& path, const std::string& body)
{
    server().reply("POST", "/a2a/" + path, testing_support::CannedReply::json(body));
}

std::vector<std::pair<std::string, std::string>> ItemPageTest::sent(const testing_support::RecordedRequest& request)
{
    std::vector<std::pair<std::string, std::string>> out;
    // "ts" and "sign" are dropped because they change with each request; what remains keeps the
    // order it was sent in.
    for (const auto& [name, value] : request.formParameters) {
        if (name != "ts" && name != "sign") {
            out.emplace_back(name, value);
        }
    }
    return out;
}

void ItemPageTest::waitUntil(const std::function<bool()>& condition)
{
    ASSERT_TRUE(waitFor([&] {
        // Each poll settles without waiting, so UI work moves on while the condition is checked; a
        // timeout fails with the driver's dump.
        driver.settle(0);
        return condition();
    })) << driver.dump();
}

// Settles, drains the global queue, then settles again, because reply handlers may queue work
// there that posts back to the UI.
void ItemPageTest::finishRequests()
{
    ASSERT_TRUE(waitForTransfers());
    driver.settle();
    platform::DispatchQueue::global().waitUntilIdle();
    driver.settle();
}

void ItemPageTest::storeUser(bool loggedIn)
{
    FriendData user;
    user.pomar = "10086";
    // The stored token is what requests send in their "token" header.
    user.message = "TOKEN";
    user.userName = "小月";
    user.hxKey = TvTools::GetHxKey("10086");
    user.attentionCount = "2";
    TvuserInfoTool::saveLoginUserData(user);
    // With loggedIn false the record is saved and then logged out, so the member exists but counts
    // as logged out.
    if (loggedIn) {
        TvuserInfoTool::login();
    } else {
        TvuserInfoTool::logout();
    }
}

void ItemPageTest::openFollowStore(const std::vector<std::string>& followedPomars)
{
    platform::Json data = platform::Json::array();
    for (const auto& pomar : followedPomars) {
        data.push_back({{"pomar", pomar}, {"hxKey", TvTools::GetHxKey(pomar)}, {"userName", "u" + pomar}});
    }
    // The attention/list reply lists each followed member with a GetHxKey-derived hxKey, and the
    // store is filled from the server through it.
    replyJson("attention/list", platform::Json{{"success", 1}, {"data", data}}.dump());
    TvTools::getAllFollowingPeopleFromServer();
    finishRequests();
}

std::shared_ptr<QantoNewsDetailViewController> ItemPageTest::openPage(const newsDataModelPtr& item, int64_t type,
                                                                      bool isImpression, const std::string& title,
                                                                      bool waitForPage)
{
    // The window, tab and root are built once per test; later pages are pushed on the same root.
    if (!tabs) {
        root = std::make_shared<ui::ViewController>();
        tabs = std::make_shared<ui::TabBarController>();
        tabs->setViewControllers({NqNavigationController::create(root)});
        window->makeKeyAndVisible();
        window->setRootViewController(tabs);
        driver.settle();
    }
    auto page = std::make_shared<QantoNewsDetailViewController>();
    page->setModel(item);
    page->setType(type);
    page->setIsImpression(isImpression);
    if (!title.empty()) {
        page->setTitle(title);
    }
    root->navigationController()->pushViewController(page, false);
    driver.settle();
    // With waitForPage false the page is returned still loading.
    if (waitForPage) {
        finishRequests();
    }
    return page;
}

bool ItemPageTest::closePage(std::shared_ptr<QantoNewsDetailViewController>& page)
{
    // The weak pointer is taken before the caller's reference is dropped; true means nothing held
    // the page once it was popped and its requests finished.
    std::weak_ptr<QantoNewsDetailViewController> weak = page;
    page.reset();
    root->navigationController()->popToRootViewController(false);
    driver.settle();
    finishRequests();
    return weak.expired();
}

std::vector<std::string> ItemPageTest::hints() const
{
    return driver.hints();
}

void ItemPageTest::clearHints()
{
    driver.waitOutHints();
}

}  // namespace item_testing
