/*
 * Tests the member search results screen, which asks "pomar/user/query2" for one page at a time
 * and shows the members as table rows. A page-one reply replaces the rows, a later page appends,
 * an empty page does not advance the pager, and a network failure keeps the rows and the pager as
 * they were. The fixture's helpers install canned pages keyed on the request's "page" parameter,
 * open the screen, pull the footer or header, and then finish the requests that this started. A
 * later call to answerPages applies to requests finished after it, so tests swap answers between
 * steps.
 */
#include <algorithm>

#include "foundation/controls/QvEmptyView.h"
#include "friends/search/PomarSearchResultVC.h"
#include "friends/search/SearchResultCell.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Json.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "tests/friends/search/SearchScreensTest.h"

namespace friends_testing {
namespace {

// Each helper opens or drives the screen and then finishes its pending requests before returning,
// so a test can check rows and requests right after the call.
class SearchResultsTest : public SearchScreensTest {
protected:
    // Answers each page with what `pages` holds for it ("[]" past them).
    void answerPages(std::map<std::string, testing_support::CannedReply> answers)
    {
        // The map goes into a shared_ptr so that the handler lambda owns it and it outlives this
        // call.
        auto shared = std::make_shared<std::map<std::string, testing_support::CannedReply>>(std::move(answers));
        server().handle("POST", "/a2a/pomar/user/query2", [shared](const testing_support::RecordedRequest& request) {
            // The page arrives as text, such as "2"; any page without an entry gets a reply with
            // an empty list.
            auto it = shared->find(request.parameter("page"));
            return it != shared->end() ? it->second
                                       : testing_support::CannedReply::json(listReply(platform::Json::array()));
        });
    }
    // `count` members named after `prefix`; each prefix numbers its members
    // from a hundred of its own, so the pages of a list hold distinct members.
    static testing_support::CannedReply page(const std::string& prefix, int count)
    {
        // Each prefix has its own block of member numbers: 甲 gives 200000, 乙 gives 200100 and 丙
        // gives 200200. An unlisted prefix lands past the list, at 200300.
        static const std::vector<std::string> prefixes = {"甲", "乙", "丙"};
        const auto known = std::find(prefixes.begin(), prefixes.end(), prefix);
        const int first = 200000 + 100 * int(known - prefixes.begin());
        auto members = platform::Json::array();
        for (int i = 0; i < count; ++i) {
            // For example, page("乙", 3) yields members 200100 to 200102, named 乙0, 乙1 and 乙2, each
            // with the signature 签名乙.
            members.push_back(memberJson(std::to_string(first + i), prefix + std::to_string(i), "签名" + prefix));
        }
        return testing_support::CannedReply::json(listReply(members));
    }
    std::shared_ptr<PomarSearchResultVC> openResults(std::shared_ptr<platform::Json> dictionary)
    {
        auto results = std::make_shared<PomarSearchResultVC>();
        results->setSearchDic(std::move(dictionary));
        results->setTitle("查找结果");
        showInTab(results);
        // Finishing here lets page one's reply land before the test looks at the rows.
        finishRequests();
        return results;
    }
    static std::vector<std::string> names(const PomarSearchResultVC& results)
    {
        std::vector<std::string> shown;
        for (const auto& record : results.friendList) {
            // A null name is recorded as "<null>", so it can be told apart from an empty name.
            shown.push_back(record->userName.value_or("<null>"));
        }
        return shown;
    }
    std::vector<std::string> askedPages()
    {
        std::vector<std::string> pages;
        for (const auto& request : requestsTo("pomar/user/query2")) {
            pages.push_back(request.parameter("page"));
        }
        return pages;
    }
    void loadMore(PomarSearchResultVC& results)
    {
        results.loadMoreFooter->startRefreshing();
        // Settling first lets the refresh send its request, which finishRequests then answers.
        driver.settle(0);
        finishRequests();
    }
    void pullDown(PomarSearchResultVC& results)
    {
        results.refreshHeader->startRefreshing();
        driver.settle(0);
        finishRequests();
    }
    bool emptyViewShown(PomarSearchResultVC& results)
    {
        // Only a view attached to the screen's own view counts, so a detached view still held in
        // emptyView does not.
        return results.emptyView && results.emptyView->superview() == results.view().get();
    }
};

// Page one gives 10 rows and page two appends 3 for 13. Two load-mores then both ask for page
// three and get empty replies. The pull-down asks for page one again and its 2 rows replace all
// 13.
TEST_F(SearchResultsTest, TheFirstPageReplacesLaterPagesAppendAndPullingDownAsksPageOneAgain)
{
    answerPages({{"1", page("甲", 10)}, {"2", page("乙", 3)}});
    auto dictionary = std::make_shared<platform::Json>(platform::Json{{"queryData", "杭州"}});
    auto results = openResults(dictionary);
    EXPECT_EQ(names(*results).size(), 10u);
    EXPECT_EQ(results->tableView->numberOfRowsInSection(0), 10);
    EXPECT_FALSE(emptyViewShown(*results));
    auto cell = std::dynamic_pointer_cast<SearchResultCell>(
        results->tableView->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->nickNameLabel->text(), "甲0");
    EXPECT_EQ(cell->intrlLabel->text(), "签名甲");
    // Rows are 80 high, and the cell holds the same record object as the list.
    EXPECT_EQ(cell->height(), 80);
    EXPECT_EQ(cell->model, results->friendList[0]);

    loadMore(*results);
    EXPECT_EQ(names(*results).size(), 13u);
    EXPECT_EQ(names(*results).back(), "乙2");
    // An empty page adds nothing and is not a page shown: the next load-more
    // asks for it again.
    loadMore(*results);
    // This asks for page three again because the empty reply did not advance the pager.
    loadMore(*results);
    EXPECT_EQ(names(*results).size(), 13u);
    EXPECT_FALSE(emptyViewShown(*results));
    // An empty page does not mark the footer as having no more data.
    EXPECT_FALSE(results->loadMoreFooter->isShowingNoMoreData());

    answerPages({{"1", page("丙", 2)}});
    pullDown(*results);
    EXPECT_EQ(names(*results), (std::vector<std::string>{"丙0", "丙1"}));
    EXPECT_FALSE(results->refreshHeader->isRefreshing());
    EXPECT_EQ(askedPages(), (std::vector<std::string>{"1", "2", "3", "3", "1"}));
    // Every request carries the dictionary's query and a page size of "10", whether it comes from
    // opening the screen, loading more or pulling down.
    for (const auto& sent : sentParameters("pomar/user/query2")) {
        EXPECT_EQ(sent.at("queryData"), "杭州");
        EXPECT_EQ(sent.at("pageSize"), "10");
    }
    // The page goes into the dictionary handed over.
    EXPECT_EQ((*dictionary)["page"], 1);
    // The page is stored as the number 1, left there by the pull-down, while the page size is
    // stored as the text "10".
    EXPECT_EQ((*dictionary)["pageSize"], "10");
}

TEST_F(SearchResultsTest, AnEmptyFirstPageShowsThePictureUntilRowsCome)
{
    // With no answers, every page comes back as an empty list.
    answerPages({});
    auto results = openResults(nullptr);
    // Without a dictionary: the page and its size only.
    EXPECT_EQ(sentParameters("pomar/user/query2"),
              (std::vector<std::map<std::string, std::string>>{{{"page", "1"}, {"pageSize", "10"}}}));
    ASSERT_TRUE(emptyViewShown(*results)) << driver.dump();
    // It covers the screen's view, and its picture fills it whole (the view
    // sits below the bar: its frame's origin is not the picture's).
    EXPECT_EQ(results->emptyView->frame(), results->view()->bounds());
    EXPECT_EQ(results->emptyView->imageView()->frame(), results->emptyView->bounds());
    EXPECT_EQ(results->emptyView->imageView()->contentMode(), platform::ContentMode::AspectFill);
    // The first picture is kept so the test can check that the pull-down detaches it.
    auto first = results->emptyView;
    pullDown(*results);
    ASSERT_TRUE(emptyViewShown(*results));
    EXPECT_NE(results->emptyView, first) << "a new picture replaces the kept one";
    EXPECT_EQ(first->superview(), nullptr);

    answerPages({{"1", page("甲", 1)}});
    pullDown(*results);
    EXPECT_FALSE(emptyViewShown(*results));
    // Once rows arrive, no empty view is left anywhere on screen.
    EXPECT_EQ(driver.findOf<QvEmptyView>(), nullptr);
    EXPECT_TRUE(driver.hasText("甲0"));
}

// Each case opens a fresh screen whose page one gets one reply shape. `hinted` marks the cases
// expected to show the network-error hint instead of a picture.
TEST_F(SearchResultsTest, WhateverDataListsIsShownAndEverythingElseIsAnEmptyPage)
{
    struct Case {
        const char* name;
        testing_support::CannedReply reply;
        std::vector<std::string> rows;
        bool hinted;
    };
    const auto member = memberJson("200001", "苏晴");
    // In "data holding nulls", only dictionary entries become rows: null, "x", 3 and [] are
    // dropped, which leaves 苏晴 and the member whose name is null.
    const std::vector<Case> cases = {
        {"refused with data: success is not consulted",
         testing_support::CannedReply::json(listReply(platform::Json::array({member}), 0)), {"苏晴"}, false},
        {"refused without data", testing_support::CannedReply::json(R"({"success":0,"message":"不行"})"), {}, false},
        {"data null", testing_support::CannedReply::json(listReply(nullptr)), {}, false},
        {"data a dictionary", testing_support::CannedReply::json(listReply(member)), {}, false},
        {"data holding nulls",
         testing_support::CannedReply::json(
             listReply(platform::Json::array({nullptr, member, "x", 3, platform::Json::array(),
                                              platform::Json{{"pomar", "200009"}, {"userName", nullptr}}}))),
         {"苏晴", "<null>"}, false},
        {"a reply that is no dictionary", testing_support::CannedReply::json("[1,2]"), {}, false},
        {"malformed", testing_support::CannedReply::malformedJson(), {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answerPages({{"1", c.reply}});
        auto results = openResults(nullptr);
        EXPECT_EQ(names(*results), c.rows);
        // A name that is null leaves the row's name label empty.
        for (size_t row = 0; row < c.rows.size(); ++row) {
            auto cell = std::dynamic_pointer_cast<SearchResultCell>(
                results->tableView->cellForRowAtIndexPath(ui::IndexPath::forRow(int(row), 0)));
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(cell->nickNameLabel->text(), c.rows[row] == "<null>" ? "" : c.rows[row]);
        }
        if (!c.hinted) {
            // The picture shows exactly when no rows were made, and no hint appears.
            EXPECT_EQ(emptyViewShown(*results), c.rows.empty());
            EXPECT_TRUE(hints().empty());
        } else {
            EXPECT_EQ(hints(), std::vector<std::string>{"网络错误"});
        }
        // Clearing the hints keeps one case's hint out of the next case's check.
        clearHints();
    }
}

// Page two is dropped on the network, so the first load-more fails after page one has shown 10
// rows.
TEST_F(SearchResultsTest, APageThatFailsOnTheNetworkIsAskedForAgainByTheNextLoadMore)
{
    answerPages({{"1", page("甲", 10)}, {"2", testing_support::CannedReply::dropped()}});
    auto results = openResults(nullptr);
    loadMore(*results);
    EXPECT_EQ(hints(), std::vector<std::string>{"网络错误"});
    EXPECT_EQ(names(*results).size(), 10u) << "the rows stay";
    // The pager still counts one page shown, so the next load-more asks for page two again.
    EXPECT_EQ(results->pager.pagesShown(), 1);
    EXPECT_FALSE(results->loadMoreFooter->isRefreshing());
    clearHints();

    answerPages({{"1", page("甲", 10)}, {"2", page("乙", 2)}});
    loadMore(*results);
    // Page two is requested twice: once when it failed and once when it succeeded.
    EXPECT_EQ(askedPages(), (std::vector<std::string>{"1", "2", "2"}));
    EXPECT_EQ(names(*results).size(), 12u);
    EXPECT_TRUE(hints().empty());

    // A failed pull-down keeps the rows and the page of the last one shown:
    // loading more then asks for the page after it.
    answerPages({{"1", testing_support::CannedReply::dropped()}});
    pullDown(*results);
    EXPECT_EQ(names(*results).size(), 12u);
    EXPECT_EQ(results->pager.pagesShown(), 2);
    EXPECT_FALSE(results->refreshHeader->isRefreshing());
    EXPECT_EQ(hints(), std::vector<std::string>{"网络错误"});
    // Only page three is answered; a request for it proves that the failed pull-down left the
    // pager at two.
    answerPages({{"3", page("丙", 3)}});
    loadMore(*results);
    EXPECT_EQ(askedPages(), (std::vector<std::string>{"1", "2", "2", "1", "3"}));
    EXPECT_EQ(names(*results).size(), 15u);
}

// Row taps open the recorded profile with the member number as text. The add label first checks
// the IM buddies, and it sends a request only for a member not found among them.
TEST_F(SearchResultsTest, ARowOpensTheProfileAndItsAddLabelRunsTheFriendRequest)
{
    auto members = platform::Json::array({memberJson("200001", "苏晴"), memberJson("200002", "陈默"),
                                          memberJson("200003", "林")});
    // A member number that arrives as a number reaches the profile as its text.
    members[2]["pomar"] = 200003;
    answerPages({{"1", testing_support::CannedReply::json(listReply(members))}});
    auto results = openResults(nullptr);
    driver.tap("陈默");
    driver.settle();
    auto profile = top<RecordingProfile>();
    ASSERT_NE(profile, nullptr) << driver.dump();
    EXPECT_EQ(profile->pomarId, "200002");
    driver.pressBack();
    driver.settle();
    driver.tap("林");
    driver.settle();
    ASSERT_NE(top<RecordingProfile>(), nullptr);
    EXPECT_EQ(top<RecordingProfile>()->pomarId, "200003");
    driver.pressBack();
    driver.settle();

    // hx200001 is a two-way buddy. hx200002 is not followed and is flagged true, which the steps
    // below treat as a request still waiting.
    bridge->buddies = {platform::ImBuddy("hx200001", platform::ImFollowStateFollowedBoth),
                       platform::ImBuddy("hx200002", platform::ImFollowStateNotFollowed, true)};
    // The lambda yields null when the row's cell is not a SearchResultCell.
    auto addLabelOf = [&](int row) {
        auto cell = std::dynamic_pointer_cast<SearchResultCell>(
            results->tableView->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0)));
        return cell ? cell->addLabel : nullptr;
    };
    // A buddy: told so, nothing sent.
    driver.tap(*addLabelOf(0));
    driver.settle();
    // The "%@ 已是好友" string is filled with the member's name.
    EXPECT_TRUE(driver.hasText("苏晴 已是好友")) << driver.dump();
    driver.tapAlertButton("确定");
    driver.settle();
    // A request still waiting: an alert, nothing sent.
    driver.tap(*addLabelOf(1));
    driver.settle();
    EXPECT_TRUE(driver.isAlertShown());
    EXPECT_FALSE(driver.hasText("说点什么"));
    driver.tapAlertButton("确定");
    driver.settle();
    EXPECT_TRUE(bridge->sent.empty());
    // Someone new: the message prompt, then the request.
    driver.tap(*addLabelOf(2));
    driver.settle();
    ASSERT_TRUE(driver.hasText("说点什么")) << driver.dump();
    driver.type(*driver.findOf<ui::TextField>(), "你好");
    driver.tapAlertButton("确定");
    // The test waits until the bridge records the request, lets the global queue go idle and then
    // settles the screen.
    waitUntil([&] { return !bridge->sent.empty(); });
    platform::DispatchQueue::global().waitUntilIdle();
    driver.settle();
    // The name sent is "hx" plus the member number, and the message is "附加消息：" followed by the
    // typed text.
    EXPECT_EQ(bridge->sent, (std::vector<std::pair<std::string, std::string>>{{"hx200003", "附加消息：你好"}}));
    // Tapping the add label must not also count as a row tap.
    EXPECT_EQ(top<PomarSearchResultVC>(), results) << "the row tap did not open the profile";
}

}  // namespace
}  // namespace friends_testing
