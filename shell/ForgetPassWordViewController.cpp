/*
 * Runs the reset-password form. It is a grouped table with a phone row and a code row in its first
 * section and a new-password row in its second, plus a submit button laid over the table. The code
 * button checks the phone locally, asks the service for an SMS code and starts a 60 second
 * countdown. Submit checks the new password and sends it with the phone number. Every callback
 * holds the screen weakly and does nothing once it is gone, and the progress overlay is hidden
 * both on a reply and on a transport failure.
 */
#include "shell/ForgetPassWordViewController.h"

#include <cctype>

#include "foundation/ButtonExtension.h"
#include "foundation/TvHttpTool.h"
#include "foundation/TvReply.h"
#include "foundation/ViewControllerHUD.h"
#include "platform/core/Json.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "shell/AccountForm.h"

using namespace account_form;

ForgetPassWordViewController::ForgetPassWordViewController()
{
    // The form starts below the navigation bar.
    setEdgesForExtendedLayout(ui::RectEdgeNone);
}

ForgetPassWordViewController::~ForgetPassWordViewController() = default;

std::shared_ptr<ForgetPassWordViewController> ForgetPassWordViewController::self()
{
    return std::static_pointer_cast<ForgetPassWordViewController>(sharedController());
}

// Accepts exactly 11 ASCII digits whose second and third digits form an allowed pair; the first
// digit is not looked at. For example, 13912345678 and 14712345678 pass, while 14612345678,
// 15412345678, 18412345678 and 17012345678 fail.
bool ForgetPassWordViewController::checkTel(const std::string& text)
{
    if (textLength(text) != 11) {
        return false;
    }
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    // Indexing is in range here: the checks above leave exactly 11 one-byte characters.
    const char second = text[1];
    const char third = text[2];
    switch (second) {
    case '3':
        return true;
    case '4':
        return third == '7';
    case '5':
        return third != '4';
    case '8':
        return third == '0' || (third >= '5' && third <= '9');
    default:
        return false;
    }
}

void ForgetPassWordViewController::viewDidLoad()
{
    AllController();
    CreateNavigation();
}

void ForgetPassWordViewController::CreateNavigation()
{
    // Held weakly so that the bar button never keeps the screen alive.
    std::weak_ptr<ForgetPassWordViewController> weak = self();
    navigationItem().setLeftBarButtonItems(cancelItems(30, [weak] {
        if (auto screen = weak.lock()) {
            screen->getCancelView();
        }
    }));
}

void ForgetPassWordViewController::getCancelView()
{
    // This strong reference keeps the screen alive until the method returns, even after the pop
    // drops the navigation stack's hold on it.
    auto keep = sharedController();
    if (auto nav = navigationController()) {
        nav->popViewController(true);
    }
}

void ForgetPassWordViewController::AllController()
{
    forgetpwtable = std::make_shared<ui::TableView>(view()->bounds(), ui::TableViewStyle::Grouped);
    forgetpwtable->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    forgetpwtable->setBackgroundColor(kTableGrey);
    auto me = self();
    // The aliasing pointers share ownership of the screen but point at its data-source and
    // delegate bases; passed as weak, they leave the table unable to keep the screen alive.
    forgetpwtable->setDataSource(
        std::weak_ptr<ui::TableViewDataSource>(std::shared_ptr<ui::TableViewDataSource>(me, this)));
    forgetpwtable->setDelegate(
        std::weak_ptr<ui::TableViewDelegate>(std::shared_ptr<ui::TableViewDelegate>(me, this)));
    view()->addSubview(forgetpwtable);
    // This must follow the table's creation, because the submit button is added to the table.
    CreateLogin();
}

void ForgetPassWordViewController::CreateLogin()
{
    std::weak_ptr<ForgetPassWordViewController> weak = self();
    submit_ = mainButton("提交", 17, 8);
    submit_->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto screen = weak.lock()) {
            screen->getSubmitNewPWbtn();
        }
    });
    forgetpwtable->addSubview(submit_);
}

void ForgetPassWordViewController::viewDidLayoutSubviews()
{
    if (!submit_) {
        return;
    }
    const double w = view()->bounds().width();
    const double h = view()->bounds().height();
    // The button is w - 30 wide, its left edge is at 14 and its centre sits 70 below the middle.
    // For w = 375 it spans x 14 to 359 and y h/2 + 45 to h/2 + 95, in the table's coordinates.
    placeCentred(*submit_, 14 + (w - 30) / 2, h / 2 + 70, {w - 30, 50});
}

int ForgetPassWordViewController::numberOfSectionsInTableView(ui::TableView&)
{
    return 2;
}

int ForgetPassWordViewController::numberOfRowsInSection(ui::TableView&, int section)
{
    return section == 0 ? 2 : 1;
}

std::shared_ptr<ui::TableViewCell> ForgetPassWordViewController::cellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    // Fields and buttons are made once and kept as members, so typed text survives cell reuse;
    // formCell strips the controls of the row's last use before they are added again.
    auto cell = formCell(tableView);
    const double w = ui::Screen::bounds().width();
    std::weak_ptr<ForgetPassWordViewController> weak = self();
    if (indexPath.section == 0 && indexPath.row == 0) {
        if (!inputNumField) {
            inputNumField = formField(ui::Rect(20, 0, w - 30, 50), "输入您注册时的手机号");
            inputNumField->setKeyboardType(ui::KeyboardType::NumberPad);
        }
        cell->contentView()->addSubview(inputNumField);
    } else if (indexPath.section == 0) {
        if (!verificationCodeField) {
            verificationCodeField = formField(ui::Rect(20, 0, w - 136, 50), "输入验证码");
        }
        if (!securityMessage) {
            securityMessage = mainButton("获取验证码", 14, 5);
            securityMessage->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control& sender) {
                if (auto screen = weak.lock()) {
                    screen->SecurityMessage(static_cast<ui::Button&>(sender));
                }
            });
        }
        // The button is 100 by 40, centred 64 in from the right and 26 down. For w = 375 it spans
        // x 261 to 361, just right of the code field, which ends at 20 + (w - 136) = 259.
        placeCentred(*securityMessage, w - 14 - 50, 25 + 1, {100, 40});
        cell->contentView()->addSubview(verificationCodeField);
        cell->contentView()->addSubview(securityMessage);
    } else {
        if (!NewPwField) {
            NewPwField = formField(ui::Rect(20, 0, w - 76, 50), "请为您的账户设置新的密码");
            // The new password starts readable, which matches the eye, since eyeButton makes it
            // selected.
            NewPwField->setSecureTextEntry(false);
        }
        if (!showHide) {
            showHide = eyeButton("login_password_invisible", "login_password_visible");
            showHide->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control& sender) {
                if (auto screen = weak.lock()) {
                    screen->getShowHiden(static_cast<ui::Button&>(sender));
                }
            });
        }
        // The 30-wide eye ends 20 from the right edge, clear of the password field, which ends at
        // w - 56.
        placeCentred(*showHide, w - 20 - showHide->width() / 2, 25 + 2, showHide->size());
        cell->contentView()->addSubview(NewPwField);
        cell->contentView()->addSubview(showHide);
    }
    return cell;
}

double ForgetPassWordViewController::heightForHeaderInSection(ui::TableView&, int section)
{
    return section == 0 ? 10 : 30;
}

double ForgetPassWordViewController::heightForFooterInSection(ui::TableView&, int)
{
    return kNoHeight;
}

double ForgetPassWordViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    return 50;
}

void ForgetPassWordViewController::getShowHiden(ui::Button& sender)
{
    // Selected means shown: the field hides its text only while the eye is deselected.
    sender.setSelected(!sender.isSelected());
    if (NewPwField) {
        NewPwField->setSecureTextEntry(!sender.isSelected());
    }
}

void ForgetPassWordViewController::SecurityMessage(ui::Button&)
{
    const std::string phone = inputNumField ? inputNumField->text() : "";
    if (phone.empty()) {
        showAlert("请输入手机号码");
        return;
    }
    if (!checkTel(phone)) {
        showAlert("请输入正确格式的手机号码");
        return;
    }
    showHudInView(*this, *view(), "正在获取");
    // This request takes a JSON array holding one object, with the phone under "no".
    platform::Json parameters = platform::Json::array();
    parameters.push_back(platform::Json{{"no", phone}});
    std::weak_ptr<ForgetPassWordViewController> weak = self();
    TvHttpTool::requestNSArrayGETWithURL(
        "home/fp/newMsg", parameters,
        [weak](const platform::Json& reply) {
            auto screen = weak.lock();
            if (!screen) {
                return;
            }
            // Any non-zero success counts here, unlike the submit reply, which must be exactly 1.
            if (TvReply::intValue(reply, "success") != 0) {
                showHint("获取验证码成功");
                button_extension::startWithTime(screen->securityMessage, 60, "获取验证码", "s", kThemeYellow,
                                                platform::Color::lightGray());
                // The message text of a successful reply is kept as the sent code.
                screen->VertiNum = TvReply::text(reply, "message");
            } else {
                showAlert(TvReply::text(reply, "message").value_or(""));
                screen->securityMessage->setEnabled(true);
            }
            hideHud(*screen);
        },
        [weak](const platform::HttpError&) {
            if (auto screen = weak.lock()) {
                hideHud(*screen);
            }
        });
}

void ForgetPassWordViewController::getSubmitNewPWbtn()
{
    const std::string password = NewPwField ? NewPwField->text() : "";
    if (password.empty()) {
        showAlert("请输入新密码");
        return;
    }
    const size_t length = textLength(password);
    // Length is counted in UTF-16 units: 5 characters are refused, and 6 to 20 pass.
    if (length < 6 || length > 20) {
        showAlert("请输入6-20个字符");
        return;
    }
    showHudInView(*this, *view(), "正在修改");
    // Sends the phone field's current text, which is empty if the field was never made.
    platform::Json parameters = {{"no", inputNumField ? inputNumField->text() : ""}, {"new", password}};
    std::weak_ptr<ForgetPassWordViewController> weak = self();
    TvHttpTool::requestGETWithURL(
        "home/fp/change", parameters,
        [weak](const platform::Json& reply) {
            auto screen = weak.lock();
            if (!screen) {
                return;
            }
            if (TvReply::intValue(reply, "success") == 1) {
                showHint("修改成功");
                // Goes back a second after the hint, and only if the screen still lives.
                platform::RunLoop::main().postDelayed(1.0, [weak] {
                    if (auto screen = weak.lock()) {
                        screen->popViewCtl();
                    }
                });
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

void ForgetPassWordViewController::popViewCtl()
{
    auto keep = sharedController();
    // A status of 1 or 2 returns to the navigation root; any other value dismisses the screen from
    // its presenter.
    if (status == 1 || status == 2) {
        if (auto nav = navigationController()) {
            nav->popToRootViewController(true);
        }
    } else {
        dismissViewController(true, [] {});
    }
}
