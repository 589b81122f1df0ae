#pragma once
#include <string>
#include "platform/ui/ViewController.h"

// The Me tab's root screen.
class WJMineViewController : public ui::ViewController {
public:
    std::string className() const override { return "WJMineViewController"; }
};
