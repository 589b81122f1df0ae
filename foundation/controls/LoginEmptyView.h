#pragma once

#include <memory>
#include <string>

#include "foundation/controls/QvEmptyView.h"

// The empty-state picture with a rounded "登录/注册" button 66 points above
// the bottom. The button reacts to touches and leads nowhere yet.
class LoginEmptyView : public QvEmptyView {
public:
    LoginEmptyView(ui::Rect frame, platform::ImagePtr image);
    std::string className() const override { return "LoginEmptyView"; }
    const std::shared_ptr<ui::Button>& loginBtn() const { return loginBtn_; }
    void gotoLoginVc() {}

private:
    void setUpViews();
    std::shared_ptr<ui::Button> loginBtn_;
};
