/*
 * Shows one group's subject in a bordered text field and lets only the group's owner send a new
 * one to the instant-messaging client. Ownership is worked out once, at construction, so
 * viewDidLoad decides a single time whether a Save button appears and whether the field can be
 * edited. save checks the text with isUsableGroupSubject, sets saving_, shows a progress HUD and
 * waits for the client's callback. That callback clears saving_ and then either shows a failure
 * hint or calls back() to pop the screen. Every callback holds the controller weakly, so one that
 * fires after the screen is gone does nothing.
 */
#include "friends/groupsettings/GroupSubjectChangingViewController.h"

#include "foundation/text/Localized.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "friends/groups/GroupBackItem.h"
#include "friends/groupsettings/GroupOwnership.h"
#include "friends/groupsettings/GroupSubject.h"
#include "platform/im/ImClient.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/NavigationController.h"

GroupSubjectChangingViewController::GroupSubjectChangingViewController(platform::ImGroupPtr group)
    : group_(std::move(group)), isOwner_(isOwnGroup(group_))
{
}

void GroupSubjectChangingViewController::loadView()
{
    ui::ViewController::loadView();
    view()->setBackgroundColor(platform::Color::white());
}

void GroupSubjectChangingViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    setTitle(Localized("title.groupSubjectChanging"));
    // The bar-button actions capture only this weak reference, so the navigation items do not keep
    // the controller alive.
    std::weak_ptr<GroupSubjectChangingViewController> weak =
        std::static_pointer_cast<GroupSubjectChangingViewController>(sharedController());
    navigationItem().setLeftBarButtonItem(groupBackItem([weak] {
        if (auto self = weak.lock()) {
            self->back();
        }
    }));
    // Only the owner gets Save. Anyone else sees the subject read-only, because the field is also
    // disabled further down.
    if (isOwner_) {
        auto save = ui::BarButtonItem::withTitle(Localized("save"), [weak](ui::BarButtonItem&) {
            if (auto self = weak.lock()) {
                self->save(nullptr);
            }
        });
        save->setTintColor(platform::Color::rgb(32, 134, 158, 1));
        navigationItem().setRightBarButtonItem(save);
    }

    subjectField_ = std::make_shared<ui::TextField>(ui::Rect(20, 80, view()->width() - 40, 40));
    subjectField_->setCornerRadius(5);
    subjectField_->setBorder(1, platform::Color::black());
    subjectField_->setPlaceholder(Localized("group.setting.subject"));
    // A null group shows an empty field.
    subjectField_->setText(group_ ? group_->groupSubject() : std::string());
    // Empty 5-point views on both sides inset the text from the rounded border while the field is
    // displayed.
    subjectField_->setLeftView(std::make_shared<ui::View>(ui::Rect(0, 0, 5, 40)));
    subjectField_->setLeftViewMode(ui::TextFieldViewMode::Always);
    subjectField_->setRightView(std::make_shared<ui::View>(ui::Rect(0, 0, 5, 40)));
    subjectField_->setRightViewMode(ui::TextFieldViewMode::Always);
    subjectField_->setDelegate(std::static_pointer_cast<GroupSubjectChangingViewController>(sharedController()));
    if (!isOwner_) {
        subjectField_->setEnabled(false);
    }
    view()->addSubview(subjectField_);
}

bool GroupSubjectChangingViewController::textFieldShouldReturn(ui::TextField& field)
{
    field.resignFirstResponder();
    return true;
}

void GroupSubjectChangingViewController::save(ui::Control*)
{
    // A null group, or a request already in flight, makes this a no-op. For example, a second tap
    // on Save before the reply arrives sends nothing.
    if (!group_ || saving_) {
        return;
    }
    const std::string subject = subjectField_ ? subjectField_->text() : std::string();
    if (!isUsableGroupSubject(subject)) {
        // An empty or blank name would blank the group for every member: the screen stays.
        showHint(*this, refusedGroupSubjectHint());
        return;
    }
    saving_ = true;
    // Any HUD still showing is hidden first, so only the saving one is visible.
    hideHud(*this);
    showHudInView(*this, *view(), Localized("group.setting.save"));
    std::weak_ptr<GroupSubjectChangingViewController> weak =
        std::static_pointer_cast<GroupSubjectChangingViewController>(sharedController());
    // The text goes as it stands; the screen leaves only once the client took it.
    platform::ImClient::shared().changeImGroupSubject(
        subject, group_->groupId(), [weak](const platform::ImGroupPtr&, const platform::ImErrorOpt& error) {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            // saving_ is cleared on both outcomes, so after a failure the owner can press Save
            // again.
            self->saving_ = false;
            hideHud(*self);
            if (error) {
                showHint(*self, Localized("group.setting.fail"));
                return;
            }
            self->back();
        });
}

void GroupSubjectChangingViewController::back()
{
    // Editing ends before the pop. Without a navigation controller the screen stays where it is.
    if (subjectField_ && subjectField_->isEditing()) {
        subjectField_->resignFirstResponder();
    }
    if (auto* nav = navigationController()) {
        nav->popViewController(true);
    }
}
