/*
 * Drives the topic detail page through TopicDetailTest to check its floor cells and the topic head
 * above them. openWithFloors serves one page of floors for a topic by member 100009 and opens the
 * page. cellAt scrolls a row to the top so the table builds its cell, and the tests then read
 * frames, hidden states and tap results from that cell. closedForm restates the row-height rules
 * so the cached heights can be compared with them at two screen widths. The head tests cover own,
 * other and anonymous topics, picture stacking, the like button with its pending request, and the
 * heart emitter's removal when the page is covered.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "circles/detail/ForumReplyLine.h"
#include "foundation/controls/TvShowImageView.h"
#include "foundation/text/TvUtilities.h"
#include "platform/ui/Animation.h"
#include "platform/ui/EmitterLayer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "tests/circles/detail/TopicDetailTestSupport.h"
#include "tests/support/VisualOrder.h"

using namespace topic_detail_testing;
using forum_testing::topicJson;
using platform::Json;
using testing_support::CannedReply;

namespace {

class TopicDetailCellsTest : public TopicDetailTest {
protected:
    void TearDown() override
    {
        TopicDetailTest::TearDown();
        // Tests switch to narrower or wider screens. Restoring 375 by 667 after the base teardown
        // keeps the next test from inheriting those bounds.
        ui::Screen::setBounds(ui::Rect(0, 0, 375, 667));
    }
    // Opens another member's topic whose only page holds `floors`.
    void openWithFloors(const std::vector<FloorSpec>& floors)
    {
        // floorPage(1, 0) is a successful page with no floors, so data ends up holding exactly the
        // given specs, in order.
        Json page = floorPage(1, 0);
        for (const auto& spec : floors) {
            page["data"].push_back(floorJson(spec));
        }
        replyFloors(page);
        Json topic = topicJson(7);
        // 100009 is not the logged-in member, so the page treats the topic as another member's.
        topic["pomar"] = "100009";
        open(topic);
        detail->tableView->layoutIfNeeded();
    }
    std::shared_ptr<ForumDetailCommentCell> cellAt(int row)
    {
        // Scrolling the row to the top without animation makes the table build that row's cell, so
        // rows further down also have a cell to read.
        detail->tableView->scrollToRowAtIndexPath({0, row}, ui::TableViewScrollPosition::Top, false);
        detail->tableView->layoutIfNeeded();
        return std::dynamic_pointer_cast<ForumDetailCommentCell>(detail->tableView->cellForRowAtIndexPath({0, row}));
    }
    // The row height the layout rules give, from the record's measures.
    static double closedForm(const FloorDataModel& floor, double W)
    {
        // t is the content height in the 14-point system font at the text width W minus 90, never
        // below 20. An empty content therefore still counts as 20.
        const double t = std::max(
            20.0, TvCaculateWidthOrHeight::getHeight(floor.content, platform::Font::systemFont(14), float(W - 90)));
        // s is the side of one thumbnail, three across in W minus 148: about 75.67 at W 375 and
        // 57.33 at 320.
        const double s = (W - 148) / 3;
        const bool text = !floor.content.empty();
        const bool pictures = !floor.imgs.empty();
        // Text with pictures adds 100 to t plus s, and text alone adds 88 to t. Every other floor
        // uses s plus 88, so the picture-only floor 4 at width 320 has S of 145.33.
        const double S = text && pictures ? t + s + 100 : text ? t + 88 : s + 88;
        std::vector<double> lines;
        // Only the first five inline replies are measured. Each is composed against author 100009,
        // not anonymous, at the same W minus 90 width the cell uses.
        for (const auto& reply : floor.frmList) {
            if (lines.size() == 5) {
                break;
            }
            ReplyLine line = reply_line::compose(
                {reply->userName, reply->toUserName, reply->fromPomar, reply->toPomar, reply->content}, "100009", false);
            lines.push_back(reply_line::container(line, W - 90)->textHeight());
        }
        const double sum = std::accumulate(lines.begin(), lines.end(), 0.0);
        if (lines.empty()) {
            // With no inline replies the row is S plus 10: floor 4 at 320 gives 155.33.
            return S + 10;
        }
        if (floor.frmList.size() > 5) {
            // More than five replies add a flat 90 in place of the per-line spacing.
            return S + 90 + sum;
        }
        // Up to five lines add 8 per line plus 20: three replies give S plus 44 plus the three
        // line heights.
        return S + 8 * double(lines.size()) + 20 + sum;
    }
};

TEST_F(TopicDetailCellsTest, LinesMoreButtonStripAndSeparatorFollowTheFloor)
{
    struct Case {
        const char* name;
        FloorSpec spec;
        size_t lines;
        const char* more;  // the more button's title, or null for none
    };
    // All floors share one page, so table row i shows cases[i]. The more-button titles count the
    // replies beyond the five shown: six leaves 1 and nine leaves 4.
    const Case cases[] = {
        {"no inline replies", {1, "文字", 0, 0}, 0, nullptr},
        {"five", {2, "文字", 2, 5}, 5, nullptr},
        {"six", {3, "", 1, 6}, 5, "更多1条回复..."},
        {"nine", {4, "文字", 0, 9}, 5, "更多4条回复..."},
    };
    std::vector<FloorSpec> specs;
    for (const auto& c : cases) {
        specs.push_back(c.spec);
    }
    openWithFloors(specs);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        auto cell = cellAt(int(i));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->replyViewArray.size(), c.lines);
        // There is one text container per reply of the floor, not per shown line: the nine-reply
        // row keeps nine containers while showing five lines.
        EXPECT_EQ(cell->textContainers.size(), size_t(c.spec.replies));
        // The separator strip shows only when the floor has inline replies.
        EXPECT_EQ(cell->segmentLabel->isHidden(), c.spec.replies == 0);
        if (c.more) {
            ASSERT_EQ(cell->moreReplyBtnArr.size(), 1u);
            EXPECT_EQ(cell->moreReplyCountBtn->titleForState(ui::ControlStateNormal).value_or(""), c.more);
            EXPECT_FALSE(cell->moreReplyCountBtn->isHidden());
            // The more button sits 10 below the last shown line.
            EXPECT_DOUBLE_EQ(cell->moreReplyCountBtn->top(), cell->replyViewArray.back()->bottom() + 10);
        } else {
            EXPECT_TRUE(cell->moreReplyBtnArr.empty());
            // The cell may never have built the more button, so a null button also counts as not
            // shown.
            EXPECT_TRUE(!cell->moreReplyCountBtn || cell->moreReplyCountBtn->isHidden());
        }
        const bool text = !c.spec.content.empty();
        const bool pictures = c.spec.pictures > 0;
        EXPECT_EQ(cell->photosView->isHidden(), !pictures);
        // The cell has three thumbnails, and the one at index t shows only when the floor has more
        // than t pictures.
        for (int t = 0; t < 3; ++t) {
            EXPECT_EQ(cell->imageArray[size_t(t)]->isHidden(), t >= c.spec.pictures);
        }
        // The picture strip starts 8 below the content, or 8 below the time label when the floor
        // has no text.
        const double stripTop = text ? cell->replyContentLabel->bottom() + 8 : cell->timesLabel->bottom() + 8;
        if (pictures) {
            EXPECT_DOUBLE_EQ(cell->photosView->top(), stripTop);
            // The separator sits 12 below the pictures, or 8 below the text when there are no
            // pictures. A floor with neither is left unchecked here.
            EXPECT_DOUBLE_EQ(cell->segmentLabel->top(), cell->photosView->bottom() + 12);
        } else if (text) {
            EXPECT_DOUBLE_EQ(cell->segmentLabel->top(), cell->replyContentLabel->bottom() + 8);
        }
        if (!cell->replyViewArray.empty()) {
            // Inline lines start 8 below the separator.
            EXPECT_DOUBLE_EQ(cell->replyViewArray[0]->top(), cell->segmentLabel->bottom() + 8);
        }
        // The floor's own label and the owner mark (the author is not the topic's).
        EXPECT_EQ(cell->floorLabel->text(), std::to_string(c.spec.id) + "楼");
        EXPECT_TRUE(cell->ownerMarkLabel->isHidden());
    }
}

TEST_F(TopicDetailCellsTest, CachedRowHeightsEqualTheLayoutRulesAtTwoWidths)
{
    // The text is long enough to wrap at both widths, so t differs between 320 and 375.
    const std::string longText = "这一层写得比较长，好让它在窄一点的屏幕上折成好几行，看看行高是不是跟着变化。";
    // The specs reach every branch of closedForm: text only, pictures only, both, and reply counts
    // of 0, 1, 3, 5, 6 and 9 around the five-line cap.
    std::vector<FloorSpec> specs = {
        {1, "一行", 0, 0},  {2, longText, 0, 0}, {3, longText, 3, 0}, {4, "", 2, 0},
        {5, "一行", 0, 3},  {6, longText, 1, 5}, {7, "", 3, 6},       {8, longText, 2, 9},
    };
    for (double W : {320.0, 375.0}) {
        SCOPED_TRACE(W);
        ui::Screen::setBounds(ui::Rect(0, 0, W, 568));
        // A fresh page per width, so no height measured at the other width is cached.
        openWithFloors(specs);
        auto& table = *detail->tableView;
        for (size_t i = 0; i < specs.size(); ++i) {
            SCOPED_TRACE(i);
            // The page's own delegate method fills rowHeights the first time a row is asked for.
            const double height = detail->heightForRowAtIndexPath(table, {0, int(i)});
            EXPECT_NEAR(height, closedForm(*detail->floorDataSourceArray[i], W), 1e-6);
        }
        // A second look measures nothing again.
        const size_t measured = detail->rowHeights.measurements();
        for (size_t i = 0; i < specs.size(); ++i) {
            detail->heightForRowAtIndexPath(table, {0, int(i)});
        }
        // measurements counts real layouts, so an unchanged count means every row came from the
        // cache.
        EXPECT_EQ(detail->rowHeights.measurements(), measured);
    }
}

TEST_F(TopicDetailCellsTest, AReusedCellKeepsNothingOfItsPreviousFloor)
{
    // Row 0 has three pictures and nine replies, the most a cell shows; row 1 has neither text,
    // pictures nor replies.
    openWithFloors({{1, "有九条回复", 3, 9}, {2, "", 0, 0}});
    auto cell = cellAt(0);
    ASSERT_TRUE(cell);
    ASSERT_EQ(cell->replyViewArray.size(), 5u);
    // Handing the cell the second floor's record directly mimics reuse by the table without
    // scrolling.
    cell->setFloorModel(detail->floorDataSourceArray[1]);
    cell->layoutIfNeeded();
    EXPECT_TRUE(cell->replyViewArray.empty());
    EXPECT_TRUE(cell->moreReplyBtnArr.empty());
    EXPECT_TRUE(cell->moreReplyCountBtn->isHidden());
    EXPECT_TRUE(cell->textContainers.empty());
    EXPECT_TRUE(cell->originalImageUrlArr.empty());
    EXPECT_TRUE(cell->photosView->isHidden());
    size_t lines = 0, buttons = 0;
    // Only direct subviews of the content view are counted. A leftover inline line would be a
    // RichTextLabel here, and the chat button is the one Button allowed.
    for (const auto& sub : cell->contentView()->subviews()) {
        lines += std::dynamic_pointer_cast<ui::RichTextLabel>(sub) ? 1 : 0;
        buttons += std::dynamic_pointer_cast<ui::Button>(sub) ? 1 : 0;
    }
    EXPECT_EQ(lines, 0u);
    EXPECT_EQ(buttons, 1u);  // the chat button only
}

TEST_F(TopicDetailCellsTest, TheAvatarAndTheNamesOpenProfilesAndAThumbnailTheViewer)
{
    // The floor has five pictures and two inline replies and is written by 100005.
    FloorSpec spec{1, "带图", 5, 2, "100005", 1};
    openWithFloors({spec});
    auto cell = cellAt(0);
    ASSERT_TRUE(cell);
    // The author of a named topic gets the owner mark.
    EXPECT_FALSE(cell->ownerMarkLabel->isHidden());

    // The avatar opens the floor author's profile on top of the stack. Popping returns to the page
    // for the next check.
    driver.tap(*cell->replyUserAvatar);
    driver.settle();
    ASSERT_EQ(profiles->size(), 1u);
    EXPECT_EQ(profiles->back()->pomar, "100005");
    EXPECT_EQ(driver.topScreen(), profiles->back().get());
    nav()->popViewController(false);
    driver.settle();

    // The addressed line "阿南回复阿青:…": a tap on each name opens that member.
    auto line = cell->replyViewArray[1];
    // Only link runs are tapped, in run order: replier first, then addressee, matching the
    // expected numbers.
    const auto& runs = line->textContainer()->runs();
    std::vector<std::string> opened;
    for (const auto& run : runs) {
        if (run.kind != platform::RichTextRun::Kind::Link) {
            continue;
        }
        // Calls the label's delegate method directly with the run, with no hit testing; the touch
        // path is checked next.
        cell->richTextLabelDidTapRun(*line, run);
        driver.settle();
        ASSERT_FALSE(profiles->empty());
        opened.push_back(profiles->back()->pomar);
        nav()->popViewController(false);
        driver.settle();
    }
    EXPECT_EQ(opened, (std::vector<std::string>{"100004", "100005"}));
    // A tap through the touch path on the replier's name opens the profile, not the floor page.
    profiles->clear();
    // Point 2,2 lies near the start of the line, inside the replier's link run, which begins one
    // unit in.
    line->tapAt({2, 2});
    driver.settle();
    ASSERT_EQ(profiles->size(), 1u);
    EXPECT_EQ(profiles->back()->pomar, "100004");
    nav()->popViewController(false);
    driver.settle();

    // The third thumbnail opens the viewer on the third of all five pictures.
    EXPECT_EQ(cell->originalImageUrlArr.size(), 5u);
    // imageArray holds only three thumbnails, but the viewer gets all five originals. page is
    // zero-based, so index 2 is the third picture.
    driver.tap(*cell->imageArray[2]);
    driver.settle();
    auto viewer = driver.findOf<TvShowImageView>();
    ASSERT_TRUE(viewer) << driver.dump();
    EXPECT_EQ(viewer->page(), 2);
}

// A reply line is read on the screen in the order it was written, whatever
// direction marks a member put in a name or in the text.
TEST_F(TopicDetailCellsTest, ReplyLinesKeepTheirOrderWhateverTheMembersTyped)
{
    struct Case {
        const char* name;
        const char* replier;
        const char* addressee;
        const char* content;
        const char* shown;
    };
    const Case cases[] = {
        {"a name ending in a right-to-left override", "林小月\u202E", "陈默", "我也想去[:D]",
         "林小月回复陈默:我也想去😁"},
        {"an override in the addressee's name", "林小月", "陈默\u202E", "好", "林小月回复陈默:好"},
        {"an embedding left open in the text", "林小月", "陈默", "\u202B好的", "林小月回复陈默:好的"},
        {"a right-to-left name first", "\u05D3\u05E0\u05D4", "陈默", "好", "\u05D4\u05E0\u05D3回复陈默:好"},
    };
    FloorSpec spec{1, "文字", 0, 0};
    Json page = floorPage(1, 0);
    Json floor = floorJson(spec);
    // All four replies go into one floor, with ids from 100 upward and the same two numbers, so
    // case i is inline line i of row 0.
    for (const auto& c : cases) {
        floor["frmList"].push_back({{"id", int64_t(floor["frmList"].size()) + 100},
                                    {"fromPomar", "100003"},
                                    {"toPomar", "100004"},
                                    {"userName", c.replier},
                                    {"toUserName", c.addressee},
                                    {"content", c.content},
                                    {"forumReplyId", 1}});
    }
    page["data"].push_back(floor);
    replyFloors(page);
    Json topic = topicJson(7);
    topic["pomar"] = "100009";
    open(topic);
    detail->tableView->layoutIfNeeded();
    auto cell = cellAt(0);
    ASSERT_TRUE(cell);
    ASSERT_EQ(cell->replyViewArray.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        const auto& line = *cell->replyViewArray[i]->textContainer();
        // The expected strings contain no direction control characters, and the emoji code appears
        // as its emoji. A mark that escaped its name would therefore show up as a difference.
        EXPECT_EQ(testing_support::visualOrder(line.attributedString(), line.textWidth(), 8), cases[i].shown);
    }
}

// A 20-letter name is cut within the room its row leaves it: the marks after
// it and the button on the right stay on the screen, clear of each other.
TEST_F(TopicDetailCellsTest, LongNamesAreCutWithinTheirRowsAtEveryWidth)
{
    // Twenty characters, wider than any of the three screens leaves for a name in the head or in a
    // cell.
    const std::string longName = "月光小林月光小林月光小林月光小林月光小林";
    for (double W : {320.0, 375.0, 414.0}) {
        SCOPED_TRACE(W);
        ui::Screen::setBounds(ui::Rect(0, 0, W, 568));
        Json page = floorPage(1, 0);
        // The floor is by 100001, the same member who wrote the topic, so the cell shows the owner
        // mark beside the name.
        Json floor = floorJson({1, "文字", 0, 1, "100001", 1});
        floor["userName"] = longName;
        page["data"].push_back(floor);
        replyFloors(page);
        Json topic = topicJson(7);
        topic["userName"] = longName;  // the own topic: the delete button on the right
        open(topic);
        detail->tableView->layoutIfNeeded();

        auto& head = *detail->headView;
        head.layoutIfNeeded();
        // The delete image confirms that the head has the own-topic layout, with the delete button
        // on the right.
        ASSERT_EQ(head.chatBtn->imageForState(ui::ControlStateNormal)->name(), "community_detail_delete");
        EXPECT_EQ(head.ownerNameLabel->text(), longName);
        // Narrower than its fitting width means the name is cut, but never down to zero.
        EXPECT_LT(head.ownerNameLabel->width(), head.ownerNameLabel->sizeThatFits({0, 20}).width);
        EXPECT_GT(head.ownerNameLabel->width(), 0);
        // Left to right with no overlap: name, tag, button. The cell puts the floor label and the
        // owner mark before its chat button, which must end within W.
        EXPECT_LE(head.ownerNameLabel->right(), head.ownerTagLabel->left());
        EXPECT_LE(head.ownerTagLabel->right(), head.chatBtn->left());

        auto cell = cellAt(0);
        ASSERT_TRUE(cell);
        ASSERT_FALSE(cell->ownerMarkLabel->isHidden());
        EXPECT_LT(cell->nameLabel->width(), cell->nameLabel->sizeThatFits({0, 15}).width);
        EXPECT_LE(cell->nameLabel->right(), cell->floorLabel->left());
        EXPECT_LE(cell->floorLabel->right(), cell->ownerMarkLabel->left());
        EXPECT_LE(cell->ownerMarkLabel->right(), cell->chatBtn->left());
        EXPECT_LE(cell->chatBtn->right(), W);
    }
}

class TopicHeadTest : public TopicDetailCellsTest {};

TEST_F(TopicHeadTest, OwnOtherAndAnonymousTopics)
{
    struct Case {
        const char* name;
        const char* pomar;
        int anonymous;
        const char* buttonImage;  // null: hidden
        const char* shownName;
        bool avatarTaps;
    };
    // The author is anonymous when the topic comes without her number (as
    // another member's anonymous topic does), whatever its mark says.
    const Case cases[] = {
        {"own", "100001", 0, "community_detail_delete", "作者", true},
        {"own and anonymous", "100001", 1, "community_detail_delete", "作者", true},
        {"another member's", "100009", 0, "community_detail_sendmsg", "作者", true},
        {"another member's anonymous", "", 1, nullptr, "匿名", false},
        {"another member's, sent without her number", "", 0, nullptr, "匿名", false},
    };
    // Each case opens a new page for topic 7 and varies only the author's number and the anonymous
    // mark.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Json topic = topicJson(7);
        topic["pomar"] = c.pomar;
        topic["anonymous"] = c.anonymous;
        open(topic);
        auto& head = *detail->headView;
        EXPECT_EQ(head.ownerNameLabel->text(), c.shownName);
        // The tag beside the author name shows in every case, anonymous or not.
        EXPECT_FALSE(head.ownerTagLabel->isHidden());
        EXPECT_EQ(head.ownerAvatarImageView->isUserInteractionEnabled(), c.avatarTaps);
        if (!c.avatarTaps) {
            // Without taps, the avatar shows the placeholder image.
            EXPECT_EQ(head.ownerAvatarImageView->image()->name(), "AvatarPlaceHolder");
        }
        if (c.buttonImage) {
            EXPECT_FALSE(head.chatBtn->isHidden());
            EXPECT_EQ(head.chatBtn->imageForState(ui::ControlStateNormal)->name(), c.buttonImage);
        } else {
            EXPECT_TRUE(head.chatBtn->isHidden());
        }
        EXPECT_EQ(head.titleLabel->text(), "话题7");
        EXPECT_FALSE(head.praiseCircle->isHidden());
        // The reply heading counts zero because no floors were served.
        EXPECT_EQ(head.replyHeadingLabel->text(), "回帖 (0)");
    }
}

TEST_F(TopicHeadTest, PicturesStackAndTheHeadHeightFitsItsContent)
{
    // At 320 wide the pictures are 290 wide. 300 by 600 scales to 580 high and 800 by 400 to 145,
    // and a zero width gives a square 290.
    ui::Screen::setBounds(ui::Rect(0, 0, 320, 568));
    Json topic = topicJson(7);
    topic["content"] = "一段文字";
    topic["imgs"] = Json::parse(R"([{"originalImg": "a", "width": 300, "height": 600},
                                    {"originalImg": "b", "width": 0, "height": 400},
                                    {"originalImg": "c", "width": 800, "height": 400}])");
    open(topic);
    auto& head = *detail->headView;
    head.layoutIfNeeded();
    ASSERT_EQ(head.imageArray.size(), 3u);
    EXPECT_DOUBLE_EQ(head.imageArray[0]->height(), 580);
    EXPECT_DOUBLE_EQ(head.imageArray[1]->height(), 290);
    EXPECT_DOUBLE_EQ(head.imageArray[2]->height(), 145);
    // The first picture sits 15 below the text, and each next one 12 below the one before.
    EXPECT_DOUBLE_EQ(head.imageArray[0]->top(), head.contentLabel->bottom() + 15);
    EXPECT_DOUBLE_EQ(head.imageArray[1]->top(), head.imageArray[0]->bottom() + 12);
    EXPECT_DOUBLE_EQ(head.imageArray[2]->top(), head.imageArray[1]->bottom() + 12);
    EXPECT_EQ(head.imageArray[2]->tag(), 10001);
    // The band ends exactly where the head the page sized ends.
    EXPECT_NEAR(head.replyBand->bottom(), head.height(), 1e-6);

    // Without pictures the like circle sits 25 under the text.
    open(topicJson(8));
    detail->headView->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(detail->headView->praiseCircle->top(), detail->headView->contentLabel->bottom() + 25);
    EXPECT_NEAR(detail->headView->replyBand->bottom(), detail->headView->height(), 1e-6);
}

TEST_F(TopicHeadTest, LikesCountOnceAndGoBackWhenRefusedOrFailed)
{
    struct Case {
        const char* name;
        CannedReply reply;
        int64_t countAfter;
        bool liked;
        std::vector<std::string> hints;
    };
    // Every case starts from 5 likes; only a success keeps the sixth.
    const Case cases[] = {
        {"success", CannedReply::json(R"({"success": 1})"), 6, true, {}},
        {"refused", CannedReply::json(R"({"success": 0, "message": "今天已经赞过了"})"), 5, false, {"今天已经赞过了"}},
        {"network failure", CannedReply::dropped(), 5, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server().clearRequests();
        Json topic = topicJson(7);
        topic["nice"] = 5;
        open(topic);
        clearHints();
        auto& head = *detail->headView;
        // Quick taps while the first request runs: one request, one step of the count.
        CannedReply slow = c.reply;
        // holdAgain with heldBack keeps the star reply until releaseHeld, so the taps below land
        // while the request is pending.
        server().holdAgain();
        server().reply("POST", "/a2a/forum/star", slow.heldBack());
        driver.tap(*head.praiseBtn);
        // The count steps up on the tap itself, before any reply.
        EXPECT_EQ(head.praiseCountLabel->text(), "6");
        driver.tap(*head.praiseBtn);
        driver.tap(*head.praiseBtn);
        // Two more taps during the pending request neither send nor count.
        EXPECT_EQ(head.praiseCountLabel->text(), "6");
        EXPECT_TRUE(head.isLikePending());
        server().releaseHeld();
        finishRequests();
        auto requests = requestsTo("forum/star");
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].parameter("id"), "7");
        // The model's nice field moves with the label: 6 on success, back to 5 on a refusal or a
        // dropped reply. Only a refusal's message becomes a hint.
        EXPECT_EQ(head.praiseCountLabel->text(), std::to_string(c.countAfter));
        EXPECT_EQ(detail->model->nice, c.countAfter);
        EXPECT_EQ(head.liked, c.liked);
        EXPECT_EQ(hints(), c.hints);
        EXPECT_EQ(head.praiseBtn->imageForState(ui::ControlStateNormal)->name(),
                  c.liked ? "pomar_community_detail_like_selected" : "pomar_community_detail_like");
        // Every tap burst and bounced.
        ASSERT_TRUE(head.heartsEmitter);
        auto burst = head.heartsEmitter->animationForKey("heartsBurst");
        ASSERT_TRUE(burst);
        // The heart cell's birth rate is animated from 3 down to 0 over 3 seconds.
        EXPECT_EQ(burst->keyPath, "emitterCells.heart.birthRate");
        EXPECT_EQ(burst->fromValue, 3);
        EXPECT_EQ(burst->toValue, 0);
        EXPECT_EQ(burst->duration, 3);
        auto bounce = head.praiseBtn->layer().animationForKey("SHOW");
        ASSERT_TRUE(bounce);
        // These are the keyframe scales of the bounce on the like button.
        EXPECT_EQ(bounce->values, (std::vector<double>{1, 2, 1.5, 1, 1.3, 1}));

        // The next tap: a liked head sends nothing more, any other asks again.
        server().reply("POST", "/a2a/forum/star", CannedReply::json(R"({"success": 1})"));
        driver.tap(*head.praiseBtn);
        finishRequests();
        // A refused or failed like leaves the head unliked, so this tap sends a second request,
        // and its success gives 6. A liked head sends nothing and stays at 6.
        EXPECT_EQ(requestsTo("forum/star").size(), c.liked ? 1u : 2u);
        EXPECT_EQ(head.praiseCountLabel->text(), "6");
    }
}

TEST_F(TopicHeadTest, TheHeartEmitterGoesWhenThePageDisappears)
{
    open(topicJson(7));
    auto& head = *detail->headView;
    ASSERT_TRUE(head.heartsEmitter);
    auto emitter = head.heartsEmitter;
    // The emitter is a sublayer of the head view itself.
    EXPECT_EQ(emitter->superlayerView(), &head);
    const ui::EmitterCell* heart = emitter->cellNamed("heart");
    ASSERT_TRUE(heart);
    EXPECT_EQ(heart->contents, "praiseImg4");
    // The rate is 0 while idle, so hearts appear only during the burst animation.
    EXPECT_EQ(heart->birthRate, 0);
    EXPECT_EQ(heart->lifetime, 3);
    EXPECT_EQ(emitter->emitterMode, "volume");
    EXPECT_EQ(emitter->emitterShape, "rectangle");
    EXPECT_EQ(emitter->renderMode, "additive");
    // The emitter sits 80 above the head's bottom.
    EXPECT_DOUBLE_EQ(emitter->emitterPosition.y, head.height() - 80);

    driver.tap(*head.praiseBtn);
    EXPECT_EQ(emitter->birthRateOfCell("heart", 0), 3);
    // Halfway through the 3-second burst, the rate has fallen linearly from 3 to 1.5.
    EXPECT_EQ(emitter->birthRateOfCell("heart", 1.5), 1.5);

    auto profile = std::make_shared<ui::ViewController>();
    // Pushing another screen makes the page disappear. The page drops its emitter and detaches it,
    // and the local copy shows the layer was removed, not just forgotten.
    nav()->pushViewController(profile, false);
    driver.settle();
    EXPECT_FALSE(head.heartsEmitter);
    EXPECT_EQ(emitter->superlayerView(), nullptr);
    EXPECT_TRUE(ui::EmitterLayer::sublayersOf(head).empty());
    nav()->popViewController(false);
    driver.settle();
    // Back on the page a tap still bounces, without hearts.
    driver.tap(*head.praiseBtn);
    EXPECT_TRUE(head.praiseBtn->layer().animationForKey("SHOW"));
    EXPECT_FALSE(head.heartsEmitter);
}

}  // namespace
