#pragma once
#include <string>
#include "platform/ui/ViewController.h"

// Common base of screens that lay out their own views: the content starts
// below the navigation bar and ends above the tab bar instead of running
// under them.
class BaseViewController : public ui::ViewController {
public:
    BaseViewController() = default;
    std::string className() const override { return "BaseViewController"; }
    void viewDidLoad() override;
    void didReceiveMemoryWarning() override;
};
