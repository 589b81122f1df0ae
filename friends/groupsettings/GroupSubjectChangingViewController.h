#pragma once

#include <memory>
#include <string>

#include "platform/im/ImTypes.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

// A group's subject in a text field: the owner changes and saves it, anybody
// else only reads it.
class GroupSubjectChangingViewController : public ui::ViewController, public ui::TextFieldDelegate {
public:

    explicit GroupSubjectChangingViewController(platform::ImGroupPtr group);
    std::string className() const override { return "GroupSubjectChangingViewController"; }

    const platform::ImGroupPtr& group() const { return group_; }
    // Whether the logged-in account owned the group when the screen was made.
    bool isOwner() const { return isOwner_; }
    const std::shared_ptr<ui::TextField>& subjectField() const { return subjectField_; }

    // Sends the field's text as the new subject and leaves once the client took it.
    void save(ui::Control* sender);
    void back();

    void loadView() override;
    void viewDidLoad() override;
    bool textFieldShouldReturn(ui::TextField& field) override;

private:
    platform::ImGroupPtr group_;
    bool isOwner_ = false;
    bool saving_ = false;
    std::shared_ptr<ui::TextField> subjectField_;
};
