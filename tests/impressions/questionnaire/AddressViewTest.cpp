/*
 * Tests the address step and the home-town step: a three-level province, city and district picker
 * whose sheets are filled from region requests, and whose complete choice sends a
 * members-of-the-same-place query and fills a strip of members. The fixture seeds answers for step
 * 3, opens the resume, and drives each level's sheet through tap, row-selection and cancel
 * helpers. chooseRow finishes pending requests, so the next level's list or the members reply has
 * arrived before a test asserts. Cases cover stale replies, restored names, null or failed
 * replies, and the home-town variant, which sends familyHome where the address step sends nowHome.
 */
#include "impressions/questionnaire/AddressView.h"

#include <gtest/gtest.h>

#include "impressions/questionnaire/HomeTownView.h"
#include "platform/core/Json.h"
#include "tests/impressions/questionnaire/ResumeTestSupport.h"

using platform::Json;
using resume_testing::ResumeTest;
using step_testing::kPlaceholderGrey;
using testing_support::CannedReply;
using testing_support::RecordedRequest;

namespace {

class AddressViewTest : public ResumeTest {
protected:
    // The default empty object restores no names. EXPECT_TRUE is used because gtest's ASSERT
    // macros need a void function, so every caller repeats the check with ASSERT_TRUE on the
    // returned step.
    std::shared_ptr<AddressView> openAddress(const Json& answers = Json::object())
    {
        seed(answers, 3);
        openResume();
        auto step = screen->addressView();
        EXPECT_TRUE(step);
        return step;
    }
    // Opens a level's sheet with its button and answers the rows it offers.
    std::vector<std::string> openSheet(const std::shared_ptr<ui::Button>& button, AddressView& step)
    {
        // Tapping the level's button opens its sheet; when no sheet appears the result is empty,
        // which the tests use to show that a level offers nothing.
        driver.tap(*button);
        std::vector<std::string> rows;
        if (auto sheet = step.sheet()) {
            for (const auto& entry : sheet->dataSource()) {
                rows.push_back(ktSheetEntryText(entry));
            }
        }
        return rows;
    }
    // finishRequests after the selection lets the request it triggers (cities, districts or the
    // members query) complete. A failed ASSERT here only leaves this helper, not the calling test.
    void chooseRow(AddressView& step, int row)
    {
        auto sheet = step.sheet();
        ASSERT_TRUE(sheet);
        driver.selectRow(row, 0, sheet->sheetView()->tableView().get());
        finishRequests();
    }
    void cancelSheet(AddressView& step)
    {
        auto sheet = step.sheet();
        ASSERT_TRUE(sheet);
        // The button's name is used as spelled; settle lets the dismissal and its side effects run
        // before the caller checks the names.
        driver.tap(*sheet->sheetView()->cancleButton());
        driver.settle();
    }
    // "<nil>" marks an unset optional, so it can be told apart from the empty string that
    // cancelling or re-choosing writes into a level.
    static std::vector<std::string> names(AddressView& step)
    {
        return {step.shen.value_or("<nil>"), step.shi.value_or("<nil>"), step.qu.value_or("<nil>")};
    }
    static std::vector<std::string> labels(AddressView& step)
    {
        return {step.shenLabel()->text(), step.shiLabel()->text(), step.quLabel()->text()};
    }
    // The members strip is found by its tag, not through an accessor.
    static ui::View* stripArea(AddressView& step) { return step.viewWithTag(AddressView::kStripAreaTag); }
};

TEST_F(AddressViewTest, ANewStepIsUnchosenGreyAndAsksForTheProvincesOnce)
{
    auto step = openAddress();
    ASSERT_TRUE(step);
    EXPECT_EQ(step->className(), "AddressView");
    EXPECT_EQ(names(*step), (std::vector<std::string>{"<nil>", "<nil>", "<nil>"}));
    EXPECT_EQ(labels(*step), (std::vector<std::string>{"请选择", "请选择", "请选择"}));
    for (const auto& label : {step->shenLabel(), step->shiLabel(), step->quLabel()}) {
        EXPECT_EQ(label->textColor(), kPlaceholderGrey);
    }
    // The strip stays hidden until a district completes the choice.
    EXPECT_TRUE(stripArea(*step)->isHidden());
    // Exactly one province request goes out, with no parameters, when the step opens.
    EXPECT_EQ(requestsTo("impressApi/getProvince").size(), 1u);
    EXPECT_TRUE(sentTo("impressApi/getProvince", 0).empty());
    // Its frame: the question area's, 30 points taller.
    EXPECT_EQ(step->frame().height(), screen->GXView()->height() + 30);
    // With nothing chosen, Next is refused with the hint instead of moving on.
    tapNext();
    EXPECT_EQ(driver.hints(), std::vector<std::string>{"请先回答问题"});
}

TEST_F(AddressViewTest, TheThreeSheetsRequestTheirListsAndTheDistrictAsksForTheSameAnswer)
{
    auto step = openAddress();
    ASSERT_TRUE(step);
    EXPECT_EQ(openSheet(step->shenBtn(), *step), (std::vector<std::string>{"浙江省", "广东省"}));
    EXPECT_EQ(step->sheet()->myTitleBtn()->titleForState(ui::ControlStateNormal), "选择省份");
    EXPECT_TRUE(step->shenBtn()->isSelected());
    // While a level's sheet is open its arrow image is turned half a turn; choosing a row turns it
    // back to identity.
    EXPECT_EQ(step->shenImage()->transform(), platform::AffineTransform::rotation(M_PI));
    // Row 1 is 广东省, whose id p2 is sent for its cities.
    chooseRow(*step, 1);
    EXPECT_FALSE(step->shenBtn()->isSelected());
    EXPECT_TRUE(step->shenImage()->transform().isIdentity());
    EXPECT_EQ(sentTo("impressApi/getCity", 0), (step_testing::Params{{"provinceId", "p2"}}));
    EXPECT_EQ(step->shenLabel()->textColor(), platform::Color::black());

    EXPECT_EQ(openSheet(step->shiBtn(), *step), (std::vector<std::string>{"广州市", "深圳市"}));
    EXPECT_EQ(step->sheet()->myTitleBtn()->titleForState(ui::ControlStateNormal), "选择市");
    chooseRow(*step, 1);
    // Row 1 of 广东省's cities is 深圳市, sent as c22.
    EXPECT_EQ(sentTo("impressApi/getDistrict", 0), (step_testing::Params{{"cityId", "c22"}}));

    EXPECT_EQ(openSheet(step->quBtn(), *step), (std::vector<std::string>{"南山区", "福田区"}));
    EXPECT_EQ(step->sheet()->myTitleBtn()->titleForState(ui::ControlStateNormal), "选择区/县");
    chooseRow(*step, 0);
    EXPECT_EQ(names(*step), (std::vector<std::string>{"广东省", "深圳市", "南山区"}));
    // The three names are joined with '+' into a single nowHome value.
    EXPECT_EQ(sentTo("impressApi/dynamicParamQuery", 0), (step_testing::Params{{"nowHome", "广东省+深圳市+南山区"}}));

    // The strip: three members 75 points apart, tagged from 1; an avatar opens its profile.
    EXPECT_FALSE(stripArea(*step)->isHidden());
    // Each avatar button's x position and tag are collected in subview order.
    std::vector<std::pair<double, int>> buttons;
    for (const auto& sub : step->friendScrollView()->subviews()) {
        if (auto button = std::dynamic_pointer_cast<ui::Button>(sub)) {
            buttons.emplace_back(button->frame().x(), button->tag());
        }
    }
    // Three members 75 points apart give x = 0, 75, 150 and a content width of 3 × 75 = 225.
    EXPECT_EQ(buttons, (std::vector<std::pair<double, int>>{{0, 1}, {75, 2}, {150, 3}}));
    EXPECT_EQ(step->friendScrollView()->contentSize().width, 225);
    // Tapping this subview opens member 20003's profile; the pop label stays hidden on the address
    // step.
    driver.tap(*step->friendScrollView()->subviews()[5]);
    driver.settle();
    EXPECT_EQ(openedProfiles(), std::vector<std::string>{"20003"});
    EXPECT_FALSE(shows(*screen->popLabel()));

    // Each district choice asks again; a reply without members keeps the strip.
    root->navigationController()->popToViewController(screen.get(), false);
    driver.settle();
    // The next query reply carries no members, yet the earlier three stay in the list and the
    // strip stays visible.
    replyJson("impressApi/dynamicParamQuery", step_testing::membersReply(1, 0));
    openSheet(step->quBtn(), *step);
    chooseRow(*step, 1);
    EXPECT_EQ(requestsTo("impressApi/dynamicParamQuery").size(), 2u);
    EXPECT_EQ(step->friendList().size(), 3u);
    EXPECT_FALSE(stripArea(*step)->isHidden());
}

TEST_F(AddressViewTest, OpeningOrCancellingTheProvinceSheetEmptiesTheLowerLevels)
{
    auto step = openAddress();
    ASSERT_TRUE(step);
    // Rows 0, 0, 1 give 浙江省, 杭州市, 上城区.
    answerRegion(*step, 0, 0, 1);
    EXPECT_EQ(names(*step), (std::vector<std::string>{"浙江省", "杭州市", "上城区"}));
    openSheet(step->shenBtn(), *step);
    cancelSheet(*step);
    // Cancelling keeps the province but empties city and district to "", and their labels return
    // to the placeholder.
    EXPECT_EQ(names(*step), (std::vector<std::string>{"浙江省", "", ""}));
    EXPECT_EQ(labels(*step), (std::vector<std::string>{"浙江省", "请选择", "请选择"}));
    EXPECT_FALSE(step->shenBtn()->isSelected());
    // A tap on the step's background turns every arrow back.
    openSheet(step->shiBtn(), *step);
    cancelSheet(*step);
    step->shiBtn()->setSelected(true);
    // A touch on the step's background clears the selected state that was set by hand.
    step->touchesBegan({}, ui::Event());
    EXPECT_FALSE(step->shiBtn()->isSelected());
    tapNext();
    EXPECT_EQ(driver.hints(), std::vector<std::string>{"请先回答问题"});
}

TEST_F(AddressViewTest, AnotherProvinceDropsTheEarlierCityAndItsDistricts)
{
    auto step = openAddress();
    ASSERT_TRUE(step);
    // First rows at each level; 浙江省's first city has two districts.
    answerRegion(*step, 0, 0, 0);
    ASSERT_EQ(step->quList().size(), 2u);
    openSheet(step->shenBtn(), *step);
    chooseRow(*step, 1);
    // Choosing another province clears the current city and its district list.
    EXPECT_EQ(step->currnCity(), nullptr);
    EXPECT_TRUE(step->quList().empty());
    // The district button now empties all three levels and offers nothing.
    EXPECT_TRUE(openSheet(step->quBtn(), *step).empty());
    EXPECT_EQ(names(*step), (std::vector<std::string>{"", "", ""}));
    cancelSheet(*step);
    tapNext();
    // The step stays at 3, and only the query from the first full answer was sent.
    EXPECT_EQ(screen->currnIndex, 3);
    EXPECT_EQ(requestsTo("impressApi/dynamicParamQuery").size(), 1u);
}

TEST_F(AddressViewTest, ACityListThatAnswersAnEarlierProvinceIsIgnored)
{
    auto step = openAddress();
    ASSERT_TRUE(step);
    // The first province's cities arrive late.
    server().handle("POST", "/a2a/impressApi/getCity", [](const RecordedRequest& request) {
        auto reply = CannedReply::json(resume_testing::citiesReply(request.parameter("provinceId")));
        // The p1 reply is delayed 0.3 s so it lands after the later p2 reply.
        reply.delay = request.parameter("provinceId") == "p1" ? 0.3 : 0;
        return reply;
    });
    openSheet(step->shenBtn(), *step);
    // Selecting without finishRequests leaves the p1 request in flight while 广东省 is chosen.
    driver.selectRow(0, 0, step->sheet()->sheetView()->tableView().get());
    driver.settle();
    openSheet(step->shenBtn(), *step);
    chooseRow(*step, 1);
    ASSERT_TRUE(waitForTransfers());
    driver.settle();
    EXPECT_EQ(requestsTo("impressApi/getCity").size(), 2u);
    // Both city requests were made, but the list shown is 广东省's, so the late p1 reply was dropped.
    EXPECT_EQ(openSheet(step->shiBtn(), *step), (std::vector<std::string>{"广州市", "深圳市"}));
    cancelSheet(*step);

    // The same for a district list of an earlier city.
    server().handle("POST", "/a2a/impressApi/getDistrict", [](const RecordedRequest& request) {
        auto reply = CannedReply::json(resume_testing::districtsReply(request.parameter("cityId")));
        // Same pattern for districts: c21 (广州市) is delayed behind c22 (深圳市).
        reply.delay = request.parameter("cityId") == "c21" ? 0.3 : 0;
        return reply;
    });
    openSheet(step->shiBtn(), *step);
    driver.selectRow(0, 0, step->sheet()->sheetView()->tableView().get());
    driver.settle();
    openSheet(step->shiBtn(), *step);
    chooseRow(*step, 1);
    ASSERT_TRUE(waitForTransfers());
    driver.settle();
    EXPECT_EQ(openSheet(step->quBtn(), *step), (std::vector<std::string>{"南山区", "福田区"}));
}

TEST_F(AddressViewTest, RestoredNamesCanOnlyBeChangedFromTheProvince)
{
    auto step = openAddress(Json{{"addrshen", "浙江省"}, {"addrshi", "杭州市"}, {"addrqu", "西湖区"}});
    ASSERT_TRUE(step);
    // Restored names show in the labels even though no region lists were loaded for them.
    EXPECT_EQ(labels(*step), (std::vector<std::string>{"浙江省", "杭州市", "西湖区"}));
    // Without a loaded city list the city sheet offers nothing and resets all three levels.
    EXPECT_TRUE(openSheet(step->shiBtn(), *step).empty());
    EXPECT_EQ(names(*step), (std::vector<std::string>{"", "", ""}));
    EXPECT_EQ(labels(*step), (std::vector<std::string>{"请选择", "请选择", "请选择"}));
}

TEST_F(AddressViewTest, RegionRepliesWithNullsOrFailuresLeaveTheStepUsable)
{
    replyJson(
        "impressApi/getProvince",
        R"({"success":1,"data":[null,{"provinceId":"p1","provinceName":"浙江省"},{"provinceId":null,"provinceName":7}]})");
    // A null city list is treated as a province without cities.
    server().reply("POST", "/a2a/impressApi/getCity", CannedReply::json(R"({"success":1,"data":null})"));
    server().reply("POST", "/a2a/impressApi/getDistrict", CannedReply::dropped());
    auto step = openAddress();
    ASSERT_TRUE(step);
    auto rows = openSheet(step->shenBtn(), *step);
    EXPECT_EQ(rows.size(), 2u);
    chooseRow(*step, 0);
    // No cities: the province alone answers, the city and district rows cannot be opened.
    EXPECT_FALSE(step->shiBtn()->isEnabled());
    EXPECT_FALSE(step->quBtn()->isEnabled());
    EXPECT_EQ(step->shiLabel()->text(), "无");
    EXPECT_TRUE(step->isAnswered());
    EXPECT_TRUE(driver.hints().empty());
    // A failed request shows "网络错误" and changes nothing else.
    server().reply("POST", "/a2a/impressApi/getCity", CannedReply::json(resume_testing::citiesReply("p1")));
    openSheet(step->shenBtn(), *step);
    chooseRow(*step, 0);
    openSheet(step->shiBtn(), *step);
    chooseRow(*step, 0);
    // The dropped district request gives the network hint, leaves the district list empty and
    // keeps the chosen city.
    expectNetworkHint();
    EXPECT_TRUE(step->quList().empty());
    EXPECT_EQ(step->shi, "杭州市");
}

TEST_F(AddressViewTest, TheHomeTownStepAsksForTheSameHomeTownAndShowsTheBubble)
{
    // Step 6 is the home-town step, built from the same picker.
    seed(Json::object(), 6);
    openResume();
    auto step = screen->homeTownView();
    ASSERT_TRUE(step);
    EXPECT_EQ(step->className(), "HomeTownView");
    // Rows 0, 1, 0 give 浙江省, 宁波市, 海曙区, sent as familyHome.
    answerRegion(*step, 0, 1, 0);
    EXPECT_EQ(sentTo("impressApi/dynamicParamQuery", 0),
              (step_testing::Params{{"familyHome", "浙江省+宁波市+海曙区"}}));
    EXPECT_TRUE(shows(*screen->popLabel()));
    // The bubble is gone after 6.1 seconds.
    driver.advance(6.1);
    EXPECT_FALSE(shows(*screen->popLabel()));
    // A reply without members shows no bubble.
    replyJson("impressApi/dynamicParamQuery", step_testing::membersReply(1, 0));
    // Tapping the district button opens its sheet directly; the empty members reply shows no
    // bubble.
    driver.tap(*step->quBtn());
    chooseRow(*step, 1);
    EXPECT_FALSE(shows(*screen->popLabel()));
}

}  // namespace
