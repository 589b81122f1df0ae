/*
 * Shows one public group. A table header holds a fixed picture and the group's name, two rows hold
 * the owner and the description, and a footer holds the join button. viewDidLoad installs the
 * lazily built header and footer, then starts fetchGroupInfo. Its answer fills `group`, refreshes
 * the name and button through reloadSubviewsInfo, and then starts lookUpOwner, which fills
 * `ownerName` from a profile lookup. Pressing the button leads, by the group's join style, either
 * straight to joinPublicImGroup or through a text-input alert whose delegate is this controller to
 * applyToJoinImGroup. Each network answer reaches the controller through a weak pointer and is
 * dropped once the controller is gone.
 */
#include "friends/publicgroups/PublicGroupDetailViewController.h"

#include "foundation/account/TvTools.h"
#include "foundation/text/Localized.h"
#include "foundation/text/TvUtilities.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "friends/groups/GroupBackItem.h"
#include "platform/graphics/Image.h"
#include "platform/im/ImClient.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

namespace {

const platform::Color kLine = platform::Color::lightGray();
// The join button's margins on either side.
constexpr double kButtonMargin = 40;

}  // namespace

// Only the id is kept here. Nothing is fetched until the view loads.
PublicGroupDetailViewController::PublicGroupDetailViewController(std::string groupId)
    : ui::TableViewController(ui::TableViewStyle::Plain), groupId_(std::move(groupId))
{
}

std::weak_ptr<PublicGroupDetailViewController> PublicGroupDetailViewController::weakSelf()
{
    // Built from sharedController(), so the closures that capture this handle never keep the page
    // alive by themselves.
    return std::static_pointer_cast<PublicGroupDetailViewController>(sharedController());
}

double PublicGroupDetailViewController::descriptionRowHeight(const std::string& description)
{
    // The description is measured in the 15-point system font at the fixed 220 width, not at the
    // page width.
    const double height =
        TvCaculateWidthOrHeight::getHeight(description, platform::Font::systemFont(15), float(kDescriptionWidth));
    // Text taller than 30 gets 20 of padding, and anything else gets the standard row. A text
    // measuring 54 gives 74, and one measuring 18 gives 50.
    return height > 30 ? height + 20 : kRowHeight;
}

double PublicGroupDetailViewController::pageWidth() const
{
    const ui::View* page = viewIfLoaded();
    // Before the view loads, or while its width is still 0, the screen width stands in, so views
    // built early still get a usable width.
    return page && page->bounds().width() > 0 ? page->bounds().width() : ui::Screen::width();
}

const std::shared_ptr<ui::Label>& PublicGroupDetailViewController::nameLabel()
{
    if (!nameLabel_) {
        // x = 80 clears the 20-wide margin, the 50-wide picture and a 10 gap, and the width leaves
        // 20 on the right.
        nameLabel_ = std::make_shared<ui::Label>(ui::Rect(80, 20, pageWidth() - 100, 30));
        nameLabel_->setBackgroundColor(platform::Color::clear());
        nameLabel_->setAutoresizingMask(ui::FlexibleWidth);
    }
    return nameLabel_;
}

const std::shared_ptr<ui::View>& PublicGroupDetailViewController::headerView()
{
    if (!headerView_) {
        headerView_ = std::make_shared<ui::View>(ui::Rect(0, 0, pageWidth(), 90));
        headerView_->setBackgroundColor(platform::Color::white());
        auto picture = std::make_shared<ui::ImageView>(ui::Rect(20, 20, 50, 50));
        picture->setImage(platform::Image::named(kHeaderPicture));
        headerView_->addSubview(picture);
        // Reset to the header's width because the label may already exist, created earlier by
        // reloadSubviewsInfo at another page width.
        nameLabel()->setFrame(ui::Rect(80, 20, headerView_->width() - 100, 30));
        headerView_->addSubview(nameLabel());
        // A half-point separator along the header's bottom edge, at y = 89.5 in the 90-high
        // header.
        auto line = std::make_shared<ui::View>(ui::Rect(0, headerView_->height() - 0.5, headerView_->width(), 0.5));
        line->setBackgroundColor(kLine);
        line->setAutoresizingMask(ui::FlexibleWidth);
        headerView_->addSubview(line);
    }
    return headerView_;
}

const std::shared_ptr<ui::Button>& PublicGroupDetailViewController::footerButton()
{
    if (!footerButton_) {
        footerButton_ = ui::Button::create(ui::ButtonType::Custom,
                                           ui::Rect(kButtonMargin, 20, pageWidth() - 2 * kButtonMargin, 40));
        footerButton_->setAutoresizingMask(ui::FlexibleWidth);
        footerButton_->setBackgroundColor(platform::Color::rgb(87, 186, 205));
        footerButton_->setTitleColor(platform::Color::white());
        footerButton_->setTitle(Localized("group.join"), ui::ControlStateNormal);
        std::weak_ptr<PublicGroupDetailViewController> weak = weakSelf();
        // The action holds the controller only weakly, so the button it owns does not keep it
        // alive.
        footerButton_->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
            if (auto self = weak.lock()) {
                self->joinAction();
            }
        });
        // Disabled until reloadSubviewsInfo knows the group and whether the account is already in
        // it.
        footerButton_->setEnabled(false);
    }
    return footerButton_;
}

const std::shared_ptr<ui::View>& PublicGroupDetailViewController::footerView()
{
    if (!footerView_) {
        footerView_ = std::make_shared<ui::View>(ui::Rect(0, 0, pageWidth(), 80));
        footerView_->setBackgroundColor(platform::Color::white());
        auto line = std::make_shared<ui::View>(ui::Rect(0, 0, footerView_->width(), 0.5));
        line->setBackgroundColor(kLine);
        line->setAutoresizingMask(ui::FlexibleWidth);
        footerView_->addSubview(line);
        // Same reason as the name label: the button may already exist with a width taken from
        // another page width.
        footerButton()->setFrame(ui::Rect(kButtonMargin, 20, footerView_->width() - 2 * kButtonMargin, 40));
        footerView_->addSubview(footerButton());
    }
    return footerView_;
}

void PublicGroupDetailViewController::viewDidLoad()
{
    ui::TableViewController::viewDidLoad();
    auto& table = tableView();
    table->setBackgroundColor(platform::Color::white());
    table->setTableHeaderView(headerView());
    table->setTableFooterView(footerView());
    std::weak_ptr<PublicGroupDetailViewController> weak = weakSelf();
    // The back item pops this page only while it sits in a navigation controller.
    navigationItem().setLeftBarButtonItem(groupBackItem([weak] {
        if (auto self = weak.lock(); self && self->navigationController()) {
            self->navigationController()->popViewController(true);
        }
    }));
    // A fresh fetch runs on every view load.
    fetchGroupInfo();
}

// ---- Rows -------------------------------------------------------------------------

std::shared_ptr<ui::TableViewCell> PublicGroupDetailViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                         const ui::IndexPath& indexPath)
{
    auto cell = tableView.dequeueReusableCell("DetailCell");
    if (!cell) {
        // Value1 puts the row title on the left and the detail on the right.
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Value1, "DetailCell");
    }
    if (indexPath.row == 0) {
        cell->textLabel()->setText(Localized("group.owner"));
        // Before the fetch answers, or after it fails, both rows show an empty detail.
        cell->detailTextLabel()->setText(group ? ownerName : std::string());
    } else {
        cell->textLabel()->setText(Localized("group.describe"));
        cell->detailTextLabel()->setText(group ? group->groupDescription() : std::string());
    }
    return cell;
}

double PublicGroupDetailViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    if (indexPath.row == 1) {
        // Only the description row grows with its text, and with no group it falls back to the
        // standard height.
        return descriptionRowHeight(group ? group->groupDescription() : std::string());
    }
    return kRowHeight;
}

// ---- Fetching ---------------------------------------------------------------------

void PublicGroupDetailViewController::fetchGroupInfo()
{
    hideHud(*this);
    // Any earlier HUD is hidden first, so only this loading HUD shows.
    showHudInView(*this, *view(), Localized("loadData"));
    std::weak_ptr<PublicGroupDetailViewController> weak = weakSelf();
    platform::ImClient::shared().fetchImGroupInfo(
        groupId_, false, [weak](const platform::ImGroupPtr& fetched, const platform::ImErrorOpt& error) {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            // A failed fetch leaves nothing to show: an inert button.
            self->group = error ? nullptr : fetched;
            // The name and button are refreshed before the owner lookup starts, so the page shows
            // the group without waiting for the owner's name.
            self->reloadSubviewsInfo();
            hideHud(*self);
            self->lookUpOwner();
        });
}

void PublicGroupDetailViewController::lookUpOwner()
{
    // Cleared first, so a name found for an earlier fetch is not kept for this group.
    ownerName.clear();
    if (!group || group->owner().empty()) {
        return;
    }
    // The owner by her name, looked up as a group application's applicant is;
    // never by her chat account. An answer for an owner no longer shown is dropped.
    const std::string owner = group->owner();
    std::weak_ptr<PublicGroupDetailViewController> weak = weakSelf();
    auto named = [weak, owner](const std::string& name) {
        auto self = weak.lock();
        // Dropped when the page is gone, the group is gone, or a later fetch brought a group with
        // another owner.
        if (!self || !self->group || self->group->owner() != owner) {
            return;
        }
        self->ownerName = name;
        self->tableView()->reloadData();
    };
    TvTools::getOneUserInfomationByHxKey(
        owner,
        [named](const FriendDataPtr& record, const std::optional<std::string>&) {
            // A missing record or a record without a userName gives "". So does an HTTP error, and
            // both still reload the table.
            named(record ? record->userName.value_or("") : std::string());
        },
        [named](const platform::HttpError&) { named({}); });
}

void PublicGroupDetailViewController::reloadSubviewsInfo()
{
    std::string name;
    if (group) {
        // A group with an empty subject is named by its id instead.
        name = group->groupSubject().empty() ? group->groupId() : group->groupSubject();
    }
    nameLabel()->setText(name);
    // With no group, isJoined is false, so the button is enabled, but joinAction then returns at
    // once.
    const bool joined = isJoined(group);
    footerButton()->setEnabled(!joined);
    if (joined) {
        // A joined group gets a disabled button, titled for the disabled state.
        footerButton()->setTitle(Localized("group.joined"), ui::ControlStateDisabled);
    } else {
        footerButton()->setTitle(Localized("group.join"), ui::ControlStateNormal);
    }
    tableView()->reloadData();
}

bool PublicGroupDetailViewController::isJoined(const platform::ImGroupPtr& candidate) const
{
    if (!candidate) {
        return false;
    }
    for (const auto& mine : platform::ImClient::shared().myImGroups()) {
        // A match needs the same id and the same public flag, and null entries in the account's
        // list are skipped.
        if (mine && mine->isPublic() == candidate->isPublic() && mine->groupId() == candidate->groupId()) {
            return true;
        }
    }
    return false;
}

// ---- Joining ----------------------------------------------------------------------

void PublicGroupDetailViewController::joinAction()
{
    if (!group) {
        return;
    }
    // Join styles other than these two leave the button without effect.
    switch (group->groupSetting().groupStyle) {
    case platform::ImGroupStylePublicJoinNeedApproval:
        showMessageAlertView();
        break;
    case platform::ImGroupStylePublicOpenJoin:
        joinGroup(groupId_);
        break;
    default:
        break;
    }
}

void PublicGroupDetailViewController::showMessageAlertView()
{
    // The alert has an empty title, a "saySomething" prompt, this controller as delegate, and an
    // "ok" button beside cancel.
    auto alert = ui::AlertView::create("", Localized("saySomething"),
                                       std::static_pointer_cast<PublicGroupDetailViewController>(sharedController()),
                                       Localized("cancel"), {Localized("ok")});
    // The plain-text style provides the single text field read back as field 0.
    alert->setAlertViewStyle(ui::AlertViewStyle::PlainTextInput);
    alert->show();
}

void PublicGroupDetailViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert, int index)
{
    // Cancel does nothing, and so does any button pressed while no group is loaded.
    if (index == alert.cancelButtonIndex() || !group) {
        return;
    }
    auto field = alert.textFieldAtIndex(0);
    // The group's subject goes along as its name, and a missing field sends an empty message.
    applyJoinGroup(groupId_, group->groupSubject(), field ? field->text() : std::string());
}

void PublicGroupDetailViewController::joinGroup(const std::string& groupId)
{
    hideHud(*this);
    showHudInView(*this, *view(), Localized("group.join.ongoing"));
    std::weak_ptr<PublicGroupDetailViewController> weak = weakSelf();
    platform::ImClient::shared().joinPublicImGroup(
        groupId, [weak](const platform::ImGroupPtr&, const platform::ImErrorOpt& error) {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            hideHud(*self);
            // On failure a hint is shown and the page stays, so the user can try again.
            if (error) {
                showHint(*self, Localized("group.join.fail"));
                return;
            }
            // On success the page pops back to the list.
            if (auto* nav = self->navigationController()) {
                nav->popViewController(true);
            }
        });
}

void PublicGroupDetailViewController::applyJoinGroup(const std::string& groupId, const std::string& groupName,
                                                     const std::string& message)
{
    hideHud(*this);
    showHudInView(*this, *view(), Localized("group.sendingApply"));
    std::weak_ptr<PublicGroupDetailViewController> weak = weakSelf();
    platform::ImClient::shared().applyToJoinImGroup(
        groupId, groupName, message, [weak](const platform::ImGroupPtr&, const platform::ImErrorOpt& error) {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            hideHud(*self);
            // Success does not close the page, and it shows the "group.sendApplyRepeat" hint. An
            // error shows its own description.
            showHint(*self, error ? error->description : Localized("group.sendApplyRepeat"));
        });
}
