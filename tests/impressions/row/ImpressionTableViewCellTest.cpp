/*
 * Drives the home table's impressions row against a canned server: which gender the list request
 * sends, how the six-tile strip is filled from the list and apply-state replies, what each tap
 * opens, and how notifications and failures change the row. ImpressionRowTest puts the row on a
 * pushed owner screen, queues replies, finishes requests and reads the tiles back as short strings
 * that the tests compare. Many tests loop over cases on one fixture and pop back to the root
 * between them, so each case removes what it added.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "impressions/ImpressionsRoutes.h"
#include "impressions/QSResumeImpressionViewController.h"
#include "impressions/list/OthersApplyCollectionViewCell.h"
#include "impressions/list/QvNewImpressVC.h"
#include "impressions/row/ImpressionTableViewCell.h"
#include "impressions/row/MyApplyCollectionViewCell.h"
#include "platform/core/Json.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/NavigationController.h"
#include "tests/impressions/list/ImpressionListSupport.h"

using impression_testing::ImpressionListTest;
using impression_testing::kApplyStatus;
using impression_testing::kMergeList;
using impression_testing::pageReply;
using impression_testing::RecordingDetail;
using impression_testing::RecordingQuestionnaire;
using platform::Json;
using testing_support::CannedReply;

namespace {

// The page link an approved reply carries; the own tile is expected to open a page with exactly
// this link.
const char* const kOwnUrl = "http://api.lunavy.app/files/news/me.html";

std::string state(int status)
{
    // A status reply in the shape the row reads: code 1 for success and the status under data.
    return Json{{"code", 1}, {"message", ""}, {"data", {{"status", status}}}}.dump();
}

// An approved member's state, with the own impression.
std::string approved(const std::string& name = "我自己", const Json& age = 28)
{
    // Status 3 is the approved case; the age defaults to a number, and the name goes under
    // userNmae, the key the row reads.
    return Json{{"code", 1},
                {"data",
                 {{"status", 3},
                  {"img", "http://api.lunavy.app/pictures/me.png"},
                  {"title", "我的印象"},
                  {"url", kOwnUrl},
                  {"userAge", age},
                  {"userNmae", name}}}}
        .dump();
}

// Fixture that shows the row on its own screen and turns the strip into comparable strings.
class ImpressionRowTest : public ImpressionListTest {
protected:
    // The row on a pushed screen, made as the home table makes it, its first
    // replies `list` and `stateReply`.
    std::shared_ptr<ImpressionTableViewCell> showRow(int records, const std::string& stateReply)
    {
        // Both replies are queued before the row is made, because making the row sends both
        // requests at once.
        replyJson(kMergeList, pageReply(1, records));
        replyJson(kApplyStatus, stateReply);
        return showRow();
    }
    std::shared_ptr<ImpressionTableViewCell> showRow(bool finish = true)
    {
        // A fresh owner screen on each call; backToOwner pops to it, and taps expect it on top.
        owner = std::make_shared<ui::ViewController>();
        owner->setTitle("首页");
        root->navigationController()->pushViewController(owner, false);
        driver.settle();
        auto row = ImpressionTableViewCell::initWithStyle(ui::TableViewCellStyle::Default,
                                                          ImpressionTableViewCell::kIdentifier);
        // For a 375-wide table the height is 371: 53 above the strip, 270 for two 135-high rows
        // and 48 for the button.
        row->setFrame(ui::Rect(0, 64, 375, ImpressionTableViewCell::rowHeight(375)));
        owner->view()->addSubview(row);
        // With finish false the first requests stay pending, so the caller decides when they are
        // answered.
        if (finish) {
            finishRequests();
        }
        return row;
    }
    // The row without its first requests, for replies in a chosen order.
    std::shared_ptr<ImpressionTableViewCell> quietRow()
    {
        owner = std::make_shared<ui::ViewController>();
        root->navigationController()->pushViewController(owner, false);
        driver.settle();
        auto row = std::make_shared<ImpressionTableViewCell>(ui::TableViewCellStyle::Default,
                                                             ImpressionTableViewCell::kIdentifier);
        row->setFrame(ui::Rect(0, 64, 375, ImpressionTableViewCell::rowHeight(375)));
        owner->view()->addSubview(row);
        driver.settle();
        return row;
    }
    void answerState(ImpressionTableViewCell& row, const std::string& reply)
    {
        // The reply is queued first; applyStatus sends the request and finishRequests delivers it.
        replyJson(kApplyStatus, reply);
        row.applyStatus();
        finishRequests();
    }
    // What each tile shows: "name age" of an impression, "[text]" of the own
    // card ("[text>]" with its arrow).
    static std::vector<std::string> tiles(ImpressionTableViewCell& row)
    {
        std::vector<std::string> out;
        auto& strip = *row.collectionView;
        // Laying out the strip first makes the cells match the latest data before they are read.
        strip.layoutIfNeeded();
        for (int i = 0; i < strip.numberOfItemsInSection(0); ++i) {
            auto cell = strip.cellForItemAtIndexPath(ui::IndexPath::forItem(i, 0));
            if (auto tile = std::dynamic_pointer_cast<OthersApplyCollectionViewCell>(cell)) {
                // An impression tile reads as "name age", so an empty name and age leave only the
                // space.
                out.push_back(tile->userNameLab()->text() + " " + tile->userAgeLab()->text());
            } else if (auto card = std::dynamic_pointer_cast<MyApplyCollectionViewCell>(cell)) {
                auto& banner = *card->applyView();
                // The card reads as its text in brackets, with ">" added while its arrow is
                // visible.
                out.push_back("[" + banner.lblApply()->text() + (banner.imgApply()->isHidden() ? "" : ">") + "]");
            } else {
                // Any other cell type gives "?", which no expected list holds, so such a cell
                // fails the comparison.
                out.push_back("?");
            }
        }
        return out;
    }
    void tapTile(ImpressionTableViewCell& row, int item)
    {
        auto cell = row.collectionView->cellForItemAtIndexPath(ui::IndexPath::forItem(item, 0));
        ASSERT_NE(cell, nullptr) << item;
        // Settling lets the push that the tap starts finish before the caller reads the top
        // screen.
        driver.tap(*cell);
        driver.settle();
    }
    void backToOwner()
    {
        // Pops back without animation and settles, so the next tap finds the row on screen.
        root->navigationController()->popToViewController(owner.get(), false);
        driver.settle();
    }
    std::shared_ptr<ui::ViewController> owner;
};

using Tiles = std::vector<std::string>;

TEST_F(ImpressionRowTest, TheStoredGenderPicksTheListAndTheButtonTitle)
{
    struct Case {
        const char* name;
        Json gender;  // null: none stored
        const char* requested;
        const char* title;
    };
    // A man, whether stored as the number 1 or the text "1", asks for "2" and gets the first
    // title; any other value, missing included, asks for "1".
    const Case cases[] = {
        {"a man", 1, "2", "去看看其他妹子"},
        {"a woman", 2, "1", "去看看其他汉子"},
        {"gender 0", 0, "1", "去看看其他汉子"},
        {"no gender", nullptr, "1", "去看看其他汉子"},
        {"a man as text", "1", "2", "去看看其他妹子"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        storeUser(c.gender.is_null() ? Json::object() : Json{{"gender", c.gender}});
        auto row = showRow(6, state(0));
        ASSERT_EQ(requestsTo(kMergeList).size(), 1u);
        EXPECT_EQ(sentTo(kMergeList, 0),
                  (impression_testing::Params{{"gender", c.requested}, {"page", "1"}, {"pageSize", "20"}}));
        EXPECT_EQ(requestsTo(kApplyStatus).size(), 1u);
        // The state request sends no parameters at all.
        EXPECT_EQ(sentTo(kApplyStatus, 0), impression_testing::Params{})
            << "the state request carries nothing of its own";
        EXPECT_EQ(row->seeOthersBtn->titleForState(ui::ControlStateNormal), c.title);
        EXPECT_TRUE(driver.hasText(c.title)) << driver.dump();
        // Each case removes its row, returns to the root and clears the recorded requests, so the
        // next case counts from zero.
        row->removeFromSuperview();
        root->navigationController()->popToRootViewController(false);
        driver.settle();
        server().clearRequests();
    }
}

TEST_F(ImpressionRowTest, TheRowIsBuiltAsTheHomeTableShowsIt)
{
    storeUser({{"gender", 1}});
    auto row = showRow(6, state(0));
    // 371 is the sum of the three heights checked below: 53 + 270 + 48.
    EXPECT_EQ(ImpressionTableViewCell::rowHeight(375), 371);
    EXPECT_EQ(row->collectionView->frame(), ui::Rect(0, 53, 375, 270));
    EXPECT_EQ(row->seeOthersBtn->frame(), ui::Rect(0, 323, 375, 48));
    EXPECT_EQ(row->seeOthersBtn->titleEdgeInsets(), (ui::EdgeInsets{0, 0, 0, 20}));
    EXPECT_TRUE(driver.hasText("社区达人"));
    auto cell = row->collectionView->cellForItemAtIndexPath(ui::IndexPath::forItem(4, 0));
    ASSERT_NE(cell, nullptr);
    // Item 4, at three tiles per row, is row 1, column 1: x = 125, y = 135.
    EXPECT_EQ(cell->frame(), ui::Rect(125, 135, 125, 135)) << "two rows of three";
    EXPECT_FALSE(row->isApplySuccess);
    EXPECT_EQ(row->selectionStyle(), ui::TableViewCellSelectionStyle::None);
}

TEST_F(ImpressionRowTest, TheHomeTableGetsTheRowThroughItsRoute)
{
    registerImpressionsRoutes();
    replyJson(kMergeList, pageReply(1, 6));
    replyJson(kApplyStatus, state(0));
    auto opening = routes::open<routes::ImpressionTableViewCell>();
    ASSERT_TRUE(opening);
    auto row = std::dynamic_pointer_cast<ImpressionTableViewCell>(opening.screen());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->reuseIdentifier(), "ImpressionCell");
    finishRequests();
    // The row sends both requests as soon as it is made, with no call from the caller.
    EXPECT_EQ(requestsTo(kMergeList).size(), 1u) << "made, the row asks at once";
    EXPECT_EQ(requestsTo(kApplyStatus).size(), 1u);
    EXPECT_EQ(row->dataArray.size(), 6u);
}

TEST_F(ImpressionRowTest, TilesFollowTheRecordCountAndTheState)
{
    struct Case {
        const char* name;
        int records;
        std::string reply;
        Tiles tiles;
    };
    const Tiles firstFive = {"会员1 21岁", "会员2 22岁", "会员3 23岁", "会员4 24岁", "会员5 25岁"};
    auto with = [&](const std::string& extra, bool front) {
        Tiles out = firstFive;
        if (front) {
            out.insert(out.begin(), extra);
        } else {
            out.push_back(extra);
        }
        return out;
    };
    // A strip needs six entries. Unapproved, it shows the first five records and then the card;
    // approved, the own record first and then five records. So five records unapproved, or four
    // approved, leave it empty.
    const Case cases[] = {
        {"five records, not applied", 5, state(0), {}},
        {"six records, not applied", 6, state(0), with("[我要申请>]", false)},
        {"twenty records, not applied", 20, state(0), with("[我要申请>]", false)},
        {"under review", 6, state(1), with("[审核中]", false)},
        {"turned down", 6, state(2), with("[我要申请>]", false)},
        {"five records, approved", 5, approved(), with("我自己 28岁", true)},
        {"four records, approved", 4, approved(), {}},
        {"twenty records, approved", 20, approved(), with("我自己 28岁", true)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto row = showRow(c.records, c.reply);
        EXPECT_EQ(tiles(*row), c.tiles);
        // The section and the button stay whatever the strip shows.
        EXPECT_TRUE(driver.hasText("社区达人"));
        EXPECT_TRUE(driver.hasText("去看看其他汉子"));
        row->removeFromSuperview();
        root->navigationController()->popToRootViewController(false);
        driver.settle();
    }
}

TEST_F(ImpressionRowTest, AnImpressionTileOpensItsItemInImpressionMode)
{
    auto row = showRow(20, state(0));
    // Unapproved, tile 2 is the third record, ID "3".
    tapTile(*row, 2);
    auto* detail = dynamic_cast<RecordingDetail*>(driver.topScreen());
    ASSERT_NE(detail, nullptr) << driver.dump();
    ASSERT_NE(detail->model, nullptr);
    EXPECT_EQ(detail->model->ID, "3");
    EXPECT_EQ(detail->model->title, "印象3");
    ASSERT_NE(detail->model->poMarUser, nullptr);
    EXPECT_EQ(detail->model->poMarUser->userName, "会员3");
    // Type 0 and isImpression true are what an impression tile passes to the detail screen.
    EXPECT_EQ(detail->type, 0);
    EXPECT_TRUE(detail->isImpression);
    backToOwner();

    // Approved, the list moves one tile on: tile 2 is the second record.
    answerState(*row, approved());
    // With the own record at index 0, tile 2 is now the record with ID "2".
    tapTile(*row, 2);
    detail = dynamic_cast<RecordingDetail*>(driver.topScreen());
    ASSERT_NE(detail, nullptr) << driver.dump();
    EXPECT_EQ(detail->model->ID, "2");
}

TEST_F(ImpressionRowTest, TheOwnPlaceOpensWhatTheStateAllows)
{
    auto row = showRow(6, state(0));
    // Six records, not approved: tile 5 is the card.
    tapTile(*row, 5);
    EXPECT_NE(dynamic_cast<RecordingQuestionnaire*>(driver.topScreen()), nullptr) << "the questionnaire's route";
    backToOwner();

    // Status 2 opens the questionnaire again, the same as 0.
    answerState(*row, state(2));
    tapTile(*row, 5);
    EXPECT_NE(dynamic_cast<RecordingQuestionnaire*>(driver.topScreen()), nullptr);
    backToOwner();

    clearHints();
    answerState(*row, state(1));
    tapTile(*row, 5);
    // Under review, a tap on the card pushes nothing and shows one waiting hint.
    EXPECT_EQ(driver.topScreen(), owner.get()) << "under review opens nothing";
    EXPECT_EQ(hints(), std::vector<std::string>{"审核中,请耐心等待"});
    clearHints();

    answerState(*row, approved());
    // Approved, tile 0 is the own record and opens a page at the link from the reply.
    tapTile(*row, 0);
    auto* page = dynamic_cast<QSResumeImpressionViewController*>(driver.topScreen());
    ASSERT_NE(page, nullptr) << driver.dump();
    EXPECT_EQ(page->url, kOwnUrl);
    backToOwner();

    // The see-others button is found by its title and opens the impressions list screen.
    driver.tap("去看看其他汉子");
    driver.settle();
    EXPECT_NE(dynamic_cast<QvNewImpressVC*>(driver.topScreen()), nullptr) << driver.dump();
}

TEST_F(ImpressionRowTest, TheTwoRepliesInEitherOrderGiveTheSameStrip)
{
    replyJson(kMergeList, pageReply(1, 7));
    const Tiles expected = {"我自己 28岁", "会员1 21岁", "会员2 22岁", "会员3 23岁", "会员4 24岁", "会员5 25岁"};

    auto listFirst = quietRow();
    // The list of seven is answered before the state.
    listFirst->loadDate();
    finishRequests();
    answerState(*listFirst, approved());
    EXPECT_EQ(tiles(*listFirst), expected);
    // 7 list records plus the own record make 8 entries, yet the strip still shows only six tiles.
    EXPECT_EQ(listFirst->dataArray.size(), 8u);

    auto stateFirst = quietRow();
    answerState(*stateFirst, approved());
    // State first: dataArray holds only the own record, fewer than six entries, so there is no
    // strip.
    EXPECT_EQ(tiles(*stateFirst), Tiles{}) << "one record is not a strip";
    stateFirst->loadDate();
    finishRequests();
    // When the list comes later, the own record stays in front, so both orders give the same
    // tiles.
    EXPECT_EQ(tiles(*stateFirst), expected);
    EXPECT_EQ(stateFirst->dataArray.size(), 8u);
}

TEST_F(ImpressionRowTest, AStateOutsideTheFourKeepsTheStateAndStillRedraws)
{
    auto row = showRow(5, state(1));
    EXPECT_EQ(tiles(*row), Tiles{});
    // A record that arrived without a redraw shows with the next state reply.
    row->dataArray.push_back(QSFriendInfoModel::fromJson(impression_testing::impressionJson(9)));
    // Status 7 is none of 0–3: applyState keeps 1, but the reply still redraws, so the sixth
    // record brings the strip with the under-review card.
    answerState(*row, state(7));
    EXPECT_EQ(row->applyState, 1);
    EXPECT_FALSE(row->isApplySuccess);
    EXPECT_EQ(tiles(*row), (Tiles{"会员1 21岁", "会员2 22岁", "会员3 23岁", "会员4 24岁", "会员5 25岁", "[审核中]"}));

    // A negative status is ignored in the same way.
    answerState(*row, state(-1));
    EXPECT_EQ(row->applyState, 1);
}

TEST_F(ImpressionRowTest, ALaterStateTakesTheOwnRecordAwayOrReplacesIt)
{
    auto row = showRow(6, approved());
    ASSERT_EQ(tiles(*row)[0], "我自己 28岁");

    // 3 then 3: one own record, the newer one.
    answerState(*row, approved("新名字", "29"));
    // 6 records plus one own record make 7: the newer approval replaces the older own record.
    EXPECT_EQ(row->dataArray.size(), 7u);
    EXPECT_EQ(tiles(*row), (Tiles{"新名字 29岁", "会员1 21岁", "会员2 22岁", "会员3 23岁", "会员4 24岁", "会员5 25岁"}));
    answerState(*row, approved("新名字", "29"));
    // The same approval again still leaves only one own record.
    EXPECT_EQ(row->dataArray.size(), 7u);

    // 3 then 0: the own record goes, the card comes back and tile 0 is an impression.
    answerState(*row, state(0));
    EXPECT_FALSE(row->isApplySuccess);
    // Status 0 removes the own record, leaving the six list records, so the strip shows five
    // records and the card.
    EXPECT_EQ(row->dataArray.size(), 6u);
    EXPECT_EQ(tiles(*row), (Tiles{"会员1 21岁", "会员2 22岁", "会员3 23岁", "会员4 24岁", "会员5 25岁", "[我要申请>]"}));
    tapTile(*row, 0);
    auto* detail = dynamic_cast<RecordingDetail*>(driver.topScreen());
    ASSERT_NE(detail, nullptr) << "tile 0 is no longer the own page: " << driver.dump();
    EXPECT_EQ(detail->model->ID, "1");
    backToOwner();

    // 0 then 1 and 2 keep the list as it is.
    answerState(*row, state(1));
    answerState(*row, state(2));
    EXPECT_EQ(row->dataArray.size(), 6u);
    // After 1 and 2 the first entry is still the first list record; no own record comes back.
    EXPECT_EQ(row->dataArray.front()->userName, "会员1");
}

TEST_F(ImpressionRowTest, ALoginStartsAfreshAndALogoutChangesNothing)
{
    storeUser({{"gender", 2}});
    auto row = showRow(6, approved());
    auto& center = platform::NotificationCenter::defaultCenter();

    // A logout (false) sends no new requests and leaves the 7 entries as they were.
    center.post("loginStateChange", false);
    finishRequests();
    EXPECT_EQ(requestsTo(kMergeList).size(), 1u);
    EXPECT_EQ(requestsTo(kApplyStatus).size(), 1u);
    EXPECT_EQ(row->dataArray.size(), 7u);

    // Another member logs in: a man who has not applied.
    storeUser({{"gender", 1}});
    replyJson(kApplyStatus, state(0));
    // The list reply is held back, so the row can be checked between the notification and the
    // reply.
    server().reply("POST", std::string("/a2a/") + kMergeList, CannedReply::json(pageReply(11, 6)).heldBack());
    center.post("loginStateChange", true);
    EXPECT_TRUE(row->dataArray.empty()) << "emptied at once";
    EXPECT_EQ(tiles(*row), Tiles{});
    // The button title follows the newly stored gender before any reply arrives.
    EXPECT_EQ(row->seeOthersBtn->titleForState(ui::ControlStateNormal), "去看看其他妹子");
    server().releaseHeld();
    finishRequests();
    ASSERT_EQ(requestsTo(kMergeList).size(), 2u);
    EXPECT_EQ(requestsTo(kApplyStatus).size(), 2u);
    // The new member is a man, so his list request asks for "2", as in the gender table.
    EXPECT_EQ(sentTo(kMergeList, 1)[0], (std::pair<std::string, std::string>{"gender", "2"}));
    EXPECT_FALSE(row->isApplySuccess);
    EXPECT_EQ(tiles(*row),
              (Tiles{"会员11 21岁", "会员12 22岁", "会员13 23岁", "会员14 24岁", "会员15 25岁", "[我要申请>]"}));
    // Tile 0 is now the first list record, so the former member's own page is gone.
    tapTile(*row, 0);
    EXPECT_NE(dynamic_cast<RecordingDetail*>(driver.topScreen()), nullptr) << "not the former member's page";
}

TEST_F(ImpressionRowTest, AGenderChangeReloadsWithTheNewSexAndASubmissionAsksOnlyTheState)
{
    storeUser({{"gender", 2}});
    auto row = showRow(6, state(0));
    auto& center = platform::NotificationCenter::defaultCenter();

    storeUser({{"gender", 1}});
    center.post("ChangeLoginUserGender", int64_t(0));  // the chosen row, not the stored code
    // The old entries are cleared as soon as the notification is posted, before any reply.
    EXPECT_TRUE(row->dataArray.empty());
    finishRequests();
    ASSERT_EQ(requestsTo(kMergeList).size(), 2u);
    // The request uses the stored gender 1, so it asks for "2", whatever number the notification
    // carries.
    EXPECT_EQ(sentTo(kMergeList, 1)[0], (std::pair<std::string, std::string>{"gender", "2"}));
    EXPECT_EQ(requestsTo(kApplyStatus).size(), 2u);
    EXPECT_EQ(row->seeOthersBtn->titleForState(ui::ControlStateNormal), "去看看其他妹子");
    EXPECT_EQ(row->dataArray.size(), 6u);

    replyJson(kApplyStatus, state(1));
    // A submission asks only for the state; the list is not requested again.
    center.post("applySubmitComplete");
    finishRequests();
    EXPECT_EQ(requestsTo(kMergeList).size(), 2u) << "the list stays";
    EXPECT_EQ(requestsTo(kApplyStatus).size(), 3u);
    EXPECT_EQ(tiles(*row).back(), "[审核中]");

    // The row is freed once its last owner lets go, and its applySubmitComplete observer goes with
    // it.
    std::weak_ptr<ImpressionTableViewCell> weak = row;
    const size_t observers = center.observerCount("applySubmitComplete");
    row->removeFromSuperview();
    row.reset();
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(center.observerCount("applySubmitComplete"), observers - 1);
    center.post("ChangeLoginUserGender");
    center.post("loginStateChange", true);
    finishRequests();
    // Notifications posted after the row is gone send no further list requests.
    EXPECT_EQ(requestsTo(kMergeList).size(), 2u);
}

TEST_F(ImpressionRowTest, EachFailureShowsItsHintAndLeavesTheStrip)
{
    // State 1 is used so each case can also check that a failure leaves applyState alone.
    auto row = showRow(6, state(1));
    const Tiles before = tiles(*row);
    ASSERT_EQ(before.size(), 6u);

    struct Case {
        const char* name;
        const char* path;
        CannedReply reply;
        std::vector<std::string> hints;
    };
    // A refused reply shows the server's message. A lost or non-JSON state reply shows a fixed
    // text. A lost list reply shows the error's own description, checked only as one non-empty
    // hint.
    const Case cases[] = {
        {"list refused", kMergeList, CannedReply::json(R"({"success":0,"message":"列表出错了"})"), {"列表出错了"}},
        {"list lost", kMergeList, CannedReply::dropped(), {}},  // the error's own description
        {"state refused", kApplyStatus,
         CannedReply::json(R"({"code":0,"message":"状态出错了","data":{"status":0}})"), {"状态出错了"}},
        {"state lost", kApplyStatus, CannedReply::dropped(), {"网络错误"}},
        {"state not JSON", kApplyStatus, CannedReply::malformedJson(), {"网络错误"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearHints();
        server().reply("POST", std::string("/a2a/") + c.path, c.reply);
        // Each case sends only the request for the path it answers.
        if (std::string(c.path) == kMergeList) {
            row->loadDate();
        } else {
            row->applyStatus();
        }
        finishRequests();
        if (c.hints.empty()) {
            const auto shown = hints();
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_FALSE(shown[0].empty());
        } else {
            EXPECT_EQ(hints(), c.hints);
        }
        // No failure may change the tiles or the stored state.
        EXPECT_EQ(tiles(*row), before);
        EXPECT_EQ(row->applyState, 1);
    }
}

TEST_F(ImpressionRowTest, BadRepliesNeverBreakTheRow)
{
    auto row = showRow(6, state(0));
    const Tiles before = tiles(*row);
    // Replies that are not an object with a numeric status; none of them may change the strip.
    const char* const replies[] = {
        "[]", "\"text\"", "5", "null",
        R"({"code":1,"data":null})", R"({"code":1,"data":[3]})", R"({"code":1,"data":"3"})",
        R"({"code":1,"data":{"status":null}})", R"({"code":1,"data":{"status":"x"}})",
    };
    for (const char* reply : replies) {
        SCOPED_TRACE(reply);
        answerState(*row, reply);
        EXPECT_EQ(tiles(*row), before);
    }
    // List replies that hold no usable records; the strip built from the earlier list must stay as
    // it was.
    const char* const lists[] = {
        "[]", R"({"success":1,"data":null})", R"({"success":1,"data":{"a":1}})", R"({"success":1,"data":[null,5,"x"]})",
        R"({"success":1})",
    };
    for (const char* reply : lists) {
        SCOPED_TRACE(reply);
        replyJson(kMergeList, reply);
        row->loadDate();
        finishRequests();
        EXPECT_EQ(tiles(*row), before);
    }

    // An approval without its fields: an own tile with nothing in it, which opens an empty address.
    answerState(*row, R"({"code":1,"data":{"status":3}})");
    ASSERT_EQ(tiles(*row).size(), 6u);
    // Name and age are both empty, so the tile string is just the joining space.
    EXPECT_EQ(tiles(*row)[0], " ");
    tapTile(*row, 0);
    auto* page = dynamic_cast<QSResumeImpressionViewController*>(driver.topScreen());
    ASSERT_NE(page, nullptr);
    // The own page opens even with an empty link.
    EXPECT_EQ(page->url, "");
}

TEST(ImpressionApplyStatusTest, TheAgeOfAnyJsonTypeReadsAsText)
{
    struct Case {
        Json age;
        const char* text;
    };
    // Whole numbers print without a fraction (26.0 gives "26"), true gives "1", null gives an
    // empty text, and arrays and objects give their compact JSON.
    const Case cases[] = {
        {"26", "26"}, {26, "26"}, {26.0, "26"}, {26.5, "26.5"}, {-3, "-3"}, {true, "1"},
        {nullptr, ""}, {Json::array({2, 6}), "[2,6]"}, {Json{{"y", 26}}, R"({"y":26})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.age.dump());
        const auto state = ImpressionApplyStatus::fromReply(
            Json{{"code", 1}, {"data", {{"status", 3}, {"userAge", c.age}, {"userNmae", "我"}}}});
        EXPECT_EQ(state.userAge, c.text);
        // The own record carries the same age text as the parsed state.
        const auto record = state.ownRecord();
        EXPECT_EQ(record->userAge, c.text);
        EXPECT_EQ(record->userName, "我");
    }
    EXPECT_EQ(ImpressionApplyStatus::fromReply(Json{{"code", 1}, {"data", {{"status", 3}}}}).userAge, "")
        << "a missing age is nothing";
}

TEST(ImpressionApplyStatusTest, TheOwnRecordCarriesOnlyItsFourFields)
{
    // The full approved reply parses as a success with status 3.
    const auto state = ImpressionApplyStatus::fromReply(Json::parse(approved()));
    EXPECT_TRUE(state.succeeded);
    EXPECT_EQ(state.status, 3);
    EXPECT_EQ(state.title, "我的印象");
    const auto record = state.ownRecord();
    EXPECT_EQ(record->userImg, "http://api.lunavy.app/pictures/me.png");
    EXPECT_EQ(record->userAge, "28");
    EXPECT_EQ(record->url, kOwnUrl);
    EXPECT_EQ(record->userName, "我自己");
    EXPECT_EQ(record->title, "") << "the title stays with the reply";
    EXPECT_EQ(record->img, "");
    EXPECT_EQ(record->impressEditId, "");

    // "code" and "status" are 32-bit values.
    EXPECT_TRUE(ImpressionApplyStatus::fromReply(Json{{"code", 4294967297LL}}).succeeded);
    EXPECT_EQ(ImpressionApplyStatus::fromReply(Json{{"code", 1}, {"data", {{"status", 4294967297LL}}}}).status, 1);
    // A code given as text does not count as success.
    EXPECT_FALSE(ImpressionApplyStatus::fromReply(Json{{"code", "0"}}).succeeded);
}

}  // namespace
