/*
 * Builds the name step's card in code: a white rounded card inset by the shared card margin,
 * holding an aspect-filled picture above a grey text field. initWithFrame runs the layout first,
 * then adds the card's shadow, a picture picked at random and the field's left padding.
 */
#include "impressions/questionnaire/UserNameView.h"

#include <algorithm>
#include <cstdio>

#include "impressions/questionnaire/QuestionnaireLook.h"
#include "platform/core/Random.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"

namespace {

// The three paddings stack with the picture and the field, so the card is 12 + 190 + 12 + 50 + 12
// = 276 points tall.
constexpr double kCardPadding = 12;
constexpr double kPictureHeight = 190;
constexpr double kFieldHeight = 50;

}  // namespace

UserNameView::UserNameView(ui::Rect frame) : ui::View(frame) {}

std::string UserNameView::pictureNameForNumber(uint32_t number)
{
    char name[16];
    // The modulo keeps the digit in 0…9 before the cast, so even 4294967295 gives "5.jpg" and the
    // name fits the buffer.
    std::snprintf(name, sizeof name, "%d.jpg", int(number % 10));
    return name;
}

std::shared_ptr<UserNameView> UserNameView::initWithFrame(ui::Rect frame)
{
    auto view = std::make_shared<UserNameView>(frame);
    // loadLayout reads frame() for its widths, so it relies on the constructor having already set
    // the frame.
    view->loadLayout();
    view->setFrame(frame);
    view->setBackgroundColor(platform::Color::clear());

    view->showIamge_->setImage(platform::Image::named(pictureNameForNumber(platform::arc4random())));

    view->bgView_->setShadow(platform::Color::black(), 0.3, ui::Size{1, 1}, 3);

    // The spacer is kLeftInset wide and as tall as the field; mode Always keeps the indent while
    // editing and while the field is empty.
    auto spacer = std::make_shared<ui::View>(ui::Rect(0, 0, kLeftInset, kFieldHeight));
    view->userNameText_->setLeftView(spacer);
    view->userNameText_->setLeftViewMode(ui::TextFieldViewMode::Always);
    return view;
}

void UserNameView::loadLayout()
{
    // Both widths clamp at zero, so a frame narrower than the margins gives an empty card instead
    // of negative sizes.
    const double cardWidth = std::max(0.0, frame().width() - 2 * questionnaire_look::kCardMargin);
    const double innerWidth = std::max(0.0, cardWidth - 2 * kCardPadding);
    bgView_ = std::make_shared<ui::View>(ui::Rect(questionnaire_look::kCardMargin, questionnaire_look::kCardMargin,
                                                  cardWidth, kCardPadding * 3 + kPictureHeight + kFieldHeight));
    bgView_->setBackgroundColor(platform::Color::white());
    bgView_->setCornerRadius(4);
    addSubview(bgView_);

    showIamge_ = std::make_shared<ui::ImageView>(ui::Rect(kCardPadding, kCardPadding, innerWidth, kPictureHeight));
    showIamge_->setContentMode(platform::ContentMode::AspectFill);
    // AspectFill can overflow the frame; clipping keeps the picture inside its slot on the card.
    showIamge_->setClipsToBounds(true);
    bgView_->addSubview(showIamge_);

    // y = 12 * 2 + 190 = 214 puts the field one padding below the picture.
    userNameText_ = std::make_shared<ui::TextField>(
        ui::Rect(kCardPadding, kCardPadding * 2 + kPictureHeight, innerWidth, kFieldHeight));
    userNameText_->setPlaceholder("请输入你的名字");
    userNameText_->setFont(platform::Font::systemFont(17));
    userNameText_->setBackgroundColor(platform::Color::rgb(245, 245, 245));
    userNameText_->setCornerRadius(4);
    userNameText_->setReturnKeyType(ui::ReturnKeyType::Done);
    bgView_->addSubview(userNameText_);
}
