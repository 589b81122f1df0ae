/*
 * Runs the impression questionnaire as one screen that shows one step at a time. Steps up to 12 go
 * in GXView_, and the photo step goes in photoView_. The answers live in the `problem` dictionary
 * and the current step in currnIndex. Both are read from user defaults in viewDidLoad; a move
 * forward writes both back, and a move back writes the answer when it is valid. currnView is the
 * one path for showing a step: it hides every step view, then restoreStep creates the needed one
 * on first use and fills it from `problem`. Submitting uploads the pictures first, then posts the
 * answers with the returned address, clears the record and closes.
 */
#include "impressions/questionnaire/ResumeViewController.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "foundation/account/TvuserInfoTool.h"
#include "foundation/requests/TvHttpTool.h"
#include "foundation/requests/TvReply.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "foundation/controls/ViewUtils.h"
#include "foundation/routes/AppNotifications.h"
#include "foundation/text/BlankText.h"
#include "platform/core/UserDefaults.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

namespace {

using platform::Json;

// The answer texts as they are saved: a key that is absent or null reads as nothing.
std::optional<std::string> textOf(const Json& dictionary, const std::string& key)
{
    // Presence matters to callers: restore code fills a step only when its key reads as text.
    // sentText turns absence into an empty string for the request and for saving.
    return TvReply::text(dictionary, key);
}

std::string sentText(const Json& dictionary, const std::string& key)
{
    return textOf(dictionary, key).value_or("");
}

// The entry of a question step when it is a dictionary with something in it.
const Json* savedItem(const Json& problem, const std::string& key)
{
    // Returns null for a non-dictionary `problem`, a missing key, a non-dictionary entry or an
    // empty one. Callers treat all four cases as unanswered.
    if (!problem.is_object()) {
        return nullptr;
    }
    auto it = problem.find(key);
    if (it == problem.end() || !it->is_object() || it->empty()) {
        return nullptr;
    }
    return &*it;
}

// The plain questions of each personality step, in the order of the question view's variants.
const std::vector<std::string>& questionsOf(const std::string& key)
{
    // The lists are built once. A key not listed gets the shared empty list, which anSwer turns
    // into an empty question.
    static const std::map<std::string, std::vector<std::string>> questions = {
        {"8item", {"你的性格是怎样呢？"}},
        {"9item",
         {"有空时有什么休闲活动？", "最喜欢看那部电影或电视剧？", "喜欢看什么类型的电影或电视剧？",
          "如果你是个吃货，推荐一下你喜欢的美食吧！"}},
        {"10item", {" 嘿嘿，八卦一下！你最看重未来另一半的哪点？", "你的偶像是谁？为什么喜欢TA？"}},
        {"11item", {"你对未来的工作有什么打算？", "父母从事什么职业？"}},
        {"12item",
         {"你当下的人生最大的改变是什么？", "最近一次感动是因为什么？", "最近一次难过是因为什么？",
          "你做过最有成就感的事情是什么？", "你做过最逗哔的事情是什么？"}},
    };
    static const std::vector<std::string> none;
    auto found = questions.find(key);
    return found == questions.end() ? none : found->second;
}

// The accent used by the counter pill, the three buttons, and the secret box's border and selected
// background.
const platform::Color kOrange = platform::Color::rgb(245, 166, 35);

}  // namespace

// ---- Plain rules -----------------------------------------------------------------------------------

std::string ResumeViewController::counterText(int64_t step)
{
    // The counter has three ranges. Below kUnreachableStep it shows step - 1 over 5. From
    // kUnreachableStep through 7 it shows step - 2 over 5, so the skipped step leaves no gap in
    // the numbers. Above both it starts over as step - 7 over 6, so 9 reads 2/6 there.
    char text[32];
    if (step < kUnreachableStep) {
        std::snprintf(text, sizeof text, "%lld/5", static_cast<long long>(step - 1));
    } else if (step <= 7) {
        std::snprintf(text, sizeof text, "%lld/5", static_cast<long long>(step - 2));
    } else {
        std::snprintf(text, sizeof text, "%lld/6", static_cast<long long>(step - 7));
    }
    return text;
}

std::string ResumeViewController::nextTitle(int64_t step)
{
    // Step 7 leads into the personality questions and kPhotoStep submits; every other step shows
    // the next-question title.
    return step == 7 ? "个性问题" : step == kPhotoStep ? "提交" : "下一题";
}

std::string ResumeViewController::lastTitle(int64_t step)
{
    // Only step 8, the first personality question, leads back to the basic-information steps, and
    // its back button says so.
    return step == 8 ? "基本情况" : "上一题";
}

int64_t ResumeViewController::stepBefore(int64_t step)
{
    // Going back from 6 lands on 4, passing over step 5. Every other step goes to the one before;
    // lastBtnClick keeps the result at kFirstStep or above.
    return step == 6 ? 4 : step - 1;
}

int64_t ResumeViewController::openingStep(int64_t saved)
{
    // Clamps a saved step into kFirstStep..kPhotoStep: a saved 0 or negative value opens the first
    // step, and anything past the photo step opens the photo step. A saved kUnreachableStep is
    // moved on by one.
    if (saved < kFirstStep) {
        return kFirstStep;
    }
    if (saved > kPhotoStep) {
        return kPhotoStep;
    }
    return saved == kUnreachableStep ? kUnreachableStep + 1 : saved;
}

int64_t ResumeViewController::integerValue(const std::string& text)
{
    // Skips leading blanks, reads an optional sign, then the leading digits, and stops at the
    // first other character. So "170" gives 170, " -12" gives -12, "65.5" gives 65, and "abc" or
    // "" gives 0.
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    int64_t value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        // Stops before value * 10 + 9 could pass INT64_MAX and returns the end of the range for
        // the sign instead.
        if (value > (INT64_MAX - 9) / 10) {
            return negative ? INT64_MIN : INT64_MAX;
        }
        value = value * 10 + (text[i] - '0');
    }
    return negative ? -value : value;
}

std::string ResumeViewController::anSwer(const Json& problem, const std::string& key)
{
    const Json* item = savedItem(problem, key);
    // A missing or empty entry reads as saveIndex 0 with an empty answer.
    const int64_t index = item ? TvReply::intValue(*item, "saveIndex") : 0;
    const auto& questions = questionsOf(key);
    // Only 12item uses saveIndex directly; the other keys halve it. So for 9item a saveIndex of 3
    // picks questions[1]. A negative position or one past the list gives an empty question.
    const int64_t position = key == "12item" ? index : index / 2;
    const std::string question =
        position >= 0 && size_t(position) < questions.size() ? questions[size_t(position)] : std::string();
    // The request's form for an answer is question, "#_#", answer. With nothing saved it is the
    // first question (empty for an unknown key) followed by "#_#" alone.
    return question + "#_#" + (item ? sentText(*item, "saveAnswer") : std::string());
}

Json ResumeViewController::submitParameters(const Json& problem, const std::string& imageUrl, bool secret)
{
    const Json* occupation = savedItem(problem, "4item");
    Json parameters = Json::object();
    // birthday is taken from the "age" key, the year label's text, not from the saved "birthday".
    parameters["userName"] = sentText(problem, "userName");
    parameters["birthday"] = sentText(problem, "age");
    // Each home is its three region parts joined with no separator, province first; a missing part
    // adds nothing.
    parameters["nowHome"] = sentText(problem, "addrshen") + sentText(problem, "addrshi") + sentText(problem, "addrqu");
    parameters["familyHome"] =
        sentText(problem, "homeshen") + sentText(problem, "homeshi") + sentText(problem, "homequ");
    // The occupation is step 4's free answer, or empty when that step was never saved.
    parameters["occupation"] = occupation ? sentText(*occupation, "saveAnswer") : std::string();
    parameters["imgs"] = imageUrl;
    // Height and weight are sent as integers through integerValue: "65.5" goes as 65 and a blank
    // field as 0.
    parameters["weight"] = integerValue(sentText(problem, "weight"));
    parameters["height"] = integerValue(sentText(problem, "height"));
    // quest1 through quest5 come from 8item through 12item in that order.
    for (int i = 1; i <= 5; ++i) {
        parameters["quest" + std::to_string(i)] = anSwer(problem, std::to_string(7 + i) + "item");
    }
    // open is 0 only when the member ticked the secret box, and 1 otherwise.
    parameters["open"] = secret ? 0 : 1;
    return parameters;
}

// ---- The screen -----------------------------------------------------------------------------------

std::shared_ptr<ResumeViewController> ResumeViewController::self()
{
    // Assumes the controller is owned by a shared pointer; the cast only changes the static type
    // of that pointer.
    return std::static_pointer_cast<ResumeViewController>(sharedController());
}

std::weak_ptr<ResumeStepOwner> ResumeViewController::owner()
{
    auto me = self();
    // Aliasing constructor: the pointer shares the controller's ownership but points at its
    // ResumeStepOwner base. The weak pointer made from it stays valid for the controller's whole
    // life, even though this strong pointer ends here. Steps can therefore reach their owner
    // without keeping the screen alive.
    return std::shared_ptr<ResumeStepOwner>(me, static_cast<ResumeStepOwner*>(this));
}

void ResumeViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    setHidesBottomBarWhenPushed(true);
    // The views must exist before anything below configures them.
    buildLayout();

    std::weak_ptr<ResumeViewController> weak = self();
    secertLabel_->setUserInteractionEnabled(true);
    // Tapping the secret text toggles the box exactly as tapping the box does.
    view_utils::setTapActionWithBlock(*secertLabel_, [weak] {
        if (auto screen = weak.lock()) {
            screen->setSecretClick(*screen->secretBtn_);
        }
    });
    isSecretImpress = false;

    const double screenHeight = ui::Screen::bounds().height();
    // A screen at most 568 points high still lays out a 568-point content, which content_ scrolls.
    // For example, a 667-point screen gets gxTop_ 100 with the intro 34 points lower, while a
    // 480-point screen gets 568, gxTop_ 10 and 20.
    if (screenHeight > 568) {
        ScHeight_ = screenHeight;
        gxTop_ = 100;
        introTopConstraints_ = 34;
    } else {
        ScHeight_ = 568;
        gxTop_ = 10;
        introTopConstraints_ = 20;
    }

    // The hint bubble stays hidden until dismissShowPop asks for it.
    popBgView_->setHidden(true);
    popLabel_->setHidden(true);
    dissmissBtn_->setImage(platform::Image::named("home_edit_cancel.png"));
    dissmissBtn_->setImage(platform::Image::named("home_edit_cancel_pressed.png"), ui::ControlStateHighlighted);
    lastBtn_->setBackgroundImage(platform::Image::named("home_edit_last.png"));
    lastBtn_->setBackgroundImage(platform::Image::named("home_edit_last_pressed.png"), ui::ControlStateHighlighted);
    nextBtn_->setBackgroundImage(platform::Image::named("home_edit_next.png"));
    nextBtn_->setBackgroundImage(platform::Image::named("home_edit_next_pressed.png"), ui::ControlStateHighlighted);
    starBtn_->setCornerRadius(17.5);
    starBtn_->setClipsToBounds(true);

    // The upload refuses a picture that is too large while it starts, calling neither callback.
    imageSizeObserver_ = platform::NotificationCenter::defaultCenter().observe(this, "IMG_SIZE_8",
                                                                               [weak](const platform::Notification&) {
                                                                                   if (auto screen = weak.lock()) {
                                                                                       screen->imageTooLarge();
                                                                                   }
                                                                               });

    // Answers load before the step so that currnView can fill the opening step from them.
    getAnswer();
    getProblemIndex();
}

void ResumeViewController::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    if (auto* nav = navigationController()) {
        // The bars are hidden only while this screen is on show; viewWillDisappear brings them
        // back.
        nav->setNavigationBarHidden(true, animated);
    }
    ui::Application::shared().setStatusBarHidden(true, animated);
}

void ResumeViewController::viewWillDisappear(bool animated)
{
    ui::ViewController::viewWillDisappear(animated);
    if (auto* nav = navigationController()) {
        nav->setNavigationBarHidden(false, animated);
    }
    ui::Application::shared().setStatusBarHidden(false, animated);
}

void ResumeViewController::buildLayout()
{
    auto& root = *view();
    // The frames here are provisional; placeViews, run from currnView, sets the real ones from the
    // screen height and gxTop_.
    const double W = root.bounds().width();
    root.setBackgroundColor(platform::Color::rgb(250, 246, 238));
    std::weak_ptr<ResumeViewController> weak = self();

    content_ = std::make_shared<ui::ScrollView>(root.bounds());
    content_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    content_->setShowsVerticalScrollIndicator(false);
    root.addSubview(content_);

    // GXView_ holds the step views and photoView_ holds the photo step. Both start at the top, and
    // currnView shows only one of them.
    GXView_ = std::make_shared<ui::View>(ui::Rect(0, 0, W, 380));
    content_->addSubview(GXView_);
    photoView_ = std::make_shared<ui::View>(ui::Rect(0, 0, W, 420));
    content_->addSubview(photoView_);

    pageBgView_ = std::make_shared<ui::ImageView>(ui::Rect(16, 18, 64, 30));
    pageBgView_->setBackgroundColor(kOrange);
    pageBgView_->setCornerRadius(15);
    pageBgView_->setClipsToBounds(true);
    content_->addSubview(pageBgView_);
    // The counter text sits over the orange pill with the same frame, so the two are always shown
    // and hidden together.
    currnPageLable_ = std::make_shared<ui::Label>(ui::Rect(16, 18, 64, 30));
    currnPageLable_->setTextAlignment(platform::TextAlignment::Center);
    currnPageLable_->setTextColor(platform::Color::white());
    currnPageLable_->setFont(platform::Font::boldSystemFont(16));
    content_->addSubview(currnPageLable_);

    dissmissBtn_ = ui::Button::create(ui::ButtonType::Custom, ui::Rect(W - 52, 14, 38, 38));
    dissmissBtn_->setAccessibilityLabel("关闭");
    dissmissBtn_->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control& sender) {
        if (auto screen = weak.lock()) {
            screen->dissmissbtnClick(&sender);
        }
    });
    content_->addSubview(dissmissBtn_);

    introLabel1_ = std::make_shared<ui::Label>(ui::Rect(20, 0, W - 40, 30));
    introLabel1_->setText("建立最独特的个人简历");
    introLabel1_->setTextAlignment(platform::TextAlignment::Center);
    introLabel1_->setFont(platform::Font::named("STKaiti-SC-Bold", 22));
    content_->addSubview(introLabel1_);
    introLabel2_ = std::make_shared<ui::Label>(ui::Rect(20, 0, W - 40, 22));
    introLabel2_->setText("让更多的人了解你，先从名字开始吧");
    introLabel2_->setTextAlignment(platform::TextAlignment::Center);
    introLabel2_->setTextColor(platform::Color::rgb(120, 120, 120));
    introLabel2_->setFont(platform::Font::systemFont(15));
    content_->addSubview(introLabel2_);

    // All three buttons share one look and reach the screen through a weak pointer and a
    // member-function pointer. A tap after the screen is gone does nothing.
    auto makeButton = [&](const std::string& title, void (ResumeViewController::*action)(ui::Control*)) {
        auto button = ui::Button::create(ui::ButtonType::Custom);
        button->setTitle(title);
        button->setTitle(title, ui::ControlStateHighlighted);
        button->setTitleColor(platform::Color::white());
        button->titleLabel()->setFont(platform::Font::boldSystemFont(16));
        button->setBackgroundColor(kOrange);
        button->setCornerRadius(20);
        button->setClipsToBounds(true);
        button->addAction(ui::ControlEventTouchUpInside, [weak, action](ui::Control& sender) {
            if (auto screen = weak.lock()) {
                ((*screen).*action)(&sender);
            }
        });
        content_->addSubview(button);
        return button;
    };
    lastBtn_ = makeButton("上一题", &ResumeViewController::lastBtnClick);
    // The back button's grey replaces the orange makeButton gives it.
    lastBtn_->setBackgroundColor(platform::Color::rgb(170, 170, 170));
    nextBtn_ = makeButton("下一题", &ResumeViewController::nextBtnClick);
    starBtn_ = makeButton("开始填写", &ResumeViewController::gotoSecondPage);

    secretBtn_ = ui::Button::create(ui::ButtonType::Custom);
    secretBtn_->setImage(platform::Image::named("unselect"));
    secretBtn_->setBorder(1, kOrange);
    secretBtn_->setCornerRadius(3);
    secretBtn_->setAccessibilityLabel("不公开");
    secretBtn_->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control& sender) {
        if (auto screen = weak.lock()) {
            screen->setSecretClick(static_cast<ui::Button&>(sender));
        }
    });
    content_->addSubview(secretBtn_);
    secertLabel_ = std::make_shared<ui::Label>();
    secertLabel_->setText("不公开我的印象（仅编辑可见）");
    secertLabel_->setFont(platform::Font::systemFont(14));
    secertLabel_->setTextColor(platform::Color::rgb(100, 100, 100));
    content_->addSubview(secertLabel_);

    // The bubble and its text share one frame and are shown and hidden together.
    popBgView_ = std::make_shared<ui::ImageView>();
    popBgView_->setBackgroundColor(platform::Color::rgb(60, 60, 60, 0.85));
    popBgView_->setCornerRadius(8);
    popBgView_->setClipsToBounds(true);
    content_->addSubview(popBgView_);
    popLabel_ = std::make_shared<ui::Label>();
    popLabel_->setText("点击头像，看看你的老乡吧");
    popLabel_->setTextColor(platform::Color::white());
    popLabel_->setTextAlignment(platform::TextAlignment::Center);
    popLabel_->setFont(platform::Font::systemFont(14));
    content_->addSubview(popLabel_);
}

// Places the areas and buttons from the three constraints.
void ResumeViewController::placeViews()
{
    const double W = view()->bounds().width();
    // Worked example: with W 375, ScHeight_ 667 and gxTop_ 70, the buttons sit at 597. The step
    // area is max(200, 597 - 20 - 70) = 507 high, and the intro labels sit at 404 and 440.
    const double buttonsY = ScHeight_ - 70;
    content_->setContentSize(ui::Size{W, ScHeight_});
    // The introduction sits under the name card.
    introLabel1_->setFrame(ui::Rect(20, 370 + introTopConstraints_, W - 40, 30));
    introLabel2_->setFrame(ui::Rect(20, 406 + introTopConstraints_, W - 40, 22));
    // The step area never shrinks below 200 points, even when gxTop_ is large on a short content.
    const double areaHeight = std::max(200.0, buttonsY - 20 - gxTop_);
    GXView_->setFrame(ui::Rect(0, gxTop_, W, areaHeight));
    photoView_->setFrame(ui::Rect(0, 58, W, std::max(200.0, buttonsY - 50 - 58)));
    // Each half is (W - 72) / 2 wide, with 24-point margins and a 24-point gap. At W 375 they are
    // 151.5 wide, starting at 24 and 199.5.
    lastBtn_->setFrame(ui::Rect(24, buttonsY, (W - 72) / 2, 40));
    nextBtn_->setFrame(ui::Rect(W / 2 + 12, buttonsY, (W - 72) / 2, 40));
    starBtn_->setFrame(ui::Rect((W - 180) / 2, buttonsY, 180, 35));
    // The secret row sits 40 points above the buttons; changeBtnTitle shows it only on the photo
    // step.
    secretBtn_->setFrame(ui::Rect(24, buttonsY - 40, 22, 22));
    secertLabel_->setFrame(ui::Rect(54, buttonsY - 42, W - 78, 26));
    // The bubble sits between the counter and the close button.
    popBgView_->setFrame(ui::Rect(90, 16, W - 150, 34));
    popLabel_->setFrame(ui::Rect(90, 16, W - 150, 34));
}

ui::Rect ResumeViewController::stepFrame(double extra) const
{
    // The steps take the area's width and height. extra makes a step taller than the area, as the
    // 30 points given to the two address steps do.
    return ui::Rect(0, 0, GXView_->width(), GXView_->height() + extra);
}

std::string ResumeViewController::answerKey()
{
    // The answers and the step live under two separate keys, both passed through memberKey;
    // clearAnswerRecord resets both.
    return TvuserInfoTool::memberKey(kAnswerKey);
}

std::string ResumeViewController::stepKey()
{
    return TvuserInfoTool::memberKey(kStepKey);
}

void ResumeViewController::getAnswer()
{
    // Anything but a saved dictionary starts an empty one, so the later writes into `problem`
    // always have a dictionary to go into.
    Json saved = platform::UserDefaults::standard().dictionaryForKey(answerKey());
    problem = saved.is_object() ? saved : Json::object();
}

void ResumeViewController::getProblemIndex()
{
    // The saved step is clamped by openingStep before it is shown.
    currnIndex = openingStep(platform::UserDefaults::standard().integerForKey(stepKey()));
    currnView(currnIndex);
}

void ResumeViewController::saveProblemIndex()
{
    auto& defaults = platform::UserDefaults::standard();
    // kUnreachableStep is stored as the step after it, the same move openingStep makes when
    // reading.
    defaults.setInteger(stepKey(), currnIndex == kUnreachableStep ? kUnreachableStep + 1 : currnIndex);
    defaults.synchronize();
}

void ResumeViewController::saveWitchProblem()
{
    // nextBtnClick calls this after currnIndex has moved on, so currnIndex - 1 is the step just
    // left.
    saveAnswerOf(currnIndex - 1);
}

void ResumeViewController::saveAnswerOf(int64_t left)
{
    // Each step writes only its own keys. Step 2 keeps both the label text and the birthday. Step
    // 4 keeps only its answer, while steps 8 to 12 also keep the picked question index. Whatever
    // the case, the whole dictionary is written back afterwards, so the record holds every step
    // answered so far.
    switch (left) {
        case 1:
            problem["userName"] = usernameView_ ? usernameView_->userNameText()->text() : std::string();
            break;
        case 2:
            // yearView() creates the year view if it is not there yet.
            problem["age"] = yearView()->YearLable()->text();
            problem["birthday"] = yearView()->birthday.value_or("");
            break;
        case 3:
            problem["addrshen"] = addressView_->shen.value_or("");
            problem["addrshi"] = addressView_->shi.value_or("");
            problem["addrqu"] = addressView_->qu.value_or("");
            break;
        case 4:
            problem["4item"] = Json{{"saveAnswer", gXProblemView_->textView()->text()}};
            break;
        case 5:
            problem["single"] = singleView_ ? singleView_->single.value_or("") : std::string();
            break;
        case 6:
            problem["homeshen"] = homeTownView_->shen.value_or("");
            problem["homeshi"] = homeTownView_->shi.value_or("");
            problem["homequ"] = homeTownView_->qu.value_or("");
            break;
        case 7:
            problem["weight"] = hw_eightView_->weightField()->text();
            problem["height"] = hw_eightView_->heightField()->text();
            break;
        default:
            // Other steps write nothing, but the record is still saved again below.
            if (left >= 8 && left <= 12) {
                problem[std::to_string(left) + "item"] = Json{{"saveIndex", gXProblemView_->problemIndex()},
                                                              {"saveAnswer", gXProblemView_->textView()->text()}};
            }
            break;
    }
    auto& defaults = platform::UserDefaults::standard();
    defaults.setObject(answerKey(), problem);
    defaults.synchronize();
}

bool ResumeViewController::isAllorwChange()
{
    // A step can be left only once it is answered. The default case answers false, which covers
    // the photo step, whose own check is nextBtnClick's picture count.
    switch (currnIndex) {
        case 1:
            // Spaces, line breaks or invisible characters alone answer nothing.
            return usernameView_ && !isBlankText(usernameView_->userNameText()->text());
        case 2:
            // The label must start with a positive number. Text that starts with anything but a
            // digit or a sign reads as 0 and is refused.
            return integerValue(yearView()->YearLable()->text()) > 0;
        case 3:
            return addressView_ && addressView_->isAnswered();
        case 5:
            return singleView_ && singleView_->single.has_value();
        case 6:
            return homeTownView_ && homeTownView_->isAnswered();
        case 7:
            // Both fields must hold a measure; one empty field blocks the move.
            return hw_eightView_ && HW_eightView::isMeasure(hw_eightView_->heightField()->text()) &&
                   HW_eightView::isMeasure(hw_eightView_->weightField()->text());
        case 4:
        case 8:
        case 9:
        case 10:
        case 11:
        case 12:
            // Step 4 and steps 8 to 12 share one question view, so they share one check.
            return gXProblemView_ && !isBlankText(gXProblemView_->textView()->text());
        default:
            return false;
    }
}

// ---- Showing a step ----------------------------------------------------------------------------------

void ResumeViewController::changeBtnTitle()
{
    // The first step shows only the start button and the introduction; every other step shows the
    // counter and the back and next buttons.
    const bool first = currnIndex == kFirstStep;
    lastBtn_->setHidden(first);
    nextBtn_->setHidden(first);
    currnPageLable_->setHidden(first);
    pageBgView_->setHidden(first);
    starBtn_->setHidden(!first);
    introLabel1_->setHidden(!first);
    introLabel2_->setHidden(!first);
    const std::string next = nextTitle(currnIndex);
    nextBtn_->setTitle(next);
    nextBtn_->setTitle(next, ui::ControlStateHighlighted);
    const std::string last = lastTitle(currnIndex);
    lastBtn_->setTitle(last);
    lastBtn_->setTitle(last, ui::ControlStateHighlighted);
    // The secret choice is offered only on the photo step.
    secretBtn_->setHidden(currnIndex != kPhotoStep);
    secertLabel_->setHidden(currnIndex != kPhotoStep);
}

const std::shared_ptr<YearView>& ResumeViewController::yearView()
{
    // Created on first use. Both restoreStep and saveAnswerOf go through here, so either one
    // creates the view, sets its owner and adds it to GXView_.
    if (!yearView_) {
        yearView_ = YearView::initWithFrame(stepFrame());
        yearView_->setObjc(owner());
        GXView_->addSubview(yearView_);
    }
    return yearView_;
}

void ResumeViewController::currnView(int64_t step)
{
    // The home-town step's tip belongs to it: any move, on or back, takes it away.
    hidePop();
    currnIndex = step;
    changeBtnTitle();
    // Taller screens set the step area's top per step; on 568-point screens and shorter, gxTop_
    // keeps the 10 set in viewDidLoad.
    if (ui::Screen::bounds().height() > 568) {
        if (step == 1 || step == 3 || step == 6) {
            gxTop_ = 70;
        } else if (step == 2 || step == 4) {
            gxTop_ = 100;
        } else {
            gxTop_ = 80;
        }
    }
    // Placed after gxTop_ changes so the area fits this step.
    placeViews();
    // Every step view is hidden first, and restoreStep then unhides the one for this step.
    // Reversing the order would hide the step just shown.
    for (const auto& sub : GXView_->subviews()) {
        sub->setHidden(true);
    }
    restoreStep(step);
    // Steps past 12 use photoView_ instead; the counter follows the same step value.
    GXView_->setHidden(step > 12);
    photoView_->setHidden(step < kPhotoStep);
    currnPageLable_->setText(counterText(step));
}

void ResumeViewController::restoreQuestion(const std::string& key, int64_t index)
{
    // One GXProblemView serves step 4 and steps 8 to 12; it is created on first use.
    if (!gXProblemView_) {
        gXProblemView_ = GXProblemView::initWithFrame(stepFrame());
        GXView_->addSubview(gXProblemView_);
    }
    gXProblemView_->setHidden(false);
    // A step with no saved entry gets index 0 and a blank answer. Without this reset, the shared
    // view would keep the previous question step's text.
    gXProblemView_->setProblemIndex(0);
    if (const Json* item = savedItem(problem, key)) {
        gXProblemView_->setSaveIndex(int(TvReply::intValue(*item, "saveIndex")));
        gXProblemView_->setSaveAnswer(sentText(*item, "saveAnswer"));
    } else {
        gXProblemView_->setSaveIndex(0);
        gXProblemView_->setSaveAnswer("");
    }
    // The step number is handed over as text after the saved index and answer.
    gXProblemView_->setCurrnIndex(std::to_string(index));
}

void ResumeViewController::restoreSingle()
{
    singleView_->setHidden(false);
    // "1", "2" and "0" replay the matching button with no sender. Any other value, or none, leaves
    // the choice as the view already has it.
    if (auto single = textOf(problem, "single")) {
        if (*single == "1") {
            singleView_->singleBtnClick(nullptr);
        } else if (*single == "2") {
            singleView_->wantLoveBtnClick(nullptr);
        } else if (*single == "0") {
            singleView_->lovingBtnClick(nullptr);
        }
    }
}

void ResumeViewController::restoreStep(int64_t step)
{
    // Taps on strip avatars reach the screen through a weak pointer and open that member's
    // profile.
    auto headBlock = [weak = std::weak_ptr<ResumeViewController>(self())](const std::string& pomar) {
        if (auto screen = weak.lock()) {
            screen->headImageclick(pomar);
        }
    };
    // A region is restored only when its district key is saved; a missing province or city then
    // reads as empty.
    auto regionStep = [&](auto& regionView, const char* shenKey, const char* shiKey, const char* quKey) {
        regionView->setHidden(false);
        if (textOf(problem, quKey)) {
            regionView->restoreChoice(sentText(problem, shenKey), sentText(problem, shiKey), sentText(problem, quKey));
        }
    };

    switch (step) {
        case 1:
            if (!usernameView_) {
                usernameView_ = UserNameView::initWithFrame(stepFrame());
                GXView_->addSubview(usernameView_);
            }
            usernameView_->setHidden(false);
            if (auto name = textOf(problem, "userName")) {
                usernameView_->userNameText()->setText(*name);
            }
            break;
        case 2:
            yearView()->setHidden(false);
            if (auto age = textOf(problem, "age")) {
                yearView_->YearLable()->setText(*age);
                yearView_->YearLable()->setTextColor(platform::Color::black());
                yearView_->birthday = textOf(problem, "birthday");
            }
            break;
        case 3:
            if (!addressView_) {
                // The two address steps are 30 points taller than the area.
                addressView_ = AddressView::initWithFrame(stepFrame(30));
                addressView_->setObjc(owner());
                addressView_->headImageClick(headBlock);
                GXView_->addSubview(addressView_);
            }
            regionStep(addressView_, "addrshen", "addrshi", "addrqu");
            break;
        case 4:
            restoreQuestion("4item", 4);
            break;
        case 5:
            if (!singleView_) {
                singleView_ = SingleView::initWithFrame(stepFrame());
                singleView_->setObjc(owner());
                singleView_->headImageClick(headBlock);
                GXView_->addSubview(singleView_);
            }
            restoreSingle();
            break;
        case 6:
            if (!homeTownView_) {
                homeTownView_ = HomeTownView::initWithFrame(stepFrame(30));
                homeTownView_->setObjc(owner());
                homeTownView_->headImageClick(headBlock);
                GXView_->addSubview(homeTownView_);
            }
            regionStep(homeTownView_, "homeshen", "homeshi", "homequ");
            break;
        case 7:
            if (!hw_eightView_) {
                hw_eightView_ = HW_eightView::initWithFrame(stepFrame());
                GXView_->addSubview(hw_eightView_);
            }
            hw_eightView_->setHidden(false);
            // The weight is restored only together with a saved height; a weight saved without a
            // height is not shown.
            if (auto height = textOf(problem, "height")) {
                hw_eightView_->heightField()->setText(*height);
                hw_eightView_->weightField()->setText(sentText(problem, "weight"));
            }
            break;
        case 8:
        case 9:
        case 10:
        case 11:
        case 12:
            restoreQuestion(std::to_string(step) + "item", step);
            break;
        default:
            // This covers the photo step and any other step: the PhotoView is created once and
            // fills photoView_.
            if (!selectPhotoView_) {
                selectPhotoView_ = PhotoView::initWithFrame(ui::Rect(0, 0, photoView_->width(), photoView_->height()));
                photoView_->addSubview(selectPhotoView_);
            }
            break;
    }
}

// ---- Moving on and back ---------------------------------------------------------------------------------

void ResumeViewController::gotoSecondPage(ui::Control* sender)
{
    // On the first step the start button acts as the next button.
    nextBtnClick(sender);
}

void ResumeViewController::nextBtnClick(ui::Control*)
{
    // Holds the screen for the whole call, since the steps below may lead to its release.
    auto keep = self();
    // Ends editing first so that each field's text is final before it is checked and saved.
    view()->endEditing(true);
    popBgView_->setHidden(true);
    popLabel_->setHidden(true);
    if (currnIndex == kPhotoStep) {
        // The photo step submits once at least kLeastPictures pictures are chosen; with fewer it
        // shows a hint and stays.
        if (selectPhotoView_ && selectPhotoView_->imageList().size() >= size_t(kLeastPictures)) {
            submitImage();
        } else {
            showHintYOffset("图片至少3张以上", 0);
        }
        return;
    }
    if (!isAllorwChange()) {
        showHintYOffset("请先回答问题", 0);
        return;
    }
    // The order matters. The step moves on and is stored, then the step just left is saved
    // (saveWitchProblem reads currnIndex - 1), then kUnreachableStep is skipped in memory.
    // saveProblemIndex has already stored that skip.
    currnIndex += 1;
    saveProblemIndex();
    saveWitchProblem();
    if (currnIndex == kUnreachableStep) {
        currnIndex = kUnreachableStep + 1;
    }
    currnView(currnIndex);
}

void ResumeViewController::lastBtnClick(ui::Control*)
{
    auto keep = self();
    view()->endEditing(true);
    // An answer given here is kept on the way back as on the way forward
    // (the question steps share one view, which shows the next step's answer).
    if (isAllorwChange()) {
        // Only a valid answer is saved on the way back, and the step index is not stored here.
        saveAnswerOf(currnIndex);
    }
    // stepBefore passes over step 5, and the clamp keeps the first step from going lower.
    currnIndex = std::max(kFirstStep, stepBefore(currnIndex));
    currnView(currnIndex);
}

void ResumeViewController::dissmissbtnClick(ui::Control*)
{
    auto keep = self();
    // Without a navigation controller, closing does nothing.
    if (auto* nav = navigationController()) {
        nav->popViewController(true);
    }
}

void ResumeViewController::setSecretClick(ui::Button& sender)
{
    // The image and background follow the new selected state, and isSecretImpress, read by
    // submitAnswer, follows it too.
    sender.setSelected(!sender.isSelected());
    sender.setImage(platform::Image::named(sender.isSelected() ? "selected" : "unselect"));
    sender.setBackgroundColor(sender.isSelected() ? kOrange : platform::Color::clear());
    isSecretImpress = sender.isSelected();
}

void ResumeViewController::headImageclick(const std::string& pomar)
{
    // Opens the profile page of the member whose avatar was tapped.
    auto profile = routes::open<routes::OtherPeopleViewController>();
    profile->setPomarId(pomar);
    profile.push(navigationController(), true);
}

void ResumeViewController::hidePop()
{
    // The pending timer is cancelled so it cannot act on a later bubble.
    if (popTimer_) {
        popTimer_->invalidate();
        popTimer_ = nullptr;
    }
    if (popLabel_ && popBgView_) {
        popLabel_->setHidden(true);
        popBgView_->setHidden(true);
    }
}

void ResumeViewController::dismissShowPop()
{
    // Members found for a home town the member has left already are no tip for the step she is on.
    if (currnIndex != kHomeTownStep) {
        return;
    }
    // Each call restarts the timer. A second call within kPopSeconds keeps the bubble for a full
    // kPopSeconds after that call.
    popLabel_->setHidden(false);
    popBgView_->setHidden(false);
    if (popTimer_) {
        popTimer_->invalidate();
    }
    std::weak_ptr<ResumeViewController> weak = self();
    popTimer_ = platform::RunLoop::main().postDelayed(kPopSeconds, [weak] {
        if (auto screen = weak.lock()) {
            screen->popLabel_->setHidden(true);
            screen->popBgView_->setHidden(true);
        }
    });
}

// ---- Submission -------------------------------------------------------------------------------------

void ResumeViewController::submitImage()
{
    // The HUD stays up until uploadEnded runs or submitAnswer's reply arrives.
    showHudInView(*this, *view(), "正在提交");
    auto screen = self();
    std::weak_ptr<ResumeViewController> weak = screen;
    // startingUpload_ is true only while the start call runs, and imageTooLarge checks it to know
    // the refusal is this screen's own.
    startingUpload_ = true;
    TvHttpTool::startMultiPartUploadTaskWithURL(
        "img/uploads", selectPhotoView_->imageList(), "imgs", Json(), 0.1f,
        [weak](const platform::HttpTaskPtr&, const std::string& bytes) {
            auto screen = weak.lock();
            if (!screen) {
                return;
            }
            // A reply that does not parse, or is not a dictionary, counts as a failed upload.
            const Json reply = platform::parseJson(bytes);
            if (reply.is_discarded() || !reply.is_object()) {
                screen->uploadEnded("图片上传失败");
                return;
            }
            if (TvReply::isSuccess(reply)) {
                // On success the "message" field carries the uploaded address; the submission
                // follows with the HUD still up.
                screen->imageUrl = sentText(reply, "message");
                screen->submitAnswer();
                return;
            }
            // A refusal shows its message; an empty message only hides the HUD.
            screen->uploadEnded(sentText(reply, "message"));
        },
        [weak](const platform::HttpTaskPtr&, const platform::HttpError&) {
            if (auto screen = weak.lock()) {
                screen->uploadEnded("网络错误");
            }
        },
        [](int64_t, int64_t, float) {});
    startingUpload_ = false;
}

void ResumeViewController::uploadEnded(const std::string& hint)
{
    hideHud(*this);
    // An empty hint only hides the HUD.
    if (!hint.empty()) {
        showHint(hint);
    }
}

void ResumeViewController::imageTooLarge()
{
    // Only this screen's own upload, refused while it starts, ends the wait here.
    if (!startingUpload_) {
        return;
    }
    // Ends the wait with the size hint, since the upload calls neither of its callbacks in this
    // case.
    uploadEnded("单张上传图片不能超过8M");
}

void ResumeViewController::submitAnswer()
{
    std::weak_ptr<ResumeViewController> weak = self();
    TvHttpTool::requestPOSTWithURL(
        "impressApi/add", submitParameters(problem, imageUrl, isSecretImpress),
        [weak](const Json& reply) {
            auto screen = weak.lock();
            if (!screen) {
                return;
            }
            hideHud(*screen);
            if (TvReply::isSuccess(reply)) {
                // The record is cleared first, so the next visit starts at step 1. The screen then
                // closes after kCloseDelay, and the app is told the application is in.
                screen->clearAnswerRecord();
                showHint("创建成功");
                screen->closeTimer_ = platform::RunLoop::main().postDelayed(kCloseDelay, [weak] {
                    if (auto alive = weak.lock()) {
                        alive->dissmissbtnClick(nullptr);
                    }
                });
                platform::NotificationCenter::defaultCenter().post(app_notifications::kApplySubmitComplete);
                return;
            }
            // On a refusal the screen and answers stay, and the message is shown only when there
            // is one.
            if (auto message = textOf(reply, "message"); message && !message->empty()) {
                showHint(*message);
            }
        },
        [weak](const platform::HttpError&) {
            if (auto screen = weak.lock()) {
                hideHud(*screen);
                showHint("网络错误");
            }
        });
}

void ResumeViewController::clearAnswerRecord()
{
    auto& defaults = platform::UserDefaults::standard();
    // Both the stored record and the in-memory answers are reset: an empty dictionary and step 1.
    defaults.setObject(answerKey(), Json::object());
    defaults.setInteger(stepKey(), 1);
    defaults.synchronize();
    problem = Json::object();
}
