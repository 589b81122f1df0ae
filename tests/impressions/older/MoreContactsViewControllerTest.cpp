// The neighbour list: its pages by gender, the filter menu, the cards' likes,
// comments, chat and friend requests, and what it does with bad replies.
#include <gtest/gtest.h>

#include "foundation/text/Localized.h"
#include "foundation/account/TvTools.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "foundation/controls/ViewUtils.h"
#include "impressions/older/MoreContactsViewController.h"
#include "impressions/older/QSFriendsNearbyTableViewCell.h"
#include "impressions/older/QSImpressionViewCell.h"
#include "platform/core/Json.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/LoadingOverlay.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "tests/impressions/older/OlderImpressionSupport.h"

using namespace older_testing;
using platform::Json;
using testing_support::CannedReply;

namespace {

// The neighbour list's page path and the like path, both given without the "/a2a/" prefix.
const char* const kList = "impressApi/i1/otherApplyUsers";
const char* const kStar = "impressApi/star";

// The fixture has no SetUp of its own. The base fixture's replies answer the first page when a
// test does not register its own.
class MoreContactsTest : public OlderImpressionTest {
protected:
    std::shared_ptr<MoreContactsViewController> openList()
    {
        auto list = std::make_shared<MoreContactsViewController>();
        pushScreen(list);
        return list;
    }
    // Starts the footer's refresh as a pull past the end would. settle(0) lets the refresh action
    // run, and finishRequests waits for the page's reply.
    void loadMore(MoreContactsViewController& list)
    {
        list.loadMoreFooter->startRefreshing();
        driver.settle(0);
        finishRequests();
    }
    // Same as loadMore but through the header, which asks again for page 1.
    void pullDown(MoreContactsViewController& list)
    {
        list.refreshHeader->startRefreshing();
        driver.settle(0);
        finishRequests();
    }
    // Rows on screen come from the table. A row scrolled out of view is built through the
    // controller's data-source method instead, so any row can be inspected.
    std::shared_ptr<QSFriendsNearbyTableViewCell> cellAt(MoreContactsViewController& list, int row)
    {
        list.tableView()->layoutIfNeeded();
        if (auto shown = list.tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0))) {
            return std::dynamic_pointer_cast<QSFriendsNearbyTableViewCell>(shown);
        }
        return std::dynamic_pointer_cast<QSFriendsNearbyTableViewCell>(
            list.cellForRowAtIndexPath(*list.tableView(), ui::IndexPath::forRow(row, 0)));
    }
    static std::vector<std::string> names(const MoreContactsViewController& list)
    {
        std::vector<std::string> out;
        for (const auto& record : list.dataArray) {
            out.push_back(record->userName);
        }
        return out;
    }
    // Chooses a row of the filter menu as the member does.
    void chooseFilter(MoreContactsViewController& list, const std::string& row)
    {
        driver.tap(*list.moreItem->customView());
        driver.settle();
        driver.tap(row);
        driver.settle(0);
        finishRequests();
    }
};

TEST_F(MoreContactsTest, TheFirstPageLoadsAtOnceWithTheProgressIndicator)
{
    // The reply is held so the progress indicator can be seen while the first page is out.
    auto reply = CannedReply::json(applicantsReply(201, 10));
    reply.heldBack();
    server().reply("POST", std::string("/a2a/") + kList, reply);
    auto list = std::make_shared<MoreContactsViewController>();
    pushScreen(list, false);
    EXPECT_EQ(list->title(), "邻友");
    auto hud = HUD(*list);
    ASSERT_TRUE(hud);
    EXPECT_FALSE(hud->isHidden());
    server().releaseHeld();
    finishRequests();
    EXPECT_TRUE(HUD(*list)->isHidden());
    // The first page asks for page 1 with 10 rows and the unrestricted gender "0".
    EXPECT_EQ(sentTo(kList, 0), (Params{{"page", "1"}, {"pageSize", "10"}, {"gender", "0"}}));
    EXPECT_EQ(list->dataArray.size(), 10u);
    EXPECT_EQ(list->pager.pagesShown(), 1);
    EXPECT_FALSE(list->loadMoreFooter->isShowingNoMoreData()) << "a full page leaves more to load";
    EXPECT_EQ(list->menuTitleArr(), (std::vector<std::string>{"只看女生", "只看男生", "性别不限"}));
    const ui::Rect bounds = list->view()->bounds();
    // The table is inset by 5 points on the left, top and right, and runs to the bottom edge.
    EXPECT_EQ(list->tableView()->frame(), ui::Rect(5, 5, bounds.width() - 10, bounds.height() - 5));
    EXPECT_DOUBLE_EQ(list->heightForRowAtIndexPath(*list->tableView(), ui::IndexPath::forRow(0, 0)), 135);
    EXPECT_TRUE(driver.hasText("印象201")) << driver.dump();
    EXPECT_EQ(list->navigationItem().rightBarButtonItem(), list->moreItem);
}

TEST_F(MoreContactsTest, FullPagesAppendAndAShortPageEndsTheList)
{
    // Pages of 10, 10 and 4 rows: the third page is short and so ends the list.
    replyApplicantPages({10, 10, 4});
    auto list = openList();
    loadMore(*list);
    EXPECT_EQ(sentTo(kList, 1), (Params{{"page", "2"}, {"pageSize", "10"}, {"gender", "0"}}));
    EXPECT_EQ(list->dataArray.size(), 20u);
    EXPECT_FALSE(list->loadMoreFooter->isShowingNoMoreData());
    loadMore(*list);
    EXPECT_EQ(sentTo(kList, 2), (Params{{"page", "3"}, {"pageSize", "10"}, {"gender", "0"}}));
    EXPECT_EQ(list->dataArray.size(), 24u);
    EXPECT_EQ(list->pager.pagesShown(), 3);
    EXPECT_TRUE(list->loadMoreFooter->isShowingNoMoreData());
    // The last of 24 rows is "会员224", which shows these pages are numbered on from 201.
    EXPECT_EQ(names(*list).back(), "会员224");

    pullDown(*list);
    EXPECT_EQ(sentTo(kList, 3), (Params{{"page", "1"}, {"pageSize", "10"}, {"gender", "0"}}));
    // A pull-down's page 1 replaces the 24 rows with 10 and resets the counter to one page.
    EXPECT_EQ(list->dataArray.size(), 10u) << "page 1 replaces the rows";
    EXPECT_EQ(list->pager.pagesShown(), 1);
    EXPECT_FALSE(list->loadMoreFooter->isShowingNoMoreData()) << "a full first page leaves the end";
    loadMore(*list);
    EXPECT_EQ(sentTo(kList, 4), (Params{{"page", "2"}, {"pageSize", "10"}, {"gender", "0"}}));
    EXPECT_EQ(list->dataArray.size(), 20u);

    // At the end again, a filter's full first page leaves it too.
    loadMore(*list);
    // This third load-more gets the short page again, so the footer is showing the end before the
    // filter is chosen.
    ASSERT_TRUE(list->loadMoreFooter->isShowingNoMoreData());
    chooseFilter(*list, "只看女生");
    // Request 6 follows the opening load, two load-mores, a pull-down and two more load-mores. A
    // filter always starts from page 1.
    EXPECT_EQ(sentTo(kList, 6), (Params{{"page", "1"}, {"pageSize", "10"}, {"gender", "2"}}));
    EXPECT_FALSE(list->loadMoreFooter->isShowingNoMoreData());
    loadMore(*list);
    EXPECT_EQ(sentTo(kList, 7), (Params{{"page", "2"}, {"pageSize", "10"}, {"gender", "2"}}));
    EXPECT_EQ(list->dataArray.size(), 20u);
    // The women's pages start at "会员1", as the filter test's table also shows.
    EXPECT_EQ(names(*list).front(), "会员1");
}

// A filter chosen while another filter's page is out: only the latest
// choice's reply fills the list, whenever the earlier one comes.
TEST_F(MoreContactsTest, AReplyToAnEarlierFilterIsDropped)
{
    replyApplicantPages({10});
    auto list = openList();
    // Women's requests (gender "2") are held back with ten rows, and any other gender gets a short
    // page of four rows from 101.
    server().handle("POST", "/a2a/impressApi/i1/otherApplyUsers", [](const testing_support::RecordedRequest& request) {
        if (request.parameter("gender") == "2") {
            return CannedReply::json(applicantsReply(1, 10)).heldBack();
        }
        return CannedReply::json(applicantsReply(101, 4));
    });
    // reload(2) asks for the women's first page directly, without going through the menu.
    list->reload(2);
    ASSERT_TRUE(waitFor([&] { return requestsTo(kList).size() == 2u; }));
    driver.tap(*list->moreItem->customView());
    driver.settle();
    driver.tap("只看男生");
    // settle(0) inside the wait lets the men's reply be applied on the main loop while polling.
    ASSERT_TRUE(waitFor([&] {
        driver.settle(0);
        return list->dataArray.size() == 4u;
    }));
    // The women's reply is released only after the men's rows are shown, so it comes last and must
    // be ignored.
    server().releaseHeld();
    finishRequests();
    EXPECT_EQ(list->genderType, 1);
    ASSERT_EQ(list->dataArray.size(), 4u) << "the women's page came last and is dropped";
    EXPECT_EQ(names(*list).front(), "会员101");
    // The men's page held four rows, fewer than ten, so the list shows its end.
    EXPECT_TRUE(list->loadMoreFooter->isShowingNoMoreData());
    EXPECT_TRUE(HUD(*list)->isHidden());
}

TEST_F(MoreContactsTest, EachFilterRowAsksForItsGenderFromPageOne)
{
    struct Case {
        std::string row;
        std::string gender;
        std::string first;
    };
    // Each row's gender and the first name its pages start with: women from "会员1", men from
    // "会员101", unrestricted from "会员201".
    const Case cases[] = {{"只看女生", "2", "会员1"}, {"只看男生", "1", "会员101"}, {"性别不限", "0", "会员201"}};
    // A full page and then a short page of three, so the list is at its end before any filter is
    // chosen.
    replyApplicantPages({10, 3});
    auto list = openList();
    loadMore(*list);
    ASSERT_EQ(list->pager.pagesShown(), 2);
    size_t sent = requestsTo(kList).size();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        chooseFilter(*list, c.row);
        ASSERT_EQ(requestsTo(kList).size(), sent + 1);
        EXPECT_EQ(sentTo(kList, sent), (Params{{"page", "1"}, {"pageSize", "10"}, {"gender", c.gender}}));
        sent += 1;
        // genderType holds the row's gender as a number: 2, 1 or 0.
        EXPECT_EQ(list->genderType, std::stoll(c.gender));
        EXPECT_EQ(list->pager.pagesShown(), 1);
        EXPECT_EQ(list->dataArray.size(), 10u) << "the rows are replaced";
        EXPECT_EQ(names(*list).front(), c.first);
    }
    // The menu's other rows and its size.
    EXPECT_EQ(MoreContactsViewController::genderOfMenuRow(5), 0);
    EXPECT_EQ(MoreContactsViewController::genderOfMenuRow(-1), 0);
    driver.tap(*list->moreItem->customView());
    driver.settle();
    auto menuRow = driver.find("只看男生");
    ASSERT_TRUE(menuRow);
    auto* table = view_utils::ancestorOrSelfWithClass<ui::TableView>(menuRow.get());
    ASSERT_NE(table, nullptr);
    // The menu's table is 150 points high and 110 wide.
    EXPECT_DOUBLE_EQ(table->height(), 150);
    EXPECT_DOUBLE_EQ(table->width(), 110);
}

TEST_F(MoreContactsTest, ACardShowsItsRecordAndAbsentValuesAsEmptyTexts)
{
    // Three records: a full one, one with only a text id and hxKey, and one with numeric age, star
    // and replyTimes plus a null title.
    replyJson(kList,
              Json{{"data",
                    {applicantJson(1),
                     {{"impressEditId", "2"}, {"hxKey", "hx2"}},
                     {{"impressEditId", 3}, {"userAge", 27}, {"star", 4}, {"replyTimes", 0}, {"title", nullptr}}}}}
                  .dump());
    auto list = openList();
    ASSERT_EQ(list->dataArray.size(), 3u);
    auto first = cellAt(*list, 0);
    EXPECT_EQ(first->lblName->text(), "印象1");
    EXPECT_EQ(first->lblAge->text(), "21岁");
    EXPECT_EQ(first->lblIndustry->text(), "职业1");
    EXPECT_EQ(first->btnLike->currentTitle(), "2");
    EXPECT_EQ(first->btnComment->currentTitle(), "3");
    EXPECT_EQ(first->btnLike->currentImage()->name(), "home_like");
    EXPECT_EQ(first->btnAdd->currentImage()->name(), "home_add");
    EXPECT_EQ(first->imgPhotoView->image()->name(), "PlaceHolder");
    // The photo takes half of the 375-point screen, 187.5. The comment button's centre offset is a
    // quarter of the screen less half the button's width.
    EXPECT_DOUBLE_EQ(first->imgPhotoWidth.constant, 375.0 / 2);
    EXPECT_DOUBLE_EQ(first->btnCommentCenterX.constant, 375.0 / 4 - first->btnComment->width() / 2);
    EXPECT_DOUBLE_EQ(first->imgPhotoView->width(), 375.0 / 2);
    EXPECT_EQ(first->lblAge->textColor(), platform::Color::rgb(248, 215, 28));
    EXPECT_EQ(first->lblName->textColor(), platform::Color::rgb(104, 104, 104));

    auto bare = cellAt(*list, 1);
    for (const auto& label : {bare->lblName, bare->lblAge, bare->lblIndustry}) {
        EXPECT_EQ(label->text(), "");
    }
    // A record without star or replyTimes shows empty button titles.
    EXPECT_EQ(bare->btnLike->currentTitle(), "");
    EXPECT_EQ(bare->btnComment->currentTitle(), "");
    auto numbers = cellAt(*list, 2);
    EXPECT_EQ(numbers->lblAge->text(), "27岁");
    EXPECT_EQ(numbers->btnLike->currentTitle(), "4");
    // A replyTimes of 0 is shown as "0", not as empty.
    EXPECT_EQ(numbers->btnComment->currentTitle(), "0");
    EXPECT_EQ(numbers->lblName->text(), "");
}

TEST_F(MoreContactsTest, ALikeShowsAtOnceAndTheServiceDecidesTheCount)
{
    struct Case {
        std::string star;
        CannedReply reply;
        bool liked;
        std::string count;
        std::string hint;
    };
    // A code of 1 or "1" counts as a like: star "12" becomes "13", and a star that is not a number
    // or is empty counts as 0, so it shows "1". A code of 0 takes the like back and shows the
    // service's message. A reply without a code takes it back silently. A dropped or malformed
    // reply takes it back with the network hint.
    const Case cases[] = {
        {"12", CannedReply::json(R"({"code":1,"message":"点赞成功"})"), true, "13", "点赞成功"},
        {"很多", CannedReply::json(R"({"code":"1"})"), true, "1", "点赞成功"},
        {"", CannedReply::json(R"({"code":1})"), true, "1", "点赞成功"},
        {"12", CannedReply::json(R"({"code":0,"message":"已经赞过了"})"), false, "12", "已经赞过了"},
        {"12", CannedReply::json(R"({"success":1})"), false, "12", ""},
        // A like that fails on the way is taken back and may be tried again.
        {"12", CannedReply::dropped(), false, "12", "网络错误"},
        {"12", CannedReply::malformedJson(), false, "12", "网络错误"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hint + c.count);
        Json record = applicantJson(1);
        // Each case sets the one record's starting star before the screen loads it.
        record["star"] = c.star;
        replyJson(kList, Json{{"data", {record}}}.dump());
        // The reply takes a moment, so the heart shows filled before it.
        auto reply = c.reply;
        server().holdAgain();
        reply.heldBack();
        server().reply("POST", std::string("/a2a/") + kStar, reply);
        // Clearing the recorded requests lets requestsTo(kStar) count only this case's likes.
        server().clearRequests();
        auto list = openList();
        auto cell = cellAt(*list, 0);
        driver.tap(*cell->btnLike);
        driver.settle(0);
        EXPECT_TRUE(list->dataArray[0]->isLike) << "the heart fills before the reply";
        EXPECT_EQ(cellAt(*list, 0)->btnLike->currentImage()->name(), "home_like_selected");
        server().releaseHeld();
        finishRequests();
        ASSERT_EQ(requestsTo(kStar).size(), 1u);
        // The like sends only the record's impressEditId.
        EXPECT_EQ(sentTo(kStar, 0), (Params{{"impressEditId", "1"}}));
        EXPECT_EQ(list->dataArray[0]->isLike, c.liked);
        EXPECT_EQ(list->dataArray[0]->star, c.count);
        auto shown = cellAt(*list, 0);
        EXPECT_EQ(shown->btnLike->currentImage()->name(), c.liked ? "home_like_selected" : "home_like");
        EXPECT_EQ(shown->btnLike->currentTitle(), c.count);
        EXPECT_EQ(driver.hints(), c.hint.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.hint});
        clearHints();

        // A liked card sends nothing more; a taken-back like goes again.
        driver.tap(*shown->btnLike);
        finishRequests();
        // A liked card sends nothing on a second tap. A taken-back like sends a second request.
        EXPECT_EQ(requestsTo(kStar).size(), c.liked ? 1u : 2u);
        clearHints();
        // Each case opens a fresh list so its card starts unliked with the case's star.
        root->navigationController()->popToRootViewController(false);
        driver.settle();
    }
}

TEST_F(MoreContactsTest, TheCommentButtonOpensTheImpressionsComments)
{
    auto list = openList();
    // Row 1 is the record with id 2, so the comments screen opens for newsId "2".
    driver.tap(*cellAt(*list, 1)->btnComment);
    driver.settle();
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(driver.topScreen(), replies[0].get());
    EXPECT_EQ(replies[0]->title(), "查看评论");
    EXPECT_EQ(replies[0]->newsId, "2");
    EXPECT_EQ(replies[0]->replytype, 1);
}

TEST_F(MoreContactsTest, TheLastButtonChatsWithABuddyOrAsksAStrangerToBecomeFriends)
{
    // Marks kBuddyPomar as a friend, so the first card shows the send-message icon instead of the
    // add icon.
    makeBuddy(kBuddyPomar);
    replyJson(kList, Json{{"data", {applicantJson(1, kBuddyPomar), applicantJson(2, "100003")}}}.dump());
    auto list = openList();
    auto buddy = cellAt(*list, 0);
    EXPECT_EQ(buddy->btnAdd->currentImage()->name(), "home_sendmsg");
    driver.tap(*buddy->btnAdd);
    driver.settle();
    ASSERT_EQ(chats.size(), 1u);
    // The chat is one-to-one, keyed by the hx key TvTools derives from the buddy's pomar, and
    // titled with the member's name.
    EXPECT_EQ(chats[0]->chatter, TvTools::GetHxKey(kBuddyPomar));
    EXPECT_FALSE(chats[0]->isGroup);
    EXPECT_EQ(chats[0]->title(), "会员1");
    EXPECT_EQ(chats[0]->pomar, kBuddyPomar);
    EXPECT_TRUE(chats[0]->delegate.lock());
    root->navigationController()->popViewController(false);
    driver.settle();

    auto stranger = cellAt(*list, 1);
    EXPECT_EQ(stranger->btnAdd->currentImage()->name(), "home_add");
    driver.tap(*stranger->btnAdd);
    driver.settle();
    // A stranger's card pushes no chat and shows an alert asking for a message, which the test
    // cancels.
    EXPECT_EQ(chats.size(), 1u);
    EXPECT_TRUE(driver.hasText(Localized("saySomething"))) << driver.dump();
    driver.tapAlertButton(Localized("cancel"));
    driver.settle();
}

TEST_F(MoreContactsTest, ARowOpensItsImpressionInTheDetailPage)
{
    auto list = openList();
    // Row 3 holds the record with id 4.
    driver.selectRow(3, 0, list->tableView().get());
    driver.settle();
    auto* detail = dynamic_cast<RecordingDetail*>(driver.topScreen());
    ASSERT_NE(detail, nullptr) << driver.dump();
    EXPECT_EQ(detail->type, 0);
    // The list opens records as impressions, unlike the showcase, which opens its items as news.
    EXPECT_TRUE(detail->isImpression);
    ASSERT_TRUE(detail->model);
    EXPECT_EQ(detail->model->ID, "4");
    EXPECT_EQ(detail->model->url, list->dataArray[3]->url);
}

TEST_F(MoreContactsTest, AReplyWithoutAListIsNoPageAndItsMessageShows)
{
    struct Case {
        std::string reply;
        std::string hint;
    };
    // A refusal shows its message, and a success with null data shows its message too. A data
    // object with no message shows nothing. A numeric message 7 shows as "7". A top-level array
    // shows nothing.
    const Case cases[] = {
        {R"({"success":0,"message":"服务繁忙"})", "服务繁忙"},
        {R"({"success":1,"data":null,"message":"暂无数据"})", "暂无数据"},
        {R"({"success":1,"data":{"userName":"x"}})", ""},
        {R"({"success":1,"data":"none","message":7})", "7"},
        {R"([1,2])", ""},
    };
    // Three full pages, so loading more never reaches the end during the bad-reply cases.
    replyApplicantPages({10, 10, 10});
    auto list = openList();
    loadMore(*list);
    ASSERT_EQ(list->dataArray.size(), 20u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        replyJson(kList, c.reply);
        clearHints();
        // As page 1 and as a load-more: the rows, the page and the footer stay.
        pullDown(*list);
        EXPECT_EQ(list->dataArray.size(), 20u);
        // A bad page 1 does not reset the counter, so two pages still count as shown.
        EXPECT_EQ(list->pager.pagesShown(), 2) << "the last page shown stays";
        EXPECT_FALSE(list->loadMoreFooter->isShowingNoMoreData());
        EXPECT_FALSE(list->refreshHeader->isRefreshing());
        EXPECT_TRUE(HUD(*list)->isHidden());
        EXPECT_EQ(driver.hints(), c.hint.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.hint});
        loadMore(*list);
        EXPECT_EQ(list->dataArray.size(), 20u);
        EXPECT_EQ(list->pager.pagesShown(), 2) << "the load-more leaves the page counter";
        EXPECT_FALSE(list->loadMoreFooter->isShowingNoMoreData());
        // Both the header and the footer stop refreshing even though no page was applied.
        EXPECT_FALSE(list->loadMoreFooter->isRefreshing());
    }
    // The next good page is the one that was missed.
    replyApplicantPages({10, 10, 10});
    loadMore(*list);
    // No bad reply moved the counter, so the next good load-more asks for page 3, the page that
    // was missed.
    EXPECT_EQ(sentTo(kList, requestsTo(kList).size() - 1),
              (Params{{"page", "3"}, {"pageSize", "10"}, {"gender", "0"}}));
    EXPECT_EQ(list->dataArray.size(), 30u);
}

TEST_F(MoreContactsTest, AFailedLoadMoreGivesItsPageBackAndShowsTheError)
{
    replyApplicantPages({10, 10, 10});
    auto list = openList();
    loadMore(*list);
    ASSERT_EQ(list->pager.pagesShown(), 2);
    server().reply("POST", std::string("/a2a/") + kList, CannedReply::dropped());
    clearHints();
    loadMore(*list);
    // The first parameter sent is the page, and the failed load-more asked for page 3.
    EXPECT_EQ(sentTo(kList, 2)[0], (std::pair<std::string, std::string>{"page", "3"}));
    // The failed page is not counted, so the counter stays at two and the retry below asks for
    // page 3 again.
    EXPECT_EQ(list->pager.pagesShown(), 2);
    EXPECT_EQ(list->dataArray.size(), 20u);
    EXPECT_EQ(driver.hints().size(), 1u);
    EXPECT_FALSE(list->loadMoreFooter->isRefreshing());
    EXPECT_TRUE(HUD(*list)->isHidden());

    replyApplicantPages({10, 10, 10});
    loadMore(*list);
    EXPECT_EQ(sentTo(kList, 3)[0], (std::pair<std::string, std::string>{"page", "3"}));
    EXPECT_EQ(list->dataArray.size(), 30u);
    EXPECT_EQ(names(*list).back(), "会员230");

    // A failed first page keeps the rows and the page: loading more goes on after them.
    server().reply("POST", std::string("/a2a/") + kList, CannedReply::dropped());
    pullDown(*list);
    EXPECT_EQ(sentTo(kList, 4)[0], (std::pair<std::string, std::string>{"page", "1"}));
    // A failed pull-down keeps the three pages and thirty rows, so a later load-more goes on from
    // page 4.
    EXPECT_EQ(list->pager.pagesShown(), 3);
    EXPECT_EQ(list->dataArray.size(), 30u);
}

TEST_F(MoreContactsTest, AFilterChosenWhileAPageLoadsLeavesNoIndicatorBehind)
{
    // The first page is held so the filter is chosen while its progress indicator is still
    // showing.
    auto reply = CannedReply::json(applicantsReply(201, 10));
    reply.heldBack();
    server().reply("POST", std::string("/a2a/") + kList, reply);
    auto list = std::make_shared<MoreContactsViewController>();
    pushScreen(list, false);
    driver.tap(*list->moreItem->customView());
    driver.settle();
    driver.tap("只看女生");
    driver.settle(0);
    server().releaseHeld();
    finishRequests();
    // Two requests: the held first page and the filter's page 1.
    ASSERT_EQ(requestsTo(kList).size(), 2u);
    size_t overlays = 0;
    for (const auto& shown : list->view()->subviews()) {
        if (auto overlay = std::dynamic_pointer_cast<ui::LoadingOverlay>(shown)) {
            ++overlays;
            EXPECT_TRUE(overlay->isHidden());
        }
    }
    // At least one loading overlay must exist among the view's subviews, and every one found must
    // be hidden.
    EXPECT_GE(overlays, 1u);
}

// Both cards answer the chat screen they open: the profile of an account, or the error.
TEST_F(MoreContactsTest, TheCardsAnswerTheChatScreensProfileQuestions)
{
    // Both card types are loaded from their nibs and used only as chat delegates, with no list
    // around them.
    auto nearby = QSFriendsNearbyTableViewCell::loadFromNib();
    auto card = QSImpressionViewCell::loadFromNib();
    const std::vector<ChatViewControllerDelegate*> delegates = {nearby.get(), card.get()};
    for (auto* delegate : delegates) {
        // The profile query answers with one account, whose hxKey must match the one asked for.
        replyJson("pomar/user/query",
                  R"({"success":1,"data":{"pomar":"100009","userName":"陈默","hxKey":"hx-chenmo"}})");
        FriendDataPtr profile;
        bool failed = false;
        delegate->avatarWithChatter(
            "hx-chenmo", [&](const FriendDataPtr& record) { profile = record; },
            [&](const platform::HttpError&) { failed = true; });
        finishRequests();
        ASSERT_TRUE(profile);
        EXPECT_EQ(profile->userName, "陈默");
        EXPECT_FALSE(failed);
        // The chatter's hx key is sent as the hxKey parameter of the profile query.
        EXPECT_EQ(requestsTo("pomar/user/query").back().parameter("hxKey"), "hx-chenmo");
        // Absent callbacks are skipped.
        delegate->avatarWithChatter("hx-chenmo", nullptr, nullptr);
        finishRequests();

        // The query is now dropped, so the failure callback runs and the success callback is never
        // called.
        server().reply("POST", "/a2a/pomar/user/query", CannedReply::dropped());
        // profile is reset so the check below shows that no record arrived on failure. failed is
        // still false from the success pass.
        profile.reset();
        delegate->avatarWithChatter(
            "hx-chenmo", [&](const FriendDataPtr& record) { profile = record; },
            [&](const platform::HttpError&) { failed = true; });
        finishRequests();
        EXPECT_TRUE(failed);
        EXPECT_FALSE(profile);
        delegate->avatarWithChatter("hx-chenmo", nullptr, nullptr);
        finishRequests();
    }
}

}  // namespace
