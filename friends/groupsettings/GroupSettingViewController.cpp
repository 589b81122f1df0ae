/*
 * Shows one or two switch rows for a group's message settings. The owner gets only the push row,
 * and flipping it sends the setting at once. For anybody else, row 0 is the block switch and,
 * while that switch is off, row 1 is the push switch; both settings are sent only by the save
 * button. The two switches are created once and moved between reused cells. Each send shows a
 * progress HUD and ends in finished, which hides the HUD and shows a success or failure hint.
 */
#include "friends/groupsettings/GroupSettingViewController.h"

#include "foundation/text/Localized.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "friends/groups/GroupBackItem.h"
#include "friends/groupsettings/GroupOwnership.h"
#include "platform/im/ImClient.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"

GroupSettingViewController::GroupSettingViewController(platform::ImGroupPtr group)
    : ui::TableViewController(ui::TableViewStyle::Plain), group_(std::move(group)), isOwner_(isOwnGroup(group_))
{
    pushSwitch_ = std::make_shared<ui::Switch>();
    // Without a group, the push switch starts on and the block switch starts off.
    pushSwitch_->setOn(group_ ? group_->isPushNotificationEnabled() : true);
    blockSwitch_ = std::make_shared<ui::Switch>();
    blockSwitch_->setOn(group_ && group_->isBlocked());
}

std::weak_ptr<GroupSettingViewController> GroupSettingViewController::weakSelf()
{
    return std::static_pointer_cast<GroupSettingViewController>(sharedController());
}

void GroupSettingViewController::viewDidLoad()
{
    ui::TableViewController::viewDidLoad();
    setTitle(Localized("title.groupSetting"));
    std::weak_ptr<GroupSettingViewController> weak = weakSelf();
    // Only an account that does not own the group gets a save button; the owner's push change is
    // sent at once by pushSwitchChanged.
    if (!isOwner_) {
        navigationItem().setRightBarButtonItem(ui::BarButtonItem::withTitle(Localized("save"), [weak](ui::BarButtonItem&) {
            if (auto self = weak.lock()) {
                self->saveAction(nullptr);
            }
        }));
    }
    navigationItem().setLeftBarButtonItem(groupBackItem([weak] {
        if (auto self = weak.lock(); self && self->navigationController()) {
            self->navigationController()->popViewController(true);
        }
    }));
    tableView()->setTableFooterView(std::make_shared<ui::View>());

    pushSwitch_->addAction(ui::ControlEventValueChanged, [weak](ui::Control&) {
        if (auto self = weak.lock()) {
            self->pushSwitchChanged();
        }
    });
    blockSwitch_->addAction(ui::ControlEventValueChanged, [weak](ui::Control&) {
        if (auto self = weak.lock()) {
            self->blockSwitchChanged();
        }
    });
}

void GroupSettingViewController::viewWillDisappear(bool animated)
{
    ui::TableViewController::viewWillDisappear(animated);
    hideHud(*this);
}

// ---- Rows ---------------------------------------------------------------------------

int GroupSettingViewController::numberOfRowsInSection(ui::TableView&, int)
{
    if (isOwner_) {
        return 1;
    }
    // While the block switch is on, the push row is hidden and the block row alone remains.
    return blockSwitch_->isOn() ? 1 : 2;
}

std::shared_ptr<ui::TableViewCell> GroupSettingViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                    const ui::IndexPath& indexPath)
{
    auto cell = tableView.dequeueReusableCell("Cell");
    if (!cell) {
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "Cell");
    }
    // For a non-owner, row 0 holds the block switch; every other row, including the owner's only
    // row, holds the push switch.
    const bool blockRow = !isOwner_ && indexPath.row == 0;
    const auto& control = blockRow ? blockSwitch_ : pushSwitch_;
    if (blockRow) {
        cell->textLabel()->setText(Localized("group.setting.blockMessage"));
    } else {
        // The caption follows the push switch's state, which is why pushSwitchChanged reloads the
        // table.
        cell->textLabel()->setText(Localized(pushSwitch_->isOn() ? "group.setting.receiveAndPrompt"
                                                                 : "group.setting.receiveAndUnprompt"));
    }
    // A reused cell gives up the switch of the row it showed before.
    auto* content = cell->contentView();
    const auto shown = content->subviews();
    for (const auto& sub : shown) {
        if ((sub == blockSwitch_ || sub == pushSwitch_) && sub != control) {
            sub->removeFromSuperview();
        }
    }
    const ui::Size size = control->sizeThatFits({});
    // The switch is sized to fit, placed 10 points from the right edge and centred in the 50-point
    // row: a switch 31 points high gets y = (50 - 31) / 2 = 9.5.
    control->setFrame(ui::Rect(tableView.width() - 10 - size.width, (kRowHeight - size.height) / 2, size.width,
                               size.height));
    content->addSubview(control);
    // The switch is brought to the front so it stays above the cell's other content.
    content->bringSubviewToFront(control.get());
    return cell;
}

void GroupSettingViewController::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath, true);
}

// ---- Switches and saving --------------------------------------------------------------

void GroupSettingViewController::pushSwitchChanged()
{
    if (isOwner_) {
        // The switch's new state is sent inverted, because applyPush takes whether pushes are
        // ignored.
        applyPush(!pushSwitch_->isOn());
    }
    tableView()->reloadData();
}

void GroupSettingViewController::blockSwitchChanged()
{
    // Only the rows change here, since the block switch hides or shows the push row; nothing is
    // sent until save.
    tableView()->reloadData();
}

void GroupSettingViewController::finished(const platform::ImErrorOpt& error)
{
    hideHud(*this);
    showHint(*this, Localized(error ? "group.setting.fail" : "group.setting.success"));
}

void GroupSettingViewController::applyPush(bool ignore)
{
    if (!group_) {
        return;
    }
    hideHud(*this);
    showHudInView(*this, *view(), Localized("group.setting.save"));
    std::weak_ptr<GroupSettingViewController> weak = weakSelf();
    platform::ImClient::shared().muteImGroupPush(group_->groupId(), ignore,
                                                 [weak](const platform::ImGroupPtr&, const platform::ImErrorOpt& error) {
                                                     if (auto self = weak.lock()) {
                                                         self->finished(error);
                                                     }
                                                 });
}

void GroupSettingViewController::saveAction(ui::Control*)
{
    if (!group_) {
        return;
    }
    std::weak_ptr<GroupSettingViewController> weak = weakSelf();
    // Each setting is sent only when it differs from the group's current one. When both differ,
    // two requests run, and each one's answer hides the HUD and shows its own hint.
    const bool block = blockSwitch_->isOn();
    if (block != group_->isBlocked()) {
        hideHud(*this);
        showHudInView(*this, *view(), Localized("group.setting.save"));
        platform::ImClient::shared().blockImGroup(group_->groupId(), block,
                                                  [weak](const platform::ImGroupPtr&, const platform::ImErrorOpt& error) {
                                                      if (auto self = weak.lock()) {
                                                          self->finished(error);
                                                      }
                                                  });
    }
    // The push setting is compared and sent even while the block switch is on and its row is
    // hidden.
    if (pushSwitch_->isOn() != group_->isPushNotificationEnabled()) {
        applyPush(!pushSwitch_->isOn());
    }
}
