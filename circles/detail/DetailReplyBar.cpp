/*
 * Builds the plain reply bar and forwards its two buttons to the callbacks the topic page sets.
 * Every horizontal position comes from the width of the frame passed in. Below the bar is a strip
 * holding only the three-photo limit label. The bar stores no photos, so clearing them just
 * reports an empty list. Tapping the photo button toggles its selected state and reports it;
 * sending drops the keyboard, deselects the photo button and calls didClickPostButton.
 */
#include "circles/detail/DetailReplyBar.h"

#include "platform/graphics/Image.h"

DetailReplyBar::DetailReplyBar(ui::Rect frame) : ui::View(frame)
{
    // With w 320, the text input spans x 64 to 260 and the send button 265 to 315.
    const double w = frame.width();
    setBackgroundColor(platform::Color::white());

    containerView = std::make_shared<ui::View>(ui::Rect(0, 0, w, kBarHeight));
    containerView->setBackgroundColor(platform::Color::rgb(241, 241, 241));
    addSubview(containerView);
    auto line = std::make_shared<ui::View>(ui::Rect(0, 0, w, 0.5));
    line->setBackgroundColor(platform::Color::rgb(202, 202, 202));
    containerView->addSubview(line);

    imageChooseBtn = ui::Button::create(ui::ButtonType::Custom, ui::Rect(10, 8, 40, 40));
    imageChooseBtn->setImage(platform::Image::named("community_detail_comment_pic"));
    imageChooseBtn->setImage(platform::Image::named("community_detail_comment_pic_pressed"), ui::ControlStateHighlighted);
    // Capturing this directly is fine here because the button is held by the bar's own view tree.
    imageChooseBtn->addAction(ui::ControlEventTouchUpInside, [this](ui::Control&) { addImageForReply(); });
    containerView->addSubview(imageChooseBtn);

    // The input grows from one line to five, then scrolls.
    textView = std::make_shared<ui::ExpandingTextView>(ui::Rect(64, 10, w - 124, 35));
    textView->setScrollable(true);
    textView->setContentInset(ui::EdgeInsets{0, 5, 0, 5});
    textView->setMinNumberOfLines(1);
    textView->setMaxNumberOfLines(5);
    textView->setCornerRadius(5);
    textView->setFont(platform::Font::systemFont(15));
    textView->setBackgroundColor(platform::Color::white());
    textView->setPlaceholder("都别闹，听朕说一句");
    containerView->addSubview(textView);

    doneBtn = ui::Button::create(ui::ButtonType::Custom, ui::Rect(w - 55, 13, 50, 30));
    doneBtn->setTitle("发送");
    doneBtn->setTitleColor(platform::Color::black());
    doneBtn->setTitleColor(platform::Color::lightGray(), ui::ControlStateHighlighted);
    doneBtn->setTitleColor(platform::Color::red(), ui::ControlStateDisabled);
    doneBtn->setCornerRadius(5);
    doneBtn->titleLabel()->setFont(platform::Font::boldSystemFont(17));
    doneBtn->addAction(ui::ControlEventTouchUpInside, [this](ui::Control&) { resignTextView(); });
    containerView->addSubview(doneBtn);

    // The label is centred horizontally and sits 60 points below the bar's bottom, at y 115.
    photoCountLabel = std::make_shared<ui::Label>(ui::Rect((w - 100) / 2, kBarHeight + 60, 100, 20));
    photoCountLabel->setText("最多只能选择三张");
    photoCountLabel->setFont(platform::Font::systemFont(12));
    photoCountLabel->setTextColor(platform::Color::rgb(155, 155, 155));
    photoCountLabel->setTextAlignment(platform::TextAlignment::Center);
    addSubview(photoCountLabel);
}

void DetailReplyBar::clearChooseImage()
{
    if (photosCountBlock) {
        // Reports an empty list; nothing is reported when no callback is set.
        photosCountBlock({});
    }
}

void DetailReplyBar::addImageForReply()
{
    textView->resignFirstResponder();
    // The callback receives the state after the toggle.
    imageChooseBtn->setSelected(!imageChooseBtn->isSelected());
    if (didClickImageButton) {
        didClickImageButton(imageChooseBtn->isSelected());
    }
}

void DetailReplyBar::resignTextView()
{
    textView->resignFirstResponder();
    // The photo button is deselected without didClickImageButton being called.
    imageChooseBtn->setSelected(false);
    if (didClickPostButton) {
        didClickPostButton();
    }
}
