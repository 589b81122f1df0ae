#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "friends/picker/EMRemarkImageView.h"
#include "platform/ui/Button.h"

// A tile of the group bans grid: a member's round picture with her name and,
// in deletion mode, a delete button at its top right.
class ContactView : public EMRemarkImageView {
public:
    static constexpr const char* kDeletePicture = "group_invitee_delete";

    explicit ContactView(ui::Rect frame = ui::Rect());
    static std::shared_ptr<ContactView> create(ui::Rect frame);
    std::string className() const override { return "ContactView"; }

    const std::shared_ptr<ui::Button>& deleteButton() const { return deleteButton_; }
    // Shows the member whose chat account is `account`: her name and picture
    // once her profile is found, and until then (or when it cannot be) the
    // placeholder without a caption; never the account itself. An answer
    // for a member the tile no longer shows is dropped.
    void showMember(const std::string& account);
    // The chat account of the member shown, "" for none.
    const std::string& member() const { return member_; }
    // Run with the tile's index when the delete button is tapped.
    std::function<void(int64_t index)> deleteContact;

    // Shows the delete button while editing; the same value again changes nothing.
    void setEditing(bool on) override;

    void layoutSubviews() override;

private:
    std::shared_ptr<ui::Button> deleteButton_;
    std::string member_;
};
