#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/TableViewCell.h"

// A home row of forum section buttons: a visible line of four sample
// sections and a second line of two that the open state shows. The
// open/close button is not made by the row; its operations position and
// title it when one is given.
class ForumTableViewCell : public ui::TableViewCell {
public:
    static constexpr int kFirstButtonTag = 30;
    static constexpr int kButtonCount = 6;

    ForumTableViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);

    std::string className() const override { return "ForumTableViewCell"; }

    std::shared_ptr<ui::Button> moreSection;
    std::shared_ptr<ui::View> interval;
    bool isChangeHeight = false;
    std::vector<std::shared_ptr<ui::Button>> btnHideenArr;
    // Told whether the row wants its open height.
    std::function<void(bool open)> block;
    bool isOpen = false;
    std::vector<std::string> btnIconCell;
    std::vector<std::string> btnTitleCell;

    void setUpUI();
    void setIsOpen(bool open);
    // The open/close action: toggles and reports the new state.
    void setMoreSection(ui::Control* sender);
    // The section buttons' action.
    void setBtn(ui::Control&) {}
};
