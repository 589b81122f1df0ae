/*
 * Runs the new-message notification screen as a grouped table of three sections. The first section
 * only states that notifications are on, the second holds the message-detail switch, and the third
 * holds the sound and vibration switches. The detail switch reads and writes the instant-messaging
 * client's push options through pushDisplayStyle. The sound and vibration switches read and write
 * TvuserInfoTool directly. Each switch is created once, lazily, and moves between reused cells, so
 * cellForRowAtIndexPath removes any switch a reused cell still carries before placing the row's
 * own.
 */
#include "profile/settings/SystemMessageViewController.h"

#include "foundation/account/TvuserInfoTool.h"
#include "platform/im/ImClient.h"
#include "platform/ui/LayoutBuilder.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "profile/ProfileColors.h"

namespace {

constexpr const char* kMessageCellId = "CellIn";

}  // namespace

void SystemMessageViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    // The table is built first and the row arrays are filled before the single reload at the end.
    AllController();
    getNewDataSource();
    CreateNavigation();
    // The push options are read before the first reload, so the detail switch starts in its saved
    // state.
    refreshPushOptions();
    newmessage->reloadData();
}

void SystemMessageViewController::AllController()
{
    newmessage = std::make_shared<ui::TableView>(view()->bounds(), ui::TableViewStyle::Grouped);
    auto me = sharedController();
    newmessage->setDataSource(std::shared_ptr<ui::TableViewDataSource>(me, static_cast<ui::TableViewDataSource*>(this)));
    newmessage->setDelegate(std::shared_ptr<ui::TableViewDelegate>(me, static_cast<ui::TableViewDelegate*>(this)));
    newmessage->setBackgroundColor(profile_colors::kPageGrey);
    newmessage->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    newmessage->registerClass<ui::TableViewCell>(kMessageCellId, ui::TableViewCellStyle::Value1);
    view()->addSubview(newmessage);
}

void SystemMessageViewController::getNewDataSource()
{
    newdataArray = {"接受新消息通知"};
    newdataArray2 = {"通知显示消息详情"};
    newdataArray3 = {"声音", "振动"};
}

void SystemMessageViewController::CreateNavigation()
{
    setTitle("新消息通知");
}

std::shared_ptr<ui::Switch> SystemMessageViewController::makeSwitch(
    void (SystemMessageViewController::*action)(ui::Switch&))
{
    auto control = std::make_shared<ui::Switch>();
    // The switch keeps its screen only weakly.
    std::weak_ptr<ui::ViewController> weak = sharedController();
    control->addTarget(
        [weak, action](ui::Control& sender) {
            // The sender is cast to a switch. The stored member function runs only while the
            // screen is alive.
            auto screen = std::static_pointer_cast<SystemMessageViewController>(weak.lock());
            if (auto* toggled = dynamic_cast<ui::Switch*>(&sender); screen && toggled) {
                ((*screen).*action)(*toggled);
            }
        },
        ui::ControlEventValueChanged);
    return control;
}

const std::shared_ptr<ui::Switch>& SystemMessageViewController::noticemessageSwitch()
{
    // Created on first call and kept for the screen's lifetime. The reference stays valid because
    // it points at the member.
    if (!noticemessageSwitch_) {
        noticemessageSwitch_ = makeSwitch(&SystemMessageViewController::Switchnoticemessage);
    }
    return noticemessageSwitch_;
}

const std::shared_ptr<ui::Switch>& SystemMessageViewController::voiceSwitch()
{
    if (!voiceSwitch_) {
        voiceSwitch_ = makeSwitch(&SystemMessageViewController::Switchmessagevoice);
    }
    return voiceSwitch_;
}

const std::shared_ptr<ui::Switch>& SystemMessageViewController::vibrationSwitch()
{
    if (!vibrationSwitch_) {
        vibrationSwitch_ = makeSwitch(&SystemMessageViewController::Switchmessagevibration);
    }
    return vibrationSwitch_;
}

void SystemMessageViewController::refreshPushOptions()
{
    // A display style of 1 turns the detail switch on. Any other value turns it off.
    pushDisplayStyle = platform::ImClient::shared().imPushOptions().displayStyle;
    noticemessageSwitch()->setOn(pushDisplayStyle == 1, true);
}

void SystemMessageViewController::Switchnoticemessage(ui::Switch& sender)
{
    pushDisplayStyle = sender.isOn() ? 1 : 0;
    savePushOptions();
}

void SystemMessageViewController::savePushOptions()
{
    auto& client = platform::ImClient::shared();
    platform::ImPushOptions options = client.imPushOptions();
    // The client is updated only when the chosen style differs from its current one.
    if (options.displayStyle == pushDisplayStyle) {
        return;
    }
    options.displayStyle = static_cast<int>(pushDisplayStyle);
    client.updateImPushOptions(options);
}

void SystemMessageViewController::Switchmessagevoice(ui::Switch& sender)
{
    TvuserInfoTool::setPlaySound(sender.isOn());
}

void SystemMessageViewController::Switchmessagevibration(ui::Switch& sender)
{
    TvuserInfoTool::setPlayVibration(sender.isOn());
}

int SystemMessageViewController::numberOfSectionsInTableView(ui::TableView&)
{
    return 3;
}

int SystemMessageViewController::numberOfRowsInSection(ui::TableView&, int section)
{
    switch (section) {
    case 0: return static_cast<int>(newdataArray.size());
    case 1: return static_cast<int>(newdataArray2.size());
    default: return static_cast<int>(newdataArray3.size());
    }
}

void SystemMessageViewController::place(const std::shared_ptr<ui::Switch>& control, ui::TableViewCell& cell)
{
    // The switch is moved only when it sits on another view. A switch already on this cell stays
    // where it is.
    if (control->superview() != &cell) {
        control->removeFromSuperview();
        cell.addSubview(control);
    }
    auto cellView = cell.sharedView();
    auto label = cell.textLabelShared();
    // remakeConstraints drops constraints left from a previous cell. The switch is centred on the
    // label and sits 14 points in from the cell's right edge.
    ui::LayoutBuilder::remakeConstraints(control, [&](ui::ConstraintMaker& make) {
        make.centerY().equalTo(ui::anchors(label).centerY());
        make.right().equalTo(ui::anchors(cellView).right()).offset(-14);
    });
}

std::shared_ptr<ui::TableViewCell> SystemMessageViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                      const ui::IndexPath& indexPath)
{
    auto cell = table.dequeueReusableCell(kMessageCellId);
    if (!cell) {
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Value1, kMessageCellId);
    }
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // A reused cell gives up the switch of the row it showed before.
    std::shared_ptr<ui::Switch> own;
    if (indexPath.section == 1) {
        own = noticemessageSwitch();
    } else if (indexPath.section == 2) {
        own = indexPath.row == 0 ? voiceSwitch() : vibrationSwitch();
    }
    // A reused cell may still carry another row's switch. Only switches that exist, are not this
    // row's own and sit on this very cell are removed.
    for (const auto& control : {noticemessageSwitch_, voiceSwitch_, vibrationSwitch_}) {
        if (control && control != own && control->superview() == cell.get()) {
            control->removeFromSuperview();
        }
    }
    // Cleared so the first section's "已开启" text doesn't stay on a reused cell.
    cell->detailTextLabel()->setText("");
    switch (indexPath.section) {
    case 0:
        cell->textLabel()->setText(newdataArray.empty() ? std::string() : newdataArray[0]);
        cell->detailTextLabel()->setText("已开启");
        break;
    case 1:
        cell->textLabel()->setText(newdataArray2.empty() ? std::string() : newdataArray2[0]);
        place(own, *cell);
        break;
    default:
        if (indexPath.row < static_cast<int>(newdataArray3.size())) {
            cell->textLabel()->setText(newdataArray3[indexPath.row]);
        }
        // Sound and vibration are read again from user defaults every time the row is shown.
        own->setOn(indexPath.row == 0 ? TvuserInfoTool::isSoundPlayOpened() : TvuserInfoTool::isVibrationPlayOpened());
        place(own, *cell);
        break;
    }
    return cell;
}

std::string SystemMessageViewController::titleForFooterInSection(ui::TableView&, int section)
{
    switch (section) {
    case 0:
        return "如果你要关闭或开启Lunavy的新消息通知，请在iPhone的“设置”－“通知”功能中，找到应用程序“Lunavy”更改。";
    case 1: return "关闭后，当收到Lunavy消息时，通知提示将不显示发信人和内容摘要";
    default: return " ";
    }
}

double SystemMessageViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    return 45;
}

double SystemMessageViewController::heightForHeaderInSection(ui::TableView&, int section)
{
    // Only the first section gets a visible header gap. The others get a height just above zero.
    return section == 0 ? 20 : 1e-12;
}

double SystemMessageViewController::heightForFooterInSection(ui::TableView&, int section)
{
    switch (section) {
    case 0: return 55;
    case 1: return 45;
    default: return 30;
    }
}
