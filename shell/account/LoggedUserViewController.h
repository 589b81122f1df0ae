/*
 * Declares the remembered-account login screen as a form screen through
 * account_form::FormScreenOf, acting as its own table data source with one section of one row. The
 * public members hold the table, the password field, the phone label and the eye button, which the
 * implementation creates in CreateLogin or lazily when the cell is built. The private members are
 * the decorations that viewDidLayoutSubviews positions.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "shell/account/AccountForm.h"

// The remembered-account login: the stored user's avatar and phone number,
// and only the password to type. From here the user can switch to another
// account or reset the password.
class LoggedUserViewController : public account_form::FormScreenOf<LoggedUserViewController> {
public:
    std::string className() const override { return "LoggedUserViewController"; }

    // Only getCancelView reads this value. With 1, cancelling just dismisses; any other value also
    // posts pop-to-root and selects the first tab.
    void setLastViewAgeVc(uint64_t value) { lastViewAgeVc = value; }

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

    void AllController();
    void getDataSource();
    void CreateLogin();
    void getShowHiden(ui::Button& sender);
    void getToLoginbtn();
    void backToMainVc();
    void goToForgetPW();
    void goToLoginView();
    void getCancelView();

    int numberOfSectionsInTableView(ui::TableView& tableView) override;
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForHeaderInSection(ui::TableView& tableView, int section) override;
    double heightForFooterInSection(ui::TableView& tableView, int section) override;

    // Icon names, looked up by row index modulo their count; getDataSource fills them.
    std::vector<std::string> LoggedPwImage;
    // Null until viewDidLoad; layout does nothing while it is null.
    std::shared_ptr<ui::TableView> loggedtable;
    // Created in the first password cell and reused afterwards; it stays null until that cell
    // exists.
    std::shared_ptr<ui::TextField> loggedpw;
    std::shared_ptr<ui::Label> userphone;
    std::shared_ptr<ui::Button> showHide;
    uint64_t lastViewAgeVc = 0;

private:
    std::shared_ptr<ui::ImageView> avatar_;
    std::shared_ptr<ui::Label> countryCode_;
    std::shared_ptr<ui::Button> loginButton_;
    std::shared_ptr<ui::Button> forgetLink_;
    std::shared_ptr<ui::Button> switchLink_;
    std::shared_ptr<ui::Label> underline_;
};
