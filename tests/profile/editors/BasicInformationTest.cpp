/*
 * Drives the basic-information editor through a UI driver and a canned server, checking what its
 * rows show, which requests it sends and what it writes to the stored user record. The fixture
 * relies on EditorsTest helpers such as stored, storeRecord, openBasicInformation, tapAndFinish
 * and requestsTo, and adds readers for the six row texts, the birthday picker's text and date
 * parsing. Most tests snapshot the record before acting and compare it afterwards, with or without
 * the keys expected to change. Failure tests loop over canned replies and advance the clock
 * between cases so that a hint left by one case cannot satisfy the next.
 */
#include <algorithm>

#include "foundation/text/NSDate.h"
#include "foundation/text/NSDateFormatter.h"
#include "foundation/requests/TvHttpTool.h"
#include "platform/core/Json.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/ImagePickerController.h"
#include "tests/profile/editors/EditorsTest.h"

namespace profile_testing {
namespace {

using platform::Json;
using testing_support::CannedReply;
using Texts = std::vector<std::string>;

// Row titles in the order rowsNow reports them, which is also the order of the rows column in the
// first test's cases.
const char* const kRowTitles[] = {"昵称", "性别", "生日", "星座", "职业", "情感状况"};

class BasicInformationTest : public EditorsTest {
protected:
    // Collects each titled row's shown text in kRowTitles order, so that a single vector
    // comparison checks the whole table.
    Texts rowsNow() const
    {
        Texts rows;
        for (const char* title : kRowTitles) {
            rows.push_back(rowText(title));
        }
        return rows;
    }

    // Picks the library's picture through the avatar sheet and lets the upload end.
    void pickAvatarFromLibrary()
    {
        tapAndFinish("头像");
        tapAndFinish("从相册选择");
        tapAndFinish("选取");
    }

    // Parses "yyyy.MM.dd" text into seconds since 1970 for setting the date picker. The text must
    // match that format, because the parsed date is dereferenced directly.
    platform::TimeInterval dateOf(const std::string& text) const
    {
        return NSDateFormatter::dateFormatterWithFormat("yyyy.MM.dd").dateFromString(text)->timeIntervalSince1970();
    }

    // Formats the picker's current date with the screen's own birthdayText, so that expectations
    // compare text in the same form the screen sends.
    std::string pickerText() const
    {
        return WJBasicInformationViewController::birthdayText(basicInformation().datePicker->date());
    }
};

// Each case stores a record, opens the editor, checks its rows, goes back, and then checks that
// the record dump is unchanged and that the Me tab's facts never show the "未设置" placeholder.
TEST_F(BasicInformationTest, RowsFollowTheStoredRecordAndShowingTheEditorWritesNothing)
{
    struct Case {
        const char* name;
        Json record;
        Texts rows;  // nickname, gender, birthday, constellation, occupation, stage
    };
    // Read from the cases: gender "1" shows "男", while "2", "0", a missing value or null all show
    // "女". Stage "2" or "3" shows "恋爱", while "0", a missing value or null shows "单身". A missing
    // birthday, constellation or occupation shows "未设置", but an empty occupation stays empty.
    const Case cases[] = {
        {"everything, and keys the record type lacks",
         {{"userName", "小明"}, {"gender", "1"}, {"birthday", "1990.05.01"}, {"constellation", "金牛座"},
          {"age", "33"}, {"occupation", "教师"}, {"emotionStage", "2"}, {"occId", "7"}, {"is", "签名"},
          {"labelsList", Json::array({"1", "2"})}, {"workDescript", "写代码"}},
         {"小明", "男", "1990.05.01", "金牛座", "教师", "恋爱"}},
        {"no birthday, constellation, occupation or stage",
         {{"userName", "阿花"}, {"gender", "2"}},
         {"阿花", "女", "未设置", "未设置", "未设置", "单身"}},
        {"gender 0 and stage 0", {{"gender", "0"}, {"emotionStage", "0"}}, {"", "女", "未设置", "未设置", "未设置", "单身"}},
        {"no gender, stage 3, empty occupation",
         {{"emotionStage", "3"}, {"occupation", ""}},
         {"", "女", "未设置", "未设置", "", "恋爱"}},
        {"nulls are missing",
         {{"gender", nullptr}, {"birthday", nullptr}, {"constellation", nullptr}, {"emotionStage", nullptr}},
         {"", "女", "未设置", "未设置", "未设置", "单身"}},
    };
    showMeTab();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Json record = c.record;
        // Every case's record gets the same two extra keys, so the cases differ only in the fields
        // under test.
        record["pomar"] = "10086";
        record["message"] = "token-10086";
        storeRecord(record);
        // The dump is taken before the editor opens, so the later comparison proves that opening
        // and leaving the editor stored nothing.
        const std::string before = stored().dump();

        driver.tap("基本资料");
        finish();
        EXPECT_EQ(rowsNow(), c.rows);
        // The genderlabel field must match the drawn gender row, so the field and the cell cannot
        // drift apart.
        EXPECT_EQ(basicInformation().genderlabel, c.rows[1]);
        driver.pressBack();
        finish();

        EXPECT_EQ(stored().dump(), before);
        const Texts facts = factTexts();
        EXPECT_EQ(std::count(facts.begin(), facts.end(), "未设置"), 0);
    }
}

TEST_F(BasicInformationTest, LayoutOfTheRows)
{
    auto& editor = openBasicInformation();
    // Section 0 holds three rows and section 1 holds four, seven in all, although rowsNow reads
    // only the six titled ones.
    ASSERT_EQ(editor.tableView->numberOfSections(), 2);
    EXPECT_EQ(editor.tableView->numberOfRowsInSection(0), 3);
    EXPECT_EQ(editor.tableView->numberOfRowsInSection(1), 4);
    // The first row of section 0 (the avatar row) is 100 tall, while a section 1 row is 45.
    EXPECT_EQ(editor.heightForRowAtIndexPath(*editor.tableView, ui::IndexPath::forRow(0, 0)), 100);
    EXPECT_EQ(editor.heightForRowAtIndexPath(*editor.tableView, ui::IndexPath::forRow(2, 1)), 45);
    // The round avatar at the right of its row.
    ASSERT_TRUE(editor.personIconImage);
    const double width = ui::Screen::bounds().width();
    // The avatar is 70 square and sits 15 from the row's top. Its right edge lands at width - 105
    // + 70 = width - 35, and the radius of 35 is half its side, so it is drawn as a circle.
    EXPECT_EQ(editor.personIconImage->frame(), ui::Rect(width - 105, 15, 70, 70));
    EXPECT_EQ(editor.personIconImage->layer().cornerRadius, 35);
    // The constellation row leads nowhere.
    auto constellation = editor.tableView->cellForRowAtIndexPath(ui::IndexPath::forRow(1, 1));
    ASSERT_TRUE(constellation);
    EXPECT_EQ(constellation->accessoryType(), ui::TableViewCellAccessoryType::None);
    EXPECT_EQ(editor.constellationLab->textColor(), platform::Color::rgb(156, 156, 159));
    // Tapping the constellation row keeps this screen on top and opens no birthday panel.
    tapAndFinish("星座");
    EXPECT_EQ(topScreenName(), "WJBasicInformationViewController");
    EXPECT_FALSE(editor.isBirthdayPanelShown());
    // The occupation row opens the occupation picker with its title and nothing set.
    tapAndFinish("职业");
    // occupationScreens holds each occupation screen that has been pushed, so a size of one shows
    // that a single tap pushed exactly one.
    ASSERT_EQ(occupationScreens.size(), 1u);
    EXPECT_EQ(topScreenName(), "OccupationViewController");
    EXPECT_EQ(occupationScreens[0]->title(), "职业");
}

TEST_F(BasicInformationTest, AvatarSheetOffersTheCameraOnlyWhenThereIsOne)
{
    openBasicInformation();
    // Runs first without a camera and then with one; each pass closes the sheet with "取消" and
    // leaves no picker behind.
    for (bool camera : {false, true}) {
        SCOPED_TRACE(camera);
        ui::ImagePickerEnvironment::shared().setCameraAvailable(camera);
        tapAndFinish("头像");
        EXPECT_TRUE(driver.hasText("选择图像"));
        EXPECT_EQ(driver.hasText("拍照"), camera);
        EXPECT_TRUE(driver.hasText("从相册选择"));
        tapAndFinish("取消");
        EXPECT_FALSE(driver.hasText("选择图像"));
        EXPECT_FALSE(picker());
    }
    // "拍照": the picker on the camera, with editing; cancelling it sends nothing.
    tapAndFinish("头像");
    tapAndFinish("拍照");
    auto chosen = this->picker();
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->sourceType(), ui::ImagePickerSourceType::Camera);
    EXPECT_TRUE(chosen->allowsEditing());
    tapAndFinish("取消");
    EXPECT_FALSE(picker());
    // Cancelling the camera picker must leave no request to the head-upload endpoint.
    EXPECT_TRUE(requestsTo("home/info/change/head").empty());
}

TEST_F(BasicInformationTest, AnUploadedAvatarStoresItsAddressAlone)
{
    // Unrelated keys are added to the record so the test can show that the upload leaves them
    // alone.
    Json record = stored();
    record["occId"] = "7";
    record["labelsList"] = Json::array({"3"});
    storeRecord(record);
    const std::string address = "http://api.lunavy.app/uploads/avatar-new.jpg";
    // Both flags are 1 and the new address travels in "message", which the screen stores as "img".
    replyJson("home/info/change/head", Json{{"success", 1}, {"code", 1}, {"message", address}, {"data", Json::object()}}.dump());

    auto& editor = openBasicInformation();
    const Json before = stored();
    tapAndFinish("头像");
    tapAndFinish("从相册选择");
    auto chosen = this->picker();
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->sourceType(), ui::ImagePickerSourceType::PhotoLibrary);
    EXPECT_TRUE(chosen->allowsEditing());
    tapAndFinish("选取");

    auto uploads = requestsTo("home/info/change/head");
    ASSERT_EQ(uploads.size(), 1u);
    std::vector<testing_support::RecordedPart> files;
    // Only parts that carry a file name count as files, so any form fields of the upload are left
    // out.
    std::copy_if(uploads[0].parts.begin(), uploads[0].parts.end(), std::back_inserter(files),
                 [](const auto& part) { return !part.fileName.empty(); });
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].name, "head");
    // The upload's moment in Shanghai, "yyyyMMddHHmmss".
    EXPECT_EQ(files[0].fileName.size(), std::string("20231115061320.jpg").size());
    EXPECT_EQ(files[0].fileName.rfind("20231115", 0), 0u) << files[0].fileName;
    EXPECT_EQ(files[0].fileName.substr(14), ".jpg");

    EXPECT_EQ(stored()["img"], address);
    // Apart from "img", the record must equal the snapshot taken just after the editor opened.
    EXPECT_EQ(without(stored(), {"img"}), without(before, {"img"}));
    EXPECT_EQ(editor.personIconImage->imageURL(), address);
    // The HUD still holds the upload text but is hidden by the time the reply has been handled.
    EXPECT_EQ(hudText(editor), "正在上传");
    EXPECT_FALSE(hudShowing(editor));
    EXPECT_FALSE(picker());
}

TEST_F(BasicInformationTest, AFailedAvatarUploadShowsWhyAndChangesNothing)
{
    struct Case {
        const char* name;
        CannedReply reply;
        const char* hint;
    };
    // A refusal shows the server's message, while a dropped connection or a malformed body both
    // show "网络错误".
    const Case cases[] = {
        {"refused", CannedReply::json(R"({"success": 0, "code": 0, "message": "图片审核未通过"})"), "图片审核未通过"},
        {"network failure", CannedReply::dropped(), "网络错误"},
        {"a reply that is no JSON", CannedReply::malformedJson(), "网络错误"},
    };
    auto& editor = openBasicInformation();
    const std::string before = stored().dump();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        advance(3);  // earlier hints are gone
        server().reply("POST", "/a2a/home/info/change/head", c.reply);
        pickAvatarFromLibrary();
        EXPECT_TRUE(hintShown(c.hint)) << testing::PrintToString(hints());
        EXPECT_FALSE(hudShowing(editor));
        EXPECT_EQ(stored().dump(), before);
        // The avatar view takes no URL from a failed upload.
        EXPECT_EQ(editor.personIconImage->imageURL(), "");
    }
}

TEST_F(BasicInformationTest, AnOversizedPictureEndsTheUploadWithAHintAndSendsNothing)
{
    auto& editor = openBasicInformation();
    // Another screen's oversized picture is not this screen's business.
    platform::NotificationCenter::defaultCenter().post("IMG_SIZE_8");
    EXPECT_FALSE(hintShown("单张上传图片不能超过8M"));

    // The fake encoder returns exactly kUploadLimit bytes at quality 1.0 and 1000 bytes otherwise.
    // The expected refusal shows that a full-quality size equal to the limit already counts as too
    // large, even though a lower quality would fit.
    TvHttpTool::setJpegEncoder([](const platform::Image&, double quality) {
        return std::string(quality == 1.0 ? TvHttpTool::kUploadLimit : 1000, 'J');
    });
    const std::string before = stored().dump();
    pickAvatarFromLibrary();
    EXPECT_TRUE(requestsTo("home/info/change/head").empty());
    EXPECT_FALSE(hudShowing(editor));
    EXPECT_TRUE(hintShown("单张上传图片不能超过8M"));
    EXPECT_EQ(stored().dump(), before);
    // The hint ends the upload without leaving the editor.
    EXPECT_EQ(topScreenName(), "WJBasicInformationViewController");
}

TEST_F(BasicInformationTest, BirthdayPanelSendsTheShownDateAndStoresWhatTheServiceDerives)
{
    Json record = stored();
    record["birthday"] = "1990.05.01";
    record["age"] = "33";
    record["occId"] = "7";
    storeRecord(record);
    auto& editor = openBasicInformation();
    const Json before = stored();

    tapAndFinish("生日");
    ASSERT_TRUE(editor.isBirthdayPanelShown());
    // Over the whole tabbed interface, the tab bar included.
    EXPECT_EQ(editor.maskView->superview(), tabs().tabBar()->superview());
    EXPECT_EQ(editor.doneView->superview(), tabs().tabBar()->superview());
    EXPECT_TRUE(driver.hasText("请选择时间"));
    EXPECT_EQ(editor.datePicker->datePickerMode(), ui::DatePickerMode::Date);
    // The picker shows dates only, in the "zh" locale, and starts on the stored birthday.
    EXPECT_EQ(editor.datePicker->locale(), "zh");
    EXPECT_EQ(pickerText(), "1990.05.01");

    // The wheels untouched: the stored date goes out; the panel closes before the reply.
    replyJson("home/info/change/userInfo", R"({"success": 1, "code": 1, "message": "",
        "data": {"birthday": "1990.05.01", "constellation": "金牛座", "age": 33}})");
    // Tapping without finish lets the test see that the panel is closed before the reply is
    // handled.
    driver.tap("确定");
    EXPECT_FALSE(editor.isBirthdayPanelShown());
    finish();
    // The HUD keeps the "正在修改" text after it hides.
    EXPECT_EQ(hudText(editor), "正在修改");
    ASSERT_EQ(requestsTo("home/info/change/userInfo").size(), 1u);
    EXPECT_EQ(requestsTo("home/info/change/userInfo")[0].parameter("birthday"), "1990.05.01");
    EXPECT_FALSE(hudShowing(editor));

    // The wheels turned: that date goes out; the three derived keys are stored, nothing else changes.
    replyJson("home/info/change/userInfo", R"({"success": 1, "code": 1, "message": "",
        "data": {"birthday": "1992.01.17", "constellation": "摩羯座", "age": 31, "gender": "2"}})");
    tapAndFinish("生日");
    // userSetDate acts like a wheel turn, and birthdayStr follows it at once, before "确定" is
    // tapped.
    editor.datePicker->userSetDate(dateOf("1992.01.17"));
    EXPECT_EQ(editor.birthdayStr, "1992.01.17");
    tapAndFinish("确定");
    ASSERT_EQ(requestsTo("home/info/change/userInfo").size(), 2u);
    EXPECT_EQ(requestsTo("home/info/change/userInfo")[1].parameter("birthday"), "1992.01.17");
    const Json now = stored();
    EXPECT_EQ(now["birthday"], "1992.01.17");
    EXPECT_EQ(now["constellation"], "摩羯座");
    EXPECT_EQ(now["age"], "31");
    EXPECT_EQ(without(now, {"birthday", "constellation", "age"}), without(before, {"birthday", "constellation", "age"}));
    EXPECT_EQ(rowText("生日"), "1992.01.17");
    EXPECT_EQ(rowText("星座"), "摩羯座");

    // No date after today: the wheels stop at today.
    tapAndFinish("生日");
    // A date 30 days ahead is clamped to now, so the birthday that gets sent is kToday.
    editor.datePicker->userSetDate(loop().now() + 30 * 86400);
    EXPECT_LE(editor.datePicker->date(), loop().now());
    tapAndFinish("确定");
    EXPECT_EQ(requestsTo("home/info/change/userInfo").back().parameter("birthday"), kToday);
}

TEST_F(BasicInformationTest, BirthdayPanelStartsTodayForAStoredBirthdayThatDoesNotRead)
{
    // The placeholder, a dashed date, an empty string and null all fail to parse as "yyyy.MM.dd",
    // so the panel opens on today. Cancelling each time sends nothing.
    for (const Json& birthday : {Json("未设置"), Json("1990-05-01"), Json(""), Json(nullptr)}) {
        SCOPED_TRACE(birthday.dump());
        Json record = stored();
        record["birthday"] = birthday;
        storeRecord(record);
        auto& editor = openBasicInformation();
        tapAndFinish("生日");
        EXPECT_EQ(pickerText(), kToday);
        tapAndFinish("取消");
        EXPECT_FALSE(editor.isBirthdayPanelShown());
        driver.pressBack();
        finish();
    }
    EXPECT_TRUE(requestsTo("home/info/change/userInfo").empty());
}

TEST_F(BasicInformationTest, AFailedBirthdayKeepsTheOldOneWithTheReasonAndThePanelClosed)
{
    struct Case {
        const char* name;
        CannedReply reply;
        std::string hint;  // empty: the error's own description
    };
    // Saving needs both "success" and "code" to be 1 and non-null data. Otherwise the reply's
    // message is shown, "修改失败" is shown when the message is empty, or a single non-empty error
    // text is shown for a dropped connection.
    const Case cases[] = {
        {"\"success\" 1 without \"code\" 1",
         CannedReply::json(R"({"success": 1, "code": 0, "message": "生日不合法", "data": {"birthday": "2001.01.01"}})"),
         "生日不合法"},
        {"\"code\" 1 with null data", CannedReply::json(R"({"success": 1, "code": 1, "message": "", "data": null})"),
         "修改失败"},
        {"network failure", CannedReply::dropped(), ""},
    };
    auto& editor = openBasicInformation();
    const std::string before = stored().dump();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        advance(3);
        server().reply("POST", "/a2a/home/info/change/userInfo", c.reply);
        tapAndFinish("生日");
        driver.tap("确定");
        EXPECT_FALSE(editor.isBirthdayPanelShown());
        finish();
        EXPECT_FALSE(hudShowing(editor));
        const Texts shown = hints();
        if (c.hint.empty()) {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_FALSE(shown[0].empty());
        } else {
            EXPECT_TRUE(hintShown(c.hint)) << testing::PrintToString(shown);
        }
        EXPECT_EQ(stored().dump(), before);
        // The rows keep the stored record's birthday placeholder and constellation.
        EXPECT_EQ(rowText("生日"), "未设置");
        EXPECT_EQ(rowText("星座"), "金牛座");
    }

    // Closing without saving: "取消", or a touch on the dimmed screen.
    tapAndFinish("生日");
    tapAndFinish("取消");
    EXPECT_FALSE(editor.isBirthdayPanelShown());
    tapAndFinish("生日");
    driver.tapAt({100, 100});
    finish();
    EXPECT_FALSE(editor.isBirthdayPanelShown());
    // Only the three failing cases sent requests; "取消" and a touch on the dimmed area sent none.
    EXPECT_EQ(requestsTo("home/info/change/userInfo").size(), 3u);
}

TEST_F(BasicInformationTest, AStoredRecordThatIsNoDictionaryStaysAsItIs)
{
    // Written as it is (the record's own writer would put a dictionary in its place).
    platform::UserDefaults::standard().setObject("userInfo", Json("not a record"));
    platform::UserDefaults::standard().synchronize();
    const std::string address = "http://api.lunavy.app/uploads/avatar-new.jpg";
    replyJson("home/info/change/head", Json{{"success", 1}, {"message", address}}.dump());
    replyJson("home/info/change/userInfo", R"({"success": 1, "code": 1,
        "data": {"birthday": "1992.01.17", "constellation": "摩羯座", "age": "31"}})");
    auto& editor = openBasicInformation();
    // A record that is not a dictionary reads as empty, so every row falls back to its default
    // text.
    EXPECT_EQ(rowsNow(), (Texts{"", "女", "未设置", "未设置", "未设置", "单身"}));

    pickAvatarFromLibrary();
    tapAndFinish("生日");
    tapAndFinish("确定");
    // The screen shows what was saved; the stored value is left for the next login to replace.
    EXPECT_EQ(editor.personIconImage->imageURL(), address);
    EXPECT_EQ(rowText("星座"), "摩羯座");
    // The non-dictionary value is not replaced by either save.
    EXPECT_EQ(platform::UserDefaults::standard().objectForKey("userInfo"), Json("not a record"));
}

}  // namespace
}  // namespace profile_testing
