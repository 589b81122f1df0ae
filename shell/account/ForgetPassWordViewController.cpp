/*
 * Runs the password reset. Section 0 holds the phone and code rows, section 1 holds the new
 * password, and the submit button sits under the table. SecurityMessage checks the number and asks
 * the service for a code; the closure it hands to takeCodeReply records that number in
 * VertiNumPhone and starts a 60-second countdown on the code button. getSubmitNewPWbtn checks the
 * phone, the code and the password, then passes them to changeForgottenPassword with popViewCtl as
 * its completion. Fields are made once and reused, so rebuilt rows keep what was typed.
 */
#include "shell/account/ForgetPassWordViewController.h"

#include "foundation/controls/ButtonExtension.h"
#include "foundation/requests/TvHttpTool.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "platform/core/AccountRules.h"
#include "platform/core/Json.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "shell/account/AccountForm.h"

using namespace account_form;

namespace {

// Between the form's last row and 提交.
constexpr double kSubmitGap = 40;

}  // namespace

bool ForgetPassWordViewController::checkTel(const std::string& text)
{
    return account_rules::isMobileNumber(text);
}

void ForgetPassWordViewController::viewDidLoad()
{
    // AllController builds the table first, because fitToKeyboard needs it.
    AllController();
    CreateNavigation();
    // After the number the code is asked for; after the code and the new
    // password the reset is sent.
    fitToKeyboard(forgetpwtable, [this](ui::View& input) -> ui::View* {
        return &input == inputNumField.get() ? securityMessage.get() : submit_.get();
    });
}

void ForgetPassWordViewController::CreateNavigation()
{
    // A 30-point cancel item that pops this screen.
    navigationItem().setLeftBarButtonItems(cancelItems(30, whileAlive(&ForgetPassWordViewController::getCancelView)));
}

void ForgetPassWordViewController::getCancelView()
{
    popFromNavigation();
}

void ForgetPassWordViewController::AllController()
{
    forgetpwtable = addFormTable();
    CreateLogin();
}

void ForgetPassWordViewController::CreateLogin()
{
    submit_ = mainButton("提交", 17, 8);
    onTouch(*submit_, &ForgetPassWordViewController::getSubmitNewPWbtn);
    forgetpwtable->addSubview(submit_);
}

void ForgetPassWordViewController::viewDidLayoutSubviews()
{
    if (!submit_) {
        return;
    }
    const double w = view()->bounds().width();
    // Right under the form, not at the page's middle: on a short screen the
    // keyboard's bar would cover it while the member types.
    const double top = forgetpwtable->rectForSection(1).maxY() + kSubmitGap;
    // Spans x 14 to w - 16 and is 50 points tall; for example, if section 1 ends at y 180, the
    // button's top is at 220.
    submit_->setFrame(ui::Rect(14, top, w - 30, 50));
}

int ForgetPassWordViewController::numberOfSectionsInTableView(ui::TableView&)
{
    return 2;
}

int ForgetPassWordViewController::numberOfRowsInSection(ui::TableView&, int section)
{
    // Section 0 has the phone and code rows; section 1 has only the password row.
    return section == 0 ? 2 : 1;
}

std::shared_ptr<ui::TableViewCell> ForgetPassWordViewController::cellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    auto cell = formCell(tableView);
    const double w = ui::Screen::bounds().width();
    if (indexPath.section == 0 && indexPath.row == 0) {
        if (!inputNumField) {
            // Each field is made once and kept in a member, so typed text survives a rebuilt row
            // and the submit step can read it.
            inputNumField = formField(ui::Rect(20, 0, w - 30, 50), "输入您注册时的手机号");
            inputNumField->setKeyboardType(ui::KeyboardType::NumberPad);
        }
        cell->contentView()->addSubview(inputNumField);
    } else if (indexPath.section == 0) {
        if (!verificationCodeField) {
            // 106 points narrower than the phone field, leaving room for the code button that
            // addCodeButton places on the right.
            verificationCodeField = formField(ui::Rect(20, 0, w - 136, 50), "输入验证码");
        }
        if (!securityMessage) {
            securityMessage = mainButton("获取验证码", 14, 5);
            onTouch(*securityMessage, &ForgetPassWordViewController::SecurityMessage);
        }
        cell->contentView()->addSubview(verificationCodeField);
        addCodeButton(*cell, securityMessage, w);
    } else {
        if (!NewPwField) {
            NewPwField = formField(ui::Rect(20, 0, w - 76, 50), "请为您的账户设置新的密码");
            // The new password starts in plain text.
            NewPwField->setSecureTextEntry(false);
        }
        if (!showHide) {
            showHide = eyeButton("login_password_invisible", "login_password_visible");
            onTouch(*showHide, &ForgetPassWordViewController::getShowHiden);
        }
        cell->contentView()->addSubview(NewPwField);
        addEyeButton(*cell, showHide, w);
    }
    return cell;
}

double ForgetPassWordViewController::heightForHeaderInSection(ui::TableView&, int section)
{
    // 10 points above the phone rows and 30 points between them and the password row.
    return section == 0 ? 10 : 30;
}

double ForgetPassWordViewController::heightForFooterInSection(ui::TableView&, int)
{
    return kNoHeight;
}

void ForgetPassWordViewController::getShowHiden(ui::Button& sender)
{
    flipEye(sender, NewPwField.get(), false);
}

void ForgetPassWordViewController::SecurityMessage(ui::Button&)
{
    const std::string phone = inputNumField ? inputNumField->text() : "";
    // An unacceptable number stops here, before any HUD or request.
    if (!acceptablePhone(phone)) {
        return;
    }
    showHudInView(*this, *view(), "正在获取");
    platform::Json parameters = platform::Json::array();
    // The number goes as a one-element array under the key no.
    parameters.push_back(platform::Json{{"no", phone}});
    std::weak_ptr<ForgetPassWordViewController> weak = self();
    TvHttpTool::requestNSArrayGETWithURL(
        "home/fp/newMsg", parameters,
        [weak, phone](const platform::Json& reply) {
            auto screen = weak.lock();
            if (!screen) {
                return;
            }
            // takeCodeReply gets the code button and VertiNum; the closure records which number
            // this code belongs to, so editing the phone field afterwards makes acceptableCode see
            // a different number.
            takeCodeReply(*screen, reply, screen->securityMessage, screen->VertiNum, [&screen, &phone] {
                screen->VertiNumPhone = phone;
                showHint("获取验证码成功");
                button_extension::startWithTime(screen->securityMessage, 60, "获取验证码", "s", kThemeYellow,
                                                platform::Color::lightGray());
            });
        },
        [weak](const platform::HttpError&) {
            if (auto screen = weak.lock()) {
                // A network error only hides the HUD; no hint is shown.
                hideHud(*screen);
            }
        });
}

void ForgetPassWordViewController::getSubmitNewPWbtn()
{
    // The code is the account's key: it must be the one sent to the number
    // now in the phone field.
    const std::string phone = inputNumField ? inputNumField->text() : "";
    const std::string code = verificationCodeField ? verificationCodeField->text() : "";
    const std::string password = NewPwField ? NewPwField->text() : "";
    // The checks short-circuit in order, so only the first failing one runs. acceptableCode
    // receives VertiNum and VertiNumPhone along with the typed code and phone.
    if (!acceptablePhone(phone) || !acceptableCode(code, phone, VertiNum, VertiNumPhone) ||
        !acceptableNewPassword(password)) {
        return;
    }
    // popViewCtl is passed as the completion through whileAlive.
    changeForgottenPassword(*this, phone, code, password, whileAlive(&ForgetPassWordViewController::popViewCtl));
}

void ForgetPassWordViewController::popViewCtl()
{
    // Keeps this screen alive to the end of the call while it is popped or dismissed.
    auto keep = sharedController();
    // The default status of 0 takes the dismiss branch.
    if (status == 1 || status == 2) {
        if (auto nav = navigationController()) {
            nav->popToRootViewController(true);
        }
    } else {
        dismissViewController(true, [] {});
    }
}
