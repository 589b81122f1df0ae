#pragma once
#include <functional>
#include <memory>
#include <string>

#include "foundation/account/FriendData.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

// A row of the blacklist: the member's round avatar and nickname and the
// button that takes the member off the blacklist.
class BlackListCell : public ui::TableViewCell {
public:
    static constexpr double kRowHeight = 45;
    static constexpr const char* kInitialName = "我是XX";
    static constexpr const char* kButtonTitle = "解除拉黑";

    explicit BlackListCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                           const std::string& reuseIdentifier = "BlackListCell");
    std::string className() const override { return "BlackListCell"; }

    std::shared_ptr<ui::ImageView> blackListImg;
    std::shared_ptr<ui::Label> blackListName;
    std::shared_ptr<ui::Button> removeBlackBtn;
    // Run with the cell when the button is pressed.
    std::function<void(BlackListCell& cell)> refreshListBlock;

    const FriendDataPtr& data() const { return data_; }
    // Shows the user (nothing for none); the same record again changes nothing.
    void setData(const FriendDataPtr& data);
    void setRefreshListBlock(std::function<void(BlackListCell& cell)> block) { refreshListBlock = std::move(block); }
    void removeBlackListBtn(ui::Button& button);

    // The account name of the row the cell shows now (the screen sets it).
    std::string shownName;

private:
    FriendDataPtr data_;
};
