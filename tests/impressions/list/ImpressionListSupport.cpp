/*
 * Support for the impression list tests. SetUp redirects the service host to the loopback server,
 * answers the list and login calls with defaults, and fills the screen routes with recording
 * screens. The slow-life cards and the forum that the list creates are kept for tests to inspect.
 * Helpers store a member, answer paged list requests, read back sent parameters, drive the refresh
 * header and load-more footer, and collect visible text hints; finishRequests settles the UI
 * around every kind of pending work.
 */
#include "tests/impressions/list/ImpressionListSupport.h"

#include "foundation/requests/TvHttpTool.h"
#include "foundation/screens/NqNavigationController.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Json.h"
#include "platform/core/UserDefaults.h"
#include "platform/services/OutsideServices.h"
#include "platform/ui/Label.h"
#include "platform/ui/LoadingOverlay.h"
#include "platform/ui/Testing.h"

namespace impression_testing {

using testing_support::CannedReply;

// The label gives the forum a text tests can look for to see that its view was shown.
void RecordingForum::viewDidLoad()
{
    auto label = std::make_shared<ui::Label>(ui::Rect(0, 100, 375, 30));
    label->setText("论坛列表");
    view()->addSubview(label);
}

// Every field comes from the id: id 3 gives title 印象3, userAge "23", impressType 10 (odd ids; even
// ids get 1), star "6", replyTimes "9", click 30 and pomar "100003". The introduction key is only
// present when a non-empty introduction is passed.
platform::Json impressionJson(int id, const std::string& introduction)
{
    platform::Json record = {{"impressEditId", std::to_string(id)},
                             {"title", "印象" + std::to_string(id)},
                             {"url", std::string("http://") + TvHttpTool::kServiceHost + "/files/news/i-" +
                                         std::to_string(id) + ".html"},
                             {"img", ""},
                             {"userName", "会员" + std::to_string(id)},
                             {"userAge", "2" + std::to_string(id % 10)},
                             {"occupation", "职业" + std::to_string(id)},
                             {"impressType", id % 2 ? 10 : 1},
                             {"star", std::to_string(id * 2)},
                             {"replyTimes", std::to_string(id * 3)},
                             {"click", id * 10},
                             {"pomar", std::to_string(100000 + id)},
                             {"reporter", 2},
                             {"source", 5},
                             {"remark", "备注" + std::to_string(id)},
                             {"hxKey", "hx" + std::to_string(id)},
                             {"userImg", "http://img/avatar" + std::to_string(id) + ".png"}};
    if (!introduction.empty()) {
        record["introduction"] = introduction;
    }
    return record;
}

// Holds the ids firstId to firstId + count − 1; a count of 0 gives an empty data array.
std::string pageReply(int firstId, int count)
{
    platform::Json data = platform::Json::array();
    for (int i = 0; i < count; ++i) {
        data.push_back(impressionJson(firstId + i));
    }
    return platform::Json{{"code", 1}, {"success", 1}, {"message", ""}, {"data", data}}.dump();
}

void ImpressionListTest::SetUp()
{
    ServerTest::SetUp();
    ui::resetUiState();
    server().redirectServiceHost(std::string(TvHttpTool::kServiceHost) + ":" + TvHttpTool::kServicePort);
    platform::UserDefaults::standard().reload();
    platform::AnalyticsClient::shared().log.clear();
    // Default answers for calls the screens make along the way; a test can register its own reply
    // for the same path.
    replyJson("news/sd/list", R"({"code":1,"success":1,"data":[]})");
    replyJson("logs/login", R"({"code":1,"success":1})");
    // Each route builds a recording screen. The slow-life and forum factories also keep what they
    // make so tests can read the calls and items it got.
    routes::fill<routes::QantoNewsDetailViewController>(
        [] { return routes::made<routes::QantoNewsDetailViewController>(std::make_shared<RecordingDetail>()); });
    routes::fill<routes::QvSlowLifeView>([this](ui::Rect frame) {
        auto card = std::make_shared<RecordingSlowLife>(frame);
        slowLifeCards.push_back(card);
        return routes::made<routes::QvSlowLifeView>(card);
    });
    routes::fill<routes::QvForumVC>([this] {
        forum = std::make_shared<RecordingForum>();
        return routes::made<routes::QvForumVC>(forum);
    });
    routes::fill<routes::ResumeViewController>(
        [] { return routes::made<routes::ResumeViewController>(std::make_shared<RecordingQuestionnaire>()); });
    window = std::make_shared<ui::Window>();
    root = std::make_shared<ui::ViewController>();
    root->setTitle("首页");
    window->setRootViewController(NqNavigationController::create(root));
    window->makeKeyAndVisible();
    driver.settle();
}

void ImpressionListTest::TearDown()
{
    waitForTransfers();
    window->setRootViewController(nullptr);
    window.reset();
    root.reset();
    // The recorded cards, the forum and the routes are cleared before the UI reset, so no route
    // from this test carries over to the next.
    slowLifeCards.clear();
    forum.reset();
    routes::resetAll();
    ui::resetUiState();
    loop().runUntilIdle();
    // Work still on the global queue is waited out before the server goes down.
    platform::DispatchQueue::global().waitUntilIdle();
    ServerTest::TearDown();
}

void ImpressionListTest::storeUser(const platform::Json& extra)
{
    // Entries in extra replace base keys of the same name; for example, passing userName overrides
    // 小月.
    platform::Json record = {{"pomar", "10086"}, {"message", "TOKEN"}, {"userName", "小月"}};
    for (const auto& [key, value] : extra.items()) {
        record[key] = value;
    }
    auto& defaults = platform::UserDefaults::standard();
    defaults.setObject("userInfo", record);
    defaults.setBool("isLogin", true);
    defaults.synchronize();
}

void ImpressionListTest::replyJson(const std::string& path, const std::string& body)
{
    server().reply("POST", "/a2a/" + path, CannedReply::json(body));
}

void ImpressionListTest::replyPages(std::vector<int> pages)
{
    server().handle("POST", "/a2a/impressApi/news/mergeList", [pages](const testing_support::RecordedRequest& request) {
        // A request without a page parameter counts as page 1.
        int page = 1;
        for (const auto& [name, value] : request.formParameters) {
            if (name == "page") {
                page = std::stoi(value);
            }
        }
        // With pages {10, 5}, page 1 starts at id 1 with 10 items and page 2 at id 11 with 5. Page
        // 3 starts at id 16 with count 0 and so returns an empty list.
        int first = 1;
        for (int p = 1; p < page && p <= int(pages.size()); ++p) {
            first += pages[size_t(p - 1)];
        }
        const int count = page >= 1 && page <= int(pages.size()) ? pages[size_t(page - 1)] : 0;
        return CannedReply::json(pageReply(first, count));
    });
}

std::vector<testing_support::RecordedRequest> ImpressionListTest::requestsTo(const std::string& path) const
{
    // server() is non-const, so the const helper casts away const to reach it.
    return const_cast<ImpressionListTest*>(this)->server().requestsTo("/a2a/" + path);
}

Params ImpressionListTest::sentTo(const std::string& path, size_t index) const
{
    Params out;
    const auto requests = requestsTo(path);
    // An index past the recorded requests gives an empty list rather than a failure.
    if (index >= requests.size()) {
        return out;
    }
    for (const auto& [name, value] : requests[index].formParameters) {
        // ts and sign are left out so tests can compare the remaining parameters against fixed
        // values.
        if (name != "ts" && name != "sign") {
            out.emplace_back(name, value);
        }
    }
    return out;
}

void ImpressionListTest::finishRequests()
{
    // The settles between waits let a finished transfer's callback run. That callback may start
    // further transfers or queue work on the global queue, which in turn may post back to the main
    // loop.
    driver.settle();
    ASSERT_TRUE(waitForTransfers());
    driver.settle();
    platform::DispatchQueue::global().waitUntilIdle();
    driver.settle();
}

std::shared_ptr<QvNewImpressVC> ImpressionListTest::openList(bool finish)
{
    auto list = std::make_shared<QvNewImpressVC>();
    root->navigationController()->pushViewController(list, false);
    driver.settle();
    if (finish) {
        finishRequests();
    }
    return list;
}

void ImpressionListTest::loadMore(QvNewImpressVC& list)
{
    // Starting the footer's refresh runs the list's load-more request, and finishRequests then
    // waits for it to be answered.
    list.loadMoreFooter->startRefreshing();
    finishRequests();
}

void ImpressionListTest::pullDown(QvNewImpressVC& list)
{
    list.refreshHeader->startRefreshing();
    finishRequests();
}

std::vector<std::string> ImpressionListTest::titles(const QvNewImpressVC& list)
{
    std::vector<std::string> out;
    // Titles come in the order of the list's first-section array.
    for (const auto& record : list.FirstSectionArray) {
        out.push_back(record->title);
    }
    return out;
}

std::vector<std::string> ImpressionListTest::hints() const
{
    std::vector<std::string> texts;
    // Walks each window's whole view tree and keeps only text-mode overlays that are not hidden.
    std::function<void(const ui::View&)> walk = [&](const ui::View& view) {
        for (const auto& sub : view.subviews()) {
            if (auto overlay = std::dynamic_pointer_cast<ui::LoadingOverlay>(sub)) {
                if (overlay->mode() == ui::LoadingOverlayMode::Text && !overlay->isHidden()) {
                    texts.push_back(overlay->labelText());
                }
            }
            walk(*sub);
        }
    };
    for (ui::Window* w : ui::Window::windows()) {
        walk(*w);
    }
    return texts;
}

void ImpressionListTest::clearHints()
{
    // The driver waits until the showing hints have gone, so a later hints() call sees only new
    // ones.
    driver.waitOutHints();
}

}  // namespace impression_testing
