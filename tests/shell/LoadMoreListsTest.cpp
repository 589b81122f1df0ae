// Every list of the app that loads more at its foot, through the real
// screen against the loopback server: the list reaches its end, its first
// page is loaded again (where the screen has a way to), and loading more
// then asks for page 2 again instead of staying at the end. A page as long as
// a reply may be opens measuring the rows on screen only. A reload that
// fails leaves the list, the page it asks for next and its end as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "circles/ForumNoticeViewController.h"
#include "circles/circlelist/QvForumVC.h"
#include "circles/detail/ForumDetailViewController.h"
#include "circles/list/AllForumViewController.h"
#include "circles/list/HandpickForumViewController.h"
#include "circles/records/ForumListDataModel.h"
#include "circles/sections/ForumListViewController.h"
#include "circles/sections/MyPostsViewController.h"
#include "foundation/screens/NqNavigationController.h"
#include "friends/search/PomarSearchResultVC.h"
#include "home/broadcasts/QSAudioListViewController.h"
#include "impressions/list/QvNewImpressVC.h"
#include "impressions/older/MoreContactsViewController.h"
#include "impressions/records/QSFriendInfoModel.h"
#include "news/columns/NewsTableViewController.h"
#include "news/columns/OldCommunityVC.h"
#include "news/comments/ReplyDetailVC.h"
#include "news/comments/ReplyViewController.h"
#include "news/subjects/SubjectReplyViewController.h"
#include "news/subjects/SubjectViewController.h"
#include "platform/core/Json.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/TableDriver.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/LoadMoreControl.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PullRefreshControl.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"
#include "profile/album/MinePhotoAlbumVC.h"
#include "profile/album/dataModel.h"
#include "shell/launch/ShellRoutes.h"
#include "tests/shell/ShellTest.h"

using platform::Json;
using testing_support::CannedReply;
using testing_support::RecordedRequest;

namespace {

// What the service answers for a list: full pages, until the test says the
// next page is the last (short, or empty where the screen takes an empty
// page as the end). Every record has an id of its own.
struct ListService {
    std::mutex mutex;
    int fullPage = 20;
    int lastPage = 0;  // records of the page that ends the list
    bool endNext = false;
    int nextId = 1;
    std::string moreText;  // added to every record's texts
    // The records follow from the page asked for (as the service's do), so
    // a page asked for twice brings the same records twice.
    bool byPage = false;

    // Each record a member of its own (lists of members are merged by member).
    bool membersById = false;
    // With `byPage`, a list of records 1..total (0: no end) less those deleted.
    int total = 0;
    std::set<int> deleted;

    std::string page(const RecordedRequest& request = {})
    {
        std::lock_guard lock(mutex);
        std::vector<int> ids;
        if (byPage && total > 0) {
            const std::string asked = request.parameter("page");
            const int first = (asked.empty() ? 0 : std::stoi(asked) - 1) * fullPage;
            int index = 0;
            for (int id = 1; id <= total && int(ids.size()) < fullPage; ++id) {
                if (!deleted.count(id) && index++ >= first) {
                    ids.push_back(id);
                }
            }
        } else {
            const int count = endNext ? lastPage : fullPage;
            if (byPage) {
                const std::string asked = request.parameter("page");
                nextId = (asked.empty() ? 0 : std::stoi(asked) - 1) * fullPage + 1;
            }
            for (int i = 0; i < count; ++i) {
                ids.push_back(nextId++);
            }
        }
        Json data = Json::array();
        for (const int id : ids) {
            const std::string n = std::to_string(id);
            data.push_back({{"id", id},
                            {"fmpId", id},
                            {"impressEditId", n},
                            {"title", "条目" + n},
                            {"content", "内容" + n + moreText},
                            {"introduction", "介绍" + n + moreText},
                            {"userName", "会员" + n},
                            {"pomar", membersById ? std::to_string(200000 + id) : std::string("100009")},
                            {"hxKey", "hx100009"},
                            {"forumType", 12},
                            {"replyTimes", "0"},
                            {"star", "0"},
                            {"createTime", 1700000000000LL},
                            {"url", "http://api.lunavy.app/files/" + n + ".html"},
                            {"img", ""},
                            {"imgs", Json::array()}});
        }
        return Json{{"success", 1}, {"code", 1}, {"message", ""}, {"data", data}}.dump();
    }
};

class LoadMoreListsTest;

struct ListCase {
    const char* name;
    const char* path;     // the list's request, below "/a2a/"
    bool pageNamed;       // whether the request names its page
    int fullPage;         // records of a full page
    bool endShown;        // a short page shows the end; otherwise an empty page ends the list, the footer stays ready
    std::function<std::shared_ptr<ui::ViewController>()> make;
    // Loads page 1 again as the screen does (pull-down, filter, ...); none
    // when the screen has no way to.
    std::function<void(LoadMoreListsTest&, ui::ViewController&)> reload;
    const char* morePage = "2";  // the page loading more asks for after page 1
    const char* reloadFirst = nullptr;  // a request the reload makes before the list's own
    // The reload asks for another list (another order): one that fails keeps
    // the rows, and the next load starts that list at its first page.
    bool reloadIsAnotherList = false;
    // A new request cancels the one still running.
    bool oneRequestAtATime = false;
};

class LoadMoreListsTest : public shell_testing::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        markLoggedIn();
        registerAllRoutes();
        window = std::make_shared<ui::Window>();
        root = std::make_shared<ui::ViewController>();
        root->setTitle("首页");
        window->setRootViewController(NqNavigationController::create(root));
        window->makeKeyAndVisible();
        driver.settle();
    }
    void TearDown() override
    {
        finishWork();
        if (window) {
            window->setRootViewController(nullptr);
        }
        window.reset();
        root.reset();
        ShellTest::TearDown();
    }

public:
    void finish()
    {
        if (repliesHeld) {
            // A reply held back stays out: run what is ready, wait for nothing.
            platform::DispatchQueue::global().waitUntilIdle();
            driver.settle();
            return;
        }
        for (int i = 0; i < 3; ++i) {
            finishWork();
        }
    }
    // Handles every reply that came but the `held` ones still out.
    void finishAllBut(size_t held)
    {
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(waitFor([held] { return platform::HttpClient::transfersInFlight() <= held; }));
            platform::DispatchQueue::global().waitUntilIdle();
            driver.settle();
        }
    }
    template <class T>
    static std::shared_ptr<T> findIn(const ui::View& view)
    {
        for (const auto& sub : view.subviews()) {
            if (auto found = std::dynamic_pointer_cast<T>(sub)) {
                return found;
            }
            if (auto found = findIn<T>(*sub)) {
                return found;
            }
        }
        return nullptr;
    }
    // Pulls the list up past its last row and lets go.
    void pullUp(ui::LoadMoreControl& footer)
    {
        auto* scroll = dynamic_cast<ui::ScrollView*>(footer.superview());
        ASSERT_NE(scroll, nullptr);
        // To the end of the list, as a user scrolls there: rows measured as
        // they come into view move the end until the last ones show.
        ui::scrollToMeasuredEnd(*scroll);
        scroll->drag({0, -120});
        driver.settle();
        finish();
    }
    void pullDown(ui::ViewController& screen)
    {
        auto header = findIn<ui::PullRefreshControl>(*screen.view());
        ASSERT_TRUE(header) << screen.className() << " has no pull-down";
        auto* scroll = dynamic_cast<ui::ScrollView*>(header->superview());
        ASSERT_NE(scroll, nullptr);
        // Back to the top first (a list may move its insets as it scrolls).
        scroll->setContentOffset({0, 0});
        driver.settle();
        scroll->setContentOffset({0, scroll->minContentOffset().y});
        driver.settle();
        scroll->drag({0, 120});
        driver.settle();
        finish();
    }
    // The list's screen pushed and its first page shown.
    std::shared_ptr<ui::ViewController> show(const std::function<std::shared_ptr<ui::ViewController>()>& make)
    {
        auto screen = make();
        root->navigationController()->pushViewController(screen, false);
        driver.settle();
        finish();
        return screen;
    }
    // Back to the root screen, every reply in.
    void backToRoot()
    {
        root->navigationController()->popToRootViewController(false);
        driver.settle();
        finish();
    }
    // One list through its end, a reload and the next load (the screen stays pushed).
    void runList(const ListCase& c);
    // A load-more out, then a reload: the reply of the one named first comes
    // first; `failing` ("", "reload" or "load-more") fails. Then a pull-up
    // while a reload is out.
    void runTogether(const ListCase& c, const std::string& first, const std::string& failing);
    // A member deletes her own record, then loads the list to its end.
    void runDelete(const ListCase& c, const std::function<void(LoadMoreListsTest&, ui::ViewController&, int row)>& remove,
                   int row);
    // A reload that fails (at `failing`, by `refusal`), between pages that arrive.
    void runFailedReload(const ListCase& c, const std::string& failing, const CannedReply& refusal);
    std::vector<RecordedRequest> listRequests(const ListCase& c) { return requestsTo(c.path); }
    // Rows of the list's table, all sections.
    static int rowsShown(ui::ViewController& screen)
    {
        // A table screen's view is its table.
        auto table = std::dynamic_pointer_cast<ui::TableView>(screen.view());
        if (!table) {
            table = findIn<ui::TableView>(*screen.view());
        }
        int rows = 0;
        for (int section = 0; table && section < table->numberOfSections(); ++section) {
            rows += table->numberOfRowsInSection(section);
        }
        return rows;
    }
    std::string lastPageAsked(const ListCase& c)
    {
        auto requests = listRequests(c);
        return requests.empty() ? std::string("-") : requests.back().parameter("page");
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> root;
    bool repliesHeld = false;
};

// The service of a list's case.
std::shared_ptr<ListService> serviceFor(const ListCase& c)
{
    auto service = std::make_shared<ListService>();
    service->fullPage = c.fullPage;
    service->lastPage = c.endShown ? 3 : 0;
    // The member search lists members, each once.
    service->membersById = std::string(c.path) == PomarSearchResultVC::kQueryPath;
    return service;
}

std::shared_ptr<ui::ViewController> topicScreen()
{
    auto detail = std::make_shared<ForumDetailViewController>();
    detail->setModel(ForumListDataModel::fromJson(Json{{"id", 7},
                                                       {"title", "话题7"},
                                                       {"content", "内容7"},
                                                       {"forumType", 12},
                                                       {"userName", "小海"},
                                                       {"pomar", "100009"},
                                                       {"imgs", Json::array()}}));
    detail->setForumType(12);
    return detail;
}

std::vector<ListCase> allLists()
{
    auto pull = [](LoadMoreListsTest& t, ui::ViewController& screen) { t.pullDown(screen); };
    return {
        {"impression list", "impressApi/news/mergeList", true, 20, true, [] { return std::make_shared<QvNewImpressVC>(); },
         pull},
        {"neighbour list, pull-down", "impressApi/i1/otherApplyUsers", true, 10, true,
         [] { return std::make_shared<MoreContactsViewController>(); }, pull},
        {"neighbour list, gender filter", "impressApi/i1/otherApplyUsers", true, 10, true,
         [] { return std::make_shared<MoreContactsViewController>(); },
         [](LoadMoreListsTest& t, ui::ViewController& screen) {
             auto& list = dynamic_cast<MoreContactsViewController&>(screen);
             t.driver.tap(*list.moreItem->customView());
             t.driver.settle();
             t.driver.tap("只看女生");
             t.finish();
         }},
        {"all topics", "forum/allTypeList", true, 20, true, [] { return std::make_shared<AllForumViewController>(); },
         pull},
        // The hand-picked topics are one page: every load asks for page 1.
        {"hand-picked topics, pull-down", "forum/recommend/withIndexImg", true, 20, true,
         [] { return std::make_shared<HandpickForumViewController>(); }, pull, "1"},
        {"hand-picked topics, new relationship stage", "forum/recommend/withIndexImg", true, 20, true,
         [] { return std::make_shared<HandpickForumViewController>(); },
         [](LoadMoreListsTest& t, ui::ViewController&) {
             platform::NotificationCenter::defaultCenter().post("ChangeLoginUserEmotionStage", int64_t(2));
             t.finish();
         },
         "1"},
        {"circle topics", "forum/allTypeList", true, 20, true, [] { return std::make_shared<QvForumVC>(); }, pull},
        // The notices come without pages; each load asks for the whole list.
        {"forum notices", "forumMsgPush/pushOut", false, 20, true,
         [] { return std::make_shared<ForumNoticeViewController>(); }, pull},
        {"topic floors, new order", "forumReply/detailedShow", true, 20, false, topicScreen,
         [](LoadMoreListsTest& t, ui::ViewController& screen) {
             auto& detail = dynamic_cast<ForumDetailViewController&>(screen);
             t.driver.tap(*detail.navigationItem().rightBarButtonItem()->customView());
             t.driver.settle();
             t.driver.tap("倒序查看");
             t.finish();
         },
         "2", nullptr, true},
        {"section topics", "forum/typeList", true, 20, false,
         [] {
             auto list = std::make_shared<ForumListViewController>();
             list->setForumType(12);
             list->setTitle("情感");
             return list;
         },
         pull, "2", "forum/typeTop"},
        {"own topics", "forum/myForum", true, 20, false,
         [] {
             auto list = std::make_shared<MyPostsViewController>();
             list->setPomarId("10086");
             return list;
         },
         nullptr},
        {"album", "friend/album/index", true, 20, false,
         [] {
             auto album = std::make_shared<MinePhotoAlbumVC>();
             album->setPomarString("10086");
             return album;
         },
         [](LoadMoreListsTest& t, ui::ViewController& screen) {
             // A post published: the album loads its first page again.
             dynamic_cast<MinePhotoAlbumVC&>(screen).publisherDidFinish(true);
             t.finish();
         }},
        {"member search results", PomarSearchResultVC::kQueryPath, true, 10, false,
         [] {
             auto results = std::make_shared<PomarSearchResultVC>();
             results->setSearchDic(std::make_shared<Json>(Json{{"gender", "2"}}));
             return results;
         },
         pull},
        {"headlines", "news/n/list", true, 20, false, [] { return std::make_shared<NewsTableViewController>(); }, pull},
        {"column articles", "news/qanto/list", true, 20, false,
         [] {
             auto list = std::make_shared<OldCommunityVC>();
             list->setTitle(OldCommunityVC::kInterviewTitle);
             return list;
         },
         nullptr},
        {"comments", "news/comment", true, 20, true,
         [] {
             auto screen = std::make_shared<ReplyViewController>();
             screen->setNewsId("31");
             screen->setReplytype(0);
             return screen;
         },
         pull},
        {"subject comments", "news/comment", true, 20, true,
         [] {
             auto screen = std::make_shared<SubjectReplyViewController>();
             screen->setNewsId("45");
             return screen;
         },
         pull},
        {"subjects", "news/dissertation", true, 20, true, [] { return std::make_shared<SubjectViewController>(); },
         pull, "2", nullptr, false, true},
        {"past broadcasts", "broadcast/files", true, 10, true,
         [] { return std::make_shared<QSAudioListViewController>(); }, nullptr},
    };
}

void LoadMoreListsTest::runList(const ListCase& c)
{
    auto service = serviceFor(c);
    server().handle("POST", std::string("/a2a/") + c.path,
                    [service](const RecordedRequest&) { return CannedReply::json(service->page()); });
    server().clearRequests();

    auto screen = show(c.make);
    ASSERT_FALSE(listRequests(c).empty()) << driver.dump();
    if (c.pageNamed) {
        EXPECT_EQ(lastPageAsked(c), "1");
    }
    auto footer = LoadMoreListsTest::findIn<ui::LoadMoreControl>(*screen->view());
    ASSERT_TRUE(footer) << driver.dump();
    EXPECT_FALSE(footer->isShowingNoMoreData());

    // The end of the list.
    service->endNext = true;
    size_t asked = listRequests(c).size();
    pullUp(*footer);
    ASSERT_EQ(listRequests(c).size(), asked + 1) << "loading more asks for the next page";
    if (c.pageNamed) {
        EXPECT_EQ(lastPageAsked(c), c.morePage);
    }
    EXPECT_FALSE(footer->isRefreshing());
    EXPECT_EQ(footer->isShowingNoMoreData(), c.endShown);
    if (c.endShown) {
        asked = listRequests(c).size();
        pullUp(*footer);
        EXPECT_EQ(listRequests(c).size(), asked) << "at the end, pulling up asks for nothing";
    }

    service->endNext = false;
    if (!c.reload) {
        // Nothing loads the first page again: an end shown holds, an
        // empty page is asked for again.
        asked = listRequests(c).size();
        pullUp(*footer);
        EXPECT_EQ(listRequests(c).size(), c.endShown ? asked : asked + 1);
        if (!c.endShown) {
            EXPECT_EQ(lastPageAsked(c), "2");
        }
    } else {
        // The first page again, full: the footer is ready to load more.
        asked = listRequests(c).size();
        c.reload(*this, *screen);
        ASSERT_GT(listRequests(c).size(), asked) << "the reload asks for the list";
        if (c.pageNamed) {
            EXPECT_EQ(lastPageAsked(c), "1");
        }
        EXPECT_FALSE(footer->isShowingNoMoreData()) << "a full first page leaves the end";
        EXPECT_FALSE(footer->isRefreshing());

        asked = listRequests(c).size();
        pullUp(*footer);
        ASSERT_EQ(listRequests(c).size(), asked + 1) << "loading more asks again";
        if (c.pageNamed) {
            EXPECT_EQ(lastPageAsked(c), c.morePage);
        }
        EXPECT_FALSE(footer->isShowingNoMoreData());
    }
}

TEST_F(LoadMoreListsTest, AfterTheEndAFirstPageLoadedAgainLetsTheListLoadMore)
{
    for (const auto& c : allLists()) {
        SCOPED_TRACE(c.name);
        runList(c);
        backToRoot();
    }
}

void LoadMoreListsTest::runFailedReload(const ListCase& c, const std::string& failing, const CannedReply& refusal)
{
    auto service = serviceFor(c);
    service->byPage = true;
    auto refusing = std::make_shared<std::atomic<bool>>(false);
    const bool failsFirst = failing != c.path;
    server().handle("POST", std::string("/a2a/") + c.path, [service, refusing, refusal, failsFirst](const RecordedRequest& r) {
        return *refusing && !failsFirst ? refusal : CannedReply::json(service->page(r));
    });
    if (failsFirst) {
        server().handle("POST", "/a2a/" + failing, [refusing, refusal](const RecordedRequest&) {
            return *refusing ? refusal
                             : CannedReply::json(R"({"success":1,"code":1,"message":"","data":[]})");
        });
    }
    server().clearRequests();
    // One page more than the first ("1" for a list of one page).
    const bool onePage = std::string(c.morePage) == "1";
    auto pageAfter = [&](int shown) { return onePage ? std::string("1") : std::to_string(shown + 1); };

    auto screen = show(c.make);
    auto footer = findIn<ui::LoadMoreControl>(*screen->view());
    ASSERT_TRUE(footer) << driver.dump();
    pullUp(*footer);
    ASSERT_EQ(lastPageAsked(c), pageAfter(1));
    const int pagesShown = onePage ? 1 : 2;
    const int rowsBefore = rowsShown(*screen);

    // The reload fails: rows, page and footer stay.
    *refusing = true;
    size_t asked = requestsTo(failing).size();
    c.reload(*this, *screen);
    ASSERT_GT(requestsTo(failing).size(), asked) << "the reload asks";
    EXPECT_EQ(rowsShown(*screen), rowsBefore) << "a failed reload keeps the rows";
    EXPECT_FALSE(footer->isShowingNoMoreData());
    EXPECT_FALSE(footer->isRefreshing());

    // Loading more asks for the page after the last one shown and adds it once.
    *refusing = false;
    service->endNext = true;
    asked = listRequests(c).size();
    pullUp(*footer);
    ASSERT_EQ(listRequests(c).size(), asked + 1) << "loading more asks for the next page";
    EXPECT_EQ(lastPageAsked(c), pageAfter(pagesShown));
    const int lastRows = c.endShown ? 3 : 0;
    // A list of one page shows its records again, each once.
    EXPECT_EQ(rowsShown(*screen), onePage ? rowsBefore : rowsBefore + lastRows) << "no row shows twice";
    EXPECT_EQ(footer->isShowingNoMoreData(), c.endShown);

    // At the end, a reload that fails leaves the end where it was.
    *refusing = true;
    const int rowsAtEnd = rowsShown(*screen);
    c.reload(*this, *screen);
    EXPECT_EQ(rowsShown(*screen), rowsAtEnd);
    EXPECT_EQ(footer->isShowingNoMoreData(), c.endShown);
    *refusing = false;
    asked = listRequests(c).size();
    pullUp(*footer);
    if (c.endShown) {
        EXPECT_EQ(listRequests(c).size(), asked) << "at the end, pulling up asks for nothing";
    } else {
        // Loading more goes on after the pages shown (some lists ask for an
        // empty page again, others for the one after it), never from the start.
        ASSERT_EQ(listRequests(c).size(), asked + 1);
        EXPECT_GE(std::stoi(lastPageAsked(c)), pagesShown + 1);
        EXPECT_EQ(rowsShown(*screen), rowsAtEnd);
    }
}

TEST_F(LoadMoreListsTest, AFailedReloadLeavesTheListItsNextPageAndItsEnd)
{
    const std::string refused = R"({"success":0,"code":0,"message":"稍后再试"})";
    const struct {
        const char* name;
        CannedReply reply;
    } failures[] = {
        {"transport failure", CannedReply::dropped()},
        {"refused", CannedReply::json(refused)},
    };
    for (const auto& c : allLists()) {
        if (!c.reload || !c.pageNamed || c.reloadIsAnotherList) {
            continue;
        }
        std::vector<std::string> failing{c.path};
        if (c.reloadFirst) {
            failing.push_back(c.reloadFirst);
        }
        for (const auto& path : failing) {
            for (const auto& failure : failures) {
                if (path != c.path && failure.name != std::string("transport failure")) {
                    continue;  // a refused first request still lets the list's own follow
                }
                SCOPED_TRACE(std::string(c.name) + ", " + path + ", " + failure.name);
                runFailedReload(c, path, failure.reply);
                backToRoot();
            }
        }
    }
}

void LoadMoreListsTest::runTogether(const ListCase& c, const std::string& first, const std::string& failing)
{
    auto service = serviceFor(c);
    service->byPage = true;
    // The requests of the list from the load-more on, numbered as they
    // arrive: 1 the load-more's, 2 the reload's. Each waits at the service
    // until the test lets it be answered; the failing one is dropped.
    struct Gate {
        std::mutex mutex;
        std::condition_variable changed;
        bool counting = false;
        int arrived = 0;
        std::set<int> open;
        bool released = false;  // every request is answered
        int failing = 0;
        void let(int arrival)
        {
            {
                std::lock_guard lock(mutex);
                open.insert(arrival);
            }
            changed.notify_all();
        }
        int arrivals()
        {
            std::lock_guard lock(mutex);
            return arrived;
        }
        // Counts again from 1, holding every request.
        void restart(int failingArrival)
        {
            std::lock_guard lock(mutex);
            counting = true;
            released = false;
            arrived = 0;
            open.clear();
            failing = failingArrival;
        }
        // Answers every request held and those to come.
        void release()
        {
            {
                std::lock_guard lock(mutex);
                counting = false;
                released = true;
            }
            changed.notify_all();
        }
    };
    auto gate = std::make_shared<Gate>();
    server().handle("POST", std::string("/a2a/") + c.path, [service, gate](const RecordedRequest& r) {
        std::unique_lock lock(gate->mutex);
        const int arrival = gate->counting ? ++gate->arrived : 0;
        if (arrival != 0) {
            gate->changed.wait(lock, [&] { return gate->released || gate->open.count(arrival) > 0; });
        }
        const bool fails = arrival != 0 && arrival == gate->failing;
        lock.unlock();
        return fails ? CannedReply::dropped() : CannedReply::json(service->page(r));
    });
    // Whatever happens, no request stays at the gate.
    struct Opener {
        std::shared_ptr<Gate> gate;
        ~Opener() { gate->release(); }
    } opener{gate};
    if (c.reloadFirst) {
        server().reply("POST", std::string("/a2a/") + c.reloadFirst,
                       CannedReply::json(R"({"success":1,"code":1,"message":"","data":[]})"));
    }
    server().clearRequests();
    const bool onePage = !c.pageNamed || std::string(c.morePage) == "1";

    // Pages 1 to 3.
    auto screen = show(c.make);
    auto footer = findIn<ui::LoadMoreControl>(*screen->view());
    ASSERT_TRUE(footer) << driver.dump();
    auto header = findIn<ui::PullRefreshControl>(*screen->view());
    pullUp(*footer);
    pullUp(*footer);
    const int pagesBefore = onePage ? 1 : 3;
    ASSERT_EQ(rowsShown(*screen), pagesBefore * c.fullPage);

    // A load-more goes out; before its page comes, the list is reloaded.
    gate->restart(failing == "load-more" ? 1 : failing == "reload" ? 2 : 0);
    repliesHeld = true;
    pullUp(*footer);
    ASSERT_TRUE(waitFor([&] { return gate->arrivals() == 1; })) << "the load-more asks";
    if (c.pageNamed && !onePage) {
        EXPECT_EQ(lastPageAsked(c), std::to_string(pagesBefore + 1));
    }
    c.reload(*this, *screen);
    ASSERT_TRUE(waitFor([&] { return gate->arrivals() == 2; })) << "the reload asks";

    // The first reply, then the second.
    gate->let(first == "load-more" ? 1 : 2);
    finishAllBut(1);
    repliesHeld = false;
    gate->release();  // the second reply, and later requests at once
    finish();

    // A list of one request at a time cancels the load-more; a reload of
    // another list drops the page of the list before.
    const bool reloadCame = failing != "reload";
    const bool moreCounts = failing != "load-more" && !c.oneRequestAtATime && !c.reloadIsAnotherList;
    const int pages = onePage ? 1 : reloadCame ? 1 : moreCounts ? pagesBefore + 1 : pagesBefore;
    EXPECT_EQ(rowsShown(*screen), pages * c.fullPage) << "whole pages from page 1, none twice";
    EXPECT_FALSE(footer->isRefreshing());
    EXPECT_FALSE(footer->isShowingNoMoreData());
    if (header) {
        EXPECT_FALSE(header->isRefreshing()) << "the header closes";
    }

    // While a reload is out, pulling up sends nothing: page 1 decides what follows.
    gate->restart(0);
    repliesHeld = true;
    c.reload(*this, *screen);
    ASSERT_TRUE(waitFor([&] { return gate->arrivals() == 1; })) << "the reload asks";
    pullUp(*footer);
    EXPECT_FALSE(footer->isRefreshing()) << "the load-more waits for nothing";
    repliesHeld = false;
    gate->release();
    finish();
    EXPECT_EQ(gate->arrivals(), 1) << "no load-more asked while the reload was out";
    EXPECT_EQ(rowsShown(*screen), c.fullPage);
    if (header) {
        EXPECT_FALSE(header->isRefreshing());
    }

    // Loading more asks for the page after page 1.
    const size_t before = listRequests(c).size();
    pullUp(*footer);
    ASSERT_EQ(listRequests(c).size(), before + 1);
    if (c.pageNamed) {
        EXPECT_EQ(lastPageAsked(c), onePage ? std::string(c.morePage) : std::string("2"));
    }
    EXPECT_EQ(rowsShown(*screen), (onePage ? 1 : 2) * c.fullPage);
}

TEST_F(LoadMoreListsTest, AReloadAndALoadMoreOutTogetherLeaveWholePagesFromPageOne)
{
    const struct {
        const char* first;
        const char* failing;
    } orders[] = {
        {"reload", ""},      {"load-more", ""},          {"reload", "reload"},
        {"load-more", "reload"}, {"reload", "load-more"}, {"load-more", "load-more"},
    };
    for (const auto& c : allLists()) {
        if (!c.reload) {
            continue;  // nothing but the load-more asks
        }
        for (const auto& order : orders) {
            SCOPED_TRACE(std::string(c.name) + ": " + order.first + " answered first, failing: " + order.failing);
            runTogether(c, order.first, order.failing);
            repliesHeld = false;
            backToRoot();
        }
    }
}

void LoadMoreListsTest::runDelete(const ListCase& c,
                                  const std::function<void(LoadMoreListsTest&, ui::ViewController&, int row)>& remove,
                                  int row)
{
    // A list of a page and six records more.
    auto service = serviceFor(c);
    service->byPage = true;
    service->total = c.fullPage + 6;
    server().handle("POST", std::string("/a2a/") + c.path,
                    [service](const RecordedRequest& r) { return CannedReply::json(service->page(r)); });
    auto screen = show(c.make);
    auto footer = findIn<ui::LoadMoreControl>(*screen->view());
    ASSERT_TRUE(footer) << driver.dump();
    ASSERT_EQ(rowsShown(*screen), c.fullPage);

    // The member deletes her record at `row` (the records show in the service's order).
    {
        std::lock_guard lock(service->mutex);
        service->deleted.insert(row + 1);
    }
    remove(*this, *screen, row);
    ASSERT_EQ(rowsShown(*screen), c.fullPage - 1);

    // To the end: every record left, once.
    for (int i = 0; i < 4 && !footer->isShowingNoMoreData(); ++i) {
        pullUp(*footer);
    }
    EXPECT_EQ(rowsShown(*screen), service->total - 1);
    EXPECT_EQ(footer->isShowingNoMoreData(), c.endShown);
}

// The lists where a member deletes her own record: her comments and her album posts.
TEST_F(LoadMoreListsTest, AfterAMemberDeletesHerRecordLoadingToTheEndShowsEveryOtherOnce)
{
    // What the comment's page calls once the service deleted the comment.
    auto deleteComment = [](LoadMoreListsTest& t, ui::ViewController& s, int row) {
        auto& screen = dynamic_cast<ReplyViewController&>(s);
        screen.clickReplyContentLabelWithIndex(row);
        t.driver.settle();
        // The comment's page, found by its table on the screen (the container
        // shows a pushed screen in a wrapper of its own).
        ReplyDetailVC* detail = nullptr;
        for (const auto& table : t.driver.findAllOf<ui::TableView>()) {
            if (auto* page = dynamic_cast<ReplyDetailVC*>(table->enclosingViewController())) {
                detail = page;
            }
        }
        ASSERT_NE(detail, nullptr) << t.driver.dump();
        ASSERT_TRUE(detail->deleteBlock);
        detail->deleteBlock(row);
        t.root->navigationController()->popViewController(false);
        t.driver.settle();
        t.finish();
    };
    // What the album's cell calls once the service deleted the post.
    auto deletePost = [](LoadMoreListsTest& t, ui::ViewController& s, int row) {
        auto& album = dynamic_cast<MinePhotoAlbumVC&>(s);
        album.postDeleted(row, album.dataSourceArr[size_t(row)]->Id);
        t.finish();
    };
    const std::map<std::string, std::function<void(LoadMoreListsTest&, ui::ViewController&, int)>> removals = {
        {"comments", deleteComment}, {"subject comments", deleteComment}, {"album", deletePost}};
    for (const auto& c : allLists()) {
        auto removal = removals.find(c.name);
        if (removal == removals.end()) {
            continue;
        }
        for (const int row : {4, c.fullPage - 1}) {
            SCOPED_TRACE(std::string(c.name) + ", row " + std::to_string(row));
            runDelete(c, removal->second, row);
            backToRoot();
        }
    }
}

// A list whose records the screen measures as their rows show.
struct LongListCase {
    const char* name;
    const char* path;
    std::function<std::shared_ptr<ui::ViewController>()> make;
    std::function<ui::TableView&(ui::ViewController&)> table;
    // How many rows the screen has measured so far.
    std::function<size_t(ui::ViewController&)> measured;
};

template <class Screen, class Pager, class IsMeasured>
size_t countMeasured(ui::ViewController& screen, Pager Screen::*pager, IsMeasured isMeasured)
{
    const auto& list = (dynamic_cast<Screen&>(screen).*pager).rows();
    return size_t(std::count_if(list.begin(), list.end(), [&](const auto& record) { return isMeasured(*record); }));
}

std::vector<LongListCase> longLists()
{
    auto topicMeasured = [](const ForumListDataModel& topic) { return topic.contentHeightMeasured(); };
    return {
        {"album", "friend/album/index",
         [] {
             auto album = std::make_shared<MinePhotoAlbumVC>();
             album->setPomarString("10086");
             return album;
         },
         [](ui::ViewController& s) -> ui::TableView& { return *dynamic_cast<MinePhotoAlbumVC&>(s).tableView; },
         [](ui::ViewController& s) {
             return countMeasured(s, &MinePhotoAlbumVC::pager,
                                  [](const dataModel& post) { return post.heightsMeasured(); });
         }},
        {"all topics", "forum/allTypeList", [] { return std::make_shared<AllForumViewController>(); },
         [](ui::ViewController& s) -> ui::TableView& { return *dynamic_cast<AllForumViewController&>(s).tableView; },
         [topicMeasured](ui::ViewController& s) {
             return countMeasured(s, &AllForumViewController::pager, topicMeasured);
         }},
        {"circle topics", "forum/allTypeList", [] { return std::make_shared<QvForumVC>(); },
         [](ui::ViewController& s) -> ui::TableView& { return *dynamic_cast<QvForumVC&>(s).tableView; },
         [topicMeasured](ui::ViewController& s) { return countMeasured(s, &QvForumVC::pager, topicMeasured); }},
        {"section topics", "forum/typeList",
         [] {
             auto list = std::make_shared<ForumListViewController>();
             list->setForumType(12);
             return list;
         },
         [](ui::ViewController& s) -> ui::TableView& { return *dynamic_cast<ForumListViewController&>(s).tableView; },
         [topicMeasured](ui::ViewController& s) {
             return countMeasured(s, &ForumListViewController::pager, topicMeasured);
         }},
        {"own topics", "forum/myForum",
         [] {
             auto list = std::make_shared<MyPostsViewController>();
             list->setPomarId("10086");
             return list;
         },
         [](ui::ViewController& s) -> ui::TableView& { return *dynamic_cast<MyPostsViewController&>(s).tableView; },
         [topicMeasured](ui::ViewController& s) {
             return countMeasured(s, &MyPostsViewController::pager, topicMeasured);
         }},
        {"impression list", "impressApi/news/mergeList", [] { return std::make_shared<QvNewImpressVC>(); },
         [](ui::ViewController& s) -> ui::TableView& { return *dynamic_cast<QvNewImpressVC&>(s).tableView(); },
         [](ui::ViewController& s) {
             return countMeasured(s, &QvNewImpressVC::pager,
                                  [](const QSFriendInfoModel& impression) { return impression.introHeightMeasured(); });
         }},
        {"topic floors", "forumReply/detailedShow", topicScreen,
         [](ui::ViewController& s) -> ui::TableView& { return *dynamic_cast<ForumDetailViewController&>(s).tableView; },
         [](ui::ViewController& s) { return dynamic_cast<ForumDetailViewController&>(s).rowHeights.measurements(); }},
        {"comments", "news/comment",
         [] {
             auto screen = std::make_shared<ReplyViewController>();
             screen->setNewsId("31");
             screen->setReplytype(0);
             return screen;
         },
         [](ui::ViewController& s) -> ui::TableView& { return *dynamic_cast<ReplyViewController&>(s).tableView; },
         [](ui::ViewController& s) { return dynamic_cast<ReplyViewController&>(s).heightCache.measurements(); }},
    };
}

TEST_F(LoadMoreListsTest, AThousandRecordPageMeasuresTheRowsOnScreenOnly)
{
    for (const auto& c : longLists()) {
        SCOPED_TRACE(c.name);
        auto service = std::make_shared<ListService>();
        service->fullPage = 1000;
        service->moreText = "：周末一起去郊外的山上徒步，天气预报说是晴天，很适合出门走走。";
        server().handle("POST", std::string("/a2a/") + c.path,
                        [service](const RecordedRequest&) { return CannedReply::json(service->page()); });
        auto screen = show(c.make);
        auto& table = c.table(*screen);
        ASSERT_GE(table.numberOfRowsInSection(table.numberOfSections() - 1), 1000) << driver.dump();

        // Opening measures the rows on the screen (and the one next into view), no more.
        const size_t onScreen = table.indexPathsForVisibleRows().size();
        size_t before = c.measured(*screen);
        EXPECT_GE(before, 1u);
        EXPECT_LE(before, onScreen + 1);
        // Each screen further down measures at most a screen of rows; they show at their real heights.
        for (int step = 0; step < 5; ++step) {
            table.setContentOffset({0, table.contentOffset().y + table.bounds().height()});
            table.layoutIfNeeded();
            const size_t now = c.measured(*screen);
            EXPECT_LE(now - before, table.indexPathsForVisibleRows().size() + 1) << "step " << step;
            before = now;
        }
        auto* delegate = table.tableDelegate();
        ASSERT_NE(delegate, nullptr);
        for (const auto& path : table.indexPathsForVisibleRows()) {
            EXPECT_DOUBLE_EQ(table.rectForRowAtIndexPath(path).height(),
                             delegate->heightForRowAtIndexPath(table, path))
                << "row " << path.row;
        }
        EXPECT_EQ(c.measured(*screen), before) << "the rows shown were measured once";
        backToRoot();
    }
}

}  // namespace
