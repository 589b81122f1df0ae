/*
 * Builds the height-and-weight step: a white, shadowed card with two captioned rows, each holding
 * a decimal-pad field. initWithFrame lays the card out from the frame's width, then initField pins
 * a cm or kg unit label to each field's right. isMeasure checks whether typed text is a usable
 * positive number.
 */
#include "impressions/questionnaire/HW_eightView.h"

#include <algorithm>

#include "foundation/text/BlankText.h"
#include "impressions/questionnaire/QuestionnaireLook.h"
#include "platform/graphics/Font.h"

namespace {

constexpr double kRowHeight = 50;
constexpr double kCaptionWidth = 60;

std::shared_ptr<ui::Label> unitLabel(const std::string& unit)
{
    auto label = std::make_shared<ui::Label>(ui::Rect(0, 0, 30, 30));
    label->setText(unit);
    label->setFont(platform::Font::systemFont(15));
    label->setTextColor(platform::Color::black());
    return label;
}

}  // namespace

HW_eightView::HW_eightView(ui::Rect frame) : ui::View(frame) {}

// After trimming, accepts digits with at most one point and requires at least one nonzero digit.
// "1.5", "0.5" and "170" pass, while "0.0", ".", "" and "1.2.3" fail.
bool HW_eightView::isMeasure(const std::string& text)
{
    const std::string number = trimmedText(text);
    bool point = false;
    bool digit = false;
    bool aboveZero = false;
    for (char c : number) {
        if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9') {
            digit = true;
            aboveZero = aboveZero || c != '0';
        } else {
            return false;
        }
    }
    return digit && aboveZero;
}

std::shared_ptr<HW_eightView> HW_eightView::initWithFrame(ui::Rect frame)
{
    auto view = std::make_shared<HW_eightView>(frame);
    view->loadLayout();
    view->setFrame(frame);
    view->setBackgroundColor(platform::Color::clear());
    view->initField();
    return view;
}

void HW_eightView::initField()
{
    heightField_->setRightViewMode(ui::TextFieldViewMode::Always);
    // Always, so the unit shows even before anything is typed.
    weightField_->setRightViewMode(ui::TextFieldViewMode::Always);
    heightField_->setRightView(unitLabel("cm"));
    weightField_->setRightView(unitLabel("kg"));
}

void HW_eightView::loadLayout()
{
    // The card's width is the frame width minus both margins, floored at zero. Its height of 30 +
    // 2×50 + 20 = 150 holds rows at tops 15 and 75, each 50 high.
    const double cardWidth = std::max(0.0, frame().width() - 2 * questionnaire_look::kCardMargin);
    auto card = std::make_shared<ui::View>(ui::Rect(questionnaire_look::kCardMargin, questionnaire_look::kCardMargin,
                                                    cardWidth, 30 + 2 * kRowHeight + 20));
    card->setBackgroundColor(platform::Color::white());
    card->setCornerRadius(4);
    card->setShadow(platform::Color::black(), 0.3, ui::Size{1, 1}, 3);
    addSubview(card);

    // Adds a caption and its field to the card and returns the field. The field starts after the
    // 60-point caption and 5 points below the row top. On a 300-wide card it is 300 − 30 − 60 =
    // 210 wide, and on narrow cards its width is floored at zero.
    auto row = [&](double top, const std::string& caption, const std::string& placeholder) {
        auto label = std::make_shared<ui::Label>(ui::Rect(15, top, kCaptionWidth, kRowHeight));
        label->setText(caption);
        label->setFont(platform::Font::named("STKaiti-SC-Bold", 19));
        label->setTextColor(platform::Color::rgb(62, 170, 193));
        card->addSubview(label);
        auto field = std::make_shared<ui::TextField>(
            ui::Rect(15 + kCaptionWidth, top + 5, std::max(0.0, cardWidth - 30 - kCaptionWidth), kRowHeight - 10));
        field->setPlaceholder(placeholder);
        field->setFont(platform::Font::systemFont(17));
        field->setKeyboardType(ui::KeyboardType::DecimalPad);
        field->setBorderStyle(ui::TextBorderStyle::RoundedRect);
        card->addSubview(field);
        return field;
    };
    heightField_ = row(15, "身高", "请输入身高");
    weightField_ = row(15 + kRowHeight + 10, "体重", "请输入体重");
}
