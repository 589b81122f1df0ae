#include "foundation/account/TvuserInfoTool.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "platform/core/Random.h"
#include "platform/ui/AlertView.h"
#include "profile/pickers/LabelModel.h"
#include "profile/pickers/LabelViewController.h"
#include "tests/profile/pickers/PickersTest.h"

namespace pickers_testing {
namespace {

using platform::Json;
using testing_support::CannedReply;
using Texts = std::vector<std::string>;

std::string idOf(int n)
{
    return "L" + std::to_string(n);
}
std::string nameOf(int n)
{
    return "标签" + std::to_string(n);
}

// Labels 1 .. count.
Json labelsData(int count)
{
    Json data = Json::array();
    for (int n = 1; n <= count; ++n) {
        data.push_back({{"status", "1"}, {"createTime", "1451577600000"}, {"labelId", idOf(n)}, {"labelName", nameOf(n)}});
    }
    return data;
}

std::string labelsReply(int count)
{
    return Json{{"success", 1}, {"code", 1}, {"message", ""}, {"data", labelsData(count)}}.dump();
}

DataModelPtr label(const std::string& id, const std::string& name = "")
{
    auto model = std::make_shared<DataModel>();
    model->setLabelId(id);
    model->setLabelName(name);
    return model;
}

class LabelPickerTest : public PickersTest {
protected:
    void SetUp() override
    {
        PickersTest::SetUp();
        replyJson("label/list", labelsReply(16));
        replyJson("home/info/change/label", R"({"success": 1, "code": 1, "message": "修改成功", "data": null})");
    }
    void TearDown() override
    {
        platform::seedRandomFromSystem();
        PickersTest::TearDown();
    }

    std::shared_ptr<LabelViewController> openLabels(const std::vector<DataModelPtr>& preselected = {},
                                                    const std::shared_ptr<RecordingTarget>& target = nullptr)
    {
        auto picker = std::make_shared<LabelViewController>();
        if (!preselected.empty()) {
            picker->setSelectList(preselected);
        }
        if (target) {
            picker->setObjc(target);
        }
        picker->setTitle("个人标签");
        push(picker);
        return picker;
    }

    static Texts titles(const std::vector<std::shared_ptr<LabelButn>>& chips)
    {
        Texts texts;
        for (const auto& chip : chips) {
            texts.push_back(chip->currentTitle());
        }
        return texts;
    }
    static Texts selectedOnPage(const LabelViewController& picker)
    {
        Texts texts;
        for (const auto& chip : picker.pageChips()) {
            if (chip->selectStatus) {
                texts.push_back(chip->currentTitle());
            }
        }
        return texts;
    }
    static Texts selection(const LabelViewController& picker) { return titles(picker.selectArr); }
    // Taps the chip of the page area (not the strip) with the label's name.
    void tapChip(LabelViewController& picker, const std::string& name)
    {
        for (const auto& chip : picker.pageChips()) {
            if (chip->currentTitle() == name) {
                driver.tap(*chip);
                finish();
                return;
            }
        }
        ADD_FAILURE() << "no chip " << name << " on the page\n" << driver.dump();
    }
};

// Pages of 15 chips, three a row 105 points apart and rows 55 apart; the
// next-page control wraps to page 0 after the last page.
TEST_F(LabelPickerTest, PagesHoldFifteenChipsAndWrap)
{
    const struct {
        int count;
        std::vector<size_t> chipsPerTap;  // at load, then after each tap of the next-page control
    } cases[] = {
        {0, {0, 0, 0}},
        {15, {15, 15}},
        {16, {15, 1, 15}},
        {31, {15, 15, 1, 15}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        replyJson("label/list", labelsReply(c.count));
        auto picker = openLabels();
        for (size_t step = 0; step < c.chipsPerTap.size(); ++step) {
            SCOPED_TRACE(step);
            if (step > 0) {
                tapAndFinish("换一批");
            }
            const auto chips = picker->pageChips();
            ASSERT_EQ(chips.size(), c.chipsPerTap[step]);
            const int first = step == 0 ? 1 : int((picker->pageCount * 15) + 1);
            if (!chips.empty()) {
                EXPECT_EQ(chips[0]->currentTitle(), nameOf(first));
            }
        }
        backToOpener();
    }
    // The chip geometry and look.
    replyJson("label/list", labelsReply(16));
    auto picker = openLabels();
    const auto chips = picker->pageChips();
    ASSERT_EQ(chips.size(), 15u);
    EXPECT_EQ(chips[0]->frame(), ui::Rect(0, 0, 90, 40));
    EXPECT_EQ(chips[2]->frame(), ui::Rect(210, 0, 90, 40));
    EXPECT_EQ(chips[4]->frame(), ui::Rect(105, 55, 90, 40));
    EXPECT_EQ(chips[14]->frame(), ui::Rect(210, 220, 90, 40));
    EXPECT_EQ(chips[0]->layer().cornerRadius, 20);
    EXPECT_EQ(chips[0]->currentTitleColor(), platform::Color::black());
    EXPECT_EQ(chips[0]->backgroundColor(), platform::Color::white());
    EXPECT_EQ(chips[0]->titleLabel()->font().size, 14);
    EXPECT_TRUE(driver.find("保存"));
}

// The colours come from the platform's random source, modulo 3.
TEST_F(LabelPickerTest, ChipColoursDrawFromTheRandomSource)
{
    platform::seedRandom(2024);
    std::vector<platform::Color> expected;
    for (int i = 0; i < 16; ++i) {
        expected.push_back(LabelViewController::colours()[platform::arc4random() % 3]);
    }
    platform::seedRandom(2024);
    auto picker = openLabels();
    ASSERT_EQ(picker->modelList.size(), 16u);
    const auto chips = picker->pageChips();
    for (size_t i = 0; i < picker->modelList.size(); ++i) {
        EXPECT_EQ(picker->modelList[i]->bgColor, expected[i]) << i;
    }
    for (size_t i = 0; i < chips.size(); ++i) {
        EXPECT_EQ(chips[i]->bgColor, expected[i]);
        EXPECT_EQ(chips[i]->layer().borderColor, expected[i]);
    }
    // A selected chip wears its colour with a white title.
    tapChip(*picker, nameOf(2));
    EXPECT_EQ(picker->pageChips()[1]->backgroundColor(), expected[1]);
    EXPECT_EQ(picker->pageChips()[1]->currentTitleColor(), platform::Color::white());
}

// Three at most: a fourth tap hints and changes nothing; a label leaves the
// selection from the page, from its strip chip or from its delete button.
TEST_F(LabelPickerTest, AtMostThreeAndEachWayOfDeselecting)
{
    auto picker = openLabels();
    tapChip(*picker, nameOf(2));
    tapChip(*picker, nameOf(1));
    tapChip(*picker, nameOf(3));
    EXPECT_EQ(selection(*picker), (Texts{nameOf(2), nameOf(1), nameOf(3)}));
    EXPECT_EQ(titles(picker->stripChips()), (Texts{nameOf(2), nameOf(1), nameOf(3)}));
    const auto strip = picker->stripChips();
    EXPECT_EQ(strip[1]->frame(), ui::Rect(105, 0, 90, 40));

    tapChip(*picker, nameOf(4));
    EXPECT_TRUE(hintShown("最多只能选择3个"));
    EXPECT_EQ(selection(*picker), (Texts{nameOf(2), nameOf(1), nameOf(3)}));
    EXPECT_EQ(selectedOnPage(*picker), (Texts{nameOf(1), nameOf(2), nameOf(3)}));
    EXPECT_FALSE(picker->modelList[3]->selectStatus);

    // From the page, with three selected.
    tapChip(*picker, nameOf(1));
    EXPECT_EQ(selection(*picker), (Texts{nameOf(2), nameOf(3)}));
    EXPECT_FALSE(picker->modelList[0]->selectStatus);
    // From the strip chip: the page is laid out again without it.
    driver.tap(*picker->stripChips()[0]);
    finish();
    EXPECT_EQ(selection(*picker), Texts{nameOf(3)});
    EXPECT_EQ(selectedOnPage(*picker), Texts{nameOf(3)});
    // From the delete button on the strip chip.
    auto remove = std::dynamic_pointer_cast<LabelButn>(picker->stripChips()[0]->subviews().back());
    ASSERT_TRUE(remove);
    EXPECT_EQ(remove->frame(), ui::Rect(72, 5, 30, 30));
    EXPECT_EQ(remove->labelId, idOf(3));
    driver.tap(*remove);
    finish();
    EXPECT_TRUE(picker->selectArr.empty());
    EXPECT_TRUE(picker->stripChips().empty());
    EXPECT_TRUE(selectedOnPage(*picker).empty());
    // A selection on page 1 shows again when the page comes back.
    tapAndFinish("换一批");
    tapChip(*picker, nameOf(16));
    tapAndFinish("换一批");
    tapAndFinish("换一批");
    EXPECT_EQ(selectedOnPage(*picker), Texts{nameOf(16)});
    EXPECT_EQ(selection(*picker), Texts{nameOf(16)});
}

// Labels the opener preselected enter the selection when their page is laid
// out: every page but the last at load.
TEST_F(LabelPickerTest, PreselectedLabelsEnterTheSelectionWithTheirPage)
{
    // Four on page 0: three enter, the fourth hints.
    auto picker = openLabels({label(idOf(5)), label(idOf(1)), label(idOf(9)), label(idOf(7))});
    EXPECT_EQ(selection(*picker), (Texts{nameOf(1), nameOf(5), nameOf(7)}));
    EXPECT_TRUE(hintShown("最多只能选择3个"));
    EXPECT_EQ(selectedOnPage(*picker), (Texts{nameOf(1), nameOf(5), nameOf(7)}));
    EXPECT_FALSE(picker->modelList[8]->selectStatus);
    backToOpener();
    clearHints();

    // 31 labels: page 1 is laid out at load, the last page (2) only when shown.
    replyJson("label/list", labelsReply(31));
    picker = openLabels({label(idOf(20)), label(idOf(31))});
    EXPECT_EQ(selection(*picker), Texts{nameOf(20)});
    EXPECT_EQ(titles(picker->stripChips()), Texts{nameOf(20)});
    EXPECT_TRUE(selectedOnPage(*picker).empty());
    tapAndFinish("换一批");
    tapAndFinish("换一批");
    EXPECT_EQ(selection(*picker), (Texts{nameOf(20), nameOf(31)}));
    EXPECT_TRUE(hints().empty());
}

// Profile mode: "label" carries the ids in selection order; the stored record
// takes "labelsList" alone; the picker closes half a second later.
TEST_F(LabelPickerTest, ProfileModeSavesTheSelectionInItsOrder)
{
    auto picker = openLabels();
    tapChip(*picker, nameOf(2));
    tapChip(*picker, nameOf(1));
    tapChip(*picker, nameOf(3));
    tapAndFinish("保存");
    auto sent = requestsTo("home/info/change/label");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_EQ(sent[0].parameter("label"), "L2,L1,L3");
    EXPECT_TRUE(hintShown("保存成功"));
    EXPECT_FALSE(HUD(*picker)->isShowing());
    Json expected = ownRecord();
    expected["labelsList"] = Json::array({{{"labelId", "L2"}, {"labelName", nameOf(2)}},
                                          {{"labelId", "L1"}, {"labelName", nameOf(1)}},
                                          {{"labelId", "L3"}, {"labelName", nameOf(3)}}});
    EXPECT_EQ(stored(), expected);
    EXPECT_TRUE(isTop(*picker));
    pass(0.5);
    EXPECT_TRUE(openerIsTop());

    // Nothing selected: an empty "label" and an empty list.
    server().clearRequests();
    picker = openLabels();
    tapAndFinish("保存");
    sent = requestsTo("home/info/change/label");
    ASSERT_EQ(sent.size(), 1u);
    bool sentLabel = false;
    for (const auto& [name, value] : sent[0].formParameters) {
        sentLabel |= name == "label" && value.empty();
    }
    EXPECT_TRUE(sentLabel);
    EXPECT_EQ(stored()["labelsList"], Json::array());
}

TEST_F(LabelPickerTest, AFailedSaveKeepsThePickerAndTheSelection)
{
    auto picker = openLabels();
    tapChip(*picker, nameOf(4));
    reply("home/info/change/label", CannedReply::json(R"({"success": 0, "message": "标签不存在"})"));
    tapAndFinish("保存");
    EXPECT_TRUE(driver.hasText("标签不存在"));
    EXPECT_TRUE(driver.hasText("提示"));
    driver.tapAlertButton("确定");
    finish();
    EXPECT_FALSE(driver.hasText("标签不存在"));
    EXPECT_FALSE(HUD(*picker)->isShowing());

    reply("home/info/change/label", CannedReply::dropped());
    tapAndFinish("保存");
    EXPECT_TRUE(hintShown("网络错误"));
    EXPECT_FALSE(HUD(*picker)->isShowing());
    EXPECT_EQ(stored(), ownRecord());
    pass(1);
    EXPECT_TRUE(isTop(*picker));
    EXPECT_EQ(selection(*picker), Texts{nameOf(4)});
}

// Target mode: what the target hears, by what the opener passed.
TEST_F(LabelPickerTest, TargetModeHandsBackTapsAndTheSelection)
{
    struct Case {
        const char* name;
        int count;
        std::vector<DataModelPtr> preselected;
        Texts selectedAtLoad;
        std::vector<Json> heardAtLoad;  // and then closed
        Texts taps;                     // page 0 chips tapped in turn (until the picker closes)
        bool save;                      // then "保存" (when still open)
        std::vector<Json> heard;
        Texts selectedBeforeClosing;
    };
    auto back = [](const std::string& ids, const std::string& labels) { return Json{{"ids", ids}, {"labels", labels}}; };
    const Case cases[] = {
        {"nothing passed, a tap", 16, {}, {}, {}, {nameOf(2)}, false, {back("L2", nameOf(2))}, {}},
        {"nothing passed, save", 16, {}, {}, {}, {}, true, {back("", "")}, {}},
        {"one on page 0, a tap", 16, {label("L3", nameOf(3))}, {nameOf(3)}, {}, {nameOf(5)}, false,
         {back("L5", nameOf(5))}, {nameOf(3)}},
        {"one on page 0, save", 16, {label("L3", nameOf(3))}, {nameOf(3)}, {}, {}, true,
         {back("L3", nameOf(3))}, {nameOf(3)}},
        {"one on the last page, taps", 16, {label("L16", nameOf(16))}, {}, {}, {nameOf(2), nameOf(4)}, false,
         {back("L4", nameOf(4))}, {nameOf(2)}},
        {"one matching nothing, a tap then save", 16, {label("L3,L5", "标签3,标签5")}, {}, {}, {nameOf(6)}, true,
         {back("L6", nameOf(6))}, {nameOf(6)}},
        {"one with an empty id, a tap", 16, {label("", "")}, {}, {}, {nameOf(7)}, false, {back("L7", nameOf(7))}, {}},
        // Each preselected label laid out hands itself back (with more pages, once per layout at load).
        {"several on page 0", 15, {label("L1"), label("L2")}, {}, {back("L1", nameOf(1)), back("L2", nameOf(2))}, {},
         false, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server().clearRequests();
        replyJson("label/list", labelsReply(c.count));
        auto target = std::make_shared<RecordingTarget>();
        auto picker = openLabels(c.preselected, target);
        EXPECT_EQ(target->labels, c.heardAtLoad);
        if (!c.heardAtLoad.empty()) {
            EXPECT_TRUE(openerIsTop());
            continue;
        }
        EXPECT_EQ(selection(*picker), c.selectedAtLoad);
        EXPECT_EQ(titles(picker->stripChips()), c.selectedAtLoad);
        Texts selectedBefore;
        for (const auto& name : c.taps) {
            selectedBefore = selection(*picker);
            tapChip(*picker, name);
        }
        if (c.save && isTop(*picker)) {
            selectedBefore = selection(*picker);
            tapAndFinish("保存");
        }
        EXPECT_EQ(target->labels, c.heard);
        EXPECT_EQ(selectedBefore, c.selectedBeforeClosing);
        EXPECT_TRUE(openerIsTop());
        EXPECT_TRUE(requestsTo("home/info/change/label").empty());
        EXPECT_EQ(stored(), ownRecord());
    }
}

// Bad lists: a refusal shows its message, a failure "网络错误"; labels without
// an id and entries that are no labels are left out; nothing breaks.
TEST_F(LabelPickerTest, BadListsLeaveAClearPage)
{
    Json withoutIds = labelsData(4);
    withoutIds[1].erase("labelId");
    withoutIds[2]["labelId"] = nullptr;
    withoutIds.push_back("标签");
    withoutIds.push_back(nullptr);
    const struct {
        const char* name;
        CannedReply reply;
        Texts chips;
        const char* hint;
    } cases[] = {
        {"refused", CannedReply::json(R"({"success": 0, "message": "请稍后再试", "data": null})"), {}, "请稍后再试"},
        {"network failure", CannedReply::dropped(), {}, "网络错误"},
        {"malformed", CannedReply::malformedJson(), {}, "网络错误"},
        {"not a dictionary", CannedReply::json("[1, 2]"), {}, nullptr},
        {"\"data\" null", CannedReply::json(R"({"success": 1, "data": null})"), {}, nullptr},
        {"\"data\" a text", CannedReply::json(R"({"success": "1", "data": "标签"})"), {}, nullptr},
        {"labels without an id", CannedReply::json(Json{{"success", 1}, {"data", withoutIds}}.dump()),
         {nameOf(1), nameOf(4)}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reply("label/list", c.reply);
        auto picker = openLabels();
        EXPECT_EQ(titles(picker->pageChips()), c.chips);
        if (c.hint) {
            EXPECT_TRUE(hintShown(c.hint)) << testing::PrintToString(hints());
        }
        tapAndFinish("换一批");
        EXPECT_EQ(titles(picker->pageChips()), c.chips);
        if (!c.chips.empty()) {
            tapChip(*picker, c.chips.back());
            EXPECT_EQ(selection(*picker), Texts{c.chips.back()});
        }
        backToOpener();
        clearHints();
    }
}

// The envelope of the list, read by no screen, maps as its table gives it.
TEST_F(LabelPickerTest, TheListEnvelopeMapsItsLabels)
{
    auto envelope = LabelModel::fromJson(Json::parse(labelsReply(2)));
    ASSERT_TRUE(envelope);
    EXPECT_EQ(envelope->success, "1");
    ASSERT_EQ(envelope->data.size(), 2u);
    EXPECT_EQ(envelope->data[1]->labelId, "L2");
    EXPECT_EQ(envelope->data[1]->labelName, nameOf(2));
    EXPECT_EQ(envelope->data[1]->status, "1");
    // An opener's label carries only what it set.
    EXPECT_EQ(label("L7", nameOf(7))->toJson(), (Json{{"labelId", "L7"}, {"labelName", nameOf(7)}}));
}

}  // namespace
}  // namespace pickers_testing
