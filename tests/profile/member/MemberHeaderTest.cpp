/*
 * Tests the header of another member's profile page, the records parsed from user JSON and the
 * page's table cell. The page tests open a profile and tap header parts: the avatar opens a
 * full-screen `TvShowImageView` that a tap closes, the follow count and its caption push follow
 * lists for the member shown, and the back button pops the page. The direct tests build an
 * `OtherPeopleHeadView`, `UserData`, `UserModel` or `OtherPeopleTableViewCell` and check what each
 * shows or keeps.
 */
#include "foundation/controls/TvShowImageView.h"
#include "foundation/account/TvTools.h"
#include "platform/core/Json.h"
#include "profile/member/OtherPeopleTableViewCell.h"
#include "profile/member/UserModel.h"
#include "tests/profile/member/MemberProfileTest.h"

namespace member_testing {
namespace {

using platform::Json;

class MemberHeaderTest : public MemberProfileTest {};

TEST_F(MemberHeaderTest, AvatarTapShowsThePictureFullScreenAndATapClosesIt)
{
    auto page = openProfile(kOtherPomar);
    // The avatar address does not load: the placeholder is what shows.
    auto header = page->headView();
    // The viewer is expected to show this same image object on its first page.
    auto placeholder = header->userImageView->image();
    ASSERT_TRUE(placeholder);
    driver.tap(*header->userImageView);
    driver.settle();
    auto viewer = driver.findOf<TvShowImageView>();
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->imageViewOfPage(0)->image(), placeholder);
    // The viewer sits two levels below the navigation controller's view rather than inside the
    // page's own view.
    EXPECT_EQ(viewer->superview()->superview(), page->navigationController()->view().get());

    driver.tap(*viewer);
    // One second is advanced before the check. The viewer is expected to be gone only after that.
    driver.advance(1);
    driver.settle();
    EXPECT_FALSE(driver.findOf<TvShowImageView>());
}

TEST_F(MemberHeaderTest, FollowCountAndItsCaptionListTheFollowsOfTheMemberShown)
{
    auto page = openProfile(kOtherPomar);
    // Both the count label and the "关注" caption push a follow list for the member shown, not for
    // the logged-in member.
    driver.tap(*page->headView()->attentionLabel);
    driver.settle();
    ASSERT_EQ(followLists.size(), 1u);
    EXPECT_EQ(followLists[0]->pomar, kOtherPomar);
    EXPECT_EQ(driver.topScreen(), followLists[0].get());
    // Going back first makes the second tap start from the profile page again.
    driver.pressBack();
    driver.settle();
    driver.tap("关注");
    driver.settle();
    ASSERT_EQ(followLists.size(), 2u);
    EXPECT_EQ(followLists[1]->pomar, kOtherPomar);
}

TEST_F(MemberHeaderTest, BackControlLeavesThePage)
{
    auto page = openProfile(kOtherPomar);
    driver.tap(*page->headView()->backBtn);
    driver.settle();
    // `root` is the plain screen that `openProfile` placed under the page.
    EXPECT_EQ(driver.topScreen(), root.get());
}

TEST_F(MemberHeaderTest, SetDataShowsTheRecordOnceAndPicksTheGenderPicture)
{
    auto header = OtherPeopleHeadView::create(ui::Rect(0, 0, 10, 10));
    // `create` ignores the size it is given: the frame is the full screen width by 242.
    EXPECT_EQ(header->frame(), ui::Rect(0, 0, ui::Screen::bounds().width(), 242));
    // "1" picks the male picture. "2", a missing gender and any other value such as "男" all pick
    // the female one.
    const std::vector<std::pair<std::optional<std::string>, std::string>> genders = {
        {"1", "profile_male"}, {"2", "profile_female"}, {std::nullopt, "profile_female"}, {"男", "profile_female"}};
    for (const auto& [gender, picture] : genders) {
        auto record = FriendData::fromDictionary(profileJson(kOtherPomar));
        record->gender = gender;
        header->setData(record);
        EXPECT_EQ(header->genderImageView->image(), platform::Image::named(picture)) << gender.value_or("(none)");
    }
    // The record already held changes nothing, even when it was changed meanwhile.
    auto record = header->data;
    record->userName = "改过的名字";
    header->setData(record);
    EXPECT_EQ(ui::Driver::textOf(*header->nameLabel), kOtherName);
    EXPECT_FALSE(header->claimBtn->isHidden());

    // The logged-in member's own record hides both the claim button and its backing view.
    header->setData(FriendData::fromDictionary(profileJson(kOwnPomar)));
    EXPECT_TRUE(header->claimBtn->isHidden());
    EXPECT_TRUE(header->backClaimView->isHidden());
    EXPECT_EQ(ui::Driver::textOf(*header->nameLabel), "小月");
}

TEST(MemberRecordsTest, AccountNameComesOnlyFromHxKeyAndLabelIdOnlyFromId)
{
    // The label carries both "id" (7) and "ID" (8). Only "id" is read, so `ID` becomes "7".
    auto user = UserData::fromJson(Json::parse(R"({"HxKey":"abcvz","userName":"苏晴","is":"晴天","workDescript":"设计",
        "labelsList":[{"id":"7","ID":"8","labelId":"3","labelName":"旅行","status":"1","userId":"3003","createTime":"2020"}]})"));
    ASSERT_TRUE(user);
    EXPECT_EQ(user->HxKey, "abcvz");
    EXPECT_EQ(user->is, "晴天");
    EXPECT_EQ(user->workDescript, "设计");
    ASSERT_EQ(user->labelsList.size(), 1u);
    EXPECT_EQ(user->labelsList[0]->ID, "7");
    EXPECT_EQ(user->labelsList[0]->labelName, "旅行");
    EXPECT_EQ(user->labelsList[0]->userId, "3003");

    // Lowercase "hxKey" is not read, so `HxKey` stays empty. The null and numeric list entries are
    // dropped, and a label with only "ID" gets an empty `ID`.
    auto lower = UserData::fromJson(Json::parse(R"({"hxKey":"abcvz","labelsList":[{"ID":"8"},null,3]})"));
    EXPECT_EQ(lower->HxKey, "");
    ASSERT_EQ(lower->labelsList.size(), 1u);
    EXPECT_EQ(lower->labelsList[0]->ID, "");

    // The numeric `code` and `success` come out as the strings "1".
    auto envelope = UserModel::fromJson(Json::parse(R"({"code":1,"success":1,"message":"ok","data":{"HxKey":"k"}})"));
    ASSERT_TRUE(envelope && envelope->data);
    EXPECT_EQ(envelope->code, "1");
    EXPECT_EQ(envelope->success, "1");
    EXPECT_EQ(envelope->data->HxKey, "k");
    // Null `data` still parses into an envelope, just without a data record.
    auto nullData = UserModel::fromJson(Json::parse(R"({"success":1,"data":null})"));
    ASSERT_TRUE(nullData);
    EXPECT_FALSE(nullData->data);
}

TEST_F(MemberHeaderTest, MemberHeaderCellShowsItsSampleContentAndKeepsItsRecord)
{
    auto page = openProfile(kOtherPomar);
    auto table = page->OtherPeopletable.lock();
    auto cell = std::dynamic_pointer_cast<OtherPeopleTableViewCell>(
        table->dequeueReusableCell("OtherPeopleCell", ui::IndexPath{0, 0}));
    ASSERT_TRUE(cell);
    // A fresh cell shows the class's sample constants, not the member.
    EXPECT_EQ(ui::Driver::textOf(*cell->personname), OtherPeopleTableViewCell::kSampleName);
    EXPECT_EQ(ui::Driver::textOf(*cell->personPomarNumber), OtherPeopleTableViewCell::kSampleNumber);
    auto record = page->friendModel;
    cell->setData(record);
    EXPECT_EQ(cell->data, record);
    // `setUserInfoDic` leaves the name label unchanged, and the `identity` view is never placed in
    // the hierarchy.
    cell->setUserInfoDic(Json{{"userName", "别人"}});
    EXPECT_EQ(ui::Driver::textOf(*cell->personname), OtherPeopleTableViewCell::kSampleName);
    EXPECT_FALSE(cell->identity->superview());
}

}  // namespace
}  // namespace member_testing
