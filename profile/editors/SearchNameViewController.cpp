/*
 * Implements the text input screen. Each filling of the row puts in a fresh field. Save refuses a
 * blank text with an alert; otherwise it passes the text to objc, when one is set, and pops at
 * once.
 */
#include "profile/editors/SearchNameViewController.h"

#include "foundation/text/BlankText.h"

void SearchNameViewController::viewDidLoad()
{
    NameFieldViewController::viewDidLoad();
    searchfriend = makeTable(false);
    addSaveButton();
}

void SearchNameViewController::fillRow(ui::TableViewCell& cell)
{
    // Every filling puts in a new, empty field.
    if (search) {
        search->removeFromSuperview();
    }
    search = makeField();
    cell.contentView()->addSubview(search);
}

void SearchNameViewController::getSaveNickname()
{
    alert_ = ui::AlertView::create("提示", "", {}, std::string("确定"));
    // With no field yet the text is empty and so refused.
    const std::string name = search ? search->text() : std::string();
    // Spaces alone, or invisible characters, make no name.
    if (isBlankText(name)) {
        alert_->setMessage("请输入名字");
        alert_->show();
        return;
    }
    if (objc) {
        objc->backName(name);
    }
    popSelf();
}
