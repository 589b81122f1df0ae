/*
 * Tests how album records are mapped from service replies and how the row heights they carry are
 * derived from the screen size. dataModel::fromJson and AlbumModel::fromJson turn JSON into posts.
 * Each post computes its picture block height when it is set, and its text and comment heights
 * only when first asked for, then keeps them. Every expected height is rebuilt here from the same
 * font sizes, widths and per-row spacing. This makes any change to those constants show up as a
 * mismatch. QSPhotoAlbumsModel is checked separately for keys that differ only in letter case or
 * spelling.
 */
#include <gtest/gtest.h>

#include "foundation/text/TvUtilities.h"
#include "platform/core/Json.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextMeasure.h"
#include "platform/ui/Testing.h"
#include "platform/ui/Window.h"
#include "profile/album/AlbumModel.h"
#include "profile/album/QSPhotoAlbumsModel.h"

using platform::Json;

namespace {

// Resets the interface state before and after each test, so screen bounds set by one test never
// carry into the next.
class AlbumRecordsTest : public ::testing::Test {
protected:
    void SetUp() override { ui::resetUiState(); }
    void TearDown() override { ui::resetUiState(); }

    static double W() { return ui::Screen::bounds().width(); }
    static double H() { return ui::Screen::bounds().height(); }
    // Width of one grid picture: the screen width less 90/720 of itself, split in three. For
    // example, at width 320 the margin is 40, so a tile is (320 - 40) / 3 ≈ 93.3.
    static double tile() { return (W() - 60 * W() / 720 - 30 * W() / 720) / 3; }
    // Post text is measured in a 16-point system font across the screen width less 60/720 of it.
    static double textHeight(const std::string& text)
    {
        return TvCaculateWidthOrHeight::getHeight(text, platform::Font::systemFont(16), float(W() - 60 * W() / 720));
    }
    // Comment lines use a 15-point font in a box 20 points narrower than the post text.
    static double commentHeight(const std::string& line)
    {
        return TvCaculateWidthOrHeight::getHeight(line, platform::Font::systemFont(15),
                                                  float(W() - 60 * W() / 720 - 20));
    }
    // Picture addresses only need to be distinct strings; the mapping never loads them.
    static Json addresses(int count)
    {
        Json list = Json::array();
        for (int i = 0; i < count; ++i) {
            list.push_back("http://api.lunavy.app/pictures/album/p" + std::to_string(i) + ".png");
        }
        return list;
    }
    // Builds one comment record with fixed placeholder values for every field except name and
    // message.
    static Json comment(const std::string& name, const std::string& message, const std::string& pomar = "100003")
    {
        return {{"userName", name}, {"message", message}, {"pomar", pomar}, {"hxKey", "k"}, {"gender", "2"}};
    }
};

TEST_F(AlbumRecordsTest, PictureBlockHeightFollowsTheRowsOfTheGrid)
{
    const std::string kLong(600, 'x');
    struct Case {
        int pictures;
        int rows;
    };
    // Rows are the picture count divided by three and rounded up, capped at three, so ten pictures
    // still take three rows.
    const Case cases[] = {{0, 0}, {1, 1}, {3, 1}, {4, 2}, {6, 2}, {7, 3}, {9, 3}, {10, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pictures);
        auto post = dataModel::fromJson({{"id", 7}, {"imgs", addresses(c.pictures)}});
        ASSERT_TRUE(post);
        double expected = 0;
        if (c.rows > 0) {
            // Each row adds 20/1280 of the screen height plus a fixed 10/1280. For example, two
            // rows at height 1280 give 2 tiles + 50.
            expected = c.rows * tile() + (10 + 20 * c.rows) * H() / 1280;
        }
        EXPECT_DOUBLE_EQ(post->photoViewHeight, expected);
        EXPECT_EQ(post->imgs.size(), size_t(c.pictures));
        EXPECT_EQ(post->Id, 7);
    }
}

TEST_F(AlbumRecordsTest, TextAndCommentHeightsAreMeasuredWhenSet)
{
    const std::string longText =
        "下班路上的晚霞，停下来拍了几张。城市的灯一盏一盏亮起来，突然觉得今天也没那么累了。周末再去江边走走。";
    struct Case {
        std::string content;
        std::vector<std::pair<std::string, std::string>> comments;
    };
    // The cases are no text and no comments, a short text with one comment, and a long text with
    // three comments including one with an empty name and message.
    const Case cases[] = {
        {"", {}},
        {"周末去西湖边骑车", {{"苏晴", "好美啊！"}}},
        {longText, {{"苏晴", "好美啊！"}, {"陈默", longText}, {"", ""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        Json list = Json::array();
        double expectedComments = 0;
        for (const auto& [name, message] : c.comments) {
            list.push_back(comment(name, message));
            // Each comment is measured as "name: message" and adds 7 points of spacing, even when
            // both parts are empty.
            expectedComments += commentHeight(name + ": " + message) + 7;
        }
        auto post = dataModel::fromJson({{"id", 1}, {"content", c.content}, {"comment", list}});
        ASSERT_TRUE(post);
        EXPECT_DOUBLE_EQ(post->contentViewHeight(), textHeight(c.content));
        EXPECT_DOUBLE_EQ(post->commentViewHeight(), expectedComments);
        EXPECT_EQ(post->comment.size(), c.comments.size());
    }
    // A long text takes more than one line; no comments take no room.
    EXPECT_GT(textHeight(longText), 2 * textHeight("周末"));
    // A record with only an empty comment list maps and measures to zero.
    EXPECT_EQ(dataModel::fromJson({{"comment", Json::array()}})->commentViewHeight(), 0);
}

TEST_F(AlbumRecordsTest, ANewCommentListRecomputesOnlyTheCommentHeight)
{
    auto post = dataModel::fromJson(
        {{"id", 3}, {"content", "今天做的戚风"}, {"imgs", addresses(4)}, {"comment", Json::array({comment("苏晴", "好吃")})}});
    const double content = post->contentViewHeight();
    const double photos = post->photoViewHeight;
    auto added = std::make_shared<commentDataModel>();
    added->userName = "林小月";
    added->message = "下次给你带一块";
    auto comments = post->comment;
    comments.push_back(added);
    // Setting a new list replaces the old one, so the expected height counts the original comment
    // and the added one, each plus 7.
    post->setComment(comments);
    EXPECT_DOUBLE_EQ(post->commentViewHeight(),
                     commentHeight("苏晴: 好吃") + 7 + commentHeight("林小月: 下次给你带一块") + 7);
    EXPECT_DOUBLE_EQ(post->contentViewHeight(), content);
    EXPECT_DOUBLE_EQ(post->photoViewHeight, photos);
}

TEST_F(AlbumRecordsTest, MappingMeasuresNoTextUntilTheRowAsksForItsHeights)
{
    // Clearing the cache makes the miss counter a reliable sign that any text was measured.
    platform::clearTextMeasureCache();
    const auto before = platform::textMeasureStats().misses;
    auto envelope = AlbumModel::fromJson({{"success", 1},
                                          {"data",
                                           {{{"id", 1}, {"content", "第一条"}, {"comment", {comment("苏晴", "好")}}},
                                            {{"id", 2}, {"content", "第二条"}, {"comment", {comment("林小月", "美")}}}}}});
    ASSERT_TRUE(envelope);
    ASSERT_EQ(envelope->data.size(), 2u);
    EXPECT_EQ(platform::textMeasureStats().misses, before) << "mapping measured a text";
    // Heights are measured lazily per record: asking one record leaves its neighbour unmeasured.
    EXPECT_FALSE(envelope->data[0]->heightsMeasured());

    const double content = envelope->data[0]->contentViewHeight();
    const double comments = envelope->data[0]->commentViewHeight();
    EXPECT_TRUE(envelope->data[0]->heightsMeasured());
    EXPECT_FALSE(envelope->data[1]->heightsMeasured());
    EXPECT_DOUBLE_EQ(content, textHeight("第一条"));
    EXPECT_DOUBLE_EQ(comments, commentHeight("苏晴: 好") + 7);
    // Measured once: asking again measures nothing.
    const auto measured = platform::textMeasureStats();
    EXPECT_DOUBLE_EQ(envelope->data[0]->contentViewHeight() + envelope->data[0]->commentViewHeight(),
                     content + comments);
    // Neither hits nor misses move, so the second read returns stored values without consulting
    // the measure cache at all.
    EXPECT_EQ(platform::textMeasureStats().misses, measured.misses);
    EXPECT_EQ(platform::textMeasureStats().hits, measured.hits);
}

TEST_F(AlbumRecordsTest, HeightsUseTheScreenSizeAtTheMomentOfSetting)
{
    const Json record = {{"id", 1}, {"content", std::string(300, 'm')}, {"imgs", addresses(5)}};
    // The same record set on a 320×480 screen and then on a 414×736 screen gives two different
    // picture heights. Five pictures make two rows, hence the 50/1280 term.
    ui::Screen::setBounds(ui::Rect(0, 0, 320, 480));
    auto small = dataModel::fromJson(record);
    EXPECT_DOUBLE_EQ(small->photoViewHeight, 2 * tile() + 50 * 480.0 / 1280);
    ui::Screen::setBounds(ui::Rect(0, 0, 414, 736));
    auto large = dataModel::fromJson(record);
    EXPECT_DOUBLE_EQ(large->photoViewHeight, 2 * tile() + 50 * 736.0 / 1280);
    // The narrower screen wraps the 300-character text into more lines, so it is taller.
    EXPECT_GT(small->contentViewHeight(), large->contentViewHeight());
    // The record keeps the measures of the screen it was set on, also for a text measured later.
    EXPECT_DOUBLE_EQ(small->photoViewHeight, 2 * ((320 - 90 * 320 / 720.0) / 3) + 50 * 480.0 / 1280);
}

TEST_F(AlbumRecordsTest, BadRepliesMapToEmptyParts)
{
    // "data" null, a post with null pictures and comments, wrong types.
    auto envelope = AlbumModel::fromJson(Json::parse(R"({"success":1,"code":1,"message":null,"data":null})"));
    ASSERT_TRUE(envelope);
    EXPECT_TRUE(envelope->data.empty());
    EXPECT_TRUE(envelope->success);

    // The entries are a post with every list null and with star and hasStar in the wrong types, a
    // string that is not an object, and a post with a string id, a numeric and a null picture, and
    // a null comment.
    envelope = AlbumModel::fromJson(Json::parse(
        R"({"success":1,"data":[{"id":5,"content":null,"imgs":null,"comment":null,"star":"3","hasStar":1},
            "not a post", {"id":"6","imgs":[1,"http://x/y.png",null],"comment":[null,{"userName":"a"}]}]})"));
    ASSERT_TRUE(envelope);
    ASSERT_EQ(envelope->data.size(), 2u);
    const auto& first = *envelope->data[0];
    EXPECT_EQ(first.Id, 5);
    EXPECT_EQ(first.content, "");
    EXPECT_TRUE(first.imgs.empty());
    EXPECT_TRUE(first.comment.empty());
    // With no pictures the block height is zero, not the bare 10/1280 spacing.
    EXPECT_EQ(first.photoViewHeight, 0);
    EXPECT_EQ(first.commentViewHeight(), 0);
    // The string "3" is read as the number 3, and 1 is read as true.
    EXPECT_EQ(first.star, 3);
    EXPECT_TRUE(first.hasStar);
    const auto& second = *envelope->data[1];
    EXPECT_EQ(second.Id, 6);
    // Numbers in the picture list become their text and null entries are dropped, so three entries
    // leave two.
    EXPECT_EQ(second.imgs, (std::vector<std::string>{"1", "http://x/y.png"}));
    ASSERT_EQ(second.comment.size(), 1u);
    // A comment with only a user name is still measured, as the name followed by ": ".
    EXPECT_DOUBLE_EQ(second.commentViewHeight(), commentHeight("a: ") + 7);

    // A top-level array or a null value yields no envelope at all, unlike a null "data" field.
    EXPECT_FALSE(AlbumModel::fromJson(Json::array()));
    EXPECT_FALSE(AlbumModel::fromJson(Json()));
}

TEST_F(AlbumRecordsTest, TheFullerFamilyTakesEveryKeyByItsOwnName)
{
    // The reply carries both "ID" and "id", and both "raking" and "ranking", with different
    // values, so each field must come from its exact key.
    auto envelope = QSPhotoAlbumsModel::fromJson(Json::parse(R"({"code":1,"success":true,"message":"m","height":2,"width":3,
        "data":[{"ID":9,"id":8,"owner":"100002","starUsers":"a,b","star":4,"hasStar":true,"content":"c",
                 "imgs":["u"],"createTime":1700000000000,
                 "comment":[{"gender":2,"raking":5,"ranking":6,"userName":"n","hxKey":"h","signature":"s",
                             "message":"msg","userImg":"i","occupation":"o","pomar":"100003"}]}]})"));
    ASSERT_TRUE(envelope);
    EXPECT_EQ(envelope->width, 3);
    ASSERT_EQ(envelope->data.size(), 1u);
    const auto& post = *envelope->data[0];
    // ID is 9 although id is 8, which confirms the case-sensitive key.
    EXPECT_EQ(post.ID, 9);
    EXPECT_EQ(post.owner, "100002");
    EXPECT_EQ(post.starUsers, "a,b");
    EXPECT_EQ(post.createTime, 1700000000000);
    ASSERT_EQ(post.comment.size(), 1u);
    EXPECT_EQ(post.comment[0]->gender, 2);
    EXPECT_EQ(post.comment[0]->raking, 5);
    EXPECT_EQ(post.comment[0]->occupation, "o");
}

}  // namespace
