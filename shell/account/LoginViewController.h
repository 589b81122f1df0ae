#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/JsonFwd.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "shell/account/AccountForm.h"

class LoggedUserViewController;

// The login screen: phone number and password, or WeChat. An accepted login
// runs the login completion sequence and ends on a new tab bar.
//
// `lastViewVc` tells how the screen was opened: 0 from the landing screen,
// the launch, the login gate or a logout (no cancel item); 1 pushed by the
// remembered-account screen (cancel pops back to it); 2 presented (cancel
// dismisses and selects the first tab); any other value shows a cancel item
// that does nothing.
class LoginViewController : public account_form::FormScreenOf<LoginViewController> {
public:
    std::string className() const override { return "LoginViewController"; }

    void setLastViewVc(uint64_t value) { lastViewVc = value; }
    void setLogged(const std::shared_ptr<LoggedUserViewController>& screen) { logged = screen; }
    void setIsSelectedHome2(bool value) { isSelectedHome2 = value; }

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

    // Building.
    void CreateNavigation();
    void AllController();
    void getDataSource();
    void CreateLogin();
    void setUpWeChatUI();

    // Actions.
    void getShowHiden(ui::Button& sender);
    void getToLoginbtn(ui::Button& sender);
    void bindBPush();
    void loginImWithPomar(const std::string& pomar, const std::string& userName);
    void backToMainVc();
    void getCancelView();
    void goToForgetPW();
    void goToRegisterview();
    void getWechatBtn();
    void wechatLogin(const platform::Notification& note);

    // Table.
    int numberOfSectionsInTableView(ui::TableView& tableView) override;
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForHeaderInSection(ui::TableView& tableView, int section) override;
    double heightForFooterInSection(ui::TableView& tableView, int section) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;

    std::vector<std::string> LoginUserImage;
    std::vector<std::string> LoginPwImage;

    std::shared_ptr<ui::TableView> login;
    std::shared_ptr<ui::TextField> loginPhoneField;
    std::shared_ptr<ui::TextField> loginPwdField;
    std::shared_ptr<ui::Button> loginBtn;
    std::shared_ptr<ui::Button> showHide;
    std::shared_ptr<ui::Button> wechatBtn;
    bool isSelectedHome2 = false;
    uint64_t lastViewVc = 0;
    std::weak_ptr<LoggedUserViewController> logged;

    // Whether the screen still listens for WeChat's answer.
    bool observesWeChat() const { return bool(wechatObserver_.id()); }

private:
    std::shared_ptr<ui::ImageView> logo_;
    std::shared_ptr<ui::Button> forgetLink_;
    std::shared_ptr<ui::Label> underline_;
    std::shared_ptr<ui::Button> registerPrompt_;
    std::shared_ptr<ui::Button> registerLink_;
    std::shared_ptr<ui::View> leftRule_;
    std::shared_ptr<ui::View> rightRule_;
    std::shared_ptr<ui::Label> wechatCaption_;
    platform::ObserverToken wechatObserver_;

    // With the keyboard up the form scrolls so that 登录 sits whole above the
    // keyboard and its bar; it scrolls back when the keyboard goes.
    void keyboardShown();
    void keyboardGone();
    platform::ObserverToken keyboardShownObserver_;
    platform::ObserverToken keyboardGoneObserver_;
    double keyboardCut_ = 0;    // taken off the form's height
    double keyboardInset_ = 0;  // added below its content
};
