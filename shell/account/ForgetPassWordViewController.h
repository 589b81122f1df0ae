#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "shell/account/AccountForm.h"

// Password reset: an SMS code to the registered phone number, then the new
// password, sent with that code (the service takes it once, for that number). `status` tells who opened the screen: 1 the login screen, 2 the
// remembered-account login (both pop to the root after a reset); any other
// value dismisses the screen instead.
class ForgetPassWordViewController : public account_form::FormScreenOf<ForgetPassWordViewController> {
public:
    std::string className() const override { return "ForgetPassWordViewController"; }

    void setStatus(uint64_t value) { status = value; }

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void CreateNavigation();
    void getCancelView();
    void AllController();
    void CreateLogin();
    void SecurityMessage(ui::Button& sender);
    void getShowHiden(ui::Button& sender);
    void getSubmitNewPWbtn();
    void popViewCtl();

    // Mobile numbers the service sends codes to (account_rules::isMobileNumber).
    static bool checkTel(const std::string& text);

    int numberOfSectionsInTableView(ui::TableView& tableView) override;
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForHeaderInSection(ui::TableView& tableView, int section) override;
    double heightForFooterInSection(ui::TableView& tableView, int section) override;

    std::shared_ptr<ui::TableView> forgetpwtable;
    std::shared_ptr<ui::TextField> inputNumField;
    std::shared_ptr<ui::TextField> verificationCodeField;
    std::shared_ptr<ui::Button> securityMessage;
    std::shared_ptr<ui::TextField> NewPwField;
    std::optional<std::string> VertiNum;
    // The number `VertiNum` was sent to: the code counts for it alone.
    std::string VertiNumPhone;
    std::shared_ptr<ui::Button> showHide;
    uint64_t status = 0;

private:
    std::shared_ptr<ui::Button> submit_;
};
