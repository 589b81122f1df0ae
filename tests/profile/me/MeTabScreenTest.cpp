/*
 * Tests the body of the Me screen: the facts row built from the stored record, the posts strip fed
 * by "forum/myForum" replies, and the rows that push other screens. Most tests show the tab once
 * and then loop over cases. Each case stores a record or queues a reply, then calls returnToMeTab,
 * because the screen reloads both on each appearance. The last test drives the cells directly,
 * with no screen around them. Helpers and the default data (two topics, a demo record) come from
 * MeTabTest.
 */
#include "foundation/account/TvuserInfoTool.h"
#include "platform/core/Json.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "profile/WJMyDataTableViewCell.h"
#include "profile/WJMyPostCollectionViewCell.h"
#include "profile/WJMyPostTableViewCell.h"
#include "tests/profile/me/MeTabTest.h"

namespace profile_testing {
namespace {

using platform::Json;
using Texts = std::vector<std::string>;

// Facts appear in a fixed order: age, constellation, emotion stage, occupation. Stages "0" and "1"
// read 单身 and "2" and "3" read 恋爱. An age of "0" or one that is no number is dropped, as is an
// empty occupation, and a null counts as a missing key.
TEST_F(MeTabTest, FactsFollowTheStoredRecordInTheirOrder)
{
    struct Case {
        const char* name;
        Json record;
        Texts facts;
    };
    // One screen and one cell through every case: a shorter list never keeps earlier chips.
    const Case cases[] = {
        {"all four", {{"age", "31"}, {"constellation", "金牛座"}, {"emotionStage", "1"}, {"occupation", "产品经理"}},
         {"31", "金牛座", "单身", "产品经理"}},
        {"zero age, empty occupation", {{"age", "0"}, {"emotionStage", "2"}, {"occupation", ""}}, {"恋爱"}},
        {"stage 0 is single", {{"emotionStage", "0"}}, {"单身"}},
        {"stage 3 is in love", {{"emotionStage", "3"}}, {"恋爱"}},
        {"no stage", {{"age", "28"}, {"occupation", "教师"}}, {"28", "教师"}},
        {"gaps close up", {{"constellation", "双鱼座"}, {"occupation", "护士"}}, {"双鱼座", "护士"}},
        {"nulls are missing", {{"age", nullptr}, {"constellation", nullptr}, {"emotionStage", nullptr}}, {}},
        {"an age that is no number", {{"age", "abc"}, {"emotionStage", "1"}}, {"单身"}},
        {"nothing", Json::object(), {}},
    };
    showMeTab();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Json record = c.record;
        // Every case gets the same pomar and message as the SetUp record, so only the fact keys
        // differ between cases.
        record["pomar"] = "10086";
        record["message"] = "token-10086";
        storeRecord(record);
        returnToMeTab();
        EXPECT_EQ(factTexts(), c.facts);
        // The screen's own list must match the chips shown, entry for entry.
        EXPECT_EQ(me().dataMineAr, c.facts);
    }
}

TEST_F(MeTabTest, StoredRecordThatIsNoDictionaryShowsNoFacts)
{
    // A string, an array and a number: three JSON values that are not objects.
    for (const Json& stored : {Json("a text"), Json::array({1, 2}), Json(42)}) {
        SCOPED_TRACE(stored.dump());
        // Stored before showMeTab, and the extra returnToMeTab makes sure the screen has read this
        // record on an appearance.
        storeRecord(stored);
        showMeTab();
        returnToMeTab();
        EXPECT_TRUE(factTexts().empty());
        // The topics are still asked for and shown.
        EXPECT_EQ(cardCount(), 2u);
    }
}

TEST_F(MeTabTest, TopicsAreAskedForOnEveryAppearanceWithFixedParameters)
{
    showMeTab();
    // Taken after the first appearance; it can be more than one if the launch asks as well, so
    // every one of those is checked.
    const size_t first = requestsTo("forum/myForum").size();
    ASSERT_GE(first, 1u);
    // pomar is sent empty and paging is fixed at page 1 with 2 items; topicsParameters leaves out
    // ts and sign.
    const Texts expected = {"pomar=", "page=1", "pageSize=2"};
    for (size_t i = 0; i < first; ++i) {
        EXPECT_EQ(topicsParameters(i), expected);
    }
    // Back from another tab, and back from a screen pushed over the tab.
    returnToMeTab();
    // Coming back from another tab adds exactly one request.
    EXPECT_EQ(requestsTo("forum/myForum").size(), first + 1);
    // Pushing a screen over the tab and popping it is an appearance too, and adds one more
    // request.
    driver.tap("意见反馈");
    finish();
    driver.pressBack();
    finish();
    EXPECT_EQ(requestsTo("forum/myForum").size(), first + 2);
    EXPECT_EQ(topicsParameters(first + 1), expected);
}

TEST_F(MeTabTest, PostsRowHeightFollowsTheTopicCount)
{
    struct Case {
        int topics;
        double rowHeight;
        double postView;
        bool triangle;
    };
    showMeTab();
    // Row height is 45 plus the post view, and the post view is 8 plus 80 per topic: 0 gives 45/0,
    // 1 gives 133/88, 2 gives 213/168. The triangle shows only when there are topics, and the
    // final 0 checks that the row shrinks back.
    for (const Case& c : {Case{0, 45, 0, false}, Case{1, 133, 88, true}, Case{2, 213, 168, true}, Case{0, 45, 0, false}}) {
        SCOPED_TRACE(c.topics);
        // Queued before the return, so the reload started by the appearance gets this reply.
        replyJson("forum/myForum", topicsReply(1, c.topics));
        returnToMeTab();
        EXPECT_EQ(me().tableView->rectForRowAtIndexPath(ui::IndexPath::forRow(1, 0)).height(), c.rowHeight);
        auto strip = driver.findOf<WJMyPostTableViewCell>();
        ASSERT_TRUE(strip);
        EXPECT_EQ(strip->myPostView->height(), c.postView);
        EXPECT_EQ(strip->triangleView->isHidden(), !c.triangle);
        EXPECT_EQ(cardCount(), size_t(c.topics));
        if (c.topics == 2) {
            // Two cards stand one above the other, at least 2 points apart, inside the strip.
            auto cards = driver.findAllOf<WJMyPostCollectionViewCell>();
            ASSERT_EQ(cards.size(), 2u);
            EXPECT_EQ(cards[0]->frame().x(), cards[1]->frame().x());
            // The second card's top is at least 2 points below the first card's bottom, and both
            // share one x.
            EXPECT_GE(cards[1]->frame().y() - cards[0]->frame().maxY(), 2);
            EXPECT_LE(cards[1]->frame().maxY(), strip->collectionView->height());
        }
    }
}

// The posts strip shows a topic's title as the forum does: face codes as faces.
TEST_F(MeTabTest, PostCardsShowFaceCodesAsFaces)
{
    // Topics 1 and 2, with forum types 10 and 11.
    platform::Json first = topicJson(1, 10);
    first["title"] = "[:D]";
    platform::Json second = topicJson(2, 11);
    second["title"] = "今天换了新发型[:p]";
    replyJson("forum/myForum",
              platform::Json{{"success", 1}, {"code", 1}, {"message", ""}, {"data", {first, second}}}.dump());
    showMeTab();
    ASSERT_EQ(cardCount(), 2u);
    // "[:D]" alone turns into 😁, and "[:p]" at the end of text turns into 😄 while the text before
    // it stays.
    EXPECT_TRUE(driver.hasText("😁"));
    EXPECT_TRUE(driver.hasText("今天换了新发型😄"));
    EXPECT_FALSE(driver.hasText("[:D]"));
    EXPECT_FALSE(driver.hasText("今天换了新发型[:p]"));
}

TEST_F(MeTabTest, RefusedRepliesKeepTheShownTopics)
{
    showMeTab();
    ASSERT_EQ(cardCount(), 2u);
    struct Case {
        const char* name;
        testing_support::CannedReply reply;
        const char* hint;
    };
    // Refused contents are a code of 0, a missing code (even with success 1), a code given as the
    // text "2", and a top-level array; these expect no hint check. The transport failures (500,
    // broken JSON, dropped) set hint to non-null, and only that is tested, not the text.
    const Case cases[] = {
        {"code 0", testing_support::CannedReply::json(R"({"code": 0, "success": 1, "data": []})"), nullptr},
        {"no code", testing_support::CannedReply::json(R"({"success": 1, "data": []})"), nullptr},
        {"code as text 2", testing_support::CannedReply::json(R"({"code": "2", "data": []})"), nullptr},
        {"a list", testing_support::CannedReply::json(R"([1, 2])"), nullptr},
        {"server error", testing_support::CannedReply::failure(500), ""},
        {"not JSON", testing_support::CannedReply::malformedJson(), ""},
        {"dropped", testing_support::CannedReply::dropped(), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the answer for the POST path, so the reload on returnToMeTab meets this case's
        // reply.
        server().reply("POST", "/a2a/forum/myForum", c.reply);
        returnToMeTab();
        EXPECT_EQ(cardCount(), 2u);
        // The screen's list keeps both topics too, not just the cards.
        EXPECT_EQ(me().mineDataArr->size(), 2u);
        if (c.hint) {
            // The failure's own description shows as a hint.
            EXPECT_FALSE(hints().empty());
        }
        driver.advance(3);
        driver.settle();
    }
}

TEST_F(MeTabTest, OddTopicDataGivesAClearList)
{
    struct Case {
        const char* name;
        const char* reply;
        size_t topics;
    };
    // A data value that is no array empties the list. In an array, null and non-object entries are
    // skipped, while an object with wrongly typed fields still counts as one topic.
    const Case cases[] = {
        {"data null", R"({"code": 1, "data": null})", 0},
        {"data a text", R"({"code": 1, "data": "none"})", 0},
        {"data an object", R"({"code": 1, "data": {"id": 1}})", 0},
        {"null entries and wrong types",
         R"({"code": 1, "data": [null, {"id": "x", "title": 5, "img": null, "forumType": "abc"}, 7]})", 1},
    };
    showMeTab();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case first restores two topics, so a 0 means the list was cleared rather than never
        // filled.
        replyJson("forum/myForum", topicsReply(1, 2));
        returnToMeTab();
        ASSERT_EQ(cardCount(), 2u);
        replyJson("forum/myForum", c.reply);
        returnToMeTab();
        EXPECT_EQ(me().mineDataArr->size(), c.topics);
        EXPECT_EQ(cardCount(), c.topics);
        // The row's height has to agree with WJMyPostTableViewCell::rowHeight for the new count.
        EXPECT_EQ(me().tableView->rectForRowAtIndexPath(ui::IndexPath::forRow(1, 0)).height(),
                  WJMyPostTableViewCell::rowHeight(c.topics));
    }
}

TEST_F(MeTabTest, TopicDeletedInItsPageLeavesTheStripAndTheOwnersList)
{
    showMeTab();
    ASSERT_EQ(cardCount(), 2u);
    auto cards = driver.findAllOf<WJMyPostCollectionViewCell>();
    auto first = cards[0]->dataModel;
    ASSERT_TRUE(first);
    // "我的话题1" is the title topicJson gives topic 1, the first card; the route hands the tap to a
    // RecordingTopicPage.
    driver.tap(*driver.find("我的话题1"));
    finish();
    ASSERT_EQ(topicPages.size(), 1u);
    auto page = topicPages[0];
    EXPECT_EQ(page->title(), "主题帖");
    // The page gets the card's own record object, its row 0 and the topic's forum type 10.
    EXPECT_EQ(page->model, first);
    EXPECT_EQ(page->row, 0);
    EXPECT_EQ(page->forumType, 10);
    ASSERT_TRUE(page->refreshBlock);

    // The member deletes the topic there; the service then lists the other one.
    replyJson("forum/myForum", topicsReply(2, 1));
    const size_t before = requestsTo("forum/myForum").size();
    // Reporting row 0 as deleted drops that entry at once, leaving topic 2, before any reply to
    // the reload arrives.
    page->refreshBlock(0);
    EXPECT_EQ(me().mineDataArr->size(), 1u);
    EXPECT_EQ(me().mineDataArr->at(0)->ID, 2);
    // The strip is under the topic page: read it from the table.
    auto strip = std::dynamic_pointer_cast<WJMyPostTableViewCell>(
        me().tableView->cellForRowAtIndexPath(ui::IndexPath::forRow(1, 0)));
    ASSERT_TRUE(strip);
    // The strip's data and its collection view shrink right away as well.
    EXPECT_EQ(strip->MyPostDataArr.size(), 1u);
    EXPECT_EQ(strip->collectionView->numberOfItemsInSection(0), 1);
    finish();
    // The owner reloads its topics.
    EXPECT_EQ(requestsTo("forum/myForum").size(), before + 1);
    driver.pressBack();
    finish();
    EXPECT_EQ(cardCount(), 1u);
    EXPECT_TRUE(driver.hasText("我的话题2"));
    // A report for a place the strip no longer has changes nothing.
    page->refreshBlock(5);
    EXPECT_EQ(me().mineDataArr->size(), 1u);
}

TEST_F(MeTabTest, RowsOpenTheirScreens)
{
    showMeTab();
    struct Case {
        const char* tap;
        const char* screen;
        const char* title;
    };
    // Each row pushes one screen over the Me screen; the feedback row's screen has a title
    // different from its row text.
    for (const Case& c : {Case{"基本资料", "WJBasicInformationViewController", "基本资料"},
                          Case{"我的帖子", "MyPostsViewController", "我的帖子"},
                          Case{"意见反馈", "CommentsAndFeedbackViewController", "意见与反馈"}}) {
        SCOPED_TRACE(c.tap);
        driver.tap(c.tap);
        finish();
        auto screens = selectedTabScreens();
        ASSERT_EQ(screens.size(), 2u);
        EXPECT_EQ(screens[1], c.screen);
        EXPECT_EQ(driver.topScreen()->title(), c.title);
        driver.pressBack();
        finish();
    }
}

TEST_F(MeTabTest, SharedRowsShowAnotherMembersPage)
{
    struct Case {
        uint64_t mode;
        bool arrowHidden;
        const char* postsTitle;
    };
    // Mode 1 gives another member's look: arrow hidden and "Ta 的帖子". Modes 0 and 7 both keep the
    // own-page look.
    for (const Case& c : {Case{1, true, "Ta 的帖子"}, Case{0, false, "我的帖子"}, Case{7, false, "我的帖子"}}) {
        SCOPED_TRACE(c.mode);
        auto facts = std::make_shared<WJMyDataTableViewCell>();
        facts->setMineAndOtherVcCell(c.mode);
        EXPECT_EQ(facts->rightArrow->isHidden(), c.arrowHidden);
        auto posts = WJMyPostTableViewCell::create();
        posts->setMineAndOtherPostVcCell(c.mode);
        EXPECT_EQ(posts->basicLab->text(), c.postsTitle);
    }
    // Three facts, then two: two chips; none: the card with title and line only.
    auto cell = std::make_shared<WJMyDataTableViewCell>();
    cell->setDataArr({"31", "金牛座", "单身"});
    cell->setDataArr({"31", "单身"});
    ASSERT_EQ(cell->chips().size(), 2u);
    // After the list shrinks from three to two, the second chip starts at a fifth of the screen
    // width plus 7.
    EXPECT_EQ(cell->chips()[1]->frame().x(), ui::Screen::bounds().width() / 5 + 7);
    cell->setDataArr({});
    EXPECT_TRUE(cell->chips().empty());
    // A card handed the record it holds changes nothing.
    auto card = std::make_shared<WJMyPostCollectionViewCell>();
    // topicJson's default forum type of 10 applies here.
    auto topic = ForumListDataModel::fromJson(topicJson(9));
    card->setDataModel(topic);
    EXPECT_EQ(card->myPosttiteleLab->text(), "我的话题9");
    card->myPosttiteleLab->setText("changed");
    // The same record object again leaves the changed text, so setDataModel skips a record it
    // already holds.
    card->setDataModel(topic);
    EXPECT_EQ(card->myPosttiteleLab->text(), "changed");
}

}  // namespace
}  // namespace profile_testing
