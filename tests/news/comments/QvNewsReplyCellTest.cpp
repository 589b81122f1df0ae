/*
 * Tests the reply cell for one news comment: how many inline replies it shows and where it lays
 * them out, how a reply's text is split into bold and link runs, which fields each reply kind
 * shows, and where each tap goes. Replies and comments come from small builders, with comments
 * parsed from the shared fixture's JSON. `showCell` sets the delegate, row, kind and model, sizes
 * the cell to the screen width, adds it to the root screen and settles the driver, so frames and
 * taps are real when a test reads them. `pointOnLink` scans a laid-out reply label for a tappable
 * point on the link carrying a given member number.
 */
#include <gtest/gtest.h>

#include "foundation/text/ConvertToCommonEmoticonsHelper.h"
#include "foundation/text/IsolatedText.h"
#include "foundation/text/NSDate.h"
#include "news/comments/QvNewsReplyCell.h"
#include "news/comments/ReplyText.h"
#include "platform/ui/TextUtil.h"
#include "tests/news/comments/CommentsTest.h"

using namespace comments_testing;

namespace {

// Only the five fields the composed reply text reads are filled; every other field keeps its
// default.
newsReplyMutualListPtr makeReply(const std::string& userName, const std::string& fromPomar,
                                 const std::string& toUserName, const std::string& toPomar, const std::string& content)
{
    auto reply = std::make_shared<newsReplyMutualList>();
    reply->userName = userName;
    reply->fromPomar = fromPomar;
    reply->toUserName = toUserName;
    reply->toPomar = toPomar;
    reply->content = content;
    return reply;
}

// Goes through `fromJson` on the fixture's JSON rather than setting fields, so each test also runs
// the parsing used when comments load.
replyInnerModelPtr makeComment(int replies)
{
    auto comment = replyInnerModel::fromJson(commentJson(1, replies));
    return comment;
}

// The text a span of the composed text covers.
std::string covered(const std::string& text, platform::Utf16Span span)
{
    // Spans count UTF-16 code units, so the substring is cut in those units; byte offsets into the
    // Chinese text would land elsewhere.
    return ui::utf16Substring(text, ui::TextRange{span.location, span.length});
}

// Each callback is stored as one string with its arguments, so a test can compare the whole
// sequence, order included, against a single vector.
class RecordingDelegate : public QvNewsReplyCellDelegate {
public:
    void clickReplyContentLabelWithIndex(int64_t row) override { calls.push_back("text " + std::to_string(row)); }
    void clickRichContentLabelWithFloorIndex(int64_t row, int64_t index) override
    {
        calls.push_back("reply " + std::to_string(row) + " " + std::to_string(index));
    }
    void clickMoreDetailBtnWithIndex(int64_t row) override { calls.push_back("more " + std::to_string(row)); }
    std::vector<std::string> calls;
};

class QvNewsReplyCellTest : public CommentsTest {
protected:
    // A cell of the row's comment laid out in the root screen, as tall as it needs.
    std::shared_ptr<QvNewsReplyCell> showCell(const replyInnerModelPtr& comment, uint64_t kind = 0, int64_t row = 4)
    {
        // The height comes from `sizeThatFits` at the screen width with zero height, so the frame
        // is exactly as tall as the replies need, and settling lets layout finish before any frame
        // is read.
        auto cell = std::make_shared<QvNewsReplyCell>(ui::TableViewCellStyle::Default, "QvNewsReplyCell");
        cell->setDelegate(delegate);
        cell->setRow(row);
        cell->setReplyType(kind);
        cell->setInnerModel(comment);
        const double width = ui::Screen::bounds().width();
        cell->setFrame(ui::Rect(0, 0, width, cell->sizeThatFits({width, 0}).height));
        root->view()->addSubview(cell);
        driver.settle();
        return cell;
    }
    // A point of the reply label on the link run carrying `pomar`, in window coordinates.
    static std::optional<ui::Point> pointOnLink(const ui::RichTextLabel& label, const std::string& pomar)
    {
        const auto& container = *label.textContainer();
        // The grid starts at 1 and steps 2 points across and 3 down, so a link narrower than a
        // step can be missed; the caller asserts on the empty result instead of tapping nowhere.
        for (double y = 1; y < container.textHeight(); y += 3) {
            for (double x = 1; x < container.textWidth(); x += 2) {
                const auto* run = container.runAtPoint({x, y});
                if (run && run->kind == platform::RichTextRun::Kind::Link && run->dataText() && *run->dataText() == pomar) {
                    return label.convertPointToView({x, y}, nullptr);
                }
            }
        }
        return std::nullopt;
    }
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

TEST_F(QvNewsReplyCellTest, ShowsUpToFiveRepliesAndALinkToTheRest)
{
    struct Case {
        int replies;
        size_t labels;
        const char* link;  // null: none
    };
    // Five labels at most; the link counts the rest, e.g. 12 replies give 5 labels and "更多7条回复..."
    // (12 − 5 = 7), while 6 give "更多1条回复...".
    const Case cases[] = {{0, 0, nullptr}, {1, 1, nullptr}, {5, 5, nullptr}, {6, 5, "更多1条回复..."},
                          {12, 5, "更多7条回复..."}};
    // This cell has no delegate and no superview and is measured only, so what a previous case
    // left behind (labels, the button) shows up in the next case's checks.
    auto cell = std::make_shared<QvNewsReplyCell>(ui::TableViewCellStyle::Default, "QvNewsReplyCell");
    const double width = 375;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.replies);
        // One cell reused for every comment, as the table reuses it.
        cell->setInnerModel(makeComment(c.replies));
        const double height = cell->sizeThatFits({width, 0}).height;
        // `textContainers` holds one container per reply, including those past the fifth, while
        // `replyViewArray` holds only the shown labels.
        EXPECT_EQ(cell->textContainers.size(), size_t(c.replies));
        ASSERT_EQ(cell->replyViewArray.size(), c.labels);
        size_t inView = 0;
        // Counting the rich-text labels actually in the content view catches labels from an
        // earlier, longer comment that were not removed.
        for (const auto& sub : cell->contentView()->subviews()) {
            inView += std::dynamic_pointer_cast<ui::RichTextLabel>(sub) != nullptr;
        }
        EXPECT_EQ(inView, c.labels);
        EXPECT_EQ(cell->segmentLabel->isHidden(), c.replies == 0);
        // The separator sits 12 below the content label whether or not there are replies.
        EXPECT_DOUBLE_EQ(cell->segmentLabel->y(), cell->replyContentLabel->bottom() + 12);
        EXPECT_EQ(cell->moreReplyBtnArr.size(), c.link ? 1u : 0u);
        if (c.labels == 0) {
            // With no replies the cell ends 10 below the separator.
            EXPECT_DOUBLE_EQ(height, cell->segmentLabel->bottom() + 10);
        } else {
            EXPECT_DOUBLE_EQ(cell->replyViewArray[0]->y(), cell->segmentLabel->bottom() + 8);
            // The label width is the cell width less 90: 375 − 90 = 285, the width the container
            // check at the end of the next test uses.
            EXPECT_DOUBLE_EQ(cell->replyViewArray[0]->width(), width - 90);
            EXPECT_DOUBLE_EQ(cell->replyViewArray[0]->height(), cell->textContainers[0]->textHeight());
        }
        if (c.link) {
            ASSERT_TRUE(cell->moreReplyCountBtn);
            EXPECT_EQ(cell->moreReplyCountBtn->currentTitle(), c.link);
            EXPECT_FALSE(cell->moreReplyCountBtn->isHidden());
            EXPECT_EQ(cell->moreReplyCountBtn->currentTitleColor(), platform::Color::rgb(0, 0, 255));
            EXPECT_DOUBLE_EQ(cell->moreReplyCountBtn->y(), cell->replyViewArray.back()->bottom() + 10);
            EXPECT_DOUBLE_EQ(cell->moreReplyCountBtn->right(), width - 15);
            // The bottom margin is 20, below the button when there is one and below the last label
            // otherwise.
            EXPECT_DOUBLE_EQ(height, cell->moreReplyCountBtn->bottom() + 20);
        } else {
            // A button made for an earlier comment may remain; it must then be hidden and
            // detached, not just left in place.
            if (cell->moreReplyCountBtn) {
                EXPECT_TRUE(cell->moreReplyCountBtn->isHidden());
                EXPECT_EQ(cell->moreReplyCountBtn->superview(), nullptr);
            }
            if (c.labels > 0) {
                EXPECT_DOUBLE_EQ(height, cell->replyViewArray.back()->bottom() + 20);
            }
        }
    }
}

TEST_F(QvNewsReplyCellTest, ReplyTextsMarkTheNamesWhereTheyStand)
{
    struct Case {
        const char* name;
        newsReplyMutualListPtr reply;
        std::string text;          // empty: the emoji case below
        const char* bold[2];       // the bold runs' texts (null: none)
        const char* links[2][2];   // per link run: covered text, member number
    };
    // Every name and the content are wrapped by `isolatedText` in the expected text, so run
    // locations include the isolate marks.
    const Case cases[] = {
        {"long form", makeReply("小红", "200001", "小明", "100001", "说得好"),
         isolatedText("小红") + "回复" + isolatedText("小明") + ":" + isolatedText("说得好"),
         {"小红", "小明"}, {{"小红", "200001"}, {"小明", "100001"}}},
        {"answering himself", makeReply("小红", "200001", "小红", "200001", "补充"),
         isolatedText("小红") + ":" + isolatedText("补充"), {"小红", nullptr},
         {{"小红", "200001"}, {nullptr, nullptr}}},
        {"no target number", makeReply("小红", "200001", "小明", "", "嗯"), isolatedText("小红") + ":" + isolatedText("嗯"), {"小红", nullptr},
         {{"小红", "200001"}, {nullptr, nullptr}}},
        // The target's name inside the replier's: the target run sits after "回复".
        {"target inside replier", makeReply("阿明哥", "200002", "明", "100002", "好"),
         isolatedText("阿明哥") + "回复" + isolatedText("明") + ":" + isolatedText("好"),
         {"阿明哥", "明"}, {{"阿明哥", "200002"}, {"明", "100002"}}},
        // The replier's name inside the reply's text is marked at the start only.
        {"name in text", makeReply("星", "200003", "月亮", "100003", "星星月亮"),
         isolatedText("星") + "回复" + isolatedText("月亮") + ":" + isolatedText("星星月亮"),
         {"星", "月亮"}, {{"星", "200003"}, {"月亮", "100003"}}},
        {"emoji", makeReply("小[:D]", "200004", "大", "100004", "[:D]好"), "", {nullptr, nullptr},
         {{nullptr, nullptr}, {nullptr, nullptr}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto composed = reply_text::compose(*c.reply, "100099");
        // An empty expected text marks the emoji case, whose text depends on what
        // `convertToSystemEmoticons` returns and is therefore built here.
        if (c.text.empty()) {
            const std::string face = ConvertToCommonEmoticonsHelper::convertToSystemEmoticons(std::string("[:D]"));
            EXPECT_EQ(composed.text,
                      isolatedText("小" + face) + "回复" + isolatedText("大") + ":" + isolatedText(face + "好"));
            // The replier's run is measured after conversion, so it covers the converted face and
            // not the "[:D]" code.
            EXPECT_EQ(covered(composed.text, composed.runs[1].range), "小" + face);
            continue;
        }
        EXPECT_EQ(composed.text, c.text);
        std::vector<std::string> bold;
        std::vector<std::pair<std::string, std::string>> links;
        ASSERT_FALSE(composed.runs.empty());
        // Run 0 spans the whole text; every later run is either a bold text run or a link run, and
        // they are sorted into the two lists below.
        EXPECT_EQ(composed.runs[0].range, (platform::Utf16Span{0, ui::utf16Length(c.text)}));
        for (size_t i = 1; i < composed.runs.size(); ++i) {
            const auto& run = composed.runs[i];
            if (run.kind == platform::RichTextRun::Kind::Text) {
                EXPECT_TRUE(run.font.bold);
                bold.push_back(covered(composed.text, run.range));
            } else {
                EXPECT_EQ(run.color, platform::Color::rgb(87, 107, 149));
                EXPECT_EQ(run.underline, platform::RichTextUnderlineStyle::None);
                // A link run without data is recorded as "?" so it fails the comparison instead of
                // being skipped.
                links.emplace_back(covered(composed.text, run.range), run.dataText() ? *run.dataText() : "?");
            }
        }
        std::vector<std::string> wantBold;
        std::vector<std::pair<std::string, std::string>> wantLinks;
        for (int i = 0; i < 2; ++i) {
            if (c.bold[i]) {
                wantBold.push_back(c.bold[i]);
            }
            if (c.links[i][0]) {
                wantLinks.emplace_back(c.links[i][0], c.links[i][1]);
            }
        }
        EXPECT_EQ(bold, wantBold);
        EXPECT_EQ(links, wantLinks);
        if (std::string(c.name) == "target inside replier") {
            // 8 = 3 units of "阿明哥" + 2 of "回复" + the two marks around the replier and the opening
            // mark before "明"; the "明" inside the replier's name, at 2, is not the one marked.
            EXPECT_EQ(composed.runs[2].range.location, 8u);  // after "阿明哥回复" and three isolate marks
        }
        if (std::string(c.name) == "name in text") {
            // Location 1 is the first "星", just after the opening mark, not the one inside the
            // content.
            EXPECT_EQ(composed.runs[1].range.location, 1u);  // after the opening isolate mark
        }
    }
    // Laid out at the screen width less 90, its height computed.
    auto container = reply_text::container(*makeReply("a", "1", "b", "2", std::string(300, 'x')), "", 285);
    // The container takes the width it is given, and 300 characters at 285 points wrap onto
    // several lines, giving a height above 40.
    EXPECT_DOUBLE_EQ(container->textWidth(), 285);
    EXPECT_GT(container->textHeight(), 40);
}

TEST_F(QvNewsReplyCellTest, KindsPickTheirFieldsAndTextsShowEmoji)
{
    auto comment = makeComment(0);
    comment->content = "开心[:D]";
    comment->userName = "评审人";
    comment->createTime = 1600000000000;
    comment->userImg = "http://a/review.png";
    const std::string face = ConvertToCommonEmoticonsHelper::convertToSystemEmoticons(std::string("[:D]"));

    // Kind 0 shows the fixture's name and `time`, ignoring `userName` and `createTime` set above;
    // kind 2 below uses those two fields instead.
    auto cell = showCell(comment, 0);
    EXPECT_EQ(cell->nameLabel->text(), "评论者1");
    EXPECT_EQ(cell->replyContentLabel->text(), "开心" + face);
    EXPECT_EQ(cell->timesLabel->text(), NSDate::formattedTimeFromTimeInterval(comment->time));
    EXPECT_EQ(cell->replyContentLabel->font(), platform::Font::systemFont(14));
    EXPECT_EQ(cell->replyUserAvatar->cornerRadius(), 25);
    // The avatar is 50 by 50 with a corner radius of half its side, 25, which makes it round.
    EXPECT_EQ(cell->replyUserAvatar->frame(), ui::Rect(15, 20, 50, 50));
    // The chat button is added to the cell itself, not to its content view.
    EXPECT_EQ(cell->chatBtn->superview(), cell.get());
    // Removed so the next `showCell` leaves a single cell in the root screen.
    cell->removeFromSuperview();

    auto review = showCell(comment, 2);
    EXPECT_EQ(review->nameLabel->text(), "评审人");
    EXPECT_EQ(review->timesLabel->text(), NSDate::formattedTimeFromTimeInterval(1600000000000));
    EXPECT_NE(review->timesLabel->text(), NSDate::formattedTimeFromTimeInterval(comment->time));
}

TEST_F(QvNewsReplyCellTest, NamesAndTheAvatarOpenProfilesOtherTapsReachTheDelegate)
{
    auto comment = makeComment(6);
    // The third reply gets known member numbers so its two links can be found by `pointOnLink`.
    comment->newsReplyMutualList[2] = makeReply("小红", "200001", "小明", "100001", "很长的一段回复文字");
    auto cell = showCell(comment, 0, 4);

    // Each name tap pushes a profile screen; popping it without animation brings the cell back
    // before the next tap.
    auto backToCell = [this] {
        root->navigationController()->popToRootViewController(false);
        driver.settle();
    };
    driver.tap(*cell->replyUserAvatar);
    driver.settle();
    EXPECT_EQ(*profiles, (std::vector<std::string>{"100001"}));
    EXPECT_EQ(driver.topScreen()->className(), "RecordingProfile");
    backToCell();

    auto label = cell->replyViewArray[2];
    auto replier = pointOnLink(*label, "200001");
    auto target = pointOnLink(*label, "100001");
    ASSERT_TRUE(replier && target);
    driver.check(driver.tapAt(*replier), "replier");
    driver.settle();
    backToCell();
    driver.check(driver.tapAt(*target), "target");
    driver.settle();
    backToCell();
    // Avatar, replier, then target: each open is recorded in order and none of them reaches the
    // delegate.
    EXPECT_EQ(*profiles, (std::vector<std::string>{"100001", "200001", "100001"}));
    EXPECT_TRUE(delegate->calls.empty());

    // Off the names: the reply's index; the text, the button and the link: the row.
    driver.tap(*label);
    driver.tap(*cell->replyContentLabel);
    driver.tap(*cell->chatBtn);
    driver.tap(*cell->moreReplyCountBtn);
    driver.settle();
    // A tap off the names reports row 4 and reply index 2; the chat button and the more-replies
    // button both report "more" with the row.
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"reply 4 2", "text 4", "more 4", "more 4"}));
}

}  // namespace
