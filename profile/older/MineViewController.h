#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/services/OutsideServices.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

// An older form of the Me tab, ready to be placed: a header row for the
// logged-in member (opening the my-data editor) and a menu of the followed
// users, the own topics, the occupation, the signature, feedback, the
// invitation, about and the personal settings. Every text of the member is
// read from the stored record whenever a row is filled; appearing reloads the
// rows only while logged in.
class MineViewController : public ui::ViewController,
                           public ui::TableViewDataSource,
                           public ui::TableViewDelegate,
                           public platform::ShareDelegate {
public:
    // The application's logo the invitation shows.
    static constexpr const char* kLogoAddress = "http://storage.lunavy.app/pictures/pomarEvents%2FpomarLogo.png";
    static constexpr double kHeaderRowHeight = 100;
    static constexpr double kRowHeight = 45;

    // What the invitation hands to the share panel for the member `userName`.
    static platform::ShareContent invitationContent(const std::string& userName);

    std::string className() const override { return "MineViewController"; }

    std::shared_ptr<ui::TableView> mineTableview;
    std::vector<std::string> dataArray;
    std::vector<std::string> dataArray2;
    std::vector<std::string> dataArray3;
    std::vector<std::string> dataArrayImage;
    std::vector<std::string> dataArrayImage2;
    std::vector<std::string> dataArrayImage3;
    std::string titleStr;
    std::string str;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // The invitation share panel ("邀请好友").
    void shareSomeThing();

    int numberOfSectionsInTableView(ui::TableView& tableView) override { return 5; }
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForHeaderInSection(ui::TableView& tableView, int section) override;
    double heightForFooterInSection(ui::TableView& tableView, int section) override { return 20; }
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    void onShareFinished(const platform::ShareResponse& response) override {}

private:
    void open(const std::shared_ptr<ui::ViewController>& screen, const std::string& title);
};
