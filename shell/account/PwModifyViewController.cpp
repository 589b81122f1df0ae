/*
 * Runs a password reset on one screen by sliding a double-width scroll view whose own scrolling is
 * off. The left page holds the phone field, the code field and their buttons. The right page,
 * built only once the code checks out, asks for the new password twice. getCoderClick asks the
 * service for a code and starts a one-second timer that drives startTime's countdown on the code
 * button. The timer is stopped whenever the screen appears, disappears or is destroyed.
 * conFirmBtnClick passes the number, code and password to changeForgottenPassword and closes the
 * screen when it succeeds.
 */
#include "shell/account/PwModifyViewController.h"

#include "foundation/requests/TvHttpTool.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "platform/core/Json.h"
#include "platform/ui/Window.h"
#include "shell/account/AccountForm.h"

using namespace account_form;

namespace {

// A field with a thin light border and a blank 10-point left view, so the text keeps clear of the
// border.
std::shared_ptr<ui::TextField> borderedField(ui::Rect frame, const std::string& placeholder)
{
    auto field = std::make_shared<ui::TextField>(frame);
    field->setBorder(1, platform::Color::white(0.6, 0.3));
    field->setLeftView(std::make_shared<ui::View>(ui::Rect(0, 0, 10, frame.height())));
    field->setLeftViewMode(ui::TextFieldViewMode::Always);
    field->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
    field->setPlaceholder(placeholder);
    return field;
}

// The theme-yellow action button; its title turns light gray while it is pressed.
std::shared_ptr<ui::Button> yellowButton(const std::string& title, ui::Rect frame)
{
    auto button = ui::Button::create(ui::ButtonType::Custom, frame);
    button->setBackgroundColor(kThemeYellow);
    button->setCornerRadius(5);
    button->setTitle(title);
    button->setTitleColor(platform::Color::white());
    button->setTitleColor(platform::Color::lightGray(), ui::ControlStateHighlighted);
    button->titleLabel()->setFont(platform::Font::systemFont(15));
    return button;
}

}  // namespace

PwModifyViewController::PwModifyViewController() : BaseTableViewController(ui::TableViewStyle::Plain)
{
    // The pages start below the navigation bar.
    setEdgesForExtendedLayout(ui::RectEdgeNone);
}

PwModifyViewController::~PwModifyViewController()
{
    stopTimer();
}

std::shared_ptr<PwModifyViewController> PwModifyViewController::self()
{
    return std::static_pointer_cast<PwModifyViewController>(sharedController());
}

void PwModifyViewController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    // Set to 61 because each tick decrements before it shows the count, so the first tick reads
    // 60.
    timeTotal = 61;
    std::weak_ptr<PwModifyViewController> weak = self();
    // Only status 1 gets a 返回 item, which dismisses the screen.
    if (status == 1) {
        navigationItem().setLeftBarButtonItem(ui::BarButtonItem::withTitle("返回", [weak](ui::BarButtonItem&) {
            if (auto screen = weak.lock()) {
                screen->backOn();
            }
        }));
    }
    const ui::Rect screen = ui::Screen::bounds();
    backScrollView = std::make_shared<ui::ScrollView>(ui::Rect(0, 0, screen.width(), screen.height() - 64));
    backScrollView->setBackgroundColor(platform::Color::white());
    // Twice the screen width: the first page starts at x 0 and the second at x = width. With
    // scrolling off, only NextBtnClick moves between them.
    backScrollView->setContentSize({screen.width() * 2, screen.height() - 64});
    backScrollView->setScrollEnabled(false);
    view()->addSubview(backScrollView);
    CreateFieldAndBtn();
}

void PwModifyViewController::viewWillAppear(bool animated)
{
    BaseTableViewController::viewWillAppear(animated);
    stopTimer();
}

void PwModifyViewController::viewWillDisappear(bool animated)
{
    BaseTableViewController::viewWillDisappear(animated);
    stopTimer();
}

void PwModifyViewController::stopTimer()
{
    if (timer) {
        timer->invalidate();
        timer.reset();
    }
}

void PwModifyViewController::backOn()
{
    dismissViewController(true);
}

void PwModifyViewController::CreateFieldAndBtn()
{
    const double w = ui::Screen::bounds().width();
    std::weak_ptr<PwModifyViewController> weak = self();
    inputNumField = borderedField(ui::Rect(15, 25, w - 30, 40), "请输入手机号码");
    inputNumField->setKeyboardType(ui::KeyboardType::NumberPad);
    verificationCodeField = borderedField(ui::Rect(15, inputNumField->bottom() + 17, (w - 30) / 2, 40),
                                          "请输入手机验证码");
    verificationCodeField->setKeyboardType(ui::KeyboardType::NumberPad);
    // On a 375-point screen the phone field ends at 360, and the code field runs from 15 to 187.5.
    // codeX is then 197.5, and the button is 162.5 wide, ending flush with the phone field.
    const double codeX = verificationCodeField->right() + 10;
    getCoderBtn = yellowButton("获取验证码", ui::Rect(codeX, verificationCodeField->top(), inputNumField->right() - codeX, 40));
    getCoderBtn->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto screen = weak.lock()) {
            screen->getCoderClick();
        }
    });
    nextBtn = yellowButton("下一步", ui::Rect(15, verificationCodeField->bottom() + 50, w - 30, 40));
    nextBtn->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto screen = weak.lock()) {
            screen->NextBtnClick();
        }
    });
    for (auto view : std::initializer_list<std::shared_ptr<ui::View>>{inputNumField, verificationCodeField,
                                                                      getCoderBtn, nextBtn}) {
        backScrollView->addSubview(view);
    }
}

void PwModifyViewController::getCoderClick()
{
    const std::string phone = inputNumField->text();
    // If acceptablePhone rejects the number, nothing is sent.
    if (!acceptablePhone(phone)) {
        return;
    }
    showHudInView(*this, *view(), "正在获取");
    getCoderBtn->setEnabled(false);
    std::weak_ptr<PwModifyViewController> weak = self();
    TvHttpTool::requestGETWithURL(
        "home/fp/msg", platform::Json{{"no", phone}},
        [weak, phone](const platform::Json& reply) {
            auto screen = weak.lock();
            if (!screen) {
                return;
            }
            // VertiNum and the button are handed to takeCodeReply. The closure records which
            // number the code went to and starts the countdown.
            takeCodeReply(*screen, reply, screen->getCoderBtn, screen->VertiNum, [&screen, &phone, weak] {
                screen->VertiNumPhone = phone;
                showHint("获取验证码成功");
                // Any running timer is stopped first, so two timers never tick the same countdown.
                screen->stopTimer();
                // The timer captures the screen weakly; a tick after the screen is gone does
                // nothing.
                screen->timer = platform::Timer::scheduled(1.0, true, [weak](platform::Timer&) {
                    if (auto screen = weak.lock()) {
                        screen->startTime();
                    }
                });
            });
        },
        [weak](const platform::HttpError&) {
            // On a network failure the HUD is hidden and no message is shown.
            if (auto screen = weak.lock()) {
                hideHud(*screen);
            }
        });
}

void PwModifyViewController::startTime()
{
    // Starting from 61, the first tick shows 60秒后重发. The 61st tick reaches 0, which enables the
    // button again and resets the count to 61 for the next request.
    --timeTotal;
    // The countdown title is set for the disabled state only, so it shows only while the button is
    // disabled.
    getCoderBtn->setTitle(std::to_string(timeTotal) + "秒后重发", ui::ControlStateDisabled);
    if (timeTotal <= 0) {
        getCoderBtn->setEnabled(true);
        stopTimer();
        getCoderBtn->setTitle("获取验证码", ui::ControlStateNormal);
        timeTotal = 61;
    }
}

void PwModifyViewController::NextBtnClick()
{
    if (inputNumField->text().empty()) {
        showAlert("请输入手机号码");
        return;
    }
    // The typed code must match the one received (VertiNum), and the number must be the one the
    // code was sent to (VertiNumPhone).
    if (!acceptableCode(verificationCodeField->text(), inputNumField->text(), VertiNum, VertiNumPhone)) {
        return;
    }
    // The second page is built before the slide, so it is in place while the offset animates.
    CreateNewFieldAndBtn();
    backScrollView->setContentOffset({ui::Screen::bounds().width(), 0}, true);
    std::weak_ptr<PwModifyViewController> weak = self();
    // The first page's views come off a second later, after the slide. The fields stay in their
    // members because conFirmBtnClick still reads them.
    platform::RunLoop::main().postDelayed(1.0, [weak] {
        if (auto screen = weak.lock()) {
            screen->RemoveField();
        }
    });
}

void PwModifyViewController::CreateNewFieldAndBtn()
{
    const double w = ui::Screen::bounds().width();
    std::weak_ptr<PwModifyViewController> weak = self();
    // The x position is offset by the screen width, which puts these views on the second page.
    NewPwField = borderedField(ui::Rect(w + 15, 25, w - 30, 40), "新密码   6-20个字符");
    NewPwField->setSecureTextEntry(true);
    NewPwField->setClearButtonMode(ui::TextFieldViewMode::Always);
    ConfirmPwField = borderedField(ui::Rect(w + 15, NewPwField->bottom() + 17, w - 30, 40), "再次输入新密码   6-20个字符");
    ConfirmPwField->setSecureTextEntry(true);
    ConfirmPwField->setClearButtonMode(ui::TextFieldViewMode::Always);
    ConfirmModifyBtn = yellowButton("确认修改", ui::Rect(w + 15, ConfirmPwField->bottom() + 50, w - 30, 40));
    ConfirmModifyBtn->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto screen = weak.lock()) {
            screen->conFirmBtnClick();
        }
    });
    backScrollView->addSubview(NewPwField);
    backScrollView->addSubview(ConfirmPwField);
    backScrollView->addSubview(ConfirmModifyBtn);
}

void PwModifyViewController::RemoveField()
{
    inputNumField->removeFromSuperview();
    verificationCodeField->removeFromSuperview();
    getCoderBtn->removeFromSuperview();
    nextBtn->removeFromSuperview();
}

void PwModifyViewController::conFirmBtnClick()
{
    const std::string password = NewPwField->text();
    if (!acceptableNewPassword(password)) {
        return;
    }
    if (password != ConfirmPwField->text()) {
        showAlert("俩次输入密码不一致");
        return;
    }
    std::weak_ptr<PwModifyViewController> weak = self();
    // The number and code come from the first page's fields, which are out of view but still held.
    changeForgottenPassword(*this, inputNumField->text(), verificationCodeField->text(), password, [weak] {
        if (auto screen = weak.lock()) {
            screen->popViewCtl();
        }
    });
}

void PwModifyViewController::popViewCtl()
{
    // `keep` holds the controller alive while it dismisses or pops itself.
    auto keep = sharedController();
    // Status 1 dismisses the screen; any other status pops its navigation stack to the root.
    if (status == 1) {
        dismissViewController(true);
    } else if (auto nav = navigationController()) {
        nav->popToRootViewController(true);
    }
}
