/*
 * Implements the nickname screen on the shared one-field base. viewDidLoad builds the table and
 * the save button, and fillRow makes the field once and seats it in the row. getSaveNickname
 * checks the text, posts it and hands a success to saved. saved writes the stored record, asks for
 * the own profile again and pops the screen after kCloseDelay. Each callback that touches the
 * screen holds it weakly, so a reply that arrives after the screen is gone is dropped.
 */
#include "profile/editors/NicknameViewController.h"

#include "foundation/requests/TvHttpTool.h"
#include "foundation/requests/TvReply.h"
#include "foundation/account/TvTools.h"
#include "foundation/account/TvuserInfoTool.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "foundation/text/BlankText.h"
#include "platform/core/Json.h"
#include "platform/core/RunLoop.h"
#include "profile/editors/StoredUserInfo.h"

void NicknameViewController::viewDidLoad()
{
    NameFieldViewController::viewDidLoad();
    // The table is kept in nickname; true is passed as makeTable's grey argument.
    nickname = makeTable(true);
    addSaveButton();
}

void NicknameViewController::fillRow(ui::TableViewCell& cell)
{
    // The field is made only once and keeps its text across refillings. nickStr is read only at
    // that moment, so setNickStr must come before the row is first filled.
    if (!nick) {
        nick = makeField();
        nick->setPlaceholder("好昵称可以让你朋友更容易记住你");
        nick->setText(nickStr);
    }
    // A reused cell may already hold the field, so it is added only when it sits elsewhere.
    if (nick->superview() != cell.contentView()) {
        cell.contentView()->addSubview(nick);
    }
}

void NicknameViewController::getSaveNickname()
{
    // A fresh alert on each save; the reply callback reuses it for the service's refusal message.
    alert_ = ui::AlertView::create("提示", "", {}, std::string("确定"));
    // Before the row is filled there is no field, so the starting nickStr is what gets checked and
    // sent.
    const std::string name = nick ? nick->text() : nickStr;
    // Spaces alone, or invisible characters, make no name.
    if (isBlankText(name)) {
        alert_->setMessage("请输入昵称");
        alert_->show();
        return;
    }
    showHudInView(*this, *view(), "正在保存...");
    std::weak_ptr<ui::ViewController> weak = sharedController();
    TvHttpTool::requestPOSTWithURL(
        kSavePath, platform::Json{{"userName", name}},
        [weak, name](const platform::Json& reply) {
            auto self = std::static_pointer_cast<NicknameViewController>(weak.lock());
            if (!self) {
                return;
            }
            // On refusal the message is empty when the reply carries none; the HUD is hidden in
            // both cases.
            if (TvReply::isSuccess(reply)) {
                self->saved(name);
            } else if (self->alert_) {
                self->alert_->setMessage(TvReply::text(reply, "message").value_or(""));
                self->alert_->show();
            }
            hideHud(*self);
        },
        [weak](const platform::HttpError&) {
            // A network failure only hides the HUD; no alert or hint is shown.
            if (auto self = weak.lock()) {
                hideHud(*self);
            }
        });
}

void NicknameViewController::saved(const std::string& name)
{
    showHint(*this, "保存成功");
    stored_user_info::setKeys(platform::Json{{"userName", name}});
    // The own profile once more, for the buddy cache.
    const auto pomar = TvReply::text(TvuserInfoTool::GetUserInfo(), "pomar");
    if (pomar && !pomar->empty()) {
        TvHttpTool::GetUserDetailInfo(
            TvTools::GetHxKey(*pomar), true, [](const FriendDataPtr&) {}, [](const platform::HttpError&) {});
    }
    std::weak_ptr<ui::ViewController> weak = sharedController();
    // Closing waits kCloseDelay so the hint can be seen; a screen already released by then is not
    // popped.
    platform::RunLoop::main().postDelayed(kCloseDelay, [weak] {
        if (auto self = std::static_pointer_cast<NicknameViewController>(weak.lock())) {
            self->popSelf();
        }
    });
}
