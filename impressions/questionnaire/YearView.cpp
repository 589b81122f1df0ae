/*
 * Builds the birth-date step from lazily created views placed by constraints, and drives its date
 * picker. Each view getter creates its view on the first call and returns the same one afterwards,
 * so initWithFrame's calls both create and attach them. A tap on the button flips its selected
 * flag: when it becomes selected, a picker covering the step opens and the arrow turns. A picked
 * date sets the label, stores the age in birthday and queries members by the date text, whose
 * avatars fill the bottom strip. As the picker's delegate, cancelShow closes everything, also
 * after a pick or a touch on the step.
 */
#include "impressions/questionnaire/YearView.h"

#include <cmath>
#include <limits>

#include "foundation/text/NSDate.h"
#include "foundation/text/NSDateFormatter.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "impressions/questionnaire/DynamicParamQuery.h"
#include "impressions/questionnaire/QuestionnaireLook.h"
#include "impressions/questionnaire/RecommendStrip.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Animation.h"
#include "platform/ui/LayoutBuilder.h"

namespace {

// Where the picker's wheels stand when it opens (clamped to today).
constexpr const char* kPickerStartDate = "1990-01-01";

}  // namespace

YearView::YearView(ui::Rect frame) : ui::View(frame) {}

std::weak_ptr<YearView> YearView::weakSelf()
{
    return std::static_pointer_cast<YearView>(sharedView());
}

std::shared_ptr<YearView> YearView::initWithFrame(ui::Rect frame)
{
    auto view = std::make_shared<YearView>(frame);
    // Every view must be in the hierarchy before layoutSubviews constrains it to the step or the
    // area, and the area must exist before its label and strip go into it.
    view->addSubview(view->bgView());
    view->addSubview(view->lblAgeTitle());
    view->addSubview(view->selectYearBtn());
    view->addSubview(view->YearLable());
    view->addSubview(view->downImage());
    view->addSubview(view->viewDown());
    view->viewDown()->addSubview(view->lblInfoShow());
    view->viewDown()->addSubview(view->friendScrollView());
    view->setFrame(frame);
    view->setBackgroundColor(platform::Color::clear());
    view->bgView()->setClipsToBounds(true);
    // 113 is half the 226-point disc and 21 half the 42-point button, giving a circle and a pill
    // once layout sizes them.
    view->bgView()->setCornerRadius(113);
    view->selectYearBtn()->setClipsToBounds(true);
    view->selectYearBtn()->setCornerRadius(21);
    // The strip area stays hidden until a query returns members.
    if (auto* area = view->viewWithTag(kViewDownTag)) {
        area->setHidden(true);
    }
    // The label still shows kPlaceholder here, so this paints it grey.
    view->changeTextColor();
    return view;
}

// ---- Views ------------------------------------------------------------------------------------

const std::shared_ptr<ui::ImageView>& YearView::bgView()
{
    if (!bgView_) {
        bgView_ = std::make_shared<ui::ImageView>();
        bgView_->setBackgroundColor(platform::Color::rgb(62, 170, 193, 0.4));
    }
    return bgView_;
}

const std::shared_ptr<ui::Label>& YearView::lblAgeTitle()
{
    if (!lblAgeTitle_) {
        lblAgeTitle_ = std::make_shared<ui::Label>();
        lblAgeTitle_->setTextAlignment(platform::TextAlignment::Center);
        lblAgeTitle_->setTextColor(platform::Color::white());
        lblAgeTitle_->setText("你的出生年月");
        lblAgeTitle_->setFont(platform::Font::named("STKaiti-SC-Bold", 19));
    }
    return lblAgeTitle_;
}

const std::shared_ptr<ui::Button>& YearView::selectYearBtn()
{
    if (!selectYearBtn_) {
        selectYearBtn_ = ui::Button::create(ui::ButtonType::Custom);
        selectYearBtn_->setBackgroundColor(platform::Color::white());
        ui::View* raw = this;
        // The button lives inside the step: while it is tapped the step is there.
        selectYearBtn_->addTarget(
            [raw](ui::Control& sender) {
                static_cast<YearView*>(raw)->selectYearBtnClick(static_cast<ui::Button&>(sender));
            },
            ui::ControlEventTouchUpInside);
    }
    return selectYearBtn_;
}

const std::shared_ptr<ui::Label>& YearView::YearLable()
{
    if (!YearLable_) {
        YearLable_ = std::make_shared<ui::Label>();
        YearLable_->setText(kPlaceholder);
        YearLable_->setFont(platform::Font::systemFont(15));
        YearLable_->setTextAlignment(platform::TextAlignment::Center);
    }
    return YearLable_;
}

const std::shared_ptr<ui::ImageView>& YearView::downImage()
{
    if (!downImage_) {
        downImage_ = std::make_shared<ui::ImageView>();
        downImage_->setImageNamed("home_edit_select_dropdown");
    }
    return downImage_;
}

const std::shared_ptr<ui::View>& YearView::viewDown()
{
    if (!viewDown_) {
        viewDown_ = std::make_shared<ui::View>();
        // This tag is how initWithFrame and loadNetworkData find the area to hide and reveal.
        viewDown_->setTag(kViewDownTag);
    }
    return viewDown_;
}

const std::shared_ptr<ui::Label>& YearView::lblInfoShow()
{
    if (!lblInfoShow_) {
        lblInfoShow_ = std::make_shared<ui::Label>();
        lblInfoShow_->setTextAlignment(platform::TextAlignment::Center);
        lblInfoShow_->setFont(platform::Font::named("KaiTi_GB2312", 15));
        lblInfoShow_->setText("以下几位和你同岁哦，聊天无代沟");
    }
    return lblInfoShow_;
}

const std::shared_ptr<ui::ScrollView>& YearView::friendScrollView()
{
    if (!friendScrollView_) {
        friendScrollView_ = std::make_shared<ui::ScrollView>();
    }
    return friendScrollView_;
}

void YearView::layoutSubviews()
{
    ui::View::layoutSubviews();
    auto self = sharedView();
    // Each pass remakes the constraints instead of adding more; the disc is 226 points square,
    // centred and flush with the step's top.
    ui::LayoutBuilder::remakeConstraints(bgView(), [&](ui::ConstraintMaker& make) {
        make.size().equalTo(ui::Size{226, 226});
        make.centerX().equalTo(self);
        make.top().equalTo(self);
    });
    ui::LayoutBuilder::remakeConstraints(lblAgeTitle(), [&](ui::ConstraintMaker& make) {
        make.size().equalTo(ui::Size{226, 27});
        make.centerX().equalTo(self);
        make.top().equalTo(self).offset(60);
    });
    ui::LayoutBuilder::remakeConstraints(selectYearBtn(), [&](ui::ConstraintMaker& make) {
        make.size().equalTo(ui::Size{156, 42});
        make.centerX().equalTo(self);
        // The button's top is the title's bottom plus 34: 60 + 27 + 34 = 121.
        make.top().equalTo(ui::anchors(lblAgeTitle()).bottom()).offset(34);
    });
    ui::LayoutBuilder::remakeConstraints(YearLable(), [&](ui::ConstraintMaker& make) {
        make.size().equalTo(ui::Size{90, 20});
        make.center().equalTo(selectYearBtn());
    });
    ui::LayoutBuilder::remakeConstraints(downImage(), [&](ui::ConstraintMaker& make) {
        make.size().equalTo(ui::Size{16, 16});
        make.centerY().equalTo(selectYearBtn());
        // The arrow's left edge meets the label's right edge, vertically centred on the button.
        make.left().equalTo(ui::anchors(YearLable()).right());
    });
    ui::LayoutBuilder::remakeConstraints(viewDown(), [&](ui::ConstraintMaker& make) {
        make.height().equalTo(140);
        make.left().right().bottom().equalTo(self);
    });
    auto area = viewDown();
    ui::LayoutBuilder::remakeConstraints(lblInfoShow(), [&](ui::ConstraintMaker& make) {
        make.centerX().equalTo(area);
        make.top().equalTo(area).offset(10);
    });
    // A 65-point strip whose bottom is 30 points above the area's bottom, so its top is 140 − 30 −
    // 65 = 45 down the area.
    ui::LayoutBuilder::remakeConstraints(friendScrollView(), [&](ui::ConstraintMaker& make) {
        make.height().equalTo(65);
        make.left().right().equalTo(area);
        make.bottom().equalTo(area).offset(-30);
    });
}

// ---- Picking ----------------------------------------------------------------------------------

void YearView::turnArrow(double radians)
{
    auto arrow = downImage();
    ui::animate(kTurnDuration, [arrow, radians] {
        arrow->setTransform(radians == 0 ? platform::AffineTransform::identity()
                                         : platform::AffineTransform::rotation(radians));
    });
}

void YearView::selectYearBtnClick(ui::Button& sender)
{
    sender.setSelected(!sender.isSelected());
    if (sender.isSelected()) {
        auto picker = HZQDatePickerView::instanceDatePickerView();
        datePicker = picker;
        // The picker covers the whole step, in the step's own coordinates.
        picker->setFrame(ui::Rect(0, 0, width(), height()));
        picker->setBackgroundColor(platform::Color::clear());
        const double today = NSDate::date().timeIntervalSince1970();
        // With today as the maximum, no future birth date can be picked.
        picker->datePickerView()->setMaximumDate(today);
        // The wheels open at kPickerStartDate; if it fails to parse they open on today instead.
        if (auto start = NSDateFormatter::dateFormatterWithFormat("yyyy-MM-dd").dateFromString(kPickerStartDate)) {
            picker->datePickerView()->setDate(start->timeIntervalSince1970());
        } else {
            picker->datePickerView()->setDate(today);
        }
        auto self = std::static_pointer_cast<YearView>(sharedView());
        // The aliasing constructor points at the delegate base while sharing ownership with the
        // step's own pointer, so this reference has the step's lifetime.
        picker->setDelegate(
            std::shared_ptr<HZQDatePickerViewDelegate>(self, static_cast<HZQDatePickerViewDelegate*>(this)));
        addSubview(picker);
        turnArrow(M_PI);
    } else {
        if (datePicker) {
            datePicker->removeFromSuperview();
        }
        datePicker.reset();
        turnArrow(0);
    }
}

void YearView::cancelShow()
{
    changeTextColor();
    selectYearBtn()->setSelected(false);
    if (datePicker) {
        // The member is emptied before removal, so anything reached during removeFromSuperview
        // finds no picker to remove again.
        auto picker = std::move(datePicker);
        datePicker.reset();
        picker->removeFromSuperview();
    }
    turnArrow(0);
}

int64_t YearView::ageOn(platform::TimeInterval birthDate, platform::TimeInterval now)
{
    // A non-finite time on either side gives an age of 0. Otherwise the birth date is moved to the
    // start of its day before counting whole years, so its time of day cannot change the result.
    if (!std::isfinite(birthDate) || !std::isfinite(now)) {
        return 0;
    }
    // Calendar years, as the service counts the age of a profile's birthday.
    return NSDate(now).componentsWithOffsetFromDate(NSDate(birthDate).dateAtStartOfDay()).year;
}

void YearView::getSelectDate(const std::string& text, platform::TimeInterval date)
{
    // Holds the step until this call returns, even if removing the picker in cancelShow releases
    // other owners.
    auto keep = sharedView();
    // birthday receives the age as text, such as "34", not the date; the query uses the picker's
    // text.
    birthday = std::to_string(ageOn(date, NSDate::date().timeIntervalSince1970()));
    // The text is set before cancelShow, so its recolouring sees a date and turns the label black.
    YearLable()->setText(text);
    loadNetworkData(text);
    cancelShow();
}

void YearView::loadNetworkData(const std::string& dateText)
{
    auto weak = weakSelf();
    dynamicParamQuery(
        DynamicParam::birthday, dateText,
        [weak](const RecommendList& members) {
            auto self = weak.lock();
            // An empty list returns early, leaving the strip and area as they were, possibly still
            // showing an earlier query's members.
            if (!self || members.empty()) {
                return;
            }
            self->setFriendList(members);
            if (auto* area = self->viewWithTag(kViewDownTag)) {
                area->setHidden(false);
            }
        },
        [weak](const platform::HttpError&) {
            if (weak.lock()) {
                // The hint only appears while the step still exists.
                showHintYOffset("网络错误", 0);
            }
        });
}

// ---- The strip --------------------------------------------------------------------------------

void YearView::setFriendList(std::vector<RecommendModelPtr> list)
{
    friendList_ = std::move(list);
    if (!friendList_.empty()) {
        setfriendScrollView(friendList_);
    }
}

void YearView::setfriendScrollView(const std::vector<RecommendModelPtr>& list)
{
    auto weak = weakSelf();
    // The tap handler locks a weak pointer, so the strip's avatars never keep the step alive.
    recommend_strip::layout(*friendScrollView(), list, [weak](ui::Control& sender) {
        if (auto self = weak.lock()) {
            self->clickFriendHead(sender);
        }
    });
}

void YearView::clickFriendHead(ui::Control& sender)
{
    // Avatar tags map back into friendList_; an unknown tag or a released owner makes the tap do
    // nothing.
    auto pomar = recommend_strip::pomarForTag(friendList_, sender.tag());
    auto owner = objc();
    if (pomar && owner) {
        owner->headImageclick(*pomar);
    }
}

void YearView::changeTextColor()
{
    // Only the exact placeholder text counts as empty and stays grey; any other text is black.
    YearLable()->setTextColor(YearLable()->text() == kPlaceholder ? questionnaire_look::kPlaceholderGrey
                                                                  : platform::Color::black());
}

void YearView::touchesBegan(const std::vector<ui::Touch>&, const ui::Event&)
{
    // Any touch that reaches the step itself closes the picker.
    cancelShow();
}
