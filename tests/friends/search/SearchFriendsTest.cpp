/*
 * Tests the find-friends form, its gender chooser and the occupation and label pickers it opens.
 * RecordingForm records each index path the form is asked to build a cell for, so a test can show
 * that an answer reloads only its own row. The SearchFormTest helpers open the form with a cleared
 * request log and drive each picker through the screen, handing answers back through the picker's
 * objc target or its block. The search test then checks exactly which fields reach
 * pomar/user/query2 for each mix of conditions.
 */
#include "friends/search/ChooseGenderViewController.h"
#include "friends/search/PomarSearchResultVC.h"
#include "friends/search/SearchFriendsViewController.h"
#include "platform/core/Json.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "tests/friends/search/SearchScreensTest.h"

namespace friends_testing {
namespace {

// The form, recording which rows it is asked to fill.
class RecordingForm : public SearchFriendsViewController {
public:
    // Records (section, row) before delegating, so every cell built, reloads included, lands in
    // filled.
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override
    {
        filled.push_back({indexPath.section, indexPath.row});
        return SearchFriendsViewController::cellForRowAtIndexPath(table, indexPath);
    }
    std::vector<std::pair<int, int>> filled;
};

class SearchFormTest : public SearchScreensTest {
protected:
    std::shared_ptr<RecordingForm> openForm()
    {
        auto form = std::make_shared<RecordingForm>();
        form->setTitle("查找好友");
        showInTab(form);
        // Requests sent while showing the form are cleared, so each case sees only its search
        // request.
        server().clearRequests();
        return form;
    }
    // Opens the chooser from the "性别" row and taps a row by its text; the chooser then closes
    // itself.
    void chooseGender(const std::string& row)
    {
        driver.tap("性别");
        driver.settle();
        ASSERT_NE(top<ChooseGenderViewController>(), nullptr) << driver.dump();
        driver.tap(row);
        driver.settle();
    }
    void chooseOccupation(const platform::Json& choice)
    {
        driver.tap("职业");
        driver.settle();
        auto picker = top<RecordingOccupation>();
        ASSERT_NE(picker, nullptr) << driver.dump();
        // A null choice answers through the picker's block with "无", which clears the occupation;
        // otherwise the choice goes to the objc target's backOccupation with occupation and
        // occupationId fields.
        if (choice.is_null()) {
            picker->block("无");
        } else {
            picker->objc.lock()->backOccupation(choice);
        }
        driver.pressBack();
        driver.settle();
    }
    void chooseLabels(const std::string& ids, const std::string& names)
    {
        driver.tap("标签");
        driver.settle();
        auto picker = top<RecordingLabels>();
        ASSERT_NE(picker, nullptr) << driver.dump();
        // Labels come back as one comma-joined ids string and one names string; the form sends the
        // ids and shows the names.
        picker->objc.lock()->backLabel(platform::Json{{"ids", ids}, {"labels", names}});
        driver.pressBack();
        driver.settle();
    }
    // Section 1 holds the condition rows: 0 gender, 1 occupation, 2 labels; a missing cell reads
    // "<no cell>" so the comparison fails visibly.
    std::string detailOfRow(SearchFriendsViewController& form, int row)
    {
        auto cell = form.tableView->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 1));
        return cell ? cell->detailTextLabel()->text() : "<no cell>";
    }
};

TEST_F(SearchFormTest, TheSearchSendsTheFreeTextAndTheChosenConditions)
{
    using Fields = std::map<std::string, std::string>;
    struct Case {
        const char* name;
        std::function<void()> choose;
        Fields sent;
    };
    // Every search sends queryData, page 1 and pageSize 10. A condition adds its field only once
    // chosen: gender 男 sends 1 and 女 sends 2, and "无" sends the field empty rather than leaving it
    // out. Free text is trimmed of leading and trailing ASCII spaces, ideographic spaces and tabs,
    // while inner spaces stay.
    const std::vector<Case> cases = {
        {"nothing chosen", [] {}, {{"queryData", ""}, {"page", "1"}, {"pageSize", "10"}}},
        {"free text alone", [this] { driver.type(SearchFriendsViewController::kPlaceholder, "abc"); },
         {{"queryData", "abc"}, {"page", "1"}, {"pageSize", "10"}}},
        {"free text with spaces around it",
         [this] { driver.type(SearchFriendsViewController::kPlaceholder, " \u3000苏 晴\t"); },
         {{"queryData", "苏 晴"}, {"page", "1"}, {"pageSize", "10"}}},
        {"男 with text",
         [this] {
             driver.type(SearchFriendsViewController::kPlaceholder, "abc");
             chooseGender("男");
         },
         {{"queryData", "abc"}, {"gender", "1"}, {"page", "1"}, {"pageSize", "10"}}},
        {"女", [this] { chooseGender("女"); },
         {{"queryData", ""}, {"gender", "2"}, {"page", "1"}, {"pageSize", "10"}}},
        {"无", [this] { chooseGender("无"); },
         {{"queryData", ""}, {"gender", ""}, {"page", "1"}, {"pageSize", "10"}}},
        {"an occupation",
         [this] { chooseOccupation({{"occupation", "设计师"}, {"occupationId", "12"}}); },
         {{"queryData", ""}, {"occId", "12"}, {"page", "1"}, {"pageSize", "10"}}},
        {"the occupation's 无", [this] { chooseOccupation(nullptr); },
         {{"queryData", ""}, {"occId", ""}, {"page", "1"}, {"pageSize", "10"}}},
        {"labels: their ids", [this] { chooseLabels("3,5", "读书,旅行"); },
         {{"queryData", ""}, {"labels", "3,5"}, {"page", "1"}, {"pageSize", "10"}}},
        {"all together",
         [this] {
             // Conditions chosen in any order, with the text typed last, all reach the one
             // request.
             chooseOccupation({{"occupation", "设计师"}, {"occupationId", "12"}});
             chooseLabels("3", "读书");
             chooseGender("女");
             driver.type(SearchFriendsViewController::kPlaceholder, "杭州");
         },
         {{"queryData", "杭州"}, {"gender", "2"}, {"occId", "12"}, {"labels", "3"}, {"page", "1"}, {"pageSize", "10"}}},
    };
    replyJson("pomar/user/query2", listReply(platform::Json::array()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto form = openForm();
        c.choose();
        // The keyboard covers the button until the return key puts it away.
        driver.pressReturn(*form->searchName());
        driver.settle();
        // "查找" is the search button; it pushes the results screen titled "查找结果".
        driver.tap("查找");
        finishRequests();
        auto results = top<PomarSearchResultVC>();
        ASSERT_NE(results, nullptr) << driver.dump();
        EXPECT_EQ(results->title(), "查找结果");
        auto sent = sentParameters("pomar/user/query2");
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0], c.sent);
        // Each search also carries a non-empty sign parameter, which sentParameters leaves out of
        // the map compared above.
        ASSERT_EQ(requestsTo("pomar/user/query2")[0].parameter("sign").empty(), false);
    }
}

TEST_F(SearchFormTest, TheConditionRowsShowTheAnswersAndEachAnswerReloadsItsOwnRow)
{
    auto form = openForm();
    EXPECT_TRUE(driver.hasText(SearchFriendsViewController::kConditionsFooter));
    // All three condition rows start with an empty detail.
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(detailOfRow(*form, row), "") << row;
    }

    form->filled.clear();
    chooseGender("女");
    EXPECT_EQ(detailOfRow(*form, 0), "女");
    // The gender answer is also kept in sex as the row's text.
    EXPECT_EQ(form->sex, "女");

    // The occupation picker: the form as its target, the "无" row offered, made once.
    driver.tap("职业");
    driver.settle();
    auto picker = top<RecordingOccupation>();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->chooseNothing, "1");
    // The cast picks the form's BackOccupationTarget base, since the form also serves as a
    // BackLabelTarget.
    EXPECT_EQ(picker->objc.lock().get(), static_cast<routes::BackOccupationTarget*>(form.get()));
    form->filled.clear();
    picker->objc.lock()->backOccupation(platform::Json{{"occupation", "设计师"}, {"occupationId", "12"}});
    // Only (1, 1), the occupation row of section 1, is rebuilt.
    EXPECT_EQ(form->filled, (std::vector<std::pair<int, int>>{{1, 1}}));
    driver.pressBack();
    driver.settle();
    EXPECT_EQ(detailOfRow(*form, 1), "设计师");
    driver.tap("职业");
    driver.settle();
    EXPECT_EQ(top<RecordingOccupation>(), picker) << "the same picker again";
    form->filled.clear();
    picker->block("无");
    EXPECT_EQ(form->filled, (std::vector<std::pair<int, int>>{{1, 1}}));
    driver.pressBack();
    driver.settle();
    EXPECT_EQ(detailOfRow(*form, 1), "");
    // "无" clears both the row's text and occupationId to empty strings.
    EXPECT_EQ(form->occupationId, "");

    // The label picker: a new one each time, given the chosen labels once there are some.
    driver.tap("标签");
    driver.settle();
    auto labels = top<RecordingLabels>();
    ASSERT_NE(labels, nullptr);
    // The first label picker gets an empty selectList, since nothing was chosen yet.
    EXPECT_TRUE(labels->selectList.empty());
    EXPECT_EQ(labels->objc.lock().get(), static_cast<routes::BackLabelTarget*>(form.get()));
    form->filled.clear();
    labels->objc.lock()->backLabel(platform::Json{{"ids", "3,5"}, {"labels", "读书,旅行"}});
    EXPECT_EQ(form->filled, (std::vector<std::pair<int, int>>{{1, 2}}));
    driver.pressBack();
    driver.settle();
    EXPECT_EQ(detailOfRow(*form, 2), "读书,旅行");
    driver.tap("标签");
    driver.settle();
    auto again = top<RecordingLabels>();
    ASSERT_NE(again, nullptr);
    // Unlike the occupation picker, a new label picker is made on each tap and given one entry
    // holding the whole ids and names strings, not one entry per label.
    EXPECT_NE(again, labels);
    ASSERT_EQ(again->selectList.size(), 1u);
    EXPECT_EQ(again->selectList[0]->labelId, "3,5");
    EXPECT_EQ(again->selectList[0]->labelName, "读书,旅行");
    driver.pressBack();
    driver.settle();

    // The name handed back is kept, reloads the text row and is neither shown nor sent.
    form->filled.clear();
    form->backName("陈默");
    // backName rebuilds only row 0 of section 0, the text row, yet the name never appears on
    // screen.
    EXPECT_EQ(form->filled, (std::vector<std::pair<int, int>>{{0, 0}}));
    EXPECT_EQ(form->name, "陈默");
    EXPECT_FALSE(driver.hasText("陈默"));
    // The rows kept their answers and the text field stays in its row.
    EXPECT_EQ(detailOfRow(*form, 0), "女");
    EXPECT_EQ(detailOfRow(*form, 2), "读书,旅行");
    auto field = form->searchName();
    // The text field stays in the content view of row 0, section 0, even after that row was
    // rebuilt.
    EXPECT_EQ(field->superview(), form->tableView->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0))->contentView());
}

TEST_F(SearchFormTest, TheGenderChooserChecksTheCurrentGenderAndHandsBackTheRowsText)
{
    auto form = openForm();
    struct Case {
        std::optional<std::string> current;
        std::string checked;  // the row with the checkmark
        std::string tapped;
        std::string handedBack;
    };
    // The row matching the current gender shows the checkmark. Tapping "无" hands back an empty
    // string, and an empty current gender matches no row, because that row reads "无", not "".
    const Case cases[] = {
        {std::nullopt, "", "男", "男"},
        {"男", "男", "女", "女"},
        {"女", "女", "无", ""},
        // "" (chosen "无" before) checks no row: the row reads "无".
        {"", "", "女", "女"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tapped);
        auto chooser = std::make_shared<ChooseGenderViewController>();
        // With objc set to the form, the tapped answer reaches form->sex as well as the block.
        chooser->setObjc(form);
        chooser->setChooseGender(c.current);
        std::vector<std::string> called;
        chooser->setBlock([&](const std::string& text) { called.push_back(text); });
        EXPECT_TRUE(chooser->hidesBottomBarWhenPushed());
        form->navigationController()->pushViewController(chooser, false);
        driver.settle();
        std::string checked;
        // The checked rows' texts are joined, so one checked row gives its text and none gives "".
        for (int row = 0; row < 3; ++row) {
            auto cell = chooser->gendertable->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0));
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(cell->height(), ChooseGenderViewController::kRowHeight);
            if (cell->accessoryType() == ui::TableViewCellAccessoryType::Checkmark) {
                checked += cell->textLabel()->text();
            }
        }
        EXPECT_EQ(checked, c.checked);
        // Deselecting a row takes its checkmark away.
        if (!c.checked.empty()) {
            // 男 is row 1 and 女 is row 2.
            const int row = c.checked == "男" ? 1 : 2;
            chooser->didDeselectRowAtIndexPath(*chooser->gendertable, ui::IndexPath::forRow(row, 0));
            EXPECT_EQ(chooser->gendertable->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0))->accessoryType(),
                      ui::TableViewCellAccessoryType::None);
        }
        driver.tap(c.tapped);
        driver.settle();
        // The block is called once with the handed-back text, and the form's sex matches it.
        EXPECT_EQ(called, std::vector<std::string>{c.handedBack});
        EXPECT_EQ(form->sex, c.handedBack);
        // After the tap the chooser pops itself, leaving the form on top.
        EXPECT_EQ(top<SearchFriendsViewController>(), form) << "the chooser closed";
    }
}

}  // namespace
}  // namespace friends_testing
