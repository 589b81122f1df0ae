/*
 * Tests ReplyDetailVC, the comment-detail screen, together with its QvNewsAllReplyCell. The tests
 * cover who a reply is aimed at, publishing and deleting replies in each of the three kinds (0, 1
 * and 2) against each kind's own endpoint, deleting the comment itself, the chat button, and the
 * cell's layout. The fixture logs in as member kMe and fills the chat route with RecordingChat.
 * openDetail pushes the screen as the comments screen does, with row 3, and with blocks that
 * record changed models and deleted rows into shared vectors. makeComment builds comment 1 with
 * four replies. Two of them are the member's own, and one of those has an id without digits.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "foundation/text/ConvertToCommonEmoticonsHelper.h"
#include "foundation/text/NSDate.h"
#include "foundation/requests/TvHttpTool.h"
#include "foundation/account/TvuserInfoTool.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "foundation/text/IsolatedText.h"
#include "news/comments/ReplyDetailVC.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Json.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PopupOverlay.h"
#include "platform/ui/PopupSheet.h"
#include "tests/news/comments/CommentsTest.h"
#include "tests/support/CommentBarChecks.h"
#include "tests/support/ResettingServer.h"

using namespace comments_testing;
using platform::Json;
using testing_support::CannedReply;
using Params = std::vector<std::pair<std::string, std::string>>;

namespace {

// The logged-in member's number. Replies whose fromPomar equals it count as the member's own.
constexpr const char* kMe = "10086";
constexpr const char* kMyName = "林小月";

// Records what the chat route and the screen hand to the chat page, so a test can check the
// chatter, group flag, title, pomar and delegate.
class RecordingChat : public ui::ViewController, public routes::ChatViewController {
public:
    RecordingChat(std::string chatterName, bool group) : chatter(std::move(chatterName)), isGroup(group) {}
    std::string className() const override { return "RecordingChat"; }
    void setPomar(const std::string& value) override { pomar = value; }
    void setDelelgate(std::weak_ptr<ChatViewControllerDelegate> value) override { delegate = std::move(value); }
    std::string chatter;
    bool isGroup = false;
    std::string pomar;
    std::weak_ptr<ChatViewControllerDelegate> delegate;
};

// A reply under comment 1 of the news list form.
Json replyRecord(const std::string& id, const std::string& userName, const std::string& fromPomar,
               const std::string& content)
{
    // Both nrmId and oecmtrId are set to the same id, so kinds 0 and 2 find the same reply. Every
    // reply is aimed at 评论者1 (100001) and has a fixed creation time.
    return {{"nrmId", id},           {"oecmtrId", id},         {"userName", userName},
            {"fromPomar", fromPomar}, {"toUserName", "评论者1"}, {"toPomar", "100001"},
            {"content", content},     {"createTime", 1700000000000LL}};
}

// Comment 1 by 评论者1 (100001): a reply by 回复者0, one by the logged-in
// member (id 502), one by 回复者2 and one by the member whose id has no digits.
replyInnerModelPtr makeComment()
{
    // commentJson(1, 0) gives comment 1 with no replies. The fields set below are the ones kind 2
    // shows and sends: it displays 评审人 and 1600000000000, and it posts oecmtId 71.
    Json comment = commentJson(1, 0);
    comment["oecmtId"] = 71;
    comment["userName"] = "评审人";
    comment["userImg"] = "http://a/review.png";
    comment["createTime"] = 1600000000000LL;
    // The list order fixes the indices that tapReply uses: 0 is another member's reply, 1 is own
    // reply 502, 2 is 回复者2's reply 503, and 3 is the own reply whose id is "abc".
    comment["newsReplyMutualList"] = Json::array({replyRecord("501", "回复者0", "200000", "第一条回复"),
                                                  replyRecord("502", kMyName, kMe, "我自己的回复"),
                                                  replyRecord("503", "回复者2", "200002", "第三条回复"),
                                                  replyRecord("abc", kMyName, kMe, "没有编号的回复")});
    return replyInnerModel::fromJson(comment);
}

class CommentDetailTest : public CommentsTest {
protected:
    void SetUp() override
    {
        CommentsTest::SetUp();
        logInAs(Json{{"pomar", kMe}, {"userName", kMyName}, {"message", "TOKEN"}});
        // The factory captures the shared vector rather than this, so it holds the log itself.
        auto log = chats;
        routes::fill<routes::ChatViewController>([log](const std::string& chatter, bool isGroup) {
            auto chat = std::make_shared<RecordingChat>(chatter, isGroup);
            log->push_back(chat);
            return routes::made<routes::ChatViewController>(chat);
        });
    }

    static void logInAs(const Json& record)
    {
        // The record is saved before login is called, so login sees the pomar and userName being
        // tested.
        TvuserInfoTool::SaveUserInfo(record);
        TvuserInfoTool::login();
    }

    // An empty name, an empty pomar or a zero id leaves the matching setter uncalled. This is how
    // the screen is opened with no target.
    struct Opening {
        std::string toUserName;
        std::string toPomar;
        int64_t forumReplyMutualId;  // no initialiser: `{}` gives 0 in the default argument
    };
    // Pushes the detail of `comment` as the comments screen does, row 3.
    std::shared_ptr<ReplyDetailVC> openDetail(const replyInnerModelPtr& comment, uint64_t kind = 0,
                                              const Opening& target = {})
    {
        // Every setter runs before the push, so the screen's first layout already knows its kind,
        // model and target.
        auto screen = std::make_shared<ReplyDetailVC>();
        screen->setReplytype(kind);
        screen->setModel(comment);
        screen->setTitle("评论详情");
        if (!target.toUserName.empty()) {
            screen->setToUserName(target.toUserName);
        }
        if (!target.toPomar.empty()) {
            screen->setToPomar(target.toPomar);
        }
        if (target.forumReplyMutualId != 0) {
            screen->setForumReplyMutualId(target.forumReplyMutualId);
        }
        // The delete block later reports this row, which is why the comment-delete test expects
        // {3}.
        screen->setRow(3);
        // The blocks capture copies of the shared pointers, so they record into the vectors the
        // tests read.
        auto changed = changedModels;
        auto deleted = deletedRows;
        screen->setModelBlock([changed](const replyInnerModelPtr& model) { changed->push_back(model); });
        screen->setDeleteBlock([deleted](int64_t row) { deleted->push_back(row); });
        root->navigationController()->pushViewController(screen, false);
        driver.settle();
        return screen;
    }
    // Null whenever the top screen is not a ReplyDetailVC, for example after a pop or a pushed
    // profile.
    ReplyDetailVC* top() { return dynamic_cast<ReplyDetailVC*>(driver.topScreen()); }
    std::shared_ptr<QvNewsAllReplyCell> cell(ReplyDetailVC& screen)
    {
        // The screen has a single row, so the cell is always row 0 of section 0.
        return std::dynamic_pointer_cast<QvNewsAllReplyCell>(screen.tableView->cellForRowAtIndexPath({0, 0}));
    }
    // Taps reply `index` of the shown cell off its names (at its right end).
    void tapReply(ReplyDetailVC& screen, size_t index)
    {
        auto shown = cell(screen);
        ASSERT_TRUE(shown);
        ASSERT_LT(index, shown->replyViewArray.size());
        const auto& label = *shown->replyViewArray[index];
        // The tap lands 3 points inside the label's right end and 5 points down, converted to
        // window coordinates. This hits the reply line rather than the names at its start.
        driver.check(driver.tapAt(label.convertPointToView(ui::Point(label.bounds().width() - 3, 5), nullptr)),
                     "reply " + std::to_string(index));
        driver.settle();
    }
    // Types into the bar a tap brought up and presses return.
    void send(ReplyDetailVC& screen, const std::string& text)
    {
        auto input = screen.commentToolBar()->inputTextView();
        // Any text left from an earlier case is cleared first, so only the given text is sent.
        driver.clearText(*input);
        driver.type(*input, text);
        pressReturn(screen);
    }
    void pressReturn(ReplyDetailVC& screen)
    {
        driver.pressReturn(*screen.commentToolBar()->inputTextView());
        driver.settle();
        // Waiting for the requests lets the reply's effects be asserted right after a send.
        finishRequests();
    }
    // Taps the comment's text, which brings the bar up to answer the comment.
    void tapComment()
    {
        // "第1条评论" is the content of comment 1 as commentJson builds it.
        driver.tap("第1条评论");
        driver.settle();
    }
    std::vector<std::string> replyTexts(ReplyDetailVC& screen)
    {
        std::vector<std::string> texts;
        auto shown = cell(screen);
        for (const auto& label : shown->replyViewArray) {
            // Reads the text each reply label shows, in list order.
            texts.push_back(label->textContainer()->text());
        }
        return texts;
    }
    std::string lastHint()
    {
        auto shown = hints();
        // Returns an empty string when no hint has been shown.
        return shown.empty() ? "" : shown.back();
    }
    bool keyboardUp() const { return ui::Keyboard::shared().isVisible(); }

    // Shared so that blocks given to screens which may outlive a test case still record into
    // vectors the fixture owns.
    std::shared_ptr<std::vector<replyInnerModelPtr>> changedModels = std::make_shared<std::vector<replyInnerModelPtr>>();
    std::shared_ptr<std::vector<int64_t>> deletedRows = std::make_shared<std::vector<int64_t>>();
    std::shared_ptr<std::vector<std::shared_ptr<RecordingChat>>> chats =
        std::make_shared<std::vector<std::shared_ptr<RecordingChat>>>();
};

// ---- The reply target ------------------------------------------------------------------------

TEST_F(CommentDetailTest, OpenedWithoutANameTheBarWaitsForATapOnTheCommentOrAReply)
{
    auto comment = makeComment();
    auto screen = openDetail(comment);
    EXPECT_EQ(screen->title(), "评论详情");
    EXPECT_FALSE(keyboardUp());
    // No input bar exists until a tap chooses a target.
    EXPECT_FALSE(screen->hasCommentToolBar());
    EXPECT_TRUE(driver.hasText("第1条评论")) << driver.dump();
    EXPECT_FALSE(driver.hasText("输入评论..."));

    struct Case {
        const char* name;
        std::function<void()> tap;
        const char* toPomar;
        const char* toUserName;
        int64_t id;
        const char* placeHolder;
        bool sheet;
    };
    // Tapping the comment aims at its author with id 0. Tapping another member's reply aims at
    // that reply's author and id. Tapping an own reply with a numeric id offers deletion in a
    // sheet instead of the keyboard. The placeholder wraps the name in U+2068 and U+2069 isolate
    // marks.
    const Case cases[] = {
        {"the comment", [&] { driver.tap("第1条评论"); }, "100001", "评论者1", 0, "我也说一句...", false},
        {"another member's reply", [&] { tapReply(*screen, 2); }, "200002", "回复者2", 503, "回复\u2068回复者2\u2069...", false},
        {"an own reply", [&] { tapReply(*screen, 1); }, kMe, kMyName, 502, "回复\u2068林小月\u2069...", true},
        // An id without digits is 0: answered like any reply, never offered for deletion.
        {"an own reply without an id", [&] { tapReply(*screen, 3); }, kMe, kMyName, 0, "回复\u2068林小月\u2069...", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.tap();
        driver.settle();
        EXPECT_EQ(screen->toPomar, c.toPomar);
        EXPECT_EQ(screen->toUserName, c.toUserName);
        EXPECT_EQ(screen->forumReplyMutualId, c.id);
        auto bar = screen->commentToolBar();
        EXPECT_EQ(bar->inputTextViewPlaceHolder(), c.placeHolder);
        auto sheet = driver.findOf<ui::PopupSheet>();
        // The sheet appears exactly in the own-reply case, and the keyboard appears in every other
        // case.
        EXPECT_EQ(bool(sheet), c.sheet);
        EXPECT_EQ(keyboardUp(), !c.sheet);
        if (c.sheet) {
            EXPECT_TRUE(driver.hasText("删除评论?"));
            ASSERT_EQ(sheet->choices().size(), 1u);
            EXPECT_EQ(sheet->choices()[0].title, "确定");
            EXPECT_TRUE(driver.hasText("取消"));
            // Cancelling dismisses the sheet without sending a delete.
            driver.tap("取消");
            driver.settle();
            EXPECT_FALSE(driver.findOf<ui::PopupSheet>());
        } else {
            EXPECT_DOUBLE_EQ(bar->alpha(), 1);
            EXPECT_TRUE(bar->inputTextView()->isFirstResponder());
            EXPECT_TRUE(driver.isVisible(*bar->inputTextView()));
        }
        // A touch on the table closes the input and fades the bar out over 0.4 seconds.
        ui::clearRecordedAnimations();
        // timesLabel lies inside the table, so tapping it counts as a touch on the table.
        driver.tap(*cell(*screen)->timesLabel);
        driver.settle();
        EXPECT_FALSE(keyboardUp());
        EXPECT_DOUBLE_EQ(bar->alpha(), 0);
        EXPECT_TRUE(std::any_of(ui::recordedAnimations().begin(), ui::recordedAnimations().end(),
                                [](const ui::AnimationRecord& a) { return a.duration == 0.4; }));
    }
    // No tap in these cases sends a delete or opens a profile.
    EXPECT_TRUE(requestsTo("news/reply/delete").empty());
    EXPECT_TRUE(profiles->empty());
}

TEST_F(CommentDetailTest, OpenedWithANameTheKeyboardComesUpOnceAndNotAfterAPushedScreen)
{
    auto comment = makeComment();
    // Opening with a name brings the keyboard up at once, with the placeholder for that name.
    auto screen = openDetail(comment, 0, {"回复者0", "200000", 501});
    EXPECT_TRUE(keyboardUp());
    auto bar = screen->commentToolBar();
    EXPECT_DOUBLE_EQ(bar->alpha(), 1);
    EXPECT_EQ(bar->inputTextViewPlaceHolder(), "回复\u2068回复者0\u2069...");
    // The bar: grey, in the screen's view, above a table of the screen's height less 64.
    const ui::Rect bounds = ui::Screen::bounds();
    EXPECT_EQ(bar->superview(), screen->view().get());
    EXPECT_EQ(bar->backgroundColor(), platform::Color::rgb(242, 242, 242));
    // The table is full width and the screen height less 64.
    EXPECT_EQ(screen->tableView->frame(), ui::Rect(0, 0, bounds.width(), bounds.height() - 64));
    EXPECT_EQ(screen->tableView->separatorStyle(), ui::TableViewCellSeparatorStyle::None);
    EXPECT_EQ(ui::PopupOverlay::defaultCancelText(), "取消");
    EXPECT_TRUE(ui::PopupOverlay::hidesOnTouchOutside());

    // The avatar opens the author's profile; coming back brings nothing up.
    driver.tap(*cell(*screen)->replyUserAvatar);
    driver.settle();
    EXPECT_EQ(*profiles, (std::vector<std::string>{"100001"}));
    EXPECT_EQ(screen->toUserName, "");
    root->navigationController()->popViewController(false);
    driver.settle();
    ASSERT_EQ(top(), screen.get());
    // Coming back does not raise the keyboard again, so it comes up only once per opening.
    EXPECT_FALSE(keyboardUp());
    // With the keyboard down the bar rests 44 high on the bottom edge, hidden.
    EXPECT_EQ(bar->frame(), ui::Rect(0, screen->view()->bounds().height() - 44, bounds.width(), 44));
    EXPECT_DOUBLE_EQ(bar->alpha(), 0);
    // The rest of the target stays for the next tap or send.
    EXPECT_EQ(screen->toPomar, "200000");
    EXPECT_EQ(screen->forumReplyMutualId, 501);
}

TEST_F(CommentDetailTest, OpenedOnAnOwnReplyTheDeleteSheetShowsAtOnce)
{
    // Aimed at the member's own reply 502 on opening, so the delete sheet replaces the keyboard.
    auto screen = openDetail(makeComment(), 0, {kMyName, kMe, 502});
    EXPECT_FALSE(keyboardUp());
    EXPECT_TRUE(driver.findOf<ui::PopupSheet>());
    EXPECT_TRUE(driver.hasText("删除评论?"));
    // A stored record without a member number owns nothing: the same reply is answered.
    driver.tap("取消");
    driver.settle();
    root->navigationController()->popViewController(false);
    driver.settle();
    // The new login record has no pomar.
    logInAs(Json{{"userName", kMyName}, {"message", "TOKEN"}});
    auto orphan = makeComment();
    // The comment's author number is cleared as well, so the member owns neither the reply nor the
    // comment. The keyboard comes up instead of the sheet, and the chat button keeps its message
    // image.
    orphan->pomar = "";
    auto again = openDetail(orphan, 0, {kMyName, kMe, 502});
    EXPECT_FALSE(driver.findOf<ui::PopupSheet>());
    EXPECT_TRUE(keyboardUp());
    EXPECT_EQ(again->commentToolBar()->inputTextViewPlaceHolder(), "回复\u2068林小月\u2069...");
    EXPECT_EQ(cell(*again)->chatBtn->currentImage()->name(), "community_detail_sendmsg");
}

TEST_F(CommentDetailTest, TheKeyboardsWillHideFadesTheBarUnlessTheEmojiPanelShows)
{
    auto screen = openDetail(makeComment(), 0, {"评论者1", "100001", 0});
    auto bar = screen->commentToolBar();
    ASSERT_TRUE(keyboardUp());
    // The emoji button: the panel takes the keyboard's place, the bar stays.
    driver.tap(*bar->faceButton());
    driver.settle();
    EXPECT_FALSE(keyboardUp());
    EXPECT_TRUE(bar->isEmojiShow());
    EXPECT_DOUBLE_EQ(bar->alpha(), 1);

    // A duration of 0.3 and a curve of 7, as the keyboard's will-hide notification would carry
    // them.
    const Json info = {{ui::kKeyboardAnimationDurationUserInfoKey, 0.3}, {ui::kKeyboardAnimationCurveUserInfoKey, 7}};
    // The panel flag is cleared first, because while it is set the will-hide notification leaves
    // the bar alone.
    bar->setIsEmojiShow(false);
    ui::clearRecordedAnimations();
    platform::NotificationCenter::defaultCenter().post(ui::kKeyboardWillHideNotification, {},
                                                       std::make_shared<Json>(info));
    driver.settle();
    EXPECT_DOUBLE_EQ(bar->alpha(), 0);
    ASSERT_FALSE(ui::recordedAnimations().empty());
    EXPECT_DOUBLE_EQ(ui::recordedAnimations().back().duration, 0.3);
    // The curve value 7 is expected shifted into bits 16 to 19 of the animation options, which is
    // what the mask 15 << 16 selects.
    EXPECT_EQ(ui::recordedAnimations().back().options & (15u << 16), 7u << 16);
}

// ---- Publishing ------------------------------------------------------------------------------

TEST_F(CommentDetailTest, PublishingInEachKindAppendsTheReplyAndReportsTheComment)
{
    struct Case {
        uint64_t kind;
        const char* path;
        Params params;  // answering 回复者2 of comment 1
        Json data;      // the new reply as the service sends it
    };
    // Each kind posts its own keys, compared in order. Kind 0 sends newsReplyId 1, and kind 2
    // sends oecmtId 71. Kind 1 sends impressCommentId 1 and also names the comment's author with
    // an avatar URL built from the service host and pomar 100001.
    const Case cases[] = {
        {0, "newsReplyMutual/publish", {{"newsReplyId", "1"}, {"toPomar", "200002"}, {"content", "同意[:D]"}},
         {{"nrmId", "900"}, {"userName", kMyName}, {"fromPomar", kMe}, {"toUserName", "回复者2"},
          {"toPomar", "200002"}, {"content", "同意[:D]"}}},
        // Impressions name the comment's author, whoever is answered.
        {1, "impressReplyApi/publish",
         {{"impressCommentId", "1"}, {"toPomar", "200002"}, {"content", "同意[:D]"}, {"toUserName", "评论者1"},
          {"toUserImg", "http://" + std::string(TvHttpTool::kServiceHost) + "/pictures/avatar/100001.png"}},
         {{"impressReplyId", "900"}, {"userName", kMyName}, {"pomar", kMe}, {"toUserName", "回复者2"},
          {"toPomar", "200002"}, {"content", "同意[:D]"}, {"impressCommentId", "1"}}},
        {2, "oeyApi/comment/reply", {{"oecmtId", "71"}, {"toPomar", "200002"}, {"content", "同意[:D]"}},
         {{"oecmtrId", "900"}, {"userName", kMyName}, {"fromPomar", kMe}, {"toUserName", "回复者2"},
          {"toPomar", "200002"}, {"content", "同意[:D]"}}},
    };
    // The system emoji for "[:D]" is typed, but the expected content is "同意[:D]". The screen turns
    // the emoji back into its code before sending.
    const std::string face = ConvertToCommonEmoticonsHelper::convertToSystemEmoticons(std::string("[:D]"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        server().clearRequests();
        changedModels->clear();
        replyJson(c.path, Json{{"success", 1}, {"message", "回复成功"}, {"data", c.data}}.dump());
        auto comment = makeComment();
        auto screen = openDetail(comment, c.kind);
        tapReply(*screen, 2);
        send(*screen, "同意" + face);

        auto requests = requestsTo(c.path);
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(sent(requests[0]), c.params);
        // Five replies: the four from makeComment plus the one the service returned.
        ASSERT_EQ(comment->newsReplyMutualList.size(), 5u);
        const auto& added = *comment->newsReplyMutualList.back();
        EXPECT_EQ(added.userName, kMyName);
        EXPECT_EQ(added.fromPomar, kMe);
        // For kind 2 the new reply's id is read from oecmtrId, and for kinds 0 and 1 from nrmId.
        EXPECT_EQ(c.kind == 2 ? added.oecmtrId : added.nrmId, "900");
        // The new line reads: sender, 回复, target, a colon, then the content. Each part is wrapped
        // in isolate marks, and the content shows the emoji.
        EXPECT_EQ(replyTexts(*screen).back(),
                  isolatedText(kMyName) + "回复" + isolatedText("回复者2") + ":" + isolatedText("同意" + face));
        ASSERT_EQ(changedModels->size(), 1u);
        // The model block receives the same comment pointer that was passed in, not a copy.
        EXPECT_EQ(changedModels->front(), comment);
        auto bar = screen->commentToolBar();
        EXPECT_EQ(bar->inputTextView()->text(), "");
        EXPECT_FALSE(keyboardUp());
        EXPECT_DOUBLE_EQ(bar->alpha(), 0);
        EXPECT_FALSE(HUD(*screen)->isShowing());

        // The target stays: the next text answers 回复者2 again without a tap.
        screen->didSendText("再说一句");
        finishRequests();
        requests = requestsTo(c.path);
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_EQ(requests[1].parameter("toPomar"), "200002");
        EXPECT_EQ(comment->newsReplyMutualList.size(), 6u);
        root->navigationController()->popViewController(false);
        driver.settle();
    }
}

TEST_F(CommentDetailTest, AFailedPublishSaysWhyKeepsTheTextAndChangesNothing)
{
    struct Case {
        const char* name;
        CannedReply reply;
        const char* hint;
    };
    const Case cases[] = {
        {"unsuccessful", CannedReply::json(R"({"success": 0, "message": "回复内容不能为空"})"), "回复内容不能为空"},
        {"not a dictionary", CannedReply::json(R"("ok")"), "网络错误"},
        {"not JSON", CannedReply::malformedJson(), "网络错误"},
        // Before, the bar vanished and nothing told the member the reply was lost.
        {"status 500", CannedReply::failure(500), "网络错误"},
        {"dropped", CannedReply::dropped(), "网络错误"},
    };
    auto comment = makeComment();
    auto screen = openDetail(comment, 0, {"评论者1", "100001", 0});
    // The text is typed once and must survive every failed case below.
    driver.type(*screen->commentToolBar()->inputTextView(), "留言");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server().reply("POST", "/a2a/newsReplyMutual/publish", c.reply);
        // The bar stays hidden after a failure until the next tap, with the text in it.
        tapComment();
        EXPECT_DOUBLE_EQ(screen->commentToolBar()->alpha(), 1);
        EXPECT_EQ(screen->commentToolBar()->inputTextView()->text(), "留言");
        pressReturn(*screen);
        // The hint is the service's message when there is one, and "网络错误" otherwise.
        EXPECT_EQ(lastHint(), c.hint);
        EXPECT_EQ(screen->commentToolBar()->inputTextView()->text(), "留言");
        EXPECT_DOUBLE_EQ(screen->commentToolBar()->alpha(), 0);
        EXPECT_FALSE(HUD(*screen)->isShowing());
        clearHints();
    }
    EXPECT_EQ(comment->newsReplyMutualList.size(), 4u);
    EXPECT_TRUE(changedModels->empty());
    auto requests = requestsTo("newsReplyMutual/publish");
    // One request per case, so no failure is sent a second time.
    ASSERT_EQ(requests.size(), 5u);
}

// Return in an empty or blank input sends nothing: the bar stays up with
// the keyboard for the text to come.
TEST_F(CommentDetailTest, AnEmptyOrBlankReplyIsNotSentAndTheInputKeepsTheKeyboard)
{
    for (uint64_t kind : {0, 1, 2}) {
        SCOPED_TRACE(kind);
        server().clearRequests();
        auto comment = makeComment();
        auto screen = openDetail(comment, kind, {"评论者1", "100001", 0});
        auto input = screen->commentToolBar()->inputTextView();
        ASSERT_TRUE(input->isFirstResponder()) << "opened to answer the comment";
        // An empty text, spaces, the escaped blank and a tab all count as blank.
        for (const char* blank : {"", "   ", "\xE3\x80\x80", "\t"}) {
            SCOPED_TRACE(testing::PrintToString(std::string(blank)));
            send(*screen, blank);
            EXPECT_TRUE(input->isFirstResponder());
            EXPECT_DOUBLE_EQ(screen->commentToolBar()->alpha(), 1);
            EXPECT_FALSE(HUD(*screen) && HUD(*screen)->isShowing());
        }
        // A direct didSendText with blanks sends nothing either.
        screen->didSendText("  ");
        finishRequests();
        for (const char* path : {"newsReplyMutual/publish", "impressReplyApi/publish", "oeyApi/comment/reply"}) {
            EXPECT_TRUE(requestsTo(path).empty()) << path;
        }
        EXPECT_TRUE(changedModels->empty());
        // Popping to the root between kinds clears the screens left from the previous kind.
        root->navigationController()->popToRootViewController(false);
        driver.settle();
    }
}

// A service that resets the connection after reading each request: the
// reply goes out once, on a connection an earlier load left open, and says it
// failed (before, it went out again on every idle connection, six times).
TEST_F(CommentDetailTest, AReplyWhoseConnectionIsResetGoesOutOnceAndSaysSo)
{
    auto comment = makeComment();
    auto screen = openDetail(comment, 0, {"评论者1", "100001", 0});
    testing_support::ResettingServer service;
    // The service host and port are pointed at the resetting server, so the reply reaches it.
    service.redirectServiceHost(std::string(TvHttpTool::kServiceHost) + ":" + TvHttpTool::kServicePort);
    // Six connections are left open and idle, and their ports are returned. The check below needs
    // the publish to use one of these ports.
    const std::set<int> idle = service.warmUp(6, testing_support::ResettingServer::Pool::MainLoop, false,
                                              "http://" + std::string(TvHttpTool::kServiceHost));
    tapComment();
    driver.type(*screen->commentToolBar()->inputTextView(), "同意");
    pressReturn(*screen);

    const auto requests = service.requestsTo("/a2a/newsReplyMutual/publish");
    // Exactly one request arrives, even though every connection is reset.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(idle.count(requests[0].remotePort), 1u);
    EXPECT_EQ(requests[0].parameter("content"), "同意");
    EXPECT_EQ(lastHint(), "网络错误");
    EXPECT_EQ(screen->commentToolBar()->inputTextView()->text(), "同意");
    EXPECT_FALSE(HUD(*screen)->isShowing());
    EXPECT_EQ(comment->newsReplyMutualList.size(), 4u);
    EXPECT_TRUE(changedModels->empty());
}

TEST_F(CommentDetailTest, ASuccessWithoutAReplyObjectAppendsNothingButEmptiesTheInput)
{
    auto comment = makeComment();
    auto screen = openDetail(comment, 0, {"评论者1", "100001", 0});
    // A success whose data is null, an array, a string or a number empties the input but appends
    // nothing.
    for (const char* data : {"null", "[]", "\"回复\"", "5"}) {
        SCOPED_TRACE(data);
        replyJson("newsReplyMutual/publish", std::string(R"({"success": 1, "data": )") + data + "}");
        tapComment();
        send(*screen, "留言");
        EXPECT_EQ(screen->commentToolBar()->inputTextView()->text(), "");
        EXPECT_FALSE(HUD(*screen)->isShowing());
    }
    // A success with no data key at all behaves the same way.
    replyJson("newsReplyMutual/publish", R"({"success": 1})");
    tapComment();
    send(*screen, "留言");
    EXPECT_EQ(comment->newsReplyMutualList.size(), 4u);
    // Still four lines, matching the unchanged list.
    EXPECT_EQ(replyTexts(*screen).size(), 4u);
    EXPECT_TRUE(changedModels->empty());
}

// ---- Deleting --------------------------------------------------------------------------------

TEST_F(CommentDetailTest, DeletingAnOwnReplyInEachKindRemovesEveryEntryWithItsId)
{
    struct Case {
        uint64_t kind;
        const char* path;
        const char* name;
    };
    // The id parameter name differs per kind. In makeComment, nrmId and oecmtrId hold the same
    // value.
    const Case cases[] = {{0, "news/reply/delete", "replyId"},
                          {1, "impressReplyApi/delete", "impressReplyId"},
                          {2, "oeyApi/delete/comment/reply", "oecmtrId"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        changedModels->clear();
        replyJson(c.path, R"({"success": 1, "message": "删除成功"})");
        auto comment = makeComment();
        // The same reply twice in the list: both go.
        comment->newsReplyMutualList.push_back(comment->newsReplyMutualList[1]);
        auto screen = openDetail(comment, c.kind);
        tapReply(*screen, 1);
        driver.tap("确定");
        driver.settle();
        finishRequests();
        auto requests = requestsTo(c.path);
        ASSERT_EQ(requests.size(), 1u);
        // Id 502 is sent once, even though it appears twice in the list.
        EXPECT_EQ(sent(requests[0]), (Params{{c.name, "502"}}));
        EXPECT_EQ(lastHint(), "删除成功");
        std::vector<std::string> ids;
        for (const auto& reply : comment->newsReplyMutualList) {
            ids.push_back(reply->nrmId);
        }
        // Only the other three ids remain, in their original order.
        EXPECT_EQ(ids, (std::vector<std::string>{"501", "503", "abc"}));
        EXPECT_EQ(replyTexts(*screen).size(), 3u);
        ASSERT_EQ(changedModels->size(), 1u);
        EXPECT_EQ(changedModels->front(), comment);
        // The target id stays 502 after the reply is deleted.
        EXPECT_EQ(screen->forumReplyMutualId, 502);
        clearHints();
        root->navigationController()->popViewController(false);
        driver.settle();
    }
}

TEST_F(CommentDetailTest, AFailedReplyDeleteKeepsTheReplyAndSaysWhy)
{
    struct Case {
        const char* name;
        CannedReply reply;
        bool networkError;
        const char* hint;
    };
    const Case cases[] = {
        {"unsuccessful", CannedReply::json(R"({"success": 0, "message": "只能删除自己的回复"})"), false,
         "只能删除自己的回复"},
        {"not a dictionary", CannedReply::json("[1]"), false, "网络错误"},
        {"not JSON", CannedReply::malformedJson(), true, nullptr},
        {"status 500", CannedReply::failure(500), true, nullptr},
    };
    auto comment = makeComment();
    auto screen = openDetail(comment);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server().reply("POST", "/a2a/news/reply/delete", c.reply);
        tapReply(*screen, 1);
        driver.tap("确定");
        driver.settle();
        finishRequests();
        const std::string hint = lastHint();
        // For transport failures any non-empty hint is accepted as long as it is not the success
        // message.
        if (c.networkError) {
            // The error's own description.
            EXPECT_FALSE(hint.empty());
            EXPECT_NE(hint, "删除成功");
        } else {
            EXPECT_EQ(hint, c.hint);
        }
        clearHints();
    }
    // One delete request per case, and the list is never changed.
    EXPECT_EQ(requestsTo("news/reply/delete").size(), 4u);
    EXPECT_EQ(comment->newsReplyMutualList.size(), 4u);
    EXPECT_TRUE(changedModels->empty());
}

TEST_F(CommentDetailTest, DeletingTheOwnCommentAsksNothingAndLeavesOneSecondLater)
{
    struct Case {
        uint64_t kind;
        const char* path;
        Params params;
    };
    const Case cases[] = {{0, "news/comment/delete", {{"commentId", "1"}}},
                          {1, "impressCommentApi/delete", {{"impressCommentId", "1"}}},
                          {2, "oeyApi/delete/comment", {{"oecmtId", "71"}}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        deletedRows->clear();
        // The reply is held back, so the HUD can be checked while the delete is still running.
        server().holdAgain();
        server().reply("POST", "/a2a/" + std::string(c.path),
                       CannedReply::json(R"({"success": 1, "message": "删除成功"})").heldBack());
        auto comment = makeComment();
        // Making the member the comment's author turns the chat button into the delete button.
        comment->pomar = kMe;
        auto screen = openDetail(comment, c.kind);
        auto shown = cell(*screen);
        EXPECT_EQ(shown->chatBtn->currentImage()->name(), "pomar_community_detail_delete");
        EXPECT_EQ(shown->chatBtn->imageForState(ui::ControlStateHighlighted)->name(),
                  "pomar_community_detail_delete_pressed");
        driver.tap(*shown->chatBtn);
        driver.settle();
        // Deleting the comment asks no question: no sheet appears.
        EXPECT_FALSE(driver.findOf<ui::PopupSheet>());
        ASSERT_TRUE(HUD(*screen));
        EXPECT_TRUE(HUD(*screen)->isShowing());
        EXPECT_EQ(HUD(*screen)->labelText(), "正在删除");
        // The reply handled without letting animations run the clock on.
        server().releaseHeld();
        ASSERT_TRUE(waitForTransfers());
        // The transfers, the global queue and the main loop are drained without advancing the
        // clock, so the one-second delay has not yet started.
        platform::DispatchQueue::global().waitUntilIdle();
        loop().runUntilIdle();
        EXPECT_EQ(sent(requestsTo(c.path).at(0)), c.params);
        // The delete block receives the row set in openDetail.
        EXPECT_EQ(*deletedRows, (std::vector<int64_t>{3}));
        EXPECT_EQ(lastHint(), "删除成功");
        EXPECT_FALSE(HUD(*screen)->isShowing());
        // At 0.95 seconds the screen is still on top. By 1.05 seconds it has been popped back to
        // the root.
        driver.advance(0.95);
        EXPECT_EQ(top(), screen.get());
        driver.advance(0.1);
        driver.settle();
        EXPECT_NE(top(), screen.get());
        EXPECT_EQ(driver.topScreen(), root.get());
        clearHints();
    }
}

TEST_F(CommentDetailTest, AFailedCommentDeleteStaysAndSaysWhy)
{
    struct Case {
        const char* name;
        CannedReply reply;
        const char* hint;
    };
    const Case cases[] = {
        {"unsuccessful", CannedReply::json(R"({"success": 0, "message": "评论不存在"})"), "评论不存在"},
        {"not a dictionary", CannedReply::json("[1]"), "网络错误"},
        // Before, the indicator went away without a word.
        {"dropped", CannedReply::dropped(), "网络错误"},
    };
    auto comment = makeComment();
    // The member is the author here, so each tap below sends a comment delete.
    comment->pomar = kMe;
    auto screen = openDetail(comment);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server().reply("POST", "/a2a/news/comment/delete", c.reply);
        driver.tap(*cell(*screen)->chatBtn);
        finishRequests();
        EXPECT_EQ(lastHint(), c.hint);
        EXPECT_FALSE(HUD(*screen)->isShowing());
        // Two seconds later the screen is still on top, so a failed delete never leaves the
        // screen.
        driver.advance(2);
        driver.settle();
        EXPECT_EQ(top(), screen.get());
    }
    EXPECT_TRUE(deletedRows->empty());
}

// ---- Chat ------------------------------------------------------------------------------------

TEST_F(CommentDetailTest, TheButtonOfAnotherMembersCommentOpensTheChatWithItsAuthor)
{
    auto comment = makeComment();
    auto screen = openDetail(comment);
    auto shown = cell(*screen);
    EXPECT_EQ(shown->chatBtn->currentImage()->name(), "community_detail_sendmsg");
    EXPECT_EQ(shown->chatBtn->imageForState(ui::ControlStateHighlighted)->name(), "community_detail_sendmsg_pressed");
    driver.tap(*shown->chatBtn);
    driver.settle();
    ASSERT_EQ(chats->size(), 1u);
    const auto& chat = *chats->front();
    // The chatter is "hx" followed by the author's pomar. The chat is one-to-one and titled with
    // the author's name.
    EXPECT_EQ(chat.chatter, "hx100001");
    EXPECT_FALSE(chat.isGroup);
    EXPECT_EQ(chat.title(), "评论者1");
    EXPECT_EQ(chat.pomar, "100001");
    // The chat's delegate is the detail screen itself.
    EXPECT_EQ(chat.delegate.lock().get(), static_cast<ChatViewControllerDelegate*>(screen.get()));
    EXPECT_EQ(driver.topScreen(), chats->front().get());
    EXPECT_TRUE(requestsTo("news/comment/delete").empty());
}

// ---- The cell --------------------------------------------------------------------------------

TEST_F(CommentDetailTest, TheCellShowsEveryReplyAndTheRowIsFiftyTaller)
{
    struct Case {
        int replies;
        bool nullList;
    };
    // Zero replies, a null reply list, one reply and thirty replies.
    const Case cases[] = {{0, false}, {0, true}, {1, false}, {30, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.replies);
        Json json = commentJson(1, c.replies);
        if (c.nullList) {
            json["newsReplyMutualList"] = nullptr;
        }
        auto comment = replyInnerModel::fromJson(json);
        auto screen = openDetail(comment);
        auto shown = cell(*screen);
        const double width = screen->tableView->bounds().width();
        const double height = shown->sizeThatFits({width, 0}).height;
        // The row height is the cell's fitted height plus 50.
        EXPECT_DOUBLE_EQ(screen->tableView->rectForRowAtIndexPath({0, 0}).height(), height + 50);
        EXPECT_EQ(screen->tableView->numberOfRowsInSection(0), 1);
        ASSERT_EQ(shown->replyViewArray.size(), size_t(c.replies));
        EXPECT_EQ(shown->textContainers.size(), size_t(c.replies));
        EXPECT_EQ(shown->segmentLabel->isHidden(), c.replies == 0);
        // No "更多" text appears, so all replies are shown and none are folded away.
        EXPECT_FALSE(driver.findContaining("更多"));
        if (c.replies == 0) {
            // With no replies, the cell ends 10 below the segment label, and the label is hidden.
            EXPECT_DOUBLE_EQ(height, shown->segmentLabel->bottom() + 10);
        } else {
            // Replies stack 8 apart, the first 8 below the segment label, and the cell ends 20
            // below the last reply.
            EXPECT_DOUBLE_EQ(shown->replyViewArray[0]->y(), shown->segmentLabel->bottom() + 8);
            for (size_t i = 1; i < shown->replyViewArray.size(); ++i) {
                EXPECT_DOUBLE_EQ(shown->replyViewArray[i]->y(), shown->replyViewArray[i - 1]->bottom() + 8);
            }
            EXPECT_DOUBLE_EQ(height, shown->replyViewArray.back()->bottom() + 20);
            // commentJson's reply n is by 回复者n, reads 回复n and is aimed at 评论者1.
            EXPECT_EQ(shown->replyViewArray.back()->textContainer()->text(),
                      isolatedText("回复者" + std::to_string(c.replies - 1)) + "回复" + isolatedText("评论者1") + ":" +
                          isolatedText("回复" + std::to_string(c.replies - 1)));
        }
        root->navigationController()->popViewController(false);
        driver.settle();
    }
}

TEST_F(CommentDetailTest, TheCellShowsTheFieldsOfItsKindAndReportsTaps)
{
    // Records each delegate call as a string, in the order the calls arrive.
    class Recording : public AllReplyCellDelegate {
    public:
        void clickContentLableWithforumReplyId(int64_t id) override { calls.push_back("text " + std::to_string(id)); }
        void clickReplyLabelWithReplyIndex(int64_t index) override { calls.push_back("reply " + std::to_string(index)); }
        void clickDeleteOrContactbtnWithSelf(bool isSelf) override { calls.push_back(isSelf ? "own" : "other"); }
        std::vector<std::string> calls;
    };
    auto comment = makeComment();
    comment->content = "开心[:D]";
    const std::string face = ConvertToCommonEmoticonsHelper::convertToSystemEmoticons(std::string("[:D]"));
    // Only kinds 0 and 2 are covered here. Kind 2 shows the comment's own name and creation time.
    for (uint64_t kind : {0u, 2u}) {
        SCOPED_TRACE(kind);
        auto cell = std::make_shared<QvNewsAllReplyCell>(ui::TableViewCellStyle::Default, "QvNewsAllReplyCell");
        auto delegate = std::make_shared<Recording>();
        cell->setReplyType(kind);
        cell->setModel(comment);
        cell->setDelegate(delegate);
        const double width = ui::Screen::bounds().width();
        // The cell is given its fitted height before it is added, so every reply label has a frame
        // that can be tapped.
        cell->setFrame(ui::Rect(0, 0, width, cell->sizeThatFits({width, 0}).height));
        root->view()->addSubview(cell);
        driver.settle();
        EXPECT_EQ(cell->nameLabel->text(), kind == 2 ? "评审人" : "评论者1");
        EXPECT_EQ(cell->timesLabel->text(),
                  NSDate::formattedTimeFromTimeInterval(kind == 2 ? 1600000000000LL : 1700000000000LL));
        EXPECT_EQ(cell->replyContentLabel->text(), "开心" + face);
        EXPECT_EQ(cell->chatBtn->superview(), cell.get());
        // The chat button sits 45 in from the right, 15 down, and is 30 square.
        EXPECT_EQ(cell->chatBtn->frame(), ui::Rect(width - 45, 15, 30, 30));

        driver.tap(*cell->replyContentLabel);
        driver.tap(*cell->chatBtn);
        const auto& label = *cell->replyViewArray[2];
        driver.tapAt(label.convertPointToView(ui::Point(label.bounds().width() - 3, 5), nullptr));
        driver.settle();
        // The calls arrive in tap order: the text reports the comment id 1, the button reports
        // "other" because the comment is not the member's own, and the reply label reports index
        // 2.
        EXPECT_EQ(delegate->calls, (std::vector<std::string>{"text 1", "other", "reply 2"}));
        EXPECT_TRUE(profiles->empty());
        cell->removeFromSuperview();
    }
    comment->pomar = kMe;
    auto own = std::make_shared<QvNewsAllReplyCell>(ui::TableViewCellStyle::Default, "QvNewsAllReplyCell");
    auto delegate = std::make_shared<Recording>();
    own->setModel(comment);
    own->setDelegate(delegate);
    // floorChatClick reports "own" once the comment's author is the member, even with no layout or
    // kind set.
    own->floorChatClick();
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"own"}));
}

TEST_F(CommentDetailTest, TheEmptiedBarIsOneLineAgainAndTheNextReplyOpensAtOneLine)
{
    replyJson("newsReplyMutual/publish",
              Json{{"success", 1},
                   {"message", "回复成功"},
                   {"data", {{"nrmId", "900"}, {"userName", kMyName}, {"fromPomar", kMe}, {"content", "好"}}}}
                  .dump());
    auto screen = openDetail(makeComment());
    // The first lambda aims the bar at reply 2 and returns it. The second finishes the requests
    // after each send.
    testing_support::expectTheEmptiedBarIsOneLineAgain(
        driver,
        [&] {
            tapReply(*screen, 2);
            return screen->commentToolBar();
        },
        [&] { finishRequests(); });
    // Three publishes in all, going by the count the shared check leaves behind.
    EXPECT_EQ(requestsTo("newsReplyMutual/publish").size(), 3u);
}

}  // namespace
