#pragma once

#include <string>

#include "foundation/ScreenRoutes.h"
#include "platform/ui/ViewController.h"

// The own basic information editor; for now an empty page under its title.
class WJBasicInformationViewController : public ui::ViewController, public routes::WJBasicInformationViewController {
public:
    WJBasicInformationViewController() { setHidesBottomBarWhenPushed(true); }
    std::string className() const override { return "WJBasicInformationViewController"; }
    void viewDidLoad() override;
};
