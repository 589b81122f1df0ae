#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

// The older, smaller settings the older Me screen opens: the password
// change, the new-message notification settings, the picture cache's
// clearing with its size in the row, and the logout button "退出" laid onto
// the table. The cache clearing and the logout are the settings list's
// (SettingsCaches, AccountLogout); only the prompt and the last step of the
// logout differ: a stored record holding "weixin" chooses the
// phone-and-password login, and the WeChat-login flag is left alone.
class PersonalSettingsViewController : public ui::ViewController,
                                       public ui::TableViewDataSource,
                                       public ui::TableViewDelegate {
public:
    static constexpr const char* kCellId = "CellIn";

    PersonalSettingsViewController() { setHidesBottomBarWhenPushed(true); }
    ~PersonalSettingsViewController() override;
    std::string className() const override { return "PersonalSettingsViewController"; }

    std::shared_ptr<ui::TableView> _tableView;
    std::vector<std::string> _dataArray;
    std::vector<std::string> _dataArray2;
    std::string allCacheMemory;
    std::shared_ptr<ui::Button> logoutButton;

    void viewDidLoad() override;

    void clearPictureCache();
    void hideActivity();
    void SinOut();
    void logoutFunc();
    void popToMineVC();

    int numberOfSectionsInTableView(ui::TableView& tableView) override { return 2; }
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForHeaderInSection(ui::TableView& tableView, int section) override;
    double heightForFooterInSection(ui::TableView& tableView, int section) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    void CreateControll();
    void push(const std::shared_ptr<ui::ViewController>& screen, const std::string& title);

    platform::ObserverToken popToRootObserver_;
};
