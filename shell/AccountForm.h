#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

// What the account screens share: their colours, the form rows they build
// on grouped tables, their buttons and their one-button alerts.
namespace account_form {

inline const platform::Color kThemeYellow = platform::Color::rgb(248, 215, 28);
inline const platform::Color kTextGrey = platform::Color::rgb(112, 112, 112);
inline const platform::Color kTableGrey = platform::Color::rgb(242, 242, 242);
inline const platform::Color kRuleGrey = platform::Color::rgb(175, 175, 175);
inline const platform::Color kCaptionGrey = platform::Color::rgb(151, 151, 151);
inline const platform::Color kChoiceGrey = platform::Color::rgb(74, 74, 74);
// A header or footer of (next to) no height.
constexpr double kNoHeight = 1e-11;
// Reuse identifier of every form row.
inline const std::string kCellIdentifier = "CellIn";

// A form row: value-1 style, no selection highlight, and none of the
// controls an earlier use put into it.
std::shared_ptr<ui::TableViewCell> formCell(ui::TableView& table);
// Removes the controls a row was given; the row's own label and picture stay.
void clearRowContent(ui::TableViewCell& cell);

// A custom button with a title.
std::shared_ptr<ui::Button> titledButton(const std::string& title, const platform::Font& font,
                                         const platform::Color& titleColor);
// The yellow main button of a form.
std::shared_ptr<ui::Button> mainButton(const std::string& title, double fontSize, double cornerRadius);
// The eye that shows or hides a password: a picture per state, selected at first.
std::shared_ptr<ui::Button> eyeButton(const std::string& normalImage, const std::string& selectedImage);
// A text input of the forms (bold 15, clear button while editing).
std::shared_ptr<ui::TextField> formField(ui::Rect frame, const std::string& placeholder);
// The left bar items: a fixed space of width 0, then a black "取消" button.
std::vector<ui::BarButtonItemPtr> cancelItems(double width, std::function<void()> action);

// A platform alert titled "提示" with the message and the one button "确定".
void showAlert(const std::string& message);

// Puts a view with its centre at (x, y) and the given size.
void placeCentred(ui::View& view, double centreX, double centreY, ui::Size size);
// The natural size of a view; a titled button is as large as its title.
ui::Size fittingSize(const ui::View& view);

// Text length as the platform counts it (UTF-16 units).
size_t textLength(const std::string& text);

}  // namespace account_form
