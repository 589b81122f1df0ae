// The impression showcase: its one request, the items it maps, the grid's
// sizes, the header's gender choice, opening an item and the cards' write-back;
// and the head records.
#include <gtest/gtest.h>

#include <set>

#include "foundation/alerts/ViewControllerHUD.h"
#include "foundation/requests/TvHttpTool.h"
#include "impressions/older/ImpressionViewController.h"
#include "impressions/older/QSImpressionHeadData.h"
#include "impressions/showcase/ImpressionCell.h"
#include "impressions/showcase/ImpressionHeadView.h"
#include "platform/core/Json.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "tests/impressions/older/OlderImpressionSupport.h"
#include "tests/support/ResettingServer.h"

using namespace older_testing;
using platform::Json;
using testing_support::CannedReply;

namespace {

// The show path without the "/a2a/" prefix: sentTo, requestsTo and replyJson take it bare, while
// server().reply and server().handle need the prefix added.
const char* const kShow = "impressApi/show2";

// Builds a success envelope with one record for each id, deriving every field from the id. For id
// 8 that gives star "9", replyTimes 10, click "80", pomar "200008" and userName "会员8", which are
// the values the detail and like tests check.
std::string showReply(const std::vector<int>& ids)
{
    Json data = Json::array();
    for (int id : ids) {
        // Some fields go out as numbers (replyTimes, ranking) and others as numeric texts (star,
        // click, gender, pomar). The tests can then check that the mapping turns each into its
        // model type: replyTimes 10 becomes "10", click "80" becomes 80 and gender "2" becomes 2.
        data.push_back({{"id", id},
                        {"title", "简历" + std::to_string(id)},
                        {"url", "http://api.lunavy.app/files/show-" + std::to_string(id) + ".html"},
                        {"star", std::to_string(id + 1)},
                        {"replyTimes", id + 2},
                        {"click", std::to_string(id * 10)},
                        {"gender", "2"},
                        {"ranking", 4},
                        {"userName", "会员" + std::to_string(id)},
                        {"hxKey", "hx" + std::to_string(id)},
                        {"signature", "签名"},
                        {"message", "一句话"},
                        {"userImg", "http://img/u.png"},
                        {"pomar", std::to_string(200000 + id)}});
    }
    // The envelope sets both success and code to 1. The refusal cases below send other envelopes
    // through server().reply instead.
    return Json{{"success", 1}, {"code", 1}, {"data", data}}.dump();
}

// Every test starts with the show path answering items 7, 8 and 9, so openShowcase returns a
// screen whose first load has already filled showList with three items.
class ImpressionShowcaseTest : public OlderImpressionTest {
protected:
    void SetUp() override
    {
        OlderImpressionTest::SetUp();
        // Later registrations for the same path replace this reply, which the case loops rely on
        // when they swap in one reply after another.
        replyJson(kShow, showReply({7, 8, 9}));
    }
    // Uses pushScreen with its default, which waits for the first load, so callers can read
    // showList at once. The first test passes false to keep the request open.
    std::shared_ptr<ImpressionViewController> openShowcase()
    {
        auto showcase = std::make_shared<ImpressionViewController>();
        pushScreen(showcase);
        return showcase;
    }
    // Flattens the items to their id texts so a whole list can be compared at once. An item
    // without an id reads as "-".
    static std::vector<std::string> ids(const ImpressionViewController& showcase)
    {
        std::vector<std::string> out;
        for (const auto& item : showcase.showList) {
            out.push_back(item->idStr.value_or("-"));
        }
        return out;
    }
    // Lays the grid out first so the header exists, then asks the controller's own data-source
    // method for the header of section 0. The result is null if that view is not an
    // ImpressionHeadView.
    std::shared_ptr<ImpressionHeadView> header(ImpressionViewController& showcase)
    {
        showcase.ImpressCollectionView->layoutIfNeeded();
        return std::dynamic_pointer_cast<ImpressionHeadView>(showcase.viewForSupplementaryElementOfKind(
            *showcase.ImpressCollectionView, ui::kCollectionElementKindSectionHeader, ui::IndexPath::forItem(0, 0)));
    }
};

// The reply is held back so the test can see the loading text and the still-empty list while the
// request is out.
TEST_F(ImpressionShowcaseTest, TheFirstRequestSendsOnlyTheGenderAndTheItemsTakeTheirIds)
{
    auto reply = CannedReply::json(showReply({7, 8, 9}));
    reply.heldBack();
    server().reply("POST", std::string("/a2a/") + kShow, reply);
    auto showcase = std::make_shared<ImpressionViewController>();
    // false keeps pushScreen from waiting for the load, so the held request is still pending when
    // the checks run.
    pushScreen(showcase, false);
    EXPECT_TRUE(driver.hasText("正在加载")) << driver.dump();
    EXPECT_TRUE(showcase->showList.empty());
    server().releaseHeld();
    finishRequests();
    EXPECT_TRUE(HUD(*showcase)->isHidden());
    // Request 0 is the opening load. It carries only the default gender "0".
    EXPECT_EQ(sentTo(kShow, 0), (Params{{"gender", "0"}}));
    EXPECT_EQ(ids(*showcase), (std::vector<std::string>{"7", "8", "9"}));
    // Item 8 arrives with replyTimes 10 as a JSON number and is stored as the text "10".
    EXPECT_EQ(showcase->showList[1]->replyTimes, "10") << "numbers become texts";
    EXPECT_EQ(showcase->ImpressCollectionView->numberOfItemsInSection(0), 3);
    // The grid fills the page below the bar, so its last row can be scrolled into view.
    EXPECT_EQ(showcase->ImpressCollectionView->frame(), showcase->view()->bounds());
    // A 375 by 667 screen less the 64-point bar gives a grid of 375 by 603.
    EXPECT_EQ(showcase->ImpressCollectionView->frame(), ui::Rect(0, 0, 375, 667 - 64));
    EXPECT_EQ(showcase->navigationItem().titleView(), showcase->segmentedControl);
    EXPECT_EQ(showcase->view()->backgroundColor(), platform::Color::white());

    showcase->ImpressCollectionView->layoutIfNeeded();
    auto cell = std::dynamic_pointer_cast<ImpressionCell>(
        showcase->ImpressCollectionView->cellForItemAtIndexPath(ui::IndexPath::forItem(2, 0)));
    ASSERT_TRUE(cell);
    // The cell shares the very item pointer held in showList, knows its index and holds a weak
    // link back to the controller. That link is how the cell reaches the controller for
    // write-backs.
    EXPECT_EQ(cell->data, showcase->showList[2]);
    EXPECT_EQ(cell->index, 2);
    EXPECT_EQ(cell->superObjc.lock(), showcase);
    EXPECT_DOUBLE_EQ(cell->layer().cornerRadius, 5);
}

TEST_F(ImpressionShowcaseTest, ItemsAreSizedForTheScreenUnderAHeaderOf261Points)
{
    // The three widths fit a card width of (w − 17) / 2 and a height of width / 1.38 + 93. For 375
    // that is 179 wide and 179 / 1.38 + 93 ≈ 222.7 high, which the next check confirms.
    const std::pair<double, ui::Size> cases[] = {
        {375, {179, 179 / 1.38 + 93}}, {320, {151.5, 151.5 / 1.38 + 93}}, {414, {198.5, 198.5 / 1.38 + 93}}};
    for (const auto& [width, size] : cases) {
        SCOPED_TRACE(width);
        EXPECT_EQ(ImpressionViewController::itemSize(width), size);
    }
    EXPECT_NEAR(ImpressionViewController::itemSize(375).height, 222.7, 0.05);
    auto showcase = openShowcase();
    showcase->ImpressCollectionView->layoutIfNeeded();
    auto first = showcase->ImpressCollectionView->cellForItemAtIndexPath(ui::IndexPath::forItem(0, 0));
    auto second = showcase->ImpressCollectionView->cellForItemAtIndexPath(ui::IndexPath::forItem(1, 0));
    ASSERT_TRUE(first && second);
    EXPECT_DOUBLE_EQ(first->width(), 179);
    // 266 comes from the 261-point header plus the 5-point section inset.
    EXPECT_DOUBLE_EQ(first->top(), 261 + 5) << "below the header and the section inset";
    EXPECT_DOUBLE_EQ(second->top(), first->top()) << "two cards a row";
    // The header's reference size is the full grid width by 261, whatever the layout passed in.
    EXPECT_EQ(showcase->referenceSizeForHeaderInSection(*showcase->ImpressCollectionView,
                                                        *std::static_pointer_cast<ui::CollectionViewFlowLayout>(
                                                            showcase->ImpressCollectionView->collectionViewLayout()),
                                                        0),
              (ui::Size{375, 261}));
}

TEST_F(ImpressionShowcaseTest, OpeningAnItemShowsItAsANewsItemTitledResume)
{
    auto showcase = openShowcase();
    // Index 1 is item 8, so every value checked below is derived from id 8 by showReply.
    showcase->didSelectItemAtIndexPath(*showcase->ImpressCollectionView, ui::IndexPath::forItem(1, 0));
    driver.settle();
    auto* detail = dynamic_cast<RecordingDetail*>(driver.topScreen());
    ASSERT_NE(detail, nullptr) << driver.dump();
    EXPECT_EQ(detail->title(), "简历");
    // type 0 together with isImpression false shows that the showcase opens items as news. The
    // neighbour list opens its rows with isImpression true.
    EXPECT_EQ(detail->type, 0);
    EXPECT_FALSE(detail->isImpression) << "opened as news, not as an impression";
    ASSERT_TRUE(detail->model && detail->model->poMarUser);
    const auto& item = *detail->model;
    EXPECT_EQ(item.ID, "8");
    EXPECT_EQ(item.star, "9");
    EXPECT_EQ(item.replyTimes, "10");
    // click arrives as the text "80" and becomes the integer 80 on the news model.
    EXPECT_EQ(item.click, 80);
    EXPECT_EQ(item.url, "http://api.lunavy.app/files/show-8.html");
    const auto& author = *item.poMarUser;
    EXPECT_EQ(author.gender, 2);
    EXPECT_EQ(author.ranking, 4);
    EXPECT_EQ(author.userName, "会员8");
    EXPECT_EQ(author.hxKey, "hx8");
    EXPECT_EQ(author.signature, "签名");
    EXPECT_EQ(author.message, "一句话");
    EXPECT_EQ(author.userImg, "http://img/u.png");
    EXPECT_EQ(author.pomar, "200008");
}

TEST_F(ImpressionShowcaseTest, TheHeadersChoiceReloadsByItsGender)
{
    struct Case {
        unsigned index;
        std::string gender;
    };
    // Header indexes 1 and 3 ask for gender "2", 0 and 7 for "1", and 2 for "0". Index 7 lies
    // beyond the header's choices and still maps to "1".
    const Case cases[] = {{1, "2"}, {3, "2"}, {0, "1"}, {7, "1"}, {2, "0"}};
    auto showcase = openShowcase();
    auto head = header(*showcase);
    ASSERT_TRUE(head && head->block);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].index);
        // Each choice sends a new load, so its request is number i + 1, after the opening load at
        // 0.
        head->block(cases[i].index);
        // The items shown stay until the reply replaces them.
        EXPECT_EQ(showcase->showList.size(), 3u);
        EXPECT_EQ(showcase->ImpressCollectionView->numberOfItemsInSection(0), 3);
        finishRequests();
        EXPECT_EQ(sentTo(kShow, i + 1), (Params{{"gender", cases[i].gender}}));
        EXPECT_EQ(showcase->gender, cases[i].gender);
        // The SetUp reply still answers with three items, so the count holds both before and after
        // each reload.
        EXPECT_EQ(showcase->showList.size(), 3u);
    }
}

TEST_F(ImpressionShowcaseTest, ACardsWriteBackReplacesItsItemOnlyInsideTheList)
{
    auto showcase = openShowcase();
    // A copy of item 8 with a changed star stands in for what a card hands back after a like.
    auto liked = std::make_shared<ShowModel>(*showcase->showList[1]);
    liked->setStar("10");
    showcase->ImpressCollectionView->layoutIfNeeded();
    auto cell = std::dynamic_pointer_cast<ImpressionCell>(
        showcase->ImpressCollectionView->cellForItemAtIndexPath(ui::IndexPath::forItem(1, 0)));
    ASSERT_TRUE(cell && cell->fucn);
    // The card's callback passes its index as text. Index "1" replaces showList[1] with the new
    // object.
    cell->fucn(liked, "1");
    EXPECT_EQ(showcase->showList[1], liked);
    const auto before = showcase->showList;
    auto third = std::make_shared<ShowModel>(*before[2]);
    // "3" is one past the last index, and "-1" and "99" are out of range, so the list stays as it
    // was. "2x" is read for its leading integer 2 and replaces the third item.
    for (const std::string index : {"3", "-1", "99", "2x"}) {
        SCOPED_TRACE(index);
        showcase->reloadModel(third, index);
        if (index == "2x") {
            EXPECT_EQ(showcase->showList[2], third) << "a text's integer value";
        } else {
            EXPECT_EQ(showcase->showList, before);
        }
    }
    // A null model does not empty its slot: index 0 still holds an item afterwards.
    showcase->reloadModel(nullptr, "0");
    EXPECT_TRUE(showcase->showList[0]);

    // A like that answers after a reload replaced the items: the item now at
    // its index is another one and stays.
    replyJson(kShow, showReply({21, 22, 23}));
    showcase->loadData();
    finishRequests();
    ASSERT_EQ(ids(*showcase), (std::vector<std::string>{"21", "22", "23"}));
    const auto reloaded = showcase->showList;
    // Index 1 now holds item 22, not item 8, so the write-back is ignored and the reloaded list
    // stays the same.
    cell->fucn(liked, "1");
    EXPECT_EQ(showcase->showList, reloaded);
}

// A reload keeps the items shown until its reply replaces them: a refused or
// failed one leaves them, with the service's word or the network hint.
TEST_F(ImpressionShowcaseTest, ARefusedOrFailedReloadKeepsTheItemsShown)
{
    struct Case {
        CannedReply reply;
        std::string hint;
    };
    // A refusal that carries a message shows that message. A refusal without one, null data or
    // missing data shows nothing. A dropped connection and an HTTP 500 show the network hint.
    const Case cases[] = {
        {CannedReply::json(R"({"success":0,"message":"暂时没有简历"})"), "暂时没有简历"},
        {CannedReply::json(R"({"success":0})"), ""},
        {CannedReply::json(R"({"success":1,"data":null})"), ""},
        {CannedReply::json(R"({"success":1})"), ""},
        {CannedReply::dropped(), "网络错误"},
        {CannedReply::failure(500), "网络错误"},
    };
    auto showcase = openShowcase();
    ASSERT_EQ(ids(*showcase), (std::vector<std::string>{"7", "8", "9"}));
    auto head = header(*showcase);
    ASSERT_TRUE(head && head->block);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hint);
        // Hints are cleared on each pass so every case is judged only by the hints it raised
        // itself.
        clearHints();
        // This replaces the path's reply for this case only. Each header choice then sends one
        // request that gets it.
        server().reply("POST", std::string("/a2a/") + kShow, c.reply);
        // Choice 1 reloads for gender "2" while the three items stay on screen.
        head->block(1);
        finishRequests();
        EXPECT_EQ(ids(*showcase), (std::vector<std::string>{"7", "8", "9"}));
        EXPECT_EQ(showcase->ImpressCollectionView->numberOfItemsInSection(0), 3);
        EXPECT_TRUE(HUD(*showcase)->isHidden());
        EXPECT_EQ(driver.hints(), c.hint.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.hint});
    }
    // A reply with its list replaces the items, an empty list too.
    replyJson(kShow, R"({"success":1,"data":[]})");
    head->block(2);
    finishRequests();
    EXPECT_TRUE(showcase->showList.empty());
    EXPECT_EQ(showcase->ImpressCollectionView->numberOfItemsInSection(0), 0);
}

// A gender chosen while a load is out asks again; the earlier request's
// reply, whenever it comes, is dropped: the grid shows the latest choice's
// items once, never both replies one after the other.
TEST_F(ImpressionShowcaseTest, AReplyToAnEarlierLoadIsDropped)
{
    auto showcase = openShowcase();
    auto head = header(*showcase);
    ASSERT_TRUE(head && head->block);
    // Requests for gender "1" are held back with two items, and any other gender is answered at
    // once with four items.
    server().handle("POST", std::string("/a2a/") + kShow, [](const testing_support::RecordedRequest& request) {
        if (request.parameter("gender") == "1") {
            return CannedReply::json(showReply({11, 12})).heldBack();
        }
        return CannedReply::json(showReply({31, 32, 33, 34}));
    });
    head->block(0);  // men: held back
    // Two requests: the opening load and the held one for gender "1".
    ASSERT_TRUE(server().waitForRequests(2));
    head->block(1);  // women: answered at once
    // The later choice's four items land while the earlier reply is still held.
    ASSERT_TRUE(waitFor([&] { return showcase->showList.size() == 4u; }));
    // The held gender "1" reply is released only now, so it arrives after the newer reply. The
    // checks below show it changes nothing.
    server().releaseHeld();
    finishRequests();
    // Three requests in total: the opening load, the one for gender "1" and the one for gender
    // "2".
    ASSERT_EQ(requestsTo(kShow).size(), 3u);
    EXPECT_EQ(showcase->gender, "2");
    EXPECT_EQ(ids(*showcase), (std::vector<std::string>{"31", "32", "33", "34"}));
    EXPECT_EQ(showcase->ImpressCollectionView->numberOfItemsInSection(0), 4);
    EXPECT_TRUE(HUD(*showcase)->isHidden());
}

// A like against a service that resets the connection after reading each
// request goes out once and says it failed; the count stays (before, it went
// out again on the next connection, and a second try that got through looked
// like a success).
TEST_F(ImpressionShowcaseTest, ALikeWhoseConnectionIsResetGoesOutOnceAndSaysSo)
{
    auto showcase = openShowcase();
    showcase->ImpressCollectionView->layoutIfNeeded();
    auto cell = std::dynamic_pointer_cast<ImpressionCell>(
        showcase->ImpressCollectionView->cellForItemAtIndexPath(ui::IndexPath::forItem(1, 0)));
    ASSERT_TRUE(cell);
    // This server resets each connection after reading one request, so the like can never get an
    // answer.
    testing_support::ResettingServer service;
    service.redirectServiceHost(std::string(TvHttpTool::kServiceHost) + ":" + TvHttpTool::kServicePort);
    // Opens six connections ahead of time and returns their ports. The check below uses them to
    // prove the like went out on one of these pooled connections.
    const std::set<int> idle = service.warmUp(6, testing_support::ResettingServer::Pool::MainLoop, false,
                                              "http://" + std::string(TvHttpTool::kServiceHost));
    // The praise button belongs to item 8's card, so the like request must carry id "8".
    driver.tap(*cell->praiseBtn);
    driver.settle();
    finishRequests();

    const auto requests = service.requestsTo("/a2a/news/star");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(idle.count(requests[0].remotePort), 1u);
    EXPECT_EQ(requests[0].parameter("id"), "8");
    EXPECT_EQ(driver.hints(), std::vector<std::string>{"网络错误"});
    // The count stays at item 8's starting star of 8 + 1 = 9, both on the button and in the list.
    EXPECT_EQ(cell->praiseBtn->currentTitle(), "9");
    EXPECT_EQ(showcase->showList[1]->star, "9");
}

TEST_F(ImpressionShowcaseTest, ARefusedOrFailedLoadLeavesTheGridEmpty)
{
    struct Case {
        CannedReply reply;
        std::string hint;
        size_t items;
    };
    // A data object that is not a list yields no items. In the mixed list, the number, the null
    // and the string are skipped. The object without an id is kept with no idStr, and the object
    // with id "12" is kept with its numeric star 3 stored as "3", which gives 2 items.
    const Case cases[] = {
        {CannedReply::json(R"({"success":0,"message":"暂时没有简历"})"), "暂时没有简历", 0},
        {CannedReply::json(R"({"success":1,"data":null})"), "", 0},
        {CannedReply::json(R"({"success":1,"data":{"id":1}})"), "", 0},
        {CannedReply::json(R"({"success":1,"data":[1,null,"x",{"title":"无号"},{"id":"12","star":3}]})"), "", 2},
        {CannedReply::dropped(), "网络错误", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hint + std::to_string(c.items));
        // Registered before opening, so the new screen's first load gets this case's reply.
        server().reply("POST", std::string("/a2a/") + kShow, c.reply);
        auto showcase = openShowcase();
        EXPECT_EQ(showcase->showList.size(), c.items);
        EXPECT_EQ(showcase->ImpressCollectionView->numberOfItemsInSection(0), int(c.items));
        EXPECT_TRUE(HUD(*showcase)->isHidden());
        EXPECT_EQ(driver.hints(), c.hint.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.hint});
        if (c.items == 2) {
            EXPECT_FALSE(showcase->showList[0]->idStr);
            EXPECT_EQ(showcase->showList[1]->idStr, "12");
            EXPECT_EQ(showcase->showList[1]->star, "3");
        }
        clearHints();
        // Popping back to the root lets the next case open a fresh screen with a fresh first load.
        root->navigationController()->popToRootViewController(false);
        driver.settle();
    }
}

TEST_F(ImpressionShowcaseTest, TheSwitchLaysTheFeedOverTheGridAndTakesItAway)
{
    auto showcase = openShowcase();
    // The feed is created with the screen as a child controller. Its view is held in neighbourView
    // but stays out of the view tree until the switch is used.
    ASSERT_EQ(feeds.size(), 1u) << "the feed is made with the screen";
    EXPECT_EQ(feeds[0]->parentViewController(), showcase.get());
    EXPECT_EQ(showcase->neighbourView, feeds[0]->view());
    EXPECT_EQ(showcase->neighbourView->superview(), nullptr);
    // The request count is taken so the test can show that switching back and forth sends nothing.
    const size_t sent = server().requests().size();
    driver.tap("社区");
    driver.settle();
    EXPECT_EQ(showcase->neighbourView->superview(), showcase->view().get());
    // Being the last subview puts the feed on top of the grid.
    EXPECT_EQ(showcase->view()->subviews().back(), showcase->neighbourView) << "over the grid";
    driver.tap("印象");
    driver.settle();
    EXPECT_EQ(showcase->neighbourView->superview(), nullptr);
    EXPECT_EQ(showcase->showList.size(), 3u);
    // Coming back to the grid reuses the items already loaded and the one feed: no new request and
    // no second feed.
    EXPECT_EQ(server().requests().size(), sent);
    EXPECT_EQ(feeds.size(), 1u);
}

TEST(ImpressionHeadRecords, TheEnvelopeMapsItsHeadsAndLeavesBadEntriesAtTheirDefaults)
{
    // The first head mixes numbers and numeric texts on purpose of the check: pomar 100001 becomes
    // "100001", recommend "2" becomes 2, click "80" becomes 80 and replyTimes 4 becomes "4". The
    // last entry has a null title and a non-numeric star.
    const Json reply = Json::parse(R"({"code":1,"success":true,"message":"ok","width":"720","height":1280,
        "data":[{"pomar":100001,"recommend":"2","impressEditId":31,"star":5,"click":"80","introduction":"介绍",
                 "img":"http://img/h.png","title":"头条","replyTimes":4,"createTime":1500000000000,"remark":"备注",
                 "url":"http://u","impressType":10,"source":1,"reporter":2,"status":1,"content":"正文"},
                null, {"title":null,"star":"很多"}]})");
    auto envelope = QSImpressionHeadData::fromJson(reply);
    ASSERT_TRUE(envelope);
    EXPECT_EQ(envelope->code, 1);
    EXPECT_TRUE(envelope->success);
    EXPECT_EQ(envelope->message, "ok");
    EXPECT_EQ(envelope->height, 1280);
    ASSERT_GE(envelope->data.size(), 2u);
    const auto& head = *envelope->data.front();
    EXPECT_EQ(head.pomar, "100001");
    EXPECT_EQ(head.recommend, 2);
    EXPECT_EQ(head.impressEditId, 31);
    EXPECT_EQ(head.click, 80);
    EXPECT_EQ(head.replyTimes, "4");
    EXPECT_EQ(head.createTime, 1500000000000);
    EXPECT_EQ(head.impressType, 10);
    EXPECT_EQ(head.reporter, 2);
    EXPECT_EQ(head.content, "正文");
    const auto& bare = *envelope->data.back();
    // A null title maps to an empty text, and the star text "很多" is not a number, so it maps to 0.
    EXPECT_EQ(bare.title, "");
    EXPECT_EQ(bare.star, 0);
    // A top-level array is not an envelope and gives no result.
    EXPECT_FALSE(QSImpressionHeadData::fromJson(Json::array()));
    auto noList = QSImpressionHeadData::fromJson(Json::parse(R"({"data":"x","code":"abc"})"));
    ASSERT_TRUE(noList);
    // A data field that is not a list gives an empty head list, and a code that is not a number
    // gives 0.
    EXPECT_TRUE(noList->data.empty());
    EXPECT_EQ(noList->code, 0);
}

}  // namespace
