/*
 * Lays a multi-line placeholder label over the text view and hides it whenever the view holds
 * text. The label's visibility is refreshed on the platform's text-change note for this view and
 * on every setText.
 */
#include "foundation/input/MyTextView.h"

#include "platform/ui/Window.h"

MyTextView::MyTextView(ui::Rect frame) : TextView(frame)
{
    setBackgroundColor(platform::Color::clear());
    placehoderLabel_ = std::make_shared<ui::Label>();
    placehoderLabel_->setNumberOfLines(0);
    placehoderLabel_->setBackgroundColor(platform::Color::clear());
    addSubview(placehoderLabel_);
    // The setters pass colour and font on to the label; a font change also asks for a new layout.
    setPlacehoderColor(platform::Color::gray());
    setFont(platform::Font::systemFont(15));
    changeToken_ = platform::NotificationCenter::defaultCenter().observe(
        this, ui::kTextViewTextDidChangeNotification, [this](const platform::Notification& note) {
            const auto* sender = std::any_cast<ui::View*>(&note.object);
            if (sender && *sender == static_cast<ui::View*>(this)) {
                textDidChange();
            }
        });
}

void MyTextView::layoutSubviews()
{
    TextView::layoutSubviews();
    // The width comes from the screen, less 5 points on each side, not from the view: on a
    // 375-point screen the label is 365 wide, placed at (5, 7).
    const double width = ui::Screen::bounds().width() - 2 * 5;
    const double height = placehoderLabel_->sizeThatFits({width, 1e6}).height;
    placehoderLabel_->setFrame(ui::Rect(5, 7, width, height));
}

void MyTextView::textDidChange()
{
    placehoderLabel_->setHidden(!TextView::text().empty());
}

void MyTextView::setText(const std::string& text)
{
    TextView::setText(text);
    textDidChange();
}

void MyTextView::setFont(const platform::Font& font)
{
    TextView::setFont(font);
    placehoderLabel_->setFont(font);
    setNeedsLayout();
}

void MyTextView::setPlacehoder(const std::string& text)
{
    placehoder_ = text;
    placehoderLabel_->setText(text);
    setNeedsLayout();
}

void MyTextView::setPlacehoderColor(const platform::Color& color)
{
    placehoderColor_ = color;
    placehoderLabel_->setTextColor(color);
}
