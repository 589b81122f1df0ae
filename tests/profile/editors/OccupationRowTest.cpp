/*
 * Tests the 职业 row against the real OccupationViewController instead of the recording route. It
 * serves a one-group menu and a successful change reply, then picks 投资经理. It checks that the
 * request carries that choice, that only occId and occupation change in the stored record, and
 * that the editor's row and the Me tab's facts show the new occupation after returning.
 */
#include <algorithm>

#include "platform/core/Json.h"
#include "profile/pickers/OccupationViewController.h"
#include "tests/profile/editors/EditorsTest.h"

namespace profile_testing {
namespace {

using platform::Json;

// The "职业" row with the real picker: the choice is saved, the row and the
// Me tab's facts show it, and the stored record keeps its other keys.
TEST_F(EditorsTest, TheOccupationRowSavesThroughThePickerAndTheMeTabShowsIt)
{
    // This fill replaces the recording route from SetUp for this test only.
    routes::fill<routes::OccupationViewController>([] {
        return routes::made<routes::OccupationViewController>(std::make_shared<::OccupationViewController>());
    });
    // Group 金融 (200) has the children 会计 (201) and 投资经理 (202); choosing a child sends its occId
    // and showName.
    const Json menu = Json::array(
        {{{"id", "200"}, {"occId", "200"}, {"showName", "金融"},
          {"children", Json::array({{{"id", "201"}, {"occId", "201"}, {"showName", "会计"}},
                                    {{"id", "202"}, {"occId", "202"}, {"showName", "投资经理"}}})}}});
    replyJson("occupation/menu", Json{{"success", 1}, {"data", menu}}.dump());
    replyJson("home/info/change/userInfo", R"({"success": 1, "code": 1, "message": "修改成功", "data": null})");
    openBasicInformation();
    EXPECT_EQ(rowText("职业"), "产品经理");
    const Json before = stored();

    tapAndFinish("职业");
    EXPECT_EQ(topScreenName(), "OccupationViewController");
    EXPECT_TRUE(driver.hasText("我的职业"));
    tapAndFinish("投资经理");
    auto sent = requestsTo("home/info/change/userInfo");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].parameter("occId"), "202");
    EXPECT_EQ(sent[0].parameter("occupation"), "投资经理");
    EXPECT_EQ(stored()["occId"], "202");
    EXPECT_EQ(without(stored(), {"occId", "occupation"}), without(before, {"occId", "occupation"}));

    // The clock is moved 1.1 seconds so the picker's one-second close delay has passed.
    advance(1.1);
    finish();
    EXPECT_EQ(topScreenName(), "WJBasicInformationViewController");
    EXPECT_EQ(rowText("职业"), "投资经理");
    // Going back to the Me tab shows that its facts were refreshed from the saved occupation.
    driver.pressBack();
    finish();
    const auto facts = factTexts();
    EXPECT_NE(std::find(facts.begin(), facts.end(), "投资经理"), facts.end()) << testing::PrintToString(facts);
}

}  // namespace
}  // namespace profile_testing
