#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

// What the one-field screens of the profile share (the nickname editor and
// the text input screen): a table of one 45-point row under a 10-point
// header holding the text field, "保存" in the navigation bar, the return
// key ending editing, and the name limit of 20 whole characters on typing
// (limitTyping: a character that does not fit is refused whole; text still
// being composed is held to it once committed). The text a field starts
// with is never cut.
class NameFieldViewController : public ui::ViewController,
                                public ui::TableViewDataSource,
                                public ui::TableViewDelegate,
                                public ui::TextFieldDelegate {
public:
    static constexpr size_t kNameLimit = 20;
    static constexpr double kRowHeight = 45;
    static constexpr double kHeaderHeight = 10;

    NameFieldViewController() { setHidesBottomBarWhenPushed(true); }

    // "保存".
    virtual void getSaveNickname() = 0;

    int numberOfRowsInSection(ui::TableView& tableView, int section) override { return 1; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override
    {
        return kRowHeight;
    }
    double heightForHeaderInSection(ui::TableView& tableView, int section) override { return kHeaderHeight; }
    bool textFieldShouldReturn(ui::TextField& field) override;
    bool shouldChangeCharactersInRange(ui::TextField& field, ui::TextRange range,
                                       const std::string& replacement) override;

protected:
    // The full-screen grouped table, added to the view.
    std::shared_ptr<ui::TableView> makeTable(bool grey);
    // Puts the "保存" button (black) into the navigation bar.
    void addSaveButton();
    // A field at x 10, y 7, full width less 20, 30 high, system font 14, a
    // clear button while editing, the screen as its delegate.
    std::shared_ptr<ui::TextField> makeField();
    // Fills the one row (a cell of the title-and-detail style, no highlight).
    virtual void fillRow(ui::TableViewCell& cell) = 0;
    void popSelf();
};
