/*
 * Checks the gender and emotional-stage choice editors reached from the basic-information screen.
 * For each choice it checks the request sent, the key stored, the notification object posted and
 * what the opener shows afterwards. The fixture adds a typed lookup of the top screen, a reader of
 * checkmarked rows and numberIn for notification payloads. PostRecorder gathers the posted objects
 * so tests can count announcements, and failure cases expect none of them, an unchanged record and
 * the editor still on top.
 */
#include <any>

#include "platform/core/Json.h"
#include "platform/ui/NavigationController.h"
#include "profile/editors/GenderViewController.h"
#include "profile/editors/WJEmotionStageViewController.h"
#include "tests/profile/editors/EditorsTest.h"

namespace profile_testing {
namespace {

using platform::Json;
using testing_support::CannedReply;
using Texts = std::vector<std::string>;

class ChoiceEditorsTest : public EditorsTest {
protected:
    // Casts the driver's top screen to the expected editor type and throws with the real screen's
    // name, so a wrong screen fails with a readable message.
    template <class Editor>
    Editor& top() const
    {
        auto* editor = dynamic_cast<Editor*>(driver.topScreen());
        if (!editor) {
            throw std::runtime_error("the top screen is " + topScreenName());
        }
        return *editor;
    }

    // The rows with a checkmark, by text.
    Texts checked(ui::TableView& table) const
    {
        Texts rows;
        // Only section 0 is scanned, and rows whose cell cannot be produced are skipped.
        for (int row = 0; row < table.numberOfRowsInSection(0); ++row) {
            auto cell = table.cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0));
            if (cell && cell->accessoryType() == ui::TableViewCellAccessoryType::Checkmark) {
                rows.push_back(cell->textLabel()->text());
            }
        }
        return rows;
    }

    // Returns a notification payload held as int64_t, or -1 for any other type or an empty any, so
    // a wrong payload fails the comparison instead of throwing.
    static int64_t numberIn(const std::any& object)
    {
        const int64_t* value = std::any_cast<int64_t>(&object);
        return value ? *value : -1;
    }
};

// The editor opens with the stored gender's row checked. "女" sends and stores "2", posts 1 and
// returns to the opener, whose row then reads "女".
TEST_F(ChoiceEditorsTest, GenderIsSavedAsItsCodeAnnouncedWithTheRowAndShownOnReturn)
{
    Json record = stored();
    record["occId"] = "7";
    storeRecord(record);
    openBasicInformation();
    const Json before = stored();
    shell_testing::PostRecorder notes(GenderViewController::kNotification);

    tapAndFinish("性别");
    auto& gender = top<GenderViewController>();
    EXPECT_EQ(gender.title(), "性别");
    EXPECT_EQ(gender.gender, "男");
    EXPECT_EQ(checked(*gender.gendertable()), Texts{"男"});

    tapAndFinish("女");
    auto sent = requestsTo("home/info/change/userInfo");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].parameter("gender"), "2");
    EXPECT_EQ(stored()["gender"], "2");
    // Only "gender" may differ from the snapshot taken after the opener was shown.
    EXPECT_EQ(without(stored(), {"gender"}), without(before, {"gender"}));
    ASSERT_EQ(notes.objects.size(), 1u);
    EXPECT_EQ(numberIn(notes.objects[0]), 1);
    EXPECT_EQ(topScreenName(), "WJBasicInformationViewController");
    EXPECT_EQ(rowText("性别"), "女");

    // The current value again: sent, stored and announced once more.
    tapAndFinish("性别");
    EXPECT_EQ(checked(*top<GenderViewController>().gendertable()), Texts{"女"});
    tapAndFinish("女");
    ASSERT_EQ(requestsTo("home/info/change/userInfo").size(), 2u);
    EXPECT_EQ(requestsTo("home/info/change/userInfo")[1].parameter("gender"), "2");
    ASSERT_EQ(notes.objects.size(), 2u);
    EXPECT_EQ(numberIn(notes.objects[1]), 1);
    EXPECT_EQ(topScreenName(), "WJBasicInformationViewController");

    // "男" announces row 0 and stores "1".
    tapAndFinish("性别");
    tapAndFinish("男");
    EXPECT_EQ(stored()["gender"], "1");
    ASSERT_EQ(notes.objects.size(), 3u);
    EXPECT_EQ(numberIn(notes.objects[2]), 0);
}

// The editor is pushed directly with setGender and a block. On a failed save the block still gets
// the tapped text, genderChoose becomes 2 and the checkmark moves, but nothing is stored or
// announced and the screen stays on top.
TEST_F(ChoiceEditorsTest, GenderEditorTellsItsOpenerEvenWhenTheSaveFails)
{
    struct Case {
        const char* name;
        CannedReply reply;
        const char* hint;
    };
    const Case cases[] = {
        {"refused", CannedReply::json(R"({"success": 0, "code": 1, "message": "性别只能修改一次"})"), "性别只能修改一次"},
        {"network failure", CannedReply::dropped(), "网络故障"},
    };
    showMeTab();
    shell_testing::PostRecorder notes(GenderViewController::kNotification);
    auto editor = std::make_shared<GenderViewController>();
    Texts told;
    editor->setGender("男");
    editor->setBlock([&told](const std::string& text) { told.push_back(text); });
    me().navigationController()->pushViewController(editor, true);
    finish();
    const std::string before = stored().dump();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        advance(3);
        server().reply("POST", "/a2a/home/info/change/userInfo", c.reply);
        told.clear();
        tapAndFinish("女");
        EXPECT_EQ(told, Texts{"女"});
        EXPECT_EQ(editor->genderChoose, 2);
        EXPECT_TRUE(hintShown(c.hint)) << testing::PrintToString(hints());
        EXPECT_EQ(stored().dump(), before);
        EXPECT_TRUE(notes.objects.empty());
        EXPECT_EQ(topScreenName(), "GenderViewController");
        EXPECT_EQ(checked(*editor->gendertable()), Texts{"女"});
    }
    // Without a current text no row is checked.
    auto fresh = std::make_shared<GenderViewController>();
    me().navigationController()->pushViewController(fresh, true);
    finish();
    EXPECT_TRUE(checked(*fresh->gendertable()).empty());
}

// Tapping "恋爱" sends and stores "2", posts 2, returns to the opener, and updates both
// emotionStageLab and the row before any reappearance.
TEST_F(ChoiceEditorsTest, StageIsSavedAnnouncedOnceAndShownAtOnce)
{
    Json record = stored();
    record["labelsList"] = Json::array({"3"});
    storeRecord(record);
    auto& basic = openBasicInformation();
    const Json before = stored();
    shell_testing::PostRecorder notes(WJEmotionStageViewController::kNotification);

    tapAndFinish("情感状况");
    auto& stage = top<WJEmotionStageViewController>();
    EXPECT_EQ(stage.title(), "情感选择");
    EXPECT_EQ(stage.emotionStage, "单身");
    EXPECT_EQ(checked(*stage.tableView()), Texts{"单身"});

    tapAndFinish("恋爱");
    auto sent = requestsTo("home/info/change/emotionStage");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].parameter("emotionStage"), "2");
    EXPECT_EQ(stored()["emotionStage"], "2");
    EXPECT_EQ(without(stored(), {"emotionStage"}), without(before, {"emotionStage"}));
    ASSERT_EQ(notes.objects.size(), 1u);
    EXPECT_EQ(numberIn(notes.objects[0]), 2);
    EXPECT_EQ(topScreenName(), "WJBasicInformationViewController");
    EXPECT_EQ(basic.emotionStageLab, "恋爱");
    EXPECT_EQ(rowText("情感状况"), "恋爱");

    // The current value again.
    tapAndFinish("情感状况");
    EXPECT_EQ(top<WJEmotionStageViewController>().emotionStage, "恋爱");
    tapAndFinish("恋爱");
    ASSERT_EQ(requestsTo("home/info/change/emotionStage").size(), 2u);
    // Choosing the current stage again still sends a request and posts a second announcement.
    EXPECT_EQ(notes.objects.size(), 2u);
    EXPECT_EQ(topScreenName(), "WJBasicInformationViewController");
}

TEST_F(ChoiceEditorsTest, AFailedStageShowsWhyAndTheOpenerShowsTheTappedStageUntilItReappears)
{
    struct Case {
        const char* name;
        CannedReply reply;
        std::string hint;  // empty: the error's own description
    };
    const Case cases[] = {
        {"\"success\" 1 without \"code\" 1", CannedReply::json(R"({"success": 1, "code": 0, "message": "稍后再试"})"),
         "稍后再试"},
        {"network failure", CannedReply::dropped(), ""},
    };
    // A record without a stage: the editor gets "单身", and the stage is not stored by showing it.
    Json record = stored();
    record.erase("emotionStage");
    storeRecord(record);
    auto& basic = openBasicInformation();
    const std::string before = stored().dump();
    shell_testing::PostRecorder notes(WJEmotionStageViewController::kNotification);
    tapAndFinish("情感状况");
    EXPECT_EQ(top<WJEmotionStageViewController>().emotionStage, "单身");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        advance(3);
        server().reply("POST", "/a2a/home/info/change/emotionStage", c.reply);
        tapAndFinish("恋爱");
        const Texts shown = hints();
        if (c.hint.empty()) {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_FALSE(shown[0].empty());
        } else {
            EXPECT_TRUE(hintShown(c.hint)) << testing::PrintToString(shown);
        }
        EXPECT_EQ(topScreenName(), "WJEmotionStageViewController");
        EXPECT_EQ(stored().dump(), before);
        EXPECT_TRUE(notes.objects.empty());
        // The opener's label already holds the tapped stage even though saving failed.
        EXPECT_EQ(basic.emotionStageLab, "恋爱");
    }
    driver.pressBack();
    finish();
    // Once the opener reappears, the row is read from the unchanged record again and shows "单身".
    EXPECT_EQ(rowText("情感状况"), "单身");
}

}  // namespace
}  // namespace profile_testing
