#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "friends/picker/EMRemarkImageView.h"
#include "platform/ui/Button.h"

// A tile of the group bans grid: the round picture with its caption and, in
// deletion mode, a delete button at its top right.
class ContactView : public EMRemarkImageView {
public:
    static constexpr const char* kDeletePicture = "group_invitee_delete";

    explicit ContactView(ui::Rect frame = ui::Rect());
    static std::shared_ptr<ContactView> create(ui::Rect frame);
    std::string className() const override { return "ContactView"; }

    const std::shared_ptr<ui::Button>& deleteButton() const { return deleteButton_; }
    // Run with the tile's index when the delete button is tapped.
    std::function<void(int64_t index)> deleteContact;

    // Shows the delete button while editing; the same value again changes nothing.
    void setEditing(bool on) override;

    void layoutSubviews() override;

private:
    std::shared_ptr<ui::Button> deleteButton_;
};
