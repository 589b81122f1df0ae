#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/routes/ScreenRoutes.h"
#include "impressions/questionnaire/AddressView.h"
#include "impressions/questionnaire/GXProblemView.h"
#include "impressions/questionnaire/HW_eightView.h"
#include "impressions/questionnaire/HomeTownView.h"
#include "impressions/questionnaire/PhotoView.h"
#include "impressions/questionnaire/ResumeStepOwner.h"
#include "impressions/questionnaire/SingleView.h"
#include "impressions/questionnaire/UserNameView.h"
#include "impressions/questionnaire/YearView.h"
#include "platform/core/Json.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"

// The impression application: a full-screen questionnaire that asks one
// thing at a time, from the name through the basic facts and five
// personality questions to the photos, and submits everything to
// "impressApi/add". Each answer is saved on the device ("ytanswer", and the
// step under "ytproblemIndex") when the member moves on, so a member who
// leaves continues later where they were; the progress is the member's own,
// and an answered step is saved on the way back (Last) too, so going back and
// forth loses no answer. Step 5 (the relationship) is held
// but never entered: Next on step 4 leads to step 6 and Last on step 6 to 4.
class ResumeViewController : public ui::ViewController, public routes::ResumeViewController, public ResumeStepOwner {
public:
    static constexpr int64_t kFirstStep = 1;
    static constexpr int64_t kPhotoStep = 13;
    static constexpr int64_t kUnreachableStep = 5;
    // The step whose members found for the home town bring the tip "点击头像，看看你的老乡吧".
    static constexpr int64_t kHomeTownStep = 6;
    static constexpr int kLeastPictures = 3;
    static constexpr double kPopSeconds = 6;
    static constexpr double kCloseDelay = 1.0;
    static constexpr const char* kAnswerKey = "ytanswer";
    static constexpr const char* kStepKey = "ytproblemIndex";
    // Where the logged-in member's own progress is kept: the keys above with
    // her member number, so the next account on the phone starts empty and
    // she finds hers again when she logs back in.
    static std::string answerKey();
    static std::string stepKey();

    ResumeViewController() = default;
    std::string className() const override { return "ResumeViewController"; }

    // ---- Plain rules of the steps ----
    // The counter: "%ld/5" over the basic steps, "%ld/6" over the questions and the photos.
    static std::string counterText(int64_t step);
    static std::string nextTitle(int64_t step);
    static std::string lastTitle(int64_t step);
    // The step Last leads to.
    static int64_t stepBefore(int64_t step);
    // The step to open at for a saved value: 1 below 1, the photos above 13, 6 for 5.
    static int64_t openingStep(int64_t saved);
    // "%@#_#%@" of the question of the saved variant and the saved answer of
    // a question step ("8item" … "12item").
    static std::string anSwer(const platform::Json& problem, const std::string& key);
    // The parameters of "impressApi/add"; a missing answer is sent as "".
    static platform::Json submitParameters(const platform::Json& problem, const std::string& imageUrl, bool secret);
    // The whole number a text begins with ("65.5" is 65, "abc" 0).
    static int64_t integerValue(const std::string& text);

    // ---- The screen ----
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void gotoSecondPage(ui::Control* sender);
    void nextBtnClick(ui::Control* sender);
    void lastBtnClick(ui::Control* sender);
    void dissmissbtnClick(ui::Control* sender);
    void setSecretClick(ui::Button& sender);

    void headImageclick(const std::string& pomar) override;
    void dismissShowPop() override;
    // Takes the tip away at once.
    void hidePop();

    void getAnswer();
    void getProblemIndex();
    void saveProblemIndex();
    void saveWitchProblem();
    // Copies the answer of a step into `problem` and stores the whole of it.
    void saveAnswerOf(int64_t step);
    bool isAllorwChange();
    void currnView(int64_t step);
    void changeBtnTitle();
    void submitImage();
    void submitAnswer();
    void clearAnswerRecord();

    int64_t currnIndex = kFirstStep;
    // The working copy of the saved answers.
    platform::Json problem = platform::Json::object();
    bool isSecretImpress = false;
    std::string imageUrl;

    // The steps, each made the first time it shows.
    const std::shared_ptr<UserNameView>& usernameView() const { return usernameView_; }
    const std::shared_ptr<YearView>& yearView();
    const std::shared_ptr<AddressView>& addressView() const { return addressView_; }
    const std::shared_ptr<GXProblemView>& gXProblemView() const { return gXProblemView_; }
    const std::shared_ptr<SingleView>& singleView() const { return singleView_; }
    const std::shared_ptr<HomeTownView>& homeTownView() const { return homeTownView_; }
    const std::shared_ptr<HW_eightView>& hw_eightView() const { return hw_eightView_; }
    const std::shared_ptr<PhotoView>& selectPhotoView() const { return selectPhotoView_; }

    // Outlets of the layout.
    const std::shared_ptr<ui::View>& GXView() const { return GXView_; }
    const std::shared_ptr<ui::View>& photoView() const { return photoView_; }
    const std::shared_ptr<ui::Button>& lastBtn() const { return lastBtn_; }
    const std::shared_ptr<ui::Button>& nextBtn() const { return nextBtn_; }
    const std::shared_ptr<ui::Button>& starBtn() const { return starBtn_; }
    const std::shared_ptr<ui::Button>& dissmissBtn() const { return dissmissBtn_; }
    const std::shared_ptr<ui::Button>& secretBtn() const { return secretBtn_; }
    const std::shared_ptr<ui::Label>& currnPageLable() const { return currnPageLable_; }
    const std::shared_ptr<ui::Label>& introLabel1() const { return introLabel1_; }
    const std::shared_ptr<ui::Label>& introLabel2() const { return introLabel2_; }
    const std::shared_ptr<ui::Label>& secertLabel() const { return secertLabel_; }
    const std::shared_ptr<ui::Label>& popLabel() const { return popLabel_; }
    const std::shared_ptr<ui::ImageView>& pageBgView() const { return pageBgView_; }
    const std::shared_ptr<ui::ImageView>& popBgView() const { return popBgView_; }
    // The three layout constraints: the content's height, the question area's
    // top and the introduction's top.
    double ScHeight() const { return ScHeight_; }
    double gxTop() const { return gxTop_; }
    double introTopConstraints() const { return introTopConstraints_; }

private:
    std::shared_ptr<ResumeViewController> self();
    std::weak_ptr<ResumeStepOwner> owner();
    void buildLayout();
    void placeViews();
    void restoreStep(int64_t step);
    // A question step (4 and 8 to 12) with the answer kept under `key`.
    void restoreQuestion(const std::string& key, int64_t index);
    // The single-or-not step with the choice kept.
    void restoreSingle();
    // The step's own area, the question area's size (taller by `extra`).
    ui::Rect stepFrame(double extra = 0) const;
    void uploadEnded(const std::string& hint);
    void imageTooLarge();

    std::shared_ptr<UserNameView> usernameView_;
    std::shared_ptr<YearView> yearView_;
    std::shared_ptr<AddressView> addressView_;
    std::shared_ptr<GXProblemView> gXProblemView_;
    std::shared_ptr<SingleView> singleView_;
    std::shared_ptr<HomeTownView> homeTownView_;
    std::shared_ptr<HW_eightView> hw_eightView_;
    std::shared_ptr<PhotoView> selectPhotoView_;

    std::shared_ptr<ui::ScrollView> content_;
    std::shared_ptr<ui::View> GXView_;
    std::shared_ptr<ui::View> photoView_;
    std::shared_ptr<ui::Button> lastBtn_;
    std::shared_ptr<ui::Button> nextBtn_;
    std::shared_ptr<ui::Button> starBtn_;
    std::shared_ptr<ui::Button> dissmissBtn_;
    std::shared_ptr<ui::Button> secretBtn_;
    std::shared_ptr<ui::Label> currnPageLable_;
    std::shared_ptr<ui::Label> introLabel1_;
    std::shared_ptr<ui::Label> introLabel2_;
    std::shared_ptr<ui::Label> secertLabel_;
    std::shared_ptr<ui::Label> popLabel_;
    std::shared_ptr<ui::ImageView> pageBgView_;
    std::shared_ptr<ui::ImageView> popBgView_;
    double ScHeight_ = 568;
    double gxTop_ = 10;
    double introTopConstraints_ = 20;

    platform::ObserverToken imageSizeObserver_;
    // Set while the photos' upload is being started, when the upload may
    // refuse a picture that is too large.
    bool startingUpload_ = false;
    platform::TimerPtr popTimer_;
    platform::TimerPtr closeTimer_;
};
