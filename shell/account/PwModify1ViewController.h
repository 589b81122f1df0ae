#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "shell/account/AccountForm.h"

// Changes the login password (or, in its second mode, the secret-chat
// password) on the service: the old password and the new one twice. The old
// password travels as upper-case MD5, the new one as typed.
class PwModify1ViewController : public account_form::FormScreenOf<PwModify1ViewController> {
public:
    std::string className() const override { return "PwModify1ViewController"; }

    // Before the view loads: true changes the secret-chat password.
    void setIsSecertChatPwChange(bool value) { isSecertChatPwChange = value; }

    void viewDidLoad() override;
    void AllController();
    void getNewDataSource();
    void CreateNavigation();
    void getsave();
    void saveSecretChatNum();
    void BackToMine();
    void backTo();
    bool textFieldShouldReturn(ui::TextField& field);

    int numberOfSectionsInTableView(ui::TableView& tableView) override;
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForHeaderInSection(ui::TableView& tableView, int section) override;
    double heightForFooterInSection(ui::TableView& tableView, int section) override;

    std::vector<std::string> _pwdataArray;
    std::vector<std::string> _pwdataArray2;
    std::shared_ptr<ui::TableView> pwmessage;
    std::shared_ptr<ui::TextField> originalpassword;
    std::shared_ptr<ui::TextField> newpassword;
    std::shared_ptr<ui::TextField> confirmpassword;
    bool isSecertChatPwChange = false;

private:
    // Both modes: the checks, then the request to `path` with the two keys.
    void save(const std::string& path, const std::string& oldKey, const std::string& newKey);
};
