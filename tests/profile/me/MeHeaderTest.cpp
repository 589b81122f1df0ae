/*
 * Tests the Me tab's header view through the MeTabTest fixture. Each test shows the tab, then
 * changes the stored record, the header's own views or nothing, comes back to the tab so the
 * header reads the record again, and checks texts, the gender picture, frames or the screens that
 * taps push. Case tables run on a single shown tab, with SCOPED_TRACE naming the failing case.
 */
#include "foundation/controls/TvShowImageView.h"
#include "platform/core/Json.h"
#include "platform/ui/Window.h"
#include "profile/WJMineHeaderView.h"
#include "tests/profile/me/MeTabTest.h"

namespace profile_testing {
namespace {

using platform::Json;

class MeHeaderTest : public MeTabTest {
protected:
    // Dereferences me().headerView with no check, so every test needs the Me screen to have built
    // its header first.
    WJMineHeaderView& header() const { return *me().headerView; }
    std::string genderPicture() const
    {
        auto image = header().genderImage->image();
        // An absent image gives an empty name, so a missing picture fails the comparison with any
        // expected name instead of crashing.
        return image ? image->name() : std::string();
    }
};

TEST_F(MeHeaderTest, ShowsTheStoredMember)
{
    showMeTab();
    EXPECT_TRUE(driver.hasText("小明"));
    EXPECT_TRUE(driver.hasText("关注"));
    EXPECT_TRUE(driver.hasText("12"));
    EXPECT_EQ(genderPicture(), "profile_male");
}

TEST_F(MeHeaderTest, GenderPictureFollowsTheRecord)
{
    struct Case {
        const char* name;
        Json gender;
        const char* picture;
    };
    // Gender "1" gives the male picture, while "2", "0" and a missing key all give the female one;
    // the closing "1 again" checks that the picture switches back after the female cases.
    const Case cases[] = {
        {"1", "1", "profile_male"},   {"2", "2", "profile_female"}, {"0", "0", "profile_female"},
        {"missing", nullptr, "profile_female"}, {"1 again", "1", "profile_male"},
    };
    showMeTab();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Rebuilt each round with only pomar and userName, so gender is the single key that
        // changes; a null case value leaves the key out altogether.
        Json record = {{"pomar", "10086"}, {"userName", "小明"}};
        if (!c.gender.is_null()) {
            record["gender"] = c.gender;
        }
        storeRecord(record);
        // The header picks up the stored record when the tab appears again, not when storeRecord
        // runs.
        returnToMeTab();
        EXPECT_EQ(genderPicture(), c.picture);
    }
}

// A renamed member's name takes the width of the new name at once; a name
// too long for the header is cut, the gender picture beside it on the screen.
TEST_F(MeHeaderTest, TheNameTakesItsNewWidthAndALongNameIsCut)
{
    struct Case {
        const char* name;
        bool cut;
    };
    // Short names, one twenty-character name that must be cut, then "小明" again to check that the
    // width shrinks after the long name.
    const Case cases[] = {
        {"林小月", false},
        {"月光小林", false},
        {"月光小林月光小林月光小林月光小林月光小林", true},
        {"小明", false},
    };
    showMeTab();
    const double W = ui::Screen::bounds().width();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        storeRecord({{"pomar", "10086"}, {"userName", c.name}, {"gender", "1"}});
        returnToMeTab();
        auto& label = *header().nameLab;
        ASSERT_EQ(label.text(), c.name);
        // sizeThatFits({0, 0}) gives the text's unconstrained width; a cut label is narrower than
        // this, an uncut one at least as wide.
        const double natural = label.sizeThatFits({0, 0}).width;
        if (c.cut) {
            EXPECT_LT(label.width(), natural);
        } else {
            EXPECT_GE(label.width(), natural);
        }
        // Both stand on the header's background, which spans the screen's width.
        const ui::Rect name = label.frame();
        const ui::Rect gender = header().genderImage->frame();
        EXPECT_GE(name.x(), 0);
        // The label's centre must be within half a point of the screen's centre.
        EXPECT_NEAR(name.x() + name.width() / 2, W / 2, 0.5);
        // At least 6 points between the name's right edge and the picture; the 1e-9 absorbs
        // floating-point rounding.
        EXPECT_LE(name.maxX() + 6, gender.x() + 1e-9);
        EXPECT_LE(gender.maxX(), W);
    }
}

TEST_F(MeHeaderTest, SameRecordTwiceChangesNothingAnEqualNewOneRefreshes)
{
    showMeTab();
    auto record = header().loginUserData;
    ASSERT_TRUE(record);
    // The visible texts are overwritten by hand, so any refresh would show as the stored values
    // coming back.
    header().nameLab->setText("别的名字");
    header().followBtn->setTitle("99");
    // Handing the header the very record it already holds keeps the overwritten texts, so the
    // setter skips a pointer it already has.
    header().setLoginUserData(record);
    EXPECT_EQ(header().nameLab->text(), "别的名字");
    EXPECT_EQ(header().followBtn->currentTitle(), "99");

    // Every appearance builds a new record from the stored one: all values come back.
    returnToMeTab();
    // A fresh appearance hands over a different record object, and its equal values restore the
    // texts.
    EXPECT_NE(header().loginUserData, record);
    EXPECT_EQ(header().nameLab->text(), "小明");
    EXPECT_EQ(header().followBtn->currentTitle(), "12");
}

TEST_F(MeHeaderTest, CaptionAndCountOpenANewTitledFollowedUsersListEachTime)
{
    showMeTab();
    // The caption is tapped twice, around the count, to show that a second tap on the same control
    // still builds a new screen.
    for (const char* text : {"关注", "12", "关注"}) {
        SCOPED_TRACE(text);
        driver.tap(text);
        finish();
        // After each tap the selected tab's stack holds just the Me screen and the following list.
        EXPECT_EQ(selectedTabScreens(), (std::vector<std::string>{"WJMineViewController", "QvFollowingUserViewController"}));
        EXPECT_EQ(driver.topScreen()->title(), "我的关注");
        driver.pressBack();
        finish();
    }
    // followingScreens grows by one each time the route set up in SetUp builds a screen.
    ASSERT_EQ(followingScreens.size(), 3u);
    EXPECT_NE(followingScreens[0], followingScreens[1]);
    EXPECT_NE(followingScreens[1], followingScreens[2]);
}

TEST_F(MeHeaderTest, SettingsButtonPushesTheSettings)
{
    showMeTab();
    driver.tap(*header().settingBtn);
    finish();
    EXPECT_EQ(selectedTabScreens(), (std::vector<std::string>{"WJMineViewController", "SettingViewController"}));
    EXPECT_EQ(driver.topScreen()->title(), "设置");
}

TEST_F(MeHeaderTest, FullScreenAvatarCoversTheTabBarAndFadesAfterOneTap)
{
    showMeTab();
    driver.tap(*header().userImage);
    driver.settle();
    auto viewer = driver.findOf<TvShowImageView>();
    ASSERT_TRUE(viewer) << driver.dump();
    // The viewer sits on a black backdrop added to the tab controller's own view, which is why it
    // covers the tab bar.
    std::shared_ptr<ui::View> black = viewer->superviewShared();
    ASSERT_TRUE(black);
    EXPECT_EQ(black->superview(), tabs().view().get());
    EXPECT_EQ(black->frame(), black->window()->bounds());
    // The tab bar is covered: its items take no tap.
    EXPECT_FALSE(driver.tryTap("首页"));

    driver.tapAt({187, 333});
    // The clock runs on after the single tap so the fade can finish before the check.
    driver.advance(1);
    driver.settle();
    EXPECT_FALSE(driver.findOf<TvShowImageView>());
    EXPECT_EQ(black->superview(), nullptr);
    // The tab stays on index 2, the index me() reads the Me screen from.
    EXPECT_EQ(tabs().selectedIndex(), 2);
}

}  // namespace
}  // namespace profile_testing
