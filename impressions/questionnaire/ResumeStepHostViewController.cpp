/*
 * Hosts a single questionnaire step on a plain screen, picked by the Step the screen was built
 * with. viewDidLoad creates that step in an area below kStepTop and gives it the screen as its
 * owner when the step takes one. A tap on a strip avatar reaches headImageclick, which pushes the
 * profile page. registerScreens ties each step's class name to a factory for this screen.
 */
#include "impressions/questionnaire/ResumeStepHostViewController.h"

#include <algorithm>

#include "foundation/routes/ScreenRegistry.h"
#include "foundation/routes/ScreenRoutes.h"
#include "impressions/questionnaire/HW_eightView.h"
#include "impressions/questionnaire/UserNameView.h"
#include "impressions/questionnaire/WorkingYearsView.h"
#include "impressions/questionnaire/YearView.h"

void ResumeStepHostViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(kTitle);
    view()->setBackgroundColor(platform::Color::rgb(244, 246, 248));
    const ui::Rect bounds = view()->bounds();
    // The area starts kStepTop points down and leaves 20 points at the bottom. A short view clamps
    // its height to 0 instead of going negative.
    const ui::Rect area(0, kStepTop, bounds.width(), std::max(0.0, bounds.height() - kStepTop - 20));
    auto self = std::static_pointer_cast<ResumeStepHostViewController>(sharedController());
    // Aliasing pointer: it shares the screen's ownership but points at its ResumeStepOwner base.
    // The weak owner handed to the steps therefore stays valid exactly as long as the screen does.
    std::weak_ptr<ResumeStepOwner> owner(std::shared_ptr<ResumeStepOwner>(self, static_cast<ResumeStepOwner*>(this)));
    // Only the year and WorkingYearsView steps are given an owner here; the other two are built
    // without one.
    switch (stepKind_) {
        case Step::UserNameView:
            step_ = UserNameView::initWithFrame(area);
            break;
        case Step::YearView: {
            auto year = YearView::initWithFrame(area);
            year->setObjc(owner);
            step_ = year;
            break;
        }
        case Step::HW_eightView:
            step_ = HW_eightView::initWithFrame(area);
            break;
        case Step::WorkingYearsView: {
            auto constellation = WorkingYearsView::initWithFrame(area);
            constellation->setObjc(owner);
            step_ = constellation;
            break;
        }
    }
    // The step grows and shrinks with the screen, so a later size change keeps it filling the
    // area.
    step_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    view()->addSubview(step_);
}

void ResumeStepHostViewController::headImageclick(const std::string& pomar)
{
    auto profile = routes::open<routes::OtherPeopleViewController>();
    profile->setPomarId(pomar);
    profile.push(navigationController(), true);
}

void ResumeStepHostViewController::registerScreens()
{
    // The names match the Step enumerators one for one.
    const std::pair<const char*, Step> steps[] = {{"UserNameView", Step::UserNameView},
                                                  {"YearView", Step::YearView},
                                                  {"HW_eightView", Step::HW_eightView},
                                                  {"WorkingYearsView", Step::WorkingYearsView}};
    for (const auto& entry : steps) {
        const Step step = entry.second;
        // The step is captured by value per entry; the string the registry passes in is ignored,
        // and each call makes a new screen.
        ScreenRegistry::add(entry.first, [step](const std::string&) -> std::shared_ptr<ui::ViewController> {
            return std::make_shared<ResumeStepHostViewController>(step);
        });
    }
}
