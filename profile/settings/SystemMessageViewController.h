#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

// "新消息通知": whether pushes show the sender and a summary (the
// instant-messaging account's push options), and the in-app sound and
// vibration for new messages (the user defaults). Every change is saved at once.
class SystemMessageViewController : public ui::ViewController,
                                    public ui::TableViewDataSource,
                                    public ui::TableViewDelegate {
public:
    SystemMessageViewController() { setHidesBottomBarWhenPushed(true); }
    std::string className() const override { return "SystemMessageViewController"; }

    std::shared_ptr<ui::TableView> newmessage;
    int64_t pushDisplayStyle = 0;
    std::vector<std::string> newdataArray;
    std::vector<std::string> newdataArray2;
    std::vector<std::string> newdataArray3;

    // The detail switch, created on first use.
    const std::shared_ptr<ui::Switch>& noticemessageSwitch();
    // The sound and vibration switches, created on first use.
    const std::shared_ptr<ui::Switch>& voiceSwitch();
    const std::shared_ptr<ui::Switch>& vibrationSwitch();

    void viewDidLoad() override;

    void AllController();
    void getNewDataSource();
    void CreateNavigation();
    void refreshPushOptions();
    void Switchnoticemessage(ui::Switch& sender);
    void savePushOptions();
    void Switchmessagevoice(ui::Switch& sender);
    void Switchmessagevibration(ui::Switch& sender);

    int numberOfSectionsInTableView(ui::TableView& tableView) override;
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    std::string titleForFooterInSection(ui::TableView& tableView, int section) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForHeaderInSection(ui::TableView& tableView, int section) override;
    double heightForFooterInSection(ui::TableView& tableView, int section) override;

private:
    std::shared_ptr<ui::Switch> makeSwitch(void (SystemMessageViewController::*action)(ui::Switch&));
    // Puts `control` on `cell` (taking it from the cell that showed it before).
    static void place(const std::shared_ptr<ui::Switch>& control, ui::TableViewCell& cell);

    std::shared_ptr<ui::Switch> noticemessageSwitch_;
    std::shared_ptr<ui::Switch> voiceSwitch_;
    std::shared_ptr<ui::Switch> vibrationSwitch_;
};
