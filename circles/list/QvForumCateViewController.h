#pragma once

#include <string>

#include "platform/ui/ViewController.h"

// The forum tab's third page, the section index; empty until the index is built.
class QvForumCateViewController : public ui::ViewController {
public:
    std::string className() const override { return "QvForumCateViewController"; }
    void viewDidLoad() override;
};
