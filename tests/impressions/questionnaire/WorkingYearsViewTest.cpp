/*
 * Tests the work-year questionnaire step, whose button opens a sheet of twelve names. Choosing a
 * row shows the name in black and posts it as "constellation" to the dynamic parameter query. A
 * reply with members fills a strip of avatars whose buttons open member profiles. Each test opens
 * the step on the StepTest host, drives the sheet through the driver, lets the loopback server
 * answer, then checks the recorded requests and the step's views.
 */
#include "impressions/questionnaire/WorkingYearsView.h"

#include <gtest/gtest.h>

#include <cmath>

#include "foundation/alerts/KTActionSheet.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "tests/impressions/questionnaire/StepTestSupport.h"

using step_testing::kDynamicParamQuery;
using step_testing::membersReply;
using step_testing::Params;
using step_testing::StepTest;
using testing_support::CannedReply;
using Step = ResumeStepHostViewController::Step;

namespace {

class WorkingYearsViewTest : public StepTest {
protected:
    // The check is an EXPECT so that a missing step reaches the caller as null, and each test
    // ASSERTs on it itself.
    std::shared_ptr<WorkingYearsView> openStep()
    {
        auto step = open<WorkingYearsView>(Step::WorkingYearsView);
        EXPECT_TRUE(step);
        return step;
    }
    // Opens the sheet with the step's button and chooses the row.
    void choose(WorkingYearsView& step, int row)
    {
        // The tap both opens the sheet and selects the button; sheet() is null if nothing opened.
        driver.tap(*step.workYearBtn());
        auto sheet = step.sheet();
        ASSERT_TRUE(sheet);
        // The row is zero-based: for example, 2 picks the third name and 9 picks the tenth.
        driver.selectRow(row, 0, sheet->sheetView()->tableView().get());
        // Waits for the query that the choice sends, so the strip reflects the reply by the time
        // this helper returns.
        finishRequests();
    }
    // Looks up the strip's container by tag and returns null when no subview carries the tag.
    static ui::View* stripArea(WorkingYearsView& step) { return step.viewWithTag(WorkingYearsView::kStripAreaTag); }
};

TEST_F(WorkingYearsViewTest, TheSheetOffersTheTwelveNamesAndTheTenthIsSentAndShownInBlack)
{
    // The reply is registered before opening so that the first query after a choice already has an
    // answer.
    replyJson(kDynamicParamQuery, membersReply(1, 3));
    auto step = openStep();
    ASSERT_TRUE(step);
    EXPECT_EQ(step->backgroundColor(), platform::Color::clear());
    EXPECT_EQ(step->workYearBtn()->cornerRadius(), 21);
    EXPECT_TRUE(step->workYearBtn()->clipsToBounds());
    ASSERT_TRUE(stripArea(*step));
    EXPECT_TRUE(stripArea(*step)->isHidden());
    EXPECT_EQ(step->friendScrollView()->superview(), stripArea(*step));
    EXPECT_EQ(step->workYearlabel()->text(), "请选择");
    EXPECT_FALSE(step->workYear);

    driver.tap(*step->workYearBtn());
    auto sheet = step->sheet();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(step->workYearBtn()->isSelected());
    // An open sheet turns the arrow by pi, half a turn, and closing it turns the arrow back to
    // identity.
    EXPECT_EQ(step->selectImage()->transform(), platform::AffineTransform::rotation(M_PI));
    ASSERT_TRUE(sheet->myTitleBtn());
    EXPECT_EQ(sheet->myTitleBtn()->currentTitle(), "选择星座");
    std::vector<std::string> rows;
    for (const auto& entry : sheet->dataSource()) {
        rows.push_back(ktSheetEntryText(entry));
    }
    EXPECT_EQ(rows, (std::vector<std::string>{"白羊座", "金牛座", "双子座", "巨蟹座", "狮子座", "处女座", "天秤座",
                                              "天蝎座", "射手座", "魔蝎座", "水瓶座", "双鱼座"}));
    EXPECT_TRUE(driver.hasText("白羊座"));

    // Row 9 is the tenth entry of the list checked above.
    driver.selectRow(9, 0, sheet->sheetView()->tableView().get());
    finishRequests();
    EXPECT_EQ(step->workYearlabel()->text(), "魔蝎座");
    EXPECT_EQ(step->workYearlabel()->textColor(), platform::Color::black());
    EXPECT_EQ(step->workYear, std::optional<std::string>("魔蝎座"));
    ASSERT_EQ(requestsTo(kDynamicParamQuery).size(), 1u);
    // The step sends only the chosen name; the signing fields are stripped by sentTo.
    EXPECT_EQ(sentTo(kDynamicParamQuery, 0), (Params{{"constellation", "魔蝎座"}}));
    EXPECT_FALSE(step->workYearBtn()->isSelected());
    EXPECT_TRUE(step->selectImage()->transform().isIdentity());
    // A null superview shows the sheet was taken off screen, not just hidden.
    EXPECT_EQ(sheet->superview(), nullptr) << "the sheet has gone";
    EXPECT_FALSE(driver.hasText("白羊座"));
}

TEST_F(WorkingYearsViewTest, CancellingTheSheetKeepsTheAnswer)
{
    replyJson(kDynamicParamQuery, membersReply(1, 3));
    auto step = openStep();
    // Makes a first choice so that each cancel below can be checked against an existing answer.
    choose(*step, 2);
    ASSERT_EQ(step->workYear, std::optional<std::string>("双子座"));

    // Both ways of dismissing run in turn on the same step, and SCOPED_TRACE names the one that
    // failed.
    for (const char* how : {"cancel button", "background"}) {
        SCOPED_TRACE(how);
        driver.tap(*step->workYearBtn());
        auto sheet = step->sheet();
        ASSERT_TRUE(sheet);
        EXPECT_TRUE(step->workYearBtn()->isSelected());
        if (std::string(how) == "cancel button") {
            driver.tap(*sheet->sheetView()->cancleButton());
        } else {
            // The dimmed background above the sheet.
            driver.tapAt({187, 100});
        }
        driver.settle();
        EXPECT_FALSE(step->workYearBtn()->isSelected());
        EXPECT_TRUE(step->selectImage()->transform().isIdentity());
        EXPECT_EQ(step->workYear, std::optional<std::string>("双子座"));
        EXPECT_EQ(step->workYearlabel()->text(), "双子座");
        EXPECT_EQ(step->workYearlabel()->textColor(), platform::Color::black());
        EXPECT_EQ(sheet->superview(), nullptr);
    }
    // The only request is the one sent by choose for row 2.
    EXPECT_EQ(requestsTo(kDynamicParamQuery).size(), 1u) << "a cancel asks for nothing";

    // Pressed again while selected (in code, as the sheet covers it): the arrow turns back.
    step->workYearBtn()->setSelected(true);
    step->selectImage()->setTransform(platform::AffineTransform::rotation(M_PI));
    step->selectWorkYearBtnClick(*step->workYearBtn());
    EXPECT_FALSE(step->workYearBtn()->isSelected());
    EXPECT_TRUE(step->selectImage()->transform().isIdentity());
    // Pressing the button while it is selected only closes the sheet; no date picker is created on
    // this path.
    EXPECT_EQ(step->datePicker, nullptr);
}

// The strip area shows only once a reply brings members; a later reply
// without members keeps the earlier strip; a tap opens the member.
TEST_F(WorkingYearsViewTest, TheStripOfTheSameConstellation)
{
    auto step = openStep();
    // An empty member array leaves the strip area hidden and the list empty.
    replyJson(kDynamicParamQuery, R"({"success":1,"data":[]})");
    choose(*step, 0);
    EXPECT_TRUE(stripArea(*step)->isHidden()) << "hidden at first";
    EXPECT_TRUE(step->friendList().empty());

    replyJson(kDynamicParamQuery, membersReply(1, 3));
    choose(*step, 4);
    ASSERT_FALSE(stripArea(*step)->isHidden());
    ASSERT_EQ(step->friendList().size(), 3u);
    const auto& strip = step->friendScrollView();
    // Each member adds two subviews, an avatar and then a button, so three members give six.
    ASSERT_EQ(strip->subviews().size(), 6u);
    for (int i = 0; i < 3; ++i) {
        auto avatar = std::dynamic_pointer_cast<ui::ImageView>(strip->subviews()[size_t(2 * i)]);
        auto button = std::dynamic_pointer_cast<ui::Button>(strip->subviews()[size_t(2 * i + 1)]);
        ASSERT_TRUE(avatar && button);
        // Avatars are 65 points wide on a 75-point pitch: x is 0, 75 and 150, so the content is 3
        // × 75 = 225 wide.
        EXPECT_EQ(avatar->frame(), ui::Rect(75.0 * i, 0, 65, 65));
        EXPECT_EQ(button->frame(), avatar->frame());
        // Tags start at 1, so tag i+1 stands for friendList index i.
        EXPECT_EQ(button->tag(), i + 1);
    }
    EXPECT_EQ(strip->contentSize(), (ui::Size{225, 65}));

    // A null data field keeps the earlier strip of three while the label still moves to the new
    // name.
    replyJson(kDynamicParamQuery, R"({"success":1,"data":null})");
    choose(*step, 5);
    EXPECT_EQ(step->workYearlabel()->text(), "处女座");
    EXPECT_FALSE(stripArea(*step)->isHidden());
    EXPECT_EQ(step->friendList().size(), 3u);
    EXPECT_EQ(strip->subviews().size(), 6u);

    // Subview 3 is the second member's button (tag 2), so the profile for "20002" opens.
    driver.tap(*strip->subviews()[3]);
    driver.settle();
    EXPECT_EQ(openedProfiles(), std::vector<std::string>{"20002"});
    EXPECT_EQ(driver.topScreen(), profiles.at(0).get());
}

TEST_F(WorkingYearsViewTest, ANetworkFailureShowsTheHintAndKeepsTheChoice)
{
    auto step = openStep();
    // This entry replaces any canned reply for the query with a dropped connection, so the choice
    // fails at the network level.
    server().reply("POST", std::string("/a2a/") + kDynamicParamQuery, CannedReply::dropped());
    choose(*step, 9);
    expectNetworkHint();
    EXPECT_EQ(step->workYear, std::optional<std::string>("魔蝎座"));
    EXPECT_EQ(step->workYearlabel()->text(), "魔蝎座");
    // The strip was never filled in this test, so it stays hidden after the failure.
    EXPECT_TRUE(stripArea(*step)->isHidden());
}

}  // namespace
