/*
 * Drives ForumFloorDetailVc end to end against the canned server from TopicDetailTest. openPage
 * pushes the page with what an opener sets, finishRequests lets its floorShow load finish, and the
 * tests then tap the cell, type into the comment bar and check requests, hints and navigation.
 * SetUp answers floorShow with three sub-replies, of which index 1 belongs to the logged-in
 * member, matching the three inline replies makeFloor builds. The cases cover the target a
 * prepared page opens with, how the text, comment button and lines retarget the bar, publishing,
 * deleting a sub-reply or one's own floor, chat, and failed loads.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "circles/floor/ForumFloorDetailVc.h"
#include "foundation/account/TvTools.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "platform/ui/LoadingOverlay.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PopupSheet.h"
#include "tests/circles/detail/TopicDetailTestSupport.h"
#include "tests/support/CommentBarChecks.h"

using namespace topic_detail_testing;
using platform::Json;
using testing_support::CannedReply;
using testing_support::RecordedRequest;

namespace {

// Sub-reply i of floor 5: by 小北 (100003) to the floor's author, the one at `own` by the logged-in 小月 (100001).
Json subReply(int i, int own = -1)
{
    // Only the index equal to own becomes the member's own; the default -1 matches no index, so
    // every line then comes from 小北, and the ids 500 + i are the mutual ids tests pass to
    // setForumReplyMutualId.
    const bool mine = i == own;
    return {{"id", 500 + i},
            {"fromPomar", mine ? "100001" : "100003"},
            {"userName", mine ? "小月" : "小北"},
            {"toPomar", "100002"},
            {"toUserName", "阿青"},
            {"content", "第" + std::to_string(i + 1) + "条"},
            {"forumReplyId", 5}};
}

// Wraps count sub-replies in the success envelope that floorShow is answered with.
Json subReplies(int count, int own = -1)
{
    Json data = Json::array();
    for (int i = 0; i < count; ++i) {
        data.push_back(subReply(i, own));
    }
    return {{"success", 1}, {"code", 1}, {"message", ""}, {"data", data}};
}

class FloorPageTest : public TopicDetailTest {
protected:
    void SetUp() override
    {
        TopicDetailTest::SetUp();
        // Each test starts with this answer; tests that publish or delete replace it so the reload
        // that follows can be counted.
        replyJson("forumReply/floorShow", subReplies(3, 1).dump());
    }

    // Floor 5 of 阿青 (100002), or of the logged-in member, with its inline replies.
    FloorDataModelPtr makeFloor(bool own = false)
    {
        // Floor 5 with three inline replies, owned by 阿青 unless own is set.
        FloorSpec spec;
        spec.id = 5;
        spec.replies = 3;
        if (own) {
            spec.pomar = "100001";
        }
        auto floor = FloorDataModel::fromJson(floorJson(spec));
        // The own floor also gets the member's name, which the placeholder on one's own floor is
        // expected to show.
        if (own) {
            floor->userName = "小月";
        }
        return floor;
    }

    // Pushes the page over a root screen and lets its load finish; `prepare` sets what an opener sets.
    std::shared_ptr<ForumFloorDetailVc> openPage(const FloorDataModelPtr& floor,
                                                 const std::function<void(ForumFloorDetailVc&)>& prepare = {})
    {
        // root is the screen the page must return to after its floor is deleted.
        root = std::make_shared<ui::ViewController>();
        showInTab(root);
        page = std::make_shared<ForumFloorDetailVc>();
        page->setFloorModel(floor);
        // forumType 12 is what the publish request is expected to carry.
        page->setForumType(12);
        page->setTopicOwnerPomar("100009");
        // prepare runs before the push because the page acts on its prepared target when it first
        // appears.
        if (prepare) {
            prepare(*page);
        }
        nav()->pushViewController(page, false);
        finishRequests();
        return page;
    }
    std::shared_ptr<FloorDetailCell> cell()
    {
        // Row 0 of section 0 is the floor cell.
        return std::dynamic_pointer_cast<FloorDetailCell>(page->tableView->cellForRowAtIndexPath({0, 0}));
    }
    bool inputOpen() const
    {
        // Open means the bar exists, is fully visible and its text view holds the keyboard; a
        // faded bar does not count.
        return page->hasCommentToolBar() && page->commentToolBar()->alpha() == 1 &&
               page->commentToolBar()->inputTextView()->isFirstResponder();
    }
    std::string placeholder() const { return page->commentToolBar()->inputTextView()->placeHolder(); }
    // Answers 小北's first sub-reply (the bar hides after every send).
    void send(const std::string& text)
    {
        driver.tap(*cell()->replyViewArray[0]);
        driver.settle();
        auto input = page->commentToolBar()->inputTextView();
        driver.type(*input, text);
        driver.pressReturn(*input);
        finishRequests();
    }

    std::shared_ptr<ForumFloorDetailVc> page;
};

// Each case prepares a target as an opener would: none keeps the bar closed, the floor's author or
// another member's sub-reply opens the keyboard, and one's own sub-reply (mutual id 501, index 1
// of SetUp's list) shows the delete sheet instead while still setting the placeholder.
TEST_F(FloorPageTest, EachPreparedStateOnFirstAppearance)
{
    struct Case {
        const char* name;
        std::string toUserName, toPomar;
        int64_t mutualId;
        bool input;
        bool sheet;
        std::string placeholder;
    };
    const Case cases[] = {
        {"nothing prepared", "", "", 0, false, false, ""},
        {"the floor's author", "阿青", "100002", 0, true, false, "回复\u2068阿青\u2069..."},
        {"another member's sub-reply", "小北", "100003", 500, true, false, "回复\u2068小北\u2069..."},
        {"one's own sub-reply", "小月", "100001", 501, false, true, "回复\u2068小月\u2069..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openPage(makeFloor(), [&](ForumFloorDetailVc& p) {
            p.setToUserName(c.toUserName);
            p.setToPomar(c.toPomar);
            p.setForumReplyMutualId(c.mutualId);
        });
        // Whatever is prepared, the load asks for the floor's id 5.
        EXPECT_EQ(requestsTo("forumReply/floorShow").back().parameter("forumReplyId"), "5");
        EXPECT_EQ(inputOpen(), c.input);
        auto sheet = driver.findOf<ui::PopupSheet>();
        EXPECT_EQ(bool(sheet), c.sheet);
        if (sheet) {
            EXPECT_EQ(sheet->title(), "删除评论?");
            ASSERT_EQ(sheet->choices().size(), 1u);
            EXPECT_EQ(sheet->choices()[0].title, "确定");
            EXPECT_TRUE(driver.hasText("取消"));
            // Cancelling keeps the sub-reply, and no delete answer is set up for this test.
            sheet->choose(ui::PopupSheet::kCancelIndex);
            driver.settle();
        }
        if (!c.placeholder.empty()) {
            EXPECT_EQ(placeholder(), c.placeholder);
        } else {
            EXPECT_FALSE(page->hasCommentToolBar() && page->commentToolBar()->alpha() > 0);
        }
        // Coming back to the page opens nothing again.
        page->cancleInputThings();
        driver.settle();
        nav()->pushViewController(std::make_shared<ui::ViewController>(), false);
        driver.settle();
        nav()->popViewController(false);
        driver.settle();
        EXPECT_FALSE(inputOpen());
        EXPECT_FALSE(driver.findOf<ui::PopupSheet>());
        EXPECT_EQ(page->toPomar, c.toPomar);
        // Popping the page back to root lets the next case push a fresh one.
        nav()->popViewController(false);
        driver.settle();
    }
}

TEST_F(FloorPageTest, TheTextTheCommentButtonAndALineSetTheTarget)
{
    openPage(makeFloor());
    ASSERT_EQ(page->replyModel->data.size(), 3u);
    driver.tap(*cell()->replyContentLabel);
    driver.settle();
    EXPECT_TRUE(inputOpen());
    EXPECT_EQ((std::tuple{page->toUserName, page->toPomar, page->forumReplyMutualId}), (std::tuple{"阿青", "100002", 0}));
    EXPECT_EQ(placeholder(), "回复\u2068阿青\u2069...");

    driver.tap(*cell()->replyViewArray[2]);
    driver.settle();
    EXPECT_EQ((std::tuple{page->toUserName, page->toPomar, page->forumReplyMutualId}), (std::tuple{"小北", "100003", 502}));
    EXPECT_EQ(placeholder(), "回复\u2068小北\u2069...");

    driver.tap(*cell()->commentBtn);
    driver.settle();
    EXPECT_EQ((std::tuple{page->toUserName, page->toPomar, page->forumReplyMutualId}), (std::tuple{"阿青", "100002", 0}));

    // One's own sub-reply: the sheet, not the keyboard; the placeholder still names oneself.
    page->cancleInputThings();
    driver.settle();
    driver.tap(*cell()->replyViewArray[1]);
    driver.settle();
    EXPECT_FALSE(inputOpen());
    ASSERT_TRUE(driver.findOf<ui::PopupSheet>());
    EXPECT_EQ(placeholder(), "回复\u2068小月\u2069...");
    driver.findOf<ui::PopupSheet>()->choose(ui::PopupSheet::kCancelIndex);
    driver.settle();
    // Cancelling the sheet must send no delMutual request.
    EXPECT_TRUE(requestsTo("forumReplyMutual/delMutual").empty());

    // A touch on the table closes the input.
    driver.tap(*cell()->replyContentLabel);
    driver.settle();
    // The table's touch block is called directly; half a second later the bar has faded to alpha
    // 0.
    page->tableView->touchesBLock()("Touches began");
    driver.advance(0.5);
    EXPECT_EQ(page->commentToolBar()->alpha(), 0);
}

// On one's own floor the button reads 删除, but tapping the text addresses oneself (100001, mutual
// id 0), shows no sheet and sends no floor delete.
TEST_F(FloorPageTest, OnesOwnFloorTextAddressesOneselfWithoutDeleting)
{
    openPage(makeFloor(true));
    EXPECT_EQ(cell()->chatBtn->currentTitle(), "删除");
    driver.tap(*cell()->replyContentLabel);
    driver.settle();
    EXPECT_TRUE(inputOpen());
    EXPECT_FALSE(driver.findOf<ui::PopupSheet>());
    EXPECT_EQ(page->toPomar, "100001");
    EXPECT_EQ(page->forumReplyMutualId, 0);
    EXPECT_EQ(placeholder(), "回复\u2068小月\u2069...");
    EXPECT_TRUE(requestsTo("forumReply/delReply").empty());
}

// A refused publish shows its message, keeps the text, leaves frmList at 3 and calls no model
// block. An accepted one sends exactly content, forumReplyId 5, forumType 12 and the target,
// appends the answered record id 777, reports the same floor pointer once, reloads and redraws 4
// lines.
TEST_F(FloorPageTest, PublishingAppendsTheMappedReplyAndReloads)
{
    auto floor = makeFloor();
    std::vector<FloorDataModelPtr> reported;
    openPage(floor, [&](ForumFloorDetailVc& p) {
        p.setToUserName("小北");
        p.setToPomar("100003");
        p.setForumReplyMutualId(500);
        p.setModelBlock([&reported](const FloorDataModelPtr& f) { reported.push_back(f); });
    });
    // Refused: the hint, the text kept, nothing added.
    replyJson("forumReplyMutual/publish", R"({"success": 0, "message": "内容含有敏感词"})");
    send("你好😀");
    EXPECT_EQ(hints(), std::vector<std::string>{"内容含有敏感词"});
    EXPECT_EQ(page->commentToolBar()->inputTextView()->text(), "你好😀");
    EXPECT_EQ(floor->frmList.size(), 3u);
    EXPECT_TRUE(reported.empty());
    clearHints();

    replyJson("forumReplyMutual/publish",
              Json{{"success", 1}, {"data", {{"id", 777}, {"userName", "小月"}, {"content", "好的"}}}}.dump());
    replyJson("forumReply/floorShow", subReplies(4).dump());
    // The refused text is still in the bar, so it is cleared before the next send.
    page->commentToolBar()->inputTextView()->setText("");
    send("好的");
    auto requests = requestsTo("forumReplyMutual/publish");
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(sent(requests[1]), (Params{{"content", "好的"},
                                         {"forumReplyId", "5"},
                                         {"forumType", "12"},
                                         {"toPomar", "100003"},
                                         {"toUserName", "小北"}}));
    ASSERT_EQ(floor->frmList.size(), 4u);
    EXPECT_EQ(floor->frmList.back()->ID, 777);
    EXPECT_EQ(reported, std::vector<FloorDataModelPtr>{floor});
    // Two loads: the first on opening, the second after the accepted publish.
    EXPECT_EQ(requestsTo("forumReply/floorShow").size(), 2u);
    EXPECT_EQ(cell()->replyViewArray.size(), 4u);
    EXPECT_EQ(page->commentToolBar()->inputTextView()->text(), "");
    EXPECT_FALSE(page->commentToolBar()->inputTextView()->isFirstResponder());
    EXPECT_FALSE(HUD(*page) && !HUD(*page)->isHidden());

    // An empty or blank text sends nothing; the bar stays up with the keyboard.
    for (const char* blank : {"", "  ", "\xE3\x80\x80"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(blank)));
        page->commentToolBar()->inputTextView()->setText("");
        send(blank);
        EXPECT_TRUE(page->commentToolBar()->inputTextView()->isFirstResponder());
        EXPECT_DOUBLE_EQ(page->commentToolBar()->alpha(), 1);
        EXPECT_FALSE(HUD(*page) && !HUD(*page)->isHidden());
    }
    // Calling didSendText directly with a space skips the keyboard path, and the publish count
    // stays at 2.
    page->didSendText(" ");
    finishRequests();
    EXPECT_EQ(requestsTo("forumReplyMutual/publish").size(), 2u);
}

// Index 1 gets id 501 to match the prepared mutual id; confirming the sheet with choice 0 sends
// delMutual with only that id, drops the record from frmList, calls the model block once and
// reloads to 2 lines.
TEST_F(FloorPageTest, OnesOwnSubReplyIsDeletedThroughTheSheet)
{
    auto floor = makeFloor();
    floor->frmList[1]->ID = 501;
    int changes = 0;
    openPage(floor, [&](ForumFloorDetailVc& p) {
        p.setToUserName("小月");
        p.setToPomar("100001");
        p.setForumReplyMutualId(501);
        p.setModelBlock([&changes](const FloorDataModelPtr&) { ++changes; });
    });
    replyJson("forumReplyMutual/delMutual", R"({"success": 1, "message": ""})");
    replyJson("forumReply/floorShow", subReplies(2).dump());
    auto sheet = driver.findOf<ui::PopupSheet>();
    ASSERT_TRUE(sheet);
    sheet->choose(0);
    finishRequests();
    auto requests = requestsTo("forumReplyMutual/delMutual");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(sent(requests[0]), (Params{{"forumReplyMutualId", "501"}}));
    EXPECT_EQ(floor->frmList.size(), 2u);
    EXPECT_TRUE(std::none_of(floor->frmList.begin(), floor->frmList.end(), [](auto& r) { return r->ID == 501; }));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(requestsTo("forumReply/floorShow").size(), 2u);
    EXPECT_EQ(cell()->replyViewArray.size(), 2u);
    EXPECT_TRUE(hints().empty());

    // Refused: its message, nothing changes.
    replyJson("forumReplyMutual/delMutual", R"({"success": 0, "message": "只能删除自己的回复"})");
    // Calling deleteSubReply directly repeats the request without the sheet; a refusal shows its
    // message and the change count stays at 1.
    page->deleteSubReply();
    finishRequests();
    EXPECT_EQ(hints(), std::vector<std::string>{"只能删除自己的回复"});
    EXPECT_EQ(changes, 1);
}

// Opened from the topic (row 4 and a delete block) or from a notice (neither), the page asks with
// a sheet, shows 删除成功 on success and pops to root between 0.9 and 1.1 seconds after the reply;
// only the topic path reports row 4.
TEST_F(FloorPageTest, DeletingOnesOwnFloorAsksFirstThenReportsAndLeavesASecondLater)
{
    for (bool fromNotice : {false, true}) {
        SCOPED_TRACE(fromNotice ? "opened from a notice" : "opened from the topic");
        server().clearRequests();
        std::vector<int64_t> deleted;
        openPage(makeFloor(true), [&](ForumFloorDetailVc& p) {
            if (!fromNotice) {
                p.setRow(4);
                p.setDeleteBlock([&deleted](int64_t row) { deleted.push_back(row); });
            }
        });
        replyJson("forumReply/delReply", R"({"success": 1, "message": ""})");
        // The button asks first; cancelling sends nothing and keeps the page.
        driver.tap(*cell()->chatBtn);
        driver.settle();
        ASSERT_TRUE(driver.findOf<ui::PopupSheet>()) << driver.dump();
        EXPECT_TRUE(driver.hasText("确定删除?"));
        driver.tap("取消");
        driver.settle();
        finishRequests();
        EXPECT_TRUE(requestsTo("forumReply/delReply").empty());
        EXPECT_EQ(driver.topScreen(), page.get());
        driver.tap(*cell()->chatBtn);
        driver.settle();
        driver.tap("确定");
        // The reply, without letting the clock run (the page leaves on it).
        ASSERT_TRUE(waitForTransfers());
        settle();
        EXPECT_FALSE(driver.findOf<ui::PopupSheet>());
        EXPECT_EQ(sent(requestsTo("forumReply/delReply").back()), (Params{{"forumReplyId", "5"}}));
        EXPECT_EQ(hints(), std::vector<std::string>{"删除成功"});
        EXPECT_EQ(deleted, fromNotice ? std::vector<int64_t>{} : std::vector<int64_t>{4});
        // At 0.9 seconds the page is still on top, and 0.2 seconds later it is gone, which bounds
        // when it leaves.
        driver.advance(0.9);
        EXPECT_EQ(driver.topScreen(), page.get());
        driver.advance(0.2);
        driver.settle();
        EXPECT_EQ(driver.topScreen(), root.get());
        clearHints();
    }
    // Refused: the message, the page stays.
    openPage(makeFloor(true));
    replyJson("forumReply/delReply", R"({"success": 0, "message": "只能删除自己的回复"})");
    driver.tap(*cell()->chatBtn);
    driver.settle();
    driver.tap("确定");
    finishRequests();
    EXPECT_EQ(hints(), std::vector<std::string>{"只能删除自己的回复"});
    driver.advance(1.5);
    EXPECT_EQ(driver.topScreen(), page.get());
}

// On another member's floor the button reads 聊天 and opens a one-to-one chat keyed by GetHxKey of
// the author's pomar, titled with the author's name, with the page as its delegate.
TEST_F(FloorPageTest, TheChatButtonOpensAChatWithTheFloorsAuthor)
{
    openPage(makeFloor());
    EXPECT_EQ(cell()->chatBtn->currentTitle(), "聊天");
    driver.tap(*cell()->chatBtn);
    driver.settle();
    ASSERT_EQ(chats->size(), 1u);
    const auto& chat = chats->front();
    EXPECT_EQ(chat->chatter, TvTools::GetHxKey("100002"));
    EXPECT_FALSE(chat->isGroup);
    EXPECT_EQ(chat->pomar, "100002");
    EXPECT_EQ(chat->title(), "阿青");
    EXPECT_EQ(chat->delegate.lock().get(), static_cast<ChatViewControllerDelegate*>(page.get()));
    EXPECT_EQ(driver.topScreen(), chat.get());
    EXPECT_TRUE(requestsTo("forumReply/delReply").empty());
}

// Each failure reloads over an existing list of three: a refusal shows its message, success with
// null data shows 网络错误, and malformed JSON or status 500 show no hint; all keep the three lines
// and the HUD hidden.
TEST_F(FloorPageTest, ABadSubReplyListKeepsTheLinesShown)
{
    openPage(makeFloor());
    ASSERT_EQ(page->replyModel->data.size(), 3u);
    struct Case {
        const char* name;
        CannedReply reply;
        std::vector<std::string> hints;
    };
    const Case cases[] = {
        {"refused", CannedReply::json(R"({"success": 0, "message": "楼层不存在"})"), {"楼层不存在"}},
        {"data null", CannedReply::json(R"({"success": 1, "data": null})"), {"网络错误"}},
        {"not JSON", CannedReply::malformedJson(), {}},
        {"status 500", CannedReply::failure(500), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server().reply("POST", "/a2a/forumReply/floorShow", c.reply);
        page->loadData();
        finishRequests();
        EXPECT_EQ(hints(), c.hints);
        ASSERT_TRUE(page->replyModel);
        EXPECT_EQ(page->replyModel->data.size(), 3u);
        EXPECT_EQ(cell()->replyViewArray.size(), 3u);
        EXPECT_FALSE(HUD(*page) && !HUD(*page)->isHidden());
        clearHints();
    }
}

TEST_F(FloorPageTest, TheEmptiedBarIsOneLineAgainAndTheNextReplyOpensAtOneLine)
{
    openPage(makeFloor());
    replyJson("forumReplyMutual/publish",
              Json{{"success", 1}, {"data", {{"id", 777}, {"userName", "小月"}, {"content", "好的"}}}}.dump());
    replyJson("forumReply/floorShow", subReplies(4).dump());
    testing_support::expectTheEmptiedBarIsOneLineAgain(
        driver,
        [&] {
            driver.tap(*cell()->replyViewArray[0]);
            driver.settle();
            return page->commentToolBar();
        },
        [&] { finishRequests(); });
    EXPECT_EQ(requestsTo("forumReplyMutual/publish").size(), 3u);
}

}  // namespace
