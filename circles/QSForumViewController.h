#pragma once
#include <string>
#include "platform/ui/ViewController.h"

// The forum tab's root screen.
class QSForumViewController : public ui::ViewController {
public:
    std::string className() const override { return "QSForumViewController"; }
};
