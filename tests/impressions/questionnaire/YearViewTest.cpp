/*
 * Tests the birth-date questionnaire step. It covers the layout, opening and closing the date
 * picker, turning a picked date into an age in whole calendar years, posting the date as
 * "birthday", and the member strip built from the reply. It also covers how replies that bring no
 * members leave the strip unchanged, how network failures show a hint, how out-of-order replies
 * are handled, and what happens when the step or its host is released before a reply arrives. The
 * fixture pins the device time zone so that dates parse and format in one zone, and restores the
 * previous zone afterwards.
 */
#include "impressions/questionnaire/YearView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include <unicode/timezone.h>

#include "foundation/text/NSDate.h"
#include "foundation/text/NSDateFormatter.h"
#include "platform/core/Json.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "tests/impressions/questionnaire/StepTestSupport.h"

using step_testing::kDynamicParamQuery;
using step_testing::kPlaceholderGrey;
using step_testing::membersReply;
using step_testing::Params;
using step_testing::StepTest;
using testing_support::CannedReply;
using Step = ResumeStepHostViewController::Step;

namespace {

class YearViewTest : public StepTest {
protected:
    // The tests' clock stands at 2023-11-14 22:13:20 UTC: in the member's
    // zone it is 06:13:20 on 2023-11-15.
    void SetUp() override
    {
        // Reads the current ICU default zone id before replacing it, so that TearDown can put it
        // back.
        std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
        icu::UnicodeString id;
        zone->getID(id);
        id.toUTF8String(zoneBefore_);
        // The zone is switched before the base SetUp runs, so everything the fixture builds sees
        // the pinned zone.
        NSDateFormatter::setDeviceTimeZone("Asia/Shanghai");
        StepTest::SetUp();
    }
    void TearDown() override
    {
        // The base teardown, including its draining of replies and queues, still runs in the
        // pinned zone; the old zone returns only after it.
        StepTest::TearDown();
        NSDateFormatter::setDeviceTimeZone(zoneBefore_);
    }
    std::shared_ptr<YearView> openYear()
    {
        auto step = open<YearView>(Step::YearView);
        EXPECT_TRUE(step);
        return step;
    }
    // Seconds since the epoch on the tests' clock, used as the reference for the age and for the
    // picker's upper bound.
    static double now() { return NSDate::date().timeIntervalSince1970(); }
    std::string zoneBefore_;
    static double dayOf(const std::string& text)
    {
        // Parses in the pinned zone, so the result is the first moment of that local day. Text
        // that does not parse gives NaN, which fails any comparison it takes part in.
        auto date = NSDateFormatter::dateFormatterWithFormat("yyyy-MM-dd").dateFromString(text);
        return date ? date->timeIntervalSince1970() : NAN;
    }
    static bool turned(const ui::View& view)
    {
        // The transform must be exactly a rotation by pi, and the identity check rules out an
        // unturned arrow.
        return !view.transform().isIdentity() && view.transform() == platform::AffineTransform::rotation(M_PI);
    }
    // The members the strip shows: (x, tag) of each button, in order.
    static std::vector<std::pair<double, int>> stripButtons(YearView& step)
    {
        // Avatars are skipped, so each entry is one member's button with its x and its one-based
        // tag.
        std::vector<std::pair<double, int>> out;
        for (const auto& sub : step.friendScrollView()->subviews()) {
            if (auto button = std::dynamic_pointer_cast<ui::Button>(sub)) {
                out.emplace_back(button->frame().x(), button->tag());
            }
        }
        return out;
    }
};

TEST_F(YearViewTest, TheStepIsLaidOutAroundItsButtonWithTheStripAreaHidden)
{
    auto step = openYear();
    ASSERT_TRUE(step);
    // All centred frames below follow from this width. For example, W=375 puts the 226-wide disc
    // at x 74.5 and the 90-wide label at x 142.5.
    const double W = step->width();
    EXPECT_EQ(step->frame(), ui::Rect(0, ResumeStepHostViewController::kStepTop, host->view()->bounds().width(),
                                      host->view()->bounds().height() - ResumeStepHostViewController::kStepTop - 20));
    EXPECT_EQ(step->backgroundColor(), platform::Color::clear());

    // The views in their order, the strip's two inside the strip area.
    const std::vector<ui::View*> order = {step->bgView().get(),        step->lblAgeTitle().get(),
                                          step->selectYearBtn().get(), step->YearLable().get(),
                                          step->downImage().get(),     step->viewDown().get()};
    // ASSERT_GE allows further subviews after the six checked in order.
    ASSERT_GE(step->subviews().size(), order.size());
    for (size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(step->subviews()[i].get(), order[i]) << i;
    }
    EXPECT_EQ(step->lblInfoShow()->superview(), step->viewDown().get());
    EXPECT_EQ(step->friendScrollView()->superview(), step->viewDown().get());

    EXPECT_EQ(step->bgView()->frame(), ui::Rect((W - 226) / 2, 0, 226, 226));
    // A corner radius of half the 226-point side makes the background a circle, and 21 is half the
    // button's 42-point height.
    EXPECT_EQ(step->bgView()->cornerRadius(), 113);
    EXPECT_TRUE(step->bgView()->clipsToBounds());
    EXPECT_EQ(step->bgView()->backgroundColor(), platform::Color::rgb(62, 170, 193, 0.4));
    EXPECT_EQ(step->lblAgeTitle()->frame(), ui::Rect((W - 226) / 2, 60, 226, 27));
    EXPECT_EQ(step->lblAgeTitle()->text(), "你的出生年月");
    EXPECT_EQ(step->lblAgeTitle()->font(), platform::Font::named("STKaiti-SC-Bold", 19));
    EXPECT_EQ(step->lblAgeTitle()->textColor(), platform::Color::white());
    EXPECT_EQ(step->selectYearBtn()->frame(), ui::Rect((W - 156) / 2, 121, 156, 42));
    EXPECT_EQ(step->selectYearBtn()->cornerRadius(), 21);
    EXPECT_EQ(step->YearLable()->frame(), ui::Rect((W - 90) / 2, 132, 90, 20));
    // The arrow starts at (W+90)/2, the right edge of the centred 90-wide label, so it sits just
    // after the text.
    EXPECT_EQ(step->downImage()->frame(), ui::Rect((W + 90) / 2, 134, 16, 16));
    EXPECT_EQ(step->downImage()->image()->name(), "home_edit_select_dropdown");
    EXPECT_FALSE(step->downImage()->image()->isPlaceholder()) << "the generator draws the arrow";
    // The strip area fills the bottom 140 points of the step and starts hidden until a reply
    // brings members.
    EXPECT_EQ(step->viewDown()->frame(), ui::Rect(0, step->height() - 140, W, 140));
    EXPECT_EQ(step->viewDown()->tag(), YearView::kViewDownTag);
    EXPECT_TRUE(step->viewDown()->isHidden());
    EXPECT_EQ(step->lblInfoShow()->text(), "以下几位和你同岁哦，聊天无代沟");
    EXPECT_EQ(step->lblInfoShow()->font(), platform::Font::named("KaiTi_GB2312", 15));
    EXPECT_DOUBLE_EQ(step->lblInfoShow()->frame().midX(), W / 2);
    EXPECT_EQ(step->lblInfoShow()->frame().y(), 10);
    EXPECT_EQ(step->friendScrollView()->frame(), ui::Rect(0, 45, W, 65));

    // Before a choice: the placeholder in grey, no age.
    EXPECT_EQ(step->YearLable()->text(), "请选择");
    EXPECT_EQ(step->YearLable()->textColor(), kPlaceholderGrey);
    EXPECT_FALSE(step->birthday);
    EXPECT_TRUE(driver.hasText("你的出生年月"));
}

TEST_F(YearViewTest, TheButtonOpensAndClosesThePickerAndTurnsTheArrow)
{
    auto step = openYear();
    driver.tap(*step->selectYearBtn());
    ASSERT_TRUE(step->datePicker);
    EXPECT_TRUE(step->selectYearBtn()->isSelected());
    EXPECT_EQ(step->datePicker->superview(), step.get());
    // The picker is the last subview, so it is drawn above every other view of the step.
    EXPECT_EQ(step->subviews().back(), step->datePicker) << "on top";
    EXPECT_EQ(step->datePicker->frame(), ui::Rect(0, 0, step->width(), step->height()));
    EXPECT_EQ(step->datePicker->backgroundColor(), platform::Color::clear());
    EXPECT_EQ(step->datePicker->delegate().get(), static_cast<HZQDatePickerViewDelegate*>(step.get()));
    EXPECT_TRUE(turned(*step->downImage()));
    // No day after today.
    ASSERT_TRUE(step->datePicker->datePickerView()->maximumDate());
    // The picker's upper bound lies at or before the current moment of the tests' clock.
    EXPECT_LE(*step->datePicker->datePickerView()->maximumDate(), now());
    // The wheels start at the first day of 1990 when nothing has been picked yet.
    EXPECT_EQ(step->datePicker->datePickerView()->date(), dayOf("1990-01-01"));

    // The button again (the picker covers it, so it is pressed in code): closed.
    auto picker = step->datePicker;
    // Calling the handler directly stands in for a tap, because the picker covers the button; a
    // second press closes the picker and drops it.
    step->selectYearBtnClick(*step->selectYearBtn());
    EXPECT_FALSE(step->selectYearBtn()->isSelected());
    EXPECT_EQ(step->datePicker, nullptr);
    EXPECT_EQ(picker->superview(), nullptr);
    EXPECT_TRUE(step->downImage()->transform().isIdentity());

    // The picker's cancel closes it the same way; nothing is chosen.
    driver.tap(*step->selectYearBtn());
    ASSERT_TRUE(step->datePicker);
    picker = step->datePicker;
    // Finds the picker's cancel button by its title text.
    driver.tap("取消");
    driver.settle();
    EXPECT_FALSE(step->selectYearBtn()->isSelected());
    EXPECT_EQ(step->datePicker, nullptr);
    EXPECT_EQ(picker->superview(), nullptr);
    EXPECT_TRUE(step->downImage()->transform().isIdentity());
    EXPECT_EQ(step->YearLable()->text(), "请选择");
    EXPECT_EQ(step->YearLable()->textColor(), kPlaceholderGrey);
    EXPECT_FALSE(step->birthday);
    EXPECT_TRUE(requestsTo(kDynamicParamQuery).empty());

    // A touch on the step itself closes too: it deselects, turns the arrow
    // back and recolours the label (here given a date in code, still grey).
    step->selectYearBtn()->setSelected(true);
    step->downImage()->setTransform(platform::AffineTransform::rotation(M_PI));
    step->YearLable()->setText("1990-01-05");
    // Converts the step's point (10, 10) to window coordinates so that the touch lands on the step
    // itself, outside the closed picker.
    driver.tapAt(step->convertPointToView({10, 10}, nullptr));
    driver.settle();
    EXPECT_FALSE(step->selectYearBtn()->isSelected());
    EXPECT_TRUE(step->downImage()->transform().isIdentity());
    EXPECT_EQ(step->YearLable()->textColor(), platform::Color::black());
}

TEST_F(YearViewTest, APickedDateShowsInBlackKeepsTheAgeAndAsksForThatDayOnly)
{
    replyJson(kDynamicParamQuery, membersReply(1, 3));
    auto step = openYear();
    driver.tap(*step->selectYearBtn());
    ASSERT_TRUE(step->datePicker);
    // Sets the wheels as a user would, and the confirm tap below hands the date to the step.
    step->datePicker->datePickerView()->userSetDate(dayOf("1990-01-05"));
    driver.tap("确定");
    finishRequests();

    EXPECT_EQ(step->YearLable()->text(), "1990-01-05");
    EXPECT_EQ(step->YearLable()->textColor(), platform::Color::black());
    ASSERT_TRUE(step->birthday);
    // From 1990-01-05 to 2023-11-15 there are 33 whole years, as the 34th year would only begin in
    // January.
    EXPECT_EQ(*step->birthday, "33");
    EXPECT_EQ(step->datePicker, nullptr);
    EXPECT_FALSE(step->selectYearBtn()->isSelected());
    EXPECT_TRUE(step->downImage()->transform().isIdentity());
    ASSERT_EQ(requestsTo(kDynamicParamQuery).size(), 1u);
    EXPECT_EQ(requestsTo(kDynamicParamQuery)[0].method, "POST");
    EXPECT_EQ(sentTo(kDynamicParamQuery, 0), (Params{{"birthday", "1990-01-05"}}));
    EXPECT_FALSE(step->viewDown()->isHidden());

    // The wheels stop at today: a day ahead is taken as today, age 0.
    driver.tap(*step->selectYearBtn());
    ASSERT_TRUE(step->datePicker);
    // Ten days past now lies beyond the picker's maximum, so the step receives today and the age
    // is 0.
    step->datePicker->datePickerView()->userSetDate(now() + 10 * 86400);
    driver.tap("确定");
    finishRequests();
    ASSERT_TRUE(step->birthday);
    EXPECT_EQ(*step->birthday, "0");
}

// The age is counted in calendar years of the member's calendar: a
// birthday counts from its first moment on, one tomorrow does not yet, and
// leap days change nothing however long ago the date lies.
TEST_F(YearViewTest, TheAgeIsTheWholeCalendarYearsSinceTheBirthDay)
{
    replyJson(kDynamicParamQuery, R"({"success":1,"data":[]})");
    auto step = openYear();
    // Guards the table below, whose ages are all counted against 2023-11-15 in the pinned zone.
    ASSERT_EQ(NSDateFormatter::formattedDate(NSDate::date(), "yyyy-MM-dd HH:mm"), "2023-11-15 06:13");
    struct Case {
        const char* day;
        double hoursIntoTheDay;  // the picker hands over a moment of the day
        const char* age;
    };
    const Case cases[] = {
        {"1990-11-15", 0, "33"},     // the birthday is today
        {"1990-11-15", 23.5, "33"},  // today, picked at a later hour than now
        {"1990-11-16", 0, "32"},     // tomorrow: not yet
        {"1990-11-14", 0, "33"},
        {"1950-11-16", 0, "72"},  // eighteen leap days do not bring the birthday forward
        {"1950-11-15", 0, "73"},
        {"2000-02-29", 0, "23"},
        {"1900-01-01", 0, "123"},  // far beyond 2^31 seconds
        {"2022-11-15", 0, "1"},
        {"2022-11-16", 0, "0"},
        {"2023-11-15", 0, "0"},
        {"2023-11-25", 0, "0"},   // ten days ahead
        {"2024-12-19", 0, "-1"},  // a year and more ahead
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.day) + " +" + std::to_string(c.hoursIntoTheDay) + "h");
        // Calls the picker's callback directly with the text and a moment that many hours into
        // that local day.
        step->getSelectDate(c.day, dayOf(c.day) + c.hoursIntoTheDay * 3600);
        ASSERT_TRUE(step->birthday);
        EXPECT_EQ(*step->birthday, c.age);
        // The static ageOn must agree with the age text that the step stores, read back as a
        // number.
        EXPECT_EQ(YearView::ageOn(dayOf(c.day) + c.hoursIntoTheDay * 3600, now()), std::stoll(c.age));
    }
    // A date that is not finite, such as an unparsed NaN or infinity, counts as age 0.
    EXPECT_EQ(YearView::ageOn(NAN, now()), 0);
    EXPECT_EQ(YearView::ageOn(INFINITY, now()), 0);
    // Each case above sent a query; the empty-data reply leaves the strip alone, and waiting here
    // completes those queries before teardown.
    finishRequests();
}

TEST_F(YearViewTest, TheStripShowsTheMembersAndATapOpensTheirProfile)
{
    replyJson(kDynamicParamQuery, membersReply(1, 3));
    auto step = openYear();
    // Going through the callback skips the picker and still sends the query.
    step->getSelectDate("1990-01-05", dayOf("1990-01-05"));
    finishRequests();

    ASSERT_FALSE(step->viewDown()->isHidden());
    ASSERT_EQ(step->friendList().size(), 3u);
    EXPECT_EQ(step->friendList()[1]->pomar, "20002");
    EXPECT_EQ(step->friendList()[1]->userName, "会员2");
    const auto& strip = step->friendScrollView();
    ASSERT_EQ(strip->subviews().size(), 6u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        auto avatar = std::dynamic_pointer_cast<ui::ImageView>(strip->subviews()[size_t(2 * i)]);
        auto button = std::dynamic_pointer_cast<ui::Button>(strip->subviews()[size_t(2 * i + 1)]);
        ASSERT_TRUE(avatar && button);
        EXPECT_EQ(avatar->frame(), ui::Rect(75.0 * i, 0, 65, 65));
        EXPECT_EQ(avatar->cornerRadius(), 32);
        EXPECT_TRUE(avatar->clipsToBounds());
        // Avatars load from "userImg"; the member with index i uses the image numbered i+1 from
        // membersReply.
        EXPECT_EQ(avatar->imageURL(), "http://img/m" + std::to_string(i + 1) + ".png");
        EXPECT_EQ(button->frame(), avatar->frame());
        EXPECT_EQ(button->tag(), i + 1);
        // A radius of 32 on a 65-point square rounds the avatar and its button to near circles.
        EXPECT_EQ(button->cornerRadius(), 32);
        EXPECT_TRUE(button->clipsToBounds());
        EXPECT_EQ(button->backgroundColor(), platform::Color::rgb(81, 39, 2, 0.4));
    }
    EXPECT_EQ(strip->contentSize(), (ui::Size{225, 65}));

    // Subview 3 is the second button, tag 2, which maps to friendList[1] and so to "20002".
    driver.tap(*strip->subviews()[3]);
    driver.settle();
    EXPECT_EQ(openedProfiles(), std::vector<std::string>{"20002"});
    EXPECT_EQ(driver.topScreen(), profiles.at(0).get()) << "the host pushes the profile page";
}

// Replies that bring nobody leave the strip as it was, whatever their
// shape; members with numbers for texts are read as texts; a member sent
// without a number shows but opens nothing.
TEST_F(YearViewTest, RepliesWithoutMembersKeepTheStripAndOddMembersAreSafe)
{
    replyJson(kDynamicParamQuery, membersReply(1, 2));
    auto step = openYear();
    step->getSelectDate("1990-01-05", dayOf("1990-01-05"));
    finishRequests();
    ASSERT_EQ(step->friendList().size(), 2u);

    // Each body lacks a usable array of member objects: it has no data, data that is not an array,
    // array items that are not objects, a failure or null success flag, or a top level that is not
    // an object. Every one of them keeps the earlier two-member strip.
    const char* const keeping[] = {
        R"({"success":1,"data":[]})",
        R"({"success":1,"data":null})",
        R"({"success":1})",
        R"({"success":1,"data":{"pomar":"3"}})",
        R"({"success":1,"data":[1,"x",null]})",
        R"({"success":0,"message":"查询失败","data":[{"pomar":"9"}]})",
        R"({"success":null,"data":[{"pomar":"9"}]})",
        R"([{"pomar":"9"}])",
    };
    for (const char* body : keeping) {
        SCOPED_TRACE(body);
        replyJson(kDynamicParamQuery, body);
        step->getSelectDate("1991-02-02", dayOf("1991-02-02"));
        finishRequests();
        EXPECT_EQ(step->YearLable()->text(), "1991-02-02") << "the date stays chosen";
        EXPECT_FALSE(step->viewDown()->isHidden());
        ASSERT_EQ(step->friendList().size(), 2u);
        EXPECT_EQ(step->friendList()[0]->pomar, "20001");
        // Two members still give four subviews, an avatar and a button each.
        EXPECT_EQ(step->friendScrollView()->subviews().size(), 4u);
        EXPECT_TRUE(driver.hints().empty()) << "no hint for a refusal";
    }

    // This reply is accepted with success given as the text "1". The number fields are read as
    // text, the object without "pomar" becomes a member with an empty number, and the bare 5 is
    // skipped, which leaves two members.
    replyJson(kDynamicParamQuery,
              R"({"success":"1","data":[{"pomar":30001,"userImg":7,"gender":2},{"userName":"无号"},5]})");
    step->getSelectDate("1992-03-03", dayOf("1992-03-03"));
    finishRequests();
    ASSERT_EQ(step->friendList().size(), 2u);
    EXPECT_EQ(step->friendList()[0]->pomar, "30001");
    EXPECT_EQ(step->friendList()[0]->gender, "2");
    EXPECT_EQ(step->friendList()[1]->pomar, "");
    // Subview 3 is the second member's button; that member has an empty number, so no profile
    // opens.
    driver.tap(*step->friendScrollView()->subviews()[3]);
    driver.settle();
    EXPECT_TRUE(openedProfiles().empty()) << "a member without a number opens nothing";
    // Subview 1 is the first member's button, which opens the profile for "30001".
    driver.tap(*step->friendScrollView()->subviews()[1]);
    driver.settle();
    EXPECT_EQ(openedProfiles(), std::vector<std::string>{"30001"});
}

TEST_F(YearViewTest, ANetworkFailureShowsTheHintAndKeepsTheAnswer)
{
    // A dropped connection, a status of 500 and a body that is not JSON must each end in the same
    // network hint.
    for (auto reply : {CannedReply::dropped(), CannedReply::failure(500), CannedReply::malformedJson()}) {
        auto step = openYear();
        server().reply("POST", std::string("/a2a/") + kDynamicParamQuery, reply);
        step->getSelectDate("2021-05-15", dayOf("2021-05-15"));
        finishRequests();
        expectNetworkHint();
        EXPECT_EQ(step->YearLable()->text(), "2021-05-15");
        // The age is set before the query fails: from 2021-05-15 to 2023-11-15 is 2 whole years.
        EXPECT_EQ(step->birthday, std::optional<std::string>("2"));
        EXPECT_TRUE(step->viewDown()->isHidden());
        // Going back to the root lets the next pass push a fresh host and step.
        root->navigationController()->popToRootViewController(false);
        driver.settle();
    }
}

// Two dates picked before the first reply: each reply with members
// rebuilds the strip, so the one that arrives last wins, while the date
// and the age are the last picked.
TEST_F(YearViewTest, OfTwoQuickDatesTheLastReplyToArriveWins)
{
    server().handle("POST", std::string("/a2a/") + kDynamicParamQuery,
                    [](const testing_support::RecordedRequest& request) {
                        // The reply for the first date is held back until released, while the
                        // second date is answered at once with four members numbered from 10.
                        if (request.parameter("birthday") == "1990-01-05") {
                            return CannedReply::json(membersReply(1, 2)).heldBack();
                        }
                        return CannedReply::json(membersReply(10, 4));
                    });
    auto step = openYear();
    step->getSelectDate("1990-01-05", dayOf("1990-01-05"));
    step->getSelectDate("1995-06-06", dayOf("1995-06-06"));
    // The first reply is let go once the second one is shown.
    ASSERT_TRUE(waitFor([&] { return step->friendList().size() == 4u; }));
    server().releaseHeld();
    finishRequests();
    ASSERT_EQ(requestsTo(kDynamicParamQuery).size(), 2u);
    EXPECT_EQ(step->YearLable()->text(), "1995-06-06");
    EXPECT_EQ(*step->birthday, "28");
    // The held reply arrives last, so its two members replace the four.
    ASSERT_EQ(step->friendList().size(), 2u) << "the slower first reply arrived last";
    EXPECT_EQ(step->friendList()[0]->pomar, "20001");
    // Two members on a 75-point pitch give a content width of 150.
    EXPECT_EQ(step->friendScrollView()->contentSize().width, 150);
}

// The step holds its owner weakly and works on after the owner is gone;
// a reply that arrives after the step is gone does nothing.
TEST_F(YearViewTest, RepliesOutliveNeitherTheStepNorTheOwner)
{
    // The reply is delayed by 0.2 seconds, so it arrives only after the step and its host have
    // been released below.
    server().reply("POST", std::string("/a2a/") + kDynamicParamQuery, CannedReply::json(membersReply(1, 3)).after(0.2));
    auto step = openYear();
    step->getSelectDate("1990-01-05", dayOf("1990-01-05"));
    std::weak_ptr<YearView> weakStep = step;
    // The test's reference, the navigation stack and the fixture's host are dropped in turn, so
    // nothing keeps the step alive.
    step.reset();
    root->navigationController()->popToRootViewController(false);
    host.reset();
    driver.settle();
    finishRequests();
    // The step was destroyed before the delayed reply arrived, and that reply showed no hint.
    EXPECT_TRUE(weakStep.expired());
    EXPECT_TRUE(driver.hints().empty());

    // A bare step without an owner: the strip works, a tap opens nothing.
    replyJson(kDynamicParamQuery, membersReply(1, 1));
    // Built directly and not through the host, so the step has no owner to push a profile.
    auto bare = YearView::initWithFrame(ui::Rect(0, 0, 375, 500));
    root->view()->addSubview(bare);
    bare->getSelectDate("1990-01-05", dayOf("1990-01-05"));
    finishRequests();
    ASSERT_EQ(bare->friendList().size(), 1u);
    // Calls the tap handler with the only member's button, subview 1.
    bare->clickFriendHead(static_cast<ui::Control&>(*bare->friendScrollView()->subviews()[1]));
    // Without an owner, the tap leaves the route unused and no profile is recorded.
    EXPECT_TRUE(openedProfiles().empty());
    bare->removeFromSuperview();
}

}  // namespace
