#pragma once
#include <string>
#include "platform/ui/ViewController.h"

// The home tab's root screen.
class HomeViewController : public ui::ViewController {
public:
    std::string className() const override { return "HomeViewController"; }
};
