#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "foundation/input/KeyboardFit.h"
#include "platform/core/JsonFwd.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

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

// Puts the SMS-code button at the right end of a form row and adds it.
void addCodeButton(ui::TableViewCell& cell, const std::shared_ptr<ui::Button>& button, double rowWidth);
// Puts the password eye at the right end of a form row and adds it.
void addEyeButton(ui::TableViewCell& cell, const std::shared_ptr<ui::Button>& eye, double rowWidth);
// Flips the eye; the password field hides its text while the eye is in
// `hiddenWhenSelected`'s state.
void flipEye(ui::Button& eye, ui::TextField* field, bool hiddenWhenSelected);

// The phone number of an account (to register, to send a code to, to reset
// or to log in) must be given ("请输入手机号码") and be a mobile number
// (account_rules::isMobileNumber; else `wrongMessage`); alerts the first fault.
bool acceptablePhone(const std::string& phone, const std::string& wrongMessage = "请输入正确格式的手机号码");
// The code typed for `phone` must be given and be the one the service sent
// to that very number (`sentCode` to `sentPhone`); alerts the first fault.
bool acceptableCode(const std::string& code, const std::string& phone, const std::optional<std::string>& sentCode,
                    const std::string& sentPhone);
// Takes the reply to an SMS-code request. On success runs `started` and keeps
// the code the service sent in `code`; otherwise alerts the reply's message
// and enables the code button again. Either way the progress overlay goes.
void takeCodeReply(ui::ViewController& screen, const platform::Json& reply, const std::shared_ptr<ui::Button>& button,
                   std::optional<std::string>& code, const std::function<void()>& started);

// A password must be given (a blank one is none: `emptyMessage`) and be 6
// to 20 characters long ("请输入6-20个字符"); alerts the first fault.
bool acceptablePassword(const std::string& password, const std::string& emptyMessage);
// The same for a new password ("请输入新密码" when there is none).
bool acceptableNewPassword(const std::string& password);
// Sets the new password of the account of `phone`, with the code the service
// sent to it, with the screen's progress overlay up. On success hints
// "修改成功" and runs `done` a second later; otherwise alerts "修改失败".
void changeForgottenPassword(ui::ViewController& screen, const std::string& phone, const std::string& code,
                             const std::string& password, std::function<void()> done);

// A screen built around a grouped form table, which the screen itself serves
// as data source and delegate. The content starts below the navigation bar;
// rows are 50 high.
class FormScreen : public ui::ViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

protected:
    FormScreen();
    // A grey grouped table filling the view and following its size, added to it.
    std::shared_ptr<ui::TableView> addFormTable();
    // Pops the screen from its navigation stack.
    void popFromNavigation();
    // From now on, with the keyboard up, `form` ends at the keyboard's bar and
    // scrolls so that what `target` names for the input being typed in (the
    // button the member needs next) sits whole above the bar. `target` is
    // called only while the screen lives.
    void fitToKeyboard(const std::shared_ptr<ui::TableView>& form, KeyboardFit::Target target);

private:
    KeyboardFit keyboardFit_;
};

// The screen's typed references for callbacks, which only ever hold it weakly.
template <class Screen>
class FormScreenOf : public FormScreen {
protected:
    std::shared_ptr<Screen> self() { return std::static_pointer_cast<Screen>(sharedController()); }

    // Calls `method` on the screen if it still lives.
    std::function<void()> whileAlive(void (Screen::*method)())
    {
        std::weak_ptr<Screen> weak = self();
        return [weak, method] {
            if (auto screen = weak.lock()) {
                (screen.get()->*method)();
            }
        };
    }
    // Each tap of the button calls `method` on the screen while it lives.
    void onTouch(ui::Button& button, void (Screen::*method)())
    {
        button.addAction(ui::ControlEventTouchUpInside, [run = whileAlive(method)](ui::Control&) { run(); });
    }
    // The same, handing the method the tapped button.
    void onTouch(ui::Button& button, void (Screen::*method)(ui::Button&))
    {
        std::weak_ptr<Screen> weak = self();
        button.addAction(ui::ControlEventTouchUpInside, [weak, method](ui::Control& sender) {
            if (auto screen = weak.lock()) {
                (screen.get()->*method)(static_cast<ui::Button&>(sender));
            }
        });
    }
};

}  // namespace account_form
