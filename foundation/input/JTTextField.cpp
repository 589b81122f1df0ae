/*
 * Builds a white text field with left padding and a thin image view drawn as a bottom separator;
 * layoutSubviews sizes both once they exist.
 */
#include "foundation/input/JTTextField.h"

JTTextField::JTTextField(ui::Rect frame, std::weak_ptr<ui::TextFieldDelegate> delegate,
                         const std::string& placeholder, double leftInset, bool separator, double corner,
                         const platform::Color& separatorColor)
    : TextField(frame), leftInset_(leftInset), separator_(separator)
{
    setBackgroundColor(platform::Color::white());
    setPlaceholder(placeholder);
    setDelegate(std::move(delegate));
    setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
    setLeftView(std::make_shared<ui::View>(ui::Rect(0, 0, leftInset, 1)));
    setLeftViewMode(ui::TextFieldViewMode::Always);
    setAutocapitalizationType(0);
    if (corner != 0) {
        setCornerRadius(corner);
        setClipsToBounds(true);
    }
    // Replaces the padding view set above; layoutSubviews gives it a width of leftInset plus 10.
    leftV_ = std::make_shared<ui::View>();
    setLeftView(leftV_);
    separatorView_ = std::make_shared<ui::ImageView>();
    separatorView_->setBackgroundColor(separatorColor);
    addSubview(separatorView_);
}

void JTTextField::layoutSubviews()
{
    if (!leftV_ || !separatorView_) {  // still being built
        TextField::layoutSubviews();
        return;
    }
    TextField::layoutSubviews();
    if (leftInset_ > 0) {
        if (leftViewMode() != ui::TextFieldViewMode::Always) {
            setLeftViewMode(ui::TextFieldViewMode::Always);
        }
        leftV_->setFrame(ui::Rect(0, 0, leftInset_ + 10, 1));
    }
    if (separator_) {
        const double x = frame().x();
        // Inset from both sides by the field's own x: a field at x 15 and 345 wide gets a line
        // from 15 to 330.
        separatorView_->setFrame(ui::Rect(x, height() - 1, width() - 2 * x, 1));
        separatorView_->setAlpha(0.3);
    }
}
