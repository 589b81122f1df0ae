/*
 * Drives ForumNoticeViewController against canned server replies. SetUp answers the notice list
 * with two notices, accepts every mark-read and gives floor loads an empty list, and openNotices
 * shows the screen in a tab and finishes its first load. notice() builds a notice whose floor ids
 * derive from fmpId, noticePage() alternates the two kinds, and resolved() answers
 * forum/forumAndFloor with topic 33 and, unless told otherwise, the floor asked for. The tests
 * cover row content and layout, paging with duplicate removal, failed loads, opening the floor or
 * topic a notice points to, inline replies from the bar, and opening the replier's profile or
 * chat.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "circles/ForumNoticeViewController.h"
#include "circles/detail/ForumDetailViewController.h"
#include "circles/floor/ForumFloorDetailVc.h"
#include "circles/records/ForumSections.h"
#include "foundation/account/TvTools.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "platform/ui/LoadingOverlay.h"
#include "platform/ui/NavigationController.h"
#include "tests/circles/detail/TopicDetailTestSupport.h"
#include "tests/support/CommentBarChecks.h"

using namespace topic_detail_testing;
using platform::Json;
using testing_support::CannedReply;
using testing_support::RecordedRequest;

namespace {

// Notice `fmpId`: a reply to one's topic (type 1, floor 40 + id) or to one's comment (type 2, in floor 70 + id).
Json notice(int64_t fmpId, int64_t msgType = 1, int64_t forumType = 12)
{
    // childId is 40 + fmpId and parentId is 70 + fmpId; the tests expect type 1 to open floor
    // childId and type 2 floor parentId, so fmpId 1 opens 41 and fmpId 2 opens 72.
    return {{"fmpId", fmpId},
            {"msgType", msgType},
            {"childId", 40 + fmpId},
            {"parentId", 70 + fmpId},
            {"forumType", forumType},
            {"fromPomar", "100003"},
            {"fromUserName", "小北[:D]"},
            {"fromUserImg", "http://api.lunavy.app/pics/avatar.png"},
            {"childMsg", "说得好[:D]"},
            {"parentMsg", "周末去爬山[:p]"},
            {"createTime", 1700000000000LL},
            {"readed", 0},
            {"toPomar", "100001"}};
}

Json noticePage(int count, int64_t first = 1)
{
    Json data = Json::array();
    for (int i = 0; i < count; ++i) {
        // Even positions are type 1 and odd ones type 2, so the default page holds fmpId 1 of type
        // 1 and fmpId 2 of type 2.
        data.push_back(notice(first + i, i % 2 == 0 ? 1 : 2));
    }
    return {{"success", 1}, {"code", 1}, {"message", ""}, {"data", data}};
}

// The topic (of member 100009, section 13) holding floor `floorId`.
Json resolved(int64_t floorId, bool withFloor = true, int64_t anonymous = 0)
{
    // Topic 33 in section 13, owned by 100009, with its anonymous flag as given.
    Json topic = forum_testing::topicJson(33, 0, 13);
    topic["pomar"] = "100009";
    topic["anonymous"] = anonymous;
    FloorSpec spec;
    spec.id = floorId;
    spec.content = "楼层的文字";
    spec.pictures = 2;
    spec.replies = 2;
    // withFloor false leaves frList empty, which the resolve tests expect to be treated as a
    // missing floor.
    topic["frList"] = withFloor ? Json::array({floorJson(spec)}) : Json::array();
    return {{"success", 1}, {"code", 1}, {"message", ""}, {"data", topic}};
}

class ForumNoticesTest : public TopicDetailTest {
protected:
    void SetUp() override
    {
        TopicDetailTest::SetUp();
        replyJson("forumMsgPush/pushOut", noticePage(2).dump());
        replyJson("forumMsgPush/changeStatus", R"({"success": 1})");
        replyJson("forumReply/floorShow", R"({"success": 1, "data": []})");
    }
    std::shared_ptr<ForumNoticeViewController> openNotices()
    {
        screen = std::make_shared<ForumNoticeViewController>();
        showInTab(screen);
        finishRequests();
        return screen;
    }
    std::shared_ptr<ForumNoticeCell> cellAt(int row)
    {
        return std::dynamic_pointer_cast<ForumNoticeCell>(screen->tableView->cellForRowAtIndexPath({0, row}));
    }
    // Lays the table out first so maxContentOffset counts every row, scrolls to the bottom and
    // drags up 120 points to reach the load-more footer.
    void pullUp()
    {
        auto& table = *screen->tableView;
        table.layoutIfNeeded();
        table.setContentOffset({0, table.maxContentOffset().y});
        table.drag({0, -120});
        driver.settle();
        finishRequests();
    }
    std::vector<int64_t> rows() const
    {
        std::vector<int64_t> ids;
        for (const auto& n : screen->dataArray) {
            ids.push_back(n->fmpId);
        }
        return ids;
    }

    std::shared_ptr<ForumNoticeViewController> screen;
};

// Four notices: type 1 in section 12, type 2 in section 0, type 7 in section 16, and type 1 in
// section 1. The expected quotes read 回复我的主题 for type 1 and 回复我的评论 for any other type, and
// sections 0 and 16 both show 我的社区.
TEST_F(ForumNoticesTest, RowsShowBothKindsWithTheirSectionsAndEmoji)
{
    Json page = noticePage(0);
    page["data"] = Json::array({notice(1, 1, 12), notice(2, 2, 0), notice(3, 7, 16), notice(4, 1, 1)});
    replyJson("forumMsgPush/pushOut", page.dump());
    openNotices();
    EXPECT_EQ(sent(requestsTo("forumMsgPush/pushOut").at(0)), Params{});  // no page, no parameter
    ASSERT_EQ(screen->tableView->numberOfRowsInSection(0), 4);
    // Every notice row has a fixed height of 188 points.
    EXPECT_DOUBLE_EQ(screen->heightForRowAtIndexPath(*screen->tableView, {0, 0}), 188);
    struct Case {
        int row;
        std::string quote;
        std::string section;
    };
    for (const Case& c : {Case{0, "回复我的主题：\u2068周末去爬山😄\u2069", "约会必杀技"}, Case{1, "回复我的评论：\u2068周末去爬山😄\u2069", "我的社区"},
                          Case{2, "回复我的评论：\u2068周末去爬山😄\u2069", "我的社区"}, Case{3, "回复我的主题：\u2068周末去爬山😄\u2069", *ForumSections::name(1)}}) {
        SCOPED_TRACE(c.row);
        // Configured by the screen as the table asks for it (the last rows lie below the visible part).
        auto cell = std::dynamic_pointer_cast<ForumNoticeCell>(
            screen->cellForRowAtIndexPath(*screen->tableView, ui::IndexPath{0, c.row}));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->noticeLabel->text(), c.quote);
        EXPECT_EQ(cell->typeLabel->text(), c.section);
        EXPECT_EQ(cell->nameLabel->text(), "小北😁");
        EXPECT_EQ(cell->messageContextLabel->text(), "说得好😁");
        EXPECT_EQ(cell->timeLabel->text(), TvTools::lastMessageTimeByCreateTime(1700000000000LL));
        EXPECT_EQ(cell->row, c.row);
        // Every element inside the row.
        cell->setFrame(ui::Rect(0, 0, 375, 188));
        cell->layoutIfNeeded();
        for (const auto& view : {std::static_pointer_cast<ui::View>(cell->noticeBtn), std::static_pointer_cast<ui::View>(cell->typeLabel),
                                 std::static_pointer_cast<ui::View>(cell->bgImageView)}) {
            EXPECT_LE(view->bottom(), 188);
        }
    }
    EXPECT_TRUE(driver.hasText("小北😁"));
}

TEST_F(ForumNoticesTest, AShortPageEndsTheListAndLoadMoreAddsNothingListed)
{
    struct Case {
        int count;
        bool ends;
    };
    // 19 notices end the list and 20 do not, so a full page is 20.
    for (const Case& c : {Case{19, true}, Case{20, false}}) {
        SCOPED_TRACE(c.count);
        replyJson("forumMsgPush/pushOut", noticePage(c.count).dump());
        openNotices();
        EXPECT_EQ(screen->loadMoreFooter->isShowingNoMoreData(), c.ends);
        EXPECT_EQ(screen->dataArray.size(), size_t(c.count));
    }
    // The service answers the same notices again (and one new): only the new one joins.
    Json again = noticePage(20);
    again["data"].push_back(notice(99));
    replyJson("forumMsgPush/pushOut", again.dump());
    pullUp();
    EXPECT_EQ(screen->pager.pagesShown(), 2);
    auto ids = rows();
    ASSERT_EQ(ids.size(), 21u);
    EXPECT_EQ(ids.back(), 99);
    EXPECT_EQ(sent(requestsTo("forumMsgPush/pushOut").back()), Params{});

    // Pull-down starts again from page 1 and replaces the rows.
    replyJson("forumMsgPush/pushOut", noticePage(3, 50).dump());
    screen->refreshHeader->startRefreshing();
    driver.settle();
    finishRequests();
    EXPECT_EQ(screen->pager.pagesShown(), 1);
    EXPECT_EQ(rows(), (std::vector<int64_t>{50, 51, 52}));
}

// Each failure during a refresh keeps rows 1 and 2, shows exactly one hint and stops the
// refreshing header.
TEST_F(ForumNoticesTest, ABadListKeepsTheRows)
{
    openNotices();
    ASSERT_EQ(rows(), (std::vector<int64_t>{1, 2}));
    struct Case {
        const char* name;
        CannedReply reply;
        bool anyHint;
    };
    const Case cases[] = {
        {"refused", CannedReply::json(R"({"success": 0, "message": "请重新登录"})"), true},
        {"data null", CannedReply::json(R"({"success": 1, "data": null})"), true},
        {"not JSON", CannedReply::malformedJson(), true},
        {"status 500", CannedReply::failure(500), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server().reply("POST", "/a2a/forumMsgPush/pushOut", c.reply);
        screen->refreshHeader->startRefreshing();
        driver.settle();
        finishRequests();
        EXPECT_EQ(rows(), (std::vector<int64_t>{1, 2}));
        EXPECT_EQ(hints().size(), c.anyHint ? 1u : 0u);
        EXPECT_FALSE(screen->refreshHeader->isRefreshing());
        clearHints();
    }
}

// Row 0 (type 1) opens floor 41 with owner 100009, and row 1 (type 2) opens floor 72 with no
// owner. Selecting marks the notice read, resolves the floor, keeps the notice in Replymodel and
// pushes a floor page with the resolved content and two pictures, section 13, no inline replies,
// no callbacks and an empty title.
TEST_F(ForumNoticesTest, ARowMarksReadAndOpensTheCopiedFloor)
{
    struct Case {
        int row;
        int64_t fmpId;
        std::string floorId;
        std::string owner;
    };
    openNotices();
    for (const Case& c : {Case{0, 1, "41", "100009"}, Case{1, 2, "72", ""}}) {
        SCOPED_TRACE(c.row);
        // Each case is answered with a topic holding exactly the floor it asks for.
        replyJson("forum/forumAndFloor", resolved(std::stoll(c.floorId)).dump());
        driver.selectRow(c.row, 0, screen->tableView.get());
        finishRequests();
        EXPECT_EQ(sent(requestsTo("forumMsgPush/changeStatus").back()), (Params{{"fmpId", std::to_string(c.fmpId)}}));
        EXPECT_EQ(sent(requestsTo("forum/forumAndFloor").back()), (Params{{"forumReplyId", c.floorId}}));
        EXPECT_EQ(screen->Replymodel, screen->dataArray[size_t(c.row)]);
        auto* page = dynamic_cast<ForumFloorDetailVc*>(driver.topScreen());
        ASSERT_TRUE(page) << driver.dump();
        ASSERT_TRUE(page->floorModel);
        EXPECT_EQ(page->floorModel->ID, std::stoll(c.floorId));
        EXPECT_EQ(page->floorModel->content, "楼层的文字");
        EXPECT_GT(page->floorModel->contentHeight(), 0);
        EXPECT_GT(page->floorModel->photoViewHeight, 0);
        EXPECT_EQ(page->floorModel->imgs.size(), 2u);
        EXPECT_TRUE(page->floorModel->frmList.empty());
        EXPECT_EQ(page->floorModel->floor, c.floorId + "楼");
        EXPECT_EQ(page->topicOwnerPomar, c.owner);
        EXPECT_EQ(page->forumType, 13);
        EXPECT_FALSE(page->isAnonymous);
        EXPECT_FALSE(page->deleteBlock || page->modelBlock);
        EXPECT_EQ(page->title(), "");
        EXPECT_EQ(requestsTo("forumReply/floorShow").back().parameter("forumReplyId"), c.floorId);
        // After popping back, the notice keeps its place in the list.
        screen->navigationController()->popViewController(false);
        driver.settle();
        // The notice keeps its row and its look.
        EXPECT_EQ(rows(), (std::vector<int64_t>{1, 2}));
    }
}

// The quote of notice 2 resolves with forumReplyId 72 but opens topic 33 itself even with an empty
// frList, carrying the topic's owner, anonymity 1 and section 13.
TEST_F(ForumNoticesTest, TheQuoteOpensTheTopic)
{
    openNotices();
    Json reply = resolved(72, false, 1);
    replyJson("forum/forumAndFloor", reply.dump());
    driver.tap(*cellAt(1)->noticeLabel);
    finishRequests();
    EXPECT_EQ(sent(requestsTo("forumMsgPush/changeStatus").back()), (Params{{"fmpId", "2"}}));
    EXPECT_EQ(sent(requestsTo("forum/forumAndFloor").back()), (Params{{"forumReplyId", "72"}}));
    auto* detail = dynamic_cast<ForumDetailViewController*>(driver.topScreen());
    ASSERT_TRUE(detail) << driver.dump();
    EXPECT_EQ(detail->title(), "主题帖");
    ASSERT_TRUE(detail->model);
    EXPECT_EQ(detail->model->ID, 33);
    EXPECT_EQ(detail->model->pomar, "100009");
    EXPECT_EQ(detail->model->anonymous, 1);
    EXPECT_GT(detail->model->contentHeight(), 0);
    EXPECT_EQ(detail->forumType, 13);
}

// Each bad resolve leaves the notice list on top with one hint and the HUD hidden: null data on
// either path or an empty floor list on the row path show 帖子不存在或已删除, a refusal shows its own
// message, and transport failures show the error's description.
TEST_F(ForumNoticesTest, ABadResolveShowsAHintAndOpensNothing)
{
    openNotices();
    struct Case {
        const char* name;
        CannedReply reply;
        bool floor;  // a row (needs a floor) or the quote (the topic alone)
        std::vector<std::string> hints;
    };
    const Case cases[] = {
        {"data null", CannedReply::json(R"({"success": 1, "message": "", "data": null})"), true, {"帖子不存在或已删除"}},
        {"data null, quote", CannedReply::json(R"({"success": 1, "message": "", "data": null})"), false, {"帖子不存在或已删除"}},
        {"empty frList", CannedReply::json(resolved(41, false).dump()), true, {"帖子不存在或已删除"}},
        {"refused", CannedReply::json(R"({"success": 0, "message": "帖子已删除", "data": null})"), false, {"帖子已删除"}},
        {"not JSON", CannedReply::malformedJson(), true, {}},
        {"status 500", CannedReply::failure(500), false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server().reply("POST", "/a2a/forum/forumAndFloor", c.reply);
        if (c.floor) {
            driver.selectRow(0, 0, screen->tableView.get());
        } else {
            driver.tap(*cellAt(0)->noticeLabel);
        }
        finishRequests();
        EXPECT_EQ(driver.topScreen(), screen.get());
        const auto shown = hints();
        if (c.hints.empty()) {
            EXPECT_EQ(shown.size(), 1u);  // the error's description
        } else {
            EXPECT_EQ(shown, c.hints);
        }
        EXPECT_FALSE(HUD(*screen) && !HUD(*screen)->isHidden());
        clearHints();
    }
}

// The reply button marks notice 2 read and opens the bar addressed to its replier's name as
// stored, [:D] marker included.
TEST_F(ForumNoticesTest, TheReplyButtonAnswersTheReplierInline)
{
    openNotices();
    driver.tap(*cellAt(1)->noticeBtn);
    finishRequests();
    EXPECT_EQ(sent(requestsTo("forumMsgPush/changeStatus").back()), (Params{{"fmpId", "2"}}));
    auto bar = screen->commentToolBar();
    EXPECT_EQ(bar->alpha(), 1);
    EXPECT_TRUE(bar->inputTextView()->isFirstResponder());
    EXPECT_EQ(bar->inputTextView()->placeHolder(), "回复\u2068小北[:D]\u2069:");

    // Nothing written, or only spaces: nothing is sent, the bar stays up with the keyboard.
    for (const char* blank : {"", "  ", "\xE3\x80\x80"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(blank)));
        driver.type(*bar->inputTextView(), blank);
        driver.pressReturn(*bar->inputTextView());
        finishRequests();
        EXPECT_TRUE(requestsTo("forumReplyMutual/publish").empty());
        EXPECT_EQ(bar->alpha(), 1);
        EXPECT_TRUE(bar->inputTextView()->isFirstResponder());
        driver.clearText(*bar->inputTextView());
    }
    // Calling didSendText directly with a space publishes nothing and shows no hint.
    screen->didSendText(" ");
    finishRequests();
    EXPECT_TRUE(requestsTo("forumReplyMutual/publish").empty());
    EXPECT_TRUE(hints().empty());

    // Refused: the text stays.
    replyJson("forumReplyMutual/publish", R"({"success": 0, "message": "内容含有敏感词"})");
    driver.type(*bar->inputTextView(), "同去");
    driver.pressReturn(*bar->inputTextView());
    finishRequests();
    EXPECT_EQ(hints(), std::vector<std::string>{"内容含有敏感词"});
    EXPECT_EQ(bar->inputTextView()->text(), "同去");
    clearHints();

    // Pressing return alone resends the kept text, with notice 2's parentId 72 as forumReplyId and
    // its forumType 12; success shows 评论成功, empties and hides the bar, and leaves the list without
    // a reload.
    replyJson("forumReplyMutual/publish", R"({"success": 1, "message": ""})");
    driver.pressReturn(*bar->inputTextView());
    finishRequests();
    EXPECT_EQ(sent(requestsTo("forumReplyMutual/publish").back()), (Params{{"content", "同去"},
                                                                          {"forumReplyId", "72"},
                                                                          {"forumType", "12"},
                                                                          {"toPomar", "100003"},
                                                                          {"toUserName", "小北[:D]"}}));
    EXPECT_EQ(hints(), std::vector<std::string>{"评论成功"});
    EXPECT_EQ(bar->inputTextView()->text(), "");
    EXPECT_EQ(bar->alpha(), 0);
    EXPECT_EQ(requestsTo("forumMsgPush/pushOut").size(), 1u);  // no reload
}

// The avatar opens the replier's profile (100003); after popping it, the chat button opens a chat
// keyed by GetHxKey of that pomar, titled with the name as stored, with a delegate set.
TEST_F(ForumNoticesTest, TheAvatarAndTheChatButtonOpenTheReplier)
{
    openNotices();
    driver.tap(*cellAt(0)->headImageView);
    driver.settle();
    ASSERT_EQ(profiles->size(), 1u);
    EXPECT_EQ(profiles->front()->pomar, "100003");
    screen->navigationController()->popViewController(false);
    driver.settle();

    driver.tap(*cellAt(0)->sendMessageBtn);
    driver.settle();
    ASSERT_EQ(chats->size(), 1u);
    EXPECT_EQ(chats->front()->chatter, TvTools::GetHxKey("100003"));
    EXPECT_EQ(chats->front()->pomar, "100003");
    EXPECT_EQ(chats->front()->title(), "小北[:D]");
    EXPECT_TRUE(chats->front()->delegate.lock());
    EXPECT_EQ(driver.topScreen(), chats->front().get());
}

TEST_F(ForumNoticesTest, TheEmptiedBarIsOneLineAgain)
{
    openNotices();
    replyJson("forumReplyMutual/publish", R"({"success": 1, "message": ""})");
    // Each send in the shared check reopens the bar from notice 2's reply button; three publishes
    // are expected in all.
    testing_support::expectTheEmptiedBarIsOneLineAgain(
        driver,
        [&] {
            driver.tap(*cellAt(1)->noticeBtn);
            finishRequests();
            return screen->commentToolBar();
        },
        [&] { finishRequests(); });
    EXPECT_EQ(requestsTo("forumReplyMutual/publish").size(), 3u);
}

}  // namespace
