// The post cell's layout, built alone for a post, and its own actions on the
// album page against the loopback server.
#include <gtest/gtest.h>

#include "foundation/controls/TvShowImageView.h"
#include "foundation/account/TvTools.h"
#include "foundation/text/TvUtilities.h"
#include "platform/core/Json.h"
#include "platform/graphics/Canvas.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Window.h"
#include "tests/profile/album/AlbumScreenTest.h"

using namespace album_testing;
using platform::Json;
using testing_support::CannedReply;

namespace {

// Fixture on top of the album screen fixture. It builds one cell outside any page, the way the
// page would size it, and reads back its direct subviews so the layout rules can be checked frame
// by frame.
class MineAlbumCellTest : public AlbumScreenTest {
protected:
    // A cell built for the post, sized as the page sizes its row, and laid out.
    static std::shared_ptr<MineAlbumCell> layOut(const PostShape& shape, bool isMine)
    {
        // The post is parsed from the same JSON the page would receive, so the cell is given the
        // record type the page itself builds.
        auto post = dataModel::fromJson(postJson(shape));
        auto cell = std::make_shared<MineAlbumCell>(ui::TableViewCellStyle::Default, "MineAlbumCell");
        cell->setModel(post, isMine);
        // The row height comes from the page's own rowHeight for this post. The final check that
        // everything fits therefore tests the page's measurement and the cell's layout together.
        cell->setFrame(ui::Rect(0, 0, ui::Screen::bounds().width(), MinePhotoAlbumVC::rowHeight(*post)));
        // The cell sits in no window, so nothing lays it out on its own. Without this direct call
        // every frame checked below would stay unset.
        cell->layoutSubviews();
        return cell;
    }
    // Only direct children count: the loop compares the shared pointers in subviews() one level
    // deep. A view nested further down reports false.
    static bool contains(const ui::View& parent, const std::shared_ptr<ui::View>& child)
    {
        for (const auto& sub : parent.subviews()) {
            if (sub == child) {
                return true;
            }
        }
        return false;
    }
    // The vertical gaps the tests check are scaled by the screen height over 1280.
    static double H() { return ui::Screen::bounds().height(); }
};

TEST_F(MineAlbumCellTest, PicturesRunInRowsOfThreeWithTheControlsBelowTheLast)
{
    // shown is the text the label must end up with once face codes are turned into pictures. In
    // the last case "[:D]" becomes an emoji.
    struct Case {
        std::string content;
        int pictures;
        int comments;
        bool isMine;
        std::string shown;  // the text the post shows
    };
    // The cases use 1, 2, 4, 7 and 9 pictures, so a last row of one, two and three pictures all
    // occur. Empty text is tried on both an own post and another member's post.
    const Case cases[] = {
        {"", 1, 0, true, ""},
        {"周末去西湖边骑车，风很舒服", 4, 1, false, "周末去西湖边骑车，风很舒服"},
        {"下班路上的晚霞，停下来拍了几张。城市的灯一盏一盏亮起来，突然觉得今天也没那么累了。", 7, 2, true,
         "下班路上的晚霞，停下来拍了几张。城市的灯一盏一盏亮起来，突然觉得今天也没那么累了。"},
        {"", 9, 3, false, ""},
        {"今天做的戚风终于没有塌[:D]", 2, 1, false, "今天做的戚风终于没有塌😁"},
    };
    for (const auto& c : cases) {
        // The trace names the case, so a failure inside the loop shows which post it came from.
        SCOPED_TRACE(std::to_string(c.pictures) + " pictures, text \"" + c.content + "\"");
        PostShape shape;
        shape.id = 4;
        shape.content = c.content;
        shape.pictures = c.pictures;
        // Every comment has the same author and a numbered message. The name buttons should
        // therefore measure alike, and only the comment count changes between cases.
        for (int i = 0; i < c.comments; ++i) {
            shape.comments.emplace_back(kThirdPomar, "苏晴", "第" + std::to_string(i) + "条：这是哪里？拍得真好");
        }
        auto cell = layOut(shape, c.isMine);
        // model is the record setModel stored. Its measured heights are what the cell's frames are
        // compared with.
        const auto& post = *cell->model;
        // t is the side of one square picture. Picture i sits at (i % 3) · (t + gap) + margin, so
        // picture 4 of 7 is in column 1 of the second row.
        const double t = dataModel::tile();
        const auto pictures = cell->pictureViews();
        ASSERT_EQ(pictures.size(), size_t(c.pictures));

        // No text: no label, and the pictures start 30/1280 below the top.
        EXPECT_EQ(contains(*cell, cell->contentLabel), !c.content.empty());
        EXPECT_EQ(cell->contentLabel->text(), c.shown);
        // With text, the text block is a 30/1280 gap plus the measured content height. On a
        // 1280-high screen with a 50-point label, textBottom is 80 and the first picture's top is
        // 110.
        const double textBottom = c.content.empty() ? 0 : 30 * H() / 1280 + post.contentViewHeight();
        EXPECT_DOUBLE_EQ(pictures[0]->top(), textBottom + 30 * H() / 1280);
        for (size_t i = 0; i < pictures.size(); ++i) {
            // Picture tags run upward from 9999 in picture order.
            EXPECT_EQ(pictures[i]->tag(), 9999 + int(i));
            EXPECT_DOUBLE_EQ(pictures[i]->width(), t);
            EXPECT_DOUBLE_EQ(pictures[i]->left(), double(i % 3) * (t + dataModel::tileGap()) + dataModel::margin());
        }
        // The picture block is exactly the height the record reserved.
        const double lastBottom = pictures.back()->bottom();
        // The last bottom equals textBottom + photoViewHeight. So photoViewHeight must include the
        // gap above the first picture as well as every row. The check is near, not exact, because
        // the bottom is a sum over rows.
        EXPECT_NEAR(lastBottom, textBottom + post.photoViewHeight, 1e-9);
        // The star button and the time label both start 20 points below the last picture. The
        // reply button sits flush against the star button's right edge.
        EXPECT_DOUBLE_EQ(cell->starBtn->top(), lastBottom + 20);
        EXPECT_DOUBLE_EQ(cell->replyBtn->left(), cell->starBtn->right());
        EXPECT_DOUBLE_EQ(cell->timeLabel->top(), lastBottom + 20);
        // The time label is as wide as its text measured at 14-point system font, 20 high. A
        // longer time string widens it and pushes the delete button right.
        EXPECT_DOUBLE_EQ(cell->timeLabel->width(), TvCaculateWidthOrHeight::getWidth(
                                                       cell->timeLabel->text(), platform::Font::systemFont(14), 20));
        // The delete button is attached only on the owner's posts. It is still placed after the
        // time label either way.
        EXPECT_EQ(contains(*cell, cell->deleteBtn), c.isMine);
        EXPECT_DOUBLE_EQ(cell->deleteBtn->left(), cell->timeLabel->right());
        // The reply button's title is the bare comment count, "0" when there are none.
        EXPECT_EQ(cell->replyBtn->currentTitle(), std::to_string(c.comments));

        // The comments stack in their background; the input follows them, or the time.
        EXPECT_DOUBLE_EQ(cell->commentBackView->height(), post.commentViewHeight());
        // With no comments the input sits 10 below the time label. Otherwise it sits 10 below the
        // comment background, whose height is the record's commentViewHeight.
        const double inputTop =
            c.comments == 0 ? cell->timeLabel->bottom() + 10 : cell->commentBackView->bottom() + 10;
        EXPECT_DOUBLE_EQ(cell->textView->top(), inputTop);
        EXPECT_EQ(cell->textView->placehoder(), "我也说一句");
        for (int i = 0; i < c.comments; ++i) {
            // Each comment line is tagged 3000 + index inside the background and holds its name
            // button, tagged 3200 + index. Retagging either one breaks these lookups.
            auto* line = cell->commentBackView->viewWithTag(3000 + i);
            ASSERT_TRUE(line);
            auto* name = line->viewWithTag(3200 + i);
            ASSERT_TRUE(name);
            // The name button is as wide as the name measured at 15-point system font, 20 high.
            EXPECT_DOUBLE_EQ(name->width(),
                             TvCaculateWidthOrHeight::getWidth("苏晴", platform::Font::systemFont(15), 20));
        }
        // Everything fits in the row the page gives the post.
        EXPECT_LE(cell->textView->bottom(), cell->height());
    }
}

TEST_F(MineAlbumCellTest, MoreThanNineAddressesShowTheFirstNineAndEveryControl)
{
    PostShape shape;
    shape.id = 10;
    shape.content = "十二张";
    shape.pictures = 12;
    shape.comments.emplace_back(kThirdPomar, "苏晴", "好多照片");
    auto cell = layOut(shape, true);
    const auto pictures = cell->pictureViews();
    // Only nine picture views are built. imgsArr keeps all 12 addresses, while imagesArr, the
    // images shown, stops at nine.
    ASSERT_EQ(pictures.size(), 9u);
    EXPECT_EQ(cell->imagesArr.size(), 9u);
    EXPECT_EQ(cell->imgsArr.size(), 12u);
    // Even with more addresses than pictures, every control is attached and the star button still
    // follows the ninth picture.
    for (const auto& control : std::vector<std::shared_ptr<ui::View>>{cell->starBtn, cell->replyBtn, cell->deleteBtn,
                                                                     cell->commentBackView, cell->textView}) {
        EXPECT_TRUE(contains(*cell, control));
    }
    EXPECT_DOUBLE_EQ(cell->starBtn->top(), pictures.back()->bottom() + 20);
    EXPECT_LE(cell->textView->bottom(), cell->height());
}

TEST_F(MineAlbumCellTest, ALikedPostShowsTheRedHeartAndSendsNothing)
{
    replyJson("friend/album/index",
              pageReply({PostShape{1, "喜欢", 1, {}, 5, true}, PostShape{2, "还没赞", 1, {}, 3, false}}));
    auto page = openAlbum(kOtherPomar);
    auto liked = cellAt(*page, 0);
    EXPECT_EQ(liked->starBtn->currentImage()->name(), "heart_red");
    EXPECT_EQ(liked->starBtn->currentTitle(), "5");
    // The requests are drained before checking, so a star request sent late would still be seen.
    driver.tap(*liked->starBtn);
    finishRequests();
    EXPECT_TRUE(requestsTo("friend/album/star").empty());
    // A post the viewer has not liked shows the "hearts" picture.
    EXPECT_EQ(cellAt(*page, 1)->starBtn->currentImage()->name(), "hearts");
}

TEST_F(MineAlbumCellTest, LikeAppliesOnlyWhenTheServiceAccepts)
{
    struct Case {
        CannedReply reply;
        int64_t star;
        bool hasStar;
        std::string hint;
    };
    // Only an accepted reply raises 3 to 4 and marks the post liked. A refusal or a dropped
    // connection leaves both as they were. The hint is the server's message, or a fixed network
    // text when the connection drops.
    const Case cases[] = {
        {CannedReply::json(R"({"success":1,"message":"点赞成功"})"), 4, true, "点赞成功"},
        {CannedReply::json(R"({"success":0,"message":"已经赞过了"})"), 3, false, "已经赞过了"},
        {CannedReply::dropped(), 3, false, "由于网络原因,点赞失败"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hint);
        replyJson("friend/album/index", pageReply({PostShape{31, "", 2, {}, 3, false}}));
        replyJson("friend/album/star", c.reply);
        // Requests are cleared for each case, so only that case's star request is counted.
        server().clearRequests();
        auto page = openAlbum(kOtherPomar);
        driver.tap(*cellAt(*page, 0)->starBtn);
        finishRequests();
        auto requests = requestsTo("friend/album/star");
        ASSERT_EQ(requests.size(), 1u);
        // The star request carries only the post id, as a string.
        EXPECT_EQ(sent(requests[0]), (std::vector<std::pair<std::string, std::string>>{{"id", "31"}}));
        EXPECT_EQ(page->dataSourceArr[0]->star, c.star);
        EXPECT_EQ(page->dataSourceArr[0]->hasStar, c.hasStar);
        // The cell is fetched again rather than reusing the tapped one, because the row may be
        // rebuilt once the count changes.
        auto shown = cellAt(*page, 0);
        EXPECT_EQ(shown->starBtn->currentTitle(), std::to_string(c.star));
        EXPECT_EQ(shown->starBtn->currentImage()->name(), c.hasStar ? "heart_red" : "hearts");
        EXPECT_EQ(hints(), std::vector<std::string>{c.hint});
        clearHints();
    }
}

TEST_F(MineAlbumCellTest, DeleteAsksFirstAndKeepsTheButtonOffWhileTheRequestRuns)
{
    struct Case {
        CannedReply reply;
        std::vector<int64_t> left;
        std::string hint;
    };
    // Only an accepted deletion removes post 1 from both the list and the table. A refusal or a
    // network failure keeps both rows.
    const Case cases[] = {
        {CannedReply::json(R"({"success":1,"message":"删除成功"})"), {2}, "删除成功"},
        {CannedReply::json(R"({"success":0,"message":"只能删除自己的动态"})"), {1, 2}, "只能删除自己的动态"},
        {CannedReply::dropped(), {1, 2}, "网络错误"},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.hint);
        // simplePage(1, 2) yields posts with ids 1 and 2.
        replyJson("friend/album/index", simplePage(1, 2));
        server().holdAgain();
        // The delete reply is held until releaseHeld, so the button can be seen while the request
        // is still open.
        replyJson("friend/album/del", c.reply.heldBack());
        server().clearRequests();
        auto page = openAlbum(kOwnPomar);
        auto cell = cellAt(*page, 0);
        // The delete button is expected to carry tag 3300.
        EXPECT_EQ(cell->deleteBtn->tag(), 3300);

        // "取消" leaves everything as it was.
        driver.tap(*cell->deleteBtn);
        ASSERT_TRUE(driver.hasText("确定删除吗？"));
        driver.tapAlertButton("取消");
        finishRequests();
        EXPECT_TRUE(requestsTo("friend/album/del").empty());

        driver.tap(*cell->deleteBtn);
        driver.tapAlertButton("确定");
        // settle(0) runs the confirmation's effects while the reply stays held, so the button is
        // seen disabled mid-request.
        driver.settle(0);
        EXPECT_FALSE(cell->deleteBtn->isEnabled());
        server().releaseHeld();
        finishRequests();
        auto requests = requestsTo("friend/album/del");
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].parameter("id"), "1");
        EXPECT_EQ(ids(*page), c.left);
        EXPECT_EQ(page->tableView->numberOfRowsInSection(0), int(c.left.size()));
        // The button is enabled again whatever the outcome, including a failure.
        EXPECT_TRUE(cell->deleteBtn->isEnabled());
        EXPECT_EQ(hints(), std::vector<std::string>{c.hint});
        clearHints();
    }
}

TEST_F(MineAlbumCellTest, TheSendKeyPublishesTheTextAsTyped)
{
    struct Case {
        CannedReply reply;
        bool added;
        std::vector<std::string> hints;
    };
    // The hint on success is the cell's own text, not the server's message. A refusal shows
    // nothing, and a dropped connection shows the network text.
    const Case cases[] = {
        {CannedReply::json(R"({"success":1,"message":"评论成功"})"), true, {"发表成功"}},
        {CannedReply::json(R"({"success":0,"message":"评论内容不能为空"})"), false, {}},
        {CannedReply::dropped(), false, {"网络错误"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.added);
        // Post 8 has one picture, one existing comment, 0 stars and no like.
        PostShape shape{8, "雨后的街道", 1, {{kThirdPomar, "苏晴", "拍得真好"}}, 0, false};
        replyJson("friend/album/index", pageReply({shape}));
        replyJson("friend/album/publish", c.reply);
        server().clearRequests();
        auto page = openAlbum(kOtherPomar);
        auto cell = cellAt(*page, 0);
        // The typed text holds a face code, which must be sent exactly as typed.
        driver.type(*cell->textView, "真好看[:D]");
        driver.pressReturn(*cell->textView);
        // The keyboard is dismissed when the key is pressed, before any reply comes back.
        EXPECT_FALSE(cell->textView->isFirstResponder());
        finishRequests();
        auto requests = requestsTo("friend/album/publish");
        ASSERT_EQ(requests.size(), 1u);
        // sent() lists the parameters in order: the post id, then the typed text.
        EXPECT_EQ(sent(requests[0]),
                  (std::vector<std::pair<std::string, std::string>>{{"id", "8"}, {"content", "真好看[:D]"}}));
        const auto& comments = page->dataSourceArr[0]->comment;
        // Only success appends a comment. The new record carries the viewer's own number, name and
        // gender "2".
        ASSERT_EQ(comments.size(), c.added ? 2u : 1u);
        if (c.added) {
            EXPECT_EQ(comments[1]->message, "真好看[:D]");
            EXPECT_EQ(comments[1]->pomar, kOwnPomar);
            EXPECT_EQ(comments[1]->userName, kOwnName);
            EXPECT_EQ(comments[1]->gender, "2");
            // The input is cleared only on success. On failure it keeps the typed text.
            EXPECT_EQ(cell->textView->text(), "");
            // The rebuilt row shows the new line under the old one, the face shown.
            EXPECT_TRUE(driver.hasText("\u2068小月\u2069: \u2068真好看😁\u2069"));
            EXPECT_EQ(cellAt(*page, 0)->replyBtn->currentTitle(), "2");
        } else {
            EXPECT_EQ(cell->textView->text(), "真好看[:D]");
        }
        EXPECT_EQ(hints(), c.hints);
        clearHints();
    }
}

// The send key in an empty or blank comment input sends nothing and leaves
// the keyboard where it is.
TEST_F(MineAlbumCellTest, AnEmptyOrBlankCommentIsNotSent)
{
    PostShape shape{8, "雨后的街道", 1, {{kThirdPomar, "苏晴", "拍得真好"}}, 0, false};
    replyJson("friend/album/index", pageReply({shape}));
    replyJson("friend/album/publish", R"({"success":1})");
    server().clearRequests();
    auto page = openAlbum(kOtherPomar);
    auto cell = cellAt(*page, 0);
    // Each string is only whitespace of some kind, or nothing at all. Text is cleared before each
    // one, so they are tried one at a time.
    for (const char* blank : {"", "   ", "\xE3\x80\x80", "\t"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(blank)));
        driver.clearText(*cell->textView);
        driver.type(*cell->textView, blank);
        driver.pressReturn(*cell->textView);
        finishRequests();
        EXPECT_TRUE(cell->textView->isFirstResponder());
        // The key is swallowed: the keyboard stays up and no line break is added to the text.
        EXPECT_EQ(cell->textView->text(), blank) << "no line break goes in";
    }
    // Across all four tries nothing was sent, the post still has one comment, and no hint
    // appeared.
    EXPECT_TRUE(requestsTo("friend/album/publish").empty());
    EXPECT_EQ(page->dataSourceArr[0]->comment.size(), 1u);
    EXPECT_TRUE(hints().empty());
}

TEST_F(MineAlbumCellTest, ACommentersNameOpensTheirAlbumExceptOwnAndOwners)
{
    // The commenters are a third member, the viewer, and the owner of the opened album.
    PostShape shape{5, "晒晒", 0,
                  {{kThirdPomar, "苏晴", "好美"}, {kOwnPomar, kOwnName, "谢谢"}, {kOtherPomar, kOtherName, "哈哈"}}};
    replyJson("friend/album/index", pageReply({shape}));
    auto page = openAlbum(kOtherPomar);
    auto cell = cellAt(*page, 0);
    // The own name and the album owner's name do nothing.
    for (int index : {1, 2}) {
        auto* name = cell->commentBackView->viewWithTag(3000 + index)->viewWithTag(3200 + index);
        driver.tap(*name);
        driver.settle();
        EXPECT_EQ(driver.topScreen(), page.get());
    }
    // The third member's name pushes a new album page for that member, titled with the commenter's
    // name. The latest index request asks for that member.
    auto* name = cell->commentBackView->viewWithTag(3000)->viewWithTag(3200);
    driver.tap(*name);
    driver.settle();
    finishRequests();
    auto* opened = dynamic_cast<MinePhotoAlbumVC*>(driver.topScreen());
    ASSERT_TRUE(opened);
    EXPECT_NE(opened, page.get());
    EXPECT_EQ(opened->pomarString, kThirdPomar);
    EXPECT_EQ(opened->title(), "苏晴");
    auto requests = requestsTo("friend/album/index");
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().parameter("pomar"), kThirdPomar);
}

TEST_F(MineAlbumCellTest, TheViewerOpensOnTheTappedPictureWithWhatLoaded)
{
    // Picture 1 loads; pictures 0 and 2 are missing and keep the placeholder.
    platform::Canvas canvas({40, 30}, 1);
    canvas.fillRect(ui::Rect(0, 0, 40, 30), platform::Color::rgb(200, 40, 40));
    server().reply("GET", "/pictures/album/p6-1.png", CannedReply::text(canvas.pngData(), "image/png"));
    replyJson("friend/album/index", pageReply({PostShape{6, "三张", 3}}));
    auto page = openAlbum(kOtherPomar);
    auto cell = cellAt(*page, 0);
    // A gesture recognizer on every picture view is taken as the sign that the cell finished with
    // its images.
    waitUntil([&] {
        for (const auto& picture : cell->pictureViews()) {
            if (picture->gestureRecognizers().empty()) {
                return false;
            }
        }
        return true;
    });
    ASSERT_EQ(cell->imagesArr.size(), 3u);
    // The pictures that failed keep the "PlaceHolder" image. The loaded one has the served width
    // of 40 pixels.
    EXPECT_EQ(cell->imagesArr[0]->name(), "PlaceHolder");
    EXPECT_EQ(cell->imagesArr[1]->pixelWidth(), 40);
    EXPECT_EQ(cell->imagesArr[2]->name(), "PlaceHolder");

    driver.tap(*cell->pictureViews()[1]);
    driver.settle();
    auto viewer = driver.findOf<TvShowImageView>();
    ASSERT_TRUE(viewer);
    // The viewer opens on the tapped picture's page and shows the very image object the cell
    // holds.
    EXPECT_EQ(viewer->page(), 1);
    EXPECT_EQ(viewer->imageViewOfPage(1)->image(), cell->imagesArr[1]);
    // A single tap closes it.
    driver.tap(*viewer);
    // The close is checked only after a second of clock time has passed and the screen has
    // settled.
    driver.advance(1);
    driver.settle();
    EXPECT_FALSE(driver.findOf<TvShowImageView>());
}

}  // namespace
