#pragma once

#include <memory>
#include <string>

#include "platform/im/ImTypes.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableViewController.h"

// How a group's messages are received: with a prompt, without one, or
// blocked. The owner's push change applies at once; anybody else saves the
// block and push changes together.
class GroupSettingViewController : public ui::TableViewController {
public:
    static constexpr double kRowHeight = 50;

    explicit GroupSettingViewController(platform::ImGroupPtr group);
    std::string className() const override { return "GroupSettingViewController"; }

    const platform::ImGroupPtr& group() const { return group_; }
    bool isOwner() const { return isOwner_; }
    // On: the group's pushes are enabled.
    const std::shared_ptr<ui::Switch>& pushSwitch() const { return pushSwitch_; }
    // On: the group's messages are blocked.
    const std::shared_ptr<ui::Switch>& blockSwitch() const { return blockSwitch_; }

    void saveAction(ui::Control* sender);
    void pushSwitchChanged();
    void blockSwitchChanged();

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return kRowHeight; }
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    std::weak_ptr<GroupSettingViewController> weakSelf();
    // Sends the push setting (ignore = pushes off) with its progress and hint.
    void applyPush(bool ignore);
    void finished(const platform::ImErrorOpt& error);

    platform::ImGroupPtr group_;
    bool isOwner_ = false;
    std::shared_ptr<ui::Switch> pushSwitch_;
    std::shared_ptr<ui::Switch> blockSwitch_;
};
