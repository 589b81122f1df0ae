/*
 * Checks the occupation picker against canned menu and save replies. It covers how a menu reply
 * becomes categories, the table's sections and rows, and what each opener setup produces on a tap
 * (a target, a callback, the "无" row). It also covers a refused or failed save, a menu that does
 * not load, and a picker pushed a second time. openPicker applies the setup before the title and
 * the push, and push waits for the menu request, so every test starts from a loaded or failed
 * menu. The fixture's SetUp overrides the base catch-all success reply for the menu and save paths
 * only.
 */
#include <optional>

#include "foundation/account/TvuserInfoTool.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "profile/pickers/CareerModel.h"
#include "profile/pickers/OccupationViewController.h"
#include "tests/profile/pickers/PickersTest.h"

namespace pickers_testing {
namespace {

using platform::Json;
using testing_support::CannedReply;
using Texts = std::vector<std::string>;

// Builds one menu record carrying every field the parser reads. The id fills id and occId, and
// also makes code as "c"+id and treepath as "p.c"+id; the name fills title, text and showName.
// leaf is true only when children is empty, so occupationNode("102", "产品经理") gives code "c102",
// treepath "p.c102" and leaf true.
Json occupationNode(const std::string& id, const std::string& name, Json children = Json::array())
{
    // "checked" is the string "false" while "expanded" is a boolean, so both value kinds reach the
    // parser.
    return {{"checked", "false"}, {"id", id},        {"createDate", 1451577600000LL}, {"url", ""},
            {"seat", 1},          {"occId", id},     {"title", name},                 {"code", "c" + id},
            {"pcode", "p"},       {"text", name},    {"expanded", false},             {"icon", ""},
            {"children", children}, {"leaf", children.empty()}, {"showName", name},   {"treepath", "p.c" + id}};
}

// Two categories: IT with three occupations (the first with a third level), finance with two.
Json menuData()
{
    // A third level under "101"; its name must not appear in the table, which only lists two
    // levels.
    Json third = Json::array({occupationNode("1011", "前端工程师")});
    return Json::array(
        {occupationNode("100", "IT/互联网",
                        Json::array({occupationNode("101", "软件工程师", third), occupationNode("102", "产品经理"),
                                     occupationNode("103", "UI设计师")})),
         occupationNode("200", "金融", Json::array({occupationNode("201", "会计"), occupationNode("202", "投资经理")}))});
}

// Wraps the data in a success envelope with success and code 1, dumped to text because canned
// replies carry text bodies.
std::string menuReply(Json data = menuData())
{
    return Json{{"success", 1}, {"code", 1}, {"message", ""}, {"data", std::move(data)}}.dump();
}

class OccupationPickerTest : public PickersTest {
protected:
    void SetUp() override
    {
        PickersTest::SetUp();
        // Runs after the base SetUp, so these path replies take precedence over its catch-all
        // success reply.
        replyJson("occupation/menu", menuReply());
        replyJson("home/info/change/userInfo", R"({"success": 1, "code": 1, "message": "修改成功", "data": null})");
    }

    // `set` runs before setTitle and push, so setObjc, setBlock and setChooseNothing are in place
    // before the view loads and the menu is requested. push then waits for that request to finish.
    std::shared_ptr<OccupationViewController> openPicker(const std::function<void(OccupationViewController&)>& set = {})
    {
        auto picker = std::make_shared<OccupationViewController>();
        if (set) {
            set(*picker);
        }
        // The picker shows "我的职业" whatever is set here (see SectionsRowsAndTitleFollowTheMenu).
        picker->setTitle("职业");
        push(picker);
        return picker;
    }

    // The section headers' texts and the rows of each section.
    static Texts headers(OccupationViewController& picker)
    {
        Texts texts;
        auto& table = *picker.occupationtable;
        for (int section = 0; section < table.numberOfSections(); ++section) {
            // A header that is not a label is recorded as "(none)", so a missing header shows up
            // in the comparison instead of shortening the list.
            auto header = std::dynamic_pointer_cast<ui::Label>(picker.viewForHeaderInSection(table, section));
            texts.push_back(header ? header->text() : "(none)");
        }
        return texts;
    }
    static Texts rows(OccupationViewController& picker, int section)
    {
        Texts texts;
        auto& table = *picker.occupationtable;
        for (int row = 0; row < table.numberOfRowsInSection(section); ++row) {
            // Asks the controller's data source directly, so rows outside the visible area are
            // counted too.
            auto cell = picker.cellForRowAtIndexPath(table, ui::IndexPath::forRow(row, section));
            texts.push_back(cell->textLabel()->text());
        }
        return texts;
    }
};

// The menu's records: categories with their occupations, the third level
// kept as plain dictionaries, nulls read as nothing.
TEST_F(OccupationPickerTest, MenuRepliesMapToCategoriesWithTheirOccupations)
{
    Json data = menuData();
    // Nulls go into the first category's url and seat and the first finance occupation's showName,
    // and a plain string is appended as a fourth entry. The parser must skip that entry, which
    // keeps the count at 2.
    data[0]["url"] = nullptr;
    data[0]["seat"] = nullptr;
    data[1]["children"][0]["showName"] = nullptr;
    data.push_back("not a category");
    const Json reply = Json::parse(menuReply(data));
    auto model = CareerModel::fromJson(reply);
    ASSERT_TRUE(model);
    EXPECT_TRUE(model->success);
    EXPECT_EQ(model->code, 1);

    const auto categories = OccupationViewController::categoriesOf(reply);
    ASSERT_EQ(categories.size(), 2u);
    const auto& it = *categories[0];
    EXPECT_EQ(it.ID, "100");
    EXPECT_EQ(it.occId, "100");
    EXPECT_EQ(it.showName, "IT/互联网");
    EXPECT_EQ(it.code, "c100");
    EXPECT_EQ(it.pcode, "p");
    EXPECT_EQ(it.createDate, 1451577600000LL);
    EXPECT_EQ(it.treepath, "p.c100");
    EXPECT_FALSE(it.leaf);
    EXPECT_EQ(it.url, "");
    EXPECT_EQ(it.seat, 0);
    ASSERT_EQ(it.children.size(), 3u);
    EXPECT_EQ(it.children[0]->ID, "101");
    EXPECT_EQ(it.children[0]->showName, "软件工程师");
    // The third level stays as the reply gave it.
    ASSERT_EQ(it.children[0]->children.size(), 1u);
    EXPECT_EQ(it.children[0]->children[0]["showName"], "前端工程师");
    EXPECT_TRUE(it.children[1]->leaf);
    // A null showName reads as an empty string.
    EXPECT_EQ(categories[1]->children[0]->showName, "");
    EXPECT_EQ(categories[1]->children[1]->occId, "202");
}

TEST_F(OccupationPickerTest, RepliesWithoutAMenuGiveNoCategories)
{
    Json wrongChildren = menuData();
    // The first category's children is a string, so it yields no occupations. In the second, 42
    // and null are dropped and only the object is kept, giving the expected {0, 1}.
    wrongChildren[0]["children"] = "软件工程师";
    wrongChildren[1]["children"] = Json::array({42, nullptr, occupationNode("201", "会计")});
    const struct {
        const char* name;
        Json reply;
        std::vector<size_t> rows;  // per category
    } cases[] = {
        {"a list", Json::array({menuData()}), {}},
        {"a text", "menu", {}},
        {"\"data\" null", Json{{"success", 1}, {"data", nullptr}}, {}},
        {"\"data\" a dictionary", Json{{"success", 1}, {"data", menuData()[0]}}, {}},
        {"no \"data\"", Json{{"success", 0}, {"message", "稍后再试"}}, {}},
        {"children of the wrong type", Json{{"data", wrongChildren}}, {0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // categoriesOf takes the whole reply. "a list" shows that a bare top-level array gives
        // nothing, and "a dictionary" shows that data must be an array. An empty rows vector
        // expects no categories.
        const auto categories = OccupationViewController::categoriesOf(c.reply);
        ASSERT_EQ(categories.size(), c.rows.size());
        for (size_t i = 0; i < categories.size(); ++i) {
            EXPECT_EQ(categories[i]->children.size(), c.rows[i]);
        }
    }
}

// One section per category under a 45-point tappable header, one 45-point row
// per occupation, and the title of the picker whatever the opener gave.
TEST_F(OccupationPickerTest, SectionsRowsAndTitleFollowTheMenu)
{
    auto picker = openPicker();
    // The title differs from the "职业" that openPicker set.
    EXPECT_EQ(picker->title(), "我的职业");
    EXPECT_TRUE(picker->hidesBottomBarWhenPushed());
    auto sent = requestsTo("occupation/menu");
    // The menu is fetched once, with GET.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "GET");
    EXPECT_EQ(headers(*picker), (Texts{"IT/互联网", "金融"}));
    EXPECT_EQ(rows(*picker, 0), (Texts{"软件工程师", "产品经理", "UI设计师"}));
    EXPECT_EQ(rows(*picker, 1), (Texts{"会计", "投资经理"}));
    auto& table = *picker->occupationtable;
    EXPECT_EQ(picker->heightForHeaderInSection(table, 0), 45);
    EXPECT_EQ(picker->heightForRowAtIndexPath(table, ui::IndexPath::forRow(0, 0)), 45);
    // The table fills the screen height less 64 points.
    EXPECT_EQ(table.frame().height(), ui::Screen::bounds().height() - 64);
    EXPECT_FALSE(table.tableHeaderView());
    // Without setChooseNothing there is no "无" row, and the third level never shows.
    EXPECT_FALSE(driver.hasText("无"));
    EXPECT_FALSE(driver.hasText("前端工程师"));
}

// What each kind of opener gets from a choice: a row, a category header or "无".
TEST_F(OccupationPickerTest, OpenerModesDecideWhatIsSentStoredAndHandedBack)
{
    struct Case {
        const char* name;
        bool target = false;
        bool targetGone = false;
        bool callback = false;
        bool nothingRow = false;
        const char* tap = "投资经理";
        // What follows.
        std::optional<std::pair<std::string, std::string>> saved;  // (occId, occupation) sent and stored
        Texts told;
        std::vector<Json> handedBack;
    };
    const std::pair<std::string, std::string> investment{"202", "投资经理"};
    // Read across the table: with no live target the choice is saved and stored. A live target
    // gets occupation and occupationId instead and nothing is saved, and the callback is not told.
    // "无" saves and hands back nothing, telling only a callback. A tapped header behaves like a
    // row with the category's id.
    const Case cases[] = {
        {"nothing set", false, false, false, false, "投资经理", investment, {}, {}},
        {"a category", false, false, false, false, "金融", std::pair<std::string, std::string>{"200", "金融"}, {}, {}},
        {"a callback", false, false, true, false, "投资经理", investment, {"投资经理"}, {}},
        {"a target", true, false, true, true, "投资经理", std::nullopt, {},
         {Json{{"occupation", "投资经理"}, {"occupationId", "202"}}}},
        {"a target, a category", true, false, false, false, "IT/互联网", std::nullopt, {},
         {Json{{"occupation", "IT/互联网"}, {"occupationId", "100"}}}},
        {"a target gone", true, true, true, false, "投资经理", investment, {"投资经理"}, {}},
        {"\"无\" with a callback and a target", true, false, true, true, "无", std::nullopt, {"无"}, {}},
        {"\"无\" without a callback", false, false, false, true, "无", std::nullopt, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case clears recorded requests and restores the stored record, so counts and
        // stored() reflect only this case.
        server().clearRequests();
        TvuserInfoTool::SaveUserInfo(ownRecord());
        auto target = std::make_shared<RecordingTarget>();
        Texts told;
        std::string idWhenTold = "(not told)";
        auto picker = openPicker([&](OccupationViewController& p) {
            if (c.target) {
                p.setObjc(target);
            }
            if (c.callback) {
                // Captures p by reference, which stays valid because the test holds the picker. It
                // records occupationId at the moment the name is told.
                p.setBlock([&told, &idWhenTold, &p](const std::string& name) {
                    told.push_back(name);
                    idWhenTold = p.occupationId;
                });
            }
            if (c.nothingRow) {
                p.setChooseNothing("1");
            }
        });
        // The "无" row shows exactly when setChooseNothing("1") was called.
        EXPECT_EQ(driver.hasText("无"), c.nothingRow);
        if (c.targetGone) {
            // Drops the test's handle after opening; the case expects the same save and callback
            // as with no target.
            target.reset();
        }
        tapAndFinish(c.tap);
        EXPECT_EQ(told, c.told);
        // After a reset target is null, so handed-back choices are only checked for a live target.
        if (target) {
            EXPECT_EQ(target->occupations, c.handedBack);
        }
        auto sent = requestsTo("home/info/change/userInfo");
        if (c.saved) {
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].parameter("occId"), c.saved->first);
            EXPECT_EQ(sent[0].parameter("occupation"), c.saved->second);
            // The callback heard the name before the choice was noted for the save.
            if (c.callback) {
                // An empty occupationId here means the callback ran before the picker noted the
                // chosen id.
                EXPECT_EQ(idWhenTold, "");
            }
            Json expected = ownRecord();
            expected["occId"] = c.saved->first;
            expected["occupation"] = c.saved->second;
            EXPECT_EQ(stored(), expected);
            // A save shows the HUD with its success text.
            EXPECT_TRUE(HUD(*picker) && HUD(*picker)->isShowing());
            EXPECT_EQ(HUD(*picker)->labelText(), "保存成功");
            // Closed a second after the save, not before.
            EXPECT_TRUE(isTop(*picker));
            pass(1.0);
        } else {
            EXPECT_TRUE(sent.empty());
            EXPECT_EQ(stored(), ownRecord());
        }
        EXPECT_TRUE(openerIsTop()) << testing::PrintToString(driver.screenStackNames());
        // Waits out the hints so the next case starts with none on screen.
        clearHints();
    }
}

TEST_F(OccupationPickerTest, ARefusalOrANetworkFailureKeepsThePickerOpen)
{
    const struct {
        const char* name;
        CannedReply reply;
        const char* hint;
    } cases[] = {
        {"refused", CannedReply::json(R"({"success": 0, "code": 1, "message": "职业暂不可选"})"), "职业暂不可选"},
        {"\"success\" 2", CannedReply::json(R"({"success": 2, "message": "稍后再试"})"), "稍后再试"},
        {"network failure", CannedReply::dropped(), "网络故障"},
    };
    // One picker serves all three cases; each case only swaps the save reply.
    Texts told;
    auto picker = openPicker([&](OccupationViewController& p) {
        p.setBlock([&told](const std::string& name) { told.push_back(name); });
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reply("home/info/change/userInfo", c.reply);
        told.clear();
        tapAndFinish("会计");
        // The callback hears the name even though the save then fails.
        EXPECT_EQ(told, Texts{"会计"});
        // A refusal shows the reply's message as a hint, "success" 2 counts as a refusal, and a
        // dropped connection shows "网络故障".
        EXPECT_TRUE(hintShown(c.hint)) << testing::PrintToString(hints());
        EXPECT_FALSE(HUD(*picker)->isShowing());
        EXPECT_EQ(stored(), ownRecord());
        // Two seconds pass with the picker still on top, so a failed save never schedules the
        // close.
        pass(2);
        EXPECT_TRUE(isTop(*picker));
    }
}

// An opener that keeps one picker shows the menu of its first load each time.
TEST_F(OccupationPickerTest, APickerPushedAgainShowsTheMenuOfItsFirstLoad)
{
    auto target = std::make_shared<RecordingTarget>();
    auto picker = openPicker([&](OccupationViewController& p) {
        p.setObjc(target);
        p.setChooseNothing("1");
    });
    tapAndFinish("UI设计师");
    EXPECT_TRUE(openerIsTop());
    // A different menu is now offered, but pushing the same picker sends no new request (count
    // stays 1) and keeps the first menu.
    replyJson("occupation/menu", menuReply(Json::array({occupationNode("900", "自由职业")})));
    push(picker);
    EXPECT_TRUE(isTop(*picker));
    EXPECT_EQ(requestsTo("occupation/menu").size(), 1u);
    EXPECT_EQ(headers(*picker), (Texts{"IT/互联网", "金融"}));
    tapAndFinish("会计");
    ASSERT_EQ(target->occupations.size(), 2u);
    // The second choice is appended after the first, so the target holds both in order.
    EXPECT_EQ(target->occupations[1], (Json{{"occupation", "会计"}, {"occupationId", "201"}}));
    EXPECT_TRUE(openerIsTop());
}

// A menu that does not load leaves the list empty, with "无" when it was asked for.
TEST_F(OccupationPickerTest, AFailedMenuLeavesAnEmptyList)
{
    const struct {
        const char* name;
        CannedReply reply;
    } cases[] = {
        {"network failure", CannedReply::dropped()},
        {"malformed", CannedReply::malformedJson()},
        {"refused", CannedReply::json(R"({"success": 0, "message": "稍后再试", "data": null})")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reply("occupation/menu", c.reply);
        // A fresh picker per case. With no menu there are no sections and no hint, yet the "无" row
        // still shows and tapping it returns to the opener.
        auto picker = openPicker([](OccupationViewController& p) { p.setChooseNothing("1"); });
        EXPECT_EQ(picker->occupationtable->numberOfSections(), 0);
        EXPECT_TRUE(hints().empty());
        tapAndFinish("无");
        EXPECT_TRUE(openerIsTop());
    }
}

}  // namespace
}  // namespace pickers_testing
