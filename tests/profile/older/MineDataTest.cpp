/*
 * Tests the older my-data editor, which is reached by selecting the header row of the older Me
 * screen and runs against the loopback server set up by OlderMeTest. Helpers open the editor, read
 * its five row texts and walk the avatar picker from the header tap to the confirm button. Each
 * test stores a record or queues canned replies for the change endpoints, then drives taps. It
 * checks three things: what the rows show, what was sent and what ends up in the stored record.
 * TearDown clears the screen registry before the base class waits out transfers, drops the window
 * and stops the server.
 */
#include "foundation/routes/ScreenRegistry.h"
#include "foundation/requests/TvHttpTool.h"
#include "foundation/account/TvTools.h"
#include "platform/core/NotificationCenter.h"
#include "profile/certification/CertificationViewController.h"
#include "profile/editors/GenderViewController.h"
#include "profile/editors/NicknameViewController.h"
#include "profile/editors/SynopsisViewController.h"
#include "profile/older/MineDataTableViewController.h"
#include "tests/profile/older/OlderMeTest.h"

namespace older_testing {
namespace {

using platform::Json;
using testing_support::CannedReply;
using Texts = std::vector<std::string>;

class MineDataTest : public OlderMeTest {
protected:
    void TearDown() override
    {
        ScreenRegistry::reset();
        OlderMeTest::TearDown();
    }

    // The my-data editor, through the older Me screen's header row.
    MineDataTableViewController& openMineData()
    {
        // Kept in the fixture member, so the Me screen stays held by the test while it works
        // through the returned editor reference.
        mine = openMine();
        // Row 0 of section 0 is the Me screen's header row; finish lets the push end before top()
        // is read.
        driver.selectRow(0, 0, mine->mineTableview.get());
        finish();
        auto* editor = dynamic_cast<MineDataTableViewController*>(top());
        // Throws instead of asserting, because gtest ASSERT macros only work in functions
        // returning void; the message names whatever screen is on top instead.
        if (!editor) {
            throw std::runtime_error("the top screen is " + topName());
        }
        return *editor;
    }
    // myprofile is a weak pointer that is dereferenced directly, so callers must only use this
    // while the editor's table exists.
    ui::TableView& table(MineDataTableViewController& editor) { return *editor.myprofile.lock(); }
    std::shared_ptr<ui::TableViewCell> cell(MineDataTableViewController& editor, int row, int section = 0)
    {
        return table(editor).cellForRowAtIndexPath(ui::IndexPath::forRow(row, section));
    }
    // The texts of the rows: nickname, gender, member number, introduction, certification.
    Texts rows(MineDataTableViewController& editor)
    {
        Texts texts;
        // Section 0 rows 1 and 2 hold nickname and gender, row 3 keeps the member number in an
        // extra label, row 4 holds the introduction and section 1 row 0 the certification state.
        for (int row : {1, 2}) {
            texts.push_back(cell(editor, row)->detailTextLabel()->text());
        }
        texts.push_back(memberNumber(editor));
        texts.push_back(cell(editor, 4)->detailTextLabel()->text());
        texts.push_back(cell(editor, 0, 1)->detailTextLabel()->text());
        return texts;
    }
    std::string memberNumber(MineDataTableViewController& editor)
    {
        auto shown = cell(editor, 3);
        // The member number sits in a label added to the content view, so the cell's own text and
        // detail labels are skipped and the first other Label is taken.
        for (const auto& view : shown->contentView()->subviews()) {
            auto label = std::dynamic_pointer_cast<ui::Label>(view);
            if (label && label.get() != shown->textLabel() && label.get() != shown->detailTextLabel()) {
                return label->text();
            }
        }
        // A marker rather than an empty string, so a missing label cannot pass for an empty member
        // number.
        return "(no label)";
    }
    void pickAvatarFromLibrary()
    {
        // The header tap opens the source sheet, the library choice presents the picker, and its
        // confirm button hands back the picture that the screen then uploads.
        tapAndFinish("头像");
        tapAndFinish("从相册选择");
        tapAndFinish("选取");
    }

    std::shared_ptr<MineViewController> mine;
};

TEST_F(MineDataTest, RowsComeFromTheStoredRecordAndAMissingValueReadsEmpty)
{
    struct Case {
        const char* name;
        Json record;
        Texts rows;
    };
    // Missing img or tel changes no row, and a missing gender reads 女. A record that is not a
    // dictionary empties nickname, number and introduction but still shows 女 and 未认证.
    const Case cases[] = {
        {"everything", fullRecord(), {"小月", "男", "100001", "做面包的", "未认证"}},
        {"no img", without(fullRecord(), {"img"}), {"小月", "男", "100001", "做面包的", "未认证"}},
        {"no userName", without(fullRecord(), {"userName"}), {"", "男", "100001", "做面包的", "未认证"}},
        {"no gender", without(fullRecord(), {"gender"}), {"小月", "女", "100001", "做面包的", "未认证"}},
        {"no pomar", without(fullRecord(), {"pomar"}), {"小月", "男", "", "做面包的", "未认证"}},
        {"no workDescript", without(fullRecord(), {"workDescript"}), {"小月", "男", "100001", "", "未认证"}},
        {"no tel", without(fullRecord(), {"tel"}), {"小月", "男", "100001", "做面包的", "未认证"}},
        {"not a dictionary", Json("小月"), {"", "女", "", "", "未认证"}},
    };
    auto& editor = openMineData();
    EXPECT_EQ(editor.title(), "资料编辑");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Written raw, so non-dictionary values reach the editor exactly as given.
        store(c.record);
        // Rebuilt on every appearance.
        editor.navigationController()->pushViewController(std::make_shared<ui::ViewController>(), false);
        finish();
        editor.navigationController()->popViewController(false);
        finish();
        // Six entries for every case, dictionary or not, so reading rows by index stays valid.
        ASSERT_EQ(editor.ContentArr.size(), 6u);
        EXPECT_EQ(rows(editor), c.rows);
        // The avatar follows the record's img, and is empty when the record is not an object at
        // all.
        EXPECT_EQ(editor.personIconImage->imageURL(), c.record.is_object() ? c.record.value("img", "") : "");
        // The editor only reads: even a non-dictionary value is left in storage untouched.
        EXPECT_EQ(storedValue(), c.record);
    }
    // The member number row has no arrow and, as the next test shows, opens nothing.
    EXPECT_EQ(cell(editor, 3)->accessoryType(), ui::TableViewCellAccessoryType::None);
    EXPECT_EQ(cell(editor, 4)->accessoryType(), ui::TableViewCellAccessoryType::DisclosureIndicator);
    EXPECT_TRUE(driver.hasText(MineDataTableViewController::kExample));
}

TEST_F(MineDataTest, TheMemberNumberRowDoesNothingAndTheOthersOpenTheirEditors)
{
    auto& editor = openMineData();
    // Selecting row 3 must neither push a screen nor leave the row selected.
    driver.selectRow(3, 0, &table(editor));
    finish();
    EXPECT_EQ(top(), &editor);
    EXPECT_FALSE(table(editor).indexPathForSelectedRow());

    tapAndFinish("昵称");
    auto* nickname = dynamic_cast<NicknameViewController*>(top());
    ASSERT_TRUE(nickname) << topName();
    EXPECT_EQ(nickname->title(), "昵称");
    // The editors start with fullRecord's values, here the nickname 小月.
    EXPECT_EQ(nickname->nickStr, "小月");
    driver.pressBack();
    finish();

    tapAndFinish("简介");
    auto* synopsis = dynamic_cast<SynopsisViewController*>(top());
    ASSERT_TRUE(synopsis) << topName();
    EXPECT_EQ(synopsis->title(), "一句话简介");
    EXPECT_EQ(synopsis->personalSynopsis, "做面包的");
    driver.pressBack();
    finish();

    tapAndFinish("个人认证");
    ASSERT_TRUE(dynamic_cast<CertificationViewController*>(top())) << topName();
    EXPECT_EQ(top()->title(), "个人认证");
    // Opening certification sends exactly one authentication/self request.
    EXPECT_EQ(requestsTo("authentication/self").size(), 1u);
}

TEST_F(MineDataTest, TheGenderRowShowsTheStoredGenderUntilTheEditorReappears)
{
    auto& editor = openMineData();
    tapAndFinish("性别");
    auto* gender = dynamic_cast<GenderViewController*>(top());
    ASSERT_TRUE(gender) << topName();
    // fullRecord stores gender "1", which the gender editor receives as 男.
    EXPECT_EQ(gender->gender, "男");

    // A failed save: the callback has run, the row still shows the stored gender.
    reply("home/info/change/userInfo", CannedReply::dropped());
    tapAndFinish("女");
    EXPECT_EQ(cell(editor, 2)->detailTextLabel()->text(), "男");
    // The dropped reply left the stored gender at "1".
    EXPECT_EQ(stored()["gender"], "1");

    // A successful one: stored, and shown once the editor is back.
    replyJson("home/info/change/userInfo", R"({"success": 1, "code": 1, "message": ""})");
    // After a success reply, 女 is stored as "2" and the gender editor pops back to the data
    // editor, whose reappearance redraws row 2.
    tapAndFinish("女");
    EXPECT_EQ(stored()["gender"], "2");
    EXPECT_EQ(top(), &editor);
    EXPECT_EQ(cell(editor, 2)->detailTextLabel()->text(), "女");
}

TEST_F(MineDataTest, AnUploadedAvatarChangesOnlyImgAndFetchesTheOwnProfile)
{
    const std::string address = "http://api.lunavy.app/uploads/avatar-new.jpg";
    // The upload reply carries the new avatar address in message, with an empty data object.
    replyJson("home/info/change/head",
              Json{{"success", 1}, {"code", 1}, {"message", address}, {"data", Json::object()}}.dump());
    auto& editor = openMineData();
    const Json before = stored();
    tapAndFinish("头像");
    EXPECT_TRUE(driver.hasText("选择图像"));
    tapAndFinish("从相册选择");
    auto chosen = picker();
    ASSERT_TRUE(chosen);
    // The presented picker allows editing of the chosen picture.
    EXPECT_TRUE(chosen->allowsEditing());
    tapAndFinish("选取");

    auto uploads = requestsTo("home/info/change/head");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(stored()["img"], address);
    // Removing img from both records shows every other key survived the upload unchanged.
    EXPECT_EQ(without(stored(), {"img"}), without(before, {"img"}));
    // ContentArr[0] holds the avatar address used by the header row.
    EXPECT_EQ(editor.ContentArr.at(0), address);
    EXPECT_EQ(editor.personIconImage->imageURL(), address);
    EXPECT_FALSE(hudShowing(editor));
    // The picker is dismissed once the picture is taken.
    EXPECT_FALSE(picker());
    // The own profile once more, by the own account name.
    auto lookups = requestsTo("pomar/user/query");
    ASSERT_EQ(lookups.size(), 1u);
    // The follow-up query uses the hx key derived from kOwnPomar.
    EXPECT_EQ(lookups[0].parameter("hxKey"), TvTools::GetHxKey(kOwnPomar));
}

TEST_F(MineDataTest, AFailedAvatarUploadShowsWhyAndChangesNothing)
{
    struct Case {
        const char* name;
        CannedReply reply;
        const char* hint;
    };
    // A refusal shows the server's message; a dropped reply and a non-JSON reply both show 网络错误.
    const Case cases[] = {
        {"refused", CannedReply::json(R"({"success": 0, "code": 0, "message": "图片审核未通过"})"), "图片审核未通过"},
        {"network failure", CannedReply::dropped(), "网络错误"},
        {"a reply that is no JSON", CannedReply::malformedJson(), "网络错误"},
    };
    auto& editor = openMineData();
    const Json before = stored();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Waits out earlier hints so one case's hint cannot satisfy the next case's check.
        clearHints();
        reply("home/info/change/head", c.reply);
        pickAvatarFromLibrary();
        EXPECT_TRUE(hintShown(c.hint)) << testing::PrintToString(driver.hints());
        EXPECT_FALSE(hudShowing(editor));
        EXPECT_EQ(stored(), before);
        // The avatar still shows the address stored before any attempt.
        EXPECT_EQ(editor.personIconImage->imageURL(), before["img"]);
    }
    // No profile query follows any failed upload.
    EXPECT_TRUE(requestsTo("pomar/user/query").empty());
}

TEST_F(MineDataTest, AnOversizedPictureEndsTheUploadWithAHintAndSendsNothing)
{
    auto& editor = openMineData();
    // Another screen's oversized picture is not this screen's business.
    platform::NotificationCenter::defaultCenter().post("IMG_SIZE_8");
    // The post came from no upload of this screen, so no hint may appear.
    EXPECT_FALSE(hintShown("单张上传图片不能超过8M"));

    // The fake encoder returns exactly kUploadLimit bytes at quality 1.0 and 1000 bytes otherwise.
    // Expecting no request at all means a full-quality encoding at the limit ends the upload, even
    // though a smaller encoding would fit.
    TvHttpTool::setJpegEncoder([](const platform::Image&, double quality) {
        return std::string(quality == 1.0 ? TvHttpTool::kUploadLimit : 1000, 'J');
    });
    const Json before = stored();
    pickAvatarFromLibrary();
    EXPECT_TRUE(requestsTo("home/info/change/head").empty());
    EXPECT_FALSE(hudShowing(editor));
    EXPECT_TRUE(hintShown("单张上传图片不能超过8M"));
    EXPECT_EQ(stored(), before);
    // The editor stays on top and the picker is gone.
    EXPECT_EQ(top(), &editor);
}

}  // namespace
}  // namespace older_testing
