/*
 * Edits a password with a two-section form: one row for the old password, and two for the new one
 * and its confirmation. The text fields are created lazily in cellForRowAtIndexPath and kept in
 * members, so reused cells show the same fields and save can read them after scrolling. The 保存
 * item calls getsave or saveSecretChatNum. Both run save, which checks the input, sends a GET
 * request and pops the screen a second after the service reports success.
 */
#include "shell/account/PwModify1ViewController.h"

#include "foundation/requests/MyMD5.h"
#include "foundation/requests/TvHttpTool.h"
#include "foundation/requests/TvReply.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "platform/core/Json.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "shell/account/AccountForm.h"

using namespace account_form;

void PwModify1ViewController::viewDidLoad()
{
    // AllController must run first, because it creates the table that fitToKeyboard and the cells
    // use.
    AllController();
    CreateNavigation();
    // The form is saved from the navigation bar: the input alone stays in view.
    fitToKeyboard(pwmessage, nullptr);
}

void PwModify1ViewController::AllController()
{
    pwmessage = addFormTable();
    getNewDataSource();
}

void PwModify1ViewController::getNewDataSource()
{
    _pwdataArray = {"原密码"};
    _pwdataArray2 = {"新密码", "确认密码"};
}

void PwModify1ViewController::CreateNavigation()
{
    std::weak_ptr<PwModify1ViewController> weak = self();
    // The mode is read once here, so setIsSecertChatPwChange takes effect only if it is called
    // before viewDidLoad.
    const bool secret = isSecertChatPwChange;
    auto item = ui::BarButtonItem::withTitle("保存", [weak, secret](ui::BarButtonItem&) {
        if (auto screen = weak.lock()) {
            if (secret) {
                screen->saveSecretChatNum();
            } else {
                screen->getsave();
            }
        }
    });
    item->setTintColor(platform::Color::black());
    navigationItem().setRightBarButtonItem(item);
}

int PwModify1ViewController::numberOfSectionsInTableView(ui::TableView&)
{
    return 2;
}

int PwModify1ViewController::numberOfRowsInSection(ui::TableView&, int section)
{
    return section == 0 ? 1 : 2;
}

std::shared_ptr<ui::TableViewCell> PwModify1ViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                  const ui::IndexPath& indexPath)
{
    auto cell = formCell(tableView);
    const double w = ui::Screen::bounds().width();
    // Section 0 takes its label from _pwdataArray and section 1 from _pwdataArray2; a row past the
    // end of the list gets an empty label.
    const auto& labels = indexPath.section == 0 ? _pwdataArray : _pwdataArray2;
    const std::string label = size_t(indexPath.row) < labels.size() ? labels[size_t(indexPath.row)] : "";
    cell->textLabel()->setText(label);
    auto make = [w](const std::string& placeholder) {
        auto field = std::make_shared<ui::TextField>(ui::Rect(90, 10, w - 110, 30));
        field->setFont(platform::Font::systemFont(15));
        field->setSecureTextEntry(true);
        field->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
        field->setPlaceholder(placeholder);
        return field;
    };
    std::shared_ptr<ui::TextField> field;
    if (indexPath.section == 0) {
        // Each field is made once; a later call for the same row adds the same field to the cell
        // again.
        if (!originalpassword) {
            originalpassword = make("请输入原密码");
        }
        field = originalpassword;
    } else if (indexPath.row == 0) {
        if (!newpassword) {
            newpassword = make("请输入新密码");
        }
        field = newpassword;
    } else {
        if (!confirmpassword) {
            confirmpassword = make("请再次输入新密码");
        }
        field = confirmpassword;
    }
    cell->contentView()->addSubview(field);
    return cell;
}

double PwModify1ViewController::heightForHeaderInSection(ui::TableView&, int section)
{
    // Leaves 100 points above the old password, and only a near-zero header before the second
    // section.
    return section == 0 ? 100 : 1e-12;
}

double PwModify1ViewController::heightForFooterInSection(ui::TableView&, int)
{
    return 10;
}

void PwModify1ViewController::getsave()
{
    save("home/info/change/pwd", "old", "new");
}

void PwModify1ViewController::saveSecretChatNum()
{
    save("secret/changePassword", "oldPassword", "password");
}

void PwModify1ViewController::save(const std::string& path, const std::string& oldKey, const std::string& newKey)
{
    // A field not yet created reads as empty, and the checks below reject that.
    const std::string oldText = originalpassword ? originalpassword->text() : "";
    const std::string newText = newpassword ? newpassword->text() : "";
    const std::string confirmText = confirmpassword ? confirmpassword->text() : "";
    if (oldText.empty()) {
        showAlert("请输入旧密码");
        return;
    }
    if (newText.empty()) {
        showAlert("请输入新密码");
        return;
    }
    // The login password follows the account's one rule, as at registration and reset.
    if (!isSecertChatPwChange && !acceptableNewPassword(newText)) {
        return;
    }
    if (newText != confirmText) {
        showAlert("俩次输入的密码不一致");
        return;
    }
    showHudInView(*this, *view(), "正在修改");
    // The old password is hashed with MyMD5. The new value is confirmText, which equals newText
    // once the check above has passed.
    platform::Json parameters = {{oldKey, MyMD5::md5(oldText)}, {newKey, confirmText}};
    std::weak_ptr<PwModify1ViewController> weak = self();
    TvHttpTool::requestGETWithURL(
        path, parameters,
        [weak](const platform::Json& reply) {
            auto screen = weak.lock();
            if (!screen) {
                return;
            }
            // Any nonzero "success" counts as accepted. Zero shows the service's message, or an
            // empty alert if it sent none.
            if (TvReply::intValue(reply, "success") != 0) {
                hideHud(*screen);
                showHint("修改成功");
                // The pop waits one second so the hint can be read, and it goes through whileAlive
                // for this screen.
                platform::RunLoop::main().postDelayed(1.0, screen->whileAlive(&PwModify1ViewController::BackToMine));
            } else {
                showAlert(TvReply::text(reply, "message").value_or(""));
                hideHud(*screen);
            }
        },
        [weak](const platform::HttpError&) {
            if (auto screen = weak.lock()) {
                hideHud(*screen);
                showHint("网络错误，请检查网络");
            }
        });
}

void PwModify1ViewController::BackToMine()
{
    popFromNavigation();
}

void PwModify1ViewController::backTo()
{
    BackToMine();
}

bool PwModify1ViewController::textFieldShouldReturn(ui::TextField& field)
{
    // Resigning first responder puts the keyboard away; returning true lets the return key act.
    field.resignFirstResponder();
    return true;
}
