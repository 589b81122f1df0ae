#pragma once

#include <memory>
#include <string>
#include <vector>

#include "impressions/questionnaire/ResumeViewController.h"
#include "platform/core/Json.h"
#include "platform/ui/MultiPhotoPicker.h"
#include "tests/impressions/questionnaire/StepTestSupport.h"

namespace resume_testing {

// Region replies of the loopback service: two provinces, each with two
// cities, each city with two districts; ids "p1", "c11", "d111" and so on.
std::string provincesReply();
std::string citiesReply(const std::string& provinceId);
std::string districtsReply(const std::string& cityId);

// The questionnaire pushed on a navigation container in a window, against
// the loopback server (region lists and same-answer members answered), a
// photo library of six pictures and a real user-defaults file in the
// temporary home.
class ResumeTest : public step_testing::StepTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Stores the saved progress as a member who left earlier would have.
    static void seed(const platform::Json& answers, int64_t step);
    // The user-defaults file as it is on disk now.
    std::string defaultsFile() const;
    static platform::Json savedAnswers();
    static int64_t savedStep();

    std::shared_ptr<ResumeViewController> openResume();

    // Drives the step shown as a member would.
    void answerName(const std::string& name);
    void answerBirthDate(const std::string& date);
    // Chooses the rows of the three sheets of a region step.
    void answerRegion(AddressView& step, int province, int city, int district);
    void answerQuestion(const std::string& text);
    void answerHeightWeight(const std::string& height, const std::string& weight);
    // Picks library pictures by index through the add card and lets them arrive.
    void pickPictures(const std::vector<size_t>& indexes);
    // The multi-photo picker on the screen, or null.
    std::shared_ptr<ui::MultiPhotoPicker> shownPicker() const;
    void putKeyboardAway();
    // Scrolls the photo step's card list to its add card and taps it.
    void tapAddCard(PhotoView& view);
    void tapNext();
    void tapLast();
    // Walks from a fresh questionnaire to the photo step, answering everything.
    void walkToPhotos();

    // What the screen shows: the counter (empty while hidden), the titles.
    std::string counter() const;
    bool shows(const ui::View& view) const { return driver.isVisible(view); }

    std::shared_ptr<ResumeViewController> screen;
};

}  // namespace resume_testing
