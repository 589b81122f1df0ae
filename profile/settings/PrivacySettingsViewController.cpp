/*
 * A grouped table of two one-row sections, each row carrying a switch aligned with its title at
 * the cell's right edge. A switch's change is routed through the weakly held screen to the member
 * function chosen for its section. The table holds the screen itself as its data source and
 * delegate.
 */
#include "profile/settings/PrivacySettingsViewController.h"

#include "platform/ui/Label.h"
#include "platform/ui/LayoutBuilder.h"
#include "platform/ui/TableViewCell.h"

void PrivacySettingsViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    setTitle("隐私设置");
    privacy = std::make_shared<ui::TableView>(view()->bounds(), ui::TableViewStyle::Grouped);
    auto me = sharedController();
    // As with the delegate below, the aliasing constructor makes the table share ownership of the
    // screen rather than of a separate object.
    privacy->setDataSource(std::shared_ptr<ui::TableViewDataSource>(me, static_cast<ui::TableViewDataSource*>(this)));
    privacy->setDelegate(std::shared_ptr<ui::TableViewDelegate>(me, static_cast<ui::TableViewDelegate*>(this)));
    privacy->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    view()->addSubview(privacy);
    _privacydataArray = {"加我为好友时需要认证"};
    _privacydataArray2 = {"允许陌生人看我照片"};
}

std::shared_ptr<ui::TableViewCell> PrivacySettingsViewController::cellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& indexPath)
{
    auto cell = table.dequeueReusableCell(kCellId);
    if (!cell) {
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Value1, kCellId);
    }
    const auto& rows = indexPath.section == 0 ? _privacydataArray : _privacydataArray2;
    // Each section has one row, so only the first entry is used; an empty list gives an empty
    // title.
    cell->textLabel()->setText(rows.empty() ? std::string() : rows.front());
    // A new switch, on, each time the row is built; a reused cell gives up its old one.
    for (const auto& view : cell->subviews()) {
        if (std::dynamic_pointer_cast<ui::Switch>(view)) {
            view->removeFromSuperview();
        }
    }
    auto control = std::make_shared<ui::Switch>();
    control->setOn(true);
    // Section 0 maps to AddFriendsNeedAuthentication and any other section to AllowMyPhoto,
    // through a member-function pointer captured by the action.
    auto action = indexPath.section == 0 ? &PrivacySettingsViewController::AddFriendsNeedAuthentication
                                         : &PrivacySettingsViewController::AllowMyPhoto;
    std::weak_ptr<ui::ViewController> weak = sharedController();
    control->addTarget(
        [weak, action](ui::Control& sender) {
            auto screen = std::static_pointer_cast<PrivacySettingsViewController>(weak.lock());
            if (auto* toggled = dynamic_cast<ui::Switch*>(&sender); screen && toggled) {
                ((*screen).*action)(*toggled);
            }
        },
        ui::ControlEventValueChanged);
    cell->addSubview(control);
    auto cellView = cell->sharedView();
    auto label = cell->textLabelShared();
    // The switch is centred vertically on the title label, with its right edge 14 points in from
    // the cell's right.
    ui::LayoutBuilder::makeConstraints(control, [&](ui::ConstraintMaker& make) {
        make.centerY().equalTo(ui::anchors(label).centerY());
        make.right().equalTo(ui::anchors(cellView).right()).offset(-14);
    });
    return cell;
}

void PrivacySettingsViewController::AddFriendsNeedAuthentication(ui::Switch& sender)
{
    // Read and kept nowhere: the service has no such setting to send it to.
    [[maybe_unused]] const bool needsVerification = sender.isOn();
}

void PrivacySettingsViewController::AllowMyPhoto(ui::Switch& sender)
{
    [[maybe_unused]] const bool strangersSeePhotos = sender.isOn();
}

std::string PrivacySettingsViewController::titleForHeaderInSection(ui::TableView&, int section)
{
    return section == 0 ? "通讯录" : " ";
}

double PrivacySettingsViewController::heightForHeaderInSection(ui::TableView&, int section)
{
    // Section 0 gets 30 points for its "通讯录" title. Section 1's single-space title gets a
    // near-zero height, so it takes no visible room.
    return section == 0 ? 30 : 0.000000000001;
}

double PrivacySettingsViewController::heightForFooterInSection(ui::TableView&, int)
{
    // No footer (a grouped table takes 0 as "the standard height").
    return 0.000001;
}
