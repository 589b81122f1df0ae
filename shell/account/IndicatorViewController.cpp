/*
 * Shows the logged-out landing page: a full-screen background image and two buttons, login and
 * register, each of which pushes a new screen onto the navigation stack. The status bar and
 * navigation bar are hidden as this screen is about to appear and shown again as it is about to
 * disappear. Each push also shows the status bar first.
 */
#include "shell/account/IndicatorViewController.h"

#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "shell/account/AccountForm.h"
#include "shell/account/LoggedUserViewController.h"
#include "shell/account/LoginViewController.h"
#include "shell/account/RegisterViewController.h"

using namespace account_form;

void IndicatorViewController::viewDidLoad()
{
    ui::Application::shared().setStatusBarHidden(true);
    AllController();
}

void IndicatorViewController::viewWillAppear(bool animated)
{
    ui::Application::shared().setStatusBarHidden(true, true);
    if (auto nav = navigationController()) {
        nav->setNavigationBarHidden(true, animated);
    }
}

void IndicatorViewController::viewWillDisappear(bool animated)
{
    ui::Application::shared().setStatusBarHidden(false, true);
    if (auto nav = navigationController()) {
        nav->setNavigationBarHidden(false, animated);
    }
}

void IndicatorViewController::AllController()
{
    // The button closures hold the screen weakly; since the buttons belong to this screen's view,
    // a strong capture would keep the screen alive.
    std::weak_ptr<IndicatorViewController> weak =
        std::static_pointer_cast<IndicatorViewController>(sharedController());
    background_ = std::make_shared<ui::ImageView>(ui::Screen::bounds());
    background_->setImage(platform::Image::named("welcomepage_bg"));
    view()->addSubview(background_);

    loginButton_ = ui::Button::create(ui::ButtonType::Custom);
    loginButton_->setTitle("登录");
    loginButton_->titleLabel()->setFont(platform::Font::boldSystemFont(19));
    loginButton_->setBackgroundColor(kThemeYellow);
    loginButton_->setCornerRadius(5);
    loginButton_->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto screen = weak.lock()) {
            screen->getToLogin();
        }
    });
    view()->addSubview(loginButton_);

    registerButton_ = titledButton("注册", platform::Font::boldSystemFont(19), kThemeYellow);
    registerButton_->setBackgroundColor(platform::Color::white());
    registerButton_->setCornerRadius(5);
    registerButton_->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto screen = weak.lock()) {
            screen->getToRegister();
        }
    });
    view()->addSubview(registerButton_);
}

void IndicatorViewController::viewDidLayoutSubviews()
{
    if (!loginButton_) {
        return;
    }
    const double w = view()->bounds().width();
    const double h = view()->bounds().height();
    // The 120-by-47 login button is centred 80 points left of the middle and 85 points above the
    // bottom. With w = 320 it spans x 20 to 140, and the register button, 36 points to its right,
    // spans 176 to 296.
    placeCentred(*loginButton_, w / 2 - 80, h - 85, {120, 47});
    registerButton_->setFrame(ui::Rect(loginButton_->right() + 36, loginButton_->top(), 120, 47));
}

void IndicatorViewController::getToLogin()
{
    ui::Application::shared().setStatusBarHidden(false);
    auto screen = std::make_shared<LoginViewController>();
    // Last view 0, the same value makeLoginViewController uses.
    screen->setLastViewVc(0);
    if (auto nav = navigationController()) {
        nav->pushViewController(screen, true);
    }
}

void IndicatorViewController::getToRegister()
{
    ui::Application::shared().setStatusBarHidden(false);
    auto screen = std::make_shared<RegisterViewController>();
    screen->setLastVc(0);
    if (auto nav = navigationController()) {
        nav->pushViewController(screen, true);
    }
}

void IndicatorViewController::getToLogged()
{
    ui::Application::shared().setStatusBarHidden(false);
    auto screen = std::make_shared<LoggedUserViewController>();
    // This push sets a title on the new screen; the other two pushes set a last-view value of 0
    // instead.
    screen->setTitle("登录");
    if (auto nav = navigationController()) {
        nav->pushViewController(screen, true);
    }
}
