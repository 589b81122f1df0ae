#include "foundation/controls/ListPager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/ScrollView.h"
#include "tests/platform/ui/UiTest.h"

namespace {

// A list of the service: records 1..count, `size` a page; a page is read
// when its reply is made, so a delete between request and reply shows.
struct Service {
    std::vector<int> records;
    int size = 5;

    explicit Service(int count, int pageSize = 5) : records(size_t(count)), size(pageSize)
    {
        std::iota(records.begin(), records.end(), 1);
    }
    std::vector<int> page(int64_t number) const
    {
        std::vector<int> out;
        for (size_t i = size_t(number - 1) * size_t(size); i < records.size() && out.size() < size_t(size); ++i) {
            out.push_back(records[i]);
        }
        return out;
    }
    void remove(int record) { records.erase(std::find(records.begin(), records.end(), record)); }
};

class ListPagerTest : public ui_test::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        scroll = std::make_shared<ui::ScrollView>(ui::Rect(0, 0, 320, 480));
        header = ui::PullRefreshControl::attachTo(*scroll, {});
        footer = ui::LoadMoreControl::attachTo(*scroll, {});
        pager.attach(header, footer);
    }

    // The reply to `request` as the service makes it now; false when dropped.
    bool answer(const ListPager::Request& request)
    {
        const auto page = service.page(request.page);
        return pager.merge(request, rows, page, int(page.size()) < service.size,
                           [](int record) { return std::to_string(record); });
    }
    // Loads more until the end shows.
    void loadToTheEnd()
    {
        for (int i = 0; i < 100 && !footer->isShowingNoMoreData(); ++i) {
            auto request = pager.loadMore();
            ASSERT_TRUE(request);
            answer(*request);
        }
        ASSERT_TRUE(footer->isShowingNoMoreData());
    }
    // The first `pages` pages, as shown from page 1.
    std::vector<int> pagesFromOne(int pages) const
    {
        std::vector<int> out;
        for (int page = 1; page <= pages; ++page) {
            const auto records = service.page(page);
            out.insert(out.end(), records.begin(), records.end());
        }
        return out;
    }

    Service service{40};
    ListPager pager{5};
    std::vector<int> rows;
    std::shared_ptr<ui::ScrollView> scroll;
    std::shared_ptr<ui::PullRefreshControl> header;
    std::shared_ptr<ui::LoadMoreControl> footer;
};

TEST_F(ListPagerTest, AReloadAndALoadMoreOutTogetherLeaveWholePagesFromPageOne)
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
        pager = ListPager{5};
        pager.attach(header, footer);
        rows.clear();
        for (int i = 0; i < 3; ++i) {
            answer(*pager.loadMore());
        }
        ASSERT_EQ(rows, pagesFromOne(3));

        header->startRefreshing();
        const auto reload = pager.reload();
        footer->startRefreshing();
        const auto more = pager.loadMore();
        ASSERT_TRUE(more);
        EXPECT_EQ(more->page, 4);
        EXPECT_FALSE(pager.loadMore()) << "one load-more of the rows shown at a time";

        auto reply = [&](const ListPager::Request& request, bool fails) {
            if (fails) {
                pager.pageFailed(request);
            } else {
                answer(request);
            }
        };
        if (c.reloadFirst) {
            reply(reload, c.reloadFails);
            reply(*more, c.moreFails);
        } else {
            reply(*more, c.moreFails);
            reply(reload, c.reloadFails);
        }
        EXPECT_EQ(rows, pagesFromOne(c.pagesShown));
        EXPECT_EQ(pager.pagesShown(), c.pagesShown);
        EXPECT_EQ(pager.nextPage(), c.pagesShown + 1);
        EXPECT_FALSE(header->isRefreshing());
        EXPECT_FALSE(footer->isRefreshing());
        EXPECT_FALSE(footer->isShowingNoMoreData());
        const auto next = pager.loadMore();
        ASSERT_TRUE(next);
        EXPECT_EQ(next->page, c.pagesShown + 1);
        answer(*next);
        EXPECT_EQ(rows, pagesFromOne(c.pagesShown + 1));
    }
}

TEST_F(ListPagerTest, OnlyTheLatestReloadReplacesTheRowsAndClosesThePullDown)
{
    answer(*pager.loadMore());
    header->startRefreshing();
    const auto first = pager.reload();
    const auto second = pager.reload();
    EXPECT_FALSE(answer(first)) << "an older reload's page is dropped";
    EXPECT_TRUE(header->isRefreshing());
    service.remove(1);
    EXPECT_TRUE(answer(second));
    EXPECT_FALSE(header->isRefreshing());
    EXPECT_EQ(rows, pagesFromOne(1));
}

TEST_F(ListPagerTest, AFailureLeavesTheRowsThePageAndTheEnd)
{
    Service shortList{8};
    service = shortList;
    answer(*pager.loadMore());
    answer(*pager.loadMore());
    ASSERT_TRUE(footer->isShowingNoMoreData());
    const auto before = rows;
    header->startRefreshing();
    pager.pageFailed(pager.reload());
    EXPECT_EQ(rows, before);
    EXPECT_TRUE(footer->isShowingNoMoreData()) << "the list still ends where it did";
    EXPECT_FALSE(header->isRefreshing());
    EXPECT_EQ(pager.nextPage(), 3);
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
        service = Service{c.count, 20};
        pager = ListPager{20};
        pager.attach(header, footer);
        rows.clear();
        footer->pageDidLoad(false);
        for (int i = 0; i < c.pagesFirst; ++i) {
            answer(*pager.loadMore());
        }
        for (int record : c.deleted) {
            service.remove(record);
            rows.erase(std::find(rows.begin(), rows.end(), record));
            pager.removed(std::to_string(record));
        }
        loadToTheEnd();
        EXPECT_EQ(rows, service.records);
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
            pager = ListPager{10};
            pager.attach(header, footer);
            rows.clear();
            footer->pageDidLoad(false);
            answer(*pager.loadMore());
            const auto out = reload ? pager.reload() : *pager.loadMore();
            const auto before = service.page(out.page);
            service.remove(4);
            rows.erase(std::find(rows.begin(), rows.end(), 4));
            pager.removed("4");
            const auto page = readBefore ? before : service.page(out.page);
            pager.merge(out, rows, page, false, [](int record) { return std::to_string(record); });
            EXPECT_EQ(std::count(rows.begin(), rows.end(), 4), 0) << "the deleted record stays away";
            loadToTheEnd();
            EXPECT_EQ(rows, service.records);
        }
    }
}

TEST_F(ListPagerTest, AFailedReloadOfAnotherListStartsThatListAtPageOne)
{
    answer(*pager.loadMore());
    answer(*pager.loadMore());
    pager.pageFailed(pager.reload(/*anotherList=*/true));
    EXPECT_EQ(rows, pagesFromOne(2)) << "the rows stay";
    EXPECT_EQ(pager.nextPage(), 1) << "the page loading more asks for";
    footer->startRefreshing();
    const auto next = pager.loadMore();
    ASSERT_TRUE(next);
    EXPECT_TRUE(next->reload);
    EXPECT_EQ(next->page, 1);
    pager.pageFailed(*next);
    EXPECT_FALSE(footer->isRefreshing());
    const auto again = pager.loadMore();
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->reload) << "until a page 1 of that list arrives";
    EXPECT_TRUE(answer(*again));
    EXPECT_EQ(rows, pagesFromOne(1));
    EXPECT_EQ(pager.loadMore()->page, 2);
}

TEST_F(ListPagerTest, ARecordOnTwoPagesShowsOnceAndOneWithoutAnIdNever)
{
    std::vector<std::string> shown;
    auto idOf = [](const std::string& record) { return record; };
    pager.merge(*pager.loadMore(), shown, {"a", "b", "", "c", "d", "e"}, false, idOf);
    pager.merge(*pager.loadMore(), shown, {"e", "f", "a", "g", "h"}, false, idOf);
    EXPECT_EQ(shown, (std::vector<std::string>{"a", "b", "c", "d", "e", "f", "g", "h"}));
    EXPECT_EQ(pager.pagesShown(), 2);
}

}  // namespace
