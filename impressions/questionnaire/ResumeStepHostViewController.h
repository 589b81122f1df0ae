#pragma once

#include <memory>
#include <string>

#include "foundation/screens/BaseViewController.h"
#include "impressions/questionnaire/ResumeStepOwner.h"
#include "platform/ui/View.h"

// A plain screen that shows one questionnaire step on its own, so that a
// step can be tried before the questionnaire hosts it: the step fills the
// screen below a title, and an avatar tapped in its strip opens that
// member's profile page.
class ResumeStepHostViewController : public BaseViewController, public ResumeStepOwner {
public:
    // The steps it can show, by their class names.
    enum class Step { UserNameView, YearView, HW_eightView, WorkingYearsView };
    static constexpr const char* kTitle = "申请印象";
    // The step's place on the screen: this far below the top.
    static constexpr double kStepTop = 30;

    explicit ResumeStepHostViewController(Step step) : stepKind_(step) {}
    std::string className() const override { return "ResumeStepHostViewController"; }

    void viewDidLoad() override;
    // Opens the member's profile page.
    void headImageclick(const std::string& pomar) override;

    const std::shared_ptr<ui::View>& step() const { return step_; }

    // Makes the runner's `open-screen UserNameView` (and the other three) show the step here.
    static void registerScreens();

private:
    Step stepKind_;
    std::shared_ptr<ui::View> step_;
};
