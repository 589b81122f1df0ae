#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/routes/ScreenRoutes.h"
#include "platform/core/NotificationCenter.h"
#include "platform/services/OutsideServices.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

// The settings list the Me tab's header opens: notification settings and the
// password change, clearing the picture cache and the downloaded broadcasts,
// the blacklist, the invitation share and the about page, and the logout
// button laid onto the table.
class SettingViewController : public ui::ViewController,
                              public routes::SettingViewController,
                              public ui::TableViewDataSource,
                              public ui::TableViewDelegate,
                              public platform::ShareDelegate {
public:
    // The address of the application's logo the invitation shows.
    static constexpr const char* kLogoAddress = "http://api.lunavy.app/pictures/logo.png";

    SettingViewController() { setHidesBottomBarWhenPushed(true); }
    ~SettingViewController() override;
    std::string className() const override { return "SettingViewController"; }

    std::shared_ptr<ui::TableView> tableView;
    std::vector<std::string> dataArray;
    std::vector<std::string> dataArray2;
    std::vector<std::string> dataArray3;
    std::string allCacheMemory;
    std::string titleStr;
    std::string str;
    std::shared_ptr<ui::Button> logoutButton;

    // The download page on the service's web host.
    static std::string downloadPage();
    // What the invitation hands to the share panel for the member `userName`.
    static platform::ShareContent invitationContent(const std::string& userName);
    // The same invitation naming the application `product` and showing the logo at `logoAddress`.
    static platform::ShareContent invitationContent(const std::string& userName, const std::string& product,
                                                    const std::string& logoAddress);
    // The targets of the invitation's panel, in their order.
    static const std::vector<std::string>& invitationTargets();

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

    void getDataSource();
    void CreateControll();
    void clearPictureCache();
    void clearAudioCache();
    void shareSomeThing();
    void SinOut();
    void logoutFunc();
    void hideActivity();
    void popToMineVC();

    int numberOfSectionsInTableView(ui::TableView& tableView) override;
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForHeaderInSection(ui::TableView& tableView, int section) override;
    double heightForFooterInSection(ui::TableView& tableView, int section) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    void onShareFinished(const platform::ShareResponse& response) override {}

private:
    // The logout button under the rows (see viewDidLayoutSubviews).
    void placeLogoutButton();
    std::shared_ptr<SettingViewController> self();
    void push(const std::shared_ptr<ui::ViewController>& screen, const std::string& title);

    platform::ObserverToken popToRootObserver_;
};
