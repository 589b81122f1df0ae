/*
 * Provides small builders for account forms. They produce a reusable table cell cleared of added
 * views, styled buttons and text fields, a cancel bar-item pair and a one-button alert. There are
 * also helpers to centre, size and measure text. The functions share no state. formCell relies on
 * clearRowContent, so a reused cell starts with only its standard labels and image.
 */
#include "shell/AccountForm.h"

#include "platform/ui/AlertView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextUtil.h"

namespace account_form {

std::shared_ptr<ui::TableViewCell> formCell(ui::TableView& table)
{
    auto cell = table.dequeueReusableCell(kCellIdentifier);
    if (!cell) {
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Value1, kCellIdentifier);
    }
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    clearRowContent(*cell);
    return cell;
}

void clearRowContent(ui::TableViewCell& cell)
{
    auto content = cell.contentView();
    // The subviews are copied first, because removing views changes the content view's list during
    // the loop.
    auto subviews = content->subviews();
    for (const auto& view : subviews) {
        // Only the text label, image view and, when the cell has one, the detail label survive.
        // Every other added view is removed.
        bool standard = view.get() == cell.textLabel() || view.get() == cell.imageView() ||
                        (cell.detailTextLabel() && view.get() == cell.detailTextLabel());
        if (!standard) {
            view->removeFromSuperview();
        }
    }
}

std::shared_ptr<ui::Button> titledButton(const std::string& title, const platform::Font& font,
                                         const platform::Color& titleColor)
{
    auto button = ui::Button::create(ui::ButtonType::Custom);
    button->setTitle(title);
    button->titleLabel()->setFont(font);
    button->setTitleColor(titleColor);
    return button;
}

std::shared_ptr<ui::Button> mainButton(const std::string& title, double fontSize, double cornerRadius)
{
    // A bold white title on the theme yellow, with the given corner radius.
    auto button = titledButton(title, platform::Font::boldSystemFont(fontSize), platform::Color::white());
    button->setBackgroundColor(kThemeYellow);
    button->setCornerRadius(cornerRadius);
    return button;
}

std::shared_ptr<ui::Button> eyeButton(const std::string& normalImage, const std::string& selectedImage)
{
    auto button = ui::Button::create(ui::ButtonType::Custom);
    button->setImage(platform::Image::named(normalImage), ui::ControlStateNormal);
    button->setImage(platform::Image::named(selectedImage), ui::ControlStateSelected);
    // Starts selected, so the selected-state image shows first.
    button->setSelected(true);
    button->setSize({30, 30});
    return button;
}

std::shared_ptr<ui::TextField> formField(ui::Rect frame, const std::string& placeholder)
{
    auto field = std::make_shared<ui::TextField>(frame);
    field->setFont(platform::Font::boldSystemFont(15));
    field->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
    field->setPlaceholder(placeholder);
    return field;
}

std::vector<ui::BarButtonItemPtr> cancelItems(double width, std::function<void()> action)
{
    auto button = ui::Button::create(ui::ButtonType::System, ui::Rect(0, 0, width, 20));
    button->setTitle("取消");
    button->setTitleColor(platform::Color::black());
    // A null action is allowed, and the tap then does nothing.
    button->addAction(ui::ControlEventTouchUpInside, [action = std::move(action)](ui::Control&) {
        if (action) {
            action();
        }
    });
    // A zero-width fixed space comes before the custom button.
    return {ui::BarButtonItem::fixedSpace(0), ui::BarButtonItem::withCustomView(button)};
}

void showAlert(const std::string& message)
{
    auto alert = ui::AlertView::create("提示", message, {}, std::string("确定"));
    alert->show();
}

void placeCentred(ui::View& view, double centreX, double centreY, ui::Size size)
{
    // Example: centre (100, 50) and size 40×20 give the frame (80, 40, 40, 20).
    view.setFrame(ui::Rect(centreX - size.width / 2, centreY - size.height / 2, size.width, size.height));
}

ui::Size fittingSize(const ui::View& view)
{
    // A text link is as large as its title.
    if (auto* button = dynamic_cast<const ui::Button*>(&view); button && !button->currentTitle().empty()) {
        // The million-point bounds leave the size practically unconstrained. A button with a title
        // is measured by its title label alone.
        return button->titleLabel()->sizeThatFits({1e6, 1e6});
    }
    return view.sizeThatFits({1e6, 1e6});
}

size_t textLength(const std::string& text)
{
    // Counts UTF-16 code units, so a character outside the basic plane counts as 2 and "你好" counts
    // as 2.
    return ui::utf16Length(text);
}

}  // namespace account_form
