/*
 * Lays out the constellation step in code and drives it. Each tap on the button flips its selected
 * flag: when it becomes selected, a sheet of the twelve names is created and the arrow turns. A
 * chosen name becomes the label text and workYear, and starts a query whose members fill the
 * avatar strip at the bottom. cancelShow, reached from the sheet, a choice or a touch on the step,
 * recolours the label, deselects the button and turns the arrow back. Callbacks that can arrive
 * later hold the step weakly, so after it is gone they do nothing.
 */
#include "impressions/questionnaire/WorkingYearsView.h"

#include <cmath>

#include "foundation/alerts/ViewControllerHUD.h"
#include "impressions/questionnaire/DynamicParamQuery.h"
#include "impressions/questionnaire/QuestionnaireLook.h"
#include "impressions/questionnaire/RecommendStrip.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Animation.h"

const std::array<const char*, 12>& WorkingYearsView::constellations()
{
    static const std::array<const char*, 12> names = {"白羊座", "金牛座", "双子座", "巨蟹座", "狮子座", "处女座",
                                                      "天秤座", "天蝎座", "射手座", "魔蝎座", "水瓶座", "双鱼座"};
    return names;
}

WorkingYearsView::WorkingYearsView(ui::Rect frame) : ui::View(frame) {}

std::weak_ptr<WorkingYearsView> WorkingYearsView::weakSelf()
{
    return std::static_pointer_cast<WorkingYearsView>(sharedView());
}

std::shared_ptr<WorkingYearsView> WorkingYearsView::initWithFrame(ui::Rect frame)
{
    auto view = std::make_shared<WorkingYearsView>(frame);
    view->loadLayout();
    view->setFrame(frame);
    view->setBackgroundColor(platform::Color::clear());
    // 21 is half the button's 42-point height, so its ends are fully round.
    view->workYearBtn_->setCornerRadius(21);
    view->workYearBtn_->setClipsToBounds(true);
    // The strip area stays hidden until a query returns at least one member.
    if (auto* area = view->viewWithTag(kStripAreaTag)) {
        area->setHidden(true);
    }
    return view;
}

void WorkingYearsView::loadLayout()
{
    const double W = frame().width();
    const double H = frame().height();

    // (W − 226) / 2 centres the 226-point disc; the radius 113, half its side, makes it a circle.
    bgImage_ = std::make_shared<ui::ImageView>(ui::Rect((W - 226) / 2, 0, 226, 226));
    bgImage_->setBackgroundColor(platform::Color::rgb(62, 170, 193, 0.4));
    bgImage_->setCornerRadius(113);
    bgImage_->setClipsToBounds(true);
    addSubview(bgImage_);

    auto title = std::make_shared<ui::Label>(ui::Rect((W - 226) / 2, 60, 226, 27));
    title->setText("你的星座");
    title->setTextAlignment(platform::TextAlignment::Center);
    title->setTextColor(platform::Color::white());
    title->setFont(platform::Font::named("STKaiti-SC-Bold", 19));
    addSubview(title);

    // The button's y of 121 equals the birth-date step's 60 + 27 + 34, so both steps place it
    // alike.
    workYearBtn_ = ui::Button::create(ui::ButtonType::Custom, ui::Rect((W - 156) / 2, 121, 156, 42));
    workYearBtn_->setBackgroundColor(platform::Color::white());
    ui::View* raw = this;
    // The button lives inside the step: while it is tapped the step is there.
    workYearBtn_->addTarget(
        [raw](ui::Control& sender) {
            static_cast<WorkingYearsView*>(raw)->selectWorkYearBtnClick(static_cast<ui::Button&>(sender));
        },
        ui::ControlEventTouchUpInside);
    addSubview(workYearBtn_);

    // y = 121 + (42 − 20) / 2 = 132 centres the label vertically in the button.
    workYearlabel_ = std::make_shared<ui::Label>(ui::Rect((W - 90) / 2, 132, 90, 20));
    workYearlabel_->setText(kPlaceholder);
    workYearlabel_->setFont(platform::Font::systemFont(15));
    workYearlabel_->setTextAlignment(platform::TextAlignment::Center);
    workYearlabel_->setTextColor(questionnaire_look::kPlaceholderGrey);
    addSubview(workYearlabel_);

    // x = (W + 90) / 2 is the label's right edge, so the arrow sits just after the text; y = 121 +
    // (42 − 16) / 2 = 134 centres it in the button.
    selectImage_ = std::make_shared<ui::ImageView>(ui::Rect((W + 90) / 2, 134, 16, 16));
    selectImage_->setImageNamed("home_edit_select_dropdown");
    addSubview(selectImage_);

    // The area is the bottom 140 points; a flexible width and top margin keep it along the bottom
    // edge when the step resizes.
    auto area = std::make_shared<ui::View>(ui::Rect(0, H - 140, W, 140));
    area->setTag(kStripAreaTag);
    area->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleTopMargin);
    addSubview(area);

    auto caption = std::make_shared<ui::Label>(ui::Rect(0, 10, W, 20));
    caption->setText("以下几位和你同星座哦");
    caption->setTextAlignment(platform::TextAlignment::Center);
    caption->setFont(platform::Font::named("KaiTi_GB2312", 15));
    area->addSubview(caption);

    // y = 140 − 30 − 65 = 45 leaves 30 points below the 65-point strip.
    friendScrollView_ = std::make_shared<ui::ScrollView>(ui::Rect(0, 140 - 30 - 65, W, 65));
    friendScrollView_->setShowsHorizontalScrollIndicator(false);
    area->addSubview(friendScrollView_);
}

// ---- Choosing ---------------------------------------------------------------------------------

void WorkingYearsView::turnArrow(double radians)
{
    auto arrow = selectImage_;
    // The arrow is captured by value, so the animation keeps it for its whole 0.5 seconds.
    ui::animate(kTurnDuration, [arrow, radians] {
        arrow->setTransform(radians == 0 ? platform::AffineTransform::identity()
                                         : platform::AffineTransform::rotation(radians));
    });
}

void WorkingYearsView::selectWorkYearBtnClick(ui::Button& sender)
{
    // The flag is the open state: each tap flips it and the branch follows the new value.
    sender.setSelected(!sender.isSelected());
    if (sender.isSelected()) {
        std::vector<KTSheetEntry> rows(constellations().begin(), constellations().end());
        auto sheet = KTActionSheet::create(kSheetTitle, std::move(rows));
        // Only a weak reference is kept, so sheet() is empty once nothing else holds the sheet.
        sheet_ = sheet;
        auto weak = weakSelf();
        // The index is ignored: the title itself is the answer. Both callbacks lock a weak
        // pointer, so a sheet that answers after the step is gone calls nothing.
        sheet->didFinishSelectIndex(
            [weak](int, const std::string& title) {
                if (auto self = weak.lock()) {
                    self->chose(title);
                }
            },
            [weak](int, const std::string&) {
                if (auto self = weak.lock()) {
                    self->cancelShow();
                }
            });
        turnArrow(M_PI);
    } else {
        if (datePicker) {
            datePicker->removeFromSuperview();
        }
        datePicker.reset();
        turnArrow(0);
    }
}

void WorkingYearsView::chose(const std::string& name)
{
    // The text is set before cancelShow, so its recolouring sees a name rather than the
    // placeholder and turns the label black.
    workYearlabel_->setText(name);
    workYear = name;
    loadNetworkData(name);
    cancelShow();
}

void WorkingYearsView::cancelShow()
{
    changtextcolor();
    workYearBtn_->setSelected(false);
    if (datePicker) {
        // The member is emptied before removal, so anything reached during removeFromSuperview
        // finds no picker to remove again.
        auto picker = std::move(datePicker);
        datePicker.reset();
        picker->removeFromSuperview();
    }
    turnArrow(0);
}

void WorkingYearsView::changtextcolor()
{
    workYearlabel_->setTextColor(workYearlabel_->text() == kPlaceholder ? questionnaire_look::kPlaceholderGrey
                                                                        : platform::Color::black());
}

void WorkingYearsView::touchesBegan(const std::vector<ui::Touch>&, const ui::Event&)
{
    // Any touch that reaches the step itself closes the choice.
    cancelShow();
}

// ---- Members of the same constellation ----------------------------------------------------------

void WorkingYearsView::loadNetworkData(const std::string& constellation)
{
    auto weak = weakSelf();
    dynamicParamQuery(
        DynamicParam::constellation, constellation,
        [weak](const RecommendList& members) {
            auto self = weak.lock();
            // An empty list returns early, leaving the strip and area as they were, possibly still
            // showing an earlier query's members.
            if (!self || members.empty()) {
                return;
            }
            self->setFriendList(members);
            if (auto* area = self->viewWithTag(kStripAreaTag)) {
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

void WorkingYearsView::setFriendList(std::vector<RecommendModelPtr> list)
{
    friendList_ = std::move(list);
    if (!friendList_.empty()) {
        setfriendScrollView(friendList_);
    }
}

void WorkingYearsView::setfriendScrollView(const std::vector<RecommendModelPtr>& list)
{
    auto weak = weakSelf();
    recommend_strip::layout(*friendScrollView_, list, [weak](ui::Control& sender) {
        if (auto self = weak.lock()) {
            self->clickFriendHead(sender);
        }
    });
}

void WorkingYearsView::clickFriendHead(ui::Control& sender)
{
    // Avatar tags map back into friendList_; an unknown tag or a released owner makes the tap do
    // nothing.
    auto pomar = recommend_strip::pomarForTag(friendList_, sender.tag());
    auto owner = objc();
    if (pomar && owner) {
        owner->headImageclick(*pomar);
    }
}
