#pragma once

#include <memory>
#include <string>

#include "foundation/account/FriendData.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

// What the first row of the one-to-one chat details asks of its screen.
class singleChatDelegate {
public:
    virtual ~singleChatDelegate() = default;
    virtual void addMembers() = 0;
};

// The first row of the one-to-one chat details: the partner's avatar (a tap
// opens the partner's profile page) and name, and the invite picture with
// "邀请", which asks the delegate to add members.
class WJSingleChatTableViewCell : public ui::TableViewCell {
public:
    static constexpr const char* kInvitePicture = "msg_dialog_navbar_details_invitefriends";
    static constexpr const char* kInviteText = "邀请";

    explicit WJSingleChatTableViewCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                       const std::string& reuseIdentifier = "SingleChatCell");
    std::string className() const override { return "WJSingleChatTableViewCell"; }

    const FriendDataPtr& data() const { return data_; }
    void setData(const FriendDataPtr& data);
    std::weak_ptr<singleChatDelegate> delegate;

    std::shared_ptr<ui::ImageView> SinglepersonImage;
    std::shared_ptr<ui::Label> SinglepersonName;
    std::shared_ptr<ui::ImageView> SingleInvitationImage;
    std::shared_ptr<ui::Label> SingleInvitation;

private:
    void openProfile();
    // Ties the taps to this cell (once it is owned).
    void wireTaps();
    FriendDataPtr data_;
    bool wired_ = false;
};
