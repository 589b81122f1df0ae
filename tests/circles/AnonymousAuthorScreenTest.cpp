// The posts of an anonymous topic's author as the forum screens show them:
// to another member, the service sends them without her (no number, name or
// avatar) and the topic page, the floor page and the notices show "匿名" with
// the placeholder picture that takes no taps; to herself they come named and
// she can still delete them.
#include <gtest/gtest.h>

#include "circles/AnonymousAuthor.h"
#include "circles/ForumNoticeViewController.h"
#include "circles/detail/ForumDetailCommentCell.h"
#include "circles/floor/FloorDetailCell.h"
#include "circles/floor/ForumFloorDetailVc.h"
#include "circles/notices/ForumNoticeCell.h"
#include "platform/graphics/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PopupSheet.h"
#include "tests/circles/detail/TopicDetailTestSupport.h"

using namespace topic_detail_testing;
using platform::Json;

namespace {

constexpr const char* kAvatar = "http://api.lunavy.app/pics/avatar.png";

// The author as the service names her in a record: herself (the logged-in
// 小月, 100001) or no one.
struct Author {
    std::string pomar, userName, headImg;
};
Author authorAs(bool herself)
{
    return herself ? Author{"100001", "小月", kAvatar} : Author{"", "匿名用户", ""};
}

// Her anonymous topic 9 as the viewer is sent it.
Json anonymousTopic(const Author& author)
{
    Json topic = forum_testing::topicJson(9);
    topic["anonymous"] = 1;
    topic["pomar"] = author.pomar;
    topic["userId"] = author.pomar.empty() ? 0 : 100001;
    topic["userName"] = "匿名用户";
    topic["headImg"] = "";
    return topic;
}

// Her sub-reply on 阿青's floor 1 and 阿青's answer to her.
Json herSubReply(const Author& author)
{
    return {{"id", 101},        {"fromPomar", author.pomar}, {"toPomar", ""},    {"userName", author.userName},
            {"toUserName", ""}, {"content", "谢谢你的抱抱"}, {"forumReplyId", 1}};
}
Json answerToHer(const Author& author)
{
    return {{"id", 102},
            {"fromPomar", "100002"},
            {"toPomar", author.pomar},
            {"userName", "阿青"},
            {"toUserName", author.pomar.empty() ? "匿名用户" : author.userName},
            {"content", "楼主也早点睡"},
            {"forumReplyId", 1}};
}

// The topic's floors: 阿青's (1楼, with her sub-reply and the answer) and her own (2楼, the host's).
Json anonymousFloors(const Author& author)
{
    FloorSpec others;
    others.id = 1;
    others.content = "抱抱你";
    Json first = floorJson(others);
    first["frmList"] = Json::array({herSubReply(author), answerToHer(author)});
    FloorSpec own;
    own.id = 2;
    own.content = "楼主自己顶一下";
    own.pomar = author.pomar;
    own.host = 1;
    Json second = floorJson(own);
    second["userName"] = author.userName;
    second["headImg"] = author.headImg;
    return {{"success", 1}, {"code", 1}, {"message", ""}, {"data", Json::array({first, second})}};
}

class AnonymousAuthorScreenTest : public TopicDetailTest {
protected:
    // Opens her topic as the viewer is sent it, with its floors and 1楼's sub-replies.
    void openTopic(bool herself)
    {
        const Author author = authorAs(herself);
        replyFloors(anonymousFloors(author));
        replyJson("forumReply/floorShow",
                  Json{{"success", 1}, {"data", Json::array({herSubReply(author), answerToHer(author)})}}.dump());
        open(anonymousTopic(author));
        ASSERT_EQ(detail->floorDataSourceArray.size(), 2u);
    }
    std::shared_ptr<ForumDetailCommentCell> floorCell(int row)
    {
        detail->tableView->layoutIfNeeded();
        detail->tableView->scrollToRowAtIndexPath({0, row}, ui::TableViewScrollPosition::Top, false);
        detail->tableView->layoutIfNeeded();
        return std::dynamic_pointer_cast<ForumDetailCommentCell>(detail->tableView->cellForRowAtIndexPath({0, row}));
    }
    // The floor page of the floor in `row`, opened from its text.
    ForumFloorDetailVc* openFloorPage(int row)
    {
        driver.tap(*floorCell(row)->replyContentLabel);
        driver.settle();
        finishRequests();
        auto* page = dynamic_cast<ForumFloorDetailVc*>(driver.topScreen());
        EXPECT_TRUE(page) << driver.dump();
        return page;
    }
    static std::shared_ptr<FloorDetailCell> pageCell(ForumFloorDetailVc& page)
    {
        page.tableView->layoutIfNeeded();
        return std::dynamic_pointer_cast<FloorDetailCell>(page.tableView->cellForRowAtIndexPath({0, 0}));
    }
    static size_t links(const ui::RichTextLabel& line)
    {
        size_t count = 0;
        for (const auto& run : line.textContainer()->runs()) {
            count += run.kind == platform::RichTextRun::Kind::Link ? 1 : 0;
        }
        return count;
    }
    // Expects the anonymous look on the avatar and name, and that a tap on the avatar opens nothing.
    void expectAnonymous(const std::shared_ptr<ui::ImageView>& avatar, const ui::Label& name)
    {
        EXPECT_EQ(name.text(), "匿名");
        ASSERT_TRUE(avatar->image());
        EXPECT_EQ(avatar->image()->name(), "AvatarPlaceHolder");
        EXPECT_FALSE(avatar->isUserInteractionEnabled());
        ui::ViewController* before = driver.topScreen();
        driver.tryTap(*avatar);
        driver.settle();
        EXPECT_TRUE(profiles->empty());
        EXPECT_TRUE(chats->empty());
        EXPECT_EQ(driver.topScreen(), before);
    }
};

TEST_F(AnonymousAuthorScreenTest, AnotherMemberSeesTheAnonymousAuthorOnHerFloorsAndSubReplies)
{
    openTopic(false);
    expectAnonymous(detail->headView->ownerAvatarImageView, *detail->headView->ownerNameLabel);
    EXPECT_TRUE(detail->headView->chatBtn->isHidden());

    // Her floor: "匿名" and the placeholder, no owner mark in an anonymous topic.
    auto hers = floorCell(1);
    ASSERT_TRUE(hers);
    expectAnonymous(hers->replyUserAvatar, *hers->nameLabel);
    EXPECT_TRUE(hers->ownerMarkLabel->isHidden());

    // Her sub-reply on 阿青's floor: signed "匿名", a name that leads nowhere;
    // 阿青's answer to her is a plain line.
    auto others = floorCell(0);
    ASSERT_TRUE(others);
    EXPECT_EQ(others->nameLabel->text(), "阿青");
    EXPECT_TRUE(others->replyUserAvatar->isUserInteractionEnabled());
    ASSERT_EQ(others->replyViewArray.size(), 2u);
    EXPECT_EQ(others->replyViewArray[0]->textContainer()->text(), "\u2068匿名\u2069:\u2068谢谢你的抱抱\u2069");
    EXPECT_EQ(links(*others->replyViewArray[0]), 0u);
    EXPECT_EQ(others->replyViewArray[1]->textContainer()->text(), "\u2068阿青\u2069:\u2068楼主也早点睡\u2069");
    EXPECT_EQ(links(*others->replyViewArray[1]), 1u);
    EXPECT_FALSE(driver.find("匿名用户"));

    // Her floor's page: the same look, no chat to open, the input addressed to "匿名".
    auto* page = openFloorPage(1);
    ASSERT_TRUE(page);
    auto cell = pageCell(*page);
    ASSERT_TRUE(cell);
    expectAnonymous(cell->replyUserAvatar, *cell->nameLabel);
    EXPECT_TRUE(cell->chatBtn->isHidden());
    EXPECT_EQ(page->commentToolBar()->inputTextView()->placeHolder(), "回复\u2068匿名\u2069...");
    nav()->popViewController(false);
    driver.settle();

    // 阿青's floor page: her sub-reply is "匿名" too, and answering it is addressed to "匿名".
    page = openFloorPage(0);
    ASSERT_TRUE(page);
    cell = pageCell(*page);
    ASSERT_TRUE(cell);
    ASSERT_EQ(cell->replyViewArray.size(), 2u);
    EXPECT_EQ(cell->replyViewArray[0]->textContainer()->text(), "\u2068匿名\u2069:\u2068谢谢你的抱抱\u2069");
    EXPECT_EQ(links(*cell->replyViewArray[0]), 0u);
    driver.tap(*cell->replyViewArray[0]);
    driver.settle();
    EXPECT_FALSE(driver.findOf<ui::PopupSheet>());
    EXPECT_EQ(page->commentToolBar()->inputTextView()->placeHolder(), "回复\u2068匿名\u2069...");
    EXPECT_EQ(page->toPomar, "");
}

TEST_F(AnonymousAuthorScreenTest, TheAuthorSeesHerselfNamedAndDeletesHerPosts)
{
    openTopic(true);
    // Her topic comes with her number: its head is hers as her floors are,
    // under the name the service gives it; its button deletes it.
    EXPECT_EQ(detail->headView->ownerNameLabel->text(), "匿名用户");
    EXPECT_TRUE(detail->headView->ownerAvatarImageView->isUserInteractionEnabled());
    EXPECT_EQ(detail->headView->chatBtn->imageForState(ui::ControlStateNormal)->name(), "community_detail_delete");

    auto hers = floorCell(1);
    ASSERT_TRUE(hers);
    EXPECT_EQ(hers->nameLabel->text(), "小月");
    EXPECT_TRUE(hers->replyUserAvatar->isUserInteractionEnabled());
    auto others = floorCell(0);
    ASSERT_TRUE(others);
    EXPECT_EQ(others->replyViewArray[0]->textContainer()->text(), "\u2068小月\u2069:\u2068谢谢你的抱抱\u2069");

    // Her floor's page offers her delete.
    auto* page = openFloorPage(1);
    ASSERT_TRUE(page);
    auto cell = pageCell(*page);
    ASSERT_TRUE(cell);
    EXPECT_FALSE(cell->chatBtn->isHidden());
    EXPECT_EQ(cell->chatBtn->currentTitle(), "删除");
    nav()->popViewController(false);
    driver.settle();

    // Her sub-reply on 阿青's floor: a tap asks to delete it.
    page = openFloorPage(0);
    ASSERT_TRUE(page);
    cell = pageCell(*page);
    ASSERT_TRUE(cell);
    driver.tap(*cell->replyViewArray[0]);
    driver.settle();
    auto sheet = driver.findOf<ui::PopupSheet>();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->title(), "删除评论?");
    sheet->choose(ui::PopupSheet::kCancelIndex);
    driver.settle();
}

// The head and the floors follow one rule: an author is anonymous when the
// service sent the post without her member number, whatever the topic's
// anonymity mark says.
TEST_F(AnonymousAuthorScreenTest, TheHeadAndTheFloorsShowAnAnonymousAuthorByOneRule)
{
    struct Case {
        const char* what;
        int mark;           // the topic's "anonymous"
        std::string pomar;  // the author's number as sent, on the topic and her floor
        bool anonymous;
    };
    const std::vector<Case> cases = {
        {"an anonymous topic sent without her number", 1, "", true},
        {"a topic sent without its author's number", 0, "", true},
        {"an anonymous topic sent with her number", 1, "100003", false},
        {"a member's topic", 0, "100003", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Json topic = forum_testing::topicJson(9);
        topic["anonymous"] = c.mark;
        topic["pomar"] = c.pomar;
        topic["userName"] = "苏晴";
        topic["headImg"] = kAvatar;
        FloorSpec spec;
        spec.pomar = c.pomar;
        Json floor = floorJson(spec);
        floor["userName"] = "苏晴";
        floor["headImg"] = kAvatar;
        replyFloors({{"success", 1}, {"code", 1}, {"message", ""}, {"data", Json::array({floor})}});
        open(topic);
        ASSERT_EQ(detail->floorDataSourceArray.size(), 1u);
        auto& head = *detail->headView;
        auto cell = floorCell(0);
        ASSERT_TRUE(cell);
        const std::string name = c.anonymous ? "匿名" : "苏晴";
        EXPECT_EQ(head.ownerNameLabel->text(), name);
        EXPECT_EQ(cell->nameLabel->text(), name);
        for (const auto* avatar : {head.ownerAvatarImageView.get(), cell->replyUserAvatar.get()}) {
            EXPECT_EQ(avatar->isUserInteractionEnabled(), !c.anonymous);
            if (c.anonymous) {
                ASSERT_TRUE(avatar->image());
                EXPECT_EQ(avatar->image()->name(), anonymous_author::kPicture);
            } else {
                EXPECT_EQ(avatar->imageURL(), kAvatar);
            }
        }
        EXPECT_EQ(head.chatBtn->isHidden(), c.anonymous) << "no chat with an anonymous author";
        if (c.anonymous) {
            expectAnonymous(head.ownerAvatarImageView, *head.ownerNameLabel);
        }
        nav()->popViewController(false);
        driver.settle();
    }
}

// The notice of her answer, as the member she answered is sent it: "匿名", the
// placeholder that takes no taps, no chat; the reply to it goes to the floor.
TEST_F(AnonymousAuthorScreenTest, TheNoticeOfHerAnswerShowsAnAnonymousAuthor)
{
    auto notice = [](int64_t id, const std::string& pomar, const std::string& name, const std::string& image) {
        return Json{{"fmpId", id},
                    {"msgType", 2},
                    {"childId", 0},
                    {"parentId", 1},
                    {"forumType", 13},
                    {"fromPomar", pomar},
                    {"fromUserName", name},
                    {"fromUserImg", image},
                    {"childMsg", "谢谢你的抱抱"},
                    {"parentMsg", "抱抱你"},
                    {"createTime", 1700000000000LL},
                    {"readed", 0},
                    {"toPomar", "100001"}};
    };
    replyJson("forumMsgPush/pushOut",
              Json{{"success", 1},
                   {"data", Json::array({notice(1, "", "匿名用户", ""), notice(2, "100003", "小北", kAvatar)})}}
                  .dump());
    replyJson("forumMsgPush/changeStatus", R"({"success": 1})");
    replyJson("forumReplyMutual/publish", R"({"success": 1, "message": "回复成功"})");
    auto screen = std::make_shared<ForumNoticeViewController>();
    showInTab(screen);
    finishRequests();
    ASSERT_EQ(screen->dataArray.size(), 2u);
    screen->tableView->layoutIfNeeded();
    auto cellAt = [&](int row) {
        return std::dynamic_pointer_cast<ForumNoticeCell>(screen->tableView->cellForRowAtIndexPath({0, row}));
    };
    auto anonymous = cellAt(0);
    ASSERT_TRUE(anonymous);
    expectAnonymous(anonymous->headImageView, *anonymous->nameLabel);
    EXPECT_TRUE(anonymous->sendMessageBtn->isHidden());
    // The member beside her stays named, with her chat.
    auto named = cellAt(1);
    ASSERT_TRUE(named);
    EXPECT_EQ(named->nameLabel->text(), "小北");
    EXPECT_TRUE(named->headImageView->isUserInteractionEnabled());
    EXPECT_FALSE(named->sendMessageBtn->isHidden());

    // Answering her: the bar is addressed to "匿名" and the answer names no one.
    driver.tap(*anonymous->noticeBtn);
    driver.settle();
    auto input = screen->commentToolBar()->inputTextView();
    EXPECT_EQ(input->placeHolder(), "回复\u2068匿名\u2069:");
    driver.type(*input, "不客气");
    driver.pressReturn(*input);
    finishRequests();
    const auto sent = requestsTo("forumReplyMutual/publish");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].parameter("toPomar"), "");
    EXPECT_EQ(sent[0].parameter("forumReplyId"), "1");
}

}  // namespace
