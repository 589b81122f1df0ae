/*
 * Checks the impression records. QSImpressionFriendModel::fromJson reads a reply envelope into
 * QSFriendInfoModel entries, turning numbers, strings and nulls into each field's type.
 * QSFriendInfoModel measures its introduction's height for the current screen width when the text
 * is set. toNewsDataModelWithFriendInfoModel copies a record into a new news item with a new
 * author. heightAt repeats the measurement the records are expected to make: a 12-point system
 * font over the screen width less 26.
 */
#include <gtest/gtest.h>

#include "foundation/text/TvUtilities.h"
#include "impressions/records/QSFriendInfoModel.h"
#include "impressions/records/QSImpressionFriendModel.h"
#include "platform/core/Json.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Testing.h"
#include "platform/ui/Window.h"

using platform::Json;

namespace {

class ImpressionRecordTest : public ::testing::Test {
protected:
    void SetUp() override { ui::resetUiState(); }
    void TearDown() override { ui::resetUiState(); }

    // At a 375-point screen the text is measured 349 points wide.
    static double heightAt(const std::string& text, double screenWidth)
    {
        return TvCaculateWidthOrHeight::getHeight(text, platform::Font::systemFont(12), float(screenWidth - 26));
    }
};

const char* const kLongIntroduction =
    "她是一名摄影师，喜欢在清晨出门拍云，也喜欢在傍晚的河边等日落。采访中她说，想找一个愿意陪她慢慢走的人。";

TEST_F(ImpressionRecordTest, AListReplyMapsNullsNumbersAndTexts)
{
    // The first record mixes numbers, numeric strings and nulls; the second gives its ID as a
    // string and its introduction as null; the last two entries are not objects at all.
    const Json reply = {
        {"code", 1},
        {"success", true},
        {"message", nullptr},
        {"data",
         {{{"impressEditId", 501},
           {"title", "印象｜爱笑的摄影师"},
           {"url", "http://host/p?id=501"},
           {"star", 14},
           {"replyTimes", "3"},
           {"click", "410"},
           {"impressType", 10},
           {"pomar", 100005},
           {"userAge", 27},
           {"introduction", kLongIntroduction},
           {"isLike", 1},
           {"reporter", 2},
           {"source", 7},
           {"remark", nullptr},
           {"hxKey", nullptr},
           {"createTime", 1700000000000LL}},
          {{"impressEditId", "502"}, {"userName", "小林"}, {"introduction", nullptr}},
          "not a record",
          nullptr}}};
    auto envelope = QSImpressionFriendModel::fromJson(reply);
    ASSERT_NE(envelope, nullptr);
    EXPECT_EQ(envelope->code, 1);
    EXPECT_TRUE(envelope->success);
    // A null message reads as an empty string.
    EXPECT_EQ(envelope->message, "");
    ASSERT_EQ(envelope->data.size(), 2u) << "entries that are not records are left out";
    const auto& first = *envelope->data[0];
    EXPECT_EQ(first.impressEditId, "501");
    EXPECT_EQ(first.star, "14");
    EXPECT_EQ(first.replyTimes, "3");
    // A count sent as the string "410" reads as the number 410, while star, sent as the number 14,
    // reads as the string "14".
    EXPECT_EQ(first.click, 410);
    EXPECT_EQ(first.impressType, 10);
    EXPECT_EQ(first.pomar, "100005");
    EXPECT_EQ(first.userAge, "27");
    EXPECT_TRUE(first.isLike);
    EXPECT_EQ(first.reporter, 2);
    EXPECT_EQ(first.source, 7);
    EXPECT_EQ(first.remark, "");
    EXPECT_EQ(first.hxKey, "");
    EXPECT_EQ(first.createTime, 1700000000000LL);
    // The height is the one measured with the screen bounds in force when the reply was read.
    EXPECT_DOUBLE_EQ(first.introHeight(), heightAt(kLongIntroduction, ui::Screen::bounds().width()));
    EXPECT_GT(first.introHeight(), 20) << "a long text takes several lines";
    const auto& second = *envelope->data[1];
    EXPECT_EQ(second.impressEditId, "502");
    EXPECT_EQ(second.introHeight(), 0) << "without an introduction nothing is measured";

    // Envelopes without a list, with an empty list, and replies that are no envelope.
    EXPECT_TRUE(QSImpressionFriendModel::fromJson(Json{{"success", 1}})->data.empty());
    // Replies with no data, an empty list, or data that is not a list give an envelope with no
    // entries; a top-level array or a null gives no envelope.
    EXPECT_TRUE(QSImpressionFriendModel::fromJson(Json{{"success", 1}, {"data", Json::array()}})->data.empty());
    EXPECT_TRUE(QSImpressionFriendModel::fromJson(Json{{"data", "oops"}})->data.empty());
    EXPECT_EQ(QSImpressionFriendModel::fromJson(Json::array({1, 2})), nullptr);
    EXPECT_EQ(QSImpressionFriendModel::fromJson(Json()), nullptr);
}

TEST_F(ImpressionRecordTest, TheIntroductionsHeightIsMeasuredForTheScreenUnlessTheSameTextComesBack)
{
    QSFriendInfoModel model;
    // The bounds are set first because the height is measured when the text is set, at the current
    // screen width.
    ui::Screen::setBounds(ui::Rect(0, 0, 375, 667));
    model.setIntroduction(kLongIntroduction);
    const double at375 = heightAt(kLongIntroduction, 375);
    EXPECT_DOUBLE_EQ(model.introHeight(), at375);

    ui::Screen::setBounds(ui::Rect(0, 0, 320, 568));
    const double at320 = heightAt(kLongIntroduction, 320);
    ASSERT_GT(at320, at375) << "a narrower screen needs more lines";
    // The record's own text again: nothing is measured.
    model.setIntroduction(model.introduction);
    // Passing the record's own member skips the measuring, so the height stays at the 375 value.
    // An equal copy is measured again, so the skip depends on being handed the member itself, not
    // on equal content.
    EXPECT_DOUBLE_EQ(model.introHeight(), at375);
    // An equal text of its own: measured again, for today's screen.
    const std::string equal = model.introduction;
    model.setIntroduction(equal);
    EXPECT_DOUBLE_EQ(model.introHeight(), at320);
    // An empty text is still measured, not set to 0.
    model.setIntroduction("");
    EXPECT_DOUBLE_EQ(model.introHeight(), heightAt("", 320));
}

TEST_F(ImpressionRecordTest, TheConversionCarriesEveryFieldIntoANewItemAndAuthor)
{
    QSFriendInfoModel model;
    model.source = 3;
    model.reporter = 2;
    model.click = 99;
    model.impressType = 10;
    model.title = "印象";
    model.url = "http://host/p?id=7";
    model.img = "http://host/p.png";
    model.pomar = "100005";
    model.replyTimes = "4";
    model.impressEditId = "7";
    model.userImg = "http://host/a.png";
    model.occupation = "摄影师";
    model.star = "12";
    model.setIntroduction("简介");
    model.userAge = "27";
    model.remark = "喜欢看云";
    model.userName = "小林";
    model.hxKey = "hx";

    // The expectations below trace the mapping: impressEditId becomes ID, impressType becomes
    // type, reporter becomes the author's gender, source becomes ranking, occupation becomes
    // signature and remark becomes message.
    auto item = toNewsDataModelWithFriendInfoModel(model);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->star, "12");
    EXPECT_EQ(item->img, "http://host/p.png");
    EXPECT_EQ(item->introduction, "简介");
    EXPECT_EQ(item->ID, "7");
    EXPECT_EQ(item->replyTimes, "4");
    EXPECT_EQ(item->title, "印象");
    EXPECT_EQ(item->type, 10);
    EXPECT_EQ(item->click, 99);
    EXPECT_EQ(item->url, "http://host/p?id=7");
    // indexImg has no source field, so it stays empty.
    EXPECT_EQ(item->indexImg, "");
    ASSERT_NE(item->poMarUser, nullptr);
    const Pomaruser& author = *item->poMarUser;
    EXPECT_EQ(author.gender, 2);
    EXPECT_EQ(author.userName, "小林");
    EXPECT_EQ(author.userImg, "http://host/a.png");
    EXPECT_EQ(author.hxKey, "hx");
    EXPECT_EQ(author.signature, "摄影师");
    EXPECT_EQ(author.message, "喜欢看云");
    EXPECT_EQ(author.ranking, 3);
    EXPECT_EQ(author.pomar, "100005");

    // Two conversions are two items: a like on one reaches neither the other nor the impression.
    auto again = toNewsDataModelWithFriendInfoModel(model);
    // Each call makes a new item and a new author, so editing one leaves the other item and the
    // record unchanged.
    EXPECT_NE(again, item);
    EXPECT_NE(again->poMarUser, item->poMarUser);
    item->star = "13";
    item->poMarUser->userName = "改";
    EXPECT_EQ(again->star, "12");
    EXPECT_EQ(again->poMarUser->userName, "小林");
    EXPECT_EQ(model.star, "12");
    EXPECT_EQ(model.userName, "小林");

    // A record filled by hand with only the tile's fields.
    QSFriendInfoModel own;
    // Only the fields a tile uses are set. Every other string comes out empty and the author's
    // gender comes out as 0.
    own.userImg = "http://host/me.png";
    own.userAge = "30";
    own.url = "http://host/me";
    own.userName = "我";
    auto ownItem = toNewsDataModelWithFriendInfoModel(own);
    EXPECT_EQ(ownItem->ID, "");
    EXPECT_EQ(ownItem->title, "");
    EXPECT_EQ(ownItem->star, "");
    EXPECT_EQ(ownItem->replyTimes, "");
    EXPECT_EQ(ownItem->url, "http://host/me");
    EXPECT_EQ(ownItem->poMarUser->userName, "我");
    EXPECT_EQ(ownItem->poMarUser->userImg, "http://host/me.png");
    EXPECT_EQ(ownItem->poMarUser->gender, 0);
    EXPECT_EQ(ownItem->poMarUser->pomar, "");
}

}  // namespace
