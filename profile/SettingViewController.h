#pragma once

#include <string>

#include "foundation/ScreenRoutes.h"
#include "platform/ui/ViewController.h"

// The settings screen; for now an empty page under its title.
class SettingViewController : public ui::ViewController, public routes::SettingViewController {
public:
    SettingViewController() { setHidesBottomBarWhenPushed(true); }
    std::string className() const override { return "SettingViewController"; }
    void viewDidLoad() override;
};
