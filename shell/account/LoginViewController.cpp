#include "shell/account/LoginViewController.h"

#include <algorithm>

#include "foundation/requests/MyMD5.h"
#include "foundation/requests/TvHttpTool.h"
#include "foundation/requests/TvReply.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "platform/core/Json.h"
#include "platform/services/OutsideServices.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/KeyboardAvoider.h"
#include "platform/ui/Toolbar.h"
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

void LoginViewController::viewDidLoad()
{
    AllController();
    CreateNavigation();
    std::weak_ptr<LoginViewController> weak = self();
    wechatObserver_ = platform::NotificationCenter::defaultCenter().observe(
        this, "WXLoginSuccess", [weak](const platform::Notification& note) {
            if (auto screen = weak.lock()) {
                screen->wechatLogin(note);
            }
        });
    keyboardShownObserver_ = platform::NotificationCenter::defaultCenter().observe(
        this, ui::kKeyboardDidShowNotification, [weak](const platform::Notification&) {
            if (auto screen = weak.lock()) {
                screen->keyboardShown();
            }
        });
    keyboardGoneObserver_ = platform::NotificationCenter::defaultCenter().observe(
        this, ui::kKeyboardWillHideNotification, [weak](const platform::Notification&) {
            if (auto screen = weak.lock()) {
                screen->keyboardGone();
            }
        });
}

void LoginViewController::keyboardShown()
{
    auto* window = view() ? view()->window() : nullptr;
    const bool editing = (loginPhoneField && loginPhoneField->isFirstResponder()) ||
                         (loginPwdField && loginPwdField->isFirstResponder());
    if (!login || !loginBtn || !window || !editing || !ui::Keyboard::shared().isVisible()) {
        return;
    }
    keyboardGone();
    // The top of what covers the page: the keyboard, or the bar on it.
    double coverTop = ui::Keyboard::shared().frame().minY();
    if (auto bar = ui::KeyboardAvoider::shared().toolbar(); bar && bar->window()) {
        coverTop = std::min(coverTop, bar->window()->frame().minY());
    }
    auto onScreen = [](const ui::View& v) {
        const ui::Rect r = v.convertRectToView(v.bounds(), nullptr);
        const ui::Rect w = v.window() ? v.window()->frame() : ui::Rect();
        return r.offsetBy(w.x(), w.y());
    };
    // The form ends where the keyboard's bar begins: nothing of it shows through the bar.
    const ui::Rect table = onScreen(*login);
    const double covered = std::max(0.0, table.maxY() - coverTop);
    if (covered <= 0) {
        return;
    }
    keyboardCut_ = covered;
    ui::Rect frame = login->frame();
    frame.size.height -= covered;
    login->setFrame(frame);
    constexpr double kAboveTheBar = 10;
    double shift = onScreen(*loginBtn).maxY() + kAboveTheBar - coverTop;
    // Never so far that the field being typed in goes under the navigation bar.
    ui::TextField* field = loginPhoneField->isFirstResponder() ? loginPhoneField.get() : loginPwdField.get();
    shift = std::min(shift, onScreen(*field).minY() - table.minY());
    if (shift <= 0) {
        return;
    }
    ui::Point offset = login->contentOffset();
    offset.y += shift;
    // Room to scroll that far, however short the form's content.
    ui::EdgeInsets inset = login->contentInset();
    keyboardInset_ = std::max(0.0, offset.y + frame.height() - login->contentSize().height - inset.top - inset.bottom);
    inset.bottom += keyboardInset_;
    login->setContentInset(inset);
    login->setContentOffset(login->clampedContentOffset(offset), false);
}

void LoginViewController::keyboardGone()
{
    if (!login) {
        return;
    }
    if (keyboardInset_ > 0) {
        ui::EdgeInsets inset = login->contentInset();
        inset.bottom -= keyboardInset_;
        keyboardInset_ = 0;
        login->setContentInset(inset);
    }
    if (keyboardCut_ > 0) {
        ui::Rect frame = login->frame();
        frame.size.height += keyboardCut_;
        keyboardCut_ = 0;
        login->setFrame(frame);
    }
    login->setContentOffset(login->clampedContentOffset(login->contentOffset()), false);
}

void LoginViewController::CreateNavigation()
{
    navigationItem().setTitle("登录");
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
    wechatBtn->setHidden(!platform::WeChatClient::shared().isWeChatInstalled());
    login->addSubview(wechatBtn);
}

void LoginViewController::viewDidLayoutSubviews()
{
    if (!login) {
        return;
    }
    const double w = view()->bounds().width();
    const double h = view()->bounds().height();
    logo_->setFrame(ui::Rect(w / 2 - 40, 23, 80, 80));
    ui::Size link = fittingSize(*forgetLink_);
    forgetLink_->setFrame(ui::Rect(w - 20 - link.width, 256, link.width, 13));
    loginBtn->setFrame(ui::Rect(14, forgetLink_->bottom() + 20, w - 30, 50));
    const double buttonCentre = loginBtn->centerX();
    placeCentred(*underline_, buttonCentre, h - 22, fittingSize(*underline_));
    ui::Size prompt = fittingSize(*registerPrompt_);
    placeCentred(*registerPrompt_, buttonCentre - 11, h - 20, prompt);
    ui::Size linkSize = fittingSize(*registerLink_);
    registerLink_->setFrame(
        ui::Rect(registerPrompt_->right() + 26 - linkSize.width, h - 20 - linkSize.height / 2, linkSize.width,
                 linkSize.height));
    // The other-accounts block 56 points below the login button; on a short
    // page it comes up so that its button stays clear of the register line.
    const double room = registerPrompt_->top() - 8 - (loginBtn->bottom() + 13 + 26 + 65);
    const double gap = std::max(16.0, std::min(56.0, room));
    leftRule_->setFrame(ui::Rect(0, loginBtn->bottom() + gap + 8, 106, 1));
    rightRule_->setFrame(ui::Rect(w - 106, loginBtn->bottom() + gap + 8, 106, 1));
    ui::Size caption = fittingSize(*wechatCaption_);
    wechatCaption_->setFrame(ui::Rect(w / 2 - caption.width / 2, loginBtn->bottom() + gap, caption.width, 13));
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
    return section == 0 ? 126 : section == 1 ? 10 : 0;
}

double LoginViewController::heightForFooterInSection(ui::TableView&, int)
{
    return kNoHeight;
}

void LoginViewController::scrollViewDidScroll(ui::ScrollView& scrollView)
{
    scrollView.setContentSize({0, 600});
}

void LoginViewController::getShowHiden(ui::Button& sender)
{
    flipEye(sender, loginPwdField.get(), true);
}

void LoginViewController::getToLoginbtn(ui::Button&)
{
    std::string phone = loginPhoneField ? loginPhoneField->text() : "";
    std::string password = loginPwdField ? loginPwdField->text() : "";
    if (!acceptablePhone(phone)) {
        return;
    }
    if (password.empty()) {
        showAlert("请输入密码");
        return;
    }
    showHudInView(*this, *view(), "");
    platform::Json parameters = {{"staffCode", phone}, {"password", MyMD5::md5(password)}};
    std::weak_ptr<LoginViewController> weak = self();
    TvHttpTool::requestLoginPOSTWithURL(
        "home/login/index", parameters,
        [weak](const platform::Json& reply) {
            auto screen = weak.lock();
            if (!screen) {
                return;
            }
            if (TvReply::intValue(reply, "success") != 0 && LoginCompletion::hasUsableRecord(reply)) {
                LoginCompletion::run(screen, reply, LoginCompletion::Kind::PhoneLogin);
            } else {
                showAlert(TvReply::text(reply, "message").value_or(""));
            }
            hideHud(*screen);
        },
        [weak](const platform::HttpError&) {
            if (auto screen = weak.lock()) {
                hideHud(*screen);
            }
        });
}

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
    auto keep = sharedController();
    ui::NavigationController* nav = navigationController();
    switch (lastViewVc) {
    case 0:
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
        dismissViewController(true, [] {
            ui::Window* window = ui::Window::keyWindow();
            auto* tabs = window ? dynamic_cast<ui::TabBarController*>(window->rootViewController()) : nullptr;
            if (tabs) {
                tabs->setSelectedIndex(0);
            }
        });
        break;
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
    screen->setLogged(logged.lock());
    if (auto nav = navigationController()) {
        nav->pushViewController(screen, true);
    }
}

void LoginViewController::getWechatBtn()
{
    platform::WeChatClient::shared().sendWeChatAuthRequest("snsapi_userinfo", "123");
}

void LoginViewController::wechatLogin(const platform::Notification& note)
{
    std::string code;
    if (const auto* text = std::any_cast<std::string>(&note.object)) {
        code = *text;
    } else if (const auto* chars = std::any_cast<const char*>(&note.object)) {
        code = *chars ? *chars : "";
    }
    if (code.empty()) {
        showHint("获取微信code失败");
        return;
    }
    platform::Json parameters = platform::Json::array();
    parameters.push_back(platform::Json{{"code", code}});
    std::weak_ptr<LoginViewController> weak = self();
    TvHttpTool::requestNSArrayPOSTWithURL(
        "home/wechat/login", parameters,
        [weak](const platform::Json& reply) {
            auto screen = weak.lock();
            if (!screen || TvReply::intValue(reply, "code") != 1 || !LoginCompletion::hasUsableRecord(reply)) {
                return;
            }
            LoginCompletion::run(screen, reply, LoginCompletion::Kind::WeChatLogin);
            screen->wechatObserver_.reset();
        },
        [](const platform::HttpError&) {});
}
