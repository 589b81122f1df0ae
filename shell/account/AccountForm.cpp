/*
 * Implements the shared pieces of the account forms: row recycling, button and field factories,
 * alerts, geometry helpers, the phone, code and password checks, SMS-code reply handling, the
 * forgotten-password request and the FormScreen base. Each check alerts the first fault it finds
 * and returns false, so callers stop at the first false. Network callbacks hold the screen weakly
 * and hide the progress overlay whether the reply arrives or the transport fails.
 */
#include "shell/account/AccountForm.h"

#include "foundation/requests/TvHttpTool.h"
#include "foundation/requests/TvReply.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "foundation/text/BlankText.h"
#include "platform/core/AccountRules.h"
#include "platform/core/Json.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextUtil.h"

namespace account_form {

std::shared_ptr<ui::TableViewCell> formCell(ui::TableView& table)
{
    // A recycled row comes back with the previous use's controls, which are stripped below; a new
    // row is made only when none is free.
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
    // Iterates over a local copy of the list, because removing a view changes the content view's
    // subviews.
    auto subviews = content->subviews();
    for (const auto& view : subviews) {
        // The detail label may be null, so it is compared only when present.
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
    // Starts selected, so the selected picture shows first.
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
    // The action is moved into the button's handler; an empty function makes taps do nothing.
    button->addAction(ui::ControlEventTouchUpInside, [action = std::move(action)](ui::Control&) {
        if (action) {
            action();
        }
    });
    return {ui::BarButtonItem::fixedSpace(0), ui::BarButtonItem::withCustomView(button)};
}

void showAlert(const std::string& message)
{
    auto alert = ui::AlertView::create("提示", message, {}, std::string("确定"));
    alert->show();
}

void placeCentred(ui::View& view, double centreX, double centreY, ui::Size size)
{
    // For example, centre (100, 50) with size 40 by 20 gives the frame x 80, y 40, 40 by 20.
    view.setFrame(ui::Rect(centreX - size.width / 2, centreY - size.height / 2, size.width, size.height));
}

ui::Size fittingSize(const ui::View& view)
{
    // A text link is as large as its title.
    if (auto* button = dynamic_cast<const ui::Button*>(&view); button && !button->currentTitle().empty()) {
        // The 1e6 by 1e6 limit leaves the size effectively unbounded, so this is the title's
        // natural size.
        return button->titleLabel()->sizeThatFits({1e6, 1e6});
    }
    return view.sizeThatFits({1e6, 1e6});
}

size_t textLength(const std::string& text)
{
    return ui::utf16Length(text);
}

void addCodeButton(ui::TableViewCell& cell, const std::shared_ptr<ui::Button>& button, double rowWidth)
{
    // The button goes in the same place as the reset form's code button: 100 by 40, spanning
    // rowWidth - 114 to rowWidth - 14, centred 26 down in a 50-high row.
    placeCentred(*button, rowWidth - 14 - 50, 25 + 1, {100, 40});
    cell.contentView()->addSubview(button);
}

void addEyeButton(ui::TableViewCell& cell, const std::shared_ptr<ui::Button>& eye, double rowWidth)
{
    // The eye ends 20 from the right edge and is centred 27 down.
    placeCentred(*eye, rowWidth - 20 - eye->width() / 2, 25 + 2, eye->size());
    cell.contentView()->addSubview(eye);
}

void flipEye(ui::Button& eye, ui::TextField* field, bool hiddenWhenSelected)
{
    eye.setSelected(!eye.isSelected());
    if (field) {
        // The text is hidden when the new selection equals hiddenWhenSelected; with false, a
        // selected eye shows the text and a deselected one hides it.
        field->setSecureTextEntry(eye.isSelected() == hiddenWhenSelected);
    }
}

bool acceptablePhone(const std::string& phone, const std::string& wrongMessage)
{
    if (phone.empty()) {
        showAlert("请输入手机号码");
        return false;
    }
    if (!account_rules::isMobileNumber(phone)) {
        showAlert(wrongMessage);
        return false;
    }
    return true;
}

bool acceptableCode(const std::string& code, const std::string& phone, const std::optional<std::string>& sentCode,
                    const std::string& sentPhone)
{
    if (code.empty()) {
        showAlert("请输入手机短信验证码");
        return false;
    }
    // Also fails when no code has been sent yet, or when the phone was changed after the code went
    // out, even if the typed code matches.
    if (!sentCode || code != *sentCode || phone != sentPhone) {
        showAlert("输入验证码错误，请重新输入");
        return false;
    }
    return true;
}

void takeCodeReply(ui::ViewController& screen, const platform::Json& reply, const std::shared_ptr<ui::Button>& button,
                   std::optional<std::string>& code, const std::function<void()>& started)
{
    // Any non-zero success counts as sent; the reply's message is kept as the code that
    // acceptableCode compares against.
    if (TvReply::intValue(reply, "success") != 0) {
        started();
        code = TvReply::text(reply, "message");
    } else {
        showAlert(TvReply::text(reply, "message").value_or(""));
        // This lets the user ask again after a refusal.
        button->setEnabled(true);
    }
    hideHud(screen);
}

bool acceptablePassword(const std::string& password, const std::string& emptyMessage)
{
    // A password that isBlankText accepts gets the empty alert, before its length is checked.
    if (isBlankText(password)) {
        showAlert(emptyMessage);
        return false;
    }
    if (!account_rules::isPasswordLength(password)) {
        showAlert("请输入6-20个字符");
        return false;
    }
    return true;
}

bool acceptableNewPassword(const std::string& password)
{
    return acceptablePassword(password, "请输入新密码");
}

void changeForgottenPassword(ui::ViewController& screen, const std::string& phone, const std::string& code,
                             const std::string& password, std::function<void()> done)
{
    showHudInView(screen, *screen.view(), "正在修改");
    std::weak_ptr<ui::ViewController> weak = screen.sharedController();
    TvHttpTool::requestGETWithURL(
        "home/fp/change", platform::Json{{"no", phone}, {"new", password}, {"code", code}},
        [weak, done = std::move(done)](const platform::Json& reply) {
            auto screen = weak.lock();
            if (!screen) {
                return;
            }
            // Only exactly 1 means success here.
            if (TvReply::intValue(reply, "success") == 1) {
                showHint("修改成功");
                // done is posted only if the screen still lives at reply time; done itself then
                // runs with no further check.
                platform::RunLoop::main().postDelayed(1.0, done);
            } else {
                showAlert("修改失败");
            }
            hideHud(*screen);
        },
        [weak](const platform::HttpError&) {
            if (auto screen = weak.lock()) {
                hideHud(*screen);
            }
        });
}

FormScreen::FormScreen()
{
    // The form starts below the navigation bar.
    setEdgesForExtendedLayout(ui::RectEdgeNone);
}

double FormScreen::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    return 50;
}

std::shared_ptr<ui::TableView> FormScreen::addFormTable()
{
    auto table = std::make_shared<ui::TableView>(view()->bounds(), ui::TableViewStyle::Grouped);
    table->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    table->setBackgroundColor(kTableGrey);
    // The aliasing pointers share ownership of the screen while pointing at its table interfaces;
    // handed over as weak, they never keep it alive.
    auto me = sharedController();
    table->setDataSource(std::weak_ptr<ui::TableViewDataSource>(std::shared_ptr<ui::TableViewDataSource>(me, this)));
    table->setDelegate(std::weak_ptr<ui::TableViewDelegate>(std::shared_ptr<ui::TableViewDelegate>(me, this)));
    view()->addSubview(table);
    return table;
}

void FormScreen::fitToKeyboard(const std::shared_ptr<ui::TableView>& form, KeyboardFit::Target target)
{
    keyboardFit_.attach(*this, form, std::move(target));
}

void FormScreen::popFromNavigation()
{
    // This strong reference keeps the screen alive until the method returns, even once the pop
    // releases the stack's hold on it.
    auto keep = sharedController();
    if (auto nav = navigationController()) {
        nav->popViewController(true);
    }
}

}  // namespace account_form
