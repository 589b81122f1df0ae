#pragma once

#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ViewController.h"

// The landing screen of a logged-out user: a full-screen picture with a
// login and a register button. It hides the status bar and its navigation
// bar while it is on screen.
class IndicatorViewController : public ui::ViewController {
public:
    std::string className() const override { return "IndicatorViewController"; }
    // Light status bar text over the dark full-screen picture.
    ui::StatusBarStyle preferredStatusBarStyle() const override { return ui::StatusBarStyle::LightContent; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

    void AllController();
    void getToLogin();
    void getToRegister();
    void getToLogged();

private:
    std::shared_ptr<ui::ImageView> background_;
    std::shared_ptr<ui::Button> loginButton_;
    std::shared_ptr<ui::Button> registerButton_;
};
