/*
 * Tests QvForumCateViewController, the section index that shows a card with a name and topic count
 * for each of the five current sections. It also tests the ForumModel counts record the index
 * reads from forum/counts. Counts are requested when the page is built and again each time it
 * appears. A reply fills replyTimesArr, which the cards read, and failures keep earlier texts. A
 * card opens ForumListViewController for its section, and scrolling the cards hides and brings
 * back the tab's post button through PostBtnHiddenTool.
 */
#include <gtest/gtest.h>

#include "circles/PostBtnHiddenTool.h"
#include "circles/records/ForumModel.h"
#include "circles/sections/ForumListViewController.h"
#include "circles/sections/QvForumCateViewController.h"
#include "platform/core/Json.h"
#include "platform/ui/Animation.h"
#include "tests/circles/sections/SectionScreenTest.h"

using namespace sections_testing;
using forum_testing::topicJson;
using platform::Json;
using testing_support::CannedReply;

namespace {

class SectionIndexTest : public SectionScreenTest {
protected:
    std::shared_ptr<QvForumCateViewController> openIndex()
    {
        auto page = std::make_shared<QvForumCateViewController>();
        show(page);
        finishRequests();
        return page;
    }
    std::vector<std::string> cardTexts(QvForumCateViewController& page)
    {
        std::vector<std::string> texts;
        // Reads the title and subtitle of each of the kRows cards, writing (none) where a row has
        // no cell, so a gap shows up in the comparison instead of crashing.
        for (int row = 0; row < QvForumCateViewController::kRows; ++row) {
            auto cell = std::dynamic_pointer_cast<WJForumTableViewCell>(page.tableview->cellForRowAtIndexPath({0, row}));
            texts.push_back(cell ? cell->titleLab->text() + "|" + cell->subtitleLab->text() : "(none)");
        }
        return texts;
    }
    static std::string countsReply(const Json& data)
    {
        // Wraps data in a successful envelope with code and success both 1.
        return Json{{"code", 1}, {"success", 1}, {"message", ""}, {"data", data}}.dump();
    }
};

// What the cards show before any successful counts reply.
const std::vector<std::string> kZeroCards = {"你的月亮我的心|0 条帖子", "恋爱羞羞事|0 条帖子", "约会必杀技|0 条帖子",
                                             "主要看颜值|0 条帖子", "恋爱直播间|0 条帖子"};

TEST_F(SectionIndexTest, CardsShowZeroUntilCountsArriveThenTheCappedCounts)
{
    // A failing reply to both first requests keeps every card at zero.
    replyJson("forum/counts", R"({"code":0,"success":0,"message":"统计暂不可用"})");
    auto page = openIndex();
    EXPECT_EQ(cardTexts(*page), kZeroCards);
    EXPECT_TRUE(page->replyTimesArr.empty());
    // Built, then appearing: both answers say so, in one hint (the same text given twice shows once).
    EXPECT_EQ(requestsTo("forum/counts").size(), 2u);
    EXPECT_EQ(hints(), (std::vector<std::string>{"统计暂不可用"}));
    EXPECT_TRUE(driver.hasText("你的月亮我的心"));

    struct Case {
        const char* name;
        Json data;
        std::vector<std::string> cards;
    };
    // Count texts of up to four characters show as given (9999, 1.6K), while five or more (10000,
    // 123456, abcde) show as 9999+. A number first becomes its digits and then follows the same
    // rule, so 12 stays 12. Null, empty and absent keys show 0.
    const Case cases[] = {
        {"texts of four and five characters, letters, missing, null",
         {{"type10Counts", "9999"}, {"type11Counts", "10000"}, {"type12Counts", "1.6K"}, {"type14Counts", nullptr},
          {"type15Counts", "123456"}},
         {"你的月亮我的心|9999 条帖子", "恋爱羞羞事|9999+ 条帖子", "约会必杀技|1.6K 条帖子", "主要看颜值|0 条帖子",
          "恋爱直播间|0 条帖子"}},
        {"numbers, and any text past four characters",
         {{"type10Counts", 12}, {"type11Counts", 123456}, {"type12Counts", "abcde"}, {"type13Counts", ""},
          {"type14Counts", "好多"}},
         {"你的月亮我的心|12 条帖子", "恋爱羞羞事|9999+ 条帖子", "约会必杀技|9999+ 条帖子", "主要看颜值|0 条帖子",
          "恋爱直播间|好多 条帖子"}},
        {"an empty record", Json::object(), kZeroCards},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        replyJson("forum/counts", countsReply(c.data));
        // loadCountsData is called directly; finishRequests completes the reply before the cards
        // are read.
        page->loadCountsData();
        finishRequests();
        EXPECT_EQ(cardTexts(*page), c.cards);
        // Sections 10..15: always six texts, the sixth never shown.
        EXPECT_EQ(page->replyTimesArr.size(), 6u);
    }
    // The last case was an empty record, so section 15's text is 0.
    EXPECT_EQ(page->replyTimesArr.back(), "0");
}

TEST_F(SectionIndexTest, AFailedOrMalformedCountsReplyHintsAndKeepsTheCounts)
{
    // 42 for section 10 and 7 for section 15; the second is stored, but no card shows it.
    replyJson("forum/counts", countsReply({{"type10Counts", "42"}, {"type15Counts", "7"}}));
    auto page = openIndex();
    const auto shown = cardTexts(*page);
    ASSERT_EQ(shown[0], "你的月亮我的心|42 条帖子");

    struct Case {
        const char* name;
        CannedReply reply;
        bool hinted;
    };
    // Every failure must add a hint and leave the cards as they were. This includes a code given
    // as text without success, a 500 and a dropped connection.
    const Case cases[] = {
        {"data null", CannedReply::json(R"({"code":1,"success":1,"data":null})"), true},
        {"data a list", CannedReply::json(R"({"code":1,"success":1,"data":[1,2]})"), true},
        {"unsuccessful", CannedReply::json(R"({"code":"0","message":"稍后再试"})"), true},
        {"not JSON", CannedReply::malformedJson(), true},
        {"server error", CannedReply::failure(500), true},
        {"dropped", CannedReply::dropped(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearHints();
        server().reply("POST", "/a2a/forum/counts", c.reply);
        page->loadCountsData();
        finishRequests();
        EXPECT_EQ(cardTexts(*page), shown);
        EXPECT_EQ(page->replyTimesArr.size(), 6u);
        EXPECT_EQ(!hints().empty(), c.hinted);
    }
}

TEST_F(SectionIndexTest, CountsAreAskedForAtLoadAndOnEveryAppearance)
{
    auto page = openIndex();
    // Built, then about to appear: two requests without parameters of their own.
    auto requests = requestsTo("forum/counts");
    // Building and appearing each ask once; the request has no parameters of its own but carries
    // the token header.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(sentParameters(requests[0]).empty());
    EXPECT_EQ(requests[0].header("token"), "TOKEN");

    // Pushing a section list does not ask again. Returning to the index is a new appearance, so a
    // third request follows.
    driver.selectRow(0);
    driver.settle();
    finishRequests();
    EXPECT_EQ(requestsTo("forum/counts").size(), 2u);
    driver.pressBack();
    driver.settle();
    finishRequests();
    EXPECT_EQ(requestsTo("forum/counts").size(), 3u);
}

TEST_F(SectionIndexTest, ACardOpensItsSectionWithNameIconAndDescription)
{
    auto page = openIndex();
    struct Case {
        int row;
        int64_t section;
        const char* name;
        const char* icon;
        const char* description;
    };
    // Row r opens section r + 10 with icon forum_section_logo r + 1, for example row 2 opens 12
    // with logo3.
    const Case cases[] = {
        {0, 10, "你的月亮我的心", "forum_section_logo1", "最走心的情感答疑电台"},
        {2, 12, "约会必杀技", "forum_section_logo3", "约会套路一网打尽"},
        {4, 14, "恋爱直播间", "forum_section_logo5", "八卦？狗血？全都有"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        driver.selectRow(c.row);
        driver.settle();
        finishRequests();
        auto list = std::dynamic_pointer_cast<ForumListViewController>(topScreen());
        ASSERT_TRUE(list);
        EXPECT_EQ(list->forumType, c.section);
        EXPECT_EQ(list->title(), c.name);
        ASSERT_TRUE(list->iconImg);
        EXPECT_EQ(list->iconImg->name(), c.icon);
        EXPECT_EQ(list->describStr, c.description);
        // The head shows them.
        EXPECT_EQ(list->qsHeaderView()->nameLabel()->text(), c.name);
        EXPECT_EQ(list->qsHeaderView()->describeLabel()->text(), c.description);
        EXPECT_EQ(list->qsHeaderView()->iconImgView()->image(), list->iconImg);
        EXPECT_TRUE(driver.hasText(c.description));
        // The list asks for its own section.
        EXPECT_EQ(requestsTo("forum/typeTop").back().parameter("forumType"), std::to_string(c.section));
        driver.pressBack();
        driver.settle();
        finishRequests();
        // Back on the index, no row stays selected.
        EXPECT_FALSE(page->tableview->indexPathForSelectedRow());
    }
}

TEST_F(SectionIndexTest, ThePostButtonLeavesWhileTheCardsScrollDownAndComesBack)
{
    auto root = showForumTab();
    finishRequests();
    // The index is the third child of the forum tab's root screen.
    auto index = std::dynamic_pointer_cast<QvForumCateViewController>(root->childViewControllers()[2]);
    ASSERT_TRUE(index);
    auto& post = *root->post;
    auto& table = *index->tableview;
    EXPECT_DOUBLE_EQ(post.y(), PostBtnHiddenTool::restingTop());

    table.setContentOffset({0, 0});
    // Starting the drag records its offset, 0 here, which later scrolling is compared against.
    index->scrollViewWillBeginDragging(table);
    EXPECT_FLOAT_EQ(QvForumCateViewController::placement().startOffset(), 0);
    ui::clearRecordedAnimations();
    // Scrolling 40 down from that start moves the button to its hidden top in a one-second
    // animation.
    table.setContentOffset({0, 40});
    EXPECT_DOUBLE_EQ(post.y(), PostBtnHiddenTool::hiddenTop());
    ASSERT_FALSE(ui::recordedAnimations().empty());
    EXPECT_DOUBLE_EQ(ui::recordedAnimations().back().duration, 1.0);
    driver.settle();
    // A bounce back to where the drag started brings it back.
    table.setContentOffset({0, 0});
    EXPECT_DOUBLE_EQ(post.y(), PostBtnHiddenTool::restingTop());
}

TEST_F(SectionIndexTest, TheCountsRecordMapsEveryCountAndReadsAGapAsZero)
{
    // All fifteen counts start as text of section × 10; then section 4 is set to null, section 9
    // is removed and section 7 becomes a number.
    Json data = {{"id", 3}, {"time", 1700000000000LL}, {"countDay", "5"}};
    for (int section = 1; section <= 15; ++section) {
        data["type" + std::to_string(section) + "Counts"] = std::to_string(section * 10);
    }
    data["type4Counts"] = nullptr;
    data.erase("type9Counts");
    data["type7Counts"] = 70000;
    auto envelope = ForumModel::fromJson(Json{{"code", 1}, {"success", true}, {"data", data}});
    ASSERT_TRUE(envelope && envelope->data);
    EXPECT_EQ(envelope->code, 1);
    EXPECT_EQ(envelope->data->ID, 3);
    EXPECT_EQ(envelope->data->countDay, "5");
    EXPECT_EQ(envelope->data->type1Counts, "10");
    EXPECT_EQ(envelope->data->type15Counts, "150");
    // Null and absent counts read as 0, a number as its digits, and a section past 15 also as 0.
    EXPECT_EQ(envelope->data->countsOfSection(4), "0");
    EXPECT_EQ(envelope->data->countsOfSection(9), "0");
    EXPECT_EQ(envelope->data->countsOfSection(7), "70000");
    EXPECT_EQ(envelope->data->countsOfSection(12), "120");
    EXPECT_EQ(envelope->data->countsOfSection(16), "0");
    // A reply without a record reads as no counts; one that is not a dictionary as nothing.
    auto bare = ForumModel::fromJson(Json{{"code", 1}, {"data", nullptr}});
    ASSERT_TRUE(bare && bare->data);
    EXPECT_EQ(bare->data->countsOfSection(10), "0");
    EXPECT_FALSE(ForumModel::fromJson(Json::array()));
}

}  // namespace
