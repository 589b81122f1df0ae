/*
 * Checks two questionnaire steps: UserNameView's random picture and padded name field, and
 * HW_eightView's height and weight fields with their unit labels. Most checks open the step
 * through the StepTest host with open<>() and inspect it through the shared driver. Only the
 * picture test builds views directly with initWithFrame. For the seeded comparison, it reseeds
 * platform random before each construction.
 */
#include <gtest/gtest.h>

#include <set>

#include "impressions/questionnaire/HW_eightView.h"
#include "impressions/questionnaire/UserNameView.h"
#include "platform/core/Random.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Label.h"
#include "tests/impressions/questionnaire/StepTestSupport.h"

using step_testing::StepTest;
using Step = ResumeStepHostViewController::Step;

namespace {

using NameAndBodyStepsTest = StepTest;

// These are the only picture names a name step may show. The sampling loop below checks every
// shown name against this set.
const std::set<std::string> kTenPictures = {"0.jpg", "1.jpg", "2.jpg", "3.jpg", "4.jpg",
                                            "5.jpg", "6.jpg", "7.jpg", "8.jpg", "9.jpg"};

TEST_F(NameAndBodyStepsTest, TheNamePictureIsAlwaysOneOfTheTenAndPickedAnewEachTime)
{
    // Each expected name matches the number's remainder by ten, for example 2147483648 gives
    // "8.jpg". The extremes show that the whole uint32_t range maps into the ten names.
    const std::pair<uint32_t, const char*> numbers[] = {
        {0, "0.jpg"}, {9, "9.jpg"}, {10, "0.jpg"}, {2147483648u, "8.jpg"}, {4294967295u, "5.jpg"}};
    for (const auto& [number, name] : numbers) {
        EXPECT_EQ(UserNameView::pictureNameForNumber(number), name) << number;
    }
    // Each of the ten names must resolve to a real image, not the placeholder given for a missing
    // asset.
    for (const auto& name : kTenPictures) {
        EXPECT_FALSE(platform::Image::named(name)->isPlaceholder()) << name << " is drawn by the generator";
    }

    // Forty fresh steps should show more than three distinct pictures if the picture is drawn per
    // construction. A fixed choice would leave the set at one.
    std::set<std::string> shown;
    for (int i = 0; i < 40; ++i) {
        auto step = UserNameView::initWithFrame(ui::Rect(0, 0, 375, 500));
        ASSERT_TRUE(step->showIamge()->image());
        const std::string name = step->showIamge()->image()->name();
        EXPECT_TRUE(kTenPictures.count(name)) << name;
        shown.insert(name);
    }
    EXPECT_GT(shown.size(), 3u) << "each new step picks again";

    // The same seed gives the same picture.
    platform::seedRandom(7);
    // Reseeding with the same value before each construction must repeat the draw, which shows the
    // choice goes through platform random.
    const std::string first = UserNameView::initWithFrame(ui::Rect(0, 0, 375, 500))->showIamge()->image()->name();
    platform::seedRandom(7);
    EXPECT_EQ(UserNameView::initWithFrame(ui::Rect(0, 0, 375, 500))->showIamge()->image()->name(), first);
}

TEST_F(NameAndBodyStepsTest, TheNameStartsFifteenPointsInsideTheFieldOnAShadowedCard)
{
    // The step is opened inside ResumeStepHostViewController, so its frame and background are
    // those set by the host.
    auto step = open<UserNameView>(Step::UserNameView);
    ASSERT_TRUE(step);
    EXPECT_EQ(step->backgroundColor(), platform::Color::clear());
    // The step's top edge must sit at the host's shared kStepTop offset.
    EXPECT_EQ(step->frame().y(), ResumeStepHostViewController::kStepTop);
    const auto& layer = step->bgView()->layer();
    EXPECT_EQ(layer.shadowColor, platform::Color::black());
    EXPECT_DOUBLE_EQ(layer.shadowOpacity, 0.3);
    EXPECT_EQ(layer.shadowOffset, (ui::Size{1, 1}));

    const auto& field = step->userNameText();
    ASSERT_TRUE(field->leftView());
    // The 15-point-wide left view, shown in Always mode, is what pushes the text 15 points in. The
    // three textRect checks cover the empty, editing and finished states.
    EXPECT_EQ(field->leftView()->frame().size, (ui::Size{15, 50}));
    EXPECT_EQ(field->leftViewMode(), ui::TextFieldViewMode::Always);
    EXPECT_DOUBLE_EQ(field->textRect().x(), 15) << "empty";
    driver.type(*field, "林小月");
    EXPECT_EQ(field->text(), "林小月");
    EXPECT_DOUBLE_EQ(field->textRect().x(), 15) << "while typing";
    field->resignFirstResponder();
    driver.settle();
    EXPECT_DOUBLE_EQ(field->textRect().x(), 15) << "after typing";
    // After editing ends, the typed name must still be found on screen by the driver.
    EXPECT_TRUE(driver.hasText("林小月"));
}

// The units show at the fields' right ends at all times, also while the
// fields are empty; the step takes whatever is typed.
TEST_F(NameAndBodyStepsTest, TheUnitsShowAlwaysAndAnyNumberIsTaken)
{
    // Both unit labels are checked before anything is typed, to prove they show on empty fields
    // too.
    auto step = open<HW_eightView>(Step::HW_eightView);
    ASSERT_TRUE(step);
    EXPECT_EQ(step->backgroundColor(), platform::Color::clear());
    const std::pair<std::shared_ptr<ui::TextField>, const char*> fields[] = {{step->heightField(), "cm"},
                                                                             {step->weightField(), "kg"}};
    for (const auto& [field, unit] : fields) {
        SCOPED_TRACE(unit);
        EXPECT_EQ(field->rightViewMode(), ui::TextFieldViewMode::Always);
        // The right view must be a ui::Label. The cast gives null for any other view, and the
        // assertion then stops this field's checks.
        auto label = std::dynamic_pointer_cast<ui::Label>(field->rightView());
        ASSERT_TRUE(label);
        EXPECT_EQ(label->text(), unit);
        EXPECT_EQ(label->frame().size, (ui::Size{30, 30}));
        EXPECT_EQ(label->font(), platform::Font::systemFont(15));
        EXPECT_EQ(label->textColor(), platform::Color::black());
        EXPECT_TRUE(field->text().empty());
        auto shown = driver.find(unit);
        ASSERT_TRUE(shown) << driver.dump();
        EXPECT_TRUE(driver.isVisible(*shown)) << driver.whyNotVisible(*shown);
        // The label's right edge, in window coordinates, must be within 10 points of the field's
        // right edge.
        EXPECT_NEAR(label->convertRectToView(label->bounds(), nullptr).maxX(),
                    field->convertRectToView(field->bounds(), nullptr).maxX(), 10)
            << "at the field's right end";
    }

    // "0" and "500" are extreme values that must still be kept as typed, since the step accepts
    // any number.
    driver.type(*step->heightField(), "0");
    EXPECT_TRUE(driver.isVisible(*step->heightField()->rightView())) << "while editing";
    driver.type(*step->weightField(), "500");
    step->weightField()->resignFirstResponder();
    driver.settle();
    EXPECT_EQ(step->heightField()->text(), "0");
    EXPECT_EQ(step->weightField()->text(), "500");
    EXPECT_TRUE(driver.hasText("cm"));
    EXPECT_TRUE(driver.hasText("kg"));
}

}  // namespace
