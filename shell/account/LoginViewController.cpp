/*
 * Runs the phone-and-password login screen, which also offers a WeChat login. viewDidLoad builds
 * the form table and its decorations, sets the title and the cancel item, and subscribes to the
 * WeChat success notification. The table has two one-row sections holding the phone and password
 * fields, each created once and reused. Both login paths end in LoginCompletion once a reply
 * carries a usable record. The forget-password and register links push new screens, and what
 * cancelling does depends on lastViewVc.
 */
#include "shell/account/LoginViewController.h"

#include <algorithm>

#include "foundation/requests/MyMD5.h"
#include "foundation/requests/TvHttpTool.h"
#include "foundation/requests/TvReply.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "foundation/routes/AppNotifications.h"
#include "platform/core/Json.h"
#include "platform/services/OutsideServices.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "shell/account/AccountForm.h"
#include "shell/account/ForgetPassWordViewController.h"
#include "shell/account/LoggedUserViewController.h"
#include "shell/account/LoginCompletion.h"
#include "shell/account/RegisterViewController.h"

using namespace account_form;

namespace {

// The least room between a rule and the other-accounts caption.
constexpr double kRuleGap = 6;

}  // namespace

void LoginViewController::viewDidLoad()
{
    AllController();
    CreateNavigation();
    // The observer captures the screen weakly and is kept in wechatObserver_. It stays registered
    // for the screen's life or until a WeChat login succeeds.
    std::weak_ptr<LoginViewController> weak = self();
    wechatObserver_ = platform::NotificationCenter::defaultCenter().observe(this, app_notifications::kWXLoginSuccess,
                                                                            [weak](const platform::Notification& note) {
                                                                                if (auto screen = weak.lock()) {
                                                                                    screen->wechatLogin(note);
                                                                                }
                                                                            });
    // The lambda relies on loginBtn, which exists because AllController ran first.
    fitToKeyboard(login, [this](ui::View&) -> ui::View* { return loginBtn.get(); });
}

void LoginViewController::CreateNavigation()
{
    navigationItem().setTitle("登录");
    // The cancel item appears only when lastViewVc is not 0.
    if (lastViewVc != 0) {
        navigationItem().setLeftBarButtonItems(cancelItems(40, whileAlive(&LoginViewController::getCancelView)));
    }
}

void LoginViewController::AllController()
{
    login = addFormTable();
    login->setShowsVerticalScrollIndicator(false);
    getDataSource();
    CreateLogin();
}

void LoginViewController::getDataSource()
{
    LoginUserImage = {"login_user.png"};
    LoginPwImage = {"login_password.png"};
}

void LoginViewController::CreateLogin()
{
    logo_ = std::make_shared<ui::ImageView>(ui::Rect(0, 0, 80, 80));
    logo_->setImage(platform::Image::named("logo"));
    logo_->setCornerRadius(40);
    logo_->setClipsToBounds(true);
    login->addSubview(logo_);

    forgetLink_ = titledButton("忘记密码", platform::Font::boldSystemFont(12), kTextGrey);
    onTouch(*forgetLink_, &LoginViewController::goToForgetPW);
    login->addSubview(forgetLink_);

    loginBtn = mainButton("登录", 17, 8);
    onTouch(*loginBtn, &LoginViewController::getToLoginbtn);
    login->addSubview(loginBtn);

    underline_ = std::make_shared<ui::Label>();
    underline_->setText("_______________");
    underline_->setTextColor(kTextGrey);
    login->addSubview(underline_);

    registerPrompt_ = titledButton("还没有账号，立即去", platform::Font::systemFont(12), kTextGrey);
    onTouch(*registerPrompt_, &LoginViewController::goToRegisterview);
    login->addSubview(registerPrompt_);
    registerLink_ = titledButton("注册", platform::Font::systemFont(12), kThemeYellow);
    onTouch(*registerLink_, &LoginViewController::goToRegisterview);
    login->addSubview(registerLink_);

    // The WeChat block is built last; its layout depends on where the login button and the
    // register prompt end up.
    setUpWeChatUI();
}

void LoginViewController::setUpWeChatUI()
{
    leftRule_ = std::make_shared<ui::View>();
    leftRule_->setBackgroundColor(kRuleGrey);
    rightRule_ = std::make_shared<ui::View>();
    rightRule_->setBackgroundColor(kRuleGrey);
    login->addSubview(leftRule_);
    login->addSubview(rightRule_);

    wechatCaption_ = std::make_shared<ui::Label>();
    wechatCaption_->setText("使用其他社交账号登录");
    wechatCaption_->setFont(platform::Font::boldSystemFont(13));
    wechatCaption_->setTextColor(kRuleGrey);
    login->addSubview(wechatCaption_);

    wechatBtn = ui::Button::create(ui::ButtonType::Custom);
    wechatBtn->setImage(platform::Image::named("login_wechat_btn"));
    onTouch(*wechatBtn, &LoginViewController::getWechatBtn);
    // The WeChat button is hidden when WeChat is not installed, while the caption and the rules
    // still show.
    wechatBtn->setHidden(!platform::WeChatClient::shared().isWeChatInstalled());
    login->addSubview(wechatBtn);
}

void LoginViewController::viewDidLayoutSubviews()
{
    // Layout can run before viewDidLoad has built the table, so it waits until the views exist.
    if (!login) {
        return;
    }
    const double w = view()->bounds().width();
    const double h = view()->bounds().height();
    logo_->setFrame(ui::Rect(w / 2 - 40, 23, 80, 80));
    ui::Size link = fittingSize(*forgetLink_);
    // The forget link is right-aligned 20 points from the edge at y 256. That fixes the login
    // button's top at 289 (256 + 13 + 20) on every screen, and its bottom at 339.
    forgetLink_->setFrame(ui::Rect(w - 20 - link.width, 256, link.width, 13));
    loginBtn->setFrame(ui::Rect(14, forgetLink_->bottom() + 20, w - 30, 50));
    const double buttonCentre = loginBtn->centerX();
    placeCentred(*underline_, buttonCentre, h - 22, fittingSize(*underline_));
    ui::Size prompt = fittingSize(*registerPrompt_);
    // The prompt is centred 11 points left of the button's centre, which leaves room for the
    // register link beside it.
    placeCentred(*registerPrompt_, buttonCentre - 11, h - 20, prompt);
    ui::Size linkSize = fittingSize(*registerLink_);
    // The link's right edge ends 26 points past the prompt's right edge, and it is centred
    // vertically on the same line.
    registerLink_->setFrame(
        ui::Rect(registerPrompt_->right() + 26 - linkSize.width, h - 20 - linkSize.height / 2, linkSize.width,
                 linkSize.height));
    // The other-accounts block 56 points below the login button; on a short
    // page it comes up so that its button stays clear of the register line.
    const double room = registerPrompt_->top() - 8 - (loginBtn->bottom() + 13 + 26 + 65);
    // With the button's bottom at 339, room works out to the prompt's top minus 451. For example,
    // a prompt top of 573 gives room 122 and a gap of 56, while a prompt top of 453 gives room 2
    // and the gap stops at 16.
    const double gap = std::max(16.0, std::min(56.0, room));
    ui::Size caption = fittingSize(*wechatCaption_);
    wechatCaption_->setFrame(ui::Rect(w / 2 - caption.width / 2, loginBtn->bottom() + gap, caption.width, 13));
    // The rules run in from the edges, 106 points long where there is room,
    // and stop short of the caption's text on a narrow screen.
    const double rule = std::max(0.0, std::min(106.0, wechatCaption_->left() - kRuleGap));
    // On a 320-point screen with a 130-point caption, the caption's left edge is 95, so the rule
    // is min(106, 89) = 89. On a 414-point screen the left edge is 142, so the rule is 106. The
    // outer max keeps the width from going negative.
    leftRule_->setFrame(ui::Rect(0, loginBtn->bottom() + gap + 8, rule, 1));
    // The right rule mirrors the left one, ending at the right edge; both lie 8 points below the
    // caption's top.
    rightRule_->setFrame(ui::Rect(w - rule, loginBtn->bottom() + gap + 8, rule, 1));
    // The 65-point square is centred using its half width of 32.5 and sits 26 points below the
    // caption, the same figures the room calculation subtracts.
    wechatBtn->setFrame(ui::Rect(w / 2 - 32.5, wechatCaption_->bottom() + 26, 65, 65));
}

int LoginViewController::numberOfSectionsInTableView(ui::TableView&)
{
    return 2;
}

int LoginViewController::numberOfRowsInSection(ui::TableView&, int)
{
    return 1;
}

std::shared_ptr<ui::TableViewCell> LoginViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                              const ui::IndexPath& indexPath)
{
    auto cell = formCell(tableView);
    const double screenWidth = ui::Screen::bounds().width();
    if (indexPath.section == 0) {
        cell->imageView()->setImage(platform::Image::named(LoginUserImage[size_t(indexPath.row) % LoginUserImage.size()]));
        // Each field is made once, so a reloaded cell keeps the typed text. The phone field is 30
        // points wider than the password field, whose row also holds the eye button.
        if (!loginPhoneField) {
            loginPhoneField = formField(ui::Rect(56, 0, screenWidth - 76, 50), "手机号");
            loginPhoneField->setKeyboardType(ui::KeyboardType::NumberPad);
        }
        cell->contentView()->addSubview(loginPhoneField);
    } else {
        cell->imageView()->setImage(platform::Image::named(LoginPwImage[size_t(indexPath.row) % LoginPwImage.size()]));
        if (!loginPwdField) {
            loginPwdField = formField(ui::Rect(56, 0, screenWidth - 106, 50), "密码");
            loginPwdField->setSecureTextEntry(true);
        }
        cell->contentView()->addSubview(loginPwdField);
        if (!showHide) {
            showHide = eyeButton("login_password_visible", "login_password_invisible");
            onTouch(*showHide, &LoginViewController::getShowHiden);
        }
        addEyeButton(*cell, showHide, screenWidth);
    }
    return cell;
}

double LoginViewController::heightForHeaderInSection(ui::TableView&, int section)
{
    // Section 0's tall header leaves room for the logo (y 23 to 103) above the phone row, and 10
    // points separate the phone and password rows.
    return section == 0 ? 126 : section == 1 ? 10 : 0;
}

double LoginViewController::heightForFooterInSection(ui::TableView&, int)
{
    return kNoHeight;
}

void LoginViewController::scrollViewDidScroll(ui::ScrollView& scrollView)
{
    // Every scroll event resets the content size to width 0 and height 600, pinning the scroll
    // extent at 600 points.
    scrollView.setContentSize({0, 600});
}

void LoginViewController::getShowHiden(ui::Button& sender)
{
    // The password field is null until the section 1 cell has been built.
    flipEye(sender, loginPwdField.get(), true);
}

void LoginViewController::getToLoginbtn(ui::Button&)
{
    std::string phone = loginPhoneField ? loginPhoneField->text() : "";
    std::string password = loginPwdField ? loginPwdField->text() : "";
    // The phone number is checked before the password, so an unacceptable number stops the attempt
    // even when the password is also empty.
    if (!acceptablePhone(phone)) {
        return;
    }
    if (password.empty()) {
        showAlert("请输入密码");
        return;
    }
    showHudInView(*this, *view(), "");
    // The phone number is sent as typed; the password is sent only as its MD5 hash.
    platform::Json parameters = {{"staffCode", phone}, {"password", MyMD5::md5(password)}};
    std::weak_ptr<LoginViewController> weak = self();
    TvHttpTool::requestLoginPOSTWithURL(
        "home/login/index", parameters,
        [weak](const platform::Json& reply) {
            auto screen = weak.lock();
            if (!screen) {
                return;
            }
            // Unlike the remembered login, this path hides the overlay after either branch,
            // including right after run() has shown its hint.
            if (TvReply::intValue(reply, "success") != 0 && LoginCompletion::hasUsableRecord(reply)) {
                LoginCompletion::run(screen, reply, LoginCompletion::Kind::PhoneLogin);
            } else {
                showAlert(TvReply::text(reply, "message").value_or(""));
            }
            hideHud(*screen);
        },
        [weak](const platform::HttpError&) {
            // A transport failure only removes the overlay.
            if (auto screen = weak.lock()) {
                hideHud(*screen);
            }
        });
}

// These methods forward to LoginCompletion. loginImWithPomar passes false for afterRegistration,
// so the IM completion also sets the push nickname.
void LoginViewController::bindBPush()
{
    LoginCompletion::bindBPush();
}

void LoginViewController::loginImWithPomar(const std::string& pomar, const std::string& userName)
{
    LoginCompletion::loginImWithPomar(pomar, userName, false);
}

void LoginViewController::backToMainVc()
{
    LoginCompletion::backToMainVc(*this);
}

void LoginViewController::getCancelView()
{
    // The strong reference keeps the controller alive through the pop or dismissal until this
    // method returns.
    auto keep = sharedController();
    ui::NavigationController* nav = navigationController();
    switch (lastViewVc) {
    case 0:
        // Going back toward the landing screen, which hides the status bar while it is shown, so
        // the bar is hidden before the pop.
        ui::Application::shared().setStatusBarHidden(true);
        if (nav) {
            nav->popViewController(true);
        }
        break;
    case 1:
        if (nav) {
            nav->popViewController(true);
        }
        break;
    case 2:
        // The first tab is selected only after the dismissal completes, and only when the key
        // window's root is a tab bar.
        dismissViewController(true, [] {
            ui::Window* window = ui::Window::keyWindow();
            auto* tabs = window ? dynamic_cast<ui::TabBarController*>(window->rootViewController()) : nullptr;
            if (tabs) {
                tabs->setSelectedIndex(0);
            }
        });
        break;
    // Any other value of lastViewVc makes cancelling do nothing.
    default:
        break;
    }
}

void LoginViewController::goToForgetPW()
{
    auto screen = std::make_shared<ForgetPassWordViewController>();
    screen->setTitle("忘记密码");
    screen->setStatus(1);
    if (auto nav = navigationController()) {
        nav->pushViewController(screen, true);
    }
}

void LoginViewController::goToRegisterview()
{
    auto screen = std::make_shared<RegisterViewController>();
    screen->setLastVc(1);
    // The logged link may be unset or already gone; lock then yields null, and the register screen
    // receives null.
    screen->setLogged(logged.lock());
    if (auto nav = navigationController()) {
        nav->pushViewController(screen, true);
    }
}

void LoginViewController::getWechatBtn()
{
    // This only starts the authorization. wechatLogin runs later, when the kWXLoginSuccess
    // notification observed in viewDidLoad arrives.
    platform::WeChatClient::shared().sendWeChatAuthRequest("snsapi_userinfo", "123");
}

void LoginViewController::wechatLogin(const platform::Notification& note)
{
    std::string code;
    // The code may arrive as a std::string or as a C string. A null C string, or an object of any
    // other type, leaves it empty and shows the hint.
    if (const auto* text = std::any_cast<std::string>(&note.object)) {
        code = *text;
    } else if (const auto* chars = std::any_cast<const char*>(&note.object)) {
        code = *chars ? *chars : "";
    }
    if (code.empty()) {
        showHint("获取微信code失败");
        return;
    }
    // The body is a JSON array holding one object, [{"code": code}], sent through the array POST.
    platform::Json parameters = platform::Json::array();
    parameters.push_back(platform::Json{{"code", code}});
    std::weak_ptr<LoginViewController> weak = self();
    TvHttpTool::requestNSArrayPOSTWithURL(
        "home/wechat/login", parameters,
        [weak](const platform::Json& reply) {
            auto screen = weak.lock();
            // A closed screen, a code other than 1 or an unusable record ends silently, as does a
            // transport failure below; no overlay was shown on this path.
            if (!screen || TvReply::intValue(reply, "code") != 1 || !LoginCompletion::hasUsableRecord(reply)) {
                return;
            }
            LoginCompletion::run(screen, reply, LoginCompletion::Kind::WeChatLogin);
            // After a successful login the observer is dropped, so later WeChat notifications no
            // longer reach this screen.
            screen->wechatObserver_.reset();
        },
        [](const platform::HttpError&) {});
}
