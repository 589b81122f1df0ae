/*
 * Tests a pager that keeps the rows of a paged list in step with a fake service, a pull-to-refresh
 * header and a load-more footer. The fetch given to the pager sends nothing; it stores each
 * request's ticket and its reply and failure callbacks in `sent`. A test then answers from
 * `service` as it stands at that moment, in any order, or drops the request. Each kind the pager
 * reports through `answered` goes into `answers`, and the tests check rows, page numbers and
 * control states after each reply. Several tests loop over tables of cases and rebuild the pager
 * with make() at the start of each one.
 */
#include "foundation/controls/ListPager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Json.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScrollView.h"
#include "tests/platform/ui/UiTest.h"

namespace {

// A list of the service: records 1..count, `size` a page; a page is read
// when its reply is made, so a delete between request and reply shows.
struct Service {
    // Records in list order. remove() shifts later records toward the front, as a real delete
    // moves them onto earlier pages.
    std::vector<int> records;
    int size = 5;

    // Fills the list with 1 to count, so with 40 records and pages of 5, page 1 is 1 to 5.
    explicit Service(int count, int pageSize = 5) : records(size_t(count)), size(pageSize)
    {
        std::iota(records.begin(), records.end(), 1);
    }
    // Page numbers start at 1. Page n takes up to `size` records from index (n-1)·size. With 40
    // records, page 3 gives 11 to 15 and page 9 gives nothing; with 8 records, page 2 gives 6 to
    // 8.
    std::vector<int> page(int64_t number) const
    {
        std::vector<int> out;
        for (size_t i = size_t(number - 1) * size_t(size); i < records.size() && out.size() < size_t(size); ++i) {
            out.push_back(records[i]);
        }
        return out;
    }
    // Callers pass only a record that is still in the list.
    void remove(int record) { records.erase(std::find(records.begin(), records.end(), record)); }
};

// Gives the decimal text of a record, which is the form the tests pass to pager->remove() and
// indexOf().
std::string idOf(int record)
{
    return std::to_string(record);
}

// A request the pager sent, waiting for its answer.
struct Sent {
    // Carries the page number and whether the request is a reload.
    PageTicket ticket;
    // Calling this hands the pager a reply, the same as the service answering.
    PageReply reply;
    // Calling this reports the request as failed. Letting both callbacks go unused is how a test
    // drops a request.
    PageFailure failure;

    int64_t page() const { return ticket.page(); }
    bool isReload() const { return ticket.isReload(); }
};

// A reply of the service: `records` under "data"; no "data" is a refusal.
platform::Json replyOf(const std::vector<int>& records)
{
    return platform::Json{{"data", records}};
}

ListPager<int>::Source sourceOf(int64_t pageSize, ListEnd end, std::vector<Sent>& sent,
                                std::function<void(const PageAnswer&)> answered)
{
    // `sent` is taken by reference, so it must outlive the pager and every request the pager has
    // out.
    return {
        .pageSize = pageSize,
        .end = end,
        .fetch = [&sent](const PageTicket& page) -> PageRequest {
            // The pager calls the returned request with its own reply and failure callbacks.
            // Storing them lets a test decide later, and in any order, how each request ends.
            return [&sent, page](PageReply reply, PageFailure failure) {
                sent.push_back({page, std::move(reply), std::move(failure)});
            };
        },
        .rules = {.isSuccess = [](const platform::Json& reply) { return reply.contains("data"); },
                  .rowsOf = [](const platform::Json& reply) { return reply["data"].get<std::vector<int>>(); },
                  .idOf = idOf},
        .answered = std::move(answered),
    };
}

class ListPagerTest : public ui_test::UiTest {
protected:
    // The header and footer are attached to a 320×480 scroll view before the pager is built,
    // because make() hands both to the pager.
    void SetUp() override
    {
        UiTest::SetUp();
        scroll = std::make_shared<ui::ScrollView>(ui::Rect(0, 0, 320, 480));
        header = ui::PullRefreshControl::attachTo(*scroll, {});
        footer = ui::LoadMoreControl::attachTo(*scroll, {});
        make(5);
    }

    // A new pager over empty rows; what it sends waits in `sent`.
    void make(int64_t pageSize, ListEnd end = ListEnd::ShortPage)
    {
        // The old pager is destroyed before `sent` and `answers` are cleared, so a new case starts
        // with no requests and no reported kinds from the case before.
        pager.reset();
        sent.clear();
        answers.clear();
        pager.emplace(
            sourceOf(pageSize, end, sent, [this](const PageAnswer& answer) { answers.push_back(answer.kind); }));
        // The pager is attached to `owner`, a shared object that lives as long as the fixture, so
        // replies are never dropped for want of an owner here.
        pager->attach(owner, header, footer);
    }
    const std::vector<int>& rows() const { return pager->rows(); }
    // The request sent last, taken from `sent`.
    Sent take()
    {
        // The failure is recorded and a reload is asked for, so that the case can go on with a
        // request in hand.
        if (sent.empty()) {
            ADD_FAILURE() << "no request was sent";
            pager->reload();
        }
        // Takes the newest request, so after two reloads the first take() gives the second one.
        auto page = sent.back();
        sent.pop_back();
        return page;
    }
    // Loads more; the request it sent.
    Sent more()
    {
        // Opening the footer first matches a user's drag, and the tests expect each reply to close
        // it again.
        footer->startRefreshing();
        EXPECT_TRUE(pager->loadMore());
        return take();
    }
    Sent pullDown()
    {
        // Opens the header as a pull would, then asks for page 1.
        header->startRefreshing();
        pager->reload();
        return take();
    }
    // The reply to `page` with `records`; false when dropped.
    bool answerWith(const Sent& page, const std::vector<int>& records)
    {
        // This is true only when the newest reported kind is Shown.
        page.reply(replyOf(records));
        return !answers.empty() && answers.back() == PageAnswer::Kind::Shown;
    }
    // The reply to `page` as the service makes it now; false when dropped.
    bool answer(const Sent& page) { return answerWith(page, service.page(page.page())); }
    // Fails with a default HttpError, which the tests expect to be reported as Failed.
    void fail(const Sent& page) { page.failure(platform::HttpError{}); }
    void reply(const Sent& page, bool fails)
    {
        if (fails) {
            fail(page);
        } else {
            answer(page);
        }
    }
    // Loads more until the end shows.
    void loadToTheEnd()
    {
        // Stops after 100 rounds, so a pager that never shows the end fails the assertion below
        // instead of looping forever.
        for (int i = 0; i < 100 && !footer->isShowingNoMoreData(); ++i) {
            answer(more());
        }
        ASSERT_TRUE(footer->isShowingNoMoreData());
    }
    // The first `pages` pages, as shown from page 1.
    std::vector<int> pagesFromOne(int pages) const
    {
        // With pages of 5, three pages give 1 to 15, read from the service as it stands now.
        std::vector<int> out;
        for (int page = 1; page <= pages; ++page) {
            const auto records = service.page(page);
            out.insert(out.end(), records.begin(), records.end());
        }
        return out;
    }

    // 40 records in pages of 5, so the list ends on page 8 and a ninth page is empty.
    Service service{40};
    std::shared_ptr<int> owner = std::make_shared<int>(0);
    std::vector<Sent> sent;
    std::vector<PageAnswer::Kind> answers;
    // An optional lets make() rebuild the pager in place. It is declared after `sent` and
    // `answers`, so it is destroyed before the containers its callbacks use.
    std::optional<ListPager<int>> pager;
    std::shared_ptr<ui::ScrollView> scroll;
    std::shared_ptr<ui::PullRefreshControl> header;
    std::shared_ptr<ui::LoadMoreControl> footer;
};

TEST_F(ListPagerTest, ALoadMoreWhileAReloadIsOutSendsNothing)
{
    // Shows page 1 first, so the later load-more would ask for page 2.
    answer(more());
    const auto reload = pullDown();
    footer->startRefreshing();
    // The load-more is refused and the footer is closed at once, because page 1 of the reload
    // decides which page comes next.
    EXPECT_FALSE(pager->loadMore());
    EXPECT_TRUE(sent.empty()) << "its page 1 decides what comes after it";
    EXPECT_FALSE(footer->isRefreshing()) << "the footer does not wait for it";
    answer(reload);
    EXPECT_FALSE(header->isRefreshing());
    const auto out = more();
    // Once the reload has answered with page 1, loading more asks for page 2.
    EXPECT_EQ(out.page(), 2);
    EXPECT_FALSE(pager->loadMore()) << "one load-more at a time";
    EXPECT_TRUE(sent.empty());
}

TEST_F(ListPagerTest, APullDownWhileALoadMoreIsOutLeavesWholePagesFromPageOne)
{
    // Which replies arrive, and in which order: the reload's first or the load-more's.
    const struct {
        const char* name;
        bool reloadFirst;
        bool reloadFails;
        bool moreFails;
        int pagesShown;  // after both replies
    } cases[] = {
        {"reload first", true, false, false, 1},
        {"load-more first", false, false, false, 1},
        {"reload first, load-more fails", true, false, true, 1},
        {"load-more first, it fails", false, false, true, 1},
        {"reload first, it fails", true, true, false, 4},
        {"load-more first, reload fails", false, true, false, 4},
        {"both fail", true, true, true, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        make(5);
        // Three load-mores show records 1 to 15. The one still out asks for page 4, and a
        // pull-down is then sent while it is out.
        for (int i = 0; i < 3; ++i) {
            answer(more());
        }
        ASSERT_EQ(rows(), pagesFromOne(3));

        const auto loadMore = more();
        EXPECT_EQ(loadMore.page(), 4);
        const auto reload = pullDown();
        if (c.reloadFirst) {
            reply(reload, c.reloadFails);
            reply(loadMore, c.moreFails);
        } else {
            reply(loadMore, c.moreFails);
            reply(reload, c.reloadFails);
        }
        // A reload that succeeds leaves only page 1, whichever reply came first. A reload that
        // fails keeps the load-more's page 4 if it arrived, giving 20 rows; if both fail, pages 1
        // to 3 stay.
        EXPECT_EQ(rows(), pagesFromOne(c.pagesShown));
        EXPECT_EQ(pager->pagesShown(), c.pagesShown);
        EXPECT_FALSE(header->isRefreshing());
        EXPECT_FALSE(footer->isRefreshing());
        EXPECT_FALSE(footer->isShowingNoMoreData());
        const auto next = more();
        // For example, with only page 1 shown, the next load-more asks for page 2 and the rows
        // become 1 to 10.
        EXPECT_EQ(next.page(), c.pagesShown + 1);
        answer(next);
        EXPECT_EQ(rows(), pagesFromOne(c.pagesShown + 1));
    }
}

TEST_F(ListPagerTest, WhileARestartIsOwedTheHeaderAlwaysClosesAndPageOneShowsWhole)
{
    // Rows a cache kept stand in for the list; a pull-down and a load-more
    // are made in either order, their replies come in either order, and one
    // of them may fail.
    const std::vector<int> cached = {-3, -2, -1, 1, 2};
    for (const bool pullDownFirst : {true, false}) {
        for (const bool pullDownAnsweredFirst : {true, false}) {
            for (const char* failing : {"", "pull-down", "load-more", "both"}) {
                SCOPED_TRACE(std::string(pullDownFirst ? "pull-down made first" : "load-more made first") +
                             (pullDownAnsweredFirst ? ", pull-down answered first" : ", load-more answered first") +
                             ", failing: " + failing);
                make(5);
                // Rows given as a cache have no page behind them, so the next page is 1 and a
                // load-more must fetch page 1.
                pager->standIn(cached);
                EXPECT_EQ(pager->nextPage(), 1);

                std::optional<Sent> pull;
                std::optional<Sent> load;
                if (pullDownFirst) {
                    pull = pullDown();
                    footer->startRefreshing();
                    EXPECT_FALSE(pager->loadMore()) << "a reload is out";
                    EXPECT_TRUE(sent.empty());
                    EXPECT_FALSE(footer->isRefreshing());
                } else {
                    load = more();
                    // A load-more made over cached rows is sent as a reload of page 1, not as a
                    // page 2.
                    EXPECT_TRUE(load->isReload());
                    EXPECT_EQ(load->page(), 1);
                    pull = pullDown();
                }
                const bool pullFails = std::string(failing) == "pull-down" || std::string(failing) == "both";
                const bool loadFails = std::string(failing) == "load-more" || std::string(failing) == "both";
                std::vector<std::pair<Sent, bool>> replies;
                if (load) {
                    replies.emplace_back(*load, loadFails);
                }
                // The pull-down's request is put before or after the load-more's, which sets the
                // order of the replies.
                replies.emplace(pullDownAnsweredFirst ? replies.begin() : replies.end(), *pull, pullFails);
                for (const auto& [page, fails] : replies) {
                    reply(page, fails);
                }

                EXPECT_FALSE(header->isRefreshing()) << "the header closes";
                EXPECT_FALSE(footer->isRefreshing());
                // Page 1 arrives if either request for it succeeds. If so, the cached rows -3 to 2
                // are replaced by 1 to 5 and loading more asks for page 2.
                const bool pageOneCame = !pullFails || (load && !loadFails);
                if (pageOneCame) {
                    EXPECT_EQ(rows(), pagesFromOne(1)) << "page 1 whole, no cached row left";
                    EXPECT_EQ(more().page(), 2);
                } else {
                    // With no page 1 yet, the cache stays, and the next load-more is again a
                    // reload.
                    EXPECT_EQ(rows(), cached);
                    const auto again = more();
                    EXPECT_TRUE(again.isReload()) << "the cached rows still wait for a page 1";
                    answer(again);
                    EXPECT_EQ(rows(), pagesFromOne(1));
                }
            }
        }
    }
}

TEST_F(ListPagerTest, AnOlderReloadShowsUntilTheLatestComesAndNeverAfterIt)
{
    answer(more());
    header->startRefreshing();
    // Two reloads are out at once; the header must stay open until the latest one answers.
    pager->reload();
    pager->reload();
    const auto second = take();
    const auto first = take();
    // Record 1 is deleted after both requests are sent but before either reply is made, so both
    // replies hold 2 to 6.
    service.remove(1);
    EXPECT_TRUE(answer(first)) << "page 1 of the list, newer than the rows";
    EXPECT_TRUE(header->isRefreshing()) << "the latest reload is still out";
    EXPECT_TRUE(answer(second));
    EXPECT_FALSE(header->isRefreshing());
    EXPECT_EQ(rows(), pagesFromOne(1));

    pager->reload();
    pager->reload();
    // This time the latest reload is answered first, and the older one arrives after it.
    const auto fourth = take();
    const auto third = take();
    service.remove(2);
    EXPECT_TRUE(answer(fourth));
    EXPECT_FALSE(answer(third)) << "an older page 1 after a newer one is dropped";
    EXPECT_EQ(rows(), pagesFromOne(1));
}

TEST_F(ListPagerTest, AnEmptyPageOneEmptiesTheListUnlessAnEmptyPageChangesNothing)
{
    const struct {
        const char* name;
        ListEnd end;
        bool emptied;
        bool endShown;  // after an empty load-more
    } cases[] = {
        {"a short page ends it", ListEnd::ShortPage, true, true},
        {"it never ends", ListEnd::Never, true, false},
        {"it never ends and an empty page changes nothing", ListEnd::NeverEmptyChangesNothing, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service = Service{10};
        make(5, c.end);
        // Every case starts from 10 records, so two pages of 5 show 1 to 10 and the list has not
        // ended yet, since page 2 was full.
        footer->pageDidLoad(false);
        answer(more());
        answer(more());
        ASSERT_EQ(rows(), pagesFromOne(2));
        ASSERT_FALSE(footer->isShowingNoMoreData());

        // The service's list empties; an empty page 2, then a pull-down.
        service = Service{0};
        // Page 3 now comes back empty. With ShortPage it ends the list; otherwise the footer stays
        // ready and page 3 is asked for again.
        answer(more());
        EXPECT_EQ(rows(), (Service{10}.records)) << "an empty page adds nothing";
        EXPECT_EQ(footer->isShowingNoMoreData(), c.endShown);
        EXPECT_FALSE(footer->isRefreshing());
        if (!c.endShown) {
            EXPECT_EQ(more().page(), 3) << "and is asked for again";
        }
        const auto reload = pullDown();
        // An empty page 1 clears the rows unless the end is NeverEmptyChangesNothing. In that case
        // the reply is not shown and rows 1 to 10 stay.
        EXPECT_EQ(answer(reload), c.emptied);
        EXPECT_FALSE(header->isRefreshing());
        if (c.emptied) {
            EXPECT_TRUE(rows().empty()) << "the screen shows its own empty state";
            EXPECT_EQ(pager->nextPage(), 1);
        } else {
            EXPECT_EQ(rows(), (Service{10}.records));
        }
    }
}

TEST_F(ListPagerTest, AFailureLeavesTheRowsThePageAndTheEnd)
{
    // With 8 records, page 1 holds 5 and page 2 holds 3. That short page ends the list, and the
    // next page would be 3.
    service = Service{8};
    answer(more());
    answer(more());
    ASSERT_TRUE(footer->isShowingNoMoreData());
    const auto before = rows();
    // A failed pull-down must leave the rows, the end marker and the next page number as they
    // were.
    fail(pullDown());
    EXPECT_EQ(rows(), before);
    EXPECT_TRUE(footer->isShowingNoMoreData()) << "the list still ends where it did";
    EXPECT_FALSE(header->isRefreshing());
    EXPECT_EQ(pager->nextPage(), 3);
}

TEST_F(ListPagerTest, AfterADeleteLoadingToTheEndShowsEveryRemainingRecordOnce)
{
    // Which records the member deletes, and after how many pages shown.
    const struct {
        const char* name;
        int count;
        int pagesFirst;
        std::vector<int> deleted;
    } cases[] = {
        {"one on the first page of 26 (20 a page)", 26, 1, {5}},
        {"the last shown", 26, 1, {20}},
        {"two on two pages", 47, 2, {3, 38}},
        {"a whole page and more", 60, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Pages of 20 here. For example, with 26 records and record 5 deleted after page 1, the
        // service's page 2 starts at 22, because 21 has moved onto page 1. Loading to the end must
        // still show 21, and show it once.
        service = Service{c.count, 20};
        make(20);
        footer->pageDidLoad(false);
        for (int i = 0; i < c.pagesFirst; ++i) {
            answer(more());
        }
        for (int record : c.deleted) {
            service.remove(record);
            // The pager is told of each deletion as it happens, in step with the service.
            EXPECT_TRUE(pager->remove(std::to_string(record)));
        }
        loadToTheEnd();
        EXPECT_EQ(rows(), service.records);
    }
}

TEST_F(ListPagerTest, ADeleteWhileAPageIsOutSkipsNothingAndBringsNothingBack)
{
    // The page out is a load-more or a reload; the service reads it before
    // or after it deletes the record.
    for (const bool reload : {false, true}) {
        for (const bool readBefore : {false, true}) {
            SCOPED_TRACE(std::string(reload ? "reload" : "load-more") + (readBefore ? ", read before" : ", read after"));
            service = Service{30, 10};
            make(10);
            footer->pageDidLoad(false);
            answer(more());
            const auto out = reload ? pullDown() : more();
            // `before` is the page as the service would have read it before the deletion. For a
            // reload that is 1 to 10 with 4 still in it, and for a load-more it is 11 to 20.
            const auto before = service.page(out.page());
            service.remove(4);
            // Record 4 sat at index 3 among the rows 1 to 10 shown.
            EXPECT_EQ(pager->remove("4"), std::optional<size_t>(3));
            // When the page is read before the deletion, the reply may still contain 4 (a reload)
            // or may lack 21, which has moved onto page 2 (a load-more). Either way, record 4 must
            // not come back and no record may be skipped.
            answerWith(out, readBefore ? before : service.page(out.page()));
            EXPECT_EQ(std::count(rows().begin(), rows().end(), 4), 0) << "the deleted record stays away";
            loadToTheEnd();
            EXPECT_EQ(rows(), service.records);
        }
    }
}

TEST_F(ListPagerTest, ARestartToAnotherListDropsThePagesOfTheListBefore)
{
    answer(more());
    answer(more());
    const auto oldMore = more();
    header->startRefreshing();
    // Points the pager at another list. The load-more for page 3 that is still out belongs to the
    // list before, so its reply must not be shown.
    pager->restart();
    const auto restart = take();
    EXPECT_TRUE(restart.isReload());
    EXPECT_FALSE(answer(oldMore)) << "a page of the list before";
    EXPECT_FALSE(footer->isRefreshing());
    fail(restart);
    EXPECT_FALSE(header->isRefreshing());
    // A failed restart keeps the old rows on screen but sets the next page to 1, so any later
    // load-more is sent as a reload.
    EXPECT_EQ(rows(), pagesFromOne(2)) << "the rows stay";
    EXPECT_EQ(pager->nextPage(), 1) << "the page loading more asks for";

    const auto next = more();
    EXPECT_TRUE(next.isReload());
    fail(next);
    EXPECT_FALSE(footer->isRefreshing());
    const auto again = more();
    EXPECT_TRUE(again.isReload()) << "until a page 1 of that list arrives";
    EXPECT_TRUE(answer(again));
    EXPECT_EQ(rows(), pagesFromOne(1));
    EXPECT_EQ(more().page(), 2);

    // A reload of the list before that comes after the restart is dropped too.
    const auto before = pullDown();
    pager->restart();
    const auto after = take();
    EXPECT_FALSE(answer(before));
    EXPECT_TRUE(header->isRefreshing());
    EXPECT_TRUE(answer(after));
    EXPECT_FALSE(header->isRefreshing());
}

TEST_F(ListPagerTest, ARecordOnTwoPagesShowsOnceAndOneWithoutAnIdNever)
{
    std::vector<Sent> asked;
    // Defines no success rule and no end, so every reply is taken as rows and the defaults apply.
    // Each word is its own id.
    ListPager<std::string> words({
        .pageSize = 6,
        .fetch = [&asked](const PageTicket& page) -> PageRequest {
            return [&asked, page](PageReply reply, PageFailure failure) {
                asked.push_back({page, std::move(reply), std::move(failure)});
            };
        },
        .rules = {.rowsOf = [](const platform::Json& reply) { return reply.get<std::vector<std::string>>(); },
                  .idOf = [](const std::string& record) { return record; }},
    });
    ASSERT_TRUE(words.loadMore());
    // The empty string has an empty id and is never shown.
    asked.back().reply(platform::Json{"a", "b", "", "c", "d", "e"});
    ASSERT_TRUE(words.loadMore());
    // Page 2 brings "e" and "a" again, and each stays where it first appeared. The result is 8
    // distinct words over 2 pages.
    asked.back().reply(platform::Json{"e", "f", "a", "g", "h"});
    EXPECT_EQ(words.rows(), (std::vector<std::string>{"a", "b", "c", "d", "e", "f", "g", "h"}));
    EXPECT_EQ(words.pagesShown(), 2);
}

TEST_F(ListPagerTest, ThePagerHoldsTheRowsAndARemovedRecordLeavesThemOnce)
{
    answer(more());
    answer(more());
    ASSERT_EQ(rows(), pagesFromOne(2));

    service.remove(3);
    // Record 3 was at index 2 in rows 1 to 10. After it is gone, 4 moves into index 2.
    EXPECT_EQ(pager->remove("3"), std::optional<size_t>(2)) << "where it was";
    EXPECT_EQ(pager->remove("3"), std::nullopt) << "once";
    EXPECT_EQ(pager->remove("99"), std::nullopt) << "a record not shown";
    EXPECT_EQ(pager->indexOf("4"), std::optional<size_t>(2));

    // Another form of a record keeps its place and its id: a page that
    // brings it again does not list it twice.
    pager->replaceAt(0, 1);
    const auto next = more();
    // The deletion shifted the service's pages, so page 2 (7 to 11) is asked for again. Only 11 is
    // new; 7 to 10 are already shown.
    EXPECT_EQ(next.page(), 2) << "the page the removal shifted, again";
    answer(next);
    loadToTheEnd();
    EXPECT_EQ(rows(), service.records);
    // Every reply in this test is shown; none is dropped or refused.
    EXPECT_EQ(std::count(answers.begin(), answers.end(), PageAnswer::Kind::Shown), int64_t(answers.size()));
}

TEST_F(ListPagerTest, APageWithoutAnAnswerChangesNothingAndTheNextLoadAsksForItAgain)
{
    // How a page goes without a page: the service refuses, the request fails,
    // the fetch sends nothing, or the request is dropped without an answer.
    enum class Way { Refused, Failed, NotSent, Dropped };
    const struct {
        const char* name;
        Way way;
        PageAnswer::Kind told;
    } cases[] = {
        {"refused", Way::Refused, PageAnswer::Kind::Refused},
        {"failed", Way::Failed, PageAnswer::Kind::Failed},
        {"not sent", Way::NotSent, PageAnswer::Kind::Failed},
        {"dropped unanswered", Way::Dropped, PageAnswer::Kind::Failed},
    };
    for (const auto& c : cases) {
        for (const bool reload : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (reload ? ", a reload" : ", a load-more"));
            make(5);
            answer(more());
            answer(more());
            if (c.way == Way::NotSent) {
                // A fetch that has nothing to send for this page.
                pager.reset();
                // This pager's fetch returns an empty request, so nothing is ever sent. Its rows
                // are set to pages 1 and 2 so that it begins like the other cases.
                pager.emplace(ListPager<int>::Source{
                    .pageSize = 5,
                    .fetch = [](const PageTicket&) { return PageRequest(); },
                    .rules = {.idOf = idOf},
                    .answered = [this](const PageAnswer& answer) { answers.push_back(answer.kind); },
                });
                pager->attach(owner, header, footer);
                pager->standIn(pagesFromOne(2));
            }
            const auto before = rows();
            answers.clear();
            if (reload) {
                header->startRefreshing();
                pager->reload();
            } else {
                footer->startRefreshing();
                EXPECT_TRUE(pager->loadMore());
            }
            if (c.way != Way::NotSent) {
                // In the Dropped case, `out` goes out of scope at the end of this block with both
                // callbacks unused, and the pager must still report Failed exactly once.
                auto out = take();
                if (c.way == Way::Refused) {
                    out.reply(platform::Json{{"message", "no"}});
                } else if (c.way == Way::Failed) {
                    fail(out);
                }
                // Dropped: `out` goes here with its answers unused.
            }
            EXPECT_EQ(answers, std::vector<PageAnswer::Kind>{c.told}) << "told once";
            EXPECT_EQ(rows(), before);
            EXPECT_FALSE(header->isRefreshing());
            EXPECT_FALSE(footer->isRefreshing());
            if (c.way != Way::NotSent) {
                EXPECT_EQ(pager->pagesShown(), 2);
                const auto again = more();
                // Since pages 1 and 2 are still the ones shown, the next load-more asks for page 3
                // again.
                EXPECT_EQ(again.page(), 3) << "loading more is not stuck behind the page that went";
                answer(again);
                EXPECT_EQ(rows(), pagesFromOne(3));
            } else {
                footer->startRefreshing();
                EXPECT_TRUE(pager->loadMore()) << "loading more is not stuck behind the page that went";
                EXPECT_FALSE(footer->isRefreshing());
            }
        }
    }
}

TEST_F(ListPagerTest, TheFirstLoadOpensTheHeaderOrAsksForPageOneAtOnce)
{
    int pulls = 0;
    // The header's action is what sends the first reload, so begin() only opens the header and the
    // settle runs the action once.
    header->setAction([&] {
        ++pulls;
        pager->reload();
    });
    pager->begin();
    EXPECT_TRUE(header->isRefreshing());
    driver.settle();
    EXPECT_EQ(pulls, 1) << "the header asks, as a pull-down does";
    const auto first = take();
    EXPECT_TRUE(first.isReload());
    answer(first);
    EXPECT_FALSE(header->isRefreshing());
    EXPECT_EQ(rows(), pagesFromOne(1));

    // Without a header.
    pager->attach(owner, nullptr, footer);
    pager->begin();
    const auto again = take();
    EXPECT_TRUE(again.isReload());
    EXPECT_EQ(again.page(), 1);
}

// A screen that holds a pager, as the list screens do.
struct PagedScreen {
    // The pager's callback refers to this screen. The screen owns the pager, so the callback never
    // outlives the screen.
    explicit PagedScreen(std::vector<Sent>& sent)
        : pager(sourceOf(5, ListEnd::ShortPage, sent, [this](const PageAnswer&) { ++answers; }))
    {
    }
    ListPager<int> pager;
    int answers = 0;
};

TEST_F(ListPagerTest, AScreenClosedWithItsRequestOutGoesAtOnceAndItsReplyReachesNothing)
{
    for (const bool replies : {true, false}) {
        SCOPED_TRACE(replies ? "the reply comes" : "the request is dropped");
        sent.clear();
        auto screen = std::make_shared<PagedScreen>(sent);
        // The screen is its pager's owner, so the request that is out must not keep it alive.
        screen->pager.attach(screen, header, footer);
        screen->pager.reload();
        ASSERT_EQ(sent.size(), 1u);

        std::weak_ptr<PagedScreen> weak = screen;
        screen.reset();
        EXPECT_TRUE(weak.expired()) << "the request out does not keep the screen";
        auto out = take();
        if (replies) {
            // Both callbacks are called after the screen and its pager are gone. The test expects
            // nothing to be reported and no crash.
            out.reply(replyOf(service.page(1)));
            out.failure(platform::HttpError{});
        }
        // Either way its answers go now: nothing is told, nothing crashes.
    }
    // The fixture's own pager must not have reported anything.
    EXPECT_TRUE(answers.empty());
}

// Once the program is ending no page is told anything: neither a request the
// end drops unanswered nor a reply that still comes. A new launch tells again.
TEST_F(ListPagerTest, OnceTheProgramIsEndingNoPageIsToldAnything)
{
    answer(more());
    const auto late = more();
    const auto before = rows();
    answers.clear();
    auto& application = ui::Application::shared();
    // From here on, no answer is reported. The pull-down's request is taken and dropped at once,
    // and the late page 2 is both answered and failed.
    application.beginEnding();
    pullDown();  // dropped unanswered
    late.reply(replyOf(service.page(late.page())));
    late.failure(platform::HttpError{});
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(rows(), before);

    // After reset, a dropped request is reported as Failed again.
    application.reset();
    pullDown();
    EXPECT_EQ(answers, std::vector<PageAnswer::Kind>{PageAnswer::Kind::Failed}) << "told again";
}

TEST_F(ListPagerTest, WhileAReplyIsTakenItsOwnerLives)
{
    // An owner that is gone by the time its reply comes is not answered;
    // one that lives is kept alive until the answer has been told.
    auto screen = std::make_shared<PagedScreen>(sent);
    std::weak_ptr<PagedScreen> weak = screen;
    long owners = 0;
    // The callback stores how many shared pointers hold the screen at the moment a kind is
    // reported. This pager is attached to the screen but is not its own.
    ListPager<int> other(sourceOf(5, ListEnd::ShortPage, sent, [&](const PageAnswer&) { owners = weak.use_count(); }));
    other.attach(screen, nullptr, nullptr);
    other.reload();
    auto out = take();
    screen.reset();
    out.reply(replyOf(service.page(1)));
    // The screen was gone before the reply came, so the callback never ran and no rows were added.
    EXPECT_EQ(owners, 0) << "an owner that went is not answered";
    EXPECT_TRUE(other.rows().empty());

    screen = std::make_shared<PagedScreen>(sent);
    weak = screen;
    other.attach(screen, nullptr, nullptr);
    other.reload();
    auto second = take();
    second.reply(replyOf(service.page(1)));
    // While the answer is being reported, the screen has two holders: the test's pointer and the
    // one the reply took.
    EXPECT_EQ(owners, 2) << "the screen and the reply's hold on it";
    EXPECT_EQ(other.rows(), pagesFromOne(1));
}

// One call adds the screen's header and footer to its list and attaches
// them: each runs its action on the screen, which they reach weakly.
TEST_F(ListPagerTest, OneCallAddsTheControlsThatActOnTheScreenWhileItLives)
{
    auto list = std::make_shared<ui::ScrollView>(ui::Rect(0, 0, 320, 480));
    sent.clear();
    auto screen = std::make_shared<PagedScreen>(sent);
    // Adds a header and a footer to `list`, with actions that reach the screen only weakly.
    auto [head, foot] = screen->pager.attachTo(
        *list, screen, [](PagedScreen& s) { s.pager.reload(); }, [](PagedScreen& s) { s.pager.loadMore(); });
    ASSERT_TRUE(head && foot);
    EXPECT_EQ(head->superview(), list.get());
    EXPECT_EQ(foot->superview(), list.get());

    // The first load opens the header, whose action asks for page 1; its reply closes it.
    screen->pager.begin();
    EXPECT_TRUE(head->isRefreshing());
    // Settling runs the header's action, which sends the page-1 reload.
    settle();
    ASSERT_EQ(sent.size(), 1u);
    take().reply(replyOf(service.page(1)));
    EXPECT_FALSE(head->isRefreshing());
    EXPECT_EQ(screen->pager.rows(), pagesFromOne(1));
    // Opening the footer runs its action, and the load-more asks for page 2.
    foot->startRefreshing();
    settle();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(take().page(), 2);

    // Without a pull action there is no header.
    auto other = std::make_shared<ui::ScrollView>(ui::Rect(0, 0, 320, 480));
    // With no pull action, no header is made, but a footer is still added to the other list.
    auto [none, footer2] = screen->pager.attachTo(*other, screen, nullptr, [](PagedScreen& s) { s.pager.loadMore(); });
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(footer2->superview(), other.get());

    // The controls do not keep the screen; once it is gone their actions do nothing.
    std::weak_ptr<PagedScreen> weak = screen;
    screen.reset();
    EXPECT_TRUE(weak.expired());
    // The screen is gone, so the header's action does nothing and no request is sent.
    head->startRefreshing();
    settle();
    EXPECT_TRUE(sent.empty());
}

}  // namespace
