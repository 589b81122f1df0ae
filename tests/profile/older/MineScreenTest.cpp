/*
 * Tests the older Me screen across several areas. These are its grouped five-section table, the
 * header cell built from the stored record and the menu rows' titles, pictures and details. They
 * also cover each row's navigation through the recording routes, the invitation share and
 * reloading when the screen appears again. Helpers read cells by index path, flatten sections 1
 * onward into "title|picture|detail" strings, and push then pop a blank screen to make the Me
 * screen appear again. TearDown clears the screen registry before the shared OlderMeTest cleanup.
 */
#include "foundation/routes/ScreenRegistry.h"
#include "profile/settings/PersonalSettingsViewController.h"
#include "foundation/account/TvuserInfoTool.h"
#include "platform/services/SharePanel.h"
#include "profile/editors/MySignatureViewController.h"
#include "profile/older/MineTableViewCell.h"
#include "tests/profile/older/OlderMeTest.h"

namespace older_testing {
namespace {

using platform::Json;
using Texts = std::vector<std::string>;

class MineScreenTest : public OlderMeTest {
protected:
    void TearDown() override
    {
        ScreenRegistry::reset();
        OlderMeTest::TearDown();
    }

    std::shared_ptr<ui::TableViewCell> cell(MineViewController& mine, int row, int section)
    {
        return mine.mineTableview->cellForRowAtIndexPath(ui::IndexPath::forRow(row, section));
    }
    std::shared_ptr<MineTableViewCell> header(MineViewController& mine)
    {
        // The header is row 0 of section 0. The cast gives null if that cell is of another class,
        // which the tests assert against.
        return std::dynamic_pointer_cast<MineTableViewCell>(cell(mine, 0, 0));
    }
    // "title|picture|detail" of every menu row, section by section.
    Texts menu(MineViewController& mine)
    {
        Texts rows;
        // Starts at section 1 because section 0 holds only the header.
        for (int section = 1; section < mine.mineTableview->numberOfSections(); ++section) {
            for (int row = 0; row < mine.mineTableview->numberOfRowsInSection(section); ++row) {
                auto shown = cell(mine, row, section);
                auto picture = shown->imageView()->image();
                // A row without a picture gives an empty middle field; for example, the
                // followed-users row reads "关注的人|profile_events|" since its detail is empty.
                rows.push_back(shown->textLabel()->text() + "|" + (picture ? picture->name() : "") + "|" +
                               shown->detailTextLabel()->text());
            }
        }
        return rows;
    }
    // Leaves for another screen and comes back, so the screen appears again.
    void appearAgain(MineViewController& mine)
    {
        // Unanimated, with finish after each step, so the push and the pop both end before the
        // screen is read again.
        mine.navigationController()->pushViewController(std::make_shared<ui::ViewController>(), false);
        finish();
        mine.navigationController()->popViewController(false);
        finish();
    }
};

TEST_F(MineScreenTest, RowsPicturesAndDetailsFollowTheStoredRecord)
{
    // An 80-letter signature checks that the detail text keeps the whole value while the label
    // limits its lines.
    const std::string longSignature(80, 'x');
    struct Case {
        const char* name;
        Json record;
        std::string occupation;
        std::string signature;
        std::string nickname;
        std::string gender;
        std::string avatar;
    };
    const std::string avatar = fullRecord()["img"];
    // A missing gender and gender "2" both give profile_female, while "1" gives profile_male.
    // Removing occupation, signature, name and picture empties those texts but keeps the header's
    // member number.
    const Case cases[] = {
        {"everything", fullRecord(), "产品经理", "今天也要开心", "小月", "profile_male", avatar},
        {"no occupation, signature, name or picture", without(fullRecord(), {"occupation", "is", "userName", "img"}),
         "", "", "", "profile_male", ""},
        {"no gender", without(fullRecord(), {"gender"}), "产品经理", "今天也要开心", "小月", "profile_female", avatar},
        {"gender 2, a long signature", [&] {
             Json r = fullRecord();
             r["gender"] = "2";
             r["is"] = longSignature;
             return r;
         }(),
         "产品经理", longSignature, "小月", "profile_female", avatar},
        {"numbers and nulls", [] {
             Json r = fullRecord();
             // Numbers in place of strings: numeric gender 1 still shows male, a numeric member
             // number still prints as 100001 in the header, and a null occupation reads empty.
             r["gender"] = 1;
             r["occupation"] = nullptr;
             r["pomar"] = 100001;
             return r;
         }(),
         "", "今天也要开心", "小月", "profile_male", avatar},
    };
    auto mine = openMine();
    // Five sections: the header, followed users, posts with occupation and signature, feedback
    // with invite and about, and settings.
    ASSERT_EQ(mine->mineTableview->numberOfSections(), 5);
    EXPECT_EQ(mine->mineTableview->style(), ui::TableViewStyle::Grouped);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store(c.record);
        appearAgain(*mine);
        // The signature row's picture name contains a space and is matched exactly as the screen
        // sets it.
        EXPECT_EQ(menu(*mine), (Texts{"关注的人|profile_events|", "我的帖子|profile_album|",
                                      "我的职业|profile_post|" + c.occupation,
                                      "个性签名|profile_ profession|" + c.signature, "意见反馈|profile_feedback|",
                                      "邀请好友|profile_invite|", "关于我们|profile_aboutus|", "设置|profile_setting|"}));
        // The signature wraps into two lines at most; the occupation keeps one.
        EXPECT_EQ(cell(*mine, 2, 2)->detailTextLabel()->numberOfLines(), 2);
        EXPECT_EQ(cell(*mine, 1, 2)->detailTextLabel()->numberOfLines(), 1);

        auto head = header(*mine);
        ASSERT_TRUE(head);
        EXPECT_EQ(head->reuseIdentifier(), "MineCell");
        EXPECT_EQ(head->personname->text(), c.nickname);
        EXPECT_EQ(head->gender->image()->name(), c.gender);
        // The header prefixes the member number with a fixed label.
        EXPECT_EQ(head->personPomarNumber->text(), "Pomar号: 100001");
        EXPECT_EQ(head->personIconImage->imageURL(), c.avatar);
        EXPECT_EQ(head->accessoryType(), ui::TableViewCellAccessoryType::DisclosureIndicator);
    }
    // The rows' heights: the header 100, the others 45.
    EXPECT_EQ(mine->heightForRowAtIndexPath(*mine->mineTableview, ui::IndexPath::forRow(0, 0)), 100);
    // Row 2 of section 3 stands for every non-header row.
    EXPECT_EQ(mine->heightForRowAtIndexPath(*mine->mineTableview, ui::IndexPath::forRow(2, 3)), 45);
}

// A 20-letter name is cut within the header row: the gender picture after it
// ends before the row's arrow.
TEST_F(MineScreenTest, ALongNameIsCutBeforeTheGenderPictureAndTheArrow)
{
    Json record = fullRecord();
    record["userName"] = "月光小林月光小林月光小林月光小林月光小林";
    store(record);
    auto mine = openMine();
    auto head = header(*mine);
    ASSERT_TRUE(head);
    head->layoutIfNeeded();
    const auto& name = *head->personname;
    EXPECT_EQ(name.text(), "月光小林月光小林月光小林月光小林月光小林");
    EXPECT_GT(name.width(), 0);
    // A width below the fitted width proves the label was cut rather than sized to its text.
    EXPECT_LT(name.width(), name.sizeThatFits({0, 0}).width);
    // At least 6 points must separate the name's right edge from the gender picture.
    EXPECT_LE(name.right() + 6, head->gender->left());
    EXPECT_LE(head->gender->right(), head->contentView()->bounds().width());
}

TEST_F(MineScreenTest, ARecordThatIsNoDictionaryShowsEmptyRows)
{
    // A JSON array is stored, so the screen meets a record that has no keys to read.
    store(Json::array({"小月"}));
    auto mine = openMine();
    auto head = header(*mine);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->personname->text(), "");
    // The member number prefix stays even when the number is empty.
    EXPECT_EQ(head->personPomarNumber->text(), "Pomar号: ");
    // A non-dictionary record shows the female picture, as a missing gender does.
    EXPECT_EQ(head->gender->image()->name(), "profile_female");
    EXPECT_EQ(cell(*mine, 2, 2)->detailTextLabel()->text(), "");
    // The stored value is left as it was.
    EXPECT_EQ(storedValue(), Json::array({"小月"}));
}

TEST_F(MineScreenTest, EveryRowOpensItsScreenWithItsTitleAndSetters)
{
    struct Case {
        int section;
        int row;
        const char* screen;
        const char* title;
    };
    // Section 3 row 1 opens the share panel instead of a screen and settings is tested on its own,
    // so neither is listed.
    const Case cases[] = {
        {0, 0, "MineDataTableViewController", "资料编辑"},
        {1, 0, "QvFollowingUserViewController", "我的关注"},
        {2, 0, "MyPostsViewController", "我的帖子"},
        {2, 1, "OccupationViewController", "我的职业"},
        {2, 2, "MySignatureViewController", "个人签名"},
        {3, 0, "CommentsAndFeedbackViewController", "意见与反馈"},
        {3, 2, "AboutViewController", "关于我们"},
    };
    auto mine = openMine();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        driver.selectRow(c.row, c.section, mine->mineTableview.get());
        finish();
        ASSERT_EQ(topName(), c.screen) << driver.dump();
        EXPECT_EQ(top()->title(), c.title);
        // Each selection is cleared once the new screen is pushed.
        EXPECT_FALSE(mine->mineTableview->indexPathForSelectedRow());
        driver.pressBack();
        finish();
        // Back must return to the Me screen before the next case selects a row.
        ASSERT_EQ(top(), mine.get());
    }
    // The member's topics were given no member number; the occupation picker neither target nor callback.
    ASSERT_EQ(postsScreens.size(), 1u);
    // MyPostsViewController never had setPomarId called, so its recorded list is empty.
    EXPECT_TRUE(postsScreens[0]->pomarIds.empty());
    EXPECT_EQ(occupationScreens.size(), 1u);

    // A followed-users screen of its own each time.
    driver.selectRow(0, 1, mine->mineTableview.get());
    finish();
    // One screen from the loop above and one from this selection.
    ASSERT_EQ(followingScreens.size(), 2u);
    EXPECT_NE(followingScreens[0], followingScreens[1]);
    EXPECT_EQ(top(), followingScreens[1].get());
}

TEST_F(MineScreenTest, TheSignatureEditorStartsWithTheStoredSignature)
{
    Json record = fullRecord();
    record["is"] = std::string(40, 's');
    store(record);
    auto mine = openMine();
    driver.selectRow(2, 2, mine->mineTableview.get());
    finish();
    auto* editor = dynamic_cast<MySignatureViewController*>(top());
    ASSERT_TRUE(editor) << topName();
    // The 40-letter signature is passed whole, both to the editor's field and to its text view.
    EXPECT_EQ(editor->signature, std::string(40, 's'));
    EXPECT_EQ(editor->mysigna->text(), std::string(40, 's'));
}

TEST_F(MineScreenTest, SettingsOpenThePersonalSettings)
{
    auto mine = openMine();
    driver.selectRow(0, 4, mine->mineTableview.get());
    finish();
    ASSERT_TRUE(dynamic_cast<PersonalSettingsViewController*>(top())) << topName();
    EXPECT_EQ(top()->title(), "设置");
    // The settings screen is pushed with the bottom bar hidden.
    EXPECT_TRUE(top()->hidesBottomBarWhenPushed());
}

TEST_F(MineScreenTest, InvitationSharesItsOwnTextsAndLogo)
{
    auto& share = platform::ShareService::shared();
    // Both platforms are marked installed so the panel can offer them.
    share.setInstalled(platform::SharePlatform::WeChatSession, true);
    share.setInstalled(platform::SharePlatform::QQ, true);
    Json record = fullRecord();
    record["userName"] = "阿宝";
    store(record);
    auto mine = openMine();

    const std::string link = "http://api.lunavy.app/app/download";
    const std::string title = "你的好友“阿宝”邀请你一起玩Pomar，加入吧";
    const std::string text = "你的好友“阿宝”邀请你一起玩Pomar，加入吧！ app下载地址：" + link;
    struct Case {
        const char* button;
        const char* name;
        int messageType;
    };
    for (const Case& c : {Case{"微信好友", "wxsession", 4}, Case{"QQ", "qq", 0}}) {
        SCOPED_TRACE(c.name);
        tapAndFinish("邀请好友");
        auto panel = driver.findOf<platform::SharePanel>();
        ASSERT_TRUE(panel) << driver.dump();
        // The panel lists these five platforms in this order.
        EXPECT_EQ(panel->platformNames(), (Texts{"sina", "wxsession", "wxtimeline", "qq", "qzone"}));
        tapAndFinish(c.button);
        EXPECT_EQ(share.lastSharePlatform(), c.name);
        const auto content = share.lastShareContent();
        EXPECT_EQ(content.text, text);
        EXPECT_EQ(content.resourceType, 1);
        EXPECT_EQ(content.imageUrl, MineViewController::kLogoAddress);
        // The logo address ends in a percent-encoded path.
        EXPECT_TRUE(content.imageUrl.ends_with("pomarEvents%2FpomarLogo.png"));
        ASSERT_TRUE(content.targets.count(c.name));
        EXPECT_EQ(content.targets.at(c.name).title, title);
        EXPECT_EQ(content.targets.at(c.name).url, link);
        EXPECT_EQ(content.targets.at(c.name).messageType, c.messageType);
        // The screen keeps the title and text it built from the stored nickname.
        EXPECT_EQ(mine->titleStr, title);
        EXPECT_EQ(mine->str, text);
        // The end of a share shows nothing and stores nothing.
        const Json before = stored();
        // Fail must still find a pending share to end.
        ASSERT_TRUE(share.finishShare(platform::ShareOutcome::Fail));
        finish();
        EXPECT_TRUE(driver.hints().empty());
        EXPECT_EQ(stored(), before);
        EXPECT_EQ(top(), mine.get());
    }
}

TEST_F(MineScreenTest, AppearingReloadsOnlyWhileLoggedIn)
{
    auto mine = openMine();
    Json record = fullRecord();
    record["userName"] = "新名字";
    record["occupation"] = "厨师";
    store(record);

    // While logged out, appearing again keeps the texts read earlier.
    TvuserInfoTool::logout();
    appearAgain(*mine);
    EXPECT_EQ(header(*mine)->personname->text(), "小月");
    EXPECT_TRUE(driver.hasText("产品经理"));
    EXPECT_FALSE(driver.hasText("厨师"));

    // After logging in, the next appearance reads the changed record.
    TvuserInfoTool::login();
    appearAgain(*mine);
    EXPECT_EQ(header(*mine)->personname->text(), "新名字");
    EXPECT_TRUE(driver.hasText("厨师"));
}

}  // namespace
}  // namespace older_testing
